// Timers on the injectable clock. A timer is due at its set time plus its
// period; WM_TIMER is generated when the queue holds nothing else, at most
// one at a time per timer, and the next due time counts from the moment it
// is taken. Timers due at the same moment fire in the order they were set (or
// last fired).
#include <algorithm>

#include "platform/win32/error.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace plat_win {

bool due_timer_locked(thread_queue& q, uint32_t filter, bool thread_only, bool remove, MSG* out) {
  uint64_t now = GetTickCount64();
  timer* best = nullptr;
  for (auto& t : q.timers) {
    if (t.due > now) continue;
    if (thread_only && t.hwnd) continue;
    if (filter && t.hwnd != filter && !is_descendant(filter, t.hwnd)) continue;
    if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
  }
  if (!best) return false;
  *out = MSG{best->hwnd ? hwnd_of(best->hwnd) : nullptr, WM_TIMER, best->id, LPARAM(best->proc), DWORD(now), q.last_pos};
  if (remove) {
    best->due = now + best->period;
    best->seq = ++q.timer_seq;
  }
  return true;
}

bool next_timer_due_locked(thread_queue& q, uint64_t* due) {
  if (q.timers.empty()) return false;
  uint64_t d = UINT64_MAX;
  for (auto& t : q.timers) d = std::min(d, t.due);
  *due = d;
  return true;
}

void kill_window_timers_locked(uint32_t id) {
  window* w = find(id);
  if (!w) return;
  auto& timers = queue_of(w->thread).timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const timer& t) { return t.hwnd == id; }),
               timers.end());
}

}  // namespace plat_win

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
  auto lk = take();
  uint32_t wid = 0;
  thread_queue* q;
  if (hwnd) {
    window* w = find_checked(hwnd);
    if (!w) return 0;
    if (w->thread != current_thread()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    wid = w->id;
    q = &queue_of(w->thread);
  } else {
    q = &my_queue();
  }
  UINT period = std::clamp(elapse_ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const timer& t) { return t.hwnd == wid && t.id == id; });
  if (!hwnd && it == q->timers.end()) {
    // A thread timer gets an id of its own unless it replaces one.
    do {
      id = ++q->next_thread_timer;
    } while (std::any_of(q->timers.begin(), q->timers.end(), [&](const timer& t) { return !t.hwnd && t.id == id; }));
  }
  timer t{wid, id, period, GetTickCount64() + period, ++q->timer_seq, proc};
  if (it != q->timers.end())
    *it = t;
  else
    q->timers.push_back(t);
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto lk = take();
  uint32_t wid = 0;
  thread_queue* q = &my_queue();
  if (hwnd) {
    window* w = find_checked(hwnd);
    if (!w) return FALSE;
    wid = w->id;
    q = &queue_of(w->thread);
  }
  auto& timers = q->timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const timer& t) { return t.hwnd == wid && t.id == id; });
  if (it == timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timers.erase(it);
  return TRUE;
}
