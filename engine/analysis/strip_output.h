#pragma once
// Strip outputs: a group of variables one below the other, each in a narrow
// strip over a shared time axis with a line per selected run; constants as
// numbers per run and lookups in strips of their own. The Strip Graph tool
// (kind 3) and the Sensitivity Graph tool (kind 4, confidence bands or one
// line per simulation of a sensitivity run) both fill one. The record's tail
// points at the strip data, freed with the record.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/analysis/document_tree_node.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"
#include "engine/windows/output_record.h"

constexpr uint8_t OUTPUT_KIND_STRIP = 3;
constexpr uint8_t OUTPUT_KIND_SENSITIVITY = 4;
constexpr int STRIP_FONT_COUNT = 3;  // large, medium, small
constexpr int SENS_BAND_SLOTS = 8;

// Analysis modes of a strip.
constexpr int16_t STRIP_TIME_SERIES = 0;
constexpr int16_t STRIP_SPECTRUM = 1;
constexpr int16_t STRIP_AUTOCORRELATION = 2;

// One series in plot units with its live capacity (0 none).
struct strip_series {
  std::vector<int16_t> x, y;
  int32_t points = 0, capacity = 0;
};

struct strip_output {
  std::vector<std::string> run_names;
  std::string x_caption, axis_caption;
  std::vector<std::string> x_labels;  // date labels of the time axis; empty: numbers
  double x_min = 0, x_max = 0;
  std::vector<float> y_min, y_max;           // per strip
  std::vector<int16_t> zero_line, one_line;  // per strip, 0 none
  std::vector<std::string> strips, strip_comments;
  std::vector<strip_series> series;  // strips x runs, strip-major
  std::vector<std::string> constants, constant_comments;
  std::vector<float> constant_values;  // constants x runs, NA where a run has none
  std::vector<int32_t> live_marks;     // strips x runs: value slot + 1, 0 none; empty none
  int32_t strip_width = 60, strip_height = 25;  // tenths of a centimetre
  int16_t y_divisions = 4, x_divisions = 5;
  int16_t analysis_mode = STRIP_TIME_SERIES;
  int16_t gap = 0, time_mark = 0;
  uint8_t points_mode = 0, show_comments = 0, lookup_window = 0;
  uint8_t font_index = 0;
  font_desc fonts[STRIP_FONT_COUNT] = {};
  // Sensitivity outputs.
  int32_t percents[SENS_BAND_SLOTS] = {}, band_colours[SENS_BAND_SLOTS] = {};
  int32_t simulation_colour = 0, mean_colour = 0;
  uint8_t band_count = 0, show_mean = 0, hide_base = 0;
  std::vector<int32_t> extra_rows;                  // per strip: bands or simulations, 0 none
  std::vector<std::vector<int16_t>> sens_x, sens_y;  // per strip: kept times, rows of them

  int strip_count() const { return int(strips.size()); }
  int constant_count() const { return int(constants.size()); }
  int run_count() const { return int(run_names.size()); }
};

// The options of the Strip Graph tool, in their tool-set order.
struct strip_options {
  font_desc fonts[STRIP_FONT_COUNT];
  uint8_t points_mode, selection, initial_inputs, dynamic_inputs, analysis;
  uint8_t kinds[9];  // the ninth is not stored
  int32_t strips_per_window, maximum_windows;
  uint8_t show_comments;
  int32_t strip_width, strip_height;
  float maximum_lag;
  uint8_t remove_mean;
};

struct sensitivity_graph_options {
  font_desc fonts[STRIP_FONT_COUNT];
  uint8_t selection, initial_inputs, dynamic_inputs;
  uint8_t kinds[9];
  int32_t strips_per_window, maximum_windows;
  uint8_t show_comments;
  int32_t strip_width, strip_height;
  uint8_t show_bands;
  int32_t percents[SENS_BAND_SLOTS];
  int32_t colours[SENS_BAND_SLOTS];
  int32_t simulation_colour, mean_colour;
  uint8_t show_mean, hide_base;
};

// Tool-set handlers: mode 0 the defaults and the option line that follows
// (strips per window and maximum windows at least 1), mode 1 the line
// written. The option record's size.
int strip_graph_tool_setup(int mode, tool_record* record, FILE* out, char* line);
int sensitivity_graph_tool_setup(int mode, tool_record* record, FILE* out, char* line);
void install_strip_graph_tools();
// The tool callbacks: 1 when an output was made.
int strip_graph_run(tool_record* record, const char* option);
int sensitivity_graph_run(tool_record* record, const char* option);

// Analysis parameters the Strip Graph tool sets before its windows are
// filled.
struct strip_analysis_parameters {
  float maximum_lag = 40;
  uint8_t remove_mean = 0;
};
extern strip_analysis_parameters strip_analysis;
// The pixel height of a strip a captured close left; 0 none.
extern int32_t strip_height_cache;

// The variables a strip-type tool lists for the workbench variable: its
// causes (0), its uses (1), the scopes of the sketch and model (3 to 5), or
// the variable alone (any other). Null for none.
tree_node* strip_variable_list(model_db model, int selection, int initial, int dynamic, char** subject);

// A new strip or sensitivity output with its callbacks; freed with
// free_strip_output.
output_record* new_strip_output(uint8_t kind);
strip_output* strip_of(output_record* record);
void free_strip_output(output_record* record);
// A strip output that frees itself.
using strip_output_owner = std::unique_ptr<output_record, void (*)(output_record*)>;
// An empty strip output of `kind` with the tool options' fonts and strip
// sizes, on which the tools measure how their strips fall into windows; null
// when it cannot be made.
template <class Options>
strip_output_owner new_measuring_strip(uint8_t kind, const Options& o) {
  strip_output_owner probe(new_strip_output(kind), free_strip_output);
  if (!probe) return probe;
  strip_output* p = strip_of(probe.get());
  std::memcpy(p->fonts, o.fonts, sizeof p->fonts);
  p->strip_width = o.strip_width;
  p->strip_height = o.strip_height;
  return probe;
}

// The entries of the windows a tool makes, by kind.
struct strip_entry {
  std::string text, comment;
};
struct strip_window_plan {
  std::vector<strip_entry> series, constants, lookups;
};

// How the entries of a strip graph fall into windows: T series strips, C
// constants and L lookups, S strips a window, the fitted scale and K
// constants a window. Above the maximum number of windows the user is asked
// (1704): Cancel makes none, No one window of each kind.
struct strip_window_counts {
  std::vector<int> series, constants, lookups;  // entries per window, in order
  int shown_series = 0, shown_constants = 0, shown_lookups = 0;
  bool constants_with_series = false;  // the constants below the series strips
  bool cancelled = false;
};
strip_window_counts plan_strip_windows(int T, int C, int L, int S, int maximum_windows, double scale, int K);

// Makes the strip windows of `list`: -1 when the user cancelled, else the
// last prepare result. Each window's output becomes the tool's current one.
int build_strip_windows(tool_record* tool, const strip_options& o, tree_node* list, const char* subject);
int build_sensitivity_windows(tool_record* tool, const sensitivity_graph_options& o, tree_node* list,
                              const char* subject);
// The number of each window's entries: `count` spread over `windows` as
// evenly as the ceiling rule gives.
std::vector<int> spread_entries(int count, int windows);

// Fitting the fonts: sets the context's scale factors, the output's font
// index and the fitted size. The vertical scale.
double fit_strip_fonts(gfx_context* c, strip_output* s, int strips, int constants, int runs, int* width,
                       int* height, int font_index);
double fit_sensitivity_fonts(gfx_context* c, strip_output* s, int strips, int runs, int* width, int* height,
                             int font_index);

// Content: reads, analyses, ranges and scales every strip.
void fill_strip_content(model_db model, bool lookup_window, output_record* record);
void fill_sensitivity_content(model_db model, bool lookup_window, output_record* record);
// The refresh callback: the live series scaled again, the window invalidated.
void refresh_strip_output(output_record* record);
// Draw callbacks.
void draw_strip_output(output_record* record);
void draw_sensitivity_output(output_record* record);

// Orders the band slots: empty slots (0) filled from the next ones, the
// non-empty pairs ascending by percentage. The number of bands.
int order_bands(int32_t percents[SENS_BAND_SLOTS], int32_t colours[SENS_BAND_SLOTS]);
