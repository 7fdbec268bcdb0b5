#pragma once
// Bar graph outputs (output kind 9): groups of bars, one bar per run, or a
// histogram's bins, drawn as columns or as horizontal bars (with a mirrored
// second panel for a second set of elements); sized to fit a page, else
// shown as a line graph; live bars that follow a running simulation.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/settings_fonts.h"
#include "engine/windows/output_record.h"

// What a bar graph holds beside its fixed fields.
struct bar_graph_data {
  std::vector<std::string> run_names;
  std::string title, subtitle, second_subtitle;
  std::vector<std::string> labels;             // per group, then the category label
  std::vector<int16_t> scaled, second_scaled;  // per group and run, runs inner: 0..10000, 32767 none
  std::vector<int32_t> live_slots, second_live_slots;  // empty, or value slot + 1 per bar (0 not live)
  std::vector<float> times;                    // time of each group, for reloads
  std::string time_axis;                       // the time-axis variable, for reloads
  std::vector<int32_t> element_numbers;        // of the varying range, for the line-graph form
  int32_t range = 0;                           // the varying range, 0 none
};

// Parts of the picture a bar graph may hide.
constexpr uint8_t BAR_HIDE_LEGEND = 1;
constexpr uint8_t BAR_HIDE_TITLES = 2;
constexpr uint8_t BAR_HIDE_BAR_LABELS = 4;
constexpr uint8_t BAR_HIDE_VALUE_LABELS = 8;

// The tail of a bar graph's output record.
struct bar_graph_output {
  double value_min, value_max;          // axis range; unset BAR_RANGE_UNSET and its negative
  float frequency_min, frequency_max;   // of histograms, NA free
  int32_t run_count;
  int32_t value_divisions;
  int32_t bins;
  int16_t group_count, second_group_count;
  uint8_t horizontal;    // 0 columns, 1 horizontal bars
  uint8_t display_mode;  // 0 bars, 1-3 histograms
  uint8_t no_outer_bins, fractions, cumulative;
  uint8_t force;         // opens as bars even when they do not fit a page
  uint8_t autoscale;     // the value range follows the data
  uint8_t hide_parts;    // BAR_HIDE_ bits
  font_desc fonts[2];    // the font and its smaller fallback
  bar_graph_data* data;  // owned; freed with the output
};

// A new bar graph output: the range unset, the divisions of the engine's
// setting, its callbacks set (open, paint, and the destroy that frees its
// data). Free with free_output_record after running `destroy`, or through
// free_bar_graph.
output_record* new_bar_graph_output();
bar_graph_output* bar_graph_of(output_record* record);
void free_bar_graph(output_record* record);

// The size the bars need in `font` (0 or 1), limited to a page unless
// printing or exporting, then fitted to the context; sets the context's
// shrink factors. 1 when the bars fit.
int bar_graph_size(output_record* record, int font, int* width, int* height);
// The open callback: sizes in font 0, else font 1; fails when neither fits
// and the output is not forced, the engine is not in work-in-progress mode
// and the context is neither printing nor exporting.
int open_bar_graph(output_record* record);
// Draws the whole picture (`full`) or the bars only.
void draw_bar_graph(output_record* record, int full);
void paint_bar_graph(output_record* record);

// The live update during a simulation (rebuild non-zero does nothing): the
// live bars read from the running simulation; a value outside the range
// (above it only with autoscale) rounds the range anew and rescales every
// stored bar. 1.
int update_live_bar_graph(output_record* record, int rebuild);
// Flexitune reload: the live bars from the interactive run's series at
// their groups' times, then a repaint.
void reload_live_bar_graph(output_record* record);

// The bars as a line graph (one series per run over the groups, category
// labels on the x axis, or the element numbers when the range gave them),
// opened in the bar output's context: used when the bars do not fit a page.
// 1 when it opened; else message 709 at level 8 after the graph is freed.
int bars_as_line_graph(output_record* bars);
