// The interpreter's speed on plain arithmetic: 10,000 generated equations of
// the form  v[i] = (v[a] + v[b]) * c - v[d] / 2,  each a verified block, run
// as one auxiliary segment. Reports element evaluations per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/equations/code_verify.h"
#include "engine/equations/interpreter.h"

namespace {

constexpr uint32_t EQUATIONS = 10000;
// Value cells fill 17 to 10016, so the results area set at CELLS - 32 = 10049 lies beyond them.
constexpr uint32_t CELLS = 1 + 16 + EQUATIONS + 64;

// Arena cells and code are 32-bit words, so floats are stored by their bits.
uint32_t fw(float f) { return __builtin_bit_cast(uint32_t, f); }

// The global arena points into this object's words, so it must outlive every run, and the vector
// must not grow once its address has been taken.
struct generated_model {
  std::vector<uint32_t> words;
  std::vector<uint32_t> blocks;

  generated_model() {
    words.assign(CELLS, 0);
    const uint32_t first = 17;  // value cells start here (Time at 16)
    for (uint32_t i = 0; i < EQUATIONS; ++i) words[first + i] = fw(float(i % 7) + 0.5f);
    for (uint32_t i = 0; i < EQUATIONS; ++i) {
      // The multipliers share no factor with 10000, so each operand position visits every value
      // cell once, in scattered order. Equation 1 reads cells 7936, 4746 and 51.
      uint32_t a = first + (i * 7919u) % EQUATIONS, b = first + (i * 104729u) % EQUATIONS;
      uint32_t d = first + (i * 31u + 3) % EQUATIONS;
      // A block is known by the offset of its first word, so this is recorded before the code is
      // appended.
      blocks.push_back(uint32_t(words.size()));
      const uint32_t code[] = {0,       OP_TARGET, first + i, OP_LOAD,  a,      OP_LOAD, b,
                               OP_ADD,  OP_CONST,  fw(1.25f), OP_MUL,   OP_LOAD, d,      OP_CONST,
                               fw(2.0f), OP_DIV,   OP_SUB,    0};
      words.insert(words.end(), std::begin(code), std::end(code));
    }
    run_arena& ar = interp_arena;
    ar = run_arena{};
    ar.words = words.data();
    ar.size = uint32_t(words.size());
    ar.value_vector = 16;
    ar.cells_begin = 16;
    ar.cells_end = CELLS;
    ar.vector_results = CELLS - 32;
    code_check check;
    for (uint32_t b : blocks)
      if (!verify_code_block(check, b)) std::abort();
    segment_lists[SEG_AUX] = blocks;
    segment_lists_changed();
  }
};

void BM_InterpretArithmeticSegment(benchmark::State& state) {
  generated_model model;
  for (auto _ : state) {
    // One call evaluates the whole list, so each iteration counts as EQUATIONS items.
    exec_comp_aux();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * EQUATIONS);
  state.counters["evaluations/s"] =
      benchmark::Counter(double(state.iterations()) * EQUATIONS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpretArithmeticSegment);

}  // namespace
