// The presenter hook (see presenter.h) and its wake-up.
#include "platform/window/presenter.h"

#include <atomic>

#include "platform/window/window_state.h"

namespace {
std::atomic<plat_presenter*> installed{nullptr};
std::atomic<DWORD> presenter_thread{0};
}  // namespace

namespace plat_win {

plat_presenter* presenter() { return installed.load(std::memory_order_acquire); }

bool presenter_here() { return presenter() && presenter_thread.load() == current_thread(); }

bool presenter_idle() {
  if (!presenter_here()) return false;
  return presenter()->idle();
}

}  // namespace plat_win

void plat_set_presenter(plat_presenter* presenter) {
  // The thread id goes in before the pointer is released, so a thread that sees the new presenter
  // also sees its owner. On removal the id becomes 0 first, which already turns presenter_here()
  // false.
  presenter_thread.store(presenter ? plat_win::current_thread() : 0);
  installed.store(presenter, std::memory_order_release);
}

plat_presenter* plat_get_presenter() { return plat_win::presenter(); }

void plat_present_now() {
  plat_presenter* p = plat_win::presenter();
  // Another thread's presenter counts as none here, since idle must run on its own thread; the
  // paint check may still need the painting.
  if (p && presenter_thread.load() != plat_win::current_thread()) p = nullptr;
  if (!p && !plat_win::paint_check_here()) return;
  EnumThreadWindows(
      plat_win::current_thread(),
      [](HWND top, LPARAM) -> BOOL {
        // Without RDW_INVALIDATE this paints only areas already invalid.
        if (IsWindowVisible(top)) RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        return TRUE;
      },
      0);
  plat_win::paint_check_sync();
  // The input that came meanwhile is queued, and handled after the work.
  if (p) p->idle();
}

void plat_presenter_wake() {
  DWORD thread = presenter_thread.load();
  if (!thread) return;
  auto lk = plat_win::take();
  plat_win::thread_queue& q = plat_win::queue_of(thread);
  // Set under the lock that wait_locked() holds when it tests the flag, so a wake arriving before
  // the wait is not lost.
  q.poked = true;
  q.wake.notify_all();
}
