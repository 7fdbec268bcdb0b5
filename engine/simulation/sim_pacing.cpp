// Pacing: a model with "SIMULATION PAUSE" is slowed down to that many seconds
// per saving time, so that its output can be watched. The pause owed is
// carried from one saving time to the next, and one wait lasts at most 3 s.
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/equations/sim_state.h"
#include "engine/simulation/sim_fault.h"

namespace {

uint32_t steady_ticks() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleep_for_ms(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

constexpr int64_t MOST_FIFTIETHS = 150;  // 3 s

uint32_t last_tick = 0;  // 0: no wait yet in this run
float owed_seconds = 0;

}  // namespace

uint32_t (*sim_tick_count)() = steady_ticks;
void (*sim_sleep_ms)(uint32_t) = sleep_for_ms;

void reset_pacing() {
  last_tick = 0;
  owed_seconds = 0;
}

void pace_simulation() {
  if (sim_fixed_slots.simulation_pause < 0 || !sim_values) return;
  if (last_tick == 0) {
    last_tick = sim_tick_count();
    if (last_tick == 0) last_tick = 1;
    owed_seconds = 0;
    return;
  }
  float pause = sim_values[sim_fixed_slots.simulation_pause];
  if (!std::isfinite(pause)) return;
  owed_seconds += pause;
  double fiftieths = std::trunc(double(owed_seconds) * 50);
  if (fiftieths < 1) return;
  int64_t k = fiftieths > double(MOST_FIFTIETHS) ? MOST_FIFTIETHS : int64_t(fiftieths);
  uint32_t now = sim_tick_count();
  while (int64_t(uint32_t(now - last_tick)) / 20 < k) {
    sim_sleep_ms(10);
    now = sim_tick_count();
  }
  uint32_t previous = last_tick;
  last_tick = now ? now : 1;
  owed_seconds -= float(double(uint32_t(now - previous)) / 1000.0);
}
