// The checks of a model read from a file: every index that a variable record,
// an expression record or a token string holds must name an item of its store
// (or a variable record) before anything follows it.
#include <vector>

#include "engine/foundation/equation_view.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/expr_checks.h"
#include "engine/foundation/expr_tree_check.h"
#include "engine/foundation/memory_internal.h"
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

bool variable_or_none(const uint32_t* model_words, uint32_t index) {
  return index == 0 || model_record_at(model_words, static_cast<int32_t>(index));
}

// Node codes whose operand must be a variable: symbols, except those whose
// operand the token strings carry as a plain operand (it may hold something
// else than a variable).
// Beside it, what the chain check's walk asks of a code: nothing, a symbol
// naming a variable with a name, or a walk of its own (a code no node uses,
// a pass-through node the walkers step over).
enum walk_need : uint8_t { WALK_PLAIN, WALK_SYMBOL, WALK_OWN };
struct symbol_codes {
  bool names_variable[256] = {};
  walk_need walk[256] = {};
  symbol_codes() {
    for (uint32_t code = 0; code < 256; ++code) {
      const node_class cls = node_code_class(code);
      names_variable[code] = cls == NODE_SYMBOL && node_token_form(code) != TOKEN_OPERAND;
      walk[code] = cls == NODE_UNUSED || code == NC_COMMENT || code == NC_IGNORE ? WALK_OWN
                   : cls == NODE_SYMBOL                                         ? WALK_SYMBOL
                                                                                : WALK_PLAIN;
    }
  }
};
const symbol_codes symbol_code_table;

// What is known of the items of the equation and token stores, so that an
// item that many records name is checked once, and a chain of expression
// records that runs in a circle is found.
enum item_state : uint8_t { ITEM_UNCHECKED, ITEM_IN_CHAIN, ITEM_SOUND };
static_assert(ITEM_SOUND == EXPR_RECORD_LOAD_CHECKED);
// An equation record's state, without the mark of its nodes' walk.
uint8_t item_state_of(uint8_t byte) { return byte & static_cast<uint8_t>(~EXPR_RECORD_LOAD_WALKED); }

struct model_stores {
  explicit model_stores(model_db m)
      : model(m),
        words(hblock_words(m)),
        names(model_word_of(m, MDB_NAMES)),
        equations(model_word_of(m, MDB_EQUATIONS)),
        tokens(model_word_of(m, MDB_TOKENS)),
        comments(model_word_of(m, MDB_COMMENTS)),
        descriptors(model_word_of(m, MDB_DESCRIPTORS)),
        units(model_word_of(m, MDB_UNITS)),
        equation_state(equations.used(), ITEM_UNCHECKED),
        token_state(tokens.used(), ITEM_UNCHECKED),
        records(words) {}
  model_db model;
  const uint32_t* words;  // the model's words (no check adds to the block)
  store_view names, equations, tokens, comments, descriptors, units;
  std::vector<uint8_t> equation_state;  // by item index
  std::vector<uint8_t> token_state;
  // Which indices start variable records (the model's records stay as they
  // are while it is checked).
  record_starts records;
  // The records of the chain being checked.
  std::vector<uint32_t> chain;
  // Whether every node of the record being checked passes the chain check's
  // walk (set by the node check as it goes).
  bool walk_sound = true;
  // The views of the chains found whole, for the pass that follows (made
  // only when it is to have them).
  bool make_views = false;
  loaded_equation_views views;
  const uint32_t* equation_words = nullptr;
  uint32_t equation_capacity = 0;
};

// A token string must end with its 0 inside its item, every operand and text
// inside it too, and every variable it names must exist.
bool token_string_sound(model_stores& s, uint32_t index) {
  if (index < s.token_state.size() && s.token_state[index] == ITEM_SOUND) return true;
  uint32_t room = 0;
  if (!s.tokens.item(index, 1, &room) || !token_string_check_in_records(s.tokens.bytes(index), room, s.records))
    return false;
  s.token_state[index] = ITEM_SOUND;
  return true;
}

// Every symbol node of a tree names a variable. On the way, whether the
// chain check's walk would pass the node too.
inline bool symbol_sound(model_stores& s, const expr_node* node) {
  uint16_t code = node_code(node);
  if (code > 0xFF) {
    s.walk_sound = false;
    return true;
  }
  const walk_need need = symbol_code_table.walk[code];
  if (need == WALK_OWN) {
    s.walk_sound = false;
  } else if (need == WALK_SYMBOL && !(s.records.has(node_field(node)) && s.words[node_field(node) + VR_NAME] != 0)) {
    // expr_chain_symbol_sound's test: a variable record with a name.
    s.walk_sound = false;
  } else if (need == WALK_SYMBOL) {
    // The chain check's test passed: the operand is a variable record.
    return true;
  }
  if (!symbol_code_table.names_variable[code]) return true;
  return node_field(node) == 0 || s.records.has(node_field(node));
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
    if (item_state_of(state) == ITEM_SOUND) break;  // the rest of the chain was checked before
    if (item_state_of(state) == ITEM_IN_CHAIN) {     // a circle
      sound = false;
      break;
    }
    state = ITEM_IN_CHAIN;
    chain.push_back(index);
    const auto* record = reinterpret_cast<const uint32_t*>(s.equations.bytes(index));
    uint32_t tokens = expr_token_string(record);
    s.walk_sound = true;
    if (!expr_check_walk(record, room, true, [&s](const expr_node* node) { return symbol_sound(s, node); }) ||
        (tokens != 0 && !token_string_sound(s, tokens))) {
      sound = false;
      break;
    }
    // No node reached from the root is a pass-through node: the chain
    // check's walk meets exactly the nodes the check above reached, each
    // once, at depths below its limit (fewer nodes than that).
    if (s.walk_sound && (room - EXPR_HEADER_BYTES) / EXPR_NODE_BYTES <= EXPR_CHAIN_WALK_NODES)
      state |= EXPR_RECORD_LOAD_WALKED;
    index = expr_next_record(record);
  }
  for (uint32_t index : chain) {
    uint8_t& state = s.equation_state[index];
    state = sound ? static_cast<uint8_t>(ITEM_SOUND | (state & EXPR_RECORD_LOAD_WALKED)) : ITEM_UNCHECKED;
  }
  return sound;
}

// The views of `variable`'s chain from `head`, which passed equations_sound:
// kept when every record of it passed the chain check's walk here and is an
// equation of the variable, as the chain check would find them; any other
// chain is left to the chain check.
void finish_views(model_stores& s, int32_t variable, uint32_t head) {
  std::vector<equation_view>& views = s.views.views;
  const size_t start = views.size();
  const uint32_t* w = s.equation_words;
  const uint32_t capacity = s.equation_capacity;
  const size_t items = s.equation_state.size();
  bool whole = true;
  // The chain has no circle (equations_sound found none); the bound keeps
  // the walk finite whatever it found.
  for (uint32_t index = head, steps = 0; index != 0; ++steps) {
    // The item ends inside the store, as the chain check asks.
    whole = steps < items && index < items && s.equation_state[index] == (ITEM_SOUND | EXPR_RECORD_LOAD_WALKED) &&
            index >= CB_FIRST_ITEM && index < capacity &&
            uint64_t{index} + (uint64_t{cb_size(w, index)} + 3) / 4 <= capacity;
    if (!whole) break;
    equation_view& v = views.emplace_back();
    whole = expr_equation_view_with(w + index, cb_size(w, index), index, variable, &v, expr_step_in_walked);
    if (!whole) break;
    index = expr_next_record(w + index);
  }
  if (!whole) {
    views.resize(start);
    return;
  }
  const size_t at = static_cast<uint32_t>(variable) / VAR_RECORD_WORDS;
  if (at >= s.views.chains.size()) {
    views.resize(start);
    return;
  }
  equation_chain& chain = s.views.chains[at];
  chain.variable = variable;
  chain.head = head;
  chain.sound = true;
  chain.count = static_cast<uint32_t>(views.size() - start);
}

// Each kept chain's place in the views, once they are all made (in the
// order of the chains, which is the order of the records).
void place_views(loaded_equation_views& made) {
  const uint32_t generation = expr_store_generation();
  size_t first = 0;
  for (equation_chain& chain : made.chains) {
    if (chain.variable == 0) continue;
    chain.generation = generation;
    chain.views = chain.count ? made.views.data() + first : nullptr;
    first += chain.count;
  }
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
  else if (s.make_views)
    finish_views(s, index, record[VR_EQUATION]);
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
  if (!builtin_kind(kind) && !variable_or_none(s.words, record[VR_GROUP])) return "a variable's group";
  return nullptr;
}

}  // namespace

bool check_model_contents(model_load& load) {
  model_db model = load.model;
  model_stores stores(model);
  stores.make_views = load.keep_checked_records && stores.equations.items();
  if (stores.make_views) {
    // Room for every record's view and every variable's chain, made once.
    const uint32_t records = hblock_words(model)[HBLOCK_USED_WORD] / VAR_RECORD_WORDS + 1;
    stores.views.views.reserve(records);
    stores.views.chains.resize(records);
    stores.equation_words = hblock_words(model_word_of(model, MDB_EQUATIONS));
    stores.equation_capacity = stores.equation_words ? stores.equation_words[HB_CAPACITY_WORD] : 0;
  }
  const char* fault = nullptr;
  for_each_record_slot(model, [&](int32_t index) {
    if (!fault) fault = record_fault(stores, index);
  });
  if (fault) return load_damaged(fault);
  if (!variable_or_none(stores.words, model_word_of(model, MDB_ROOT_GROUP))) return load_damaged("the root group");
  handle_block protected_block = model_word_of(model, MDB_PROTECTED);
  uint32_t text = model_word_of(model, MDB_PROTECTED_TEXT);
  if (protected_block && text != 0 && !protected_block_text(protected_block, text))
    return load_damaged("the text of the protected block");
  // The chain checks of the pass that follows walk these records again
  // unless they know the walk above passed (each record's room there is its
  // item's size, as they read it).
  if (stores.make_views) {
    expr_keep_load_checked(model, std::move(stores.equation_state));
    place_views(stores.views);
    expr_keep_load_views(model, std::move(stores.views));
  }
  return true;
}
