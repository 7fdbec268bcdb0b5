// Benchmarks of Delvo's core, run by hand (-DDELVO_BENCHMARKS=ON):
// SETVAL requests through the exported CommandProc into the real engine,
// with the sample project open, a run's last value read back from its run
// file (the whole series fetched) and a hosted run to its end, at several
// run lengths, and expression evaluations.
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

// The sample project open in the library, with its run to FINAL TIME
// `final_time` made (four saved times a year); the library's command entry,
// null when it could not be had.
command_fn SampleWithRun(benchmark::State& state, int64_t final_time, bool run) {
  static HMODULE lib = LoadLibraryW(u"DelvoU.dll");
  static auto init = lib ? reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init")) : nullptr;
  static auto open = lib ? reinterpret_cast<open_fn>(GetProcAddress(lib, "Dll_OpenFile")) : nullptr;
  static auto command = lib ? reinterpret_cast<command_fn>(GetProcAddress(lib, "CommandProc")) : nullptr;
  static bool opened = false;
  if (!init || !open || !command) {
    state.SkipWithError("DelvoU.dll not loaded");
    return nullptr;
  }
  if (!opened) {
    init(nullptr, 4, 0);
    opened = open(CString::FromUtf8(DELVO_SAMPLE_PROJECT).GetString(), 0, 0, 0) == 1;
  }
  if (!opened) {
    state.SkipWithError("the sample project did not open");
    return nullptr;
  }
  CString text;
  text.Format(u"SIMULATE>SETVAL|FINAL TIME=%lld", static_cast<long long>(final_time));
  command(7, 0, const_cast<char16_t*>(text.GetString()));
  if (run) command(5, 2, nullptr);
  return command;
}

// --get after a run: the engine has no current value, so the last point of
// the run file's series is read, the whole series fetched. Linear in the
// saved points.
void BM_LastRunValueFetch(benchmark::State& state) {
  command_fn command = SampleWithRun(state, state.range(0), true);
  if (!command) return;
  DELVOVALUE record;
  record.strName = u"Population";
  for (auto _ : state) benchmark::DoNotOptimize(command(107, reinterpret_cast<intptr_t>(&record), nullptr));
  state.SetComplexityN(state.range(0) * 4 + 1);
}
BENCHMARK(BM_LastRunValueFetch)
    ->Arg(2500)
    ->Arg(10000)
    ->Arg(40000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A hosted run to its end (the kind a Run button makes), per saved time.
// A SETVAL holds for the next run only: each run is given its FINAL TIME.
void BM_HostedRunToEnd(benchmark::State& state) {
  if (!SampleWithRun(state, state.range(0), false)) return;
  for (auto _ : state) benchmark::DoNotOptimize(SampleWithRun(state, state.range(0), true));
  state.SetItemsProcessed(state.iterations() * (state.range(0) * 4 + 1));
}
BENCHMARK(BM_HostedRunToEnd)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);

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
