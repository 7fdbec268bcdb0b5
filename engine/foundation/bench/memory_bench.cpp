// Hot paths of the memory layers: scratch allocation within an engine call,
// and item allocation and freeing in an item block.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory.h"

namespace {

// Allocates a call's worth of small scratch requests, then releases them.
void BM_ScratchAlloc(benchmark::State& state) {
  const auto requests = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (int i = 0; i < requests; ++i) benchmark::DoNotOptimize(scratch_alloc(8 + (i % 7) * 12));
    engine_call_nesting = 0;
    scratch_release_all();
  }
  state.SetItemsProcessed(state.iterations() * requests);
}
BENCHMARK(BM_ScratchAlloc)->Arg(100)->Arg(1000);

// Allocates items of mixed sizes and frees every other one, then the rest,
// in a block that has already grown to its working size.
void BM_ItemAllocFree(benchmark::State& state) {
  const auto items = static_cast<size_t>(state.range(0));
  handle_block block = cblock_create(0, 0, false);
  std::vector<uint32_t> indices(items);
  for (auto _ : state) {
    for (size_t i = 0; i < items; ++i) indices[i] = cblock_alloc_item(block, 6 + (i % 11) * 5, true, 0);
    for (size_t i = 0; i < items; i += 2) cblock_free_item(block, indices[i]);
    for (size_t i = 1; i < items; i += 2) cblock_free_item(block, indices[i]);
  }
  state.SetItemsProcessed(state.iterations() * items);
  hblock_destroy(block);
}
BENCHMARK(BM_ItemAllocFree)->Arg(100)->Arg(2000);

}  // namespace
