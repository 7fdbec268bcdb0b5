#pragma once
// The services shared by the scroll-bar functions, the "ScrollBar" control
// and the window core (which draws and tracks a window's own bars from
// DefWindowProcW). Each takes the window lock itself; call without it.
#include "platform/controls/scrollbar/scroll_layout.h"

namespace plat_scroll {

// The state of a bar (SB_HORZ, SB_VERT, or SB_CTL of a "ScrollBar"
// control); false for a bad window or bar.
bool get_state(HWND hwnd, int bar, plat_scroll_bar_state* out);
// The core of SetScrollInfo: returns the new position (0 on failure).
int set_info(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw);
BOOL get_info(HWND hwnd, int bar, SCROLLINFO* info);
// Sets the disabled arrows (ESB_*); false when nothing changed.
bool enable_arrows(HWND hwnd, int bar, UINT arrows);
// The thumb being dragged shows at `track_pos` (tracking false: at the
// position again).
void set_tracking(HWND hwnd, int bar, bool tracking, int track_pos);

// Whether the control is vertical (SBS_VERT), or the bar is SB_VERT.
bool is_vertical(HWND hwnd, int bar);
// The bar's rectangle in screen coordinates; false when the window has no
// such bar showing.
bool bar_screen_rect(HWND hwnd, int bar, RECT* out);
// The layout of a bar in screen coordinates.
bool screen_layout(HWND hwnd, int bar, layout* out, plat_scroll_bar_state* state);

// Drawing: a window's own bars (and the corner between them) into a
// context on its whole window; a control into its client context; one bar
// at once wherever it is (after a change).
void paint_window_bars(HWND hwnd, HDC window_dc);
void paint_control(HWND hwnd, HDC dc);
void redraw(HWND hwnd, int bar);

// Mouse tracking: a press on a bar at a screen point; the part held down
// (none when the bar is not being tracked).
void track_press(HWND hwnd, int bar, POINT screen);
part pressed_part(HWND hwnd, int bar);
// The rest of the press, for the window holding the capture (the control,
// or the private tracker window of a window's own bars).
void track_move(POINT screen);
void track_release(POINT screen);
void track_timer();
void track_cancel();
bool tracking_window(HWND capture);

// Registers the private tracker class (once, from the control's registration).
void register_tracker_class();

}  // namespace plat_scroll
