// The buddy's subclass for UDS_ARROWKEYS: its Up and Down keys step the
// up-down control instead of reaching the buddy.
#include <map>
#include <mutex>

#include "platform/controls/updown/updown_state.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"

namespace plat_updown {

namespace {

// Routes a buddy window's Up and Down keys to its up-down control by replacing the buddy's window
// procedure. hook_buddy records the control and the old procedure per buddy in a map guarded by
// one mutex. buddy_proc looks the entry up for each message and passes on what it does not handle,
// until unhook_buddy or the buddy's own destruction removes the entry.
struct hook {
  HWND updown;
  WNDPROC old;
};

std::mutex lock;
std::map<HWND, hook>& hooks() {
  static std::map<HWND, hook> m;
  return m;
}

// Copies the entry out so that the lock is free again before buddy_proc calls other code, which
// may send the buddy further messages.
bool find(HWND buddy, hook* out) {
  std::lock_guard<std::mutex> g(lock);
  auto it = hooks().find(buddy);
  if (it == hooks().end()) return false;
  *out = it->second;
  return true;
}

LRESULT buddy_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  hook h{};
  if (!find(hwnd, &h)) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (IsWindow(h.updown)) {
    const bool arrow = wparam == VK_UP || wparam == VK_DOWN;
    if (message == WM_KEYDOWN && arrow) {
      step(h.updown, wparam == VK_UP ? 1 : -1, 1);
      return 0;
    }
    if (message == WM_KEYUP && arrow) {
      if (state* s = state_of(h.updown))
        if (HWND parent = GetParent(h.updown))
          SendMessageW(parent, (style_of(h.updown) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                       MAKEWPARAM(SB_ENDSCROLL, WORD(s->pos)), LPARAM(h.updown));
      return 0;
    }
  }
  // The entry goes here, but h is a copy, so the old procedure still receives this last message.
  if (message == WM_NCDESTROY) unhook_buddy(hwnd);
  return CallWindowProcW(h.old, hwnd, message, wparam, lparam);
}

}  // namespace

void hook_buddy(HWND updown, HWND buddy) {
  std::lock_guard<std::mutex> g(lock);
  // Hooking twice would save buddy_proc as its own old procedure and make it call itself without
  // end.
  if (hooks().count(buddy)) return;
  const auto old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
  hooks()[buddy] = hook{updown, old};
  SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&buddy_proc));
}

void unhook_buddy(HWND buddy) {
  std::lock_guard<std::mutex> g(lock);
  auto it = hooks().find(buddy);
  if (it == hooks().end()) return;
  // Put the old procedure back only when ours is still the front one.
  if (IsWindow(buddy) && GetWindowLongPtrW(buddy, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&buddy_proc))
    SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.old));
  hooks().erase(it);
}

}  // namespace plat_updown
