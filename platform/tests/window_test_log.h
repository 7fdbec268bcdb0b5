#pragma once
// Test windows that log every message they receive. Each test runs in its
// own process, so the log and the handlers are plain globals.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/win32/input.h"
#include "platform/win32/window.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"

namespace window_test {

struct entry {
  HWND hwnd;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Answers a message instead of the default procedure (nullopt: default).
using handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline std::vector<entry>& log() {
  static std::vector<entry> entries;
  return entries;
}
inline handler& hook() {
  static handler h;
  return h;
}
inline std::map<HWND, std::string>& names() {
  static std::map<HWND, std::string> n;
  return n;
}

inline LRESULT log_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  log().push_back(entry{hwnd, message, wparam, lparam});
  if (hook())
    if (auto r = hook()(hwnd, message, wparam, lparam)) return *r;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Registers a logging class (once per name in a process).
inline void register_class(const char16_t* name, UINT style = 0, int extra = 0, HBRUSH background = nullptr) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = log_proc;
  wc.cbWndExtra = extra;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassExW(&wc);
}

// A named window of class "LogWnd" (registered on first use).
inline HWND make(const std::string& name, DWORD style, RECT r, HWND parent = nullptr, int id = 0, DWORD ex = 0,
                 const char16_t* cls = u"LogWnd") {
  register_class(u"LogWnd");
  HWND h = CreateWindowExW(ex, cls, nullptr, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
  if (h) names()[h] = name;
  return h;
}

inline std::string name_of(HWND h) {
  auto it = names().find(h);
  return it == names().end() ? (h ? "?" : "0") : it->second;
}

// "name:WM_X" for each logged message in `wanted` (all when empty).
inline std::vector<std::string> trace(const std::vector<UINT>& wanted = {}) {
  std::vector<std::string> out;
  for (const entry& e : log()) {
    bool keep = wanted.empty();
    for (UINT m : wanted) keep = keep || m == e.message;
    if (!keep) continue;
    const char* n = plat_message_name(e.message);
    out.push_back(name_of(e.hwnd) + ":" + (n ? n : std::to_string(e.message)));
  }
  return out;
}

inline void clear() { log().clear(); }

// Each test starts with an empty log and no handler, and its windows are
// destroyed at its end (tests may share a process).
class fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    clear();
    hook() = nullptr;
    names().clear();
    plat_reset_input_state();
    MSG m;  // a quit left by an earlier test in the same process
    while (PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }
  void TearDown() override {
    hook() = nullptr;
    for (auto& [h, name] : names())
      if (IsWindow(h)) DestroyWindow(h);
    names().clear();
    pump_until_idle();
    clear();
  }
};

}  // namespace window_test
