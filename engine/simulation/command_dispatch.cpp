// The dispatcher: runs the commands of a text one after the other through
// the handler of each category, with IFTHENELSE and CANCEL.
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/settings.h"
#include "engine/simulation/command_file.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/flexitune.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/tool_windows.h"

int32_t menu_busy_count = 0;
command_services command_links = {run_command_file};

namespace {

constexpr int MSG_IF_PENDING = 235;
constexpr int MSG_IF_INCOMPLETE = 236;
constexpr int MSG_NO_SUBCOMMAND = 237;
constexpr int MSG_PRINT_IN_FILE = 239;
constexpr int MSG_UNKNOWN_CATEGORY = 241;

bool is(const std::string& name, const char* word) { return name_compare(name.c_str(), word) == 0; }

// A command file may not hold these; the refusal is reported only when
// reporting, and fails in either case.
int refuse_in_file(int check_mode, int number, const char* text) {
  if (reporting(check_mode)) {
    if (number) report_command_message(LEVEL_ERROR, number, nullptr);
    else report_at_line(LEVEL_ERROR, 0, "%s", text);
  }
  return 0;
}

int unknown_category(const command_entry& c, int check_mode) {
  if (reporting(check_mode)) report_command_message(LEVEL_ERROR, MSG_UNKNOWN_CATEGORY, c.category.c_str());
  return 0;
}

// One command with a subcommand; `result` is the result so far, which the
// categories without a result of their own leave as it was.
int run_one(void* context, const command_entry& c, int check_mode, int in_file, int result) {
  const std::string& cat = c.category;
  if (is(cat, "MENU")) return menu_command(c, check_mode);
  if (is(cat, "SIMULATE")) return simulate_command(c, check_mode);
  if (is(cat, "SPECIAL")) return special_command(context, c, check_mode, in_file);
  if (is(cat, "PRINT") || is(cat, "EXPORT")) {
    if (in_file) return refuse_in_file(check_mode, MSG_PRINT_IN_FILE, nullptr);
    print_export_command(c, check_mode);
    return result;
  }
  if (is(cat, "TIMEAXIS")) return timeaxis_command(c, check_mode) ? result : 0;
  if (is(cat, "GAME")) return game_command(c, check_mode, in_file);
  if (is(cat, "TEST")) {
    if (in_file) return refuse_in_file(check_mode, 0, "TEST not allowed in command file");
    return test_command(c, check_mode) > 0 ? 1 : 0;
  }
  if (is(cat, "CUSTOM") || is(cat, "WORKBENCH") || is(cat, "ERROR")) {
    if (in_file) return refuse_in_file(check_mode, 0, "CUSTOM, WORKBENCH and ERROR not allowed");
    if (check_only(check_mode)) return result;
    // The output goes to the window the tool-command export named, and the
    // export remembers the command for a redraw.
    notify_output_windows(current_tool_window, NOTIFY_OUTPUT_CLOSE);
    engine_window target = output_target_window;
    output_target_window = current_tool_window;
    remembered_command_ran = 1;
    try {
      custom_command(context, c);
    } catch (...) {
      output_target_window = target;
      throw;
    }
    output_target_window = target;
    return result;
  }
  if (is(cat, "FILE")) {
    int r = file_command(c, check_mode);
    if (r == 0 && !engine_settings.embedded_mode)
      report_at_line(LEVEL_RECOVER, 0, "FILE>%s|%s failed", c.subcommand.c_str(), c.arg(0) ? c.arg(0) : "");
    return r;
  }
  if (is(cat, "SKETCH")) return sketch_command(c, check_mode);
  if (is(cat, "SETTING")) return setting_command(c, check_mode);
  if (is(cat, "LOG")) return log_command(c, check_mode);
  if (is(cat, "FLEXITUNE")) return flexitune_command(c, check_mode);
  return unknown_category(c, check_mode);
}

// Commands the busy filter lets through while a run or a MENU command goes on.
bool allowed_while_busy(const command_entry& c) {
  return (is(c.category, "SPECIAL") && is(c.subcommand, "STOPSIM")) ||
         (is(c.category, "SIMULATE") && is(c.subcommand, "SETVAL"));
}

// The lines of a command file that the run itself started (pre- and
// post-processing) are the engine's own, not commands arriving from outside
// during the run: they pass, except MENU, which would start another run
// inside this one.
bool from_running_file(const command_entry& c) { return command_file_depth != 0 && !is(c.category, "MENU"); }

}  // namespace

bool commands_restricted() { return menu_busy_count != 0 || run_phase >= 4; }

void report_command_message(int level, int number, const char* argument) {
  std::string text = format_text(message_text(number), argument ? argument : "");
  report_at_line(level, 0, "%s", text.c_str());
}

int dispatch_commands(void* context, void*, const char* text, int, int check_mode, int, int in_file) {
  std::vector<command_entry> commands = split_commands(text, 0);
  if (commands.empty()) return 1;
  int result = 1;
  bool pending_if = false;
  for (size_t i = 0; i < commands.size(); ++i) {
    command_entry& c = commands[i];
    if (c.skipped) continue;
    if (c.subcommand.empty()) {
      if (is(c.category, "IFTHENELSE")) {
        if (reporting(check_mode)) {
          if (pending_if) report_command_message(LEVEL_ERROR, MSG_IF_PENDING, nullptr);
          else if (commands.size() - i - 1 < 3) report_command_message(LEVEL_ERROR, MSG_IF_INCOMPLETE, nullptr);
        }
        pending_if = true;
        continue;
      }
      if (is(c.category, "CANCEL")) return 1;
      if (reporting(check_mode)) report_command_message(LEVEL_ERROR, MSG_NO_SUBCOMMAND, c.category.c_str());
      return 0;
    }
    if (commands_restricted() && !allowed_while_busy(c) && !from_running_file(c)) return 0;
    result = run_one(context, c, check_mode, in_file, result);

    if (pending_if) {
      // This command was the condition: it picks the then- or the
      // else-command and does not stop the sequence itself.
      pending_if = false;
      if (result < 0) return result;
      if (i + 1 < commands.size()) {
        if (result == 0) ++i;  // skip the then-command; the else-command runs next
        else if (i + 2 < commands.size()) commands[i + 2].skipped = true;
      }
      continue;
    }
    if (result < 1) return result;
  }
  return 1;
}

int run_command_text(const char* text) {
  int result = 0;
  int level = run_with_error_recovery([&] { result = dispatch_commands(nullptr, nullptr, text, 0, EXECUTE_REPORT, 0, 0); });
  return level ? 0 : result;
}
