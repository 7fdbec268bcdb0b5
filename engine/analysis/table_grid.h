#pragma once
// The grid a table tool writes into: made on the tool's first run, kept as
// its current output until the window closes, with the time rows computed
// for it, so that later runs of the tool append under the same columns.
#include <cstdint>
#include <vector>

#include "engine/foundation/model_db.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct grid_output;

struct table_stored_rows {
  std::vector<float> times;   // the first run's saved times (or only the rows' times)
  std::vector<int32_t> rows;  // positions in times
  float tolerance = 0;
};

// The engine's default output font of the table tools.
void table_default_font(font_desc* font);
// The saving interval of a loaded run as the run kept it (its SAVEPER, which
// may have been an equation, else the mean spacing of its saved times); 0
// for no run.
double run_saving_interval(int run);
// The tool's grid when it is still open, else null.
grid_output* live_tool_grid(const tool_record* tool);
// A new grid for the tool, titled with its name, at its placement (or in the
// host window), label and cell widths in widths of "0" of the font; it
// becomes the tool's current output and forgets itself there when closed.
grid_output* open_tool_grid(tool_record* tool, const font_desc* font, int label_chars, int cell_chars,
                            int transposed);
// A grid made for a custom table (not a tool's): the same widths, at a size.
grid_output* open_table_grid(const char* title, int width, int height, const font_desc* font, int label_chars,
                             int cell_chars, int transposed);
// The rows kept with a grid made here (empty at first); null for another.
table_stored_rows* stored_rows_of(const grid_output* grid);
// Closes a grid made here as its window's close would.
void close_table_grid(grid_output* grid);
