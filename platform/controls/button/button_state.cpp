// Button state: check marks, the pushed look, focus, style switches, images,
// dialog codes and the notifications to the parent.
#include "platform/controls/button/button_internal.h"

namespace plat_button {

// Keeps a button's changing state in its record and its type in the window style, and asks for a
// repaint when either changes the look. Each setter finds the record through get and does nothing
// without one. The check, pushed and focus bits share one state word, so a setter masks out only
// its own bits and leaves the others standing.
kind kind_of(DWORD style) {
  switch (type_of(style)) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return kind::check;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return kind::radio;
    case BS_GROUPBOX: return kind::group;
    case BS_OWNERDRAW: return kind::owner_draw;
    default: return kind::push;  // push, default push, user button, push box, unknown types
  }
}

// The result is also the highest value the check bits may hold: unchecked, checked and
// indeterminate are 0, 1 and 2. A 0 means the kind takes no check, and set_check then returns
// early.
UINT max_check(DWORD style) {
  switch (kind_of(style)) {
    case kind::check: return (type_of(style) == BS_3STATE || type_of(style) == BS_AUTO3STATE) ? 2 : 1;
    case kind::radio: return 1;
    default: return 0;
  }
}

DWORD style_of(HWND hwnd) { return DWORD(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

void notify(HWND hwnd, UINT code) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), int(code)), reinterpret_cast<LPARAM>(hwnd));
}

void redraw(HWND hwnd, UINT action) {
  const DWORD style = style_of(hwnd);
  if (kind_of(style) != kind::owner_draw) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  // An owner-drawn button is drawn at once instead of being invalidated, so a hidden one has to be
  // skipped here.
  if (!IsWindowVisible(hwnd)) return;
  HDC dc = GetDC(hwnd);
  if (!dc) return;
  draw_item(hwnd, dc, action);
  ReleaseDC(hwnd, dc);
}

void set_check(HWND hwnd, WPARAM value) {
  data* d = get(hwnd);
  if (!d) return;
  const DWORD style = style_of(hwnd);
  const UINT top = max_check(style);
  if (top == 0) return;
  // Clamped at full width before the narrowing, so a large value cannot wrap to a small one: 2
  // sent to a two-state box is stored as 1.
  const UINT check = value > top ? top : UINT(value);
  const UINT old = d->state & (BST_CHECKED | BST_INDETERMINATE);
  d->state = (d->state & ~UINT(BST_CHECKED | BST_INDETERMINATE)) | check;
  // The checked radio button of a group is the one the Tab key reaches.
  if (kind_of(style) == kind::radio) {
    const DWORD tab = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    if (tab != style) SetWindowLongPtrW(hwnd, GWL_STYLE, LONG_PTR(LONG(tab)));
  }
  if (old != check) redraw(hwnd, ODA_SELECT);
}

void set_pushed(HWND hwnd, bool pushed) {
  data* d = get(hwnd);
  if (!d) return;
  const UINT now = pushed ? (d->state | UINT(BST_PUSHED)) : (d->state & ~UINT(BST_PUSHED));
  if (now == d->state) return;
  // Stored before redraw, because an owner-drawn button is drawn inside that call.
  d->state = now;
  redraw(hwnd, ODA_SELECT);
}

void set_focus_state(HWND hwnd, bool focused) {
  data* d = get(hwnd);
  if (!d) return;
  const UINT now = focused ? (d->state | UINT(BST_FOCUS)) : (d->state & ~UINT(BST_FOCUS));
  if (now == d->state) return;
  d->state = now;
  redraw(hwnd, ODA_FOCUS);
}

void set_style(HWND hwnd, WPARAM style, bool repaint) {
  data* d = get(hwnd);
  if (!d) return;
  const DWORD old = style_of(hwnd);
  const UINT type = UINT(style) & BS_TYPEMASK;
  // Writing a push type into the style would end the owner drawing, so only the flag that
  // dialog_code reports changes.
  if (type_of(old) == BS_OWNERDRAW && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
    d->owner_default = type == BS_DEFPUSHBUTTON;
  } else {
    // Only the type bits come from the argument; layout bits passed with them are dropped.
    const DWORD now = (old & ~BS_TYPEMASK) | type;
    if (now != old) SetWindowLongPtrW(hwnd, GWL_STYLE, LONG_PTR(LONG(now)));
  }
  if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT set_image(HWND hwnd, WPARAM type, LPARAM image) {
  data* d = get(hwnd);
  if (!d || (type != IMAGE_BITMAP && type != IMAGE_ICON)) return 0;
  // One slot serves both image types, so the handle returned may be of the other type than the one
  // now set.
  const LRESULT old = LRESULT(d->image);
  d->image_type = UINT(type);
  d->image = uintptr_t(image);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

LRESULT get_image(HWND hwnd, WPARAM type) {
  data* d = get(hwnd);
  if (!d || type != d->image_type) return 0;
  return LRESULT(d->image);
}

LRESULT dialog_code(HWND hwnd) {
  // A missing record is tolerated: only the owner-drawn case reads it, and it then answers as a
  // button that is not the default.
  data* d = get(hwnd);
  const DWORD style = style_of(hwnd);
  switch (kind_of(style)) {
    case kind::push:
      return DLGC_BUTTON | (type_of(style) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case kind::owner_draw:
      // Owner-drawn buttons stand for push buttons in a dialog: Enter and
      // the default-button switch reach them.
      return DLGC_BUTTON | (d && d->owner_default ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case kind::radio: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case kind::group: return DLGC_STATIC;
    case kind::check: return DLGC_BUTTON;
  }
  return DLGC_BUTTON;
}

}  // namespace plat_button
