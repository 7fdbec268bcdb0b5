// The Runs Compare tool: its option set, the kinds it compares and the
// report window.
#include "engine/analysis/runs_compare_tool.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/document_output.h"
#include "engine/analysis/run_compare.h"
#include "engine/analysis/table_grid.h"
#include "engine/analysis/table_variables.h"
#include "engine/analysis/text_output.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"

namespace {

// Compares the first two open runs one category at a time and collects the differences in a text
// window. For each category switched on, runs_compare_tool_run sends the comparison into a line
// list, copies the list and hands it to report_lines, which writes it under a heading. The
// document output is shared, so every switch between list and window goes through begin_document.
// The window's pointer lives in report from the first difference until the window closes or the
// tool runs again.
constexpr int TOOL_KIND_RUNS_COMPARE = 8;
constexpr int MSG_TWO_RUNS = 250, MSG_NO_DIFFERENCE = 251, MSG_REPORT_TITLE = 252, MSG_CATEGORY = 253;
constexpr uint32_t OUTPUT_FLAGS = 32;
constexpr int32_t REPORT_BUFFER = 256, REPORT_WIDTH = 70;

#define FIELD(name, type) {int32_t(offsetof(runs_compare_options, name)), type}
// Each entry carries its own offset, so this order need not follow the struct, where font stands
// third. The -1 entry ends the list.
const toptset_descriptor OPTION_LINE[] = {
    FIELD(relative_tolerance, TOPT_FLOAT), FIELD(absolute_tolerance, TOPT_FLOAT), FIELD(level, TOPT_BYTE),
    FIELD(auxiliary, TOPT_BYTE),           FIELD(data, TOPT_BYTE),                FIELD(initial, TOPT_BYTE),
    FIELD(constant, TOPT_BYTE),            FIELD(lookup, TOPT_BYTE),              FIELD(reserved[0], TOPT_BYTE),
    FIELD(reserved[1], TOPT_BYTE),         FIELD(font, TOPT_FONT),                FIELD(game_inputs, TOPT_BYTE),
    {-1, 0},
};
#undef FIELD

text_output* report = nullptr;

// A closing report: no tool keeps it as its output any longer.
void forget_report(text_output* record) {
  // Tools holding another output keep it; just the slots pointing at this record are cleared, so
  // none is left with a pointer to a closed window.
  for (tool_grid& g : tool_grids)
    for (auto& slot : g.slots)
      if (slot && slot->current_output == record) slot->current_output = nullptr;
  if (record == report) report = nullptr;
}

// Opens the report on the first difference and writes the category's
// heading before the first difference of each category.
void report_lines(const runs_compare_options& o, const std::string& a, const std::string& b, const char* category,
                  const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  if (!report) {
    const std::string title = format_text(message_text(MSG_REPORT_TITLE), a.c_str(), b.c_str());
    report = open_text_output(title.c_str(), -1, -1, -1, -1, 0, &o.font);
    if (!report) return;
    // Closing the window goes through forget_report, which keeps report and current_output from
    // dangling.
    report->destroy_action = forget_report;
    begin_document(REPORT_BUFFER, REPORT_WIDTH, 0, DOCUMENT_TEXT_SCROLLED, report, nullptr);
    docprintf("%s\n", title.c_str());
  } else {
    // The comparison of this category left the document output on the line list, so it has to be
    // turned back to the window.
    begin_document(REPORT_BUFFER, REPORT_WIDTH, 0, DOCUMENT_TEXT_SCROLLED, report, nullptr);
  }
  docprintf("%s\n", format_text(message_text(MSG_CATEGORY), category, a.c_str(), b.c_str()).c_str());
  for (const std::string& line : lines) docprintf("%s\n", line.c_str());
}

}  // namespace

int runs_compare_tool_setup(int mode, tool_record* record, FILE* out, char* line) {
  if (!record) return int(sizeof(runs_compare_options));
  runs_compare_options* o = tool_options_of<runs_compare_options>(record);
  if (mode == 0) {
    // Zeroed tolerances mean that any two values that are not identical count as different.
    std::memset(o, 0, sizeof *o);
    table_default_font(&o->font);
    o->constant = o->lookup = 1;
    record->display_word = OUTPUT_FLAGS;
    record->callback = runs_compare_tool_run;
    // Defaults come first, so that a saved option line is read over them.
    if (line && input_next_line(0, 0)) read_toptset(input_line(), o, OPTION_LINE);
  } else if (out) {
    write_toptset(out, o, OPTION_LINE);
  }
  return 0;
}

void install_runs_compare_tool() {
  for (tool_kind& kind : tool_table)
    if (kind.kind == TOOL_KIND_RUNS_COMPARE) kind.handler = runs_compare_tool_setup;
}

text_output* runs_compare_report() { return report; }

int runs_compare_tool_run(tool_record* tool, const char*) {
  if (!tool) return 0;
  const runs_compare_options o = *tool_options_of<runs_compare_options>(tool);
  if (report) free_text_output(report);
  // Cleared here as well, so that report_lines opens a new window whatever the destroy action did.
  report = nullptr;
  table_runs runs;
  open_selected_runs(&runs);
  if (runs.runs.size() < 2) {
    runs.close();
    report_numbered(LEVEL_RECOVER, MSG_TWO_RUNS);
    return 0;
  }
  const std::string& a = runs.shown[0];
  const std::string& b = runs.shown[1];
  struct category {
    uint8_t on;
    const char* label;
    int kind;
  };
  const category categories[] = {
      {o.constant, "Constant", 23}, {o.lookup, "Lookup", 26},    {o.data, "Data", 5},
      {o.initial, "Initial", 22},   {o.level, "Level", 8},       {o.auxiliary, "Auxiliary", 17},
      {o.game_inputs, "Game Inputs", 19},
  };
  for (const category& c : categories) {
    if (!c.on) continue;
    // The comparator writes into a line list first: the report opens, and
    // the category gets its heading, only when something differs.
    begin_document(REPORT_BUFFER, REPORT_WIDTH, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
    const int found = write_runs_compare(a.c_str(), runs.runs[0], b.c_str(), runs.runs[1], 0, c.kind,
                                         o.relative_tolerance, o.absolute_tolerance);
    // The second pass swaps the runs to find what the first run lacks, such as a constant present
    // in run 2 alone. A result of -1 means the runs cannot be compared, and the pass is skipped.
    if (found >= 0)
      write_runs_compare(b.c_str(), runs.runs[1], a.c_str(), runs.runs[0], 1, c.kind, o.relative_tolerance,
                         o.absolute_tolerance);
    const std::vector<std::string> lines = document_lines();
    report_lines(o, a, b, c.label, lines);
  }
  if (!report) {
    // The names refer into runs, so the message needs copies made before close().
    const std::string first = a, second = b;
    runs.close();
    report_numbered(LEVEL_RECOVER, MSG_NO_DIFFERENCE, first.c_str(), second.c_str(), double(o.relative_tolerance),
                    double(o.absolute_tolerance));
    return 0;
  }
  tool->current_output = report;
  return 1;
}
