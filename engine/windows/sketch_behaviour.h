#pragma once
// Mini behaviour graphs: a variable element's series from the displayed runs
// drawn small, in the sketch's tooltip or inside the variable's box while
// Flexitune runs or the behaviour display is on; the value range each slot
// keeps between drawings (a change is flashed), the timer redraw of the
// view's variables, and the marking of the view's variables for the tools.
#include <cstddef>
#include <cstdint>

#include "engine/windows/gfx_context.h"
#include "engine/windows/sketch_record.h"

// What a tooltip graph shows: the sketch record owns one and refills it for
// every tooltip that shows a graph.
struct behaviour_graph_block {
  model_db model;
  int32_t variable;  // record word index of the variable
  int32_t slot;      // value slot of the element shown
};

// Engine-wide options of the mini graphs. Range mode 0: the range follows
// the data and a change is flashed; 255: recomputed at every drawing; other
// values: kept once it exists. Flash bit 0 flashes a change, bit 1 says a
// flash is showing (the timer redraw takes it away). The margin factor
// widens the range when above 1.
struct mini_graph_options {
  uint8_t range_mode = 0;
  uint8_t include_zero = 1;
  uint8_t flash = 1;
  float margin = 2.0f;
};
extern mini_graph_options mini_graph_settings;
constexpr uint8_t MINI_GRAPH_FLASH_SHOWING = 0x02;

// Where the graphs read their series: the runs shown, one run's series of a
// slot (the point count, 0 none) and the run Flexitune writes (-1 none). The
// defaults read the series cache over the current model's displayed runs;
// benchmarks and tests put stand-ins here.
struct behaviour_series_source {
  int (*run_count)();
  int (*series)(int32_t slot, int run, const float** times, const float** values);
  int (*live_run)();
};
extern behaviour_series_source behaviour_series_links;
void use_cached_behaviour_series();

// The Flexitune set of variables shown with inputs: a slot's flag (2, an
// input, shows the element as a behaviour graph in the input state); the
// set's own by default, null for none.
struct sketch_behaviour_services {
  int (*flexitune_slot_flag)(int32_t slot);
};
extern sketch_behaviour_services sketch_behaviour_links;

// Draws the graph of one variable element into (left, top, right, bottom)
// of the context. With a block, model, variable and slot come from it;
// `variable` (-1 none) gives the declared range. Colour -1 flashes in the
// default colours, another colour in its inverses.
void draw_mini_behaviour_graph(const behaviour_graph_block* block, model_db model, gfx_context* context,
                               int32_t variable, int32_t slot, int left, int top, int right, int bottom, int labels,
                               int32_t colour);
// The element's name above the graph, the range's ends left of it and the
// time window below: draws them and shrinks the rectangle to the plot.
void draw_behaviour_graph_labels(gfx_context* context, int32_t slot, model_db model, int* left, int* top, int* right,
                                 int* bottom, double start, double end);
// The range kept for a slot; false when it has none yet.
bool behaviour_graph_range(int32_t slot, float* minimum, float* maximum);
// Forgets every kept range (a new model, new live series).
void reset_behaviour_graph_ranges();

// Whether variables of this sketch show behaviour (Flexitune runs or the
// display is on, and the sketch shows the loaded model).
bool sketch_shows_behaviour(const sketch_fields* sketch);
// The kind deciding a variable's state and the value slot of its element
// shown; 0 for no variable.
int variable_state_kind(const sketch_fields* sketch, int32_t variable, int32_t* slot);

// The node drawing's part: for a variable object that shows behaviour,
// fills its box (device pixels) with the background and answers the slot to
// graph (else -1); `state` becomes 4 for a variable of the Flexitune set.
int32_t begin_node_behaviour(output_record* record, const uint8_t* node, const RECT& box, int32_t background,
                             int* state);
// After a drawing pass: timer 2 of the frame when Flexitune runs and a flash
// is showing.
void arm_behaviour_timer(output_record* record);
// Redraws the view's level and auxiliary variables in place (the flash
// gone); timer 2 runs again when a new flash shows. With `follow_results`
// a range mode that keeps ranges lets them follow the new results once.
int redraw_sketch_variables(output_record* record, bool follow_results = false);

// Puts the sketch's redraw after the other outputs' reload at every
// Flexitune re-run (installed after them), and takes it away again.
void chain_sketch_rerun_redraw();
void unchain_sketch_rerun_redraw();

// Marks the variables of the current sketch view (with `which` non-zero
// only the selected ones; -1 none) in `marked`, one byte per record word of
// `model`. The count marked, or 0 when no marked variable differs from the
// workbench variable.
int mark_sketch_selected_variables(model_db model, int which, uint8_t* marked, size_t size);
