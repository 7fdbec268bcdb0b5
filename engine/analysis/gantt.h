#pragma once
// The Gantt tool: for the chosen elements of the workbench variable, a
// horizontal bar on a time axis for every period in which the element's
// value exceeds a threshold, one thin bar per run selected for display, in
// the run's colour.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct output_record;

struct gantt_options {
  font_desc font;
  float threshold;      // on when the value is greater
  int32_t order;        // 657 by latest end, 658 element order, 659 by earliest start
  uint8_t every_period;  // 0: one bar from the first start to the last end
};
constexpr int32_t GANTT_ORDER_LATEST_END = 657, GANTT_ORDER_ELEMENTS = 658, GANTT_ORDER_EARLIEST_START = 659;
// Positions along the axis run from 0 to this.
constexpr int32_t GANTT_AXIS_UNITS = 10000;
// An element keeps at most this many periods in a run.
constexpr size_t GANTT_MOST_PERIODS = 255;

struct gantt_period {
  int16_t start, end;  // 0 to 10000 along the axis
};
struct gantt_row {
  std::string label;
  std::vector<std::vector<gantt_period>> runs;  // per run
  int32_t key = 0;
};
struct gantt_chart {
  font_desc font{};
  std::string title;
  std::vector<std::string> run_names;
  std::vector<int> run_numbers;  // their colours: palette index number modulo 12
  float axis_start = 0, axis_end = 1;
  int divisions = 4;
  std::vector<gantt_row> rows;
  std::string axis_name, axis_label;
  double scale_h = 0, scale_v = 0;  // set by gantt_layout
};

int gantt_tool_setup(int mode, tool_record* record, FILE* out, char* line);
void install_gantt_tool();
// The tool callback: 1 when a chart was shown.
int gantt_tool_run(tool_record* record, const char* option);

// The chart of the workbench variable's chosen elements in the selected
// runs; false when there are no elements or no runs.
bool build_gantt_chart(const gantt_options& options, const std::string& tool_name, gantt_chart* chart);

// The periods of one series (times ascending) above the threshold between
// the axis start and end; with `every` off at most one, from the first
// start to the last end.
std::vector<gantt_period> gantt_periods(const float* times, const float* values, int32_t count, double axis_start,
                                        double axis_end, float threshold, bool every);
// Shell sort by key, ascending; a row moves back only past greater keys.
void sort_gantt_rows(gantt_row* rows, size_t count);

// A chart output (kind 11) holding `chart`; its prepare opens it, its draw
// draws it.
output_record* new_gantt_output(gantt_chart chart);
gantt_chart* gantt_of(output_record* record);
void free_gantt_output(output_record* record);
// Sizes and scale factors for the record's context (or the screen): 1 when
// the page is tall enough.
int gantt_layout(output_record* record, int* width, int* height);
int gantt_open(output_record* record);
void gantt_draw(output_record* record);
