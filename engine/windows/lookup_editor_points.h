#pragma once
// Changing the lookup editor's points: one point at a time with the pane's
// picture kept up to date in NOT-XOR, the list rows beside it, and the range.
#include "platform/win32/window.h"

// Inserts (mode -1: the place found from x), moves (0: x held between the
// neighbours) or deletes (1) a point; `dc` may be null (the pane's is taken).
// Sets the range flags of a new point outside the range and stores the
// points live. The point's index.
int change_lookup_point(HWND pane, HDC dc, int index, double x, double y, int mode, bool dragging);

// The visible rows: row r shows point first_row + r ("%4.4g"), rows past
// the last point are empty.
void show_lookup_row(int row);
void show_lookup_rows();
// The scroll bar over the rows (enabled only for more than 11 points).
void update_lookup_scroll_bar();
// Rows from point 0, the scroll bar, the pane redrawn, the points stored
// live (with a re-run request when `request`).
void refresh_lookup_rows(bool request);

// The range from the points (x rounded, y made readable); `flagged_only`
// keeps each bound whose range flag is clear. No redraw.
void set_lookup_range_from_points(bool flagged_only);
// As above, then the pane redrawn, the bounds shown in their boxes and the
// flags cleared.
void autoscale_lookup_range(bool flagged_only);
// The four bounds in their boxes ("%g").
void show_lookup_range();
void redraw_lookup_pane();
// The pane window of the running editor.
HWND lookup_pane();
