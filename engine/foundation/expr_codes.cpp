// The node-code tables, all derived from the one list in expr.h.
#include "engine/foundation/expr.h"

namespace {

// Texts and names sit in one block of characters that each row gives by
// offset: the tables hold no address, so they stay in the library's
// read-only pages instead of being relocated (510 addresses) and copied into
// the process at every load.
constexpr size_t text_bytes() {
  size_t n = 1;  // offset 0: the empty text
#define EXPR_NODE_BYTES(nm, code, tx, c, tk) n += sizeof(tx) + sizeof(#nm);
  EXPR_NODE_CODES(EXPR_NODE_BYTES)
#undef EXPR_NODE_BYTES
  return n;
}

struct code_info {
  uint16_t text = 0;
  uint16_t name = 0;
  node_class cls = NODE_UNUSED;
  token_form token = TOKEN_PLAIN;
};

struct code_tables {
  char texts[text_bytes()] = {};
  code_info info[NODE_CODE_TABLE_SIZE];
  constexpr code_tables() {
    size_t at = 1;
    auto put = [&](const char* text) {
      const auto start = static_cast<uint16_t>(at);
      while (*text) texts[at++] = *text++;
      texts[at++] = 0;
      return start;
    };
#define EXPR_NODE_FILL(nm, code, tx, c, tk) info[code] = code_info{put(tx), put(#nm), c, tk};
    EXPR_NODE_CODES(EXPR_NODE_FILL)
#undef EXPR_NODE_FILL
  }
};

static_assert(text_bytes() <= UINT16_MAX, "the node texts outgrow their offsets");
constexpr code_tables tables;

// Each code is listed once; a repeated code would silently replace the first.
constexpr bool codes_listed_once() {
  bool seen[NODE_CODE_TABLE_SIZE] = {};
#define EXPR_NODE_SEEN(nm, code, tx, c, tk) \
  if (seen[code]) return false;             \
  seen[code] = true;
  EXPR_NODE_CODES(EXPR_NODE_SEEN)
#undef EXPR_NODE_SEEN
  return true;
}
static_assert(codes_listed_once(), "a node code is listed twice");

// The list keeps the classes consistent with what the second word of a node
// means: codes below 130 link a child, codes from 130 on carry an operand.
#define EXPR_NODE_CHECK(nm, code, tx, c, tk)                                                       \
  static_assert((code) < NODE_CODE_TABLE_SIZE, #nm " lies beyond the table");                     \
  static_assert(((code) < NODE_FIRST_OPERAND_CODE) == ((c) == NODE_STRUCTURE || (code) == NC_IGNORE), \
                #nm ": the class does not match the meaning of the second word");
EXPR_NODE_CODES(EXPR_NODE_CHECK)
#undef EXPR_NODE_CHECK

}  // namespace

const char* node_code_text(uint32_t code) {
  return code < NODE_CODE_TABLE_SIZE ? tables.texts + tables.info[code].text : "";
}

node_class node_code_class(uint32_t code) {
  return code < NODE_CODE_TABLE_SIZE ? tables.info[code].cls : NODE_UNUSED;
}

token_form node_token_form(uint32_t code) {
  return code < NODE_CODE_TABLE_SIZE ? tables.info[code].token : TOKEN_PLAIN;
}

const char* node_code_name(uint32_t code) {
  return code < NODE_CODE_TABLE_SIZE ? tables.texts + tables.info[code].name : "";
}
