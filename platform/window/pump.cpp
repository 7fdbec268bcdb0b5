// The message loop: GetMessage, PeekMessage, TranslateMessage and
// DispatchMessage. Messages are taken in this order: messages sent from
// other threads (handled, never returned), posted and input messages, then
// WM_QUIT, then WM_PAINT (only when nothing else waits), then due timers
// (on the presenter's thread, only after its idle call).
// A posted message whose window has died is dropped at dispatch.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "platform/win32/error.h"
#include "platform/win32/input.h"
#include "platform/window/pump.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace plat_win {
void process_sent_messages();
// Input: routes the input held behind a press once the press was taken
// (see input.cpp).
void route_held_input();
// Input: updates the key state that GetKeyState reports as an input message
// is taken from the queue.
void input_message_taken(const MSG& msg);
// Timers: the earliest due timer message (when one is due); see timers.cpp.
bool due_timer_locked(thread_queue& q, uint32_t filter, bool thread_only, bool remove, MSG* out);
bool next_timer_due_locked(thread_queue& q, uint64_t* due);

void drop_posted_locked(uint32_t id) {
  window* w = find(id);
  if (!w) return;
  auto& posted = queue_of(w->thread).posted;
  HWND h = hwnd_of(id);
  for (auto it = posted.begin(); it != posted.end();) it = it->msg.hwnd == h ? posted.erase(it) : it + 1;
}
}  // namespace plat_win

namespace {

constexpr uintptr_t thread_only_filter = uintptr_t(-1);

bool in_range(UINT m, UINT first, UINT last) {
  if (first == 0 && last == 0) return true;
  return m >= first && m <= last;
}

bool window_matches(HWND msg_hwnd, HWND filter) {
  if (!filter) return true;
  if (reinterpret_cast<uintptr_t>(filter) == thread_only_filter) return msg_hwnd == nullptr;
  if (msg_hwnd == filter) return true;
  return is_descendant(handle_id(filter), handle_id(msg_hwnd));
}

// Takes (or looks at) the next message, with the lock held; due timers
// only with `timers`.
bool take_locked(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool allow_quit, bool timers = true) {
  thread_queue& q = my_queue();
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!in_range(it->msg.message, first, last) || !window_matches(it->msg.hwnd, filter)) continue;
    *out = it->msg;
    if (remove) {
      bool input = it->input;
      q.posted.erase(it);
      q.last_time = out->time;
      q.last_pos = out->pt;
      if (input) input_message_taken(*out);
    }
    return true;
  }
  if (allow_quit && q.quit) {
    *out = MSG{nullptr, WM_QUIT, WPARAM(q.quit_code), 0, GetTickCount(), q.last_pos};
    if (remove) q.quit = false;
    return true;
  }
  bool thread_only = reinterpret_cast<uintptr_t>(filter) == thread_only_filter;
  if (in_range(WM_PAINT, first, last) && !thread_only) {
    if (uint32_t id = next_paint_window(current_thread(), filter ? handle_id(filter) : 0)) {
      *out = MSG{hwnd_of(id), WM_PAINT, 0, 0, GetTickCount(), q.last_pos};
      return true;
    }
  }
  if (timers && in_range(WM_TIMER, first, last))
    return due_timer_locked(q, filter && !thread_only ? handle_id(filter) : 0, thread_only, remove, out);
  return false;
}

bool peek(MSG* out, HWND filter, UINT first, UINT last, bool remove, bool allow_quit) {
  process_sent_messages();
  route_held_input();
  auto lk = take();
  return take_locked(out, filter, first, last, remove, allow_quit);
}

// Waits (with the lock held) until something may have arrived. With timers
// pending it looks again at least every 50 ms, so a timer due on an
// installed clock is seen once that clock moves.
void wait_locked(lock& lk) {
  thread_queue& q = my_queue();
  if (q.poked) {
    // The presenter has news for this thread: no wait, its idle runs next.
    q.poked = false;
    return;
  }
  uint64_t due;
  if (next_timer_due_locked(q, &due)) {
    uint64_t now = GetTickCount64();
    uint64_t ms = due > now ? std::min<uint64_t>(due - now, 50) : 0;
    if (ms) q.wake.wait_for(lk, std::chrono::milliseconds(ms));
  } else {
    q.wake.wait(lk);
  }
}

}  // namespace

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  MSG m;
  if (!peek(&m, hwnd, first, last, (remove & PM_REMOVE) != 0, true)) return FALSE;
  if (msg) *msg = m;
  return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (hwnd && reinterpret_cast<uintptr_t>(hwnd) != thread_only_filter && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    process_sent_messages();
    route_held_input();
    auto lk = take();
    // On a display a due timer waits for the presenter's idle, as it comes
    // after painting: a timer due again whenever the loop looks (its work
    // outlasting its period) would otherwise keep what was drawn from the
    // display and the user's input from the window.
    if (take_locked(msg, hwnd, first, last, true, true, !presenter_here()))
      return msg->message == WM_QUIT ? FALSE : TRUE;
    if (!my_queue().sent.empty()) continue;
    if (noting()) {
      // Before the thread blocks, a display shows what was drawn and hands
      // over the input that came meanwhile; the paint check compares.
      lk.unlock();
      if (presenter_idle() || paint_check_idle()) continue;
      lk.lock();
      if (take_locked(msg, hwnd, first, last, true, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
      if (!my_queue().sent.empty()) continue;
    }
    wait_locked(lk);
  }
}

BOOL WaitMessage() {
  for (;;) {
    process_sent_messages();
    route_held_input();
    auto lk = take();
    MSG m;
    if (take_locked(&m, nullptr, 0, 0, false, true, !presenter_here())) return TRUE;
    if (!my_queue().sent.empty()) continue;
    if (noting()) {
      lk.unlock();
      if (presenter_idle() || paint_check_idle()) return TRUE;
      lk.lock();
      if (take_locked(&m, nullptr, 0, 0, false, true)) return TRUE;
      if (!my_queue().sent.empty()) continue;
    }
    wait_locked(lk);
    return TRUE;
  }
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    {
      // Only a procedure of a live timer is called (lParam is not trusted).
      auto lk = take();
      bool live = false;
      for (auto& t : my_queue().timers)
        live = live || (t.proc == proc && t.id == msg->wParam && t.hwnd == handle_id(msg->hwnd));
      if (!live) return 0;
    }
    try {
      proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    } catch (...) {
      std::fprintf(stderr, "timer procedure failed (timer %lu)\n", static_cast<unsigned long>(msg->wParam));
    }
    return 0;
  }
  if (!msg->hwnd) return 0;
  WNDPROC proc;
  RECT update_before{};
  bool paint = msg->message == WM_PAINT;
  {
    auto lk = take();
    window* w = find(msg->hwnd);
    if (!w) return 0;  // the window died after the message was posted
    if (w->thread != current_thread()) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return 0;
    }
    proc = w->entry();
    update_before = w->update;
  }
  LRESULT r = call_proc(proc, msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (paint) {
    paint_left_frame(msg->hwnd);
    auto lk = take();
    window* w = find(msg->hwnd);
    if (w && std::memcmp(&w->update, &update_before, sizeof(RECT)) == 0) paint_dispatched(w->id);
  }
  return r;
}

void PostQuitMessage(int exit_code) {
  auto lk = take();
  thread_queue& q = my_queue();
  q.quit = true;
  q.quit_code = exit_code;
  q.wake.notify_all();
}

DWORD GetMessageTime() {
  auto lk = take();
  return my_queue().last_time;
}

DWORD GetMessagePos() {
  auto lk = take();
  POINT p = my_queue().last_pos;
  return MAKELONG(p.x, p.y);
}

bool pump_until_idle() {
  MSG m;
  long n = 0;
  for (;;) {
    while (peek(&m, nullptr, 0, 0, true, false)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
      if (++n > 1000000) {
        std::fprintf(stderr, "pump_until_idle: gave up after %ld messages (last 0x%04x)\n", n, m.message);
        return false;
      }
    }
    // Idle: the paint check, when installed, compares after input.
    if (!paint_check_idle()) return true;
  }
}

bool plat_quit_pending(int* exit_code) {
  auto lk = take();
  thread_queue& q = my_queue();
  if (q.quit && exit_code) *exit_code = q.quit_code;
  return q.quit;
}

void advance(uint64_t ms) {
  uint64_t end = GetTickCount64() + ms;
  pump_until_idle();
  for (;;) {
    uint64_t now = GetTickCount64(), due = 0;
    bool have;
    {
      auto lk = take();
      have = next_timer_due_locked(my_queue(), &due);
    }
    if (have && due <= end && due > now) {
      Sleep(DWORD(due - now));
      pump_until_idle();
      continue;
    }
    if (end > now) Sleep(DWORD(end - now));
    pump_until_idle();
    return;
  }
}
