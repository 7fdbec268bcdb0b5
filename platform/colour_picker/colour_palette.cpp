// The drop-down palette window: a click on an entry ends its loop with the
// entry, Esc or a click outside with none; the arrow keys move the
// highlight and Enter chooses it.
#include "platform/colour_picker/colour_palette.h"

#include <mutex>
#include <string>

#include "platform/colour_picker/colour_picker.h"
#include "platform/responder/responder.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/input.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"
#include "platform/window/modal_loop.h"

namespace plat_colour_palette {

namespace {

// Lays out, draws and runs the pop-up palette. Drawing, hit testing and entry_rect share the
// rectangles of rect_of, so a change of layout there reaches all three. The run function creates
// the window, hands it a heap-allocated palette_state and blocks in a modal loop; palette_proc
// handles mouse and keys and ends that loop with an entry number. The state lives until
// WM_NCDESTROY, so run must not touch it once the window is destroyed.
constexpr int cell = 18, columns = 8, rows = 5, margin = 4, text_row = 22;

// An empty string means that the row is absent. The highlight, hot, is an entry number: 0 to 39
// for cells, 40 for automatic, 41 for the dialog row, -1 for none.
struct palette_state {
  std::u16string automatic, custom;
  int hot = -1;
};

// Null for messages sent during creation, before run has attached the state, and again after
// WM_NCDESTROY, so callers test it.
palette_state* state_of(HWND hwnd) { return reinterpret_cast<palette_state*>(GetWindowLongPtrW(hwnd, 0)); }

// The grid starts at 4 + 22 + 4 = 30 with an automatic row, and at 4 without one.
int grid_top(const palette_state& s) { return margin + (s.automatic.empty() ? 0 : text_row + margin); }

// Gives the client rectangle of an entry, empty for an absent row or a number out of range. With
// an automatic row, entry 13 is column 5 of row 1: x = 4 + 5 * 18 = 94 and y = 30 + 18 = 48.
RECT rect_of(const palette_state& s, int entry) {
  const int width = columns * cell;
  if (entry == CColourPicker::automatic_entry)
    return s.automatic.empty() ? RECT{} : RECT{margin, margin, margin + width, margin + text_row};
  if (entry == CColourPicker::more_entry) {
    if (s.custom.empty()) return RECT{};
    const int top = grid_top(s) + rows * cell + margin;
    return RECT{margin, top, margin + width, top + text_row};
  }
  if (entry < 0 || entry >= CColourPicker::palette_size) return RECT{};
  const int x = margin + (entry % columns) * cell, y = grid_top(s) + (entry / columns) * cell;
  return RECT{x, y, x + cell, y + cell};
}

// With both text rows the client area is 152 wide and 30 + 90 + 4 + 26 = 150 high.
SIZE client_size(const palette_state& s) {
  int h = grid_top(s) + rows * cell + margin;
  if (!s.custom.empty()) h += text_row + margin;
  return SIZE{columns * cell + 2 * margin, h};
}

// Tries each entry's rectangle in turn. PtInRect leaves out the right and bottom edges, so a
// shared border belongs to one cell only, and empty rectangles match nothing. The margins give -1.
int entry_at(const palette_state& s, POINT p) {
  for (int e = 0; e <= CColourPicker::more_entry; ++e) {
    RECT r = rect_of(s, e);
    if (PtInRect(&r, p)) return e;
  }
  return -1;
}

void paint(HWND hwnd, HDC dc) {
  palette_state* s = state_of(hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  // Covers the whole client area, because WM_ERASEBKGND is answered without erasing.
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  if (!s) return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (int e = 0; e <= CColourPicker::more_entry; ++e) {
    RECT r = rect_of(*s, e);
    if (r.right <= r.left) continue;
    if (e == s->hot) DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
    if (e < CColourPicker::palette_size) {
      RECT swatch{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
      HBRUSH b = CreateSolidBrush(CColourPicker::palette[e]);
      FillRect(dc, &swatch, b);
      DeleteObject(b);
      FrameRect(dc, &swatch, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      const std::u16string& t = e == CColourPicker::automatic_entry ? s->automatic : s->custom;
      if (e != s->hot) DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
      DrawTextW(dc, t.c_str(), int(t.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
  }
  SelectObject(dc, old);
}

// With no highlight, the first key only selects entry 0. Left and right run on across row ends, so
// 7 goes to 8. From 13, up gives 5 and down gives 21; up from 5 reaches the automatic row if there
// is one, and down from 35 (35 + 8 is past 39) reaches the dialog row.
void move_hot(HWND hwnd, palette_state& s, WPARAM vk) {
  int h = s.hot;
  if (h < 0) h = 0;
  else if (h < CColourPicker::palette_size) {
    if (vk == VK_LEFT) h = h > 0 ? h - 1 : h;
    if (vk == VK_RIGHT) h = h + 1 < CColourPicker::palette_size ? h + 1 : h;
    if (vk == VK_UP) h = h >= columns ? h - columns : (s.automatic.empty() ? h : CColourPicker::automatic_entry);
    if (vk == VK_DOWN) h = h + columns < CColourPicker::palette_size ? h + columns : (s.custom.empty() ? h : CColourPicker::more_entry);
  } else if (h == CColourPicker::automatic_entry && vk == VK_DOWN) {
    h = 0;
  } else if (h == CColourPicker::more_entry && vk == VK_UP) {
    // 40 - 8 = 32, the first cell of the last row; the column left earlier is not remembered.
    h = CColourPicker::palette_size - columns;
  }
  s.hot = h;
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT palette_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  palette_state* s = state_of(hwnd);
  switch (message) {
    case WM_NCDESTROY:
      // Cleared before the delete so that state_of cannot return a dangling pointer.
      SetWindowLongPtrW(hwnd, 0, 0);
      delete s;
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s) {
        const int e = entry_at(*s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        if (e != s->hot) s->hot = e, InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_LBUTTONUP:
      // A release on a margin gives -1, which ends the loop with nothing chosen.
      if (s) plat_modal_end(hwnd, entry_at(*s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}));
      return 0;
    case WM_KEYDOWN:
      if (!s) return 0;
      if (wparam == VK_ESCAPE) plat_modal_end(hwnd, -1);
      else if (wparam == VK_RETURN) plat_modal_end(hwnd, s->hot);
      else move_hot(hwnd, *s, wparam);
      return 0;
    // Asks for the arrows, Enter and Esc as key messages instead of leaving them to dialog
    // navigation.
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void register_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = palette_proc;
    wc.cbWndExtra = 4;
    wc.lpszClassName = class_name;
    RegisterClassExW(&wc);
  });
}

}  // namespace

RECT entry_rect(HWND palette, int entry) {
  palette_state* s = state_of(palette);
  return s ? rect_of(*s, entry) : RECT{};
}

int run(HWND button, const char16_t* automatic_text, const char16_t* custom_text, int current) {
  register_once();
  auto* s = new palette_state;
  s->automatic = automatic_text ? automatic_text : u"";
  s->custom = custom_text ? custom_text : u"";
  s->hot = current;
  RECT b;
  GetWindowRect(button, &b);
  const SIZE size = client_size(*s);
  RECT frame{0, 0, size.cx, size.cy};
  // Grows the client size by the border. The left and top of the frame may turn negative, so the
  // size is taken from differences.
  AdjustWindowRectEx(&frame, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
  HWND palette = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, class_name, u"Colours", WS_POPUP | WS_BORDER,
                                 b.left, b.bottom, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                 nullptr, nullptr, nullptr);
  if (!palette) {
    // The state is not attached yet, so no window message would free it.
    delete s;
    return -1;
  }
  SetWindowLongPtrW(palette, 0, reinterpret_cast<LONG_PTR>(s));
  plat_modal loop;
  loop.window = palette;
  loop.kind = PLAT_UI_DROPDOWN;
  loop.default_result = -1;
  loop.text = u"colour picker";
  // Reports an entry's rectangle in screen coordinates, mapping the RECT as two points.
  loop.choice_rect = [palette](INT_PTR entry) {
    RECT r = entry_rect(palette, int(entry));
    MapWindowPoints(palette, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  plat_modal_enter(loop);
  ShowWindow(palette, SW_SHOW);
  SetFocus(palette);
  const INT_PTR result = plat_modal_run(loop);
  plat_responder_loop_ended(loop);
  // The window may already have been destroyed while the loop ran.
  if (IsWindow(palette)) DestroyWindow(palette);
  return result >= 0 && result <= CColourPicker::more_entry ? int(result) : -1;
}

}  // namespace plat_colour_palette
