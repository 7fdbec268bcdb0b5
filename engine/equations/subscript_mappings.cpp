// Checks of the mappings between ranges: a positional mapping needs a target
// of the same size, an explicit one must name every target element once.
#include <map>

#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/report.h"

namespace {

constexpr int MSG_MAPPING_NOT_RANGE = 498;
constexpr int MSG_ENTRY_NOT_SUBSCRIPT = 499;
constexpr int MSG_ENTRY_OTHER_FAMILY = 500;
constexpr int MSG_ENTRY_COUNT = 501;
constexpr int MSG_ELEMENT_NOT_NAMED = 502;
constexpr int MSG_ELEMENT_NAMED_AGAIN = 503;
constexpr int MSG_POSITIONAL_SIZES = 504;

// The mapping nodes of a range definition, in order (after the "->" node).
std::vector<const expr_node*> mapping_nodes(const expr_span& span, const expr_node* root) {
  // The index in this list equals the index in the record's `mapped` list, because
  // make_range_record gathers the nodes in the same way.
  std::vector<const expr_node*> maps;
  for (const expr_node* node = node_next_sibling_in(span, root); node; node = node_next_sibling_in(span, node)) {
    if (node_code(node) != NC_ARROW) continue;
    for (const expr_node* m = node_next_sibling_in(span, node); m; m = node_next_sibling_in(span, m)) maps.push_back(m);
    break;
  }
  return maps;
}

// Counts how often the entries name each element of the target. There must be one entry per
// element of `own`, as find_for uses the entry's index as the position in that range.
void check_explicit_mapping(model_db model, int32_t range, const range_record& own, int32_t target,
                            const expr_span& span, const expr_node* map) {
  range_record target_record;
  if (!symbol_range_record(model, target, &target_record)) return;
  uint32_t family_at = 0;
  range_record family;
  // Elements point at their family's record while ranges carry the family head, so the two kinds
  // of entry are compared below in different ways.
  if (symbol_range_record(model, target_record.family_head, &family)) family_at = family.at;
  std::map<int32_t, int32_t> named;  // target-family element -> times named
  int32_t entries = 0;
  const expr_node* head = node_first_child_in(span, map);
  for (const expr_node* entry = head ? node_next_sibling_in(span, head) : nullptr; entry;
       entry = node_next_sibling_in(span, entry)) {
    // Counted before the entry is judged, so a rejected entry still holds its place and does not
    // also cause a count error.
    ++entries;
    int32_t symbol = node_code(entry) == NC_REFERENCE ? node_symbol(entry) : 0;
    range_record entry_record;
    if (is_subscript_element(model, symbol)) {
      if (var_record(model, symbol)[VR_RANGE] != family_at) {
        report_numbered(LEVEL_ERROR, MSG_ENTRY_OTHER_FAMILY, subscript_symbol_name(model, symbol),
                        subscript_symbol_name(model, target));
        continue;
      }
      ++named[symbol];
    } else if (is_subscript_range(model, symbol) && symbol_range_record(model, symbol, &entry_record)) {
      if (family_head_of(model, symbol) != target_record.family_head) {
        report_numbered(LEVEL_ERROR, MSG_ENTRY_OTHER_FAMILY, subscript_symbol_name(model, symbol),
                        subscript_symbol_name(model, target));
        continue;
      }
      // A range entry names all its elements at once. With two elements mapped to (G, b3), G
      // holding b1 and b2, there are two entries and each of the three target elements is named
      // once.
      for (int32_t e : entry_record.elements) ++named[e];
    } else {
      report_numbered(LEVEL_ERROR, MSG_ENTRY_NOT_SUBSCRIPT);
    }
  }
  if (entries != static_cast<int32_t>(own.elements.size())) {
    report_numbered(LEVEL_ERROR, MSG_ENTRY_COUNT, entries, static_cast<int32_t>(own.elements.size()));
    log_subscript_equations(model, range);
    // With the wrong number of entries, the checks of single elements are skipped, so one mistake
    // does not bring a message for each target element.
    return;
  }
  for (int32_t e : target_record.elements) {
    auto found = named.find(e);
    int32_t times = found == named.end() ? 0 : found->second;
    if (times == 0)
      report_numbered(LEVEL_ERROR, MSG_ELEMENT_NOT_NAMED, subscript_symbol_name(model, e), subscript_symbol_name(model, target));
    else if (times > 1)
      report_numbered(LEVEL_ERROR, MSG_ELEMENT_NAMED_AGAIN, times);
  }
}

}  // namespace

// Reports problems and changes no record. It relies on settled families, which is why
// build_subscript_ranges calls it after the last build.
void check_range_mappings(model_db model) {
  const int32_t* list = variable_list(model);
  for (int32_t i = 0; i < variable_count(model); ++i) {
    int32_t range = list[i];
    if (!is_subscript_range(model, range)) continue;
    expr_span span{};
    const expr_node* root = variable_definition(model, range, &span);
    range_record own;
    // Equivalences are passed over, so the mappings of a shared record are checked only under the
    // range whose definition lists them.
    if (!root || node_code(root) != NC_RANGE_DEFINITION || !symbol_range_record(model, range, &own) || own.mapped.empty())
      continue;
    std::vector<const expr_node*> maps = mapping_nodes(span, root);
    for (size_t k = 0; k < own.mapped.size(); ++k) {
      int32_t target = own.mapped[k];
      // A target stored as 0 for an unusable mapping node is meant to be caught here as well. The
      // remaining mappings of the range are still checked.
      if (!is_subscript_range(model, target)) {
        report_numbered(LEVEL_ERROR, MSG_MAPPING_NOT_RANGE, subscript_symbol_name(model, range));
        log_subscript_equations(model, range);
        continue;
      }
      if (k < maps.size() && node_code(maps[k]) == NC_EXPLICIT_MAP) {
        check_explicit_mapping(model, range, own, target, span, maps[k]);
        continue;
      }
      int32_t target_count = range_element_count(model, target);
      int32_t count = static_cast<int32_t>(own.elements.size());
      // A positional mapping pairs elements by index, so 3 elements mapped to a range of 4 would
      // leave the fourth without a partner.
      if (target_count != count) {
        report_numbered(LEVEL_ERROR, MSG_POSITIONAL_SIZES, subscript_symbol_name(model, range),
                        subscript_symbol_name(model, target), count, target_count);
        log_subscript_equations(model, range);
      }
    }
  }
}
