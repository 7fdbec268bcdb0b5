#pragma once
// What stops a running script besides its own bounds: the time one call
// from outside may take (a setting), the user's Esc, and the host's stop
// command. Scripts run on the window thread, so the checks also let the
// presenter show the screen and bring the user's input (rate-limited by
// the clock, so a loop test costs a counter and a compare).
#include <cstdint>

#include "platform/win32/thread.h"
#include "platform/win32/types.h"

// Milliseconds a call from outside may run when the setting says nothing:
// "HKEY_CURRENT_USER\Software\Halvora Systems UK\Delvo\Scripts", DWORD
// "TimeLimit" (seconds; 0 lets a call run without a time limit).
inline constexpr uint64_t kPlatScriptDefaultLimitMs = 30'000;
uint64_t plat_script_time_limit_ms();

// The host's stop command (any thread): the running script stops at its next
// check; the request is forgotten when the outermost call ends.
void plat_request_script_stop();

// One outermost call's watch. Begin at the outermost entry; `stopped`
// tells whether the call must stop now and why (0 go on, else the reason).
enum class plat_script_stop { none, time, user };
class plat_script_watch {
 public:
  void begin(uint64_t limit_ms);
  void end();
  // Looks at the clock always, and at Esc and the host's request when the
  // clock has moved on since the last look (or every few thousand checks,
  // for a clock that stands still).
  plat_script_stop check();
  // Waits `ms` on the active clock in slices, checking between them; the
  // reason it stopped early, or none.
  plat_script_stop sleep(uint64_t ms);
  // Waits for `handle` in slices (INFINITE: until it ends or a stop).
  plat_script_stop wait(HANDLE handle, DWORD ms);
  bool active() const { return depth_ > 0; }

 private:
  int depth_ = 0;
  unsigned checks_ = 0;
  uint64_t start_ = 0;
  uint64_t limit_ = 0;
  uint64_t last_look_ = 0;
  plat_script_stop stopped_ = plat_script_stop::none;
};

// The calling thread's watch, shared by every script language, so that a
// script calling into another language's functions is one call.
plat_script_watch& plat_thread_script_watch();

// The messages a stopped script shows.
inline constexpr char16_t kPlatScriptTimeLimit[] =
    u"The script ran past its time limit and was stopped.";
inline constexpr char16_t kPlatScriptUserStop[] = u"The script was stopped (Esc).";
