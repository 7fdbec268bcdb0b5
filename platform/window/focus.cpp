// Keyboard focus and activation. WM_KILLFOCUS goes to the window losing the
// focus (wParam: the one gaining it) before WM_SETFOCUS goes to the one
// gaining it (wParam: the one that lost it); GetFocus already answers the new
// window during both. Activation sends WM_NCACTIVATE and WM_ACTIVATE to the
// old window, then to the new (lParam: the other window); the default
// WM_ACTIVATE gives the new window the focus. When the focused window is
// destroyed the focus moves to its parent; when the active window is
// destroyed or hidden its owner (or the next visible top-level window) is
// activated.
#include "platform/win32/error.h"
#include "platform/win32/input.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace {

bool in_tree(uint32_t root, uint32_t id) { return id && (id == root || is_descendant(root, id)); }

// What a window losing the activation or the focus hears. A window of
// another thread hears it when that thread next reads its queue: the thread
// may be waiting for this one (a worker's message box clicked while the
// thread that started the worker waits for it), and waiting for it in turn
// would hang both.
void tell_losing(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (GetWindowThreadProcessId(hwnd, nullptr) != current_thread())
    PostMessageW(hwnd, message, wparam, lparam);
  else
    SendMessageW(hwnd, message, wparam, lparam);
}

}  // namespace

HWND GetFocus() {
  auto lk = take();
  return find(st().focus) ? hwnd_of(st().focus) : nullptr;
}

HWND SetFocus(HWND hwnd) {
  uint32_t top = 0;
  {
    auto lk = take();
    if (hwnd) {
      window* w = find_checked(hwnd);
      if (!w) return nullptr;
      top = top_level_of(w->id);
    }
  }
  if (hwnd && hwnd_of(top) != GetActiveWindow()) activate(hwnd_of(top), WA_ACTIVE);
  uint32_t old;
  {
    auto lk = take();
    if (hwnd && !find(hwnd)) return nullptr;
    old = find(st().focus) ? st().focus : 0;
    if (old == handle_id(hwnd)) return hwnd_of(old);
    st().focus = handle_id(hwnd);
  }
  if (old) tell_losing(hwnd_of(old), WM_KILLFOCUS, WPARAM(hwnd), 0);
  if (hwnd && GetFocus() == hwnd) SendMessageW(hwnd, WM_SETFOCUS, WPARAM(hwnd_of(old)), 0);
  return hwnd_of(old);
}

HWND GetActiveWindow() {
  auto lk = take();
  return find(st().active) ? hwnd_of(st().active) : nullptr;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  activate(GetAncestor(hwnd, GA_ROOT), WA_ACTIVE);
  return TRUE;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetActiveWindow();
  if (hwnd) {
    if (!IsWindow(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    hwnd = GetAncestor(hwnd, GA_ROOT);
  }
  activate(hwnd, WA_ACTIVE);
  return old;
}

namespace plat_win {

void activate(HWND top, WORD how) {
  uint32_t old;
  {
    auto lk = take();
    old = find(st().active) ? st().active : 0;
    if (old == handle_id(top)) return;
  }
  HWND old_h = hwnd_of(old);
  if (old) {
    tell_losing(old_h, WM_NCACTIVATE, FALSE, 0);
    tell_losing(old_h, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old_h)), LPARAM(top));
  }
  {
    auto lk = take();
    st().active = handle_id(top);
  }
  if (top && IsWindow(top)) {
    SendMessageW(top, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(top, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(top)), LPARAM(old_h));
  }
  // The focus never stays in a window that is no longer active.
  uint32_t focus;
  {
    auto lk = take();
    focus = find(st().focus) ? st().focus : 0;
    if (!focus || !old || !in_tree(old, focus) || in_tree(handle_id(top), focus)) return;
  }
  SetFocus(nullptr);
}

void activate_on_show(HWND hwnd) {
  {
    auto lk = take();
    window* w = find(hwnd);
    if (!w || (w->style & WS_CHILD) || (w->ex_style & WS_EX_NOACTIVATE) || (w->style & WS_DISABLED)) return;
  }
  activate(hwnd, WA_ACTIVE);
}

void input_window_dying(HWND hwnd) {
  uint32_t id = handle_id(hwnd);
  uint32_t capture, focus, active, parent, owner;
  bool child;
  {
    auto lk = take();
    window* w = find(id);
    if (!w) return;
    capture = find(st().capture) ? st().capture : 0;
    focus = find(st().focus) ? st().focus : 0;
    active = find(st().active) ? st().active : 0;
    child = (w->style & WS_CHILD) != 0;
    parent = w->parent;
    owner = w->owner;
    std::vector<uint32_t> tree;
    collect_tree(id, tree);
    for (uint32_t t : tree) input_forget_window_locked(t);
  }
  if (in_tree(id, capture)) ReleaseCapture();
  if (child && in_tree(id, focus)) SetFocus(hwnd_of(parent));
  if (active == id) {
    // The owner first, then the topmost other visible, enabled top-level window.
    HWND next = nullptr;
    if (owner && IsWindowVisible(hwnd_of(owner)) && IsWindowEnabled(hwnd_of(owner))) next = hwnd_of(owner);
    if (!next) {
      std::vector<uint32_t> tops;
      {
        auto lk = take();
        tops = find(desktop_id())->children;
      }
      for (uint32_t t : tops)
        if (t != id && IsWindowVisible(hwnd_of(t)) && IsWindowEnabled(hwnd_of(t))) {
          next = hwnd_of(t);
          break;
        }
    }
    activate(next, WA_ACTIVE);
    if (!next && in_tree(id, focus)) SetFocus(nullptr);
  } else if (!child && in_tree(id, focus)) {
    SetFocus(nullptr);
  }
}

}  // namespace plat_win
