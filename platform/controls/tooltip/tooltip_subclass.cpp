// The tool windows' subclass: mouse messages are relayed to each tooltip
// that subclassed the window, then handled as before.
#include "platform/controls/tooltip/tooltip_subclass.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win32/input.h"
#include "platform/win32/messages.h"

namespace {

// Keeps, for each tool window, the procedure that was replaced and the tooltips that want its
// mouse messages. Subclassing adds an entry, unsubclassing removes one, and the window's entry in
// the map goes when its last tooltip leaves or the window is destroyed. The procedure and the
// three entry points share the map under one mutex. That mutex is not recursive, so it must not be
// held while messages are sent.
struct hook {
  WNDPROC old = nullptr;
  std::vector<HWND> tips;  // one entry per tool that asked
};

std::mutex lock;
std::map<HWND, hook>& hooks() {
  static std::map<HWND, hook> m;
  return m;
}

LRESULT relay_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  hook h;
  {
    // Copies the entry and drops the lock before anything is sent: a handler may subclass or
    // unsubclass a window, which takes the same lock.
    std::lock_guard<std::mutex> g(lock);
    auto it = hooks().find(hwnd);
    if (it == hooks().end()) return DefWindowProcW(hwnd, message, wparam, lparam);
    h = it->second;
  }
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
      MSG m{hwnd, message, wparam, lparam, 0, {}};
      GetCursorPos(&m.pt);
      std::vector<HWND> tips = h.tips;
      // A tooltip with three tools on this window has three entries but must get the event once.
      std::sort(tips.begin(), tips.end());
      tips.erase(std::unique(tips.begin(), tips.end()), tips.end());
      for (HWND tip : tips)
        if (IsWindow(tip)) SendMessageW(tip, TTM_RELAYEVENT, 0, LPARAM(&m));
      break;
    }
    case WM_NCDESTROY: {
      std::lock_guard<std::mutex> g(lock);
      // Handles can be reused, so the entry must not outlive its window. The copy in h still
      // serves the final call below.
      hooks().erase(hwnd);
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(h.old));
      break;
    }
  }
  return CallWindowProcW(h.old, hwnd, message, wparam, lparam);
}

void restore(HWND target, hook& h) {
  if (IsWindow(target) && GetWindowLongPtrW(target, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&relay_proc))
    SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(h.old));
}

}  // namespace

void plat_tooltip_subclass(HWND tip, HWND target) {
  if (!target || !IsWindow(target)) return;
  std::lock_guard<std::mutex> g(lock);
  auto it = hooks().find(target);
  // Only the first request installs relay_proc. Doing it again would store relay_proc as its own
  // predecessor and recurse without end.
  if (it == hooks().end()) {
    hook h;
    h.old = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(target, GWLP_WNDPROC));
    it = hooks().emplace(target, h).first;
    SetWindowLongPtrW(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&relay_proc));
  }
  it->second.tips.push_back(tip);
}

void plat_tooltip_unsubclass(HWND tip, HWND target) {
  std::lock_guard<std::mutex> g(lock);
  auto it = hooks().find(target);
  if (it == hooks().end()) return;
  auto& tips = it->second.tips;
  auto at = std::find(tips.begin(), tips.end(), tip);
  if (at != tips.end()) tips.erase(at);
  if (tips.empty()) {
    restore(target, it->second);
    hooks().erase(it);
  }
}

void plat_tooltip_unsubclass_all(HWND tip) {
  std::lock_guard<std::mutex> g(lock);
  for (auto it = hooks().begin(); it != hooks().end();) {
    auto& tips = it->second.tips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    if (tips.empty()) {
      restore(it->first, it->second);
      it = hooks().erase(it);
    } else {
      ++it;
    }
  }
}
