// Run by hand (-DDELVO_BENCHMARKS=ON): lines per second of a loop in the
// line language (each pass an addition and a comparison).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "script/language/function_table.h"

static void BM_LoopLines(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "delvo_loop_bench.qst";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("sub loop() as integer\ndim n as integer\ndim i as float\nfor (i = 1, 10000, 1)\n"
               "n = addint(n, 1)\nif (n > 0)\nend if\nend for\nreturn n\nend sub\n",
               f);
    std::fclose(f);
  }
  CDelvoScriptFunctionManager table;
  table.LoadScriptFile(CString::FromUtf8(file.string()));
  for (auto _ : state) {
    CString result;
    table.RunFunctionByName(CString(u"loop"), CString(), result, 0);
    benchmark::DoNotOptimize(result);
  }
  // Three lines a pass: the assignment, the "if" and its end.
  state.SetItemsProcessed(state.iterations() * 10000 * 3);
  std::filesystem::remove(file);
}
BENCHMARK(BM_LoopLines);

BENCHMARK_MAIN();
