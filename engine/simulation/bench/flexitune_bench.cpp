// Flexitune latency: a generated model of 1,000 variables (stocks, flows and
// auxiliaries) over 1,000 time steps, every step saved. One slider move is
// timed from the SETVAL sent through the command export until a graph of
// 16 variables has read their new series (and the time axis) through the
// export a host draws from; the moves give the median, the 90th and 99th
// percentiles and the worst, of the wall clock, of the engine thread's own
// processor time and of its page faults, and the time Flexitune's start took.
// With the run file written at every move (automatic re-runs; its writing
// may go on behind) and without it (FLEXITUNE>GO|0).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/flexitune.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

constexpr int GROUPS = 333;  // a stock, its flow and an auxiliary each
// DELVO_FLEXITUNE_MOVES sets fewer moves for a run under an instruction
// counter (two counts' difference gives a move's instructions).
int move_count() {
  const char* text = std::getenv("DELVO_FLEXITUNE_MOVES");
  const int n = text ? std::atoi(text) : 0;
  return n > 0 ? n : 400;
}
constexpr int GRAPHED = 16;

// A folder of the benchmark's own where it is run: the engine does not trust
// a model in a temporary folder with a run file beside it, so one under /tmp
// would refuse the run. It is left behind with the last run file.
std::string& folder() {
  static std::string path = [] {
    std::string name = std::filesystem::current_path().string() + "/delvo-flexitune-bench-XXXXXX";
    return std::string(mkdtemp(name.data()) ? name : "");
  }();
  return path;
}

bool engine_ready() {
  static const bool ready = [] {
    if (folder().empty()) return false;
    setenv("TREVIKERROR", folder().c_str(), 1);
    static int instance = 0;
    engine_process_attach(&instance);
    return engine_ensure_started() == 1 && (lang_file_loaded() || lang_file_load(0, nullptr) == 1);
  }();
  return ready;
}

std::string model_text() {
  std::string text =
      "FINAL TIME = 1000 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n"
      "gain = 0.001 ~~|\n";
  for (int i = 0; i < GROUPS; ++i) {
    std::string n = std::to_string(i), next = std::to_string((i + 1) % GROUPS);
    text += "s" + n + " = INTEG(f" + n + ", 1) ~~|\n";
    text += "f" + n + " = gain * a" + n + " - 0.0005 * s" + n + " ~~|\n";
    text += "a" + n + " = s" + next + " * 0.5 + 1 ~~|\n";
  }
  return text;
}

int send(const std::string& text) { return int(z8w2e4k5(reinterpret_cast<intptr_t>(text.c_str()), 0, 0)); }

// Loads the model and starts Flexitune; false (with the reason) when it fails.
bool start(benchmark::State& state, bool automatic) {
  if (!engine_ready()) {
    state.SkipWithError("the engine did not start (the language file must be in the benchmark's folder)");
    return false;
  }
  std::vector<model_builder::build_error> problems;
  model_builder::build_options options;
  options.compile = true;
  model_db model = model_builder::build_model_from_text(model_text(), "tune.mdl", &problems, nullptr, options);
  std::string path = folder() + "/tune.qmf";
  std::string error;
  if (!model || !model_builder::write_model_file(model, path, "", &error)) {
    state.SkipWithError("the model did not build");
    return false;
  }
  model_free(model);
  if (!send("SPECIAL>LOADMODEL|" + path) || !send("SIMULATE>RUNNAME|" + folder() + "/tuned")) {
    state.SkipWithError("the model did not load");
    return false;
  }
  // Flexitune's start (its first run and file, and the memory the moves
  // fill) is timed once: what it makes ahead it takes from no move.
  const auto t0 = std::chrono::steady_clock::now();
  const bool started = send("MENU>FLEXITUNE|O");
  state.counters["start_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (!started || !send(std::string("FLEXITUNE>AUTO|") + (automatic ? "1" : "0"))) {
    state.SkipWithError("Flexitune did not start");
    return false;
  }
  return true;
}

// What the engine's thread spent and met during one move: its own processor
// time, page faults, and the times it waited (for the disk, a lock) or was
// put aside for another program. A worst move with little processor time of
// its own waited.
struct thread_use {
  double cpu_ms = 0;
  long faults = 0, waits = 0, put_aside = 0;
  static thread_use now() {
    thread_use u;
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    u.cpu_ms = double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    u.faults = r.ru_minflt + r.ru_majflt;
    u.waits = r.ru_nvcsw;
    u.put_aside = r.ru_nivcsw;
    return u;
  }
};

void distribution(benchmark::State& state, const std::string& name, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const auto at = [&](double fraction) {
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
  };
  state.counters[name + "_p50"] = at(0.5);
  state.counters[name + "_p90"] = at(0.9);
  state.counters[name + "_p99"] = at(0.99);
  state.counters[name + "_max"] = values.back();
}

// DELVO_FLEXITUNE_TRACE names a file that takes one line a move: its
// number, when it started (the monotonic clock, in seconds, to be matched
// with a trace of the scheduler's switches), its wall time, its thread's
// processor time, page faults, waits and times put aside.
void write_trace(const std::vector<double>& start, const std::vector<double>& ms, const std::vector<thread_use>& use) {
  const char* path = std::getenv("DELVO_FLEXITUNE_TRACE");
  if (!path || !*path) return;
  FILE* out = std::fopen(path, "w");
  if (!out) return;
  std::fprintf(out, "move start_s wall_ms cpu_ms faults waits put_aside\n");
  for (size_t i = 0; i < ms.size(); ++i)
    std::fprintf(out, "%zu %.6f %.3f %.3f %ld %ld %ld\n", i, start[i], ms[i], use[i].cpu_ms, use[i].faults,
                 use[i].waits, use[i].put_aside);
  std::fclose(out);
}

// The move the wall clock found worst, and what its thread did meanwhile.
void report(benchmark::State& state, const std::vector<double>& ms, const std::vector<thread_use>& use) {
  distribution(state, "ms", ms);
  std::vector<double> cpu, faults;
  for (const thread_use& u : use) {
    cpu.push_back(u.cpu_ms);
    faults.push_back(double(u.faults));
  }
  distribution(state, "cpu_ms", cpu);
  distribution(state, "faults", faults);
  const size_t worst = size_t(std::max_element(ms.begin(), ms.end()) - ms.begin());
  state.counters["worst_move"] = double(worst);
  state.counters["worst_cpu_ms"] = use[worst].cpu_ms;
  state.counters["worst_waits"] = double(use[worst].waits);
  state.counters["worst_put_aside"] = double(use[worst].put_aside);
}

// The argument is the pause in milliseconds between Flexitune's start and
// the first move (a user reaching for the slider): 0 puts the first moves
// against the start's own file and the rooms still being made for the next.
void moves(benchmark::State& state, bool write_file) {
  if (!start(state, write_file)) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(state.range(0)));
  std::vector<double> ms, start_s;
  std::vector<thread_use> use;
  for (auto _ : state) {
    for (int i = 0, moves = move_count(); i < moves; ++i) {
      std::string move = "SIMULATE>SETVAL|gain=" + std::to_string(0.001 + 0.00001 * i);
      const thread_use u0 = thread_use::now();
      auto t0 = std::chrono::steady_clock::now();
      int ok = send(move) && (write_file || send("FLEXITUNE>GO|0"));
      float drawn = 0;
      for (int slot = 1; ok && slot <= GRAPHED; ++slot) {
        const float* times = nullptr;
        const float* values = nullptr;
        const int n = int(l3n4u8r9(reinterpret_cast<intptr_t>(&times), 0, slot * 20 + 2,
                                   reinterpret_cast<intptr_t>(&values)));
        if (n < 1000) ok = 0;
        else drawn += values[n - 1] + times[n - 1];
      }
      benchmark::DoNotOptimize(drawn);
      auto t1 = std::chrono::steady_clock::now();
      const thread_use u1 = thread_use::now();
      if (!ok || flexitune_series(1, nullptr, 0) < 1000) {
        state.SkipWithError("a re-run failed");
        break;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      start_s.push_back(std::chrono::duration<double>(t0.time_since_epoch()).count());
      use.push_back({u1.cpu_ms - u0.cpu_ms, u1.faults - u0.faults, u1.waits - u0.waits, u1.put_aside - u0.put_aside});
    }
  }
  send("SPECIAL>STOPSIM");
  if (!ms.empty()) report(state, ms, use);
  write_trace(start_s, ms, use);
}

void BM_FlexituneMoveWritingTheRunFile(benchmark::State& state) { moves(state, true); }
void BM_FlexituneMoveWithoutRunFile(benchmark::State& state) { moves(state, false); }

BENCHMARK(BM_FlexituneMoveWritingTheRunFile)->Arg(0)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlexituneMoveWithoutRunFile)->Arg(0)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
