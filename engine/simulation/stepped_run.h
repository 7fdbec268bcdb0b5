#pragma once
// A run driven from outside in steps: started open after its initial values
// (run control's stepped start), advanced by a number of time steps, and
// finished with its run file written and the run displayed.
#include <cstdint>

// Advances the open run by `steps` time steps (a negative count runs to
// FINAL TIME). 1 while time remains, 0 at the end, -2 with no run under way,
// 2 when the run is not one that steps, -1 after a fault (reported; the run
// stays open so that its file can still be written).
int step_open_run(int steps);
// Ends the open run, writes its run file and displays it as the start
// command `menu_number` places it; a run a fault stopped is then reported
// as stopped at its time (1093, level 8). 1, or -1 with no run under way.
int finish_open_run(int32_t menu_number);
