#pragma once
// Generated model texts for the whole-model benchmarks: sizes large enough
// that the interpreter, not the set-up, dominates one auxiliary pass.
#include <cstdint>
#include <string>

namespace delvo_bench {

struct model_text {
  std::string text;        // without the control variables
  uint64_t evaluations;    // auxiliary elements one pass computes
  std::string probe;       // an auxiliary whose value shows the pass ran
};

// `count` scalar auxiliaries of plain arithmetic, each chained on the one
// before, on one further back and on one of a few constants, so the ordering
// has real work and every value depends on Time.
model_text scalar_chain_model(uint32_t count);

// Two auxiliaries over a 2-D range (rows x columns elements each): the second
// reads the first through a mapped range, so both plain element loops and a
// mapping show in the pass.
model_text subscripted_model(uint32_t rows, uint32_t columns);

}  // namespace delvo_bench
