// Range records and the expansion of range definitions into their elements.
#include "engine/equations/subscript_ranges.h"

#include <map>
#include <string>
#include <tuple>

#include "engine/equations/compile_model.h"
#include "engine/foundation/memory_internal.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"

void (*subscript_log_equations)(model_db model, int32_t variable) = nullptr;

namespace {

constexpr int MSG_RANGE_NAMES_ITSELF = 488;
constexpr int MSG_CIRCULAR_RANGE = 489;
constexpr int MSG_EQUIVALENCE_IN_DEFINITION = 490;
// Deeper nesting than this is taken as circular: a hostile file could
// otherwise run the expansion out of stack.
constexpr int MAX_EXPANSION_DEPTH = 1000;
// A numbered range longer than this is refused rather than filling the
// symbol table from one damaged node.
constexpr int32_t MAX_NUMBERED_NAMES = 1000000;

struct expansion {
  model_db model;
  int32_t range;
  std::vector<int32_t>* out;
  int32_t count;
  uint32_t family;
  bool common;
};

// Numbered ranges are read once per node: the listing pass sees the same
// names as the counting pass even when the symbol table changed between.
std::map<std::tuple<model_db, const expr_node*>, std::vector<int32_t>> numbered_cache;
std::map<std::tuple<model_db, const expr_node*>, std::vector<int32_t>> sheet_element_cache;

void add_element(expansion& x, int32_t symbol) {
  if (x.out) x.out->push_back(symbol);
  uint32_t family = is_subscript_element(x.model, symbol) ? var_record(x.model, symbol)[VR_RANGE] : 0;
  if (x.count == 0) {
    x.family = family;
    x.common = family != 0;
  } else if (family != x.family) {
    x.common = false;
  }
  ++x.count;
}

const std::vector<int32_t>* numbered_names(model_db model, const expr_span& span, const expr_node* node) {
  auto key = std::make_tuple(model, node);
  auto found = numbered_cache.find(key);
  if (found != numbered_cache.end()) return &found->second;
  const expr_node* first = node_first_child_in(span, node);
  const expr_node* last = first ? node_next_sibling_in(span, first) : nullptr;
  if (!first || !last || node_code(first) != NC_REFERENCE || node_code(last) != NC_REFERENCE ||
      !model_valid_index(model, node_symbol(first)) || !model_valid_index(model, node_symbol(last))) {
    report_message(LEVEL_INTERNAL, "Got a name attached to nothing");
    return nullptr;
  }
  // Copies: inserting names moves the name store.
  std::string a = var_name(model, node_symbol(first)), b = var_name(model, node_symbol(last));
  std::vector<int32_t> names;
  int32_t count = numbered_name_range(model, a.c_str(), b.c_str(), nullptr);
  if (count > MAX_NUMBERED_NAMES) {
    report_message(LEVEL_INTERNAL, "Numbered range %s - %s too long", a.c_str(), b.c_str());
  } else if (count > 0) {
    numbered_name_range(model, a.c_str(), b.c_str(), &names);
  }
  return &(numbered_cache[key] = std::move(names));
}

void walk_element_list(expansion& x, int32_t owner, const expr_span& span, const expr_node* node, int depth);

// A range named inside a definition: its elements take its place.
void expand_named_range(expansion& x, int32_t owner, int32_t named, int depth) {
  model_db model = x.model;
  uint16_t& flags = var_flags_of(model, named);
  bool counting = x.out == nullptr;
  if (flags & VF_RANGE_REDEFINED) {
    if (named == x.range) {
      if (counting) report_numbered(LEVEL_ERROR, MSG_RANGE_NAMES_ITSELF, subscript_symbol_name(model, named));
      var_flags_of(model, x.range) |= RANGE_REPORTED;
      return;
    }
    // A name defined as a range more than once and listed as an element here
    // is an element after all.
    flags = static_cast<uint16_t>(flags & ~VF_RANGE_REDEFINED);
    var_kind_of(model, named) = 0;
    expr_free_variable_equations(model, named);
    add_element(x, named);
    return;
  }
  expr_span inner{};
  const expr_node* root = variable_definition(model, named, &inner);
  if ((flags & RANGE_EXPANDING) || depth >= MAX_EXPANSION_DEPTH) {
    if (counting) {
      report_numbered(LEVEL_ERROR, MSG_CIRCULAR_RANGE);
      log_subscript_equations(model, owner);
    }
    var_flags_of(model, owner) |= RANGE_REPORTED;
    return;
  }
  if (root && node_code(root) == NC_RANGE_EQUIVALENCE) {
    if (counting) {
      report_numbered(LEVEL_ERROR, MSG_EQUIVALENCE_IN_DEFINITION);
      log_subscript_equations(model, owner);
    }
    var_flags_of(model, owner) |= RANGE_REPORTED;
    return;
  }
  if (!root || node_code(root) != NC_RANGE_DEFINITION) return;
  var_flags_of(model, named) |= RANGE_EXPANDING;
  walk_element_list(x, named, inner, node_next_sibling_in(inner, root), depth + 1);
  var_flags_of(model, named) &= static_cast<uint16_t>(~RANGE_EXPANDING);
}

void walk_element_list(expansion& x, int32_t owner, const expr_span& span, const expr_node* node, int depth) {
  model_db model = x.model;
  for (; node; node = node_next_sibling_in(span, node)) {
    uint16_t code = node_code(node);
    if (code == NC_ARROW) break;  // the mappings follow the elements
    if (code == NC_NUMBERED_RANGE) {
      const std::vector<int32_t>* names = numbered_names(model, span, node);
      if (!names) continue;
      for (int32_t name : *names) {
        if (!model_valid_index(model, name)) continue;
        if (var_kind_of(model, name) == KIND_RANGE && (var_flags_of(model, name) & VF_RANGE_REDEFINED)) {
          var_flags_of(model, name) &= static_cast<uint16_t>(~VF_RANGE_REDEFINED);
          var_kind_of(model, name) = 0;
        }
        add_element(x, name);
      }
    } else if (code == NC_DATA_CALL_163) {
      // Element names read from a spreadsheet: read once per pass (the
      // counting walk reads, the filling walk takes the same names).
      auto key = std::make_tuple(model, node);
      auto found = sheet_element_cache.find(key);
      if (found == sheet_element_cache.end()) {
        std::vector<int32_t> names;
        if (!spreadsheet_elements_hook || spreadsheet_elements_hook(model, span, node, &names) <= 0) {
          names.clear();
          log_subscript_equations(model, owner);
        }
        found = sheet_element_cache.emplace(key, std::move(names)).first;
      }
      for (int32_t name : found->second) {
        if (!model_valid_index(model, name)) continue;
        add_element(x, name);
      }
      // The call's arguments follow it in the chain: pass over them.
      int32_t function = node_symbol(node);
      int32_t arguments = model_valid_index(model, function)
                              ? reinterpret_cast<const uint8_t*>(var_record(model, function))[VR_ARG_COUNT_BYTE]
                              : 0;
      for (int32_t k = 0; k < arguments; ++k) {
        const expr_node* next = node_next_sibling_in(span, node);
        if (!next || node_code(next) == NC_ARROW) break;
        node = next;
      }
    } else if (code == NC_REFERENCE) {
      int32_t symbol = node_symbol(node);
      if (!model_valid_index(model, symbol)) {
        report_message(LEVEL_INTERNAL, "Got a name attached to nothing");
        continue;
      }
      if (var_kind_of(model, symbol) == KIND_RANGE)
        expand_named_range(x, owner, symbol, depth);
      else
        add_element(x, symbol);
    } else {
      report_message(LEVEL_INTERNAL, "Bad node %d in a range definition", code);
    }
  }
}

}  // namespace

int32_t (*spreadsheet_elements_hook)(model_db model, const expr_span& span, const expr_node* call,
                                     std::vector<int32_t>* out) = nullptr;

void forget_sheet_elements() { sheet_element_cache.clear(); }

bool is_subscript_range(model_db model, int32_t symbol) {
  return model_valid_index(model, symbol) && var_kind_of(model, symbol) == KIND_RANGE;
}
bool is_subscript_element(model_db model, int32_t symbol) {
  return model_valid_index(model, symbol) && var_kind_of(model, symbol) == KIND_ELEMENT;
}

namespace {

// The words of the record at `at` once its head and lists are known to lie
// inside the table; null otherwise. The element and mapped counts go to *n
// and *m.
const uint32_t* checked_range_record(model_db model, uint32_t at, uint64_t* n, uint64_t* m) {
  const uint32_t* table = hblock_words(model_word_of(model, MDB_RANGE_TABLE));
  if (!table || at <= RANGE_TABLE_MARKER_WORD) return nullptr;
  uint64_t used = table[HB_USED_WORD];
  if (used > table[HB_CAPACITY_WORD]) return nullptr;
  if (uint64_t{at} + RANGE_RECORD_HEAD_WORDS > used) return nullptr;
  *n = table[at + 1];
  *m = table[at + 2];
  if (uint64_t{at} + RANGE_RECORD_HEAD_WORDS + *n + *m > used) return nullptr;
  return table + at;
}

// The checked record of a range symbol, read in place: counts and single
// elements are asked once per element of a loop, and copying the record for
// each would make a loop over a large range quadratic.
const uint32_t* range_record_in_place(model_db model, int32_t range, uint64_t* n) {
  uint64_t m = 0;
  if (!is_subscript_range(model, range)) return nullptr;
  return checked_range_record(model, var_record(model, range)[VR_RANGE], n, &m);
}

}  // namespace

bool read_range_record(model_db model, uint32_t at, range_record* out) {
  uint64_t n = 0, m = 0;
  const uint32_t* record = checked_range_record(model, at, &n, &m);
  if (!record) return false;
  out->at = at;
  out->family_head = static_cast<int32_t>(record[0]);
  const uint32_t* e = record + RANGE_RECORD_HEAD_WORDS;
  out->elements.assign(e, e + n);
  out->mapped.assign(e + n, e + n + m);
  return true;
}

bool symbol_range_record(model_db model, int32_t symbol, range_record* out) {
  if (!is_subscript_range(model, symbol) && !is_subscript_element(model, symbol)) return false;
  return read_range_record(model, var_record(model, symbol)[VR_RANGE], out);
}

int32_t range_element_count(model_db model, int32_t range) {
  uint64_t n = 0;
  if (!range_record_in_place(model, range, &n)) return -1;
  return static_cast<int32_t>(n);
}

int32_t range_element_at(model_db model, int32_t range, int32_t position) {
  uint64_t n = 0;
  const uint32_t* record = range_record_in_place(model, range, &n);
  if (!record || position < 0 || static_cast<uint64_t>(position) >= n) return 0;
  return static_cast<int32_t>(record[RANGE_RECORD_HEAD_WORDS + static_cast<uint32_t>(position)]);
}

int32_t family_head_of(model_db model, int32_t symbol) {
  range_record r;
  if (!symbol_range_record(model, symbol, &r)) return 0;
  return is_subscript_range(model, r.family_head) ? r.family_head : 0;
}

int32_t element_position(model_db model, int32_t element) {
  if (!is_subscript_element(model, element)) return -1;
  return static_cast<int32_t>(var_record(model, element)[VR_SLOT]);
}

const expr_node* variable_definition(model_db model, int32_t variable, expr_span* span) {
  if (!model_valid_index(model, variable)) return nullptr;
  uint32_t index = var_record(model, variable)[VR_EQUATION];
  if (!index || !expr_check_store_record(model, index)) return nullptr;
  *span = {expr_record(model, index), expr_record_bytes(model, index)};
  return skip_passthrough_nodes_in(*span, expr_root(span->record));
}

int32_t expand_range_definition(model_db model, int32_t range, const expr_span& span, const expr_node* element_list,
                                uint32_t* common_family, int32_t count_so_far, std::vector<int32_t>* out) {
  expansion x{model, range, out, 0, 0, false};
  bool top = model_valid_index(model, range) && !(var_flags_of(model, range) & RANGE_EXPANDING);
  if (top) var_flags_of(model, range) |= RANGE_EXPANDING;
  walk_element_list(x, range, span, element_list, 0);
  if (top) var_flags_of(model, range) &= static_cast<uint16_t>(~RANGE_EXPANDING);
  if (common_family) *common_family = x.common ? x.family : 0;
  return count_so_far + x.count;
}

void clear_numbered_range_cache() { numbered_cache.clear(); }

void log_subscript_equations(model_db model, int32_t variable) {
  if (subscript_log_equations && model_valid_index(model, variable)) subscript_log_equations(model, variable);
}

const char* subscript_symbol_name(model_db model, int32_t symbol) {
  if (!model_valid_index(model, symbol)) return "?";
  return variable_display_name(model, symbol, NAME_QUOTES_REMOVE);
}
