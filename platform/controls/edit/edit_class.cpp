// The "Edit" class: its registration and its window procedure, which keeps
// the state (window word 0) from WM_NCCREATE to WM_NCDESTROY and hands the
// messages to the edit files: text, layout, painting, input, EM_* messages.
#include <algorithm>

#include "platform/controls/common/control_registry.h"
#include "platform/controls/edit/edit_state.h"
#include "platform/text/unicode.h"
#include "platform/window/classes.h"

namespace plat_edit {

// Callers ask again after sending messages, when the window may be gone, hence the IsWindow check
// first. The result is also null before on_nccreate stores the state and after on_ncdestroy clears
// it.
edit_state* state_of(HWND hwnd) {
  if (!IsWindow(hwnd)) return nullptr;
  return reinterpret_cast<edit_state*>(GetWindowLongPtrW(hwnd, 0));
}

bool multiline(const edit_state* st) { return (st->style & ES_MULTILINE) != 0; }

// The parent handles WM_COMMAND before this returns and may destroy the control meanwhile. False
// tells the caller that its edit_state pointer is dead.
bool notify(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (parent)
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), int(code)), reinterpret_cast<LPARAM>(hwnd));
  return state_of(hwnd) != nullptr;
}

namespace {

// The steps depend on each other: relayout reads the style, and use_font_margins needs the average
// character width that set_font measures. The lines made here are provisional, since WM_CREATE
// lays the text out again within the client area.
LRESULT on_nccreate(HWND hwnd, LPARAM lparam) {
  auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
  auto* st = new edit_state;
  st->hwnd = hwnd;
  st->style = cs ? DWORD(cs->style) : 0;
  // Multiline controls show their text whatever ES_PASSWORD says.
  if ((st->style & ES_PASSWORD) && !(st->style & ES_MULTILINE)) st->password_char = u'*';
  SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
  set_font(st, nullptr);
  use_font_margins(st, true, true);
  // lpszName can carry a resource number instead of a pointer, and that must not be read as text.
  if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) st->text = apply_case(st, plat_wview(cs->lpszName));
  relayout(st);
  return DefWindowProcW(hwnd, WM_NCCREATE, 0, lparam);
}

void on_ncdestroy(HWND hwnd) {
  edit_state* st = state_of(hwnd);
  if (!st) return;
  // The slot is cleared before the delete, so a message that arrives later finds no state and goes
  // to DefWindowProcW.
  SetWindowLongPtrW(hwnd, 0, 0);
  if (st->measure_dc) DeleteDC(st->measure_dc);
  delete st;
}

// Keeps the formatting rectangle while rect_set is true and otherwise derives it from the client
// area. This comes before relayout, which wraps to the rectangle's width, and scroll_to_caret then
// works on the new lines.
void refit(edit_state* st, bool redraw = true) {
  if (!st->rect_set) reset_rect(st);
  relayout(st);
  scroll_to_caret(st);
  if (redraw) InvalidateRect(st->hwnd, nullptr, TRUE);
}

LRESULT on_settext(HWND hwnd, LPARAM lparam) {
  edit_state* st = state_of(hwnd);
  if (!st) return FALSE;
  auto text = reinterpret_cast<LPCWSTR>(lparam);
  st->text = text ? apply_case(st, plat_wview(text)) : std::u16string();
  // The selection, the undo text, a waiting half pair and the scroll position all belong to the
  // old text, so they are reset before the new text is laid out.
  st->anchor = st->caret = 0;
  st->modified = false;
  st->can_undo = false;
  st->undo_text.clear();
  st->typing_run = false;
  st->pending_high = 0;
  st->first_line = 0;
  st->x_offset = 0;
  st->desired_x = -1;
  relayout(st);
  sync_scroll_bars(st);
  DefWindowProcW(hwnd, WM_SETTEXT, 0, lparam);
  // EN_UPDATE goes out before the repaint is requested, EN_CHANGE after it. `st` is not touched
  // after the first notification, because the parent may have destroyed the control.
  if (!notify(hwnd, EN_UPDATE)) return TRUE;
  InvalidateRect(hwnd, nullptr, TRUE);
  notify(hwnd, EN_CHANGE);
  return TRUE;
}

LRESULT on_gettext(edit_state* st, WPARAM size, LPARAM lparam) {
  auto buffer = reinterpret_cast<LPWSTR>(lparam);
  if (!buffer || size == 0) return 0;
  // `size` includes the terminating zero: with size 4 and the text "hello", at most 3 units are
  // copied.
  size_t n = whole_prefix(st->text, std::min<size_t>(st->text.size(), size_t(size) - 1));
  std::copy(st->text.begin(), st->text.begin() + ptrdiff_t(n), buffer);
  buffer[n] = 0;
  return LRESULT(n);
}

LRESULT dialog_code(const edit_state* st, LPARAM lparam) {
  LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  if (!multiline(st)) return code;
  code |= DLGC_WANTALLKEYS;
  // In a dialog, Tab and Esc stay the dialog's, and so does Enter unless
  // the control wants its returns.
  if (auto* msg = reinterpret_cast<const MSG*>(lparam); msg && msg->message == WM_KEYDOWN) {
    WPARAM vk = msg->wParam;
    if (vk == VK_TAB || vk == VK_ESCAPE || (vk == VK_RETURN && !(st->style & ES_WANTRETURN)))
      code &= ~DLGC_WANTALLKEYS;
  }
  return code;
}

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) return on_nccreate(hwnd, lparam);
  edit_state* st = state_of(hwnd);
  if (!st) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCDESTROY:
      on_ncdestroy(hwnd);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_CREATE:
      refit(st);
      return 0;
    case WM_SIZE:
      refit(st);
      return 0;
    case WM_SETTEXT: return on_settext(hwnd, lparam);
    case WM_GETTEXT: return on_gettext(st, wparam, lparam);
    case WM_GETTEXTLENGTH: return LRESULT(st->text.size());
    case WM_SETFONT:
      set_font(st, reinterpret_cast<HFONT>(wparam));
      use_font_margins(st, true, true);
      // A new font gives up a rectangle set earlier, so refit builds one from the new margins.
      st->rect_set = false;
      refit(st, lparam != 0);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_SETFOCUS:
      st->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      st->focused = false;
      st->pending_high = 0;
      if (st->tracking) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this procedure.
        st->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;  // WM_PAINT fills with the parent's brush
    case WM_PAINT: paint(hwnd); return 0;
    case WM_GETDLGCODE: return dialog_code(st, lparam);
    case WM_CHAR: return on_char(hwnd, char16_t(wparam));
    case WM_KEYDOWN: return on_keydown(hwnd, UINT(wparam));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: return on_mouse(hwnd, message, wparam, lparam);
    case WM_COPY: return copy_selection(hwnd);
    case WM_CUT: return cut_selection(hwnd);
    case WM_PASTE: return paste(hwnd);
    case WM_CLEAR: return clear_selection(hwnd);
    case WM_UNDO: return undo(hwnd);
    default: break;
  }
  LRESULT result = 0;
  // Messages without a case above are offered to edit_message, which returns true when it has
  // taken one and left the answer in `result`.
  if (edit_message(hwnd, message, wparam, lparam, &result)) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

}  // namespace plat_edit

void plat_register_edit_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
  wc.lpfnWndProc = plat_edit::edit_proc;
  // Room for the one pointer that state_of reads at index 0.
  wc.cbWndExtra = int(sizeof(void*));
  wc.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
  wc.lpszClassName = u"Edit";
  plat_register_builtin_class(wc);
}
