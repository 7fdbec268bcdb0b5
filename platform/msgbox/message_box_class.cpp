// The message-box window class, registered among the built-in classes. Its
// procedure paints the icon and the text; buttons' clicks and closing end
// the box's modal loop.
#include "platform/controls/common/control_registry.h"
#include "platform/msgbox/message_box_window.h"
#include "platform/win32/metrics.h"
#include "platform/window/classes.h"
#include "platform/window/modal_loop.h"

namespace {

// Runs the message box's window: it paints the box and turns clicks and close requests into the
// end of its modal loop. WM_NCCREATE stores the caller's plat_box_state pointer in the window's
// user data and the other handlers reach it through plat_box_state_of, so the state must outlive
// the window. SC_CLOSE becomes WM_CLOSE, WM_CLOSE becomes the escape id, and that id, like a
// clicked button's, goes through plat_box_close_with to plat_modal_end.
LRESULT box_proc(HWND box, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(box, GWLP_USERDATA, LONG_PTR(cs->lpCreateParams));
      break;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(box, &ps);
      if (dc) plat_box_paint(box, dc);
      EndPaint(box, &ps);
      return 0;
    }
    case WM_COMMAND:
      if (HIWORD(wparam) != BN_CLICKED) return 0;
      if (LOWORD(wparam) == IDHELP)
        plat_box_help(box);
      else
        plat_box_close_with(box, LOWORD(wparam));
      return 0;
    // Returning 0 even when nothing closes keeps DefWindowProcW from destroying the window while
    // its loop still runs.
    case WM_CLOSE:
      // Only a box with a Cancel (or a lone OK) button may be closed.
      if (plat_box_state* s = plat_box_state_of(box))
        if (s->buttons.escape_id) plat_box_close_with(box, s->buttons.escape_id);
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so 0xF063 must still match
      // SC_CLOSE (0xF060).
      if ((wparam & 0xFFF0) == SC_CLOSE) {
        SendMessageW(box, WM_CLOSE, 0, 0);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(box, message, wparam, lparam);
}

}  // namespace

plat_box_state* plat_box_state_of(HWND box) {
  WCHAR name[32] = {};
  // The class is compared first because another class may keep something else in its user data,
  // which the cast would misread.
  if (GetClassNameW(box, name, 32) <= 0) return nullptr;
  if (std::u16string_view(name) != plat_message_box_class) return nullptr;
  return reinterpret_cast<plat_box_state*>(GetWindowLongPtrW(box, GWLP_USERDATA));
}

void plat_box_close_with(HWND box, int id) {
  plat_box_state* s = plat_box_state_of(box);
  if (!s || id == IDHELP) return;
  // Only the id of a button this box has ends the loop; a stray command id is ignored.
  for (const plat_box_button& b : s->buttons.buttons)
    if (b.id == id) {
      plat_modal_end(box, id);
      return;
    }
}

void plat_box_paint(HWND box, HDC dc) {
  plat_box_state* s = plat_box_state_of(box);
  if (!s) return;
  if (s->icon)
    DrawIconEx(dc, s->layout.icon.left, s->layout.icon.top, s->icon, s->layout.icon.right - s->layout.icon.left,
               s->layout.icon.bottom - s->layout.icon.top, 0, nullptr, DI_NORMAL);
  HGDIOBJ old = s->font ? SelectObject(dc, s->font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT r = s->layout.text;
  const int count = int(std::min<size_t>(s->text.size(), 32767));
  const UINT format = plat_box_text_format | ((s->type & MB_RIGHT) ? DT_RIGHT : 0);
  if (count > 0) DrawTextW(dc, s->text.data(), count, &r, format);
  if (old) SelectObject(dc, old);
}

void plat_register_message_box_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = box_proc;
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = plat_message_box_class;
  plat_register_builtin_class(wc);
}
