// Command files: one command sequence per line, checked whole before any of
// it runs, then run line by line. Change files and data-link command files
// named where a command file may be are passed to their own readers.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/input_position.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/scratch_mark.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command_file.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/sql_link.h"
#include "engine/foundation/ui_questions.h"

uint8_t command_file_depth = 0;

namespace {

constexpr int MSG_TITLE = 225;
constexpr int MSG_UNKNOWN_KIND = 226;
constexpr int MSG_CANNOT_OPEN = 227;
constexpr int MSG_RUN_ANYWAY = 228;
constexpr int MSG_RUNNING = 229;
constexpr int MSG_COMMAND = 230;
constexpr int MSG_ALREADY_RUNNING = 243;
constexpr int MSG_TOO_DEEP = 249;
constexpr uint8_t FIRST_DEPTH = 5;
constexpr int MAX_NESTED_FILES = 5;  // as many as the input stack holds
constexpr size_t SHOWN_CHARS = 110;

// The files running now (their canonical paths), outermost first.
std::vector<std::string> running_files;

// The file kind from the extension: the text after a point among the name's
// last five characters.
int file_kind(const std::string& name) {
  const char* extension = file_extension(name.c_str());
  if (!extension || !*extension) return FT_NONE;
  int type = extension_index(extension, -1);
  return type == FT_CMD || type == FT_QDI || type == FT_QDO ? type : -1;
}

bool comment_line(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  return !*line || *line == '\n' || *line == '{' || *line == '!';
}

void drop_pending_changes() { clear_run_changes(); }

// Raised for the run pass, lowered however it ends.
struct depth_scope {
  depth_scope(const std::string& file) {
    command_file_depth = command_file_depth == 0 ? FIRST_DEPTH : static_cast<uint8_t>(command_file_depth + 1);
    running_files.push_back(file);
  }
  ~depth_scope() {
    command_file_depth = command_file_depth == FIRST_DEPTH ? 0 : static_cast<uint8_t>(command_file_depth - 1);
    running_files.pop_back();
  }
};

int run_one_file(const std::string& name, int mode) {
  int kind = file_kind(name);
  if (kind == FT_QDI) {
    // Applied to the working copies of the coming run, made when needed.
    if (ensure_run_changes(0)) read_change_file(name.c_str(), 2);
    return 1;
  }
  if (kind == FT_QDO) {
    sql_run_command_file(name.c_str());
    return 1;
  }
  if (kind < 0) {
    report_numbered(LEVEL_RECOVER, MSG_UNKNOWN_KIND, name.c_str());
    return 1;
  }
  std::string canonical = canonical_path(nullptr, name.c_str());
  if (std::find(running_files.begin(), running_files.end(), canonical) != running_files.end()) {
    report_numbered(LEVEL_ERROR, MSG_ALREADY_RUNNING, name.c_str());
    return 1;
  }
  if (running_files.size() >= MAX_NESTED_FILES) {
    report_numbered(LEVEL_ERROR, MSG_TOO_DEEP, MAX_NESTED_FILES);
    return 1;
  }
  if (mode == 0) drop_pending_changes();

  uint32_t errors_before = message_level_counts[LEVEL_ERROR];
  if (input_file_push(canonical.c_str(), 0, -1) != 1) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_OPEN, name.c_str());
    return 0;
  }
  // Check pass: every line is read and checked; the reporter shows the
  // offending line with each message.
  std::vector<std::string> lines;
  set_message_window_title(message_text(MSG_TITLE));
  {
    struct reading_scope {
      bool was = input_position.command_file_reading;
      reading_scope() { input_position.command_file_reading = true; }
      ~reading_scope() {
        input_position.command_file_reading = was;
        input_file_pop();
      }
    } reading;
    while (input_next_line(1, '\\')) {
      std::string line = input_line();
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (comment_line(line.c_str())) continue;
      lines.push_back(line);
      dispatch_commands(nullptr, nullptr, line.c_str(), 0, CHECK_ONLY, 0, 1);
    }
  }
  if (message_level_counts[LEVEL_ERROR] != errors_before && !ask_yes_no("%s", message_text(MSG_RUN_ANYWAY))) return 1;

  {
    depth_scope depth(canonical);
    // SPECIAL>NOINTERACTION holds until the file ends, however it ends; the
    // engine then asks as it did before the file (a host without a user,
    // non-interactive from its start, stays so).
    struct interaction_scope {
      bool was = engine_non_interactive;
      ~interaction_scope() { engine_non_interactive = was; }
    } interaction;
    // Each line is a command as one sent alone is: its scratch memory goes
    // when it is done, not when the whole file is (a file of runs held a
    // few hundred bytes a line until its end).
    scratch_mark before_lines = scratch_mark_now();
    for (const std::string& line : lines) {
      scratch_release_to(&before_lines);
      std::string shown = line.substr(0, SHOWN_CHARS);
      progress_status(0, message_text(MSG_RUNNING), shown.c_str());
      if (engine_non_interactive) report_numbered(LEVEL_PLAIN, MSG_COMMAND, shown.c_str());
      // A failing line does not stop the file: an error that returns to the
      // recovery point returns here.
      int level = run_with_error_recovery(
          [&] { dispatch_commands(nullptr, nullptr, line.c_str(), 0, EXECUTE_QUIET, 0, 1); });
      if (level == LEVEL_FATAL) throw engine_recovery{LEVEL_FATAL};
    }
  }
  if (mode == 0) drop_pending_changes();
  progress_status(0, "");
  return 2;
}

}  // namespace

int run_command_file(const char* name, int mode) {
  std::string text = name ? name : "";
  if (mode == -1 && text.empty()) {
    text = std::string("default.") + extension_of_type(FT_QDO);
    mode = 0;
  }
  if (mode == 2 && !text.empty()) {
    // A comma list: each file before the last with mode 1, the last with 2.
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
      std::string part = text.substr(start, comma - start);
      while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.pop_back();
      size_t lead = part.find_first_not_of(" \t");
      if (lead != std::string::npos) run_one_file(part.substr(lead), 1);
      start = comma + 1;
    }
    text = text.substr(start);
    size_t lead = text.find_first_not_of(" \t,");
    if (lead == std::string::npos) return 1;
    text = text.substr(lead);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  }
  return run_one_file(text, mode);
}
