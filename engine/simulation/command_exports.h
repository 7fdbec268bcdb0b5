#pragma once
// What the command exports do inside the engine.
#include <cstdint>

#include "engine/simulation/tool_windows.h"

// Result of run_tool_command while the interactive mode is busy with a
// re-simulation.
constexpr int TOOL_COMMAND_BUSY = -1;

// Runs command text from outside; the dispatcher's result.
int execute_command(const char* text);
// Shows sketch view `view` (from 1) of the current model in `window`; 0 when
// the model has no such view.
int show_sketch_view(int flag, int view, engine_window window, intptr_t extra);
// Runs a tool command with `window` as the current tool window; an empty
// text closes the outputs in the window. TOOL_COMMAND_BUSY while the
// interactive mode carries out a request.
int run_tool_command(const char* text, engine_window window, int flag, int keep);
