// The span of a block-filling equation: a function that fills the last k
// left-side dimensions at once (k from its symbol record) computes all of
// them in one go, so ordering one of its elements orders the whole block.
#include "engine/equations/compile_internal.h"
#include "engine/equations/ordering.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"

std::vector<int32_t> mark_element_span(model_db model, int32_t variable, const equation_view& eq, int32_t slot) {
  std::vector<int32_t> span{slot};
  if (eq.code != NC_AUXILIARY_ROOT_65 || !eq.right || node_code(eq.right) < NODE_FIRST_OPERAND_CODE) return span;
  int32_t function = node_symbol(eq.right);
  if (!model_valid_index(model, function)) return span;
  int32_t filled = static_cast<int32_t>(var_record(model, function)[VR_WORD_11]);
  int32_t symbols[MAX_DIMENSIONS] = {};
  int32_t count = left_side_symbols(model, eq, symbols);
  subscript_descriptor d;
  if (filled <= 0 || count <= 0 || !read_subscript_descriptor(model, variable_descriptor(model, variable), &d) ||
      d.is_mask())
    return span;
  const int64_t first = static_cast<int64_t>(var_record(model, variable)[VR_SLOT]);
  int64_t rest = slot - first;
  if (rest < 0 || rest >= static_cast<int64_t>(d.count)) return span;

  // Which dimensions hold ranges: the last `filled` of them are spanned.
  int32_t ranges = 0;
  for (int32_t i = 0; i < count && i < static_cast<int32_t>(d.dimensions); ++i)
    if (is_subscript_range(model, symbols[i])) ++ranges;
  int64_t base = 0;
  std::vector<std::vector<int64_t>> spanned;  // per spanned dimension: its offsets
  int32_t seen = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(d.dimensions); ++i) {
    int64_t stride = d.strides[i];
    int64_t position = stride ? rest / stride : 0;
    if (stride) rest %= stride;
    bool range = i < count && is_subscript_range(model, symbols[i]);
    if (range && seen++ >= ranges - filled) {
      std::vector<int64_t> offsets;
      for (int32_t element : range_elements(model, symbols[i]))
        offsets.push_back(static_cast<int64_t>(element_position(model, element)) * stride);
      if (offsets.empty()) return span;
      spanned.push_back(std::move(offsets));
    } else {
      base += position * stride;
    }
  }
  // Every combination, the first element of each range first.
  std::vector<int64_t> offsets{base};
  for (const std::vector<int64_t>& dimension : spanned) {
    std::vector<int64_t> next;
    for (int64_t at : offsets)
      for (int64_t add : dimension) next.push_back(at + add);
    offsets.swap(next);
  }
  span.clear();
  for (int64_t at : offsets)
    if (at >= 0 && at < static_cast<int64_t>(d.count)) span.push_back(static_cast<int32_t>(first + at));
  if (span.empty()) span.push_back(slot);
  return span;
}
