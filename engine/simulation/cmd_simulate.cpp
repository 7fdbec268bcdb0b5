// SIMULATE commands: the files, names and switches of the next run of the
// current model.
#include <charconv>
#include <cstring>
#include <string>

#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command_internal.h"

namespace {

// Fills in the options of the current model's next run from SIMULATE commands. simulate_command
// first passes its gates in order: a run in progress, an unknown name, check-only mode, and a
// model that is not compiled. It then stores plain texts through a pointer to their field, hands
// SETVAL and the change commands to their own functions, and sets the remaining options itself.
// Nothing here starts a run; the values stay in the model's options.
constexpr int MSG_MODEL_NOT_READY = 2088;

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }

// A switch argument: on when present and not beginning with "0".
uint8_t switch_on(const char* a) { return a && *a != '0' ? 1 : 0; }

std::string text_or_empty(const char* a) { return a ? a : ""; }

// A null result becomes an empty string, so callers need to test only for empty.
std::string resolved(const char* a, int file_type, int dialog_mode = 0) {
  const char* r = resolve_file_argument(a, 0, file_type, dialog_mode);
  return r ? r : "";
}

// The text settings that store their argument as it is.
std::string* plain_text_setting(run_options& run, const std::string& sub) {
  // Returns the field itself for the caller to assign; null means that the subcommand needs
  // handling of its own.
  if (is(sub, "CHGFILE")) return &run.change_files;
  if (is(sub, "OPTPARM")) return &run.optimiser_control;
  if (is(sub, "PAYOFF")) return &run.payoff_definition;
  if (is(sub, "SAVELIST")) return &run.save_list;
  if (is(sub, "SENSSAVELIST")) return &run.sensitivity_save_list;
  if (is(sub, "SENSITIVITY")) return &run.sensitivity_control;
  if (is(sub, "RUNCOMMENT")) return &run.run_comment;
  return nullptr;
}

// SPREADALIAS|alias=name: the alias list of the model's settings, one
// "alias=name" text per alias.
int spread_alias_command(const char* argument) {
  if (!argument) return 0;
  const char* eq = std::strchr(argument, '=');
  if (!eq) return 0;
  // The text is cut at the first "=": "a=b=c" gives alias "a" with name "b=c". An argument that
  // starts with "=" gets the alias "?", so "=x" is stored as "?=x".
  std::string alias = eq == argument ? std::string(1, '?') : std::string(argument, static_cast<size_t>(eq - argument));
  std::string entry = alias + "=" + (eq + 1);
  auto& aliases = model_parts_of(current_model)->settings.spread_aliases;
  // The "=" is part of the comparison, so alias "ab" does not match an entry "abc=x". A match is
  // replaced in place, which keeps one entry per alias and the order of the list.
  for (std::string& a : aliases)
    if (name_compare_n(a.c_str(), (alias + "=").c_str(), static_cast<int>(alias.size() + 1)) == 0) {
      a = entry;
      return 1;
    }
  aliases.push_back(entry);
  return 1;
}

// A new subcommand needs its name here as well as a branch in simulate_command. A name listed
// without a branch would return 1 and do nothing.
bool known_subcommand(const std::string& sub) {
  for (const char* name : {"RUNNAME", "CHGFILE", "OPTPARM", "PAYOFF", "BASED", "SAVELIST", "SENSSAVELIST",
                           "SENSITIVITY", "RUNCOMMENT", "DATA", "ADDDATA", "POSTPROCESS", "PREPROCESS", "RESUME",
                           "KALMAN", "MINMEM", "INTEGTYPE", "SETVAL", "SPREADALIAS", "READCIN", "ADDCIN", "WRITECIN",
                           "READRUNCHG", "1TABCHG", "GETCNSTCHG", "GETTABCHG"})
    if (is(sub, name)) return true;
  return false;
}

int unknown(const std::string& sub, int check_mode) {
  if (reporting(check_mode)) report_at_line(LEVEL_ERROR, 0, "Unknown SIMULATE>%s", sub.c_str());
  return 0;
}

}  // namespace

// The null test comes first because the compiled byte can be read only from an existing model.
bool command_model_ready() {
  if (current_model && model_byte_of(current_model, MDB_BYTE_COMPILED)) return true;
  report_numbered(LEVEL_RECOVER, MSG_MODEL_NOT_READY);
  return false;
}

int simulate_command(const command_entry& command, int check_mode) {
  const std::string& sub = command.subcommand;
  // While a run goes on only values change: SETVAL, and in a game the Game
  // variables' dialog.
  if (run_phase > 4 && !is(sub, "SETVAL") && !(is(sub, "GETCNSTCHG") && game_state != 0)) return 0;
  if (!known_subcommand(sub)) return unknown(sub, check_mode);
  // Checking ends before the model is looked at, so command text can be checked with no compiled
  // model loaded.
  if (check_only(check_mode)) return 1;
  if (!command_model_ready()) return 0;

  run_options& run = model_parts_of(current_model)->run;
  const char* first = command.arg(0);
  if (std::string* text = plain_text_setting(run, sub)) {
    *text = text_or_empty(first);
  } else if (is(sub, "SETVAL")) {
    return set_value_command(first);
  } else if (is(sub, "RUNNAME")) {
    const char* mode = command.arg(1);
    // Only the first letter of the second argument counts, in either case: E gives mode 0, O gives
    // 2, and anything else or nothing gives 3.
    int dialog_mode = mode && (*mode == 'E' || *mode == 'e') ? 0 : mode && (*mode == 'O' || *mode == 'o') ? 2 : 3;
    std::string name = resolved(first, FT_QDF, dialog_mode);
    if (name.empty()) return 0;
    // The run file is written where the name says: outside the model's
    // folder only when the user agrees.
    if (!command_write_allowed(name.c_str())) return 0;
    // Stored only once the name has resolved and writing is allowed, so a refused command leaves
    // the earlier run name in place.
    run.run_name = name;
  } else if (int r = simulate_changes_command(sub, command); r >= 0) {
    // A negative result means the subcommand is not one of the change commands, and the chain goes
    // on; 0 or more is the final answer.
    return r;
  } else if (is(sub, "DATA")) {
    run.data_files = resolved(first, FT_QDF);
  } else if (is(sub, "ADDDATA")) {
    std::string name = resolved(first, FT_QDF);
    if (name.empty()) return 1;
    // The list is joined by commas: "a" followed by ADDDATA of "b" becomes "a,b". DATA, by
    // contrast, replaces the whole list.
    run.data_files = run.data_files.empty() ? name : run.data_files + "," + name;
  } else if (is(sub, "POSTPROCESS")) {
    run.postprocess_commands = resolved(first, FT_CMD);
  } else if (is(sub, "PREPROCESS")) {
    run.preprocess_commands = resolved(first, FT_CMD);
  } else if (is(sub, "RESUME")) {
    // Without an argument the switch goes off, as it does for KALMAN and MINMEM.
    run.resume = switch_on(first);
    // Reset to NA first, so a time from an earlier RESUME does not survive when this one has none
    // or it cannot be read.
    run.resume_time = na_value();
    if (const char* t = command.arg(1)) {
      double time = 0;
      const char* p = t;
      while (*p == ' ') ++p;
      // from_chars ignores the locale but does not skip leading spaces, hence the loop before it.
      // Text after the number is ignored, so "10 x" gives 10.
      auto [end, ec] = std::from_chars(p, p + std::strlen(p), time);
      if (ec == std::errc() && end != p) run.resume_time = static_cast<float>(time);
    }
  } else if (is(sub, "KALMAN")) {
    run.kalman = switch_on(first);
  } else if (is(sub, "MINMEM")) {
    run.minimal_memory = switch_on(first);
  } else if (is(sub, "INTEGTYPE")) {
    // One digit from 0 to 5 is taken from the first character; "3" gives 3, while "7" or no
    // argument gives 0.
    int method = first && *first >= '0' && *first <= '5' ? *first - '0' : 0;
    run.integration_method = static_cast<uint8_t>(method);
  } else if (is(sub, "SPREADALIAS")) {
    return spread_alias_command(first);
  }
  return 1;
}
