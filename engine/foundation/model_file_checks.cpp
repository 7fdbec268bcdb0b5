// The checks of a model read from a file: every index that a variable record,
// an expression record or a token string holds must name an item of its store
// (or a variable record) before anything follows it.
#include <vector>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_file_internal.h"

namespace {

constexpr uint32_t UNITS_ENTRY_BYTES = 12;
constexpr uint32_t DESCRIPTOR_BYTES = 108;

// Built-in functions keep argument counts in words 5, 6, 10 and 11.
bool builtin_kind(uint8_t kind) {
  switch (kind) {
    case KIND_FUNCTION_143:
    case KIND_FUNCTION_145:
    case KIND_FUNCTION_146:
    case KIND_FUNCTION_147:
    case KIND_FUNCTION_148:
    case KIND_FUNCTION_159:
    case KIND_FUNCTION_160:
    case KIND_FUNCTION_161:
    case KIND_FUNCTION_163:
      return true;
    default:
      return false;
  }
}

bool variable_or_none(model_db model, uint32_t index) {
  return index == 0 || model_valid_index(model, static_cast<int32_t>(index));
}

// What is known of the items of the equation and token stores, so that an
// item that many records name is checked once, and a chain of expression
// records that runs in a circle is found.
enum item_state : uint8_t { ITEM_UNCHECKED, ITEM_IN_CHAIN, ITEM_SOUND };

struct model_stores {
  explicit model_stores(model_db m)
      : model(m),
        names(model_word_of(m, MDB_NAMES)),
        equations(model_word_of(m, MDB_EQUATIONS)),
        tokens(model_word_of(m, MDB_TOKENS)),
        comments(model_word_of(m, MDB_COMMENTS)),
        descriptors(model_word_of(m, MDB_DESCRIPTORS)),
        units(model_word_of(m, MDB_UNITS)),
        equation_state(equations.used(), ITEM_UNCHECKED),
        token_state(tokens.used(), ITEM_UNCHECKED) {}
  model_db model;
  store_view names, equations, tokens, comments, descriptors, units;
  std::vector<uint8_t> equation_state;  // by item index
  std::vector<uint8_t> token_state;
  // The tree walk's lists, kept from record to record.
  std::vector<uint8_t> seen;
  std::vector<uint32_t> pending;
  std::vector<uint32_t> chain;
};

// A token string must end with its 0 inside its item, every operand and text
// inside it too, and every variable it names must exist.
bool token_string_sound(model_stores& s, uint32_t index) {
  if (index < s.token_state.size() && s.token_state[index] == ITEM_SOUND) return true;
  uint32_t room = 0;
  if (!s.tokens.item(index, 1, &room)) return false;
  token_cursor cursor{s.tokens.bytes(index), room, 0};
  expr_token token{};
  while (token_next(&cursor, &token)) {
    if ((token.form == TOKEN_INDEX || token.form == TOKEN_MARKED_INDEX) && !variable_or_none(s.model, token.operand))
      return false;
  }
  if (cursor.position >= room || cursor.bytes[cursor.position] != 0) return false;
  s.token_state[index] = ITEM_SOUND;
  return true;
}

// Beyond the bounds the record check covers: a tree never reaches a node
// twice (shared nodes would let walkers repeat work without end), and every
// symbol node names a variable.
bool tree_sound(model_stores& s, const uint32_t* record, uint32_t room) {
  model_db model = s.model;
  uint32_t nodes = (room - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES;
  std::vector<uint8_t>& seen = s.seen;
  std::vector<uint32_t>& pending = s.pending;
  seen.assign(nodes, 0);
  pending.assign(1, 0);
  while (!pending.empty()) {
    uint32_t number = pending.back();
    pending.pop_back();
    if (seen[number]) return false;
    seen[number] = 1;
    const expr_node* node = expr_root(record) + number * EXPR_NODE_WORDS;
    uint16_t code = node_code(node);
    // Symbols whose operand the token strings carry as a plain operand may
    // hold something else than a variable.
    if (node_code_class(code) == NODE_SYMBOL && node_token_form(code) != TOKEN_OPERAND &&
        !variable_or_none(model, node_field(node)))
      return false;
    if (int32_t sibling = node_sibling_offset(node)) pending.push_back(number + static_cast<uint32_t>(sibling));
    if (int32_t child = node_child_offset(node)) pending.push_back(number + static_cast<uint32_t>(child));
  }
  return true;
}

bool equations_sound(model_stores& s, uint32_t first) {
  std::vector<uint32_t>& chain = s.chain;
  chain.clear();
  bool sound = true;
  for (uint32_t index = first; index != 0;) {
    uint32_t room = 0;
    if (!s.equations.item(index, EXPR_HEADER_BYTES + EXPR_NODE_BYTES, &room)) {
      sound = false;
      break;
    }
    uint8_t& state = s.equation_state[index];
    if (state == ITEM_SOUND) break;  // the rest of the chain was checked before
    if (state == ITEM_IN_CHAIN) {    // a circle
      sound = false;
      break;
    }
    state = ITEM_IN_CHAIN;
    chain.push_back(index);
    const auto* record = reinterpret_cast<const uint32_t*>(s.equations.bytes(index));
    uint32_t tokens = expr_token_string(record);
    if (!expr_check_record(record, room) || !tree_sound(s, record, room) ||
        (tokens != 0 && !token_string_sound(s, tokens))) {
      sound = false;
      break;
    }
    index = expr_next_record(record);
  }
  for (uint32_t index : chain) s.equation_state[index] = sound ? ITEM_SOUND : ITEM_UNCHECKED;
  return sound;
}

// The first fault of a variable record, or null. References into the
// equation and token stores are dropped when those were not loaded.
const char* record_fault(model_stores& s, int32_t index) {
  uint32_t* record = var_record(s.model, index);
  uint8_t kind = var_kind_of(s.model, index);
  if (record[VR_NAME] != 0 && !s.names.text(record[VR_NAME])) return "a variable's name";
  if (!s.equations.present())
    record[VR_EQUATION] = 0;
  else if (!equations_sound(s, record[VR_EQUATION]))
    return "a variable's equations";
  if (!s.tokens.present())
    record[VR_TOKENS] = 0;
  else if (record[VR_TOKENS] != 0 && !token_string_sound(s, record[VR_TOKENS]))
    return "a variable's token string";
  if (record[VR_UNITS] != 0 && !s.units.item(record[VR_UNITS], UNITS_ENTRY_BYTES)) return "a variable's units";
  if (record[VR_DESCRIPTOR] != 0 && !s.descriptors.item(record[VR_DESCRIPTOR], DESCRIPTOR_BYTES))
    return "a variable's subscript descriptor";
  // Comment indices beyond the store are dropped afterwards; inside it they
  // must name a text.
  uint32_t comment = record[VR_COMMENT];
  if (!builtin_kind(kind) && comment != 0 && s.comments.present() && comment < s.comments.used() &&
      !s.comments.text(comment))
    return "a variable's comment";
  if (!builtin_kind(kind) && !variable_or_none(s.model, record[VR_GROUP])) return "a variable's group";
  return nullptr;
}

}  // namespace

bool check_model_contents(model_load& load) {
  model_db model = load.model;
  model_stores stores(model);
  const char* fault = nullptr;
  for_each_record_slot(model, [&](int32_t index) {
    if (!fault) fault = record_fault(stores, index);
  });
  if (fault) return load_damaged(fault);
  if (!variable_or_none(model, model_word_of(model, MDB_ROOT_GROUP))) return load_damaged("the root group");
  handle_block protected_block = model_word_of(model, MDB_PROTECTED);
  uint32_t text = model_word_of(model, MDB_PROTECTED_TEXT);
  if (protected_block && text != 0 && !protected_block_text(protected_block, text))
    return load_damaged("the text of the protected block");
  return true;
}
