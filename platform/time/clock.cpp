// Tick counts from CLOCK_MONOTONIC (milliseconds since boot, as Windows
// counts), or from an installed clock.
#include "platform/time/clock.h"

#include <sched.h>
#include <time.h>

#include <atomic>

namespace {

// Serves tick counts and sleeps from the installed clock, or from the monotonic system clock when
// none is installed. The pointer is stored with release and loaded with acquire, so a thread that
// sees a new clock also sees what was written to it before. Calls under way keep the clock they
// loaded, so it has to outlive them.
struct real_clock : plat_clock {
  uint64_t now_ms() override {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  }
  void sleep_ms(uint64_t ms) override {
    if (ms == 0) {
      sched_yield();  // Sleep(0) gives up the rest of the time slice
      return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    // A signal cuts nanosleep short and leaves the remaining time in ts, so the loop sleeps for
    // just the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
};

real_clock the_real_clock;
std::atomic<plat_clock*> installed{nullptr};

plat_clock& active() {
  plat_clock* clock = installed.load(std::memory_order_acquire);
  return clock ? *clock : the_real_clock;
}

}  // namespace

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

uint64_t GetTickCount64() { return active().now_ms(); }

void Sleep(DWORD milliseconds) {
  plat_clock* clock = installed.load(std::memory_order_acquire);
  if (milliseconds == INFINITE && !clock) {
    for (;;) the_real_clock.sleep_ms(1000u * 3600u);
  }
  (clock ? *clock : the_real_clock).sleep_ms(milliseconds);
}

void plat_set_clock(plat_clock* clock) { installed.store(clock, std::memory_order_release); }
