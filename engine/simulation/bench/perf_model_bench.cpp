// The engine against the compiled limit on the shared performance model: N
// stock chains, each link a stock, an outflow with a nonlinear term, an
// auxiliary and a constant, 3N+1 evaluations a step (the same model a
// generator script writes as a model text and as a plain C program).
//
//   BM_PerfLoop/N/method     the time loop alone: a run of STEPS steps minus
//                            a run of one step, as element evaluations/s
//   BM_PerfCompiled/N        the same model written out in C++ float
//                            arithmetic, in this process: the limit
//   BM_PerfSetUp/N           set-up (code generation, ordering, initial
//                            values) per equation
//   BM_PerfLoadSetUp/N/S/R    the same with the model read from its stored
//                            file as a host loads it (what the load does to
//                            a model stored compiled included) per equation;
//                            S 0 compiles the loaded model whole, 1 takes it
//                            as stored (the load's way); R 1 takes its run
//                            code from the record a first untimed set-up
//                            kept and the load its checks from the proof
//                            the first load kept, R 0 generates the code and
//                            checks the file at every set-up
//   BM_PerfSubscripted       the model over one range of 100,000 elements
//
//   BM_PerfLoopSaved/N/method the time loop with SAVEPER = TIME STEP: every
//                            step saved in the run store
//
// The loop benchmarks also report the allocations of the loop ("loop
// allocations": those of the long run minus those of the one-step run, per
// run): every operator new of this program and every block the engine's
// memory layers take are counted. Both models have run once before, so that
// their set-ups are alike (a model's first run after its compile takes the
// compile's checked equations and allocates less, about one block a
// variable, which counted here as the loop's before). The loop itself takes
// none a step: what may remain are the progress line's redraws (made by the
// clock) and, with saves, the run store's pool growing a chunk at a time
// (the room a save gathers its changed values in is kept between saves).
//
// Whole processes (delvosim-run against the C program compiled with
// gcc -O2) are timed from outside by perf_process.sh beside this file; the
// model texts come from the same generator. Run by hand,
// -DDELVO_BENCHMARKS=ON, Release.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/simulation/command.h"
#include "engine/simulation/sim_integrate.h"
#include "engine/simulation/sim_run.h"
#include "engine/equations/setup_cache.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

std::atomic<uint64_t> allocations{0};

bool count_engine_block(size_t) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return false;
}

}  // namespace

// Every operator new of the program counts (operator new[] and the nothrow
// forms come here too).
[[gnu::noinline]] void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
// All kept out of line: inlined, the compiler would pair the malloc and
// free inside them with the other operator and warn of a mismatch.
[[gnu::noinline]] void operator delete(void* block) noexcept { std::free(block); }
[[gnu::noinline]] void operator delete(void* block, size_t) noexcept { std::free(block); }

namespace {

constexpr double DT = 0.125;

bool engine_ready() {
  static const bool ready = [] {
    static char folder[] = "/tmp/delvo-perf-bench-XXXXXX";
    if (!mkdtemp(folder)) return false;
    setenv("TREVIKERROR", folder, 1);
    return lang_file_load(0, nullptr) == 1;
  }();
  return ready;
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string chain_model(int n, int steps, bool save_every_step = false) {
  std::string m;
  for (int i = 0; i < n; ++i) {
    std::string k = std::to_string(i);
    std::string inflow = i == 0 ? "Source Flow" : "Flow " + std::to_string(i - 1);
    m += "Stock " + k + " = INTEG(" + inflow + " - Flow " + k + ", " + std::to_string(1 + i % 7) + ") ~~|\n";
    m += "Flow " + k + " = Stock " + k + " / Delay " + k + " * (1 + 0.1 * Pressure " + k + ") ~~|\n";
    m += "Pressure " + k + " = Stock " + k + " / (1 + Stock " + k + ") - 0.5 ~~|\n";
    m += "Delay " + k + " = " + std::to_string(2 + i % 5) + " ~~|\n";
  }
  m += "Source Flow = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~~|\n";
  const double final_time = steps * DT;
  m += "FINAL TIME = " + number(final_time) + " ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = " +
       number(save_every_step ? DT : final_time) + " ~~|\nTIME STEP = " + number(DT) + " ~~|\n";
  return m;
}

std::string subscripted_model(int elements, int steps) {
  std::string m = "r : (r1-r" + std::to_string(elements) + ") ~~|\n";
  m += "Stock[r] = INTEG(Source Flow - Flow[r], 3) ~~|\n";
  m += "Flow[r] = Stock[r] / Delay[r] * (1 + 0.1 * Pressure[r]) ~~|\n";
  m += "Pressure[r] = Stock[r] / (1 + Stock[r]) - 0.5 ~~|\nDelay[r] = 3 ~~|\n";
  m += "Source Flow = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~~|\n";
  const double final_time = steps * DT;
  m += "FINAL TIME = " + number(final_time) + " ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = " + number(final_time) +
       " ~~|\nTIME STEP = " + number(DT) + " ~~|\n";
  return m;
}

// A built model, current while it lives.
struct bench_model {
  model_db model = 0;
  explicit bench_model(const std::string& text) {
    if (!engine_ready()) return;
    std::vector<model_builder::build_error> problems;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(text, "perf.mdl", &problems, nullptr, options);
    if (model && model_byte_of(model, MDB_BYTE_COMPILED) != 1) {
      model_free(model);
      model = 0;
    }
    if (!model) return;
    current_model = model;
    model_parts_of(model)->run = run_options{};
    model_parts_of(model)->run.run_name = "";  // no run file
  }
  ~bench_model() {
    current_model = 0;
    if (model) model_free(model);
  }
  bench_model(const bench_model&) = delete;
  bench_model& operator=(const bench_model&) = delete;

  // Seconds of one whole run, set-up included.
  // `*counted`: the allocations made during it.
  double run_seconds(int method, bool* ok, uint64_t* counted = nullptr) {
    current_model = model;
    run_options& run = model_parts_of(model)->run;
    run.integration_method = uint8_t(method);
    clear_shown_messages();
    auto saved_hook = mem_failure_hook;
    mem_failure_hook = count_engine_block;
    uint64_t before = allocations.load();
    auto start = std::chrono::steady_clock::now();
    *ok = simulate_setup_and_run(run, 0, 0) == 1;
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (counted) *counted = allocations.load() - before;
    mem_failure_hook = saved_hook;
    return seconds;
  }
};

// The loop's time: a run of `steps` steps minus a run of one step, the
// models otherwise the same.
void loop_benchmark(benchmark::State& state, const std::string& long_text, const std::string& short_text,
                    double evaluations) {
  bench_model short_run(short_text);
  bench_model long_run(long_text);
  if (!long_run.model || !short_run.model) {
    state.SkipWithError("the model did not build");
    return;
  }
  const int method = int(state.range(1));
  bool ok = false;
  long_run.run_seconds(method, &ok);
  if (ok) short_run.run_seconds(method, &ok);
  if (!ok) {
    state.SkipWithError("the run failed");
    return;
  }
  double loop_seconds = 0;
  double loop_allocations = 0;
  for (auto _ : state) {
    uint64_t whole_allocations = 0, one_allocations = 0;
    double whole = long_run.run_seconds(method, &ok, &whole_allocations);
    if (!ok) {
      state.SkipWithError("the run failed");
      return;
    }
    state.PauseTiming();
    double one = short_run.run_seconds(method, &ok, &one_allocations);
    loop_allocations += double(whole_allocations) - double(one_allocations);
    state.ResumeTiming();
    loop_seconds += whole - one;
    state.SetIterationTime(whole - one);
  }
  const double passes = method == METHOD_RK4_FIXED ? 4.0 : 1.0;
  state.counters["evaluations/s"] =
      benchmark::Counter(double(state.iterations()) * evaluations * passes / loop_seconds);
  state.counters["loop allocations"] = benchmark::Counter(loop_allocations / double(state.iterations()));
}

constexpr int LOOP_STEPS = 1000;

void BM_PerfLoop(benchmark::State& state) {
  const int n = int(state.range(0));
  const int steps = n >= 10000 ? LOOP_STEPS : n >= 1000 ? 10 * LOOP_STEPS : 100 * LOOP_STEPS;
  loop_benchmark(state, chain_model(n, steps), chain_model(n, 1), double(3 * n + 1) * (steps - 1));
}
BENCHMARK(BM_PerfLoop)
    ->ArgNames({"N", "method"})
    ->Args({100, METHOD_EULER})
    ->Args({100, METHOD_RK4_FIXED})
    ->Args({1000, METHOD_EULER})
    ->Args({1000, METHOD_RK4_FIXED})
    ->Args({10000, METHOD_EULER})
    ->Args({10000, METHOD_RK4_FIXED})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_PerfLoopSaved(benchmark::State& state) {
  const int n = int(state.range(0));
  const int steps = LOOP_STEPS;
  loop_benchmark(state, chain_model(n, steps, true), chain_model(n, 1, true), double(3 * n + 1) * (steps - 1));
}
BENCHMARK(BM_PerfLoopSaved)
    ->ArgNames({"N", "method"})
    ->Args({1000, METHOD_EULER})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_PerfSubscripted(benchmark::State& state) {
  const int elements = int(state.range(0));
  const int steps = 100;
  loop_benchmark(state, subscripted_model(elements, steps), subscripted_model(elements, 1),
                 double(3 * elements + 1) * (steps - 1));
}
BENCHMARK(BM_PerfSubscripted)
    ->ArgNames({"elements", "method"})
    ->Args({100000, METHOD_EULER})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The model as compiled code: float arithmetic in the generated program's
// order, Euler.
float compiled_model(int n, int steps, std::vector<float>& s, std::vector<float>& f, std::vector<float>& p,
                     std::vector<float>& d) {
  const float dt = float(DT);
  for (int i = 0; i < n; ++i) {
    s[size_t(i)] = float(1 + i % 7);
    d[size_t(i)] = float(2 + i % 5);
  }
  for (int k = 0; k <= steps; ++k) {
    float t = float(k) * dt;
    float src = 10 + 2 * (t - 4 * float(int(t / 4)));
    for (int i = 0; i < n; ++i) {
      p[size_t(i)] = s[size_t(i)] / (1 + s[size_t(i)]) - 0.5f;
      f[size_t(i)] = s[size_t(i)] / d[size_t(i)] * (1 + 0.1f * p[size_t(i)]);
    }
    if (k == steps) break;
    for (int i = 0; i < n; ++i) s[size_t(i)] += dt * ((i ? f[size_t(i - 1)] : src) - f[size_t(i)]);
  }
  float sum = 0;
  for (int i = 0; i < n; ++i) sum += s[size_t(i)];
  return sum;
}

void BM_PerfCompiled(benchmark::State& state) {
  const int n = int(state.range(0));
  const int steps = n >= 10000 ? LOOP_STEPS : n >= 1000 ? 10 * LOOP_STEPS : 100 * LOOP_STEPS;
  const size_t count = static_cast<size_t>(n);
  std::vector<float> s(count), f(count), p(count), d(count);
  for (auto _ : state) benchmark::DoNotOptimize(compiled_model(n, steps, s, f, p, d));
  state.counters["evaluations/s"] =
      benchmark::Counter(double(state.iterations()) * double(3 * n + 1) * steps, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PerfCompiled)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PerfSetUp(benchmark::State& state) {
  const int n = int(state.range(0));
  bench_model model(chain_model(n, 1));
  if (!model.model) {
    state.SkipWithError("the model did not build");
    return;
  }
  run_options& run = model_parts_of(model.model)->run;
  for (auto _ : state) {
    clear_shown_messages();
    if (simulate_setup_and_run(run, 0, 1) != 1) {
      state.SkipWithError("the set-up failed");
      break;
    }
    end_run();
  }
  state.counters["us/equation"] = benchmark::Counter(double(state.iterations()) * double(3 * n + 1) / 1e6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PerfSetUp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Set-up as a host meets it: the stored model file is loaded (and made
// current) as the load command does, then a one-step run is prepared.
bool load_and_set_up(const std::string& path) {
  clear_shown_messages();
  model_db model = load_current_model(path.c_str(), nullptr);
  if (!model || model_byte_of(model, MDB_BYTE_COMPILED) != 1) return false;
  run_options& run = model_parts_of(model)->run;
  run.run_name = "";  // no run file
  if (simulate_setup_and_run(run, 0, 1) != 1) return false;
  end_run();
  return true;
}

// The timed iterations (callgrind counts inside this one only, with
// --toggle-collect=*timed_load_and_set_up*).
__attribute__((noinline)) bool timed_load_and_set_up(const std::string& path) { return load_and_set_up(path); }

void BM_PerfLoadSetUp(benchmark::State& state) {
  const int n = int(state.range(0));
  if (!engine_ready()) {
    state.SkipWithError("the engine did not start");
    return;
  }
  static char folder[] = "/tmp/delvo-perf-load-XXXXXX";
  static const bool made = mkdtemp(folder) != nullptr;
  const std::string path = std::string(folder) + "/perf" + std::to_string(n) + ".qmf";
  std::string error;
  bool compiled = false;
  model_builder::build_options options;
  options.compile = true;
  if (!made || !model_builder::write_model_from_text(chain_model(n, 1), "perf.mdl", path, "", &error, options,
                                                     &compiled) ||
      !compiled) {
    state.SkipWithError("the model file could not be written");
    return;
  }
  const bool saved_way = load_stored_compile;
  load_stored_compile = state.range(1) != 0;
  // The record of the run code goes to a folder of the benchmark's own; the
  // first set-up (untimed) writes it, as a user's first run of the file does.
  const std::string saved_folder = setup_cache_folder_override;
  setup_cache_folder_override = std::string(folder) + "/cache/";
  setup_cache_enabled = state.range(2) != 0;
  if (!load_and_set_up(path)) state.SkipWithError("the model did not load or set up");
  for (auto _ : state) {
    if (!timed_load_and_set_up(path)) {
      state.SkipWithError("the model did not load or set up");
      break;
    }
  }
  load_stored_compile = saved_way;
  setup_cache_folder_override = saved_folder;
  setup_cache_enabled = true;
  reset_current_model(0);
  std::remove(path.c_str());
  state.counters["us/equation"] = benchmark::Counter(double(state.iterations()) * double(3 * n + 1) / 1e6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PerfLoadSetUp)
    ->ArgNames({"N", "stored", "record"})
    ->Args({1000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({1000, 1, 1})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 0})
    ->Args({10000, 1, 1})
    ->Args({100000, 1, 0})
    ->Args({100000, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
