// Window words. The extra bytes of a class become pointer-sized slots at
// byte offset / 4, so code written for 32-bit words can keep a pointer at
// any 4-byte offset; 16-bit words live in the low half of a slot (offset
// 4k) or its second 16 bits (4k + 2).
#include "platform/win32/error.h"
#include "platform/window/create_hook.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace {

// The slot for a positive offset, or null (ERROR_INVALID_INDEX).
LONG_PTR* slot_at(window& w, int index, int size) {
  // A window without a class counts as having no extra bytes, so every offset is refused for it.
  int extra = w.cls ? w.cls->wnd_extra : 0;
  // The negative test comes first, so indexes that name no field end here as well. An access must
  // stay inside one 4-byte group: offset 6 with size 2 passes (2 + 2 = 4), offset 6 with size 4
  // does not (2 + 4 = 6). With 8 extra bytes the last 4-byte offset is 4.
  if (index < 0 || index % 4 + size > 4 || index + size > extra) {
    SetLastError(ERROR_INVALID_INDEX);
    return nullptr;
  }
  // Offsets 4 and 6 both give slot 1. The pointer leads into the window itself, so callers use it
  // while they still hold the lock from take().
  return &w.words[size_t(index) / 4];
}

}  // namespace

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC: return LONG_PTR(w->proc);
    case GWLP_HINSTANCE: return LONG_PTR(w->instance);
    case GWLP_HWNDPARENT: return LONG_PTR((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWLP_ID: return w->ctrl_id;
    // Going through LONG sign-extends the style: WS_POPUP (0x80000000) comes back negative, as a
    // 32-bit caller expects.
    case GWL_STYLE: return LONG_PTR(LONG(w->style));
    case GWL_EXSTYLE: return LONG_PTR(LONG(w->ex_style));
    case GWLP_USERDATA: return w->user_data;
  }
  LONG_PTR* s = slot_at(*w, index, 4);
  return s ? *s : 0;
}

// Styles take a second path after the switch, because their messages must go out with the lock
// released; other values are stored at once under the lock.
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  LONG_PTR old = 0;
  bool style_change = index == GWL_STYLE || index == GWL_EXSTYLE;
  {
    auto lk = take();
    window* w = find_checked(hwnd);
    if (!w) return 0;
    switch (index) {
      case GWLP_WNDPROC:
        // A null procedure is refused before anything is changed.
        if (!value) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return 0;
        }
        old = LONG_PTR(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
      case GWLP_HINSTANCE: old = LONG_PTR(w->instance); w->instance = reinterpret_cast<HINSTANCE>(value); break;
      case GWLP_HWNDPARENT:
        old = LONG_PTR(w->owner);
        if (!(w->style & WS_CHILD)) w->owner = value ? top_level_of(uint32_t(value)) : 0;
        break;
      case GWLP_ID: old = w->ctrl_id; w->ctrl_id = value; break;
      case GWLP_USERDATA: old = w->user_data; w->user_data = value; break;
      case GWL_STYLE: old = LONG(w->style); break;
      case GWL_EXSTYLE: old = LONG(w->ex_style); break;
      default: {
        LONG_PTR* s = slot_at(*w, index, 4);
        if (!s) return 0;
        old = *s;
        *s = value;
      }
    }
    if (!style_change) return old;
  }
  // Styles: WM_STYLECHANGING may adjust, WM_STYLECHANGED reports. The frame
  // is recomputed only on SetWindowPos(SWP_FRAMECHANGED), as on Windows.
  struct STYLESTRUCT {
    DWORD styleOld;
    DWORD styleNew;
  } ss{DWORD(old), DWORD(value)};
  WPARAM which = WPARAM(index);
  send(hwnd, WM_STYLECHANGING, which, LPARAM(&ss));
  {
    auto lk = take();
    // The window is looked up again because the handler of WM_STYLECHANGING ran without the lock
    // and may have destroyed it.
    window* w = find(hwnd);
    if (!w) return 0;
    if (index == GWL_STYLE) {
      // The comparison uses the style as it is now, not `old`, since the handler may have set it
      // meanwhile.
      if ((w->style ^ ss.styleNew) & WS_VISIBLE) children_changed_locked(find(w->parent));
      w->style = ss.styleNew;
    } else
      w->ex_style = ss.styleNew;
  }
  send(hwnd, WM_STYLECHANGED, which, LPARAM(&ss));
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return LONG(GetWindowLongPtrW(hwnd, index)); }

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return LONG(SetWindowLongPtrW(hwnd, index, LONG_PTR(value)));
}

WORD GetWindowWord(HWND hwnd, int index) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w) return 0;
  // The remainder of a negative odd index is -1, which also counts as true; negative even ones are
  // left to slot_at.
  if (index % 2) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR* s = slot_at(*w, index, 2);
  // Offset 6 reads slot 1 shifted by (6 % 4) * 8 = 16 bits.
  return s ? WORD(uintptr_t(*s) >> ((index % 4) * 8)) : 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  auto lk = take();
  window* w = find_checked(hwnd);
  if (!w) return 0;
  if (index % 2) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  LONG_PTR* s = slot_at(*w, index, 2);
  if (!s) return 0;
  int shift = (index % 4) * 8;
  WORD old = WORD(uintptr_t(*s) >> shift);
  // Clears just the addressed 16 bits, so the neighbouring word and any upper half of the slot
  // survive. Storing 0xABCD at offset 2 of 0x11112222 leaves 0xABCD2222 and returns 0x1111.
  uintptr_t v = uintptr_t(*s) & ~(uintptr_t(0xFFFF) << shift);
  *s = LONG_PTR(v | (uintptr_t(value) << shift));
  return old;
}

// The procedure is kept in `outer`, apart from `proc`, so GWLP_WNDPROC does not report it.
BOOL plat_set_outer_window_proc(HWND hwnd, WNDPROC outer) {
  auto lk = take();
  window* w = find(hwnd);
  if (!w) return FALSE;
  w->outer = outer;
  return TRUE;
}
