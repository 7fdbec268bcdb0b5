// Benchmarks of Delvo's core, run by hand (-DDELVO_BENCHMARKS=ON):
// SETVAL requests through the exported CommandProc into the real engine,
// with the sample project open, and expression evaluations.
#include <benchmark/benchmark.h>

#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/loader.h"
#include "ui/core/expression.h"

namespace {

using init_fn = int (*)(CWinApp*, int, int);
using open_fn = int (*)(const char16_t*, int, int, int);
using command_fn = int (*)(int, intptr_t, void*);

void BM_SetvalThroughCommandProc(benchmark::State& state) {
  HMODULE lib = LoadLibraryW(u"DelvoU.dll");
  auto init = lib ? reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init")) : nullptr;
  auto open = lib ? reinterpret_cast<open_fn>(GetProcAddress(lib, "Dll_OpenFile")) : nullptr;
  auto command = lib ? reinterpret_cast<command_fn>(GetProcAddress(lib, "CommandProc")) : nullptr;
  if (!init || !open || !command) {
    state.SkipWithError("DelvoU.dll not loaded");
    return;
  }
  init(nullptr, 4, 0);  // a host without message boxes
  const CString project = CString::FromUtf8(DELVO_SAMPLE_PROJECT);
  if (open(project.GetString(), 0, 0, 0) != 1) {
    state.SkipWithError("the sample project did not open");
    return;
  }
  const char16_t* text = u"SIMULATE>SETVAL|birth rate=0.05";
  for (auto _ : state) benchmark::DoNotOptimize(command(7, 0, const_cast<char16_t*>(text)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetvalThroughCommandProc);

void BM_ExpressionEvaluation(benchmark::State& state) {
  CExpression expression;
  expression.SetText(u"-2+3*(4-1)^2/|1-7|+SQRT(16)>3");
  double value = 0;
  for (auto _ : state) benchmark::DoNotOptimize(expression.Evaluate(&value));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionEvaluation);

void BM_ExpressionParseAndFormat(benchmark::State& state) {
  CMathExpressionEvaluator evaluator;
  CString out;
  for (auto _ : state) benchmark::DoNotOptimize(evaluator.Evaluate(u"1+2*3-(4/2)^2", out));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpressionParseAndFormat);

}  // namespace

BENCHMARK_MAIN();
