#pragma once
// The engine's text command language: "CATEGORY>SUBCOMMAND|arguments",
// several joined by "&". Command texts arrive through the command exports,
// from command files and from the DDE server; the dispatcher runs them one
// after the other through the handler of each category.
//
// Results of the dispatcher and of every handler: above 0 success, 0 failure,
// negative failure passed straight up.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/model_db.h"

// Runs one command text (UTF-8) as the command exports do (executing and
// reporting); the dispatcher's result (0 for a failed or unknown command).
int run_command_text(const char* text);

// Check modes of the dispatcher and the handlers.
constexpr int CHECK_ONLY = 1;          // parse and check names; execute nothing
constexpr int EXECUTE_QUIET = 0;       // execute; unknown names not reported (command files)
constexpr int EXECUTE_REPORT = -1;     // execute and report (command exports)
inline bool check_only(int mode) { return mode > 0; }
inline bool reporting(int mode) { return mode != 0; }

// One parsed command.
struct command_entry {
  std::string category;
  std::string subcommand;  // empty when the command has none
  std::vector<std::string> arguments;
  bool skipped = false;    // taken out of the sequence by an IFTHENELSE
  // Argument `i`, or null when the command has no such argument (an empty
  // argument followed by others is "").
  const char* arg(size_t i) const { return i < arguments.size() ? arguments[i].c_str() : nullptr; }
  // Argument `i` when present and not empty, else null.
  const char* nonempty_arg(size_t i) const {
    const char* a = arg(i);
    return a && *a ? a : nullptr;
  }
};

// Splits a command text. With `keep_raw` a command's text is not cut up (its
// quotes and separators stay in its category). Empty for a missing or blank
// text.
std::vector<command_entry> split_commands(const char* text, int keep_raw);

// Runs every command of the text; 1 when all ran or CANCEL was met, else the
// first result below 1. `context` is the command context of the command
// exports (null for command files and the DDE server).
int dispatch_commands(void* context, void* context_block, const char* text, int reserved, int check_mode,
                      int reserved2, int in_file);

// The argument array of the command being run, for handlers that read
// arguments by position: every argument, empty ones included.
extern std::vector<std::string> command_args;
void command_argv(const command_entry& command);
void clear_command_argv();

// Raised while a MENU command runs; commands arriving meanwhile (from the
// DDE server or the host during a long run) are refused, except the stop and
// set-value commands.
extern int32_t menu_busy_count;
// True while a simulation runs or a MENU command executes.
bool commands_restricted();

// The value of an argument: a number, or for a text that begins with a
// letter the current value of the variable of that name; NA when neither
// gives a value.
float command_value(const char* text);

// The shared reading of file-name arguments: quotes removed, "?" asks the
// user (the file dialog; "?!" with flag value 8), "!" is the current run
// name with the type's extension, a leading "@" dropped. Null for none. The
// result is scratch memory.
const char* resolve_file_argument(const char* text, int dialog_flags, int file_type, int dialog_mode);

// Bit value 1 while SPECIAL>LOADMODEL runs.
extern uint8_t model_loading_flags;

// Services of other parts that commands use; each is null until its part
// installs it, and a command that needs a missing one is answered as not
// available: running a command file (SPECIAL>RUNCOMMAND).
struct command_services {
  int (*run_command_file)(const char* file, int mode);
};
extern command_services command_links;

// Loads a run file into the current model's list of displayed runs (at most
// 16, the newest first); non-zero when it was loaded.
int load_run_into_list(const char* run_file, int quiet);

// Loads a binary model file, or the model of a packaged container (qpm, qpa;
// `container_text` is its password), and makes it the current model: its
// folder becomes the working folder and its settings lines are read. The
// model, or 0 when it could not be loaded (messages 2030, 2045 and 2047 at
// level 8); the previous model then stays current.
model_db load_current_model(const char* file_name, const char* container_text);
// Fills current_model_links: what replacing the current model by an empty
// one means to the run side (the same steps as a load).
void install_current_model_links();
// Whether a model stored compiled is taken as its stored pass left it
// (compile_stored_model) rather than compiled whole again; tests compare both.
extern bool load_stored_compile;

// Writes the current model's settings lines back into the file it was loaded
// from, before another model replaces it. 1 when written.
int save_current_model_settings();
