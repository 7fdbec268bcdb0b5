#pragma once
// Lookup tables for tests, kept in a real lookup value vector that the
// lookup functions read; records start in the run state (segment 0).
#include <utility>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/foundation/memory.h"

class lookup_test_tables {
 public:
  lookup_test_tables() : block_(hblock_create(0, 0, false)) { set_lookup_value_block(block_); }
  ~lookup_test_tables() {
    set_lookup_value_block(0);
    hblock_destroy(block_);
  }
  lookup_test_tables(const lookup_test_tables&) = delete;
  lookup_test_tables& operator=(const lookup_test_tables&) = delete;

  // A lookup of the (x, y) points, in the order given.
  lookup_record make(const std::vector<std::pair<float, float>>& points) {
    auto n = static_cast<uint32_t>(points.size());
    uint32_t first = hblock_alloc(block_, 8 * n, false);
    auto* w = reinterpret_cast<float*>(hblock_words(block_));
    for (uint32_t i = 0; i < n; ++i) {
      w[first + i] = points[i].first;
      w[first + n + i] = points[i].second;
    }
    lookup_record r{};
    r.x_index = static_cast<int32_t>(first);
    r.y_index = static_cast<int32_t>(first + n);
    r.point_count = static_cast<int32_t>(n);
    lookup_reset_cache(&r);
    return r;
  }
  handle_block block() const { return block_; }

 private:
  handle_block block_;
};
