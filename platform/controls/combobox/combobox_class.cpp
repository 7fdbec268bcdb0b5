// The "ComboBox" class and its list class "ComboLBox": registration, the
// combo box's state and its window procedure.
#include <algorithm>
#include <string>

#include "platform/controls/combobox/combobox_state.h"
#include "platform/controls/common/control_registry.h"
#include "platform/text/unicode.h"
#include "platform/win32/input.h"
#include "platform/window/classes.h"

namespace plat_combo {

namespace {

// Runs the combo box window: its creation, messages, focus and size. combo_proc allocates the
// state at WM_NCCREATE, keeps its pointer in the window's extra bytes and frees it at
// WM_NCDESTROY; messages in between go to proc, which offers them to item_message first. create
// adds the list window and, unless the combo box is a drop-down list, an edit whose notifications
// return through WM_COMMAND to edit_command. A message to the parent or a child can destroy the
// combo box, so the code fetches the state again with combo_of before using it after many such
// calls.
combo_state* stored_state(HWND hwnd) { return reinterpret_cast<combo_state*>(GetWindowLongPtrW(hwnd, 0)); }

LRESULT create(HWND hwnd, const CREATESTRUCTW* cs) {
  combo_state* c = stored_state(hwnd);
  c->parent = cs->hwndParent;
  // For a child window the menu handle carries the control's id.
  c->id = int(reinterpret_cast<intptr_t>(cs->hMenu));
  c->style = DWORD(cs->style);
  // The low two bits choose the kind: 1 is simple, 2 drop-down, 3 drop-down list. A style with
  // neither bit is taken as simple.
  if ((c->style & 3) == 0) c->style |= CBS_SIMPLE;
  // The height asked for at creation is the height with the list open; a drop-down combo box
  // itself shrinks to its field in WM_WINDOWPOSCHANGING.
  c->dropped_height = cs->cy;
  // Comes before the parent is asked, because these heights are the starting values in the
  // structures it receives: a parent that does not fill them in leaves them as they are.
  measure_heights(*c);
  if (c->owner_draw()) {
    // The parent measures the field (item -1) once, and the entries once
    // (item 0) when they are all alike; a variable-height combo box has
    // each entry measured as it is added, and keeps the font's height for
    // the room past its last entry.
    MEASUREITEMSTRUCT field{ODT_COMBOBOX, UINT(c->id), UINT(-1), UINT(cs->cx), UINT(c->field_height), 0};
    SendMessageW(c->parent, WM_MEASUREITEM, WPARAM(c->id), reinterpret_cast<LPARAM>(&field));
    MEASUREITEMSTRUCT item{ODT_COMBOBOX, UINT(c->id), 0, UINT(cs->cx), UINT(c->item_height), 0};
    bool variable = (c->style & CBS_OWNERDRAWVARIABLE) != 0;
    // Fetches the state again, as the parent may have destroyed the combo box while answering for
    // the field. The check below does the same after the second question, and -1 from WM_CREATE
    // makes the creation fail.
    if (!variable && (c = combo_of(hwnd)))
      SendMessageW(c->parent, WM_MEASUREITEM, WPARAM(c->id), reinterpret_cast<LPARAM>(&item));
    if (!(c = combo_of(hwnd))) return -1;
    // An answer of 0 becomes 1, and so does one too large for an int, which turns negative in the
    // cast. Neither height can end up below one pixel.
    c->field_height = std::max<int>(1, int(field.itemHeight));
    c->item_height = std::max<int>(1, int(item.itemHeight));
    c->field_height_set = c->item_height_set = true;
  }
  auto self_param = reinterpret_cast<LPVOID>(hwnd);
  if (c->simple()) {
    // A simple combo box shows its list all the time, as a child that the system destroys along
    // with it. The list gets the combo box's handle as its creation parameter in both branches.
    c->list = CreateWindowExW(0, list_class_name, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                              reinterpret_cast<HMENU>(intptr_t(COMBO_LIST_ID)), nullptr, self_param);
  } else {
    // The open list has to reach past the combo box's edges, so it is a popup owned by the
    // top-level window. It would therefore outlive the combo box, and WM_DESTROY has to destroy it
    // by hand. WS_EX_NOACTIVATE keeps a click on it from activating it.
    HWND root = GetAncestor(hwnd, GA_ROOT);
    c->list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, list_class_name, nullptr,
                              WS_POPUP, 0, 0, 0, 0, root ? root : hwnd, nullptr, nullptr, self_param);
  }
  if (!(c = combo_of(hwnd)) || !c->list) return -1;
  if (!c->drop_list()) {
    DWORD edit_style = WS_CHILD | WS_VISIBLE | ES_LEFT;
    if (c->style & CBS_AUTOHSCROLL) edit_style |= ES_AUTOHSCROLL;
    if (c->style & CBS_UPPERCASE) edit_style |= ES_UPPERCASE;
    if (c->style & CBS_LOWERCASE) edit_style |= ES_LOWERCASE;
    if (c->style & CBS_OEMCONVERT) edit_style |= ES_OEMCONVERT;
    // The combo box's window text becomes the first text of the edit.
    HWND edit = CreateWindowExW(0, u"Edit", cs->lpszName, edit_style, 0, 0, 0, 0, hwnd,
                                reinterpret_cast<HMENU>(intptr_t(COMBO_EDIT_ID)), nullptr, nullptr);
    if (!(c = combo_of(hwnd)) || !edit) return -1;  // no edit, no combo box
    // Stored after the edit has been created, so notifications sent during its creation find no
    // edit in WM_COMMAND and are dropped. The call below returns the edit's former procedure,
    // which is kept in edit_proc.
    c->edit = edit;
    c->edit_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&edit_subclass_proc)));
  }
  layout(*c);
  return 0;
}

// The size counts the terminating null: "hello" into a buffer of 4 copies 3 characters and returns
// 3. With a letter followed by a surrogate pair and a size of 3, n starts at 2, would end on the
// first half of the pair, and drops to 1.
LRESULT copy_text(const std::u16string& text, WPARAM size, LPARAM buffer) {
  auto* out = reinterpret_cast<LPWSTR>(buffer);
  if (!out || size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size_t(size) - 1);
  // Never end on the first half of a surrogate pair.
  if (n > 0 && n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] < 0xDC00) --n;
  std::copy(text.begin(), text.begin() + std::ptrdiff_t(n), out);
  out[n] = 0;
  return LRESULT(n);
}

// With an edit the text is whatever the edit holds, which need not match an entry; without one it
// is the selected entry's text. The buffer has room for the null, and is then cut to the length
// really copied.
std::u16string current_text(const combo_state& c) {
  if (!c.edit) return item_text(c, c.cursel);
  int n = GetWindowTextLengthW(c.edit);
  std::u16string s(size_t(std::max(0, n)) + 1, u'\0');
  int got = GetWindowTextW(c.edit, s.data(), int(s.size()));
  s.resize(size_t(std::max(0, got)));
  return s;
}

// The edit's notifications become the combo box's.
void edit_command(HWND combo, UINT code) {
  combo_state* c = combo_of(combo);
  if (!c) return;
  switch (code) {
    case EN_SETFOCUS:
      // Arriving in the field selects its whole text, as a user expects.
      SendMessageW(c->edit, EM_SETSEL, 0, -1);
      if (!(c = combo_of(combo))) return;
      // The flag makes CBN_SETFOCUS go out once per arrival, however often the focus passes
      // between the combo box and its edit.
      if (!c->focused) {
        c->focused = true;
        InvalidateRect(combo, nullptr, TRUE);
        notify(combo, CBN_SETFOCUS);
      }
      break;
    case EN_KILLFOCUS: {
      HWND now = GetFocus();
      // Focus that moves to the combo box or is back in the edit has not left the control, so
      // nothing is reported.
      if (now == combo || now == c->edit) break;
      if (c->dropped) close_list(combo, false);
      // Closing the list may have destroyed the combo box or already cleared the flag; in either
      // case there is no loss left to report.
      if (!(c = combo_of(combo)) || !c->focused) break;
      c->focused = false;
      InvalidateRect(combo, nullptr, TRUE);
      notify(combo, CBN_KILLFOCUS);
      break;
    }
    case EN_CHANGE:
      // While this flag is set the change is not the user's typing, so the parent hears neither
      // CBN_EDITCHANGE nor CBN_EDITUPDATE.
      if (c->edit_by_combo) break;
      if (c->dropped) {
        // Typing into a dropped list's edit highlights the entry it begins.
        std::u16string text = current_text(*c);
        // Empty text is not searched for, and it leaves the highlight where it was, as does text
        // without a match.
        int found = text.empty() ? -1 : plat_item_find(c->items, -1, text, false);
        if (found >= 0) set_hot(*c, found);
      }
      notify(combo, CBN_EDITCHANGE);
      break;
    case EN_UPDATE:
      if (!c->edit_by_combo) notify(combo, CBN_EDITUPDATE);
      break;
    default: break;
  }
}

LRESULT set_item_height(combo_state& c, WPARAM which, LPARAM height) {
  // Accepts heights from 1 to 255. An index of -1 means the field; any other index counts just for
  // a variable-height combo box, and otherwise sets the height shared by the entries.
  if (height <= 0 || height > 255) return CB_ERR;
  if (int(which) == -1) {
    c.field_height = int(height);
    c.field_height_set = true;
  } else if (c.variable()) {
    // A variable-height combo box sets the height of one entry.
    int index = int(which);
    if (index < 0 || index >= c.count()) return CB_ERR;
    c.items[size_t(index)].height = UINT(height);
    if (c.list) InvalidateRect(c.list, nullptr, TRUE);
    return CB_OKAY;
  } else {
    c.item_height = int(height);
    c.item_height_set = true;
  }
  // The handle is copied first so that nothing is read from c once layout has run.
  HWND self = c.self;
  layout(c);
  InvalidateRect(self, nullptr, TRUE);
  return CB_OKAY;
}

LRESULT proc(HWND hwnd, combo_state& c, UINT message, WPARAM wparam, LPARAM lparam) {
  bool handled = false;
  LRESULT r = item_message(c, message, wparam, lparam, &handled);
  if (handled) return r;
  switch (message) {
    case WM_CREATE: return create(hwnd, reinterpret_cast<CREATESTRUCTW*>(lparam));
    case WM_DESTROY: {
      // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED straight
      // back here, which would otherwise try to close the list in the middle of destruction.
      c.dropped = false;
      if (GetCapture() == hwnd) ReleaseCapture();
      HWND list = c.list;
      // The pointer is cleared before the popup is destroyed, so messages sent meanwhile do not
      // find a list that is going away. A child list is left to the system.
      if (combo_state* again = combo_of(hwnd)) again->list = nullptr;
      if (list && !(GetWindowLongW(list, GWL_STYLE) & WS_CHILD)) DestroyWindow(list);
      return 0;
    }
    case WM_WINDOWPOSCHANGING: {
      // A drop-down combo box keeps the height of its field; a height given
      // to it is the height it has when dropped, list included.
      auto* wp = reinterpret_cast<WINDOWPOS*>(lparam);
      // Sizes set while in_layout is on pass through unchanged. Otherwise, with a field height of
      // 20 and no frame, a request for 200 stores 200 as the dropped height and makes the window
      // 20 + 6 = 26 high.
      if (!c.simple() && !c.in_layout && wp && !(wp->flags & SWP_NOSIZE)) {
        RECT wr{}, cl{};
        GetWindowRect(hwnd, &wr);
        GetClientRect(hwnd, &cl);
        int frame = (wr.bottom - wr.top) - (cl.bottom - cl.top);
        c.dropped_height = wp->cy;
        wp->cy = c.field_height + 6 + frame;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    case WM_SIZE:
      layout(c);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) paint_combo(c, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    // Claims the background as erased, which leaves the painting to WM_PAINT and avoids a flash
    // between the two.
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      c.font = reinterpret_cast<HFONT>(wparam);
      if (c.edit) SendMessageW(c.edit, WM_SETFONT, wparam, lparam);
      if (combo_state* again = combo_of(hwnd)) {
        // The new font changes the heights, and layout depends on them, so measuring comes first.
        measure_heights(*again);
        layout(*again);
        if (lparam) InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c.font);
    case WM_SETTEXT: {
      auto text = plat_wview(reinterpret_cast<LPCWSTR>(lparam));
      if (c.edit) {
        set_edit_text(c, text);
        return TRUE;
      }
      // Without an edit the text can only be that of an entry: a match is selected, while empty or
      // unknown text gives CB_ERR and changes nothing.
      int found = text.empty() ? -1 : plat_item_find(c.items, -1, text, true);
      if (found < 0) return CB_ERR;
      set_selection(c, found);
      return TRUE;
    }
    case WM_GETTEXT: return copy_text(current_text(c), wparam, lparam);
    case WM_GETTEXTLENGTH: return LRESULT(current_text(c).size());
    // An open list claims all keys, so that Enter and Escape reach it instead of the dialog.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (c.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
      // The edit takes the focus on, and its EN_SETFOCUS then sets the flag and tells the parent.
      if (c.edit) {
        SetFocus(c.edit);
        return 0;
      }
      if (!c.focused) {
        c.focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        notify(hwnd, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS: {
      // A combo box with an edit only passes the focus on; the edit's
      // EN_KILLFOCUS reports its loss.
      if (c.edit) return 0;
      if (c.dropped) close_list(hwnd, false);
      combo_state* again = combo_of(hwnd);
      if (again && again->focused) {
        again->focused = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        notify(hwnd, CBN_KILLFOCUS);
      }
      return 0;
    }
    case WM_COMMAND:
      if (c.edit && reinterpret_cast<HWND>(lparam) == c.edit) edit_command(hwnd, HIWORD(wparam));
      return 0;
    case WM_ENABLE:
      if (!wparam && c.dropped) close_list(hwnd, false);
      if (combo_state* again = combo_of(hwnd)) {
        if (again->edit) EnableWindow(again->edit, BOOL(wparam));
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // handled is still false at this point, since proc returns early otherwise; on_key sets it
      // to say whether the key was used up.
      LRESULT k = on_key(hwnd, message, wparam, lparam, &handled);
      return handled ? k : DefWindowProcW(hwnd, message, wparam, lparam);
    }
    case WM_CHAR:
      if (c.drop_list()) return on_char(hwnd, WCHAR(wparam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: return on_mouse(hwnd, message, wparam, lparam);
    case WM_MOUSEWHEEL:
      on_wheel(hwnd, GET_WHEEL_DELTA_WPARAM(wparam));
      return 0;
    case WM_CAPTURECHANGED:
      // lparam names the window that now has the capture. Losing it to another window closes the
      // list, and the closing flag keeps a close already under way from starting a second one.
      if (c.dropped && !c.closing && reinterpret_cast<HWND>(lparam) != hwnd) close_list(hwnd, false);
      return 0;
    case CB_SHOWDROPDOWN:
      if (wparam)
        drop(hwnd);
      else
        close_list(hwnd, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return c.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      // The combo box as it is when dropped: from its top over its dropped
      // height, as wide as the list. Moving a combo box to this rectangle
      // keeps its dropped height.
      auto* out = reinterpret_cast<RECT*>(lparam);
      if (!out) return CB_ERR;
      RECT wr{};
      GetWindowRect(hwnd, &wr);
      if (c.simple()) {
        *out = wr;
        return TRUE;
      }
      int width = std::max<int>(c.dropped_width, wr.right - wr.left);
      *out = RECT{wr.left, wr.top, wr.left + width, wr.top + std::max<int>(c.dropped_height, wr.bottom - wr.top)};
      return TRUE;
    }
    case CB_SETDROPPEDWIDTH: {
      if (int(wparam) < 0) return CB_ERR;
      c.dropped_width = int(wparam);
      RECT wr{};
      GetWindowRect(hwnd, &wr);
      // Gives the width in effect, not the one stored: 50 on a combo box 120 wide returns 120, and
      // 200 returns 200.
      return std::max<LRESULT>(c.dropped_width, wr.right - wr.left);
    }
    case CB_GETDROPPEDWIDTH: {
      RECT wr{};
      GetWindowRect(hwnd, &wr);
      return std::max<LRESULT>(c.dropped_width, wr.right - wr.left);
    }
    case CB_SETITEMHEIGHT: return set_item_height(c, wparam, lparam);
    case CB_GETITEMHEIGHT: {
      int index = int(wparam);
      if (index == -1) return c.field_height;
      if (!c.variable()) return c.item_height;
      return index >= 0 && index < c.count() ? entry_height(c, index) : CB_ERR;
    }
    case CB_SETTOPINDEX:
      if (int(wparam) < 0 || int(wparam) >= c.count()) return CB_ERR;
      set_top(c, int(wparam));
      return CB_OKAY;
    case CB_GETTOPINDEX: return c.top;
    case CB_SETHORIZONTALEXTENT:
      c.horizontal_extent = int(wparam);
      return 0;
    case CB_GETHORIZONTALEXTENT: return c.horizontal_extent;
    case CB_LIMITTEXT:
      if (c.edit) SendMessageW(c.edit, EM_LIMITTEXT, wparam, 0);
      return TRUE;
    case CB_GETEDITSEL: {
      if (!c.edit) return CB_ERR;
      DWORD start = 0, end = 0;
      SendMessageW(c.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = start;
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = end;
      // The return value has 16 bits for each end, so a start of 70000 comes back as 4464. The
      // full numbers go out through the pointers, either of which may be null.
      return MAKELRESULT(start, end);
    }
    case CB_SETEDITSEL: {
      if (!c.edit) return CB_ERR;
      // The halves are read as signed, so 0xFFFF becomes -1: as the end it selects up to the end
      // of the text, as the start it removes the selection.
      int start = short(LOWORD(lparam)), end = short(HIWORD(lparam));
      SendMessageW(c.edit, EM_SETSEL, WPARAM(start), LPARAM(end));
      return TRUE;
    }
    default: return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT combo_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* c = new combo_state;
    c->self = hwnd;
    // Stored before any other call on the window, because changing the style below sends messages
    // that come back through this procedure and need the state.
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(c));
    // Scroll-bar styles belong to the list, which draws its own bar: the
    // combo box itself has none.
    LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    if (style & (WS_VSCROLL | WS_HSCROLL)) SetWindowLongW(hwnd, GWL_STYLE, style & ~LONG(WS_VSCROLL | WS_HSCROLL));
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  combo_state* c = combo_of(hwnd);
  if (message == WM_NCDESTROY) {
    // The slot is emptied before the state is freed, so combo_of gives null for any later message
    // and combo_proc passes it to the default procedure.
    SetWindowLongPtrW(hwnd, 0, 0);
    delete c;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  if (!c) return DefWindowProcW(hwnd, message, wparam, lparam);
  return proc(hwnd, *c, message, wparam, lparam);
}

combo_state* combo_of(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  // Reading the slot of another class's window would give an unrelated value, so the class is
  // checked first. The class's procedure is compared, not the window's, so a combo box that a
  // program has subclassed still counts.
  if (GetClassLongPtrW(hwnd, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&combo_proc)) return nullptr;
  combo_state* c = stored_state(hwnd);
  return c && c->self == hwnd ? c : nullptr;
}

}  // namespace plat_combo

void plat_register_combobox_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &plat_combo::combo_proc;
  // Room for the one pointer to the state. The structure is reused for the list class below, which
  // therefore has the same slot and also receives double clicks.
  wc.cbWndExtra = sizeof(void*);
  wc.lpszClassName = u"ComboBox";
  plat_register_builtin_class(wc);
  wc.lpfnWndProc = &plat_combo::list_proc;
  wc.lpszClassName = plat_combo::list_class_name;
  plat_register_builtin_class(wc);
}
