#pragma once
// The Table tool: values of model variables from the selected runs in a
// grid output, one line per element and run, one cell per time row; or the
// values at one time, laid out as two-dimensional tables; or each series'
// autocorrelation or power spectrum.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/analysis/document_tree_node.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct grid_output;

struct table_options {
  font_desc font;
  float chosen_time;          // the single time when the time choice is 3
  float interval;             // of the time rows; the saving interval when that is larger
  float range_low, range_high;  // of the range listing
  float stored_row_tolerance;   // not stored
  float maximum_lag;            // of the autocorrelation
  int32_t label_width;          // characters
  int32_t cell_width;           // characters
  int32_t stored_row_count, stored_time_count;  // not stored
  int32_t stored_items[3];                      // not stored
  uint8_t range_mode;
  uint8_t scope;
  uint8_t cause_options[2];
  uint8_t standard_form;
  uint8_t kind_filter[9];
  uint8_t transposed;
  uint8_t time_choice;     // 1 analysis start, 2 analysis stop, 3 the chosen time, else the special time
  uint8_t single_time;     // values at the single time
  uint8_t series_display;  // 0 values, 2 autocorrelation, other power spectrum
  char display_pattern[8];
};

// The tool-set handler of "Table": mode 0 sets the defaults and reads the
// option line, mode 1 writes it. The option record's size.
int table_tool_setup(int mode, tool_record* record, FILE* out, char* line);
void install_table_tool();
// The tool callback: lines for the listed variables appended to the tool's
// grid (made on the first run). 1 when lines were written.
int table_tool_output(tool_record* record, const char* option);

// The single time of the time choice, on the time axis.
float table_single_time(model_db model, int time_choice, float chosen_time);
// Values of the variable of `first` (and the nodes after it of the same
// variable) at `time`, as two-dimensional tables where the elements allow.
// The last node of the variable.
const tree_node* table_at_one_time(model_db model, grid_output* grid, const tree_node* first, float time,
                                   const std::vector<int>& runs, int standard_form, const char* pattern);
// The two analysis lines of one series (autocorrelation for display 2, else
// the power spectrum).
void table_series_analysis(grid_output* grid, int run, int colour, int display, float maximum_lag,
                           const float* values, const float* times, int32_t count, int standard_form,
                           const char* pattern);
// Appends "[s1,s2]" to a reference's name when it has subscripts.
std::string append_subscript_list(const std::string& name, const std::vector<std::string>& subscripts);
