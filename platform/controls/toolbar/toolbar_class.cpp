// The "ToolbarWindow32" class: a row of buttons drawn from an image list. A
// click (press and release on an enabled button) sends WM_COMMAND with the
// button's command id to the parent; check buttons toggle, and a check group
// keeps one button checked. Flat toolbars draw a button's edge only while it
// is hot, pressed or checked.
#include <algorithm>
#include <vector>

#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"
#include "platform/win32/toolbar.h"
#include "platform/window/classes.h"

namespace {

// Keeps a row of buttons per window and turns window messages into changes of it, after which a
// repaint draws the row afresh. Positions are not stored: button_rect works them out, and painting
// and hit testing both use it, so they agree. A mouse press marks a button and takes the capture,
// moves update its pressed look, and release ends the press and sends the command. Some messages
// name a button by index and others by command id, which index_of translates.
constexpr int separator_width = 8;

// The image list is borrowed: replacing it hands the old handle back to the caller and destroys
// nothing.
struct state {
  std::vector<TBBUTTON> buttons;
  SIZE button{24, 22};
  SIZE bitmap{16, 15};
  HIMAGELIST images = nullptr;
  // Index of the button, or -1. It stays set while the pointer is dragged off the button, though
  // TBSTATE_PRESSED is then cleared.
  int pressed = -1;  // held by the mouse
  int hot = -1;
};

state* state_of(HWND hwnd) { return plat_control_state<state>(hwnd); }

// Adds up the widths of the visible entries before index, which must be valid. For button,
// separator, button, button, index 3 starts at 24 + 8 + 24 = 56 and gives {56, 0, 80, 22}. A
// hidden entry gets an empty rectangle.
RECT button_rect(const state& s, int index) {
  int x = 0;
  for (int i = 0; i < index; ++i) {
    const TBBUTTON& b = s.buttons[size_t(i)];
    if (b.fsState & TBSTATE_HIDDEN) continue;
    x += (b.fsStyle & TBSTYLE_SEP) ? separator_width : s.button.cx;
  }
  const TBBUTTON& b = s.buttons[size_t(index)];
  if (b.fsState & TBSTATE_HIDDEN) return RECT{x, 0, x, 0};
  const int w = (b.fsStyle & TBSTYLE_SEP) ? separator_width : s.button.cx;
  return RECT{x, 0, x + w, s.button.cy};
}

// Hidden buttons have empty rectangles and cannot match. A separator does match, so callers that
// need a button must test for it.
int hit(const state& s, POINT p) {
  for (int i = 0; i < int(s.buttons.size()); ++i) {
    RECT r = button_rect(s, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// Separators are passed over, so their ids cannot shadow a button's. With duplicate ids the first
// button wins.
int index_of(const state& s, int command) {
  for (int i = 0; i < int(s.buttons.size()); ++i)
    if (!(s.buttons[size_t(i)].fsStyle & TBSTYLE_SEP) && s.buttons[size_t(i)].idCommand == command) return i;
  return -1;
}

// Checking a group button clears its neighbours in both directions, up to the first entry without
// TBSTYLE_GROUP, so a separator splits two groups. Unchecking touches just this button and can
// leave a group with none checked.
void set_checked(state& s, int index, bool on) {
  TBBUTTON& b = s.buttons[size_t(index)];
  if (on && (b.fsStyle & TBSTYLE_GROUP)) {
    // The other buttons of its group (the run of group buttons around it).
    for (int i = index - 1; i >= 0 && (s.buttons[size_t(i)].fsStyle & TBSTYLE_GROUP); --i)
      s.buttons[size_t(i)].fsState &= BYTE(~TBSTATE_CHECKED);
    for (size_t i = size_t(index) + 1; i < s.buttons.size() && (s.buttons[i].fsStyle & TBSTYLE_GROUP); ++i)
      s.buttons[i].fsState &= BYTE(~TBSTATE_CHECKED);
  }
  if (on) b.fsState |= TBSTATE_CHECKED;
  else b.fsState &= BYTE(~TBSTATE_CHECKED);
}

void paint(HWND hwnd, HDC dc) {
  state* s = state_of(hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  const DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
  if (!(style & TBSTYLE_TRANSPARENT)) FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  if (!s) return;
  const bool flat = (style & TBSTYLE_FLAT) != 0;
  for (int i = 0; i < int(s->buttons.size()); ++i) {
    const TBBUTTON& b = s->buttons[size_t(i)];
    RECT r = button_rect(*s, i);
    if (r.right <= r.left) continue;
    if (b.fsStyle & TBSTYLE_SEP) {
      if (flat) {
        // A two-pixel strip in the middle: a separator from 24 to 32 gets its line at 27 to 29.
        RECT line{(r.left + r.right) / 2 - 1, r.top + 2, (r.left + r.right) / 2 + 1, r.bottom - 2};
        DrawEdge(dc, &line, EDGE_ETCHED, BF_LEFT);
      }
      continue;
    }
    const bool enabled = (b.fsState & TBSTATE_ENABLED) != 0;
    const bool down = (b.fsState & (TBSTATE_PRESSED | TBSTATE_CHECKED)) != 0;
    // A checked button at rest gets a light face, inset by one pixel to leave room for the edge.
    if (b.fsState & TBSTATE_CHECKED && !(b.fsState & TBSTATE_PRESSED)) {
      RECT inner = r;
      InflateRect(&inner, -1, -1);
      FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    }
    if (down) {
      RECT e = r;
      DrawEdge(dc, &e, flat ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
    } else if (!flat || (i == s->hot && enabled)) {
      RECT e = r;
      DrawEdge(dc, &e, flat ? BDR_RAISEDINNER : EDGE_RAISED, BF_RECT);
    }
    if (s->images && b.iBitmap >= 0) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s->images, &cx, &cy);
      // Centres the picture and moves it one pixel right and down when the button is down: a 16
      // pixel picture in a 24 pixel button starts at 4, or 5 when down.
      const int x = r.left + (r.right - r.left - cx) / 2 + (down ? 1 : 0);
      const int y = r.top + (r.bottom - r.top - cy) / 2 + (down ? 1 : 0);
      ImageList_Draw(s->images, b.iBitmap, dc, x, y, enabled ? ILD_TRANSPARENT : ILD_TRANSPARENT | ILD_BLEND50);
    }
  }
}

// Ends a press, both for the button coming up and for lost capture, where notify is false and no
// command goes out.
void release(HWND hwnd, POINT p, bool notify) {
  state* s = state_of(hwnd);
  if (!s || s->pressed < 0) return;
  const int index = s->pressed;
  // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back here; the nested
  // call then finds no press and returns.
  s->pressed = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  if (index >= int(s->buttons.size())) return;
  TBBUTTON& b = s->buttons[size_t(index)];
  b.fsState &= BYTE(~TBSTATE_PRESSED);
  InvalidateRect(hwnd, nullptr, TRUE);
  // Letting go anywhere but on the pressed button cancels the click.
  if (!notify || hit(*s, p) != index) return;
  // A plain check button flips, while a group button is always set, so clicking a checked one
  // leaves it checked.
  if (b.fsStyle & TBSTYLE_CHECK) set_checked(*s, index, !(b.fsState & TBSTATE_CHECKED) || (b.fsStyle & TBSTYLE_GROUP));
  // The id is read first because the parent may change the buttons while handling the command; the
  // state is not touched after the send.
  const int command = b.idCommand;
  if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), LPARAM(hwnd));
}

void autosize(HWND hwnd, const state& s) {
  const DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
  if (style & CCS_NORESIZE) return;
  HWND parent = GetParent(hwnd);
  RECT pc{};
  if (parent) GetClientRect(parent, &pc);
  // Default buttons give 22 + 2 = 24 pixels, or 22 without the divider.
  const int height = s.button.cy + ((style & CCS_NODIVIDER) ? 0 : 2);
  if (style & CCS_NOPARENTALIGN) {
    SetWindowPos(hwnd, nullptr, 0, 0, pc.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(hwnd, nullptr, 0, 0, pc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

LRESULT toolbar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (plat_control_state_lifetime<state>(hwnd, message)) return DefWindowProcW(hwnd, message, wparam, lparam);
  state* s = state_of(hwnd);
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  // The pointer is into the vector, so it does not outlive an insertion or removal.
  auto button_at = [&](WPARAM w) -> TBBUTTON* {
    const int i = index_of(*s, int(w));
    return i < 0 ? nullptr : &s->buttons[size_t(i)];
  };
  // Sets or clears one state bit of the button whose command id is in wParam; FALSE means no such
  // button.
  auto flag = [&](BYTE bit, bool on) {
    TBBUTTON* b = button_at(wparam);
    if (!b) return FALSE;
    if (on) b->fsState |= bit;
    else b->fsState &= BYTE(~bit);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
  };
  switch (message) {
    case WM_ERASEBKGND:
      // paint fills the background itself, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
      return plat_control_paint(hwnd, wparam, [&](HDC dc) { paint(hwnd, dc); });
    case WM_LBUTTONDOWN:
    // CS_DBLCLKS turns the second of two quick presses into this message; treating it as a press
    // keeps fast clicking from losing clicks.
    case WM_LBUTTONDBLCLK: {
      const int i = hit(*s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (i < 0) return 0;
      TBBUTTON& b = s->buttons[size_t(i)];
      if ((b.fsStyle & TBSTYLE_SEP) || !(b.fsState & TBSTATE_ENABLED)) return 0;
      b.fsState |= TBSTATE_PRESSED;
      s->pressed = i;
      // With the capture, moves and the release arrive even when the pointer is outside the
      // toolbar.
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const int i = hit(*s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (i != s->hot) s->hot = i, InvalidateRect(hwnd, nullptr, TRUE);
      if (s->pressed >= 0) {
        TBBUTTON& b = s->buttons[size_t(s->pressed)];
        // Dragging off the held button lifts it and dragging back presses it again; the press
        // itself goes on until release.
        const bool over = i == s->pressed;
        if (over != ((b.fsState & TBSTATE_PRESSED) != 0)) {
          b.fsState ^= TBSTATE_PRESSED;
          InvalidateRect(hwnd, nullptr, TRUE);
        }
      }
      return 0;
    }
    case WM_LBUTTONUP:
      release(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, true);
      return 0;
    case WM_CAPTURECHANGED:
      // Capture passing to this same window is no loss and leaves the press alone.
      if (HWND(lparam) != hwnd) release(hwnd, POINT{-1, -1}, false);
      return 0;

    case TB_BUTTONSTRUCTSIZE:
      return 0;
    case TB_ADDBUTTONSW:
    case TB_INSERTBUTTONW: {
      const auto* given = reinterpret_cast<const TBBUTTON*>(lparam);
      if (!given) return FALSE;
      if (message == TB_ADDBUTTONSW) {
        // wParam is the count, capped at 4096, and lParam must point to at least that many
        // records.
        s->buttons.insert(s->buttons.end(), given, given + std::min<WPARAM>(wparam, 4096));
      } else {
        // An index past the end appends.
        const size_t at = std::min<size_t>(wparam, s->buttons.size());
        s->buttons.insert(s->buttons.begin() + ptrdiff_t(at), *given);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_DELETEBUTTON:
      if (wparam >= s->buttons.size()) return FALSE;
      s->buttons.erase(s->buttons.begin() + ptrdiff_t(wparam));
      // Later buttons have moved down by one, so remembered indices could name the wrong button.
      s->pressed = s->hot = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TB_BUTTONCOUNT:
      return LRESULT(s->buttons.size());
    case TB_GETBUTTON:
      if (wparam >= s->buttons.size() || !lparam) return FALSE;
      *reinterpret_cast<TBBUTTON*>(lparam) = s->buttons[wparam];
      return TRUE;
    case TB_COMMANDTOINDEX:
      return index_of(*s, int(wparam));
    case TB_GETITEMRECT:
      if (wparam >= s->buttons.size() || !lparam) return FALSE;
      *reinterpret_cast<RECT*>(lparam) = button_rect(*s, int(wparam));
      return TRUE;
    case TB_ENABLEBUTTON:
      return flag(TBSTATE_ENABLED, LOWORD(lparam) != 0);
    case TB_PRESSBUTTON:
      return flag(TBSTATE_PRESSED, LOWORD(lparam) != 0);
    case TB_HIDEBUTTON:
      return flag(TBSTATE_HIDDEN, LOWORD(lparam) != 0);
    case TB_CHECKBUTTON: {
      const int i = index_of(*s, int(wparam));
      if (i < 0) return FALSE;
      // Goes through set_checked rather than flag, so that checking a group button clears the
      // others.
      set_checked(*s, i, LOWORD(lparam) != 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_ISBUTTONENABLED:
    case TB_ISBUTTONCHECKED:
    case TB_ISBUTTONPRESSED: {
      const TBBUTTON* b = button_at(wparam);
      if (!b) return -1;
      const BYTE bit = message == TB_ISBUTTONENABLED ? TBSTATE_ENABLED
                       : message == TB_ISBUTTONCHECKED ? TBSTATE_CHECKED
                                                       : TBSTATE_PRESSED;
      return (b->fsState & bit) ? TRUE : FALSE;
    }
    case TB_SETSTATE: {
      TBBUTTON* b = button_at(wparam);
      if (!b) return FALSE;
      // Replaces all state bits at once and, unlike TB_CHECKBUTTON, leaves the rest of a group as
      // it was.
      b->fsState = BYTE(LOWORD(lparam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TB_GETSTATE: {
      const TBBUTTON* b = button_at(wparam);
      return b ? LRESULT(b->fsState) : -1;
    }
    case TB_SETBUTTONSIZE:
      // At least one pixel each way, since a zero width would make buttons look hidden to paint
      // and hit.
      s->button = SIZE{std::max<int>(1, LOWORD(lparam)), std::max<int>(1, HIWORD(lparam))};
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TB_SETBITMAPSIZE:
      s->bitmap = SIZE{LOWORD(lparam), HIWORD(lparam)};
      return TRUE;
    case TB_AUTOSIZE:
      autosize(hwnd, *s);
      return 0;
    case TB_SETIMAGELIST: {
      HIMAGELIST old = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lparam);
      // Passing null takes the pictures away and keeps the last bitmap size.
      if (s->images) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s->images, &cx, &cy);
        s->bitmap = SIZE{cx, cy};
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return LRESULT(old);
    }
    case TB_GETIMAGELIST:
      return LRESULT(s->images);
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void plat_register_toolbar_class() {
  // Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK.
  plat_register_control_class(TOOLBARCLASSNAMEW, toolbar_proc, CS_DBLCLKS);
}
