// SPECIAL commands: what acts on the engine as a whole rather than on the
// next run: loading a model, settings, runs, a user library, messages and
// questions, stopping a simulation, the callback window.
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_file.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/command_internal.h"
#include "engine/equations/run_arena.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/library_trust.h"
#include "engine/simulation/external_functions.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/tool_windows.h"
#include "engine/simulation/workbench.h"
#include "engine/foundation/ui_questions.h"

uint8_t model_loading_flags = 0;
special_services special_links = {};

namespace {

constexpr int MSG_REFUSED_IN_FILE = 242;
constexpr int MSG_RUN_NOT_OPENED = 2023;
constexpr int MSG_RUN_WITHOUT_TIMES = 2024;
constexpr int MSG_RUN_OF_NO_KIND = 2025;
constexpr int MSG_RUN_FROM_FILE = 2026;
constexpr int MSG_RUN_PAYOFF = 2027;
constexpr int MSG_UNKNOWN_SPECIAL = 245;
constexpr int MSG_MODEL_OUTSIDE_ASK = 262;
constexpr int MSG_MODEL_OUTSIDE_REFUSED = 263;
constexpr uint8_t LOADING_MODEL = 1;
constexpr uint8_t READING_CUSTOM = 2;

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }

// Sets bits of a flag byte for the length of a scope, whatever way it ends.
struct flag_scope {
  uint8_t& flags;
  uint8_t bits;
  flag_scope(uint8_t& f, uint8_t b) : flags(f), bits(b) { flags |= bits; }
  ~flag_scope() { flags &= static_cast<uint8_t>(~bits); }
};

int load_model_command(const command_entry& command, int in_file) {
  // A new model ends Flexitune on the old one.
  end_interactive_run();
  flag_scope loading(model_loading_flags, LOADING_MODEL);
  const char* file = resolve_file_argument(command.arg(0), 0, FT_QMF, 0);
  if (!file) return 1;
  std::string name = add_standard_extension(file, FT_QMF, 0);
  // A model outside the folder the user opened is outside content: loading
  // it is asked about (nobody to answer is No), and makes nothing own.
  const std::string whole = canonical_path(nullptr, name.c_str());
  if (model_load_outside(whole)) {
    if (!ask_outside(format_text(message_text(MSG_MODEL_OUTSIDE_ASK), whole.c_str()).c_str())) {
      report_numbered(LEVEL_ERROR, MSG_MODEL_OUTSIDE_REFUSED, whole.c_str());
      return 0;
    }
  }
  // A command file loads the model as any other caller does, with the
  // settings' command-file loading byte set while it does.
  flag_scope from_file(engine_settings.mode_options[0], in_file ? 1 : 0);
  save_current_model_settings();
  forget_tool_windows(0);
  return load_current_model(name.c_str(), command.arg(1)) ? 1 : 0;
}

// CLEARRUNS: a count of runs to keep (none: 0), or the name of one run to
// drop from the displayed runs.
int clear_runs_command(const char* what) {
  std::vector<std::string>& runs = model_parts_of(current_model)->settings.loaded_runs;
  bool count_form = !what || !*what || (what[0] >= '0' && what[0] <= '9' && (what[1] == '\0' || what[1] == ' '));
  if (count_form) {
    size_t keep = what && *what ? static_cast<size_t>(what[0] - '0') : 0;
    while (runs.size() > keep) {
      int index = find_loaded_run(runs.back().c_str());
      if (index >= 0) close_loaded_run(index);
      runs.pop_back();
    }
    return 1;
  }
  std::string name = add_standard_extension(what, FT_NONE, 1);
  for (auto it = runs.begin(); it != runs.end(); ++it) {
    std::string listed = add_standard_extension(it->c_str(), FT_NONE, 1);
    if (name_compare(listed.c_str(), name.c_str()) == 0) {
      int index = find_loaded_run(it->c_str());
      if (index >= 0) close_loaded_run(index);
      runs.erase(it);
      break;
    }
  }
  return 1;
}

int ask_command(const char* question) {
  if (!question) return 1;
  // The question is shown as written: a text from a command is never used
  // as a format.
  return ask_yes_no("%s", question) ? 1 : 0;
}

int stop_simulation_command(const char* how) {
  // STOPSIM ends Flexitune: its last re-run is written and the prepared run
  // ended.
  if (flexitune_state != 0) return end_interactive_run();
  if (menu_busy_count == 0 && run_phase != 6) return 1;
  if (!how) stop_request = 1;
  else if (name_compare(how, "SAVE") == 0) stop_request = 2;
  else if (name_compare(how, "NOSAVE") == 0) stop_request = 3;
  else stop_request = 1;
  return 1;
}

int subscript_command(const command_entry& command) {
  if (!command.arg(0)) return 1;
  std::vector<const char*> rest;
  for (size_t i = 1; i < command.arguments.size(); ++i) rest.push_back(command.arguments[i].c_str());
  return apply_subscript_selection(current_model, command.arguments[0].c_str(), static_cast<int32_t>(rest.size()),
                                   rest.data())
             ? 1
             : 0;
}

int set_workbench_command(const char* name, int code) {
  // No name clears the workbench variable.
  if (!name || !*name) {
    workbench = {};
    model_parts_of(current_model)->settings.workbench_variable.clear();
    return 1;
  }
  return select_workbench_variable(name, 0, -1, code, 0, 0) > 0 ? 1 : 0;
}

// READCUSTOM: a graph-definition file read into a new graph set, which
// becomes the current model's.
int read_custom_command(const char* first) {
  const char* file = resolve_file_argument(first, 0, FT_QCF, 0);
  if (!file || !*file) return 1;
  flag_scope loading(model_loading_flags, READING_CUSTOM);
  return read_custom_definitions(add_standard_extension(file, FT_QCF, 0)) ? 1 : 0;
}

int load_toolset_command(const char* first) {
  if (!first || !*first) return 1;
  free_toolset_table(0);
  return read_settings_file(first, 0) > 0 ? 1 : 0;
}

// VARSELECT: the user chooses a variable, which becomes the workbench
// variable; the list dialog over the model's variable names until the
// variable chooser is in place.
int select_variable_command(const char* prompt) {
  const char* chosen = nullptr;
  std::string picked;
  if (special_links.select_variable) {
    chosen = special_links.select_variable(prompt ? prompt : " ");
  } else {
    std::vector<std::string> names;
    int32_t count = variable_count(current_model);
    const int32_t* list = variable_list(current_model);
    for (int32_t i = 0; i < count; ++i) {
      uint8_t kind = var_kind_of(current_model, list[i]);
      if (kind >= 1 && kind <= 25 && !(var_flags_of(current_model, list[i]) & VF_DELETE))
        names.push_back(var_name(current_model, list[i]));
    }
    int index = ask_user_list_choice(prompt && *prompt ? prompt : " ", names, 0);
    if (index >= 0 && index < static_cast<int>(names.size())) picked = names[size_t(index)];
    chosen = picked.c_str();
  }
  if (!chosen || !*chosen) return 0;
  return set_workbench_command(chosen, -1);
}

}  // namespace

int load_run_into_list(const char* run_file, int quiet) {
  if (!run_file || !*run_file) return 0;
  std::string name = run_file;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  name = add_standard_extension(name.c_str(), FT_QDF, 0);
  bool was_loaded = find_loaded_run(name.c_str()) >= 0;
  const int run = open_run_file(name.c_str());
  if (run < 0) {
    if (!quiet) report_numbered(LEVEL_RECOVER, MSG_RUN_NOT_OPENED);
    return 0;
  }
  // Only simulation runs and data sets with saved times are shown.
  const char kind = loaded_run_kind(run);
  int refused = 0;
  if (run_saved_time_count(run) <= 0)
    refused = MSG_RUN_WITHOUT_TIMES;
  else if (!kind || !std::strchr("APRSprs", kind))
    refused = MSG_RUN_OF_NO_KIND;
  // The same list MENU>RUN fills: a seventeenth run is refused (2022), and a
  // run refused is not left loaded.
  if (!refused && add_displayed_run(name.c_str(), 1, quiet)) {
    if (!quiet) {
      report_numbered(LEVEL_PLAIN, MSG_RUN_FROM_FILE, loaded_run_name(run), name.c_str());
      const loaded_run* r = get_loaded_run(run);
      if (r && kind != 'A' && r->payoff != 0) report_numbered(LEVEL_PLAIN, MSG_RUN_PAYOFF, double(r->payoff));
    }
    return 1;
  }
  if (!was_loaded) close_loaded_run(run);
  if (refused && !quiet) report_numbered(LEVEL_RECOVER, refused);
  return 0;
}

int special_command(void*, const command_entry& command, int check_mode, int in_file) {
  const std::string& sub = command.subcommand;
  const char* first = command.arg(0);
  bool execute = !check_only(check_mode);

  if (is(sub, "LOADMODEL")) return execute ? load_model_command(command, in_file) : 1;
  if (is(sub, "READCUSTOM")) return execute ? read_custom_command(first) : 1;
  if (is(sub, "READINI")) {
    if (execute && first && *first) {
      reload_engine_settings(first, nullptr);
      open_external_functions("");
    }
    return 1;
  }
  if (is(sub, "CLEARRUNS")) return execute ? clear_runs_command(first) : 1;
  if (is(sub, "LOADRUN")) {
    if (!execute) return 1;
    const char* file = resolve_file_argument(first, 0, FT_QDF, 0);
    if (!file || !*file) return 1;
    return load_run_into_list(file, 0) ? 1 : 0;
  }
  if (is(sub, "LOADTOOLSET")) return execute ? load_toolset_command(first) : 1;
  if (is(sub, "NOINTERACTION")) {
    if (in_file && execute) engine_non_interactive = !(first && first[0] == '0');
    return 1;
  }
  if (is(sub, "RUNCOMMAND")) {
    if (execute && first && *first && command_links.run_command_file) command_links.run_command_file(first, 1);
    return 1;
  }
  if (in_file) {
    if (reporting(check_mode)) report_command_message(LEVEL_ERROR, MSG_REFUSED_IN_FILE, nullptr);
    return 0;
  }
  if (is(sub, "CALLBACKWINDOW")) {
    set_callback_window(current_tool_window);
    return 1;
  }
  bool known = is(sub, "VARSELECT") || is(sub, "SETWBITEM") || is(sub, "STOP") || is(sub, "MESSAGE") || is(sub, "ASKYESNO") ||
               is(sub, "LOADDLL") || is(sub, "EXTERNAL") || is(sub, "STOPSIM") || is(sub, "SUBSCRIPT") ||
               is(sub, "WINHELP") || is(sub, "HTMLHELP");
  if (!known) {
    // An unknown subcommand fails, so that a sequence does not go on as if
    // it had been carried out.
    if (reporting(check_mode)) report_command_message(LEVEL_ERROR, MSG_UNKNOWN_SPECIAL, sub.c_str());
    return 0;
  }
  if (is(sub, "WINHELP") || is(sub, "HTMLHELP")) {
    // No help is shown; a missing file is still pointed out.
    if (!first && reporting(check_mode)) report_at_line(LEVEL_ERROR, 0, "%s", "WINHELP must name help file");
    return 1;
  }
  if (!execute) return 1;
  if (is(sub, "SETWBITEM")) return set_workbench_command(first, -2);
  if (is(sub, "VARSELECT")) return select_variable_command(first);
  if (is(sub, "STOP")) {
    report_message(LEVEL_RECOVER, "%s", first ? first : "");
    return 1;
  }
  if (is(sub, "MESSAGE")) {
    message_command(command);
    return 1;
  }
  if (is(sub, "ASKYESNO")) return ask_command(first);
  if (is(sub, "LOADDLL")) return load_user_library(first);
  if (is(sub, "EXTERNAL")) return call_user_function(first);
  if (is(sub, "STOPSIM")) return stop_simulation_command(first);
  return subscript_command(command);
}
