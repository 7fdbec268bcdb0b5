#pragma once
// The Runs Compare tool: the first two runs selected for display compared
// kind of variable by kind of variable, the differences listed in a report
// text output that opens at the first difference.
#include <cstdint>
#include <cstdio>

#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/tool_sets.h"

struct text_output;

struct runs_compare_options {
  float relative_tolerance;
  float absolute_tolerance;
  font_desc font;
  uint8_t level, auxiliary, data, initial, constant, lookup;
  uint8_t reserved[2];
  uint8_t game_inputs;
};

int runs_compare_tool_setup(int mode, tool_record* record, FILE* out, char* line);
void install_runs_compare_tool();
// The tool callback: 1 when a report was opened.
int runs_compare_tool_run(tool_record* record, const char* option);
// The report of the last run of the tool while it is open, else null.
text_output* runs_compare_report();
