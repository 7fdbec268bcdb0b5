#pragma once
// Milliseconds since an arbitrary start, and sleeping. Tests install a manual
// clock, under which Sleep advances the clock instead of waiting.
#include <cstdint>
#include "platform/win32/types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;

// Milliseconds of the active clock; GetTickCount wraps at 2^32 (49.7 days).
DWORD GetTickCount();
uint64_t GetTickCount64();
// Sleeps on the active clock: a manual clock just moves forward. Sleep(0)
// yields; Sleep(INFINITE) never returns on the real clock (an installed
// clock is simply asked to sleep 0xFFFFFFFF ms, so tests do not hang).
void Sleep(DWORD milliseconds);

struct plat_clock {
  virtual ~plat_clock() = default;
  virtual uint64_t now_ms() = 0;
  virtual void sleep_ms(uint64_t ms) = 0;
};
// Installs a clock (nullptr restores the real one). Not owned.
void plat_set_clock(plat_clock* clock);

// A clock that moves only when told to, or when Sleep is called.
struct plat_manual_clock : plat_clock {
  uint64_t now = 0;
  uint64_t now_ms() override { return now; }
  void sleep_ms(uint64_t ms) override { now += ms; }
  void advance(uint64_t ms) { now += ms; }
};
