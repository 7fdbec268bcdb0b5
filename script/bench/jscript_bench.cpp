// Run by hand (-DDELVO_BENCHMARKS=ON): calls per second from JScript into
// the application object, through the object's name (a proxy lookup) and
// as a bare global, each reaching Delvo's callback.
#include <benchmark/benchmark.h>

#include "platform/script_control/script_control.h"
#include "script/automation/app_interface.h"
#include "script/language/function_table.h"

namespace {

int answering_callback(intptr_t, intptr_t, intptr_t, intptr_t b, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                       intptr_t) {
  *reinterpret_cast<float*>(b) = 1.5f;
  return 1;
}

void run_calls(benchmark::State& state, const char16_t* loop) {
  CDelvoScriptFunctionManager table;
  CAppInterface application(nullptr, table, answering_callback);
  auto control = plat_script_control::Create(u"JScript");
  control->AddObject(u"Application", &application, true);
  control->AddCode(loop);
  plat_variant value;
  for (auto _ : state) {
    control->Eval(u"loop(10000)", &value);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}

}  // namespace

static void BM_JScriptCallsThroughTheObject(benchmark::State& state) {
  run_calls(state, u"function loop(n) { var s = 0; for (var i = 0; i < n; ++i) s += Application.GetModelVar('x'); "
                   u"return s; }");
}
BENCHMARK(BM_JScriptCallsThroughTheObject);

static void BM_JScriptCallsAsGlobals(benchmark::State& state) {
  run_calls(state, u"function loop(n) { var s = 0; for (var i = 0; i < n; ++i) s += GetModelVar('x'); return s; }");
}
BENCHMARK(BM_JScriptCallsAsGlobals);
