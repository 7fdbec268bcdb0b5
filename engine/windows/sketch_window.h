#pragma once
// Sketch windows: a frame inside the host window with the surface that shows
// one view of the model's sketch, zoomed and scrolled; their window
// procedures, the opening and tearing down of the sketch output, the scroll
// bars, and the window work put off while a simulation ran.
#include <cstdint>

#include "engine/foundation/memory.h"
#include "engine/windows/sketch_record.h"

// Opens view `view` (0-based) of `model` in the current host window. Scroll
// bars 0: none. Zoom 5 fits the view to the window, 10 to 500 sets it, other
// values keep the view's. Hidden > 0 leaves the windows hidden.
void open_sketch_window(model_db model, int view, int scroll_bars, int zoom, int hidden);
void destroy_sketch_record(output_record* record);
// Recomputes both scroll bars; with `clamp` the origin is pulled into the
// range and onto whole units. 0, or -1 without a surface or scroll bars.
int set_sketch_scroll_bars(output_record* record, int clamp);
void size_sketch_frame(HWND frame);
// Hands over, once, the rectangle the sketch set aside for the next output
// window; 1 with it, 0 when none is pending.
int take_sketch_output_rect(int* x, int* y, int* width, int* height);
// Sets that rectangle (surface pixels).
void set_sketch_output_rect(int x, int y, int width, int height);

// The sketch output shown last, null none.
extern output_record* current_sketch_record;

// Window work put off during a simulation (bits described with
// process_deferred_ui_work) and the memory pools whose freeing waits.
extern uint32_t deferred_work_flags;
void defer_pool_free(mem_pool* pool);
int process_deferred_ui_work();

// The scroll units: the system's scroll bar thickness.
int sketch_scroll_unit(bool horizontal);

// Installs the sketch behind the seams of the commands and the output
// windows; and removes it.
void install_sketch_links();
void remove_sketch_links();
