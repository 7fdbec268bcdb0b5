#pragma once
// The view settings of a shown sketch, for the SKETCH commands: each takes
// the sketch frame and answers 1.
#include "engine/simulation/tool_windows.h"

// 5 fits the view to the window; 10 to 500 sets the zoom, keeping the point
// at the window's top left in place.
int set_sketch_zoom(engine_window frame, int percent);
// Direction 0: the view of that name; 1 the next, -1 the previous one.
int select_sketch_view(engine_window frame, const char* name, int direction);
int set_sketch_behaviour(engine_window frame, int on);
// Levels 0 to 17; with `relative` the level moves by `level`.
int set_sketch_hidden_level(engine_window frame, int level, int relative);
