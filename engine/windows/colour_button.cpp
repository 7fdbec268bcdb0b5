// The colour button and its palette popup. The button keeps its colour and
// flags in its window words; pressing and releasing it over itself opens
// the popup, which runs its own loop until a cell is released, the mouse is
// released elsewhere, or the popup loses the focus.
#include "engine/windows/colour_button.h"

#include "engine/foundation/engine_state.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/local_loop.h"
#include "engine/windows/tooltip.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

namespace {

// Lets the user pick a colour from a grid and stores it in the button's window. colorbutton_proc
// tracks the press; a release with the pressed flag set calls colour_palette_popup, which fills
// the shared palette state, creates the popup and runs a nested message loop. Meanwhile
// coloring_proc handles the popup's mouse and focus messages and ends the loop through
// end_palette. The popup routine turns the answer into a colour, and the button stores it and
// notifies its parent. Since palette is a single shared state, a second popup is refused while one
// runs.
constexpr int WORD_COLOUR = 0;
// The colour takes 4 bytes, so the flags word follows at 4 and the window class must reserve at
// least 6 extra bytes.
constexpr int WORD_FLAGS = 4;
// The pitch is the cell plus a gap of 2. Eight columns give 2 + 8 * 20 = 162 and eight rows 2 + 8
// * 14 = 114, the popup's fixed size, so change these together.
constexpr int CELL_W = 18, CELL_H = 12, PITCH_X = 20, PITCH_Y = 14, ORIGIN = 2, COLUMNS = 8;
constexpr const char* PALETTE_LOOP_KIND = "colour palette";

// Row by row, eight cells to a row, each as 0x00BBGGRR: 0x0000FF is red. Some colours occur more
// than once.
constexpr COLORREF PALETTE[PALETTE_CELLS] = {
    COLORREF_NONE, 0xFFFFFF, 0xC0C0C0, 0xA0A0A0, 0x808080, 0x5C5C5C, 0x404040, 0x000000,
    0x000000,    0x004080, 0x004040, 0x004000, 0x804000, 0x800000, 0x804040, 0x404040,
    0x000080,    0x0080FF, 0x008080, 0x008000, 0x808040, 0xFF0000, 0xC08080, 0x808080,
    0x0000FF,    0x00A0FF, 0x00C080, 0x62A040, 0xC0C000, 0xFF8000, 0x800080, 0xA0A0A0,
    0xFF00FF,    0x00C0FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFC000, 0x400080, 0xC0C0C0,
    0xC080FF,    0x80C0FF, 0x80FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC080, 0xC080C0, 0xFFFFFF,
    0xC0C0C0,    0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0,
    0xC0C0C0,    0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0,
};

// The popup's state while it runs (one at a time).
struct palette_state {
  uint16_t flags = 0;
  // The shift by one lets cell 0 have a sign: 1 is cell 0 pressed, -1 the same cell with the mouse
  // off it.
  int current = 0;  // 0 none; n > 0 cell n-1 pressed; n < 0 cell -n-1 pressed, the mouse left it
  HWND popup = nullptr;  // while the popup's loop runs
};
palette_state palette;

COLORREF button_colour(HWND hwnd) { return COLORREF(GetWindowLongW(hwnd, WORD_COLOUR)); }
uint16_t button_flags(HWND hwnd) { return GetWindowWord(hwnd, WORD_FLAGS); }
void set_button_flags(HWND hwnd, uint16_t flags) { SetWindowWord(hwnd, WORD_FLAGS, flags); }

// One swatch or "-" as a button face.
void draw_swatch(HDC dc, const RECT& r, COLORREF colour, uint16_t flags, bool pressed) {
  button_face face{};
  // Mode 1 sets colours but fills nothing, so the background shows round a "-" caption.
  face.paint_mode = 1;
  if (colour == COLORREF_NONE && (flags & COLOUR_NONE_ALLOWED)) {
    face.content_kind = 1;
    face.caption = "-";
  } else {
    face.content_kind = 6;
    // Where none is not allowed, it is shown as black.
    COLORREF shown = colour == COLORREF_NONE ? 0 : colour;
    face.colour_or_source = (flags & COLOUR_NEAREST) ? GetNearestColor(dc, shown) : shown;
  }
  draw_button_face(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, pressed ? 1 : 0, &face, 0);
}

RECT cell_rect(int cell) {
  const int x = ORIGIN + (cell % COLUMNS) * PITCH_X, y = ORIGIN + (cell / COLUMNS) * PITCH_Y;
  return RECT{x, y, x + CELL_W, y + CELL_H};
}

// Paints a cell again at once as the palette's state has it, from the
// popup's background: a face drawn over the other face ("-" raised over
// "-" pressed) would keep parts of both.
void redraw_cell(HWND popup, int cell) {
  RECT r = cell_rect(cell);
  InvalidateRect(popup, &r, TRUE);
  UpdateWindow(popup);
}

// The popup's answer: the cell + 1, or 0 for none.
void end_palette(int result) {
  if (palette.popup) end_local_loop(palette.popup, result);
}

// The halves are signed, because captured mouse positions can lie left of or above the window:
// 0xFFFB is -5.
POINT point_of(LPARAM lparam) { return POINT{short(LOWORD(lparam)), short(HIWORD(lparam))}; }

}  // namespace

COLORREF palette_colour(int cell) { return cell >= 0 && cell < PALETTE_CELLS ? PALETTE[cell] : COLORREF_NONE; }

int palette_cell_at(int x, int y) {
  // Tested first because division rounds towards zero: x = 1 would otherwise give column 0.
  if (x < ORIGIN || y < ORIGIN) return -1;
  const int column = (x - ORIGIN) / PITCH_X, row = (y - ORIGIN) / PITCH_Y;
  if (column >= COLUMNS || row >= PALETTE_CELLS / COLUMNS) return -1;
  // Rejects the gaps: (45, 20) is column 2, row 1, so cell 10, while x = 21 leaves remainder 19
  // and hits nothing.
  if ((x - ORIGIN) % PITCH_X >= CELL_W || (y - ORIGIN) % PITCH_Y >= CELL_H) return -1;
  return row * COLUMNS + column;
}

POINT palette_position(int x, int y, int height, bool above) {
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  POINT at{x, y + height};
  // On a screen 1920 wide, x = 1850 would end at 2012, so the popup moves left to 1758.
  if (at.x + PALETTE_WIDTH > screen_w) at.x = screen_w - PALETTE_WIDTH;
  if (above || at.y + PALETTE_HEIGHT > screen_h) at.y = y - PALETTE_HEIGHT;
  return at;
}

LRESULT coloring_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      for (int cell = 0; cell < PALETTE_CELLS; ++cell)
        draw_swatch(dc, cell_rect(cell), palette_colour(cell), palette.flags, palette.current == cell + 1);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      SetCapture(hwnd);
      const POINT p = point_of(lparam);
      const int cell = palette_cell_at(p.x, p.y);
      if (cell >= 0) {
        const int before = palette.current;
        // Set before the redraws, since painting reads it to decide which cell is pressed.
        palette.current = cell + 1;
        if (before > 0) redraw_cell(hwnd, before - 1);
        redraw_cell(hwnd, cell);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!(wparam & MK_LBUTTON) || palette.current == 0) return 0;
      const POINT p = point_of(lparam);
      // Both 5 and -5 give cell 4. Only this cell is tracked: dragging on to another one does not
      // choose it.
      const int cell = palette.current > 0 ? palette.current - 1 : -palette.current - 1;
      const bool inside = palette_cell_at(p.x, p.y) == cell;
      if (palette.current > 0 && !inside) {
        palette.current = -(cell + 1);
        redraw_cell(hwnd, cell);
      } else if (palette.current < 0 && inside) {
        palette.current = cell + 1;
        redraw_cell(hwnd, cell);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      ReleaseCapture();
      if (palette.current > 0) {
        // Released: the cell is drawn raised, and stays so if the popup
        // paints again before it goes.
        const int cell = palette.current - 1;
        palette.current = -(cell + 1);
        redraw_cell(hwnd, cell);
        end_palette(cell + 1);
      } else {
        end_palette(0);
      }
      return 0;
    }
    case WM_KILLFOCUS:
      if (GetCapture() == hwnd) ReleaseCapture();
      end_palette(0);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

int colour_palette_popup(HWND button, int x, int y, int height, int above, uint16_t flags, COLORREF colour) {
  if (palette.popup) return -2;  // one popup at a time
  palette.flags = flags;
  palette.current = 0;
  if ((flags & COLOUR_NONE_ALLOWED) && colour == COLORREF_NONE) {
    palette.current = 1;
  } else {
    // The first match wins: white is in cells 1 and 47, and cell 1 is marked.
    for (int cell = 0; cell < PALETTE_CELLS && !palette.current; ++cell)
      if (PALETTE[cell] == colour && colour != COLORREF_NONE) palette.current = cell + 1;
  }
  const POINT at = palette_position(x, y, height, above != 0);
  HWND popup = CreateWindowExW(0, u"Trevik_color", nullptr, WS_POPUP | WS_BORDER, at.x, at.y, PALETTE_WIDTH,
                               PALETTE_HEIGHT, engine_main_window, nullptr, nullptr, nullptr);
  if (!popup) return -2;
  // end_palette needs this handle to end the loop, so it is set before the loop starts.
  palette.popup = popup;
  ++engine_call_nesting;
  const int32_t picked = run_local_loop(popup, 0, PALETTE_LOOP_KIND, [popup] {
    ShowWindow(popup, SW_SHOW);
    SetFocus(popup);
    BringWindowToTop(popup);
    SetCapture(popup);
  });
  --engine_call_nesting;
  // Cleared before the window is hidden and destroyed, so a WM_KILLFOCUS caused by that finds no
  // loop to end.
  palette.popup = nullptr;
  if (GetCapture() == popup) ReleaseCapture();
  ShowWindow(popup, SW_HIDE);
  DestroyWindow(popup);
  (void)button;
  if (picked <= 0 || picked > PALETTE_CELLS) return -2;
  const int cell = int(picked) - 1;
  // None as an int is -1, which stays distinct from the -2 of nothing picked.
  if (cell == 0) return (flags & COLOUR_NONE_ALLOWED) ? int(COLORREF_NONE) : 0;
  return int(PALETTE[cell]);
}

LRESULT colorbutton_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client;
      GetClientRect(hwnd, &client);
      const uint16_t flags = button_flags(hwnd);
      draw_swatch(dc, client, button_colour(hwnd), flags, flags & COLOUR_PRESSED);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case CBM_SET_COLOUR:
      SetWindowLongW(hwnd, WORD_COLOUR, LONG(lparam));
      // A zero wParam keeps the flags, so they cannot be cleared to 0 this way.
      if (wparam) set_button_flags(hwnd, uint16_t(wparam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case CBM_GET_COLOUR:
      return LRESULT(LONG(button_colour(hwnd)));
    case WM_LBUTTONDOWN:
      set_button_flags(hwnd, button_flags(hwnd) | COLOUR_PRESSED);
      InvalidateRect(hwnd, nullptr, TRUE);
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE: {
      if (!(wparam & MK_LBUTTON) || GetCapture() != hwnd) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      const POINT p = point_of(lparam);
      const bool inside = PtInRect(&client, p);
      const uint16_t flags = button_flags(hwnd);
      if (!inside && (flags & COLOUR_PRESSED)) {
        set_button_flags(hwnd, flags & ~COLOUR_PRESSED);
        InvalidateRect(hwnd, nullptr, TRUE);
      } else if (inside && !(flags & COLOUR_PRESSED)) {
        set_button_flags(hwnd, flags | COLOUR_PRESSED);
        InvalidateRect(hwnd, nullptr, TRUE);
        SetCapture(hwnd);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (GetCapture() == hwnd) ReleaseCapture();
      const uint16_t flags = button_flags(hwnd);
      // Dragging off the button cleared the flag, so a release out there opens nothing.
      if (!(flags & COLOUR_PRESSED)) return 0;
      RECT r;
      GetWindowRect(hwnd, &r);
      const int picked = colour_palette_popup(hwnd, r.left, r.top, r.bottom - r.top, 0, flags, button_colour(hwnd));
      // The popup's loop ran in the meantime, and the button may have been destroyed during it.
      if (!IsWindow(hwnd)) return 0;
      if (picked != -2) SetWindowLongW(hwnd, WORD_COLOUR, LONG(picked));
      set_button_flags(hwnd, button_flags(hwnd) & ~COLOUR_PRESSED);
      HWND parent = GetParent(hwnd);
      const int id = GetDlgCtrlID(hwnd);
      // Sent even when nothing was picked. The parent's handler may destroy the button, hence the
      // test after it.
      if (parent) SendMessageW(parent, WM_COMMAND, WPARAM(id), reinterpret_cast<LPARAM>(hwnd));
      if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}
