// The variable list in name order: placing one entry, compacting the list
// after deletions, and the purge of deleted symbols.
#include <algorithm>
#include <utility>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"

namespace {

constexpr int32_t SELECTION_SORT_MAX = 10;

// Order of two list entries: by name, records without a name last.
int compare_entries(model_db model, int32_t a, int32_t b) {
  const char* name_a = var_name(model, a);
  const char* name_b = var_name(model, b);
  if (!*name_a || !*name_b) return (*name_a ? 0 : 1) - (*name_b ? 0 : 1);
  return name_compare_qu(name_a, name_b);
}

void selection_sort(model_db model, int32_t* list, int32_t first, int32_t last) {
  for (int32_t i = first; i < last; ++i) {
    int32_t least = i;
    for (int32_t j = i + 1; j <= last; ++j)
      if (compare_entries(model, list[j], list[least]) < 0) least = j;
    if (least != i) std::swap(list[i], list[least]);
  }
}

// Quicksort with the median of the first, middle and last entry as pivot;
// short partitions finish with a selection sort. The smaller side recurses,
// so the depth stays logarithmic.
void quick_sort(model_db model, int32_t* list, int32_t first, int32_t last) {
  while (last - first + 1 > SELECTION_SORT_MAX) {
    int32_t middle = first + (last - first) / 2;
    if (compare_entries(model, list[middle], list[first]) < 0) std::swap(list[middle], list[first]);
    if (compare_entries(model, list[last], list[first]) < 0) std::swap(list[last], list[first]);
    if (compare_entries(model, list[last], list[middle]) < 0) std::swap(list[last], list[middle]);
    int32_t pivot = list[middle];
    int32_t i = first, j = last;
    while (i <= j) {
      while (compare_entries(model, list[i], pivot) < 0) ++i;
      while (compare_entries(model, pivot, list[j]) < 0) --j;
      if (i <= j) std::swap(list[i++], list[j--]);
    }
    if (j - first < last - i) {
      quick_sort(model, list, first, j);
      first = i;
    } else {
      quick_sort(model, list, i, last);
      last = j;
    }
  }
  selection_sort(model, list, first, last);
}

}  // namespace

void onesort(model_db model, int32_t position) {
  int32_t count = variable_count(model);
  int32_t* list = variable_list(model);
  if (!list || position < 0 || position >= count) return;
  int32_t entry = list[position];
  // Take the entry out, then find its place among the rest by binary search.
  for (int32_t i = position; i + 1 < count; ++i) list[i] = list[i + 1];
  int32_t low = 0, high = count - 1;
  while (low < high) {
    int32_t middle = low + (high - low) / 2;
    int order = compare_entries(model, entry, list[middle]);
    if (order == 0 && *var_name(model, entry)) {
      report_message(LEVEL_INTERNAL, "Repeated in onesort");
      low = middle;
      break;
    }
    if (order < 0)
      high = middle;
    else
      low = middle + 1;
  }
  for (int32_t i = count - 1; i > low; --i) list[i] = list[i - 1];
  list[low] = entry;
}

void symtab_hold_order(model_db model) {
  model_parts* parts = model_parts_of(model);
  if (!parts || parts->name_order_held) return;
  parts->name_order_held = true;
  parts->name_ordered_count = variable_count(model);
}

void symtab_order_pending(model_db model) {
  model_parts* parts = model_parts_of(model);
  if (!parts || !parts->name_order_held) return;
  const int32_t count = variable_count(model);
  int32_t* list = variable_list(model);
  const int32_t from = parts->name_ordered_count;
  if (list && from < count) {
    // Stable, as onesort places an entry after those it compares equal to
    // (records without a name, among themselves).
    auto before = [model](int32_t a, int32_t b) { return compare_entries(model, a, b) < 0; };
    std::stable_sort(list + from, list + count, before);
    std::inplace_merge(list, list + from, list + count, before);
  }
  parts->name_ordered_count = count;
}

void symtab_release_order(model_db model) {
  symtab_order_pending(model);
  if (model_parts* parts = model_parts_of(model)) parts->name_order_held = false;
}

void compact_variable_list(model_db model) {
  int32_t count = variable_count(model);
  int32_t* list = variable_list(model);
  if (!list) return;
  // Entries of nameless (deleted) records move behind the others, in order.
  int32_t named = 0;
  for (int32_t i = 0; i < count; ++i)
    if (*var_name(model, list[i])) std::swap(list[named++], list[i]);
  quick_sort(model, list, 0, named - 1);
}

void symtab_purge_deleted(model_db model) {
  model_byte_of(model, MDB_BYTE_FLAGS) &= static_cast<uint8_t>(~1u);
  int32_t count = variable_count(model);
  const int32_t* list = variable_list(model);
  handle_block names = model_word_of(model, MDB_NAMES);
  for (int32_t i = 0; i < count; ++i) {
    int32_t index = list[i];
    if (!model_valid_index(model, index)) continue;
    if (var_flags_of(model, index) & VF_FREE_EQUATIONS) expr_free_variable_equations(model, index);
    if (var_kind_of(model, index) == KIND_DELETED || (var_flags_of(model, index) & VF_DELETE)) {
      // The equations of a record that goes would otherwise stay in the store for good.
      expr_free_variable_equations(model, index);
      cblock_free_item(names, var_record(model, index)[VR_NAME]);
      for (uint32_t w = 0; w < VAR_RECORD_WORDS; ++w) var_record(model, index)[w] = 0;
      var_kind_of(model, index) = KIND_DELETED;
      model_byte_of(model, MDB_BYTE_FLAGS) |= 1;
    }
  }
  compact_variable_list(model);
  symtab_rehash(model);
  if (model_byte_of(model, MDB_BYTE_STATE_167) == 3) model_byte_of(model, MDB_BYTE_STATE_167) = 1;
}
