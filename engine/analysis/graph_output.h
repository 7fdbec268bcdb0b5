#pragma once
// Graph outputs: an output record of kind 5 holding a line graph. The
// Graph tool, custom graphs and the line form of bar graphs fill one, read
// its series from the loaded runs (prepare_graph_series), open its window or
// print job (open_graph_output) and draw it (draw_graph). The record's tail
// points at the graph's own data, freed with the record.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/axis_scale.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/windows/output_record.h"

constexpr int GRAPH_SERIES_LIMIT = 16;
// The run of a series read from the run being simulated.
constexpr int GRAPH_RUN_LIVE = -2;

// Graph types.
constexpr uint8_t GRAPH_LINES = 0;
constexpr uint8_t GRAPH_CUMULATIVE = 1;
constexpr uint8_t GRAPH_STACKED = 2;
constexpr uint8_t GRAPH_CATEGORY_POSITIONS = 3;
constexpr uint8_t GRAPH_CATEGORIES = 4;

// Hide-parts bits.
constexpr uint8_t GRAPH_HIDE_LEGEND = 1;
constexpr uint8_t GRAPH_HIDE_TITLE = 2;
constexpr uint8_t GRAPH_HIDE_X_LABEL = 4;

// Fonts of a graph output.
constexpr int GRAPH_FONT_LEGEND = 0;
constexpr int GRAPH_FONT_TITLE = 3;
constexpr int GRAPH_FONT_AXES = 4;
constexpr int GRAPH_FONT_STAMP = 5;
constexpr int GRAPH_FONT_COUNT = 6;

// A series in plot units; y -1 marks a gap.
struct series_polyline {
  std::vector<int16_t> x, y;
  int32_t capacity = 0;  // live series: points that fit
  int32_t points = 0;
  int32_t live_read = 0;  // live series: the saved times already in the polyline
};

// A sensitivity run's spread around a series: the levels (tenths of a
// percent, ascending) filled between their level curves in their colours,
// or, without levels, every simulation as a line; with an outline the mean
// of the simulations is drawn as the series' own line.
struct confidence_band {
  std::vector<std::vector<float>> simulations;  // every simulation's values on the series' points
  std::vector<int32_t> levels, level_colours;
  int32_t line_colour = 0;  // simulation lines
  int32_t lines = 0;        // simulation lines drawn when there are no levels
  uint8_t outline = 0;
  int8_t outline_width = 1;
  int32_t outline_colour = 0;
  // In plot units: x, then rows of `points` y values each: the series, the
  // mean, then the levels' low and high curves (or one row per simulation).
  std::vector<int16_t> x, y;
  int32_t points = 0;
  bool attached() const { return !simulations.empty(); }
  int rows() const { return 2 + (levels.empty() ? lines : 2 * int(levels.size())); }
};

struct graph_panel {
  double y_min = AXIS_LIMIT, y_max = -AXIS_LIMIT;  // unset: the limit and its negative
  std::string label;                               // the panel's units
  int32_t series_count = 0;                        // consecutive series belong to consecutive panels
};

struct graph_output {
  std::string stamp, footer;  // printed only
  std::string x_label, x_variable, graph_title;
  std::vector<std::string> x_tick_labels;    // custom or date labels, one per division line
  std::vector<int32_t> x_tick_positions;     // custom label positions; empty = evenly spaced
  double x_min = AXIS_LIMIT, x_max = -AXIS_LIMIT;
  int16_t x_divisions = -1;  // -1 automatic
  int16_t zero_line = 0, one_line = 0, time_line = 0;
  std::vector<graph_panel> panels;
  std::vector<std::string> y_tick_labels;
  std::vector<int32_t> y_tick_positions;
  int16_t y_divisions = 4;
  const char* print_orientation = "LF";
  std::vector<std::string> series_labels;  // category labels may follow the series' labels
  std::vector<uint8_t> series_markers;     // shape, size per series; empty none
  std::vector<int32_t> series_colours;     // empty: the default colours
  std::vector<series_polyline> polylines;
  std::vector<int8_t> series_pens;  // positive width, negative pen style; empty none
  std::vector<int32_t> live_slots;  // value slot + 1 per series, then the x axis; empty none
  std::vector<confidence_band> bands;  // one per series when any series has one; empty none
  int32_t live_capacity = 0;
  int32_t series_count = 0;
  int32_t hidden_series = 0;
  int32_t width = 0, height = 0;  // device pixels; width 0 = not sized
  int16_t gap_interval = 0;
  uint8_t labels_between = 0;
  int8_t markers = 0;  // 0 lines, above 0 marker symbols, -1 filled stacked areas
  uint8_t xy_mode = 0;
  uint8_t hide_parts = 0;
  uint8_t graph_type = GRAPH_LINES;
  uint8_t soft_y_bounds = 0;
  uint8_t live_rescale = 0;  // 1, 2: y below/above its range rescales; 4, 8: x below/above
  uint8_t stacked_count = 0;  // 0 all
  uint8_t graph_style = 0;
  uint8_t hide_empty = 0;
  uint8_t live_full_reported = 0;  // a live series ran out of room (told once)
  uint8_t date_ticks = 0;          // the x tick labels are the dates of the divisions
  uint8_t follows_interactive = 0; // the live series are those of the Flexitune run
  font_desc fonts[GRAPH_FONT_COUNT] = {};
};

// The band of series `s`, or null when it has none.
inline const confidence_band* band_of(const graph_output* g, int s) {
  return g && s >= 0 && size_t(s) < g->bands.size() && g->bands[size_t(s)].attached() ? &g->bands[size_t(s)] : nullptr;
}

// Engine-wide graph settings the tools read.
struct graph_line_settings {
  uint8_t zero_line = 0;    // a line at 0 when a single panel spans it
  uint8_t one_line = 0;     // a line at 1
  uint8_t exact_y = 0;      // y ranges as found, not rounded
  uint8_t time_line = 0;    // reserved: the model's special time is not kept yet
};
extern graph_line_settings graph_settings;

// A new graph output (kind 5) with its callbacks: open, paint and the
// freeing of its data. Null when no record could be made.
output_record* new_graph_output();
graph_output* graph_of(output_record* record);
// Frees the graph's data and the record (for outputs never handed to a
// window, or taken back after a failure).
void free_graph_output(output_record* record);
// The six fonts of the engine's graph template: 12, 10, 8, 16, 12 and 48
// points in the engine's default face.
void graph_font_template(font_desc fonts[GRAPH_FONT_COUNT]);

// Width and height in screen pixels from a size mode: 0 custom (inches, or
// centimetres with the metric setting; a side of 0.4 inch or less gives 6 x
// 4 inches), 1 small 4 x 3, 2 medium 6 x 4, 3 large 8 x 6, 4 huge 30 x 30.
void set_graph_size(output_record* record, int size_mode, double custom_width, double custom_height);
// The open callback: sizes an unsized graph 15.24 x 10.16 cm, fits it to a
// printer page, and opens the window or print job. Non-zero when opened.
int open_graph_output(output_record* record);

// Preset series: points already read.
struct preset_series {
  std::vector<float> x, y;
};

// Reads every series (references `refs` in loaded runs `runs`, or from
// `presets` when given), applies the cumulative and stacked transforms,
// chooses the x range, every panel's y range and the divisions, and scales
// each series into its polyline. The number of series read: 0 none, -1
// stacked series that do not match (message 715). With `limit` at most 16
// series are shown (message 717 names how many there were).
int prepare_graph_series(output_record* record, model_db model, const std::vector<std::string>& refs,
                         const std::vector<int>& runs, const std::vector<preset_series>* presets, bool limit);

// With a calendar time basis, the x axis' division lines are labelled with
// their dates (n + 1 labels for n divisions), unless custom labels are set;
// made again after the x range changes.
void make_graph_date_ticks(graph_output* g, model_db model);

// Draws the graph into the record's context: everything with `full`, only
// the series otherwise. Nothing until the record is drawable.
void draw_graph(output_record* record, int full);
// The paint callback.
void paint_graph(output_record* record);

// The legend's layout for the current size: the font chosen (0, 1 or 2),
// the columns and the rows. Measured with the record's context.
struct graph_legend_layout {
  int font = 0, columns = 1, rows = 0;
};
graph_legend_layout graph_legend_for(output_record* record, int top, int bottom, int width);

// The live update of a graph that follows the run being simulated. The
// points saved since the last update are appended to each live series and
// only the series are drawn again; a time or value beyond the ranges (as
// the live rescale bits allow) rescales the graph: every live series is
// read anew, a range grows to 1.25 times the span the values need, rounded,
// the kept series are carried over and the window is repainted whole; so
// does `rebuild`. A series longer than its room keeps the points that fit
// (718, which takes the graph off the live list). 1 when the graph has live
// series.
int update_live_graph(output_record* record, int rebuild);
// A graph prepared while a run is being simulated takes the values saved
// so far at once (716 once when a series does not fit).
void fill_live_graph_at_once(output_record* record);
// The reload callback: in Flexitune mode every live series is read again
// from the interactive run's last re-run and the window repainted at once.
void reload_live_graph(output_record* record);
// Puts the graph and bar graph updates behind the live list and the
// Flexitune re-runs.
void install_live_graph_updates();
