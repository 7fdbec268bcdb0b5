// Sending and posting. A message sent to a window of the calling thread
// calls its procedure at once; one sent to another thread's window waits in
// that thread's queue until the thread takes its messages (GetMessage,
// PeekMessage, or a SendMessage of its own), and the sender keeps answering
// messages sent to itself while it waits, so two threads sending to each
// other do not deadlock. Posted messages wait in the window thread's queue.
#include <chrono>

#include "platform/win32/error.h"
#include "platform/win32/input.h"
#include "platform/win32/thread.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace plat_win {

// Takes one message at a time until the queue is empty, so messages that arrive meanwhile are
// answered too. It can be re-entered: a procedure called here may itself send and wait, which
// leads back here. That is why in_send is a count and not a flag.
void process_sent_messages() {
  for (;;) {
    std::shared_ptr<sent_message> item;
    thread_queue* q;
    {
      auto lk = take();
      q = &my_queue();
      if (q->sent.empty()) return;
      item = q->sent.front();
      // Off the queue before the call, so a nested drain cannot run the same message twice.
      q->sent.pop_front();
      q->in_send++;
    }
    WNDPROC proc = nullptr;
    {
      auto lk = take();
      // The window may have gone while the message waited; the answer is then 0, and the sender is
      // still woken.
      if (window* w = find(item->hwnd)) proc = w->entry();
    }
    LRESULT r = proc ? call_proc(proc, item->hwnd, item->message, item->wparam, item->lparam) : 0;
    auto lk = take();
    q->in_send--;
    item->result = r;
    item->done = true;
    // The sender waits on its own queue's condition, not on this one, and tests `done` under the
    // same lock.
    queue_of(item->sender).wake.notify_all();
  }
}

namespace {

// Returns false on time-out (the message is withdrawn if not yet taken).
bool send_to_thread(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, DWORD target, UINT timeout_ms,
                    LRESULT* result) {
  // Shared, because a sender that times out returns while the receiving thread may still hold the
  // item and write its result.
  auto item = std::make_shared<sent_message>();
  item->hwnd = hwnd;
  item->message = message;
  item->wparam = wparam;
  item->lparam = lparam;
  item->sender = current_thread();
  // Fixed once, so wake-ups do not restart the time: of 200 ms, 150 spent answering others leave
  // 50 to wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  auto lk = take();
  thread_queue& tq = queue_of(target);
  tq.sent.push_back(item);
  tq.wake.notify_all();
  thread_queue& mine = my_queue();
  while (!item->done) {
    if (!mine.sent.empty()) {
      // The procedures run without the lock; `done` is tested again once it is retaken.
      lk.unlock();
      process_sent_messages();
      lk.lock();
      continue;
    }
    if (timeout_ms == INFINITE) {
      mine.wake.wait(lk);
    } else if (mine.wake.wait_until(lk, deadline) == std::cv_status::timeout && !item->done) {
      // If the receiver has already taken the item, nothing is found here: the procedure still
      // runs, but its result is dropped.
      auto& s = tq.sent;
      for (auto it = s.begin(); it != s.end(); ++it)
        if (*it == item) {
          s.erase(it);
          break;
        }
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
  }
  *result = item->result;
  return true;
}

}  // namespace

// Returns 0 for an unknown window, which a caller cannot tell from a procedure that answered 0.
// The lock covers only the lookup, not the call.
LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WNDPROC proc;
  DWORD thread;
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w) return 0;
    proc = w->entry();
    thread = w->thread;
  }
  if (thread == 0 || thread == current_thread()) return call_proc(proc, hwnd, message, wparam, lparam);
  LRESULT r = 0;
  send_to_thread(hwnd, message, wparam, lparam, thread, INFINITE, &r);
  return r;
}

}  // namespace plat_win

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd == HWND_BROADCAST) {
    DWORD_PTR ignored;
    SendMessageTimeoutW(hwnd, message, wparam, lparam, SMTO_NORMAL, INFINITE, &ignored);
    return 0;
  }
  return send(hwnd, message, wparam, lparam);
}

// The time limit applies to each target, not to the whole broadcast: three hung threads at 1000 ms
// can take 3 s. A time-out makes the return value 0, but the remaining windows still get the
// message. Windows of the calling thread are called directly, with no limit.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT flags, UINT timeout_ms,
                            DWORD_PTR* result) {
  (void)flags;
  std::vector<uint32_t> targets;
  {
    auto lk = take();
    if (hwnd == HWND_BROADCAST) {
      // A copy, since the procedures called below may create or destroy top-level windows.
      targets = find(desktop_id())->children;
    } else {
      if (!find_checked(hwnd)) return 0;
      targets.push_back(handle_id(hwnd));
    }
  }
  LRESULT last = 0;
  bool ok = true;
  for (uint32_t id : targets) {
    WNDPROC proc;
    DWORD thread;
    {
      auto lk = take();
      window* w = find(id);
      // A window destroyed since the list was made is skipped and does not count as a failure.
      if (!w) continue;
      proc = w->entry();
      thread = w->thread;
    }
    if (thread == current_thread()) {
      last = call_proc(proc, hwnd_of(id), message, wparam, lparam);
    } else if (!send_to_thread(hwnd_of(id), message, wparam, lparam, thread, timeout_ms, &last)) {
      ok = false;
    }
  }
  if (result) *result = DWORD_PTR(last);
  return ok ? 1 : 0;
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), message, wparam, lparam);
  POINT pt;
  GetCursorPos(&pt);
  DWORD time = GetTickCount();
  // Held until the last push, so the ids gathered still resolve in the loop.
  auto lk = take();
  std::vector<uint32_t> targets;
  if (hwnd == HWND_BROADCAST) {
    targets = find(desktop_id())->children;
  } else {
    window* w = find_checked(hwnd);
    if (!w) return FALSE;
    targets.push_back(w->id);
  }
  for (uint32_t id : targets) {
    window* w = find(id);
    thread_queue& q = queue_of(w->thread);
    q.posted.push_back(queued{MSG{hwnd_of(id), message, wparam, lparam, time, pt}, false});
    q.wake.notify_all();
  }
  return TRUE;
}

BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam) {
  POINT pt;
  GetCursorPos(&pt);
  DWORD time = GetTickCount();
  auto lk = take();
  auto& queues = st().queues;
  // Posting needs an existing queue: an id without one fails.
  auto it = queues.find(thread_id);
  if (it == queues.end()) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  it->second->posted.push_back(queued{MSG{nullptr, message, wparam, lparam, time, pt}, false});
  it->second->wake.notify_all();
  return TRUE;
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return call_proc(proc, hwnd, message, wparam, lparam);
}

// Counts only messages taken from another thread's send; a same-thread send calls the procedure
// directly and leaves in_send alone.
BOOL InSendMessage() {
  auto lk = take();
  return my_queue().in_send > 0 ? TRUE : FALSE;
}
