#pragma once
// Output records: every result the engine shows in a window of its own (a
// graph, a text output, a grid, a sketch view) is one record with an item
// block for its texts and rows, a window inside a host window, four
// callbacks through which the common window procedures reach the tool's
// code, and a drawing lock. Tools allocate the record with a tail of their
// own after the common head.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "engine/foundation/output_commands.h"
#include "engine/foundation/memory.h"
#include "engine/windows/gfx_context.h"

struct output_record;
using output_prepare_fn = int (*)(output_record* record);
using output_action_fn = void (*)(output_record* record);

// Output kinds besides the tool kind codes of the tool table (1 Tree
// Diagram, 3 Strip Graph, 4 Sensitivity Graph, 5 Graph, 9 Bar Graph, 11 Gantt).
constexpr uint8_t OUTPUT_KIND_TEXT = 0;
constexpr uint8_t OUTPUT_KIND_TREE = 1;
constexpr uint8_t OUTPUT_KIND_GRAPH = 5;
constexpr uint8_t OUTPUT_KIND_BAR_GRAPH = 9;
constexpr uint8_t OUTPUT_KIND_SKETCH = 43;
constexpr uint8_t OUTPUT_KIND_GRID = 44;

// To the window the output was created in: a press that hit no text, and
// the release (wParam the output's window, lParam the mouse position).
constexpr UINT OUTPUT_NOTIFY_PRESS = WM_USER + 1;
constexpr UINT OUTPUT_NOTIFY_RELEASE = WM_USER + 2;

struct output_record {
  output_record* self;
  handle_block items;  // texts, rows in plot units, fonts, axis ranges, hot spots
  uint32_t title;      // item index of the window title
  int32_t client_width, client_height;
  output_prepare_fn prepare;   // lays out and opens the window or print target; non-zero on success
  output_action_fn destroy;    // or null: the tool's own clean-up
  output_action_fn draw;       // draws the whole output into `context`
  output_action_fn refresh;    // or null: recomputes the output (WM_USER)
  uint32_t axis_range;         // item index of the axis range record, 0 none
  uint32_t hot_spots;          // item index of the first hot spot, 0 none
  uint32_t selected_hot_spot;  // 0 none
  uint32_t font_table;         // item index of the font table (font_desc entries)
  gfx_context* context;        // current drawing context
  gfx_context* saved_context;  // a draw's context while a paint nests in it
  HWND window;
  HWND notify_window;  // the container the output was created in
  // Recursive, so that a paint pumped while the same output draws passes.
  std::recursive_timed_mutex* mutex;
  uint8_t mutex_created;
  uint8_t frozen;
  uint8_t kind;
  uint8_t layout_recorded;  // text outputs keep their horizontal scroll unit here
  int8_t draw_nesting;
  uint8_t drawable;
  uint8_t printing;
  uint8_t hatched;
  // Bit n: the begin at nesting depth n holds the lock (a draw that timed
  // out proceeds without it and must not release it).
  uint64_t lock_held_bits;
};

// The tail a tool asked for, right after the head.
inline void* output_tail(output_record* record) { return record + 1; }

// A zeroed head plus `tail_size` bytes, its item block new and empty.
output_record* new_output_record(size_t tail_size, uint8_t kind);
// Marks the output complete and asks its window for a paint (a paint that
// came while it was being built was let go).
void set_output_drawable(output_record* record);
// Destroys the item block, the lock and the record.
void free_output_record(output_record* record);
// The record kept in an output window's first word (null none, or cleared).
output_record* output_of_window(HWND window);
void set_output_of_window(HWND window, output_record* record);
// The window title kept in the item block ("" none).
const char* output_title(const output_record* record);
void set_output_title(output_record* record, const char* title);

// Axis range record of a graph output (7 words in the item block).
struct output_axis_range {
  int16_t x_start, x_end;  // pixel positions of the x axis' ends
  int16_t y_start, y_end;
  float x_min, x_max;
  float y_min, y_max;
  int32_t x_name;  // item index of the x-axis variable's name
};
// Made on first use; fills the x half (with `further`) or the y half.
// Nothing while the layout-recorded flag is set.
void set_output_axis_range(output_record* record, int16_t a, int16_t b, float minimum, float maximum,
                           int32_t further, bool is_y);
output_axis_range* output_axis_range_of(output_record* record);

// Hot spots: texts of the output the user can select (6 words each).
struct output_hot_spot {
  uint32_t next;  // item index of the next entry, 0 end
  uint32_t text;  // item index of the text, 0 a free entry
  int16_t top, spare1;
  int16_t left, bottom;
  int16_t right, spare2;
  int32_t font;  // index into the font table
};
// Adds a hot spot (reusing a free entry, else at the list's head) unless the
// layout is recorded already. The entry's index.
uint32_t output_add_hot_spot(output_record* record, const RECT& cell, uint32_t text, int32_t font);
output_hot_spot* output_hot_spot_at(output_record* record, uint32_t index);
// Frees every hot spot (their texts become 0).
void output_free_hot_spots(output_record* record);

// The drawing protocol: drawing and painting of one output take its lock.
// Draw: waits up to 1000 ms and proceeds anyway; takes a context when none
// is current. 1.
int begin_output_draw(output_record* record, HWND window, HDC dc, HDC reference);
// Paint: 0 (do not paint) while printing, not drawable, or when the lock is
// not had within 5 ms; else a paint context becomes current. 1.
int begin_output_paint(output_record* record, HWND window);
// Ends one begin_output_draw or begin_output_paint.
void end_output_draw(output_record* record);
// 1 when the lock was had within `milliseconds`; 0 at once for an output
// that is not drawable unless `force`.
int lock_output(output_record* record, int milliseconds, bool force);
void unlock_output(output_record* record);
