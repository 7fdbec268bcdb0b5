// SETTING and LOG commands: engine options and a user's log file.
#include <cstring>
#include <ctime>
#include <string>

#include "engine/foundation/text_scanf.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/external_functions.h"


namespace {

// Stores engine options from SETTING commands and writes a user's log file for LOG commands.
// setting_command reads its first argument as an integer once, then the subcommand picks the field
// that takes it, either in the engine-wide settings or in the current model's flags. log_command
// resolves the file name, gets leave to write, and opens, writes and closes the file within one
// call, so no log stays open between commands.
constexpr uint8_t HIDE_INITIAL = 2;
constexpr uint8_t HIDE_LOOKUP = 4;

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }

// A missing or unreadable argument counts as 0, so SHOWWARNING without one makes messages quiet.
int32_t int_argument(const command_entry& command) {
  int32_t value = 0;
  const char* a = command.arg(0);
  if (!a || text_scanf(a, "%d", &value) != 1) return 0;
  return value;
}

// Changes one bit and keeps the others: flags 2 with bit 4 set become 6, and clearing bit 2 then
// leaves 4.
void set_model_flag(uint8_t bit, bool set) {
  model_settings& s = model_parts_of(current_model)->settings;
  s.has_model_flags = true;
  if (set) s.model_flags |= bit;
  else s.model_flags = static_cast<uint8_t>(s.model_flags & ~bit);
}

int unknown(const char* category, const std::string& sub, int check_mode, int result) {
  if (reporting(check_mode)) report_at_line(LEVEL_ERROR, 0, "Unknown %s>%s", category, sub.c_str());
  return result;
}

// The line "Log file started" and the time stamps: the local time as ctime
// gives it, or "?" when there is none.
std::string time_line() {
  // asctime_r ends its text with a line break, and "?" carries one too, so callers add none.
  std::time_t now = std::time(nullptr);
  char buffer[64];
  struct tm local;
  if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local) || !asctime_r(&local, buffer)) return "?\n";
  return buffer;
}

}  // namespace

int setting_command(const command_entry& command, int check_mode) {
  const std::string& sub = command.subcommand;
  // Names are matched in check-only mode too; only the storing is held back.
  bool store = !check_only(check_mode);
  int32_t value = int_argument(command);
  uint8_t byte = static_cast<uint8_t>(value);
  if (is(sub, "EXTERNALFUNCTION")) {
    if (store) open_external_functions(command.arg(0) ? command.arg(0) : "");
  } else if (is(sub, "SHOWWARNING")) {
    if (store) message_quiet = value == 0 ? 1 : 0;
  } else if (is(sub, "SHOWMACRO")) {
    if (store) engine_settings.macro_warning_new_over[0] = byte;
  } else if (is(sub, "HOVERCOMMENT") || is(sub, "HOVERCOM")) {
    if (store) engine_settings.sketch_opt3[1] = byte;
  } else if (is(sub, "SIZEINCHES")) {
    if (store) engine_settings.size_centimeter[0] = value == 0 ? 1 : 0;
  } else if (is(sub, "EXPORTSIZE")) {
    if (store) engine_settings.size_options[1] = byte;
  } else if (is(sub, "SHOWINITIAL")) {
    // The stored bit means hide, the argument means show, so the value is inverted: SHOWINITIAL
    // with 0 sets the bit.
    if (store) set_model_flag(HIDE_INITIAL, value == 0);
  } else if (is(sub, "SHOWLOOKUP")) {
    if (store) set_model_flag(HIDE_LOOKUP, value == 0);
  } else if (is(sub, "PRINTOPTQUERY")) {
    if (store) engine_settings.print_options[1] = byte;
  } else if (is(sub, "EURONUMBER")) {
    if (store) engine_settings.xls_options[2] = value != 0 ? 1 : 0;
  } else {
    // An unknown setting fails only under EXECUTE_QUIET; in other modes the result is 1.
    return unknown("SETTING", sub, check_mode, check_mode == EXECUTE_QUIET ? 0 : 1);
  }
  return 1;
}

int log_command(const command_entry& command, int check_mode) {
  const std::string& sub = command.subcommand;
  bool create = is(sub, "CREATE"), stamp = is(sub, "TIMESTAMP"), message = is(sub, "MESSAGE");
  if (!create && !stamp && !message) return unknown("LOG", sub, check_mode, 1);
  if (check_only(check_mode)) return 1;
  const char* file = resolve_file_argument(command.arg(0), 0, 0, 0);
  if (!file || !*file) return 0;
  // A message without text succeeds here, before the user could be asked about the folder and
  // before the file is opened.
  if (message && !command.nonempty_arg(1)) return 1;
  // A log is a file that command text writes: the same folders as FILE.
  if (!command_write_allowed(file)) return 0;
  if (create && !ensure_file_writable(file)) return 0;
  // CREATE starts the file afresh, while the other two append to what it holds.
  FILE* out = text_file_open(file, create ? "w" : "a");
  if (!out) return 0;
  if (create) std::fprintf(out, "Log file started %s", time_line().c_str());
  else if (stamp) std::fputs(time_line().c_str(), out);
  else std::fprintf(out, "%s\n", command.arg(1));
  // Buffered text may reach the disk only on closing, so a failed close counts as a failed
  // command.
  return text_file_close(out) == 0 ? 1 : 0;
}
