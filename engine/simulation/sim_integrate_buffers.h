#pragma once
// The work vectors of the integration methods: up to five vectors over the
// integrated slots, allocated zeroed at the first step of a run that needs
// them and kept until end_run, so that no step allocates.
#include <cstdint>
#include <vector>

#include "engine/equations/sim_state.h"

struct integration_buffers {
  std::vector<float> storage;
  float* y0 = nullptr;  // state at the start of the (sub)step
  float* k1 = nullptr;  // rates there
  float* k = nullptr;   // stage sums
  float* yf = nullptr;  // result of one full substep
  float* ym = nullptr;  // state after the first half substep
};

// The run's buffers, at least `count` of them allocated.
integration_buffers& integration_buffers_for(int count);

// (The level count is read once: read at every element, as the store of a
// float might have changed it for all the compiler knew, it kept the loops
// one element at a time.)
inline void copy_levels(float* to, const float* from) {
  const int32_t count = sim_level_count;
  for (int32_t i = 0; i < count; ++i) to[i] = from[i];
}
inline void add_levels(float* to, const float* from) {
  const int32_t count = sim_level_count;
  for (int32_t i = 0; i < count; ++i) to[i] = static_cast<float>(double(to[i]) + from[i]);
}
