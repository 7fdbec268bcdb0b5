#pragma once
// The view settings of a shown sketch, for the SKETCH commands: each takes
// the sketch frame and answers 1 (a command sequence goes on after them).
#include "engine/simulation/tool_windows.h"

// 5 fits the view to the window; 10 to 500 sets the zoom, keeping the point
// at the window's top left in place.
int set_sketch_zoom(engine_window frame, int percent);
// Direction 0: the view of that name; 1 the next, -1 the previous named
// view (none after the last or before the first: nothing changes).
int select_sketch_view(engine_window frame, const char* name, int direction);
int set_sketch_behaviour(engine_window frame, int on);
// With `relative` > 0 the next hidden level the view uses, < 0 the previous
// one; else `level` (0 to 17).
int set_sketch_hidden_level(engine_window frame, int level, int relative);
// Runs the variables the view shows, unless the engine is busy.
int post_sketch_run_visible(engine_window frame);
// Mode 1 builds the Flexitune set from the sketch, 2 switches it off (the
// command asks for the re-run itself).
int collect_sketch_flexitune_set(engine_window frame, int mode);
