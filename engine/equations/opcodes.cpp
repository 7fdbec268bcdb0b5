/*
 * Expands the instruction list at compile time into one block of texts and a 256-entry table
 * indexed by opcode, whose rows refer to their texts by offset. Duplicate codes and listings under
 * certain reserved codes stop the build. The two functions at the end translate between code words
 * and names by reading the finished table.
 */
#include "engine/equations/opcodes.h"

#include <cstring>

namespace {

// V adds no word of its own, as a nested block varies in length: "iTn" gives 3, "V" gives 0.
constexpr uint8_t count_operand_words(const char* letters) {
  uint8_t n = 0;
  for (; *letters; ++letters)
    if (*letters != 'V') ++n;
  return n;
}

struct opcode_tables {
  std::array<char, opcode_text_bytes()> texts{};
  std::array<opcode_info, 256> table{};
};

constexpr opcode_tables make_opcode_tables() {
  opcode_tables t;
  // Starts at 1 because offset 0 means no text. An empty operand string still gets its own
  // terminator and a nonzero offset, so it differs from a missing one.
  size_t at = 1;
  auto put = [&](const char* text) {
    const opcode_text start{static_cast<uint16_t>(at)};
    while (*text) t.texts[at++] = *text++;
    t.texts[at++] = 0;
    return start;
  };
// Reaching the throw during constant evaluation is a compile error, so a code listed twice cannot
// build.
#define DELVO_OPCODE_ROW(code, op_name, ops, args, init_args, result, where, family, meaning)              \
  if (t.table[code].name.at) throw "opcode listed twice";                                                \
  t.table[code] = opcode_info{put(#op_name), put(ops),  put(args),  put(init_args), put(result), where, \
                              family,        count_operand_words(ops), put(meaning)};
  DELVO_OPCODES(DELVO_OPCODE_ROW)
#undef DELVO_OPCODE_ROW
  return t;
}

constexpr opcode_tables opcode_tables_value = make_opcode_tables();

}  // namespace

constinit const std::array<char, opcode_text_bytes()> opcode_texts = opcode_tables_value.texts;
constinit const std::array<opcode_info, 256> opcode_table = opcode_tables_value.table;

static_assert(!opcode_tables_value.table[0].name.at, "0 ends a block and is no instruction");
// 4 and 6 test constraints (runs in the constraint mode only).
static_assert(!opcode_tables_value.table[2].name.at && !opcode_tables_value.table[12].name.at &&
                  !opcode_tables_value.table[103].name.at && !opcode_tables_value.table[253].name.at,
              "opcodes without an instruction stay invalid");

const char* opcode_name(uint32_t word) { return opcode_valid(word) ? opcode_table[word].name : "?"; }

int opcode_by_name(const char* name) {
  // Unlisted codes have null names and are passed over before strcmp; "ADD" gives 48.
  for (int i = 1; i < 256; ++i)
    if (opcode_table[i].name && std::strcmp(opcode_table[i].name, name) == 0) return i;
  return -1;
}
