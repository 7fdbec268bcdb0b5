// The "msctls_progress32" class: a bar filled in proportion to a position in
// a 32-bit range, in blocks (or smooth with PBS_SMOOTH), horizontal or
// vertical (filled from the bottom). It never notifies.
#include <algorithm>
#include <cstdint>

#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/image_list.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"
#include "platform/win32/progress.h"
#include "platform/window/classes.h"

namespace {

// Keeps a range, a position, a step and two colours for each window and turns them into a filled
// bar when the window paints. progress_proc looks the state up once per message and leaves early
// without it, so its handlers can use it freely. A handler that changes what is shown only
// invalidates the window; paint later draws from the same state. The position stays within the
// range because each message that moves it or the limits either clamps it or sends it to one end.
struct state {
  int min = 0, max = 100, pos = 0, step = 10;
  COLORREF bar = CLR_DEFAULT, background = CLR_DEFAULT;
};

state* state_of(HWND hwnd) { return plat_control_state<state>(hwnd); }

// Takes 64 bits so that a sum past the int range is cut back before it is narrowed: with limits 0
// and 30, 100 becomes 30.
int clamp(const state& s, int64_t v) { return int(std::max<int64_t>(s.min, std::min<int64_t>(s.max, v))); }

// CLR_DEFAULT selects the system brush, which is shared and not deleted; a colour of its own needs
// a brush that lives only for this call.
void fill(HDC dc, const RECT& r, COLORREF colour, int fallback) {
  if (colour == CLR_DEFAULT) {
    FillRect(dc, &r, GetSysColorBrush(fallback));
    return;
  }
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void paint(HWND hwnd, HDC dc) {
  state* s = state_of(hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  RECT inner = c;
  // With WS_BORDER the window frame already supplies the edge. Otherwise BF_ADJUST shrinks `inner`
  // by the edge drawn here, so that the fills below do not cover it.
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_BORDER)) {
    DrawEdge(dc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  fill(dc, inner, s ? s->background : CLR_DEFAULT, COLOR_BTNFACE);
  // An empty range would divide by zero below, so it shows the background alone.
  if (!s || s->max <= s->min) return;
  const DWORD style = DWORD(GetWindowLongW(hwnd, GWL_STYLE));
  const bool vertical = (style & PBS_VERTICAL) != 0;
  InflateRect(&inner, -1, -1);
  const int length = vertical ? inner.bottom - inner.top : inner.right - inner.left;
  const int across = vertical ? inner.right - inner.left : inner.bottom - inner.top;
  if (length <= 0 || across <= 0) return;
  // Both differences and the product are 64-bit, as a wide range overflows int. For 5000000 in 0
  // to 10000000 over 48 pixels this gives 24; fractions are dropped.
  const int filled = int((int64_t(s->pos) - s->min) * length / (int64_t(s->max) - s->min));
  auto piece = [&](int from, int to) {
    // `from` and `to` count from the bottom edge when vertical, so the rectangle's top comes from
    // `to`.
    RECT r = vertical ? RECT{inner.left, inner.bottom - to, inner.right, inner.bottom - from}
                      : RECT{inner.left + from, inner.top, inner.left + to, inner.bottom};
    fill(dc, r, s->bar, COLOR_HIGHLIGHT);
  };
  if (style & PBS_SMOOTH) {
    if (filled > 0) piece(0, filled);
    return;
  }
  // Blocks two thirds as long as the bar is thick, two pixels apart; a
  // block is drawn once the position reaches into it.
  const int block = std::max(2, across * 2 / 3), gap = 2;
  // A thickness of 8 gives blocks of 5 starting at 0, 7 and 14. With `filled` at 8 the second
  // block is drawn whole, from 7 to 12; only the end of the bar cuts a block short.
  for (int at = 0; at < filled; at += block + gap) piece(at, std::min(at + block, length));
}

LRESULT progress_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (plat_control_state_lifetime<state>(hwnd, message)) return DefWindowProcW(hwnd, message, wparam, lparam);
  state* s = state_of(hwnd);
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  auto changed = [&] { InvalidateRect(hwnd, nullptr, FALSE); };
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the erasing as done: paint covers the whole client area itself, and erasing first
      // would flicker.
      return 1;
    case WM_PAINT:
      return plat_control_paint(hwnd, wparam, [&](HDC dc) { paint(hwnd, dc); });
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // Must be built before the limits are overwritten. The minimum goes in the low word and the
      // maximum in the high word, so limits wider than 16 bits lose their upper bits here.
      const LRESULT old = LRESULT(DWORD(MAKELONG(WORD(s->min), WORD(s->max))));
      if (message == PBM_SETRANGE) {
        s->min = int(LOWORD(lparam));
        s->max = int(HIWORD(lparam));
      } else {
        s->min = int(wparam);
        s->max = int(lparam);
      }
      // A reversed range becomes empty at its minimum, which keeps min <= max for clamp.
      if (s->max < s->min) s->max = s->min;
      s->pos = clamp(*s, s->pos);
      changed();
      return old;
    }
    case PBM_GETRANGE: {
      // The structure is optional; the return value carries one limit either way, the minimum when
      // `wparam` is nonzero.
      if (auto* r = reinterpret_cast<PBRANGE*>(lparam)) *r = PBRANGE{s->min, s->max};
      return wparam ? s->min : s->max;
    }
    case PBM_SETPOS: {
      const int old = s->pos;
      s->pos = clamp(*s, int(wparam));
      changed();
      return old;
    }
    case PBM_DELTAPOS: {
      const int old = s->pos;
      s->pos = clamp(*s, int64_t(s->pos) + int(wparam));
      changed();
      return old;
    }
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETSTEP: {
      const int old = s->step;
      // The step is kept as given, and a negative one makes PBM_STEPIT move backwards.
      s->step = int(wparam);
      return old;
    }
    case PBM_STEPIT: {
      const int old = s->pos;
      const int64_t next = int64_t(s->pos) + s->step;
      // Past either end it starts again from the other.
      s->pos = next > s->max ? s->min : next < s->min ? s->max : int(next);
      changed();
      return old;
    }
    case PBM_SETBARCOLOR: {
      const COLORREF old = s->bar;
      s->bar = COLORREF(lparam);
      changed();
      return LRESULT(old);
    }
    case CCM_SETBKCOLOR: {
      const COLORREF old = s->background;
      s->background = COLORREF(lparam);
      changed();
      return LRESULT(old);
    }
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void plat_register_progress_class() {
  plat_register_control_class(PROGRESS_CLASSW, progress_proc, 0);
}
