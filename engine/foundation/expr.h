#pragma once
// Expression records: every equation of a model, already parsed, as a small
// header followed by a tree of 8-byte nodes in one contiguous run, kept as an
// item of the model's equation store (model word 10). Next to it each equation
// keeps its text as a token string in the token store (model word 11).
//
// Record layout (one item, little-endian words):
//   word 0  index of the next expression record of the same variable, 0 at the end
//   word 1  the equation's token string in the token store, 0 when none
//   word 2  a 32-bit field kept (and byte-reversed) with the record
//   word 3  a 32-bit field kept (and byte-reversed) with the record
//   word 4+ the nodes, two words each; node 0 is the root
//
// Node layout (two words):
//   word 0  low half: the code (unsigned 16 bits); high half: the sibling
//           offset (signed 16 bits, in nodes, relative to this node, 0 = none)
//   word 1  codes below 130: the child offset (signed, in nodes, relative to
//           this node, 0 = none); codes 130 and above: the operand
// Offsets are relative so that a record can be copied or moved whole; a
// node's child and siblings always lie behind it in the same record.
//
// A node is addressed by a pointer to its first word (`const expr_node*`).
// Such a pointer is valid until the equation store next grows.
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/model_db.h"

constexpr uint32_t EXPR_HEADER_BYTES = 16;
constexpr uint32_t EXPR_HEADER_WORDS = 4;
constexpr uint32_t EXPR_NODE_BYTES = 8;
constexpr uint32_t EXPR_NODE_WORDS = 2;

enum expr_header_word : uint32_t {
  EXPR_NEXT = 0,      // next record of the same variable
  EXPR_TOKENS = 1,    // token string in the token store
  EXPR_FIELD_8 = 2,   // kept as is
  EXPR_FIELD_12 = 3,  // kept as is
};

// ---- node codes ----
// What a node's second word means, and how walkers treat it.
enum node_class : uint8_t {
  NODE_UNUSED = 0,       // no node uses this code (it may still be a token)
  NODE_STRUCTURE = 1,    // below 130: the second word is a child offset
  NODE_PASSTHROUGH = 2,  // skipped by every walker through its sibling
  NODE_SYMBOL = 3,       // the operand is a variable index
  NODE_VALUE = 4,        // number, placeholder or text literal
};

// What follows a code byte in a token string.
enum token_form : uint8_t {
  TOKEN_PLAIN = 0,        // nothing; shows as the code's text
  TOKEN_INDEX = 1,        // 4-byte variable index; the display name
  TOKEN_MARKED_INDEX = 2, // 4-byte variable index; the name in its quoted form
  TOKEN_NUMBER = 3,       // 4-byte single-precision value; "%g"
  TOKEN_OPERAND = 4,      // 4-byte operand that is stepped over; shows nothing
  TOKEN_COMMENT = 5,      // NUL-terminated comment text
  TOKEN_LITERAL = 6,      // NUL-terminated text literal, shown in apostrophes
  TOKEN_LINES = 7,        // NUL-terminated text shown as written
  TOKEN_CHAR = 8,         // 1 byte: that character
  TOKEN_BLANKS = 9,       // 1 byte n: n blanks
  TOKEN_END = 10,         // ends the display
};

// The one list of node codes: name, code, text of the node-code table,
// node class, token form. Every other table is derived from it.
#define EXPR_NODE_CODES(X)                                                   \
  X(NC_NOT, 1, ":NOT:", NODE_STRUCTURE, TOKEN_PLAIN)                         \
  X(NC_PAREN, 2, "(", NODE_STRUCTURE, TOKEN_PLAIN)                           \
  X(NC_CLOSE_PAREN, 3, ")", NODE_STRUCTURE, TOKEN_PLAIN)                     \
  X(NC_NEGATE, 4, "-", NODE_STRUCTURE, TOKEN_PLAIN)                          \
  X(NC_DATA_ROOT, 5, "", NODE_STRUCTURE, TOKEN_PLAIN)                        \
  X(NC_DATA_SHEET_ROOT, 6, "", NODE_STRUCTURE, TOKEN_PLAIN)                  \
  X(NC_LEVEL_ROOT, 8, "=", NODE_STRUCTURE, TOKEN_PLAIN)                      \
  X(NC_ROOT_11, 11, "", NODE_STRUCTURE, TOKEN_PLAIN)                         \
  X(NC_ASSIGN_ONCE_ROOT, 12, ":=", NODE_STRUCTURE, TOKEN_PLAIN)              \
  X(NC_TIME_BASE_ROOT, 15, "TIME BASE", NODE_STRUCTURE, TOKEN_PLAIN)         \
  X(NC_AUXILIARY_ROOT, 17, "=", NODE_STRUCTURE, TOKEN_PLAIN)                 \
  X(NC_GAME_KIND, 19, "", NODE_STRUCTURE, TOKEN_PLAIN)                       \
  X(NC_INITIAL_ROOT, 22, "INITIAL", NODE_STRUCTURE, TOKEN_PLAIN)             \
  X(NC_CONSTANT_ROOT, 23, "=", NODE_STRUCTURE, TOKEN_PLAIN)                  \
  X(NC_CONSTANT_EQ_ROOT, 24, "==", NODE_STRUCTURE, TOKEN_PLAIN)              \
  X(NC_LOOKUP_ROOT, 26, "", NODE_STRUCTURE, TOKEN_PLAIN)                     \
  X(NC_TEXT_ROOT, 27, ":IS:", NODE_STRUCTURE, TOKEN_PLAIN)                   \
  X(NC_TEST_INPUT_ROOT, 28, ":TEST INPUT:", NODE_STRUCTURE, TOKEN_PLAIN)     \
  X(NC_CONSTRAINT_ROOT, 29, ":THE CONDITION:", NODE_STRUCTURE, TOKEN_PLAIN)  \
  X(NC_TABBED_ARRAY, 31, "TABBED ARRAY", NODE_STRUCTURE, TOKEN_PLAIN)        \
  X(NC_ADD, 35, "+", NODE_STRUCTURE, TOKEN_PLAIN)                            \
  X(NC_SUBTRACT, 36, "-", NODE_STRUCTURE, TOKEN_PLAIN)                       \
  X(NC_MULTIPLY, 37, "*", NODE_STRUCTURE, TOKEN_PLAIN)                       \
  X(NC_EQUAL, 38, "=", NODE_STRUCTURE, TOKEN_PLAIN)                          \
  X(NC_DIVIDE, 39, "/", NODE_STRUCTURE, TOKEN_PLAIN)                         \
  X(NC_POWER, 40, "^", NODE_STRUCTURE, TOKEN_PLAIN)                          \
  X(NC_AND, 41, ":AND:", NODE_STRUCTURE, TOKEN_PLAIN)                        \
  X(NC_OR, 42, ":OR:", NODE_STRUCTURE, TOKEN_PLAIN)                          \
  X(NC_NOT_EQUAL, 43, "<>", NODE_STRUCTURE, TOKEN_PLAIN)                     \
  X(NC_LESS, 44, "<", NODE_STRUCTURE, TOKEN_PLAIN)                           \
  X(NC_LESS_EQUAL, 45, "<=", NODE_STRUCTURE, TOKEN_PLAIN)                    \
  X(NC_GREATER, 46, ">", NODE_STRUCTURE, TOKEN_PLAIN)                        \
  X(NC_GREATER_EQUAL, 47, ">=", NODE_STRUCTURE, TOKEN_PLAIN)                 \
  X(NC_LIST, 48, ",", NODE_STRUCTURE, TOKEN_PLAIN)                           \
  X(NC_LIST_49, 49, ",", NODE_STRUCTURE, TOKEN_PLAIN)                        \
  X(NC_ARROW, 50, "->", NODE_STRUCTURE, TOKEN_PLAIN)                         \
  X(NC_IMPLIES, 51, ":IMPLIES:", NODE_STRUCTURE, TOKEN_PLAIN)                \
  X(NC_TIME_TRANSITION, 52, "TIME TRANSITION", NODE_STRUCTURE, TOKEN_PLAIN)  \
  X(NC_LOOK_FORWARD, 53, ":LOOK FORWARD:", NODE_STRUCTURE, TOKEN_PLAIN)      \
  X(NC_HOLD_BACKWARD, 54, ":HOLD BACKWARD:", NODE_STRUCTURE, TOKEN_PLAIN)    \
  X(NC_INTERPOLATE, 55, ":INTERPOLATE:", NODE_STRUCTURE, TOKEN_PLAIN)        \
  X(NC_TIME_SHIFT, 56, "TIME SHIFT", NODE_STRUCTURE, TOKEN_PLAIN)            \
  X(NC_LESS_2, 57, "<", NODE_STRUCTURE, TOKEN_PLAIN)                         \
  X(NC_LESS_EQUAL_2, 58, "<=", NODE_STRUCTURE, TOKEN_PLAIN)                  \
  X(NC_GREATER_2, 59, ">", NODE_STRUCTURE, TOKEN_PLAIN)                      \
  X(NC_GREATER_EQUAL_2, 60, ">=", NODE_STRUCTURE, TOKEN_PLAIN)               \
  X(NC_CONDITION_EQUAL, 61, "=", NODE_STRUCTURE, TOKEN_PLAIN)                \
  X(NC_COLON, 63, ":", NODE_STRUCTURE, TOKEN_PLAIN)                          \
  X(NC_RAW, 64, ":RAW:", NODE_STRUCTURE, TOKEN_PLAIN)                        \
  X(NC_AUXILIARY_ROOT_65, 65, "=", NODE_STRUCTURE, TOKEN_PLAIN)              \
  X(NC_SEMICOLON, 66, ";", NODE_STRUCTURE, TOKEN_PLAIN)                      \
  X(NC_DOUBLE_EQUAL, 67, "==", NODE_STRUCTURE, TOKEN_PLAIN)                  \
  X(NC_EXCEPT, 68, ":EXCEPT:", NODE_STRUCTURE, TOKEN_PLAIN)                  \
  X(NC_GAME_ROOT, 70, "GAME", NODE_STRUCTURE, TOKEN_PLAIN)                   \
  X(NC_INTEG, 71, "INTEG", NODE_STRUCTURE, TOKEN_PLAIN)                      \
  X(NC_LOOKUP_CALL, 72, "", NODE_STRUCTURE, TOKEN_PLAIN)                     \
  X(NC_ACTIVE_INITIAL, 73, "ACTIVE INITIAL", NODE_STRUCTURE, TOKEN_PLAIN)    \
  X(NC_REINITIAL_ROOT, 74, "REINITIAL", NODE_STRUCTURE, TOKEN_PLAIN)         \
  X(NC_NUMBERED_RANGE, 75, "", NODE_STRUCTURE, TOKEN_PLAIN)                  \
  X(NC_EXPLICIT_MAP, 76, "", NODE_STRUCTURE, TOKEN_PLAIN)                    \
  X(NC_FUNCTION_OF_ROOT, 77, "A FUNCTION OF", NODE_STRUCTURE, TOKEN_PLAIN)   \
  X(NC_DELAY_MATERIAL, 78, "DELAY MATERIAL", NODE_STRUCTURE, TOKEN_PLAIN)    \
  X(NC_DELAY_INFORMATION, 79, "DELAY INFORMATION", NODE_STRUCTURE,           \
    TOKEN_PLAIN)                                                             \
  X(NC_DELAY_FIXED, 80, "DELAY FIXED", NODE_STRUCTURE, TOKEN_PLAIN)          \
  X(NC_LIST_DEFAULT_ONE, 81, ",", NODE_STRUCTURE, TOKEN_PLAIN)               \
  X(NC_LIST_82, 82, ",", NODE_STRUCTURE, TOKEN_PLAIN)                        \
  X(NC_SAMPLE_IF_TRUE, 83, "SAMPLE IF TRUE", NODE_STRUCTURE, TOKEN_PLAIN)    \
  X(NC_SINTEG, 84, "SINTEG", NODE_STRUCTURE, TOKEN_PLAIN)                    \
  X(NC_SIMULTANEOUS, 85, "SIMULTANEOUS", NODE_STRUCTURE, TOKEN_PLAIN)        \
  X(NC_IGNORE, 86, ":IGNORE:", NODE_PASSTHROUGH, TOKEN_PLAIN)                \
  X(NC_SAMPLED_LEVEL_ROOT, 87, "=", NODE_STRUCTURE, TOKEN_PLAIN)             \
  X(NC_WITH_LOOKUP, 90, "WITH LOOKUP", NODE_STRUCTURE, TOKEN_PLAIN)          \
  X(NC_ELEMENT, 131, "", NODE_SYMBOL, TOKEN_PLAIN)                           \
  X(NC_RANGE_DEFINITION, 132, "", NODE_SYMBOL, TOKEN_PLAIN)                  \
  X(NC_UNIT_NAME, 135, "", NODE_SYMBOL, TOKEN_INDEX)                         \
  X(NC_MACRO, 137, ":MACRO:", NODE_SYMBOL, TOKEN_PLAIN)                      \
  X(NC_GROUP, 138, "***************", NODE_SYMBOL, TOKEN_PLAIN)              \
  X(NC_CALL_143, 143, "", NODE_SYMBOL, TOKEN_INDEX)                          \
  X(NC_VECTOR_CALL, 144, "", NODE_SYMBOL, TOKEN_INDEX)                       \
  X(NC_CALL_145, 145, "", NODE_SYMBOL, TOKEN_INDEX)                          \
  X(NC_CALL_146, 146, "", NODE_SYMBOL, TOKEN_INDEX)                          \
  X(NC_DATA_CALL, 147, "", NODE_SYMBOL, TOKEN_OPERAND)                       \
  X(NC_DATA_CALL_148, 148, "", NODE_SYMBOL, TOKEN_OPERAND)                   \
  X(NC_REFERENCE, 149, "", NODE_SYMBOL, TOKEN_INDEX)                         \
  X(NC_SUBSCRIPTED, 150, "", NODE_SYMBOL, TOKEN_PLAIN)                       \
  X(NC_WHOLE_RANGE, 151, "", NODE_SYMBOL, TOKEN_PLAIN)                       \
  X(NC_RANGE_EQUIVALENCE, 153, "<->", NODE_SYMBOL, TOKEN_PLAIN)              \
  X(NC_MARKED_154, 154, "", NODE_SYMBOL, TOKEN_MARKED_INDEX)                 \
  X(NC_SPLIT_CALL, 155, "", NODE_SYMBOL, TOKEN_PLAIN)                        \
  X(NC_MARKED_156, 156, "", NODE_SYMBOL, TOKEN_MARKED_INDEX)                 \
  X(NC_SPECIAL_CALL, 157, "", NODE_SYMBOL, TOKEN_PLAIN)                      \
  X(NC_ELMCOUNT, 158, "ELMCOUNT", NODE_SYMBOL, TOKEN_PLAIN)                  \
  X(NC_CALL_159, 159, "", NODE_SYMBOL, TOKEN_OPERAND)                        \
  X(NC_CALL_160, 160, "", NODE_SYMBOL, TOKEN_OPERAND)                        \
  X(NC_DATA_POINTS, 161, "", NODE_SYMBOL, TOKEN_OPERAND)                     \
  X(NC_VECTOR_CALL_162, 162, "", NODE_SYMBOL, TOKEN_INDEX)                   \
  X(NC_DATA_CALL_163, 163, "", NODE_SYMBOL, TOKEN_OPERAND)                   \
  X(NC_NUMBER, 166, "", NODE_VALUE, TOKEN_NUMBER)                            \
  X(NC_DASH, 167, "", NODE_VALUE, TOKEN_PLAIN)                               \
  X(NC_STAR, 168, "", NODE_VALUE, TOKEN_PLAIN)                               \
  X(NC_COMMENT, 169, "", NODE_PASSTHROUGH, TOKEN_COMMENT)                    \
  X(NC_TEXT, 170, "", NODE_VALUE, TOKEN_LITERAL)                             \
  X(NC_END_DISPLAY, 171, "|", NODE_UNUSED, TOKEN_END)                        \
  X(NC_BANG, 172, "!", NODE_UNUSED, TOKEN_PLAIN)                             \
  X(NC_CHAR, 173, "", NODE_UNUSED, TOKEN_CHAR)                               \
  X(NC_NEW_LINE, 174, "\n", NODE_UNUSED, TOKEN_PLAIN)                        \
  X(NC_TILDE, 175, "~", NODE_UNUSED, TOKEN_PLAIN)                            \
  X(NC_CLOSE_BRACKET, 176, "]", NODE_UNUSED, TOKEN_PLAIN)                    \
  X(NC_LIST_177, 177, ",", NODE_VALUE, TOKEN_PLAIN)                          \
  X(NC_OPEN_BRACKET, 178, "[", NODE_UNUSED, TOKEN_PLAIN)                     \
  X(NC_QUESTION, 179, "?", NODE_UNUSED, TOKEN_PLAIN)                         \
  X(NC_X_IF_MISSING, 180, "X IF MISSING", NODE_VALUE, TOKEN_PLAIN)           \
  X(NC_CUMULATE, 181, "CUMULATE", NODE_VALUE, TOKEN_PLAIN)                   \
  X(NC_CUMULATEF, 182, "CUMULATEF", NODE_VALUE, TOKEN_PLAIN)                 \
  X(NC_END_OF_MACRO, 183, ":END OF MACRO:", NODE_UNUSED, TOKEN_PLAIN)        \
  X(NC_BLANK, 184, " ", NODE_UNUSED, TOKEN_PLAIN)                            \
  X(NC_BLANKS, 185, "", NODE_UNUSED, TOKEN_BLANKS)                           \
  X(NC_TAB, 186, "\t", NODE_UNUSED, TOKEN_PLAIN)                             \
  X(NC_LINES, 187, "", NODE_UNUSED, TOKEN_LINES)                             \
  X(NC_CROSSING, 188, ":CROSSING:", NODE_VALUE, TOKEN_PLAIN)                 \
  X(NC_AT_LEAST_ONCE, 189, ":AT LEAST ONCE:", NODE_VALUE, TOKEN_PLAIN)

enum node_code : uint16_t {
#define EXPR_NODE_ENUM(name, code, text, cls, token) name = code,
  EXPR_NODE_CODES(EXPR_NODE_ENUM)
#undef EXPR_NODE_ENUM
};

// Codes below this carry a child offset in their second word.
constexpr uint16_t NODE_FIRST_OPERAND_CODE = 130;
// The node-code table has one text per code 0..254.
constexpr uint32_t NODE_CODE_TABLE_SIZE = 255;

// The text of a code ("" for codes without one and for codes beyond the table).
const char* node_code_text(uint32_t code);
node_class node_code_class(uint32_t code);
token_form node_token_form(uint32_t code);
// The symbolic name of a code ("NC_INTEG"), for diagnostics; "" when none.
const char* node_code_name(uint32_t code);

// ---- nodes ----
using expr_node = uint32_t;  // a node is addressed by its first word

inline uint16_t node_code(const expr_node* node) { return static_cast<uint16_t>(node[0] & 0xFFFFu); }
inline int16_t node_sibling_offset(const expr_node* node) { return static_cast<int16_t>(node[0] >> 16); }
inline uint32_t node_field(const expr_node* node) { return node[1]; }
// The child offset of a structure node; 0 for codes that carry an operand.
inline int32_t node_child_offset(const expr_node* node) {
  return node_code(node) < NODE_FIRST_OPERAND_CODE ? static_cast<int32_t>(node[1]) : 0;
}
inline int32_t node_symbol(const expr_node* node) { return static_cast<int32_t>(node[1]); }
inline float node_number(const expr_node* node) { return std::bit_cast<float>(node[1]); }
inline bool node_is_na(const expr_node* node) { return node[1] == NA_BITS; }
// The text literal of a code-170 node: its operand is a byte offset from the
// node. Unchecked; walkers of untrusted records use expr_check_record first.
inline const char* node_text(const expr_node* node) {
  return reinterpret_cast<const char*>(node) + static_cast<int32_t>(node[1]);
}

// The chain check's rule for every node it walks to: a code some node uses,
// and a symbol that names a variable record with a name.
inline bool expr_chain_symbol_sound(const uint32_t* model_words, int32_t symbol) {
  return model_record_at(model_words, symbol) && model_words[static_cast<uint32_t>(symbol) + VR_NAME] != 0;
}

// Navigation that every walker uses, so pass-through nodes (169, 86) stay
// invisible. Each returns null where the walk ends. Inline: the walks of a
// set-up step through millions of nodes.
inline bool node_is_passthrough(const expr_node* node) {
  const uint16_t code = node_code(node);
  return code == NC_COMMENT || code == NC_IGNORE;
}
inline const expr_node* skip_passthrough_nodes(const expr_node* node) {
  while (node && node_is_passthrough(node)) {
    const int16_t sibling = node_sibling_offset(node);
    if (sibling == 0) return nullptr;
    node += int32_t{sibling} * EXPR_NODE_WORDS;
  }
  return node;
}
// Code 169 only.
inline const expr_node* skip_group_nodes(const expr_node* node) {
  while (node && node_code(node) == NC_COMMENT) {
    const int16_t sibling = node_sibling_offset(node);
    if (sibling == 0) return nullptr;
    node += int32_t{sibling} * EXPR_NODE_WORDS;
  }
  return node;
}
inline const expr_node* node_first_child(const expr_node* node) {
  node = skip_passthrough_nodes(node);
  if (!node) return nullptr;
  const int32_t child = node_child_offset(node);
  if (child == 0) return nullptr;
  return skip_passthrough_nodes(node + int64_t{child} * EXPR_NODE_WORDS);
}
inline const expr_node* node_next_sibling(const expr_node* node) {
  node = skip_passthrough_nodes(node);
  if (!node) return nullptr;
  const int16_t sibling = node_sibling_offset(node);
  if (sibling == 0) return nullptr;
  return skip_passthrough_nodes(node + int32_t{sibling} * EXPR_NODE_WORDS);
}

// ---- records in the equation store ----
// The words of expression record `index`; null when the model has no
// equation store or the index lies outside it. Valid until the store grows.
const uint32_t* expr_record(model_db model, uint32_t index);
uint32_t* expr_record_mut(model_db model, uint32_t index);
// The item size in bytes (0 when none).
uint32_t expr_record_bytes(model_db model, uint32_t index);
inline const expr_node* expr_root(const uint32_t* record) { return record + EXPR_HEADER_WORDS; }
inline uint32_t expr_next_record(const uint32_t* record) { return record[EXPR_NEXT]; }
inline uint32_t expr_token_string(const uint32_t* record) { return record[EXPR_TOKENS]; }
// Frees a variable's expression records (and their token strings) and sets
// its word 1 to 0.
void expr_free_variable_equations(model_db model, int32_t variable);

// A count that moves on at every change of a store's records or of a chain's
// links (stores, links, frees, words rewritten in place): whoever keeps views
// of checked records checks again when it has moved.
namespace expr_detail {
extern std::atomic<uint32_t> store_generation;
}
// Inline: the look-up of kept views reads it hundreds of thousands of times
// a set-up.
inline uint32_t expr_store_generation() { return expr_detail::store_generation.load(std::memory_order_relaxed); }
void expr_store_changed();

// ---- bounds-checked walking for records read from files ----
// A record of `size_bytes` bytes: every node reachable from the root through
// child and sibling offsets lies whole inside the record, every offset points
// forward, and every text literal's offset lands inside the record with its
// NUL before the end. True when the record is sound.
bool expr_check_record(const uint32_t* record, uint32_t size_bytes);
// The check of a record read from a file: expr_check_record, and besides no
// node reached twice (shared nodes would let walkers repeat work without
// end), and `node_sound` (when given) true for every node reached.
bool expr_check_tree(const uint32_t* record, uint32_t size_bytes,
                     bool (*node_sound)(const expr_node* node, const void* context), const void* context);
// The same for item `index` of the model's equation store (index inside the
// store, item large enough for the header and the root).
bool expr_check_store_record(model_db model, uint32_t index);
// The records of a model's equation store that passed the load's check of
// its file (expr_check_tree, inside their items), kept on the loading thread
// for the chain checks that follow, so that each record's bounds are walked
// once: `marks` by item index, EXPR_RECORD_LOAD_CHECKED where a record
// passed. They stand only while that model and every expression store stay
// as the check left them (the store generation then); a new set replaces
// the last.
constexpr uint8_t EXPR_RECORD_LOAD_CHECKED = 2;
// Added to the mark of a record whose every node the chain check's walk
// would pass as well (expr_chain_node_sound, no pass-through node, at most
// EXPR_CHAIN_WALK_NODES nodes): the walk is not made again.
constexpr uint8_t EXPR_RECORD_LOAD_WALKED = 0x80;
constexpr uint32_t EXPR_CHAIN_WALK_NODES = 4097;
void expr_keep_load_checked(model_db model, std::vector<uint8_t>&& marks);
// The marks kept for `model`, or null when none stand for it now.
const std::vector<uint8_t>* expr_load_checked(model_db model);
void expr_forget_load_checked();
// Navigation that stays inside a record: null when an offset would leave it.
struct expr_span {
  const uint32_t* record;
  uint32_t size_bytes;
};
bool expr_node_inside(const expr_span& span, const expr_node* node);
// The step from a node to its child or its next sibling: the usual one (a
// node inside the span, neither it nor the one stepped to a pass-through
// node) inline, every other through node_step_in_whole, which gives the
// same answer for these. The walkers of a set-up take millions of steps.
const expr_node* node_step_in_whole(const expr_span& span, const expr_node* node, bool child);
inline const expr_node* node_step_in(const expr_span& span, const expr_node* node, bool child) {
  if (span.record && node && span.size_bytes >= EXPR_HEADER_BYTES) {
    const expr_node* root = span.record + EXPR_HEADER_WORDS;
    const std::ptrdiff_t words = node - root;
    const int64_t capacity = (span.size_bytes - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
    const uint16_t code = node_code(node);
    if (words >= 0 && words % EXPR_NODE_WORDS == 0 && words / EXPR_NODE_WORDS < capacity && code != NC_COMMENT &&
        code != NC_IGNORE) {
      const int64_t offset = child ? node_child_offset(node) : node_sibling_offset(node);
      if (offset <= 0) return nullptr;
      const int64_t number = words / EXPR_NODE_WORDS + offset;
      if (number >= capacity) return nullptr;
      const expr_node* next = root + number * EXPR_NODE_WORDS;
      const uint16_t next_code = node_code(next);
      if (next_code != NC_COMMENT && next_code != NC_IGNORE) return next;
    }
  }
  return node_step_in_whole(span, node, child);
}
inline const expr_node* node_first_child_in(const expr_span& span, const expr_node* node) {
  return node_step_in(span, node, true);
}
inline const expr_node* node_next_sibling_in(const expr_span& span, const expr_node* node) {
  return node_step_in(span, node, false);
}
const expr_node* skip_passthrough_nodes_in(const expr_span& span, const expr_node* node);

// Converts a record read from a file of the other byte order, node by node
// from the root (header words, then each node's code and sibling as 16-bit
// values and its second word as 32 bits, the child subtree, the sibling chain).
// False, with the record partly converted, when an offset leaves the record.
bool expr_swap_record(uint32_t* record, uint32_t size_bytes);

// ---- building records (the engine's own equations, test models) ----
// Nodes are numbered from 0 (the root) in the order they are added. Links
// must point forward: a child or sibling is added after the node it hangs
// from. Text literals are stored after the nodes when the record is made.
struct expr_build {
  std::vector<uint32_t> words;  // two per node
  std::vector<std::pair<int32_t, std::string>> texts;  // (node, text) of code-170 nodes
  bool failed = false;  // a bad link was asked for (reported at level 10)
};
int32_t expr_add_node(expr_build* build, uint16_t code, uint32_t field);
int32_t expr_add_symbol(expr_build* build, uint16_t code, int32_t variable);
int32_t expr_add_number(expr_build* build, float value);
int32_t expr_add_text(expr_build* build, const char* text);
void expr_set_child(expr_build* build, int32_t parent, int32_t child);
void expr_set_sibling(expr_build* build, int32_t node, int32_t sibling);
// The record's bytes (header with the given token string, nodes, texts).
std::vector<uint32_t> expr_build_words(const expr_build* build, uint32_t token_string);
// Stores the record as a new item of the equation store; its index, 0 when
// the build failed.
uint32_t expr_store(model_db model, const expr_build* build, uint32_t token_string);
// Appends record `record` at the end of the variable's equation chain.
void expr_link_to_variable(model_db model, int32_t variable, uint32_t record);

// ---- token strings ----
// A token string is a byte string ended by a 0 code byte; operands are
// unaligned little-endian. Reading never goes past `length` bytes.
struct expr_token {
  uint8_t code;
  token_form form;
  uint32_t operand;      // index, float bits or operand of 4-byte forms; the byte of 1-byte forms
  const char* text;      // the text of TOKEN_COMMENT, TOKEN_LITERAL, TOKEN_LINES
};
struct token_cursor {
  const uint8_t* bytes;
  uint32_t length;
  uint32_t position;
};
// The next token; false at the ending 0, at the end of the bytes, or at a
// token whose operand or text would run past them (then `position` stops there).
bool token_next(token_cursor* cursor, expr_token* token);
// The bytes of token string `index` of the token store, with the item's length.
const uint8_t* token_string_bytes(model_db model, uint32_t index, uint32_t* length);

// Renders a token string as text: names as display names, numbers in "%g"
// (":NA:" for the missing value), token 171 ends the text, comments and
// texts as written, literals in apostrophes with inner apostrophes escaped.
std::string token_string_text(model_db model, const uint8_t* bytes, uint32_t length);
std::string token_store_text(model_db model, uint32_t index);

// Building token strings.
void token_add_code(std::string* tokens, uint8_t code);
void token_add_index(std::string* tokens, uint8_t code, int32_t variable);
void token_add_number(std::string* tokens, float value);
void token_add_text(std::string* tokens, uint8_t code, const char* text);
void token_add_byte(std::string* tokens, uint8_t code, uint8_t value);
// Stores a token string (its ending 0 added) in the token store; its index.
uint32_t token_store(model_db model, const std::string& tokens);

// Converts a token string read from a file of the other byte order: the 4
// bytes after each token that carries a 4-byte operand are reversed, texts and
// 1-byte operands skipped. False when a token would run past `length`.
bool token_string_swap(uint8_t* bytes, uint32_t length);
