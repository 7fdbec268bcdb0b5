// MessageBoxW: a modal window of the layer with the text, the stock icon and
// real "Button" children, run in the modal-loop service so that the
// scripted responder (or injected keys and clicks) answers it.
#include <algorithm>

#include "platform/msgbox/message_box_window.h"
#include "platform/responder/responder.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/metrics.h"
#include "platform/win32/thread.h"
#include "platform/window/modal_loop.h"

namespace {

HFONT message_font() {
  NONCLIENTMETRICSW ncm{};
  ncm.cbSize = sizeof ncm;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) return nullptr;
  return CreateFontIndirectW(&ncm.lfMessageFont);
}

// Centred on the owner when it is shown, else on the screen.
POINT place(HWND owner, SIZE size) {
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner && IsWindowVisible(owner)) GetWindowRect(owner, &around);
  POINT p{around.left + (around.right - around.left - size.cx) / 2,
          around.top + (around.bottom - around.top - size.cy) / 2};
  p.x = std::max<LONG>(p.x, 0);
  p.y = std::max<LONG>(p.y, 0);
  return p;
}

// The letter after '&' in a label, folded (0 when none).
char16_t mnemonic(const char16_t* label) {
  for (const char16_t* p = label; *p; ++p)
    if (*p == u'&' && p[1] && p[1] != u'&') return char16_t(plat_fold_case(p[1]));
  return 0;
}

int focused_button(const plat_box_state& s) {
  HWND focus = GetFocus();
  for (size_t i = 0; i < s.button_windows.size(); ++i)
    if (s.button_windows[i] && s.button_windows[i] == focus) return s.buttons.buttons[i].id;
  return 0;
}

void move_focus(const plat_box_state& s, int step) {
  const int n = int(s.button_windows.size());
  if (n == 0) return;
  int at = 0;
  for (int i = 0; i < n; ++i)
    if (s.button_windows[size_t(i)] && s.button_windows[size_t(i)] == GetFocus()) at = i;
  for (int k = 1; k <= n; ++k) {
    HWND next = s.button_windows[size_t(((at + step * k) % n + n) % n)];
    if (next) {
      SetFocus(next);
      return;
    }
  }
}

// The box's keyboard: Enter presses the focused button (else the default),
// Esc and Alt+F4 close it, Tab and the arrows move between the buttons, a
// button's underlined letter presses it, F1 asks the owner for help (with or
// without a Help button), Ctrl+C and Ctrl+Insert copy the box.
bool box_key(HWND box, plat_box_state& s, MSG& m) {
  if (m.hwnd != box && !IsChild(box, m.hwnd)) return false;
  const int default_id = s.buttons.buttons[s.buttons.default_index].id;
  switch (m.message) {
    case WM_KEYDOWN:
      switch (m.wParam) {
        case VK_RETURN: {
          int id = focused_button(s);
          if (id == IDHELP)
            plat_box_help(box);
          else
            plat_box_close_with(box, id ? id : default_id);
          return true;
        }
        case VK_F1:
          plat_box_help(box);
          return true;
        case 'C':
        case VK_INSERT:
          if (GetKeyState(VK_CONTROL) >= 0) return false;
          plat_box_copy(box);
          return true;
        case VK_ESCAPE:
          SendMessageW(box, WM_CLOSE, 0, 0);
          return true;
        case VK_TAB:
          move_focus(s, GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
          return true;
        case VK_RIGHT:
        case VK_DOWN:
          move_focus(s, 1);
          return true;
        case VK_LEFT:
        case VK_UP:
          move_focus(s, -1);
          return true;
        default:
          return false;
      }
    case WM_SYSKEYDOWN:
      if (m.wParam == VK_F4) {
        SendMessageW(box, WM_CLOSE, 0, 0);
        return true;
      }
      return false;
    case WM_CHAR:
    case WM_SYSCHAR: {
      char16_t c = char16_t(plat_fold_case(char32_t(m.wParam)));
      for (const plat_box_button& b : s.buttons.buttons)
        if (mnemonic(b.label) == c) {
          plat_box_close_with(box, b.id);
          return true;
        }
      return m.message == WM_CHAR;
    }
    default:
      return false;
  }
}

// True for no window, or one of the calling thread.
bool own_thread(HWND hwnd) { return !hwnd || GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId(); }

struct disabled_windows {
  std::vector<HWND> windows;
  ~disabled_windows() {
    for (HWND w : windows)
      if (IsWindow(w)) EnableWindow(w, TRUE);
  }
};

BOOL collect_enabled(HWND hwnd, LPARAM param) {
  auto* list = reinterpret_cast<std::vector<HWND>*>(param);
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) && IsWindowEnabled(hwnd)) list->push_back(hwnd);
  return TRUE;
}

}  // namespace

int plat_message_box(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type, const char* kind) {
  if (!plat_box_type_valid(type)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  plat_register_standard_controls();
  HWND top_owner = owner ? GetAncestor(owner, GA_ROOT) : nullptr;

  plat_box_state s;
  s.text = std::u16string(text);
  s.type = type;
  s.icon = plat_box_icon(type);
  s.font = message_font();
  s.buttons = plat_box_buttons_for(type);
  s.layout = plat_box_layout_for(s.text, s.font, s.icon != nullptr, s.buttons.buttons.size());

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD ex = WS_EX_DLGMODALFRAME | ((type & (MB_TOPMOST | MB_SYSTEMMODAL)) ? WS_EX_TOPMOST : 0);
  RECT frame{0, 0, s.layout.client.cx, s.layout.client.cy};
  AdjustWindowRectEx(&frame, style, FALSE, ex);
  SIZE size{frame.right - frame.left, frame.bottom - frame.top};
  POINT at = place(top_owner, size);
  const std::u16string title = std::u16string(caption);
  HWND box = CreateWindowExW(ex, plat_message_box_class, title.c_str(), style, at.x, at.y, size.cx, size.cy,
                             top_owner, nullptr, nullptr, &s);
  if (!box) {
    if (s.font) DeleteObject(s.font);
    return 0;
  }
  // The buttons; without the Button class the box still works from the
  // keyboard and the responder, showing none.
  for (size_t i = 0; i < s.buttons.buttons.size(); ++i) {
    const plat_box_button& b = s.buttons.buttons[i];
    const RECT& r = s.layout.buttons[i];
    DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
               (i == s.buttons.default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    HWND button = CreateWindowExW(0, u"Button", b.label, bs, r.left, r.top, r.right - r.left, r.bottom - r.top, box,
                                  reinterpret_cast<HMENU>(intptr_t(b.id)), nullptr, nullptr);
    if (button && s.font) SendMessageW(button, WM_SETFONT, WPARAM(s.font), FALSE);
    s.button_windows.push_back(button);
  }

  // A task-modal box without an owner holds every top-level window of the
  // thread, not just one.
  disabled_windows task;
  if ((type & MB_TASKMODAL) && !top_owner) {
    std::vector<HWND> enabled;
    EnumThreadWindows(GetCurrentThreadId(), collect_enabled, LPARAM(&enabled));
    for (HWND w : enabled)
      if (w != box) {
        EnableWindow(w, FALSE);
        task.windows.push_back(w);
      }
  }

  // Activation and focus are one set for the process: a box raised on a
  // worker while another thread's window holds them is shown without taking
  // them (taking them would wait for that thread, which may be waiting for
  // this one). The responder answers it all the same.
  HWND old_focus = GetFocus();
  const bool may_activate = own_thread(GetActiveWindow()) && own_thread(old_focus);
  ShowWindow(box, may_activate ? SW_SHOW : SW_SHOWNA);
  if (may_activate) {
    HWND first_focus = s.button_windows.empty() ? nullptr : s.button_windows[s.buttons.default_index];
    SetFocus(first_focus ? first_focus : box);
  }
  MessageBeep(type & MB_ICONMASK);

  plat_modal loop;
  loop.window = box;
  loop.owner = top_owner;
  loop.kind = kind;
  loop.default_result = s.buttons.buttons[s.buttons.default_index].id;
  loop.text = s.text;
  loop.filter = [box, &s](MSG& m) { return box_key(box, s, m); };
  plat_modal_enter(loop);
  std::vector<int> ids;
  for (const plat_box_button& b : s.buttons.buttons) ids.push_back(b.id);
  plat_responder_describe_box(loop, ids, type & MB_ICONMASK);
  INT_PTR result = plat_modal_run(loop);
  plat_responder_loop_ended(loop);

  // Enabled again before the box goes, so that activation can return.
  for (HWND w : task.windows)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  task.windows.clear();
  if (IsWindow(box)) DestroyWindow(box);
  if (s.font) DeleteObject(s.font);
  if (may_activate && old_focus && IsWindow(old_focus) && IsWindowVisible(old_focus)) SetFocus(old_focus);
  return int(result);
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return plat_message_box(owner, plat_wview(text), caption ? plat_wview(caption) : std::u16string_view(u"Error"),
                          type, PLAT_UI_MESSAGE_BOX);
}
