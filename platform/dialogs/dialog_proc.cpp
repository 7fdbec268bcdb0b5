// DefDlgProcW: the dialog procedure is asked first; what it leaves is done
// here (closing as Cancel, the default button, the remembered focus, the
// background, the font).
#include "platform/dialogs/dialog_state.h"
#include "platform/win32/input.h"

namespace {

using namespace plat_dlg;

bool own_result(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return true;
    default: return false;
  }
}

LRESULT dlg_code(HWND h) { return h ? SendMessageW(h, WM_GETDLGCODE, 0, 0) : 0; }

constexpr LRESULT push_button = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;

HWND default_button(HWND dlg) {
  const LRESULT d = SendMessageW(dlg, DM_GETDEFID, 0, 0);
  return HIWORD(d) == DC_HASDEFID ? GetDlgItem(dlg, LOWORD(d)) : nullptr;
}

// The default-button highlight follows the focus among push buttons and
// returns to the dialog's default button when the focus leaves them.
void follow_default(HWND dlg, HWND old, HWND now) {
  HWND def = default_button(dlg);
  HWND target = (dlg_code(now) & push_button) ? now : def;
  HWND seen[3] = {nullptr, nullptr, nullptr};
  int n = 0;
  for (HWND h : {old, def, now}) {
    if (!h || GetParent(h) != dlg || h == seen[0] || h == seen[1]) continue;
    seen[n++] = h;
    const LRESULT c = dlg_code(h);
    if (!(c & push_button)) continue;
    if (h == target && (c & DLGC_UNDEFPUSHBUTTON)) SendMessageW(h, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    if (h != target && (c & DLGC_DEFPUSHBUTTON)) SendMessageW(h, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
}

bool inside(HWND dlg, HWND h) { return h && IsWindow(h) && IsChild(dlg, h); }

void restore_focus(HWND dlg, bool activated = false) {
  dialog_info info;
  if (!get(dlg, &info)) return;
  if (inside(dlg, info.focus)) {
    set_focus(dlg, info.focus);
    return;
  }
  // Activated with nothing in it to take the focus (no tab stop): the
  // dialog takes it, so that its keys (Esc, Enter) reach it rather than
  // going to no one.
  if (!activated) return;
  HWND f = GetFocus();
  if (!f || (f != dlg && !inside(dlg, f))) SetFocus(dlg);
}

void save_focus(HWND dlg) {
  HWND f = GetFocus();
  if (inside(dlg, f)) update(dlg, [&](dialog_info& d) { d.focus = f; });
}

void set_default(HWND dlg, WORD id) {
  dialog_info info;
  if (!get(dlg, &info)) return;
  if (info.has_default && info.default_id != id) {
    HWND old = GetDlgItem(dlg, info.default_id);
    if (dlg_code(old) & DLGC_DEFPUSHBUTTON) SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  }
  update(dlg, [&](dialog_info& d) {
    d.default_id = id;
    d.has_default = true;
  });
  HWND now = GetDlgItem(dlg, id);
  if (dlg_code(now) & DLGC_UNDEFPUSHBUTTON) SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

LRESULT default_handling(HWND dlg, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wparam);
      HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(dlg, WM_CTLCOLORDLG, wparam, LPARAM(dlg)));
      if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
      RECT r;
      GetClientRect(dlg, &r);
      FillRect(dc, &r, brush);
      return 1;
    }
    case WM_CLOSE: {
      // Closing is Cancel, as if the Cancel button were pressed.
      HWND cancel = GetDlgItem(dlg, IDCANCEL);
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(cancel));
      return 0;
    }
    case DM_GETDEFID: {
      dialog_info info;
      if (get(dlg, &info) && info.has_default) return MAKELRESULT(info.default_id, DC_HASDEFID);
      return 0;
    }
    case DM_SETDEFID: set_default(dlg, WORD(wparam)); return TRUE;
    case WM_NEXTDLGCTL: {
      HWND root = navigation_root(dlg);
      HWND target;
      if (LOWORD(lparam)) {
        target = reinterpret_cast<HWND>(wparam);
      } else {
        HWND f = GetFocus();
        target = GetNextDlgTabItem(root, inside(root, f) ? f : nullptr, wparam != 0);
      }
      if (inside(root, target)) set_focus(root, target);
      return 0;
    }
    case DM_REPOSITION: {
      // Back onto the screen, whole if it fits.
      if (GetWindowLongPtrW(dlg, GWL_STYLE) & WS_CHILD) return 0;
      RECT r;
      GetWindowRect(dlg, &r);
      const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
      int x = r.left, y = r.top;
      if (r.right > sw) x -= r.right - sw;
      if (r.bottom > sh) y -= r.bottom - sh;
      if (x < 0) x = 0;
      if (y < 0) y = 0;
      if (x != r.left || y != r.top) SetWindowPos(dlg, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE)
        save_focus(dlg);
      else
        restore_focus(dlg, true);
      return 0;
    case WM_SETFOCUS: restore_focus(dlg); return 0;
    case WM_SHOWWINDOW:
      if (!wparam) save_focus(dlg);
      return DefWindowProcW(dlg, message, wparam, lparam);
    case WM_GETFONT: {
      dialog_info info;
      return get(dlg, &info) ? LRESULT(info.font) : 0;
    }
    case WM_NCDESTROY: remove(dlg); return DefWindowProcW(dlg, message, wparam, lparam);
    default: return DefWindowProcW(dlg, message, wparam, lparam);
  }
}

}  // namespace

namespace plat_dlg {

void set_focus(HWND dialog, HWND control) {
  if (!control || !IsWindow(control)) return;
  if (dlg_code(control) & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  HWND old = GetFocus();
  SetFocus(control);
  focus_moved(dialog, old, control);
}

void focus_moved(HWND dialog, HWND old, HWND control) {
  if (!control || !IsWindow(control)) return;
  HWND parent = GetParent(control);
  follow_default(is_dialog(parent) ? parent : dialog, old, control);
  HWND root = navigation_root(dialog);
  update(root, [&](dialog_info& d) { d.focus = control; });
  if (parent != root) update(parent, [&](dialog_info& d) { d.focus = control; });
}

HWND navigation_root(HWND dialog) {
  // The outermost dialog up the chain of child dialogs: a child dialog in a
  // window that runs no dialog (a form docked in a frame) is its own root,
  // or Tab would go to a window that moves no focus.
  HWND h = dialog, root = dialog;
  while (h) {
    const LONG_PTR ex = GetWindowLongPtrW(h, GWL_EXSTYLE);
    const LONG_PTR style = GetWindowLongPtrW(h, GWL_STYLE);
    HWND parent = GetParent(h);
    if (!(ex & WS_EX_CONTROLPARENT) || !(style & WS_CHILD) || !parent) break;
    h = parent;
    if (is_dialog(h)) root = h;
  }
  return is_dialog(h) || h == dialog ? h : root;
}

}  // namespace plat_dlg

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!IsWindow(dialog)) return 0;
  DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  if (proc) {
    const INT_PTR handled = proc(dialog, message, wparam, lparam);
    if (own_result(message) && (handled || message == WM_INITDIALOG)) return handled;
    if (handled) return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
    if (!IsWindow(dialog)) return 0;
  } else if (message == WM_INITDIALOG) {
    return TRUE;  // no procedure: the default focus
  }
  return default_handling(dialog, message, wparam, lparam);
}
