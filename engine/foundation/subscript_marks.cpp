// Element selection marks from lists and spans.
#include "engine/foundation/subscript_marks.h"

#include <cstring>

#include "engine/foundation/report.h"

namespace {

constexpr int MSG_NOT_A_SUBSCRIPT = 1708;
constexpr int MSG_UNKNOWN_NAME = 1709;

// Changes only the selection bit and ignores invalid indices. It leaves the ranges' selected_count
// stale, so callers recount once after their last mark.
void set_mark(model_db model, int32_t element, bool on) {
  if (!model_valid_index(model, element)) return;
  uint16_t& flags = var_flags_of(model, element);
  flags = on ? uint16_t(flags | VF_SELECTED) : uint16_t(flags & ~VF_SELECTED);
}

}  // namespace

// Counts every range afresh rather than adjusting one, since an element may be listed in several
// ranges.
void recount_selected_elements(model_db model) {
  model_parts* parts = model_parts_of(model);
  if (!parts) return;
  for (subscript_range_entry& entry : parts->subscript_ranges) {
    int32_t n = 0;
    for (int32_t element : range_elements(model, entry.range))
      if (model_valid_index(model, element) && (var_flags_of(model, element) & VF_SELECTED)) ++n;
    entry.selected_count = n;
  }
}

// Only adds marks; elements already selected stay selected.
int mark_variable_list(model_db model, char* list) {
  if (!model || !list) return 0;
  int marked = 0;
  char* name = list;
  while (*name) {
    char* comma = std::strchr(name, ',');
    if (comma) *comma = '\0';
    // Empty names are passed over without a report, so "A,,B" handles A and B. Blanks around a
    // name do no harm, as the lookup normalises its own copy.
    const int32_t symbol = *name ? symtab_lookup(model, name) : 0;
    if (*name && !symbol) {
      report_numbered(LEVEL_ERROR, MSG_UNKNOWN_NAME, name);
    } else if (symbol && var_kind_of(model, symbol) == KIND_RANGE) {
      for (int32_t element : range_elements(model, symbol)) set_mark(model, element, true);
      // A range counts as one name, however many elements it has.
      ++marked;
    } else if (symbol && var_kind_of(model, symbol) == KIND_ELEMENT) {
      set_mark(model, symbol, true);
      ++marked;
    } else if (symbol) {
      report_numbered(LEVEL_ERROR, MSG_NOT_A_SUBSCRIPT, name);
    }
    if (!comma) break;
    name = comma + 1;
  }
  recount_selected_elements(model);
  return marked;
}

void select_element_span(model_db model, int32_t range, int32_t first, int32_t last) {
  if (!model_valid_index(model, range) || var_kind_of(model, range) != KIND_RANGE) return;
  const std::vector<int32_t> elements = range_elements(model, range);
  // Checked before any mark changes, so a rejected span leaves the selection as it was.
  if (last <= first || first < 0 || size_t(first) >= elements.size()) return;
  // Sets or clears every element: with five elements, first 1 and last 3 select positions 1 to 3
  // and clear 0 and 4. A `last` past the end selects through the final element.
  for (size_t i = 0; i < elements.size(); ++i)
    set_mark(model, elements[i], int64_t(i) >= first && int64_t(i) <= last);
  recount_selected_elements(model);
}
