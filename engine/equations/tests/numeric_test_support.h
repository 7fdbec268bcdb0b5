#pragma once
// Vector arguments over plain arrays for the numeric built-in tests.
#include <initializer_list>
#include <vector>

#include "engine/equations/vector_argument.h"

namespace numeric_test {

// A variable of the given dimension sizes and families, seen from its first
// element (or from `offset`).
inline vector_arg vector_over(std::vector<float>& values, std::initializer_list<uint32_t> sizes,
                              std::initializer_list<int32_t> families = {}, size_t offset = 0) {
  vector_arg v;
  v.base = values.data();
  v.first = values.data() + offset;
  v.element_count = uint32_t(values.size());
  for (uint32_t size : sizes) v.sizes[v.dimensions++] = size;
  int d = 0;
  for (int32_t family : families) v.families[d++] = family;
  return v;
}

}  // namespace numeric_test
