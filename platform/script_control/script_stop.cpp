// The time limit, the user's Esc and the host's stop for running scripts.
#include "platform/script_control/script_stop.h"

#include <atomic>

#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/win32/thread.h"
#include "platform/window/input_injection.h"
#include "platform/window/presenter.h"

namespace {

std::atomic<bool> g_stop_requested{false};
// How often Esc and the host's stop are looked at, and the slice a wait
// sleeps before it looks again.
constexpr uint64_t kLookMs = 50;

}  // namespace

uint64_t plat_script_time_limit_ms() {
  const auto seconds =
      plat_reg_get_dword("HKEY_CURRENT_USER\\Software\\Halvora Systems UK\\Delvo\\Scripts", "TimeLimit");
  return seconds ? uint64_t(*seconds) * 1000 : kPlatScriptDefaultLimitMs;
}

plat_script_watch& plat_thread_script_watch() {
  thread_local plat_script_watch watch;
  return watch;
}

void plat_request_script_stop() { g_stop_requested = true; }

void plat_script_watch::begin(uint64_t limit_ms) {
  if (depth_++ > 0) return;
  start_ = last_look_ = GetTickCount64();
  limit_ = limit_ms;
  stopped_ = plat_script_stop::none;
}

void plat_script_watch::end() {
  if (depth_ > 0 && --depth_ == 0) {
    stopped_ = plat_script_stop::none;
    g_stop_requested = false;
  }
}

plat_script_stop plat_script_watch::check() {
  if (stopped_ != plat_script_stop::none || depth_ == 0) return stopped_;
  const uint64_t now = GetTickCount64();
  if (limit_ && now - start_ > limit_) return stopped_ = plat_script_stop::time;
  if (now - last_look_ < kLookMs && (++checks_ & 4095) != 0 && !g_stop_requested) return stopped_;
  last_look_ = now;
  // The screen shows what the script changed, and the user's keys arrive.
  plat_present_now();
  if (g_stop_requested.exchange(false) || (GetAsyncKeyState(VK_ESCAPE) & 0x8000) || plat_take_queued_key(VK_ESCAPE))
    stopped_ = plat_script_stop::user;
  return stopped_;
}

plat_script_stop plat_script_watch::sleep(uint64_t ms) {
  while (ms > 0) {
    if (check() != plat_script_stop::none) return stopped_;
    const uint64_t slice = ms < kLookMs ? ms : kLookMs;
    ::Sleep(DWORD(slice));
    last_look_ = 0;  // a slice passed: look again
    ms -= slice;
  }
  return check();
}

plat_script_stop plat_script_watch::wait(HANDLE handle, DWORD ms) {
  uint64_t left = ms;
  for (;;) {
    if (WaitForSingleObject(handle, 0) != WAIT_TIMEOUT) return plat_script_stop::none;
    if (ms != INFINITE && left == 0) return plat_script_stop::none;
    if (check() != plat_script_stop::none) return stopped_;
    const uint64_t slice = ms != INFINITE && left < kLookMs ? left : kLookMs;
    ::Sleep(DWORD(slice));
    last_look_ = 0;
    if (ms != INFINITE) left -= slice;
  }
}
