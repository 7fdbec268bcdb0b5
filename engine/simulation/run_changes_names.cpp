// Element offsets and element names of variables for the change files.
#include "engine/simulation/run_changes_names.h"

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"

namespace {

// False also for a variable without dimensions, so both callers handle an unreadable descriptor
// and a scalar alike.
bool descriptor_of(model_db model, int32_t variable, subscript_descriptor* d) {
  uint32_t at = var_record(model, variable)[VR_DESCRIPTOR];
  return read_subscript_descriptor(model, at, d) && d->dimensions > 0;
}

// The positions along one dimension that a subscript names; empty when it
// names nothing of that dimension.
std::vector<int64_t> dimension_positions(model_db model, const subscript_descriptor& d, int dimension,
                                         const char* subscript) {
  std::vector<int64_t> positions;
  int32_t symbol = subscript ? symtab_lookup(model, subscript) : 0;
  if (symbol <= 0) return positions;
  int32_t family = family_head_of(model, d.families[dimension]);
  // A name from another family is refused here, since its positions would mean nothing along this
  // dimension.
  if (family_head_of(model, symbol) != family) return positions;
  auto add = [&](int32_t element) {
    int32_t p = element_position(model, element);
    if (p >= 0 && uint32_t(p) < d.sizes[dimension]) positions.push_back(p);
  };
  if (var_kind_of(model, symbol) == KIND_ELEMENT) {
    add(symbol);
    return positions;
  }
  int32_t n = range_element_count(model, symbol);
  // Positions keep the range's own order, which decides the element each value of a change file's
  // list goes to.
  for (int32_t i = 0; i < n; ++i) add(range_element_at(model, symbol, i));
  return positions;
}

}  // namespace

std::vector<int64_t> reference_element_offsets(model_db model, int32_t variable, char* const* subscripts,
                                               int32_t count) {
  std::vector<int64_t> offsets;
  subscript_descriptor d;
  if (!descriptor_of(model, variable, &d)) {
    // Without dimensions only a bare name fits, and its single offset is 0; given subscripts leave
    // the result empty.
    if (count == 0) offsets.push_back(0);
    return offsets;
  }
  if (d.is_mask() || (count != 0 && count != d.dimensions)) return offsets;
  // The seed for the product below: with an empty start no dimension could add anything.
  offsets.push_back(0);
  for (int i = 0; i < d.dimensions; ++i) {
    std::vector<int64_t> positions;
    if (count == 0) {
      for (uint32_t p = 0; p < d.sizes[i]; ++p) positions.push_back(p);
    } else {
      positions = dimension_positions(model, d, i, subscripts[i]);
    }
    if (positions.empty()) return {};
    // Each dimension multiplies the offsets so far, the last one varying fastest. With sizes 2 and
    // 3 and strides 3 and 1, second element by whole family gives {0}, {3}, then {3, 4, 5}.
    std::vector<int64_t> next;
    for (int64_t base : offsets)
      for (int64_t p : positions) next.push_back(base + p * int64_t(d.strides[i]));
    offsets.swap(next);
  }
  return offsets;
}

std::string element_reference_name(model_db model, int32_t variable, int64_t offset) {
  std::string name = subscript_symbol_name(model, variable);
  subscript_descriptor d;
  if (!descriptor_of(model, variable, &d) || d.is_mask()) return name;
  name += "[";
  for (int i = 0; i < d.dimensions; ++i) {
    // A zero stride or size counts as 1, which keeps the division and the remainder defined.
    int64_t stride = d.strides[i] ? d.strides[i] : 1;
    // Undoes the stride sum: with those same sizes and strides, offset 5 gives positions 5 / 3 % 2
    // = 1 and 5 / 1 % 3 = 2.
    int64_t position = (offset / stride) % (d.sizes[i] ? d.sizes[i] : 1);
    int32_t element = range_element_at(model, family_head_of(model, d.families[i]), int32_t(position));
    if (i) name += ",";
    name += element > 0 ? subscript_symbol_name(model, element) : "?";
  }
  return name + "]";
}
