// AfxRegisterWndClass: window classes of the framework's own, named after
// their values ("Afx:<module>:<style>:<cursor>:<brush>:<icon>", in hex) and
// registered once per module, with the default window procedure (the
// framework's procedure goes in front of it when a CWnd creates a window).
#include <cstdio>
#include <mutex>
#include <set>

#include "platform/framework/afx_module_state.h"
#include "platform/framework/afx_wnd.h"

const char16_t* AfxRegisterWndClass(UINT class_style, HCURSOR cursor, HBRUSH background, HICON icon) {
  static std::mutex lock;
  static auto* names = new std::set<std::u16string>;
  HINSTANCE instance = AfxGetInstanceHandle();
  char text[96];
  std::snprintf(text, sizeof text, "Afx:%llx:%x:%x:%x:%x",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(instance)), class_style,
                handle_id(cursor), handle_id(background), handle_id(icon));
  std::u16string name(text, text + std::char_traits<char>::length(text));
  std::lock_guard<std::mutex> guard(lock);
  auto [it, fresh] = names->insert(name);
  if (fresh) {
    WNDCLASSW wc{};
    wc.style = class_style;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = instance;
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = it->c_str();
    if (!::RegisterClassW(&wc)) {
      names->erase(it);
      return nullptr;
    }
  }
  return it->c_str();
}
