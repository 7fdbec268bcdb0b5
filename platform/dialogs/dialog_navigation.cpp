// Keyboard navigation of dialogs: the tab order (template order, children of
// WS_EX_CONTROLPARENT windows in their place), groups (from a WS_GROUP item
// to the next), and IsDialogMessageW's keys: Tab, arrows, Enter, Esc and
// mnemonics, each offered to the focus control first through WM_GETDLGCODE.
#include <vector>

#include "platform/dialogs/dialog_state.h"
#include "platform/text/casefold.h"
#include "platform/win32/input.h"

namespace {

using namespace plat_dlg;

LONG_PTR style_of(HWND h) { return GetWindowLongPtrW(h, GWL_STYLE); }
LONG_PTR ex_style_of(HWND h) { return GetWindowLongPtrW(h, GWL_EXSTYLE); }
LRESULT dlg_code(HWND h, WPARAM key = 0, LPMSG msg = nullptr) {
  return h ? SendMessageW(h, WM_GETDLGCODE, key, LPARAM(msg)) : 0;
}

bool is_container(HWND h) { return (ex_style_of(h) & WS_EX_CONTROLPARENT) && (style_of(h) & WS_CHILD); }

// Every control of the dialog in tab order: children in z-order, with the
// controls of a container (a child dialog) in the container's place.
void collect(HWND parent, std::vector<HWND>* out) {
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (is_container(h)) {
      if ((style_of(h) & WS_VISIBLE) && !(style_of(h) & WS_DISABLED)) collect(h, out);
    } else {
      out->push_back(h);
    }
  }
}

// Visible and enabled by its own style and its containers' (not the
// dialog's: a dialog being initialised is still hidden).
bool usable(HWND dlg, HWND h) {
  for (HWND p = h; p && p != dlg; p = GetParent(p)) {
    const LONG_PTR s = style_of(p);
    if (!(s & WS_VISIBLE) || (s & WS_DISABLED)) return false;
  }
  return true;
}

// The position of `control` (or of the item that holds it) in the list.
int position(const std::vector<HWND>& all, HWND control) {
  for (HWND h = control; h; h = GetParent(h))
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i] == h) return int(i);
  return -1;
}

// The character after a single '&' in `text` (0 when none).
char16_t mnemonic_of(const std::u16string& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return text[i + 1];
  }
  return 0;
}

std::u16string text_of(HWND h) {
  const int n = GetWindowTextLengthW(h);
  std::u16string s(size_t(n) + 1, u'\0');
  s.resize(size_t(GetWindowTextW(h, s.data(), n + 1)));
  return s;
}

bool same_letter(char16_t a, char16_t b) { return plat_fold_case(a) == plat_fold_case(b); }

// A push button pressed from the keyboard: its command, as a click sends it.
void press(HWND button) {
  SendMessageW(GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED), LPARAM(button));
}

// A mnemonic: the next control (after the focus, wrapping) whose text
// carries it. A static or group box passes the focus on to the next control
// that takes it; buttons are focused and pressed.
bool do_mnemonic(HWND dlg, char16_t letter) {
  std::vector<HWND> all;
  collect(dlg, &all);
  if (all.empty()) return false;
  const int from = position(all, GetFocus());
  const int n = int(all.size());
  for (int step = 1; step <= n; ++step) {
    HWND h = all[size_t((from + step + n) % n)];
    if (!usable(dlg, h)) continue;
    const LRESULT code = dlg_code(h);
    // Labels (statics, group boxes) and buttons carry mnemonics.
    const bool is_static = code & DLGC_STATIC;
    const bool is_group_box = (code & DLGC_BUTTON) && (style_of(h) & BS_TYPEMASK) == BS_GROUPBOX;
    const bool is_button = code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON);
    if (is_static && (style_of(h) & SS_NOPREFIX)) continue;
    if (!is_static && !is_button) continue;
    const char16_t m = mnemonic_of(text_of(h));
    if (!m || !same_letter(m, letter)) continue;
    if (is_static || is_group_box) {
      // The control after the label.
      for (int k = 1; k < n; ++k) {
        HWND next = all[size_t((position(all, h) + k) % n)];
        if (!usable(dlg, next)) continue;
        const LRESULT c = dlg_code(next);
        if ((c & DLGC_STATIC) || ((c & DLGC_BUTTON) && (style_of(next) & BS_TYPEMASK) == BS_GROUPBOX)) continue;
        set_focus(dlg, next);
        return true;
      }
      return true;
    }
    set_focus(dlg, h);
    if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
      press(h);
    else
      SendMessageW(h, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

void enter(HWND dlg, HWND focus) {
  if (focus && (dlg_code(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && IsChild(dlg, focus)) {
    press(focus);
    return;
  }
  HWND owner_dlg = focus && is_dialog(GetParent(focus)) ? GetParent(focus) : dlg;
  LRESULT d = SendMessageW(owner_dlg, DM_GETDEFID, 0, 0);
  if (HIWORD(d) != DC_HASDEFID && owner_dlg != dlg) {
    owner_dlg = dlg;
    d = SendMessageW(dlg, DM_GETDEFID, 0, 0);
  }
  const int id = HIWORD(d) == DC_HASDEFID ? LOWORD(d) : IDOK;
  HWND button = GetDlgItem(owner_dlg, id);
  if (button && !IsWindowEnabled(button)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(owner_dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(button));
}

void escape(HWND dlg) {
  HWND cancel = GetDlgItem(dlg, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) {
    MessageBeep(0);
    return;
  }
  SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
}

void arrow(HWND dlg, HWND focus, bool previous) {
  HWND next = GetNextDlgGroupItem(dlg, focus, previous);
  if (!next || next == focus) return;
  set_focus(dlg, next);
  if ((dlg_code(next) & DLGC_RADIOBUTTON) && (style_of(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessageW(next, BM_CLICK, 0, 0);
}

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return nullptr;
  if (control && !IsChild(dialog, control)) return nullptr;
  std::vector<HWND> all;
  collect(dialog, &all);
  const int n = int(all.size());
  if (n == 0) return nullptr;
  const int from = control ? position(all, control) : -1;
  const int dir = previous ? -1 : 1;
  int start = from;
  if (from < 0) start = previous ? 0 : n - 1;  // so that the first step lands on the first (last) control
  for (int step = 1; step <= n; ++step) {
    HWND h = all[size_t(((start + dir * step) % n + n) % n)];
    if ((style_of(h) & WS_TABSTOP) && usable(dialog, h)) return h;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!IsWindow(dialog)) return nullptr;
  if (control && !IsChild(dialog, control)) return nullptr;
  std::vector<HWND> all;
  collect(dialog, &all);
  const int n = int(all.size());
  if (n == 0) return nullptr;
  int at = control ? position(all, control) : 0;
  if (at < 0) at = 0;
  // The group: from the WS_GROUP item at or before the control to the next.
  int first = at;
  while (first > 0 && !(style_of(all[size_t(first)]) & WS_GROUP)) --first;
  int last = at;
  while (last + 1 < n && !(style_of(all[size_t(last + 1)]) & WS_GROUP)) ++last;
  const int size = last - first + 1;
  for (int step = 1; step < size; ++step) {
    const int k = first + (((at - first) + (previous ? -step : step)) % size + size) % size;
    HWND h = all[size_t(k)];
    if (usable(dialog, h)) return h;
  }
  return control ? control : all[size_t(at)];
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND dlg = navigation_root(dialog);
  HWND focus = GetFocus();
  if (focus && focus != dlg && !IsChild(dlg, focus)) focus = nullptr;
  switch (msg->message) {
    case WM_KEYDOWN: {
      const UINT vk = UINT(msg->wParam);
      const LRESULT code = dlg_code(msg->hwnd, msg->wParam, msg);
      if (code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) break;
      switch (vk) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          SendMessageW(dlg, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (code & DLGC_WANTARROWS) break;
          arrow(dlg, focus, vk == VK_LEFT || vk == VK_UP);
          return TRUE;
        case VK_RETURN: enter(dlg, focus); return TRUE;
        case VK_ESCAPE: escape(dlg); return TRUE;
        default: break;
      }
      break;
    }
    case WM_CHAR: {
      const LRESULT code = dlg_code(msg->hwnd, msg->wParam, msg);
      if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) break;
      const char16_t c = char16_t(msg->wParam);
      if (c == u'\t' || c == u'\r' || c == 0x1B) return TRUE;  // their keys were handled
      if (do_mnemonic(dlg, c)) return TRUE;
      break;
    }
    case WM_SYSCHAR:
      if (do_mnemonic(dlg, char16_t(msg->wParam))) return TRUE;
      break;
    default: break;
  }
  HWND before = GetFocus();
  TranslateMessage(msg);
  DispatchMessageW(msg);
  // A click that moved the focus moves the default-button highlight too.
  HWND after = GetFocus();
  if (after != before && IsWindow(dlg) && after && IsChild(dlg, after)) focus_moved(dlg, before, after);
  return TRUE;
}
