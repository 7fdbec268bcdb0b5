// Resolving references to the value they name.
#include "engine/equations/reference_resolve.h"

#include <string>

#include "engine/equations/compile_model.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"

namespace {

constexpr int MSG_CONSTANT_USED_BY_DATA = 1922;

// The lookup that a variable defined "x = WITH LOOKUP(input, table)" reads:
// the table of its first such equation; 0 when it has none.
int32_t with_lookup_table(model_db model, int32_t variable) {
  for (uint32_t index = var_record(model, variable)[VR_EQUATION]; index;) {
    if (!expr_check_store_record(model, index)) return 0;
    expr_span span{expr_record(model, index), expr_record_bytes(model, index)};
    const expr_node* root = skip_passthrough_nodes_in(span, expr_root(span.record));
    // An operator's first operand is its child, its second its sibling.
    if (root && node_code(root) == KIND_AUXILIARY) {
      const expr_node* right = skip_passthrough_nodes_in(span, node_next_sibling_in(span, root));
      if (right && node_code(right) == NC_WITH_LOOKUP) {
        const expr_node* table = skip_passthrough_nodes_in(span, node_next_sibling_in(span, right));
        if (!table || node_code(table) < 130) return 0;
        int32_t lookup = node_symbol(table);
        return model_valid_index(model, lookup) && var_kind_of(model, lookup) == KIND_LOOKUP ? lookup : 0;
      }
    }
    index = expr_next_record(span.record);
  }
  return 0;
}

// The element a subscript stands for in the dimension of family `family`:
// an element of that family, or with `allow_ranges` the first selected
// element of a range of it. 0 when none.
int32_t subscript_element(model_db model, const char* name, int32_t family, bool allow_ranges) {
  int32_t symbol = symtab_lookup(model, name);
  if (symbol <= 0) return 0;
  uint8_t kind = var_kind_of(model, symbol);
  if (kind == KIND_RANGE && allow_ranges) {
    int32_t chosen = 0;
    for (int32_t element : range_elements(model, symbol))
      if (model_valid_index(model, element) && (var_flags_of(model, element) & VF_SELECTED)) {
        chosen = element;
        break;
      }
    symbol = chosen;
    if (!symbol) return 0;
  } else if (kind != KIND_ELEMENT) {
    return 0;
  }
  if (var_kind_of(model, symbol) != KIND_ELEMENT) return 0;
  return family_head_of(model, symbol) == family ? symbol : 0;
}

// Whether a Data variable uses `variable`.
bool used_by_data(model_db model, int32_t variable, int32_t* user) {
  for (int32_t u : variable_users(model, variable))
    if (model_valid_index(model, u) && var_kind_of(model, u) == KIND_DATA) {
      *user = u;
      return true;
    }
  return false;
}

}  // namespace

int resolve_variable_reference(model_db model, const char* text, const var_reference* record, int32_t* value_index,
                               bool allow_ranges, int mode, int32_t* variable) {
  if (!model || !hblock_words(model)) return 0;
  var_reference parsed{};
  // Texts of any length: the copy is the parser's to cut.
  std::string copy;
  if (text) {
    copy = text;
    if (!parse_variable_reference(copy.data(), &parsed, false, false)) return 0;
    record = &parsed;
  }
  if (!record || !record->name || record->incomplete) return 0;
  int32_t found = symtab_lookup(model, record->name);
  if (found <= 0) return 0;
  uint8_t kind = var_kind_of(model, found);
  if (kind == KIND_TEST_INPUT || kind == KIND_CONSTRAINT) {
    if (value_index) *value_index = 0;
    if (variable) *variable = found;
    return kind;
  }
  if (mode == RESOLVE_LOOKUPS) {
    if (int32_t lookup = with_lookup_table(model, found)) {
      found = lookup;
      kind = KIND_LOOKUP;
    }
  }
  subscript_descriptor d;
  bool scalar = !read_subscript_descriptor(model, var_record(model, found)[VR_DESCRIPTOR], &d) || d.dimensions == 0;
  if (scalar ? record->subscript_count != 0 : d.is_mask() || d.dimensions != record->subscript_count) return 0;
  int64_t index = static_cast<int32_t>(var_record(model, found)[VR_SLOT]);
  for (int32_t i = 0; i < record->subscript_count; ++i) {
    int32_t element = subscript_element(model, record->subscripts[i], family_head_of(model, d.families[i]), allow_ranges);
    if (!element) return 0;
    int32_t position = element_position(model, element);
    if (position < 0 || static_cast<uint32_t>(position) >= d.sizes[i]) return 0;
    index += static_cast<int64_t>(position) * d.strides[i];
  }
  if (index < 0 || index > INT32_MAX) return 0;
  // Values have the kinds up to 25; lookups, texts and the symbols that are
  // no values (ranges, groups, ...) keep their own.
  if (kind >= 1 && kind <= 25 && model_byte_of(model, MDB_BYTE_COMPILED) == 1) {
    const std::vector<uint8_t>& slot_kinds = model_parts_of(model)->slot_kinds;
    if (static_cast<size_t>(index) >= slot_kinds.size()) return 0;
    kind = slot_kinds[static_cast<size_t>(index)];
    int32_t user = 0;
    if (mode != RESOLVE_PLAIN && kind == KIND_CONSTANT && used_by_data(model, found, &user)) {
      report_numbered(LEVEL_ERROR, MSG_CONSTANT_USED_BY_DATA, record->name, variable_display_name(model, user, 0));
      return 0;
    }
  }
  if (value_index) *value_index = static_cast<int32_t>(index);
  if (variable) *variable = found;
  return kind;
}
