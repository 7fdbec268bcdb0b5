#pragma once
// The commands of a shown sketch (redraw, zoom, hidden levels, print, copy,
// close and the runs of what the view shows), their queue, which refuses
// work while the engine is busy and runs the commands that start runs or
// print as modal operations, and the fitting of the zoom to the window.
#include <cstdint>

#include "engine/windows/sketch_record.h"

constexpr int SKETCH_CMD_REDRAW = 365;
constexpr int SKETCH_CMD_ZOOM_200 = 367;
constexpr int SKETCH_CMD_ZOOM_100 = 368;
constexpr int SKETCH_CMD_ZOOM_75 = 369;
constexpr int SKETCH_CMD_ZOOM_50 = 370;
constexpr int SKETCH_CMD_ZOOM_FIT = 371;
constexpr int SKETCH_CMD_ZOOM_ASK = 372;
constexpr int SKETCH_CMD_LEVEL_0 = 403;  // 403 + level, levels 0 to 17
constexpr int SKETCH_CMD_LEVEL_MORE = 422;
constexpr int SKETCH_CMD_LEVEL_LESS = 423;
constexpr int SKETCH_CMD_PRINT = 488;
constexpr int SKETCH_CMD_COPY = 489;
constexpr int SKETCH_CMD_CLOSE = 492;
constexpr int SKETCH_CMD_RUN_SELECTED = 535;
constexpr int SKETCH_CMD_RUN = 587;
constexpr int SKETCH_CMD_RUN_VISIBLE = 588;

struct sketch_command_block {
  output_record* record;
  int32_t value;
  int32_t command;
};

// Whether the engine is in a modal operation: the sketch then takes only
// forced commands.
bool sketch_engine_busy();
// Runs a command on the sketch at once; 1, or 0 when it was refused.
int do_sketch_command(sketch_command_block* block);
// 0 without doing anything while the engine is busy (unless `force` is -1);
// else the command's result, the runs and prints as modal operations.
int queue_sketch_command(output_record* record, int32_t value, int32_t command, int force);

// 367 to 372: 200, 100, 75, 50 %, fit, or asks for the percent.
int sketch_zoom_command(output_record* record, int command);
// Where a zoom keeps a point of the sketch: under window position (x, y).
struct sketch_zoom_anchor {
  int32_t sketch_x, sketch_y;
  int32_t window_x, window_y;
};
// Zoom 5 fits the view to the window; other values set it. Without an
// anchor the point at the window's top left stays there.
int set_sketch_zoom_at(output_record* record, int zoom, const sketch_zoom_anchor* anchor);
// The zoom (10 to 100) and origin that show the whole content inside the
// window less a 10-pixel margin each side, centred.
void fit_sketch_zoom(output_record* record);
// The hidden level commands 422 (more) and 423 (less) go to from `level`.
int next_sketch_hidden_level(const sketch_fields* sketch, int level, int step);

// Printing (mode 0) and copying as an enhanced metafile (mode 2); set by
// the sketch's printing. Commands 488 and 489 do nothing while it is null.
extern int (*sketch_print_or_copy)(output_record* record, int mode);
// Set while a run started from the sketch is under way.
extern uint8_t sketch_run_flag;
