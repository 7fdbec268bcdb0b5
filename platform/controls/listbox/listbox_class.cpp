// The "ListBox" class: its registration, its window procedure (which hands
// each message to the file of its concern) and its lifetime.
#include "platform/controls/common/control_registry.h"
#include "platform/controls/listbox/listbox_state.h"
#include "platform/window/classes.h"

namespace {

// Offset of the state pointer among the window's extra bytes.
constexpr int state_slot = 0;

LRESULT on_create(listbox_state& s, const CREATESTRUCTW* cs) {
  s.parent = cs->hwndParent;
  // Only a child window's menu handle is a control id; for other windows it is a real menu, so the
  // id is 0.
  s.id = (cs->style & WS_CHILD) ? int(reinterpret_cast<intptr_t>(cs->hMenu)) : 0;
  s.style = DWORD(cs->style);
  s.vertical_bar = (s.style & WS_VSCROLL) != 0;
  s.horizontal_bar = (s.style & WS_HSCROLL) != 0;
  lb_font_changed(s);
  // Owner-drawn items of one height are measured once, here, through item 0; with variable heights
  // no measuring is done at this point.
  if (lb_owner_draw(s) && !lb_variable(s)) lb_measure_item(s, 0);
  return 0;
}

LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* s = new listbox_state;
    s->hwnd = hwnd;
    // Stored before anything else is handled, because every later message finds its state through
    // this slot.
    SetWindowLongPtrW(hwnd, state_slot, reinterpret_cast<LONG_PTR>(s));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  listbox_state* s = listbox_of(hwnd);
  // Messages can arrive before WM_NCCREATE or after the state is gone; they get the default
  // handling.
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  if (message == WM_NCDESTROY) {
    // The slot is emptied before the delete, so lookups from now on find null and not a freed
    // pointer.
    SetWindowLongPtrW(hwnd, state_slot, 0);
    delete s;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // Read afresh for each message, so a style changed with SetWindowLongW takes effect at once.
  s->style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
  LRESULT result = 0;
  switch (message) {
    case WM_CREATE:
      return on_create(*s, reinterpret_cast<const CREATESTRUCTW*>(lparam));
    case WM_DESTROY:
      s->redraw = false;
      lb_reset(*s);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_GETDLGCODE:
      // During a drag Esc belongs to the list (it cancels the drag), not to
      // the dialog.
      return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->tracking ? DLGC_WANTALLKEYS : 0);
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills every pixel in the parent's list colours
    case WM_PAINT:
      lb_paint(*s);
      return 0;
    case WM_ENABLE:
      lb_redraw_all(*s);
      return 0;
    case WM_SETREDRAW:
      // The flag is set before the bars and contents are brought up to date, so that work runs
      // with redrawing on.
      s->redraw = wparam != 0;
      DefWindowProcW(hwnd, message, wparam, lparam);
      if (s->redraw) {
        lb_update_scroll_bars(*s);
        lb_redraw_all(*s);
      }
      return 0;
    default:
      break;
  }
  // The first handler to return true ends the search. The state is not touched after that, so a
  // handler may let the window be destroyed.
  if (lb_items_message(*s, message, wparam, lparam, &result)) return result;
  if (lb_selection_message(*s, message, wparam, lparam, &result)) return result;
  if (lb_layout_message(*s, message, wparam, lparam, &result)) return result;
  if (lb_input_message(*s, message, wparam, lparam, &result)) return result;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

listbox_state* listbox_of(HWND hwnd) {
  auto* s = reinterpret_cast<listbox_state*>(GetWindowLongPtrW(hwnd, state_slot));
  return s && s->hwnd == hwnd ? s : nullptr;
}

// Compares the pointer without following it, so it may be called with a state that has already
// been deleted.
bool lb_alive(HWND hwnd, const listbox_state* s) { return IsWindow(hwnd) && listbox_of(hwnd) == s; }

bool lb_notify(listbox_state& s, UINT code) {
  // The parent may destroy the list while handling the message, so the handle is copied first. On
  // false the caller must return without using the state again.
  HWND self = s.hwnd;
  HWND to = s.parent ? s.parent : GetParent(self);
  // The id goes in the low word and the code in the high word: id 100 with code 1 is 0x00010064.
  if (to) SendMessageW(to, WM_COMMAND, MAKEWPARAM(s.id, int(code)), reinterpret_cast<LPARAM>(self));
  return lb_alive(self, &s);
}

void plat_register_listbox_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Without CS_DBLCLKS the window would get no double-click messages.
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = listbox_proc;
  // Room for the one pointer kept at state_slot.
  wc.cbWndExtra = int(sizeof(void*));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = u"ListBox";
  plat_register_builtin_class(wc);
}
