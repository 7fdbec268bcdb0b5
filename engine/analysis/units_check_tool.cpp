// The Units Check tool: every equation of the model checked, the report in a
// text output record of its own, the verdict to the message reporter.
#include "engine/analysis/units_check.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"

namespace {

// Walks the variable list of a model, reports variables without units and checks the equations of
// the kinds that have them to check. Results travel through the shared units_checker state, which
// the run sets up first and closes at the end, and through which the printer counts messages and
// finds the report window. The tool callback, the embedded drawing mode and the model-file check
// all come down to units_check_model.
constexpr int MSG_NO_PROBLEMS = 1756;
constexpr int MSG_PROBLEMS = 1757;
constexpr uint8_t KIND_DATA_SHEET = 6;
constexpr uint8_t KIND_ROOT_11 = 11;
constexpr uint8_t KIND_ASSIGN_ONCE = 12;
constexpr int LEVEL_VERDICT = 6;

void report_missing_units(model_db model, int32_t variable) {
  // The message is about a variable, so the equation is cleared to keep an earlier one from
  // heading it.
  units_checker.equation = nullptr;
  units_message(LEVEL_ERROR, "%s", variable_display_name(model, variable, 0));
}

void check_variable(model_db model, int32_t variable, int32_t time) {
  const uint8_t kind = var_kind_of(model, variable);
  const bool has_units = var_record(model, variable)[VR_UNITS] != 0;
  // Time without units of its own counts in the time unit.
  if (variable == time && !has_units) return;
  switch (kind) {
    case KIND_DATA:
    case KIND_DATA_SHEET:
    case KIND_LEVEL:
    case KIND_TIME_BASE:
    case KIND_AUXILIARY:
    case KIND_INITIAL:
      if (!has_units) {
        report_missing_units(model, variable);
        return;
      }
      // One variable can have several equation records in a chain. The next index is read before
      // the check, and a record that links to itself ends the walk.
      for (uint32_t e = var_record(model, variable)[VR_EQUATION]; e != 0;) {
        const uint32_t* record = expr_record(model, e);
        if (!record) break;
        uint32_t next = expr_next_record(record);
        check_equation_units(model, e, nullptr);
        units_release_values();
        if (next == e) break;
        e = next;
      }
      return;
    // For these kinds having units is enough; their equations are not compared.
    case KIND_ROOT_11:
    case KIND_ASSIGN_ONCE:
    case KIND_CONSTANT:
    case KIND_CONSTANT_EQ:
    case KIND_LOOKUP:
      if (!has_units) report_missing_units(model, variable);
      return;
    default:
      return;
  }
}

}  // namespace

int32_t units_check_model(model_db model, const tool_record* record) {
  units_check_state& s = units_checker;
  init_units_check(model, 1);
  s.output = true;
  text_output* set_aside = nullptr;
  if (s.embedded_drawing) {
    // When drawing into a host window, the current report is put aside and restored at the end, so
    // this run prints to its own. Otherwise the previous report is freed.
    set_aside = s.window;
    s.window = nullptr;
  } else if (s.window) {
    free_text_output(s.window);
  }
  s.tool = record;
  s.message_count = 0;
  s.model = model;
  s.equation = nullptr;
  units_release_values();
  const int32_t time = symtab_lookup(model, "Time");
  const int32_t count = variable_count(model);
  const int32_t* list = variable_list(model);
  for (int32_t n = 0; list && n < count; ++n)
    if (model_valid_index(model, list[n])) check_variable(model, list[n], time);
  units_release_values();
  s.equation = nullptr;
  // Taken before the verdict, because in embedded mode the "no problems" line goes through the
  // counting printer and would turn 0 into 1.
  const int32_t messages = s.message_count;
  if (s.embedded_drawing) {
    // Must come before output is switched off, as the printer opens a report only during a run.
    if (messages == 0) units_numbered(LEVEL_PLAIN, MSG_NO_PROBLEMS);
    s.output = false;
    s.window = set_aside;
    s.tool = nullptr;
    return messages;
  }
  s.output = false;
  s.tool = nullptr;
  if (messages)
    report_numbered(LEVEL_RECOVER, MSG_PROBLEMS, messages);
  else
    report_numbered(LEVEL_VERDICT, MSG_NO_PROBLEMS);
  return messages;
}

int units_check_tool_run(int, int, tool_record* record, int) {
  units_check_model(current_model, record);
  return 0;
}

namespace {

constexpr uint32_t UNITS_DISPLAY_WORD = (45u << 16) | 32u;
constexpr const char* UNITS_ROW = "Units Check";

int units_check_callback(tool_record* record, const char*) {
  units_check_tool_run(0, 0, record, 0);
  return 1;
}

}  // namespace

int units_check_tool_setup(int phase, tool_record* record, FILE*, char*) {
  if (phase != 0 || !record) return 0;
  record->display_word = UNITS_DISPLAY_WORD;
  record->callback = units_check_callback;
  return 0;
}

void install_units_check_tool() {
  // The row is found by its name, so its place in the table does not matter.
  for (tool_kind& row : tool_table)
    if (name_compare(row.name, UNITS_ROW) == 0) row.handler = units_check_tool_setup;
}
