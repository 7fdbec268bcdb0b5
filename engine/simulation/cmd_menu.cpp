// The small categories: MENU (the engine's menu commands by name), TIMEAXIS
// (the current model's time axis) and PRINT and EXPORT.
#include <cstdlib>
#include <cstring>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/time_axis.h"
#include "engine/simulation/tool_windows.h"
#include "engine/simulation/value_now.h"

namespace {

// Turns three kinds of command into engine calls: a MENU name becomes a number that
// do_menu_command runs, TIMEAXIS writes fields of the current model's settings, and PRINT and
// EXPORT notify the output windows. In check-only mode none of them acts on the model or windows,
// but menu_command still looks its name up, so an unknown name can be reported then. A result of 0
// means the command failed.
constexpr int MSG_UNKNOWN_MENU = 238;
constexpr int MSG_UNKNOWN_TIMEAXIS = 240;

struct menu_name {
  const char* name;
  int32_t number;
};
// Searched in this order; TAB2QDF and SS2QDF share a number.
constexpr menu_name MENU_TABLE[] = {
    {"EXIT", 593},         {"LOAD_RUN", 537},     {"REDO_GRAPHS", 510}, {"RUN", 501},       {"RUN1", 500},
    {"GAME", 539},         {"RUN_OPTIMIZE", 534}, {"RUN_SENSITIVITY", 538}, {"FLEXITUNE", 542}, {"CSV2QDF", 595},
    {"DAT2QDF", 533},      {"TAB2QDF", 540},      {"SS2QDF", 540},      {"WK12QDF", 549},   {"XLS2QDF", 550},
    {"SENS2TAB", 584},     {"QDF2CSV", 594},      {"QDF2TAB", 544},     {"QDF2WK1", 545},   {"QDF2DAT", 543},
    {"QDF2XLS", 546},      {"QDF2DLIST", 586},    {"ABOUT", 518},
};

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }

// Only the first character counts, so "0", "no" and "Never" all mean no, while an empty text does
// not.
bool starts_no(const char* text) { return text[0] == '0' || text[0] == 'n' || text[0] == 'N'; }

}  // namespace

// The first row whose name matches gives the number. 0 stands for "not found", so no row may use
// 0.
int menu_command_number(const char* name) {
  for (const menu_name& m : MENU_TABLE)
    if (name_compare(name, m.name) == 0) return m.number;
  return 0;
}

int menu_command(const command_entry& command, int check_mode) {
  // Paired with clear_command_argv on the normal way out, which unknown names and check-only calls
  // also take, and in the catch block.
  command_argv(command);
  int number = menu_command_number(command.subcommand.c_str());
  int result = 1;
  if (!number) {
    // An unknown name fails, so that a sequence does not go on as if it had run.
    if (reporting(check_mode)) report_command_message(LEVEL_ERROR, MSG_UNKNOWN_MENU, command.subcommand.c_str());
    result = 0;
  } else if (!check_only(check_mode)) {
    // These are counts, not flags, so a menu command started inside another leaves the outer one
    // still counted when it ends.
    ++menu_busy_count;
    ++engine_call_nesting;
    try {
      result = do_menu_command(number);
    } catch (...) {
      // The same undoing as on the normal path, then the exception goes on to the caller. A step
      // added before the call has to be undone in both places.
      --menu_busy_count;
      --engine_call_nesting;
      clear_command_argv();
      throw;
    }
    --menu_busy_count;
    --engine_call_nesting;
  }
  clear_command_argv();
  return result;
}

int timeaxis_command(const command_entry& command, int check_mode) {
  if (check_only(check_mode)) return 1;
  model_parts* parts = model_parts_of(current_model);
  if (!parts) return 0;
  model_settings& s = parts->settings;
  const std::string& sub = command.subcommand;
  const char* first = command.arg(0);
  // RESET takes no argument, so it is handled before the test for a missing one. With INITIAL TIME
  // 0 and FINAL TIME 100, the start becomes 0 and both the stop and special times 100.
  if (is(sub, "RESET")) {
    s.start_time = variable_value_now("INITIAL TIME");
    s.stop_time = s.special_time = variable_value_now("FINAL TIME");
    return 1;
  }
  // Names are judged before the argument is, so an unknown name fails even when it comes without
  // one.
  bool known = is(sub, "SPECIALTIME") || is(sub, "STARTTIME") || is(sub, "STOPTIME") || is(sub, "TIMEBASE") ||
               is(sub, "ASDATE") || is(sub, "DATEDISPLAY");
  if (!known) {
    if (reporting(check_mode)) report_command_message(LEVEL_ERROR, MSG_UNKNOWN_TIMEAXIS, sub.c_str());
    return 0;
  }
  if (!first) return 1;
  if (is(sub, "SPECIALTIME")) s.special_time = command_value(first);
  else if (is(sub, "STARTTIME")) s.start_time = command_value(first);
  else if (is(sub, "STOPTIME")) s.stop_time = command_value(first);
  else if (is(sub, "TIMEBASE")) {
    variable_slot v = resolve_reference_slot(current_model, first);
    if (v.variable && v.kind == KIND_TIME_BASE) set_time_axis_variable(v.variable, 0);
  } else if (is(sub, "ASDATE")) {
    s.date_display = starts_no(first) ? 0 : 1;
  } else {
    // DATEDISPLAY|label|format|year|month|day|unit: each present, non-empty
    // argument replaces its field; the list stops at the first missing one.
    for (size_t i = 0; i < 6; ++i) {
      // With the arguments "", "x", "2000" the label stays, the format becomes "x", the year 2000,
      // and the missing fourth argument ends the loop.
      const char* a = command.arg(i);
      if (!a) break;
      if (!*a) continue;
      switch (i) {
        case 0: s.date_label = a; break;
        case 1: s.date_format = a; break;
        case 2: s.start_year = std::atoi(a); break;
        case 3: s.start_month = std::atoi(a); break;
        case 4: s.start_day = std::atoi(a); break;
        default: s.time_unit = std::atoi(a); break;
      }
    }
  }
  return 1;
}

int print_export_command(const command_entry& command, int check_mode) {
  if (check_only(check_mode)) return 1;
  // Whatever is not PRINT counts as EXPORT here, so the caller must route only these two
  // categories to this function.
  notify_output_windows(current_tool_window, is(command.category, "PRINT") ? NOTIFY_OUTPUT_PRINT : NOTIFY_OUTPUT_EXPORT);
  return 1;
}
