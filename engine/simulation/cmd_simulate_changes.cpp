// SIMULATE commands that change the working copies of the coming run: change
// files read and written, and stored runs taken as the base.
#include <string>

#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/foundation/ui_questions.h"

namespace {

constexpr int MSG_RUN_NOT_LOADED = 246;

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }

std::string resolved(const char* a, int file_type) {
  const char* r = resolve_file_argument(a, 0, file_type, 0);
  return r ? r : "";
}

// READCIN (fresh copies) and ADDCIN (the copies kept).
int read_changes(const char* argument, bool fresh) {
  if (fresh) {
    if (!setup_run_changes(-1)) return 0;
  } else {
    if (!argument || !*argument) return 0;
    if (!run_changes_exist() && !setup_run_changes(1)) return 0;
  }
  if (!argument || !*argument) return 1;
  std::string file = resolved(argument, FT_CIN);
  if (file.empty()) return 0;
  apply_change_file(file.c_str());
  interactive_refresh();
  return 1;
}

// READRUNCHG and BASED: the stored run becomes the base of the coming run.
int base_on_run(const char* argument, bool store_name) {
  std::string run = resolved(argument, FT_QDF);
  run_options& options = model_parts_of(current_model)->run;
  if (store_name) {
    options.base_run = run;
    // Copies taken from another base start again from the model.
    if (const run_working_copies* c = run_changes(); c && !c->based_on.empty() && c->based_on != run)
      clear_run_changes();
  }
  // Fresh copies when there are none: the run named here is their base.
  if (game_state == 0 && !run_changes_exist() && !copy_run_working_values(0)) return 0;
  if (run.empty() || !run_changes_exist() || game_state != 0) return 1;
  reset_run_keep_flags();
  double at = options.resume && !is_na(options.resume_time) ? double(options.resume_time) : double(na_value());
  int loaded = load_base_run_into_changes(run.c_str(), at);
  close_unkept_runs(0);
  if (!loaded) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_NOT_LOADED, run.c_str());
    return 0;
  }
  interactive_refresh();
  return 1;
}

}  // namespace

int simulate_changes_command(const std::string& sub, const command_entry& command) {
  const char* first = command.arg(0);
  if (is(sub, "READCIN")) return read_changes(first, true);
  if (is(sub, "ADDCIN")) return read_changes(first, false);
  if (is(sub, "WRITECIN")) {
    std::string file = resolved(first, FT_CIN);
    if (file.empty()) return 1;
    const char* mode = command.arg(1);
    write_changes_file(file.c_str(), mode && *mode >= '0' && *mode <= '2' ? *mode - '0' : 0);
    return 1;
  }
  if (is(sub, "READRUNCHG")) return base_on_run(first, false);
  if (is(sub, "BASED")) return base_on_run(first, true);
  // The change dialogs, for one variable or (no name, or one the model does
  // not know) for all. They change the working copies themselves.
  if (is(sub, "GETCNSTCHG") || is(sub, "GETTABCHG")) {
    const int32_t variable = first && *first && current_model ? resolve_reference_slot(current_model, first).variable : 0;
    open_run_change_dialog(is(sub, "GETCNSTCHG") ? CHANGE_DIALOG_CONSTANTS : CHANGE_DIALOG_LOOKUPS,
                           variable > 0 ? variable : 0);
    return 1;
  }
  if (is(sub, "1TABCHG")) {
    if (!first || !*first) return 1;
    return edit_lookup_named(first);
  }
  return -1;
}
