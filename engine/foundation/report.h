#pragma once
// The one reporter of engine messages. Every message, from a plain output line
// to a fatal allocation failure, goes through report_message with a level:
//   0 plain text, 1 continuation line, 2-7 labelled (3 warning; 4 and 5 errors
//   counted for the limits), 8 error that returns to the armed error recovery
//   point, 9 fatal (returns to the start-up recovery point), 10 internal error.
// Recovery points are C++ exceptions: a level-8 report with the error recovery
// point armed, and every level-9 report, throw engine_recovery.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

enum message_level : int {
  LEVEL_PLAIN = 0,
  LEVEL_CONTINUATION = 1,
  LEVEL_WARNING = 3,
  LEVEL_ERROR = 5,
  LEVEL_RECOVER = 8,
  LEVEL_FATAL = 9,
  LEVEL_INTERNAL = 10,
};

// Thrown to return control to a recovery point; `level` is 8 or 9.
struct engine_recovery {
  int level;
};

#define DELVO_PRINTF(f, a) __attribute__((format(printf, f, a)))

void report_message(int level, const char* format, ...) DELVO_PRINTF(2, 3);
void report_message_v(int level, const char* format, va_list args);
// report_message with the language file's text of message `number` as format.
void report_numbered(int level, int number, ...);
void report_at_position(int level, int column, const char* format, ...) DELVO_PRINTF(3, 4);
void report_at_line(int level, int column, const char* format, ...) DELVO_PRINTF(3, 4);
const char* message_label(int level);

// The equation being processed while no text is read: model handle and
// expression record (0 none). The passes that walk a model's equations set
// it; a positioned message then echoes that equation through the hook,
// which the document writer installs (null: nothing is echoed).
struct equation_in_process {
  uint32_t model;
  uint32_t record;
};
extern equation_in_process processed_equation;
extern int (*equation_echo_hook)(uint32_t model, uint32_t record, int32_t reference);

// printf into a std::string, measured first so nothing is cut or overrun.
std::string format_text(const char* format, ...) DELVO_PRINTF(1, 2);
std::string format_text_v(const char* format, va_list args);

// ---- counters, limits and filters ----
extern uint32_t message_level_counts[11];
extern uint32_t message_error_limit;
extern uint32_t message_warning_limit;
extern int8_t message_quiet;
extern int8_t interactive_mode;
extern FILE* message_redirect_file;
extern int32_t display_suppression;
void reset_message_counts();

// ---- recovery points ----
// Arms the error recovery point for the lifetime of the scope; the previous
// state comes back when the scope ends.
class error_recovery_scope {
 public:
  error_recovery_scope();
  ~error_recovery_scope();
  error_recovery_scope(const error_recovery_scope&) = delete;
  error_recovery_scope& operator=(const error_recovery_scope&) = delete;

 private:
  bool was_armed_;
};
bool error_recovery_armed();
void disarm_error_recovery();

// Runs `body` with the error recovery point armed; returns 0 when it finished,
// or the level (8 or 9) of the message that returned to the recovery point.
template <class F>
int run_with_error_recovery(F&& body) {
  try {
    error_recovery_scope scope;
    body();
    return 0;
  } catch (const engine_recovery& r) {
    return r.level;
  }
}

// ---- the error log ----
enum error_log_mode : int { LOG_READ = -1, LOG_CLOSE = 0, LOG_APPEND = 1, LOG_CREATE = 2 };
int error_log_control(int mode);
std::string error_log_path();
FILE* error_log_file();
int error_log_folder_choice();
// Closes the log and forgets which folder it went to, as a library unloaded
// and loaded again would: the next log starts the folder choice anew.
void error_log_forget();
void log_wrap_printf(const char* format, ...) DELVO_PRINTF(1, 2);
extern int32_t log_wrap_indent;
