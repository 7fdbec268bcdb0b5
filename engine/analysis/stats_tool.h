#pragma once
// The Stats tool: summary statistics of model variables from the selected
// runs in a grid output, one line per element and run: count, minimum,
// maximum, mean, median, standard deviation, coefficient of variation, up to
// eight percentiles and the fit of each run against the first.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct stats_options {
  float chosen_time;
  int32_t percentiles[8];          // tenths of a percent, 0 none
  int32_t working_percentiles[8];  // fixed while a grid lives (not stored)
  font_desc font;
  int32_t label_width, cell_width;  // characters
  uint8_t scope;
  uint8_t cause_options[2];
  uint8_t standard_form;
  uint8_t kind_filter[9];
  uint8_t transposed;
  uint8_t fit_option;
  uint8_t working_fit_option;  // not stored
  uint8_t time_choice;
  uint8_t statistics_kind;  // 0 over time, 1 across simulations, 2 across elements
  char display_pattern[8];
};

int stats_tool_setup(int mode, tool_record* record, FILE* out, char* line);
void install_stats_tool();
// The tool callback. 1 when lines were written.
int stats_tool_output(tool_record* record, const char* option);

// Moves the non-zero percentiles to the front and sorts them; their count.
int sort_percentiles(int32_t percentiles[8]);

// The statistics of a set of values (NA values left out).
struct value_statistics {
  int32_t count = 0;
  float minimum, maximum, mean, median, deviation, variation;  // variation NA when the mean is about 0
  std::vector<float> sorted;
};
value_statistics compute_statistics(const std::vector<float>& values);
// The sorted value of percentile p (tenths of a percent).
float statistics_percentile(const value_statistics& s, int32_t p);
// R² of this run's points against the first run's, pairing points within
// `tolerance`; the number of points paired.
int32_t fit_r_squared(const float* first_values, const float* times, const float* values, float tolerance,
                      float* r_squared, int32_t first_count, const float* first_times, int32_t count);
