// The reporter: counts, filters, logs and shows every engine message, and
// returns control to a recovery point for levels 8 and 9.
#include "engine/foundation/report.h"

#include <cstring>

#include "engine/foundation/input_position.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/ui_questions.h"

// Indexed by level, 0 to 10. Messages are counted before filtering, so suppressed ones are
// included.
uint32_t message_level_counts[11];
// Zero means no limit, here and for the warnings.
uint32_t message_error_limit = 0;
uint32_t message_warning_limit = 0;
// Non-zero drops warnings; above 10 it drops everything below level 6.
int8_t message_quiet = 0;
// Non-zero drops levels below 5; above 1 it drops level 5 too.
int8_t interactive_mode = 0;
FILE* message_redirect_file = nullptr;
// At -1, messages below level 6 go to the redirection file without being shown. It has no effect
// here without such a file.
int32_t display_suppression = 0;
input_position_state input_position;
equation_in_process processed_equation = {0, 0};
int (*equation_echo_hook)(uint32_t model, uint32_t record, int32_t reference) = nullptr;

namespace {

// Shared by the recovery scopes and the reporter: tells whether a level-8 report throws or simply
// returns to its caller.
bool error_point_armed = false;
// Set while a report is being written, so that a failure of the log itself
// (message 2131) is shown without ending the report it interrupted.
int report_depth = 0;

// Levels 2 to 7 add their number to this base, so level 3 uses text 548. Levels 8 to 10 have their
// own constants.
constexpr int MSG_LEVEL_LABEL_BASE = 545;
constexpr int MSG_LABEL_RECOVER = 553;
constexpr int MSG_LABEL_FATAL = 554;
constexpr int MSG_LABEL_INTERNAL = 555;
constexpr int MSG_AT_LINE_OF_FILE = 556;
constexpr int MSG_AT_LINE = 557;
constexpr int MSG_TOO_MANY_WARNINGS = 2595;
constexpr int MSG_TOO_MANY_ERRORS = 2596;
constexpr size_t POSITIONED_TEXT_CHARS = 199;

// Decides whether a message passes the filters; may replace its format by the
// "too many" message once a limit is reached.
bool passes_filters(int level, const char*& format) {
  // Every test in this function is limited to levels below 6, so levels 8 and 9 can't be filtered
  // out and always reach the throw in report_formatted.
  if ((message_quiet > 10 || interactive_mode > 1) && level < 6) return false;
  if (level == 3 && message_quiet != 0) return false;
  if (level < 5 && interactive_mode != 0) return false;
  if (message_error_limit != 0 && level <= 5) {
    // The current message is already counted. With a limit of 10, errors 1 to 9 pass, the tenth is
    // replaced by the "too many" text, and later messages up to level 5 are dropped, plain lines
    // included.
    uint32_t errors = message_level_counts[4] + message_level_counts[5];
    if (errors > message_error_limit) return false;
    if (errors == message_error_limit) {
      if (level <= 3) return false;
      format = message_text(MSG_TOO_MANY_ERRORS);
    }
  }
  if (message_warning_limit != 0 && level <= 3) {
    // Levels 0 to 3 are added up, so plain and continuation lines use up the warning limit as
    // well.
    uint32_t warnings = 0;
    for (int i = 0; i <= 3; ++i) warnings += message_level_counts[i];
    if (warnings > message_warning_limit) return false;
    if (warnings == message_warning_limit) format = message_text(MSG_TOO_MANY_WARNINGS);
  }
  return true;
}

void write_log_line(FILE* file, const char* label, const std::string& text) {
  fputs(label, file);
  // The test for an empty label comes first because strlen - 1 would otherwise index before the
  // text.
  if (*label && label[strlen(label) - 1] != ' ') fputc(' ', file);
  fputs(text.c_str(), file);
  fputs(".\n", file);
}

// Returns false when the message goes no further than the redirection file.
bool log_message(int level, const char* label, const std::string& text) {
  // A redirection file replaces the error log. It is flushed after each message, so its content is
  // current even if the run ends abruptly.
  if (message_redirect_file) {
    write_log_line(message_redirect_file, label, text);
    fflush(message_redirect_file);
    return !(display_suppression == -1 && level < 6);
  }
  // The log is opened and closed around each message. If it can't be opened, the message is still
  // shown.
  if (error_log_control(LOG_APPEND) > 0) {
    if (FILE* log = error_log_file()) write_log_line(log, label, text);
    error_log_control(LOG_CLOSE);
  }
  return true;
}

void report_formatted(int level, const char* format, va_list args) {
  if (level < 0 || level > 10) level = 10;
  ++message_level_counts[level];
  bool replaced_format = false;
  const char* original = format;
  if (!passes_filters(level, format)) return;
  replaced_format = format != original;

  // The "too many" text takes no arguments from the caller, so it is copied as it stands instead
  // of being formatted with a list meant for another format.
  std::string text = replaced_format ? std::string(format ? format : "")
                                     : format_text_v(format, args);
  while (!text.empty() && text.back() == '\n') text.pop_back();

  const char* label = message_label(level);
  // A report made while another is being logged is the log's own failure:
  // it is shown, but neither logged again nor allowed to leave the outer report.
  bool nested = report_depth > 0;
  ++report_depth;
  bool show = true;
  try {
    if (!nested) show = log_message(level, label, text);
  } catch (...) {
    // The depth must go down before the exception leaves, or later reports would be taken for
    // nested ones and would neither be logged nor throw.
    --report_depth;
    throw;
  }
  --report_depth;
  if (show) {
    if (level != 0) text += ".    ";
    show_message_by_level(level, label, text.c_str());
  }

  if (nested) return;
  // Without an armed point a level-8 report returns normally, so callers must still handle the
  // failure themselves. The point is disarmed before the throw so that another level-8 report
  // during the unwinding doesn't throw again.
  if (level == LEVEL_RECOVER && error_point_armed) {
    error_point_armed = false;
    throw engine_recovery{LEVEL_RECOVER};
  }
  if (level == LEVEL_FATAL) throw engine_recovery{LEVEL_FATAL};
}

}  // namespace

void report_message_v(int level, const char* format, va_list args) {
  report_formatted(level, format, args);
}

void report_message(int level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_formatted(level, format, args);
  va_end(args);
}

// The arguments must fit the conversions in the language file's text, which the compiler can't
// check here.
void report_numbered(int level, int number, ...) {
  va_list args;
  va_start(args, number);
  report_formatted(level, message_text(number), args);
  va_end(args);
}

const char* message_label(int level) {
  if (level < 0 || level > 10) level = 10;
  switch (level) {
    case 0: return "";
    case 1: return "             ";
    case 8: return message_text(MSG_LABEL_RECOVER);
    case 9: return message_text(MSG_LABEL_FATAL);
    case 10: return message_text(MSG_LABEL_INTERNAL);
    default: return message_text(MSG_LEVEL_LABEL_BASE + level);
  }
}

void reset_message_counts() {
  for (uint32_t& count : message_level_counts) count = 0;
}

// ---- positioned messages ----

namespace {

void show_input_position(int column) {
  // With no input text being read, the equation in process is echoed instead, provided the state
  // is exactly 0 and a hook is installed.
  if (input_position.state <= 0 && !input_position.command_file_reading) {
    if (input_position.state == 0 && equation_echo_hook)
      equation_echo_hook(processed_equation.model, processed_equation.record, 0);
    return;
  }
  if (column != -1) {
    if (column > 199) column = 198;
    // A negative column other than -1 would become a huge length in the string constructor below,
    // so it is raised to 0. Column 3 gives "---^" under the echoed line.
    if (column < 1) column = 0;
    report_message(LEVEL_CONTINUATION, "%s", input_position.echo_line);
    std::string caret(static_cast<size_t>(column), '-');
    caret += '^';
    report_message(LEVEL_CONTINUATION, "%s", caret.c_str());
  }
  if (input_position.file_name)
    report_numbered(LEVEL_CONTINUATION, MSG_AT_LINE_OF_FILE, input_position.line_number,
                    input_position.file_name);
  else
    report_numbered(LEVEL_CONTINUATION, MSG_AT_LINE, input_position.line_number + 1);
}

void report_positioned(int level, int column, bool copy_line, const char* format, va_list args) {
  // Returns before report_message, so positioned warnings silenced here aren't counted, unlike
  // those dropped by passes_filters.
  if (level <= 3 && message_quiet != 0) return;
  std::string text = format_text_v(format, args);
  if (text.size() > POSITIONED_TEXT_CHARS) text.resize(POSITIONED_TEXT_CHARS);
  // Passed through "%s" so that a percent sign in the finished text isn't read as a conversion. A
  // level 9 report, or level 8 with the point armed, throws here and the position lines below
  // don't appear.
  report_message(level, "%s", text.c_str());
  if (copy_line) {
    // Refreshes the echo line from the current input up to the line break or the size limit; a
    // null start leaves it empty. Without copy_line the earlier content is echoed.
    const char* start = input_position.line_start;
    size_t n = 0;
    if (start)
      while (n < INPUT_ECHO_CHARS && start[n] && start[n] != '\n') ++n;
    if (start) memcpy(input_position.echo_line, start, n);
    input_position.echo_line[n] = '\0';
  }
  show_input_position(column);
}

}  // namespace

void report_at_position(int level, int column, const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_positioned(level, column, false, format, args);
  va_end(args);
}

void report_at_line(int level, int column, const char* format, ...) {
  va_list args;
  va_start(args, format);
  report_positioned(level, column, true, format, args);
  va_end(args);
}

// ---- recovery points ----

error_recovery_scope::error_recovery_scope() : was_armed_(error_point_armed) {
  error_point_armed = true;
}
// Puts back the enclosing state even when a throw or disarm_error_recovery cleared the flag, so
// nested scopes leave the outer point as it was.
error_recovery_scope::~error_recovery_scope() { error_point_armed = was_armed_; }
bool error_recovery_armed() { return error_point_armed; }
void disarm_error_recovery() { error_point_armed = false; }
