// Defaults of run control, the install and working folders, and the release
// of the engine's global tables.
#include "engine/simulation/engine_defaults.h"

#include "engine/foundation/engine_state.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_scanf.h"
#include "engine/equations/random_streams.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_control_library.h"
#include "platform/files/paths.h"

int32_t kept_run_count = 1;

namespace {

constexpr int MSG_FOLDER_NOT_ENTERED = 2030;

std::string& working_folder_slot() {
  static std::string folder;
  return folder;
}

}  // namespace

void set_engine_defaults() {
  kept_run_count = 1;
  engine_install_folder();
}

const std::string& engine_install_folder() { return engine_folder(); }

const std::string& engine_working_folder() { return working_folder_slot(); }

int set_model_folder(const char* folder, int test_only) {
  std::string wanted = folder ? folder : "";
  char last = wanted.empty() ? '\0' : wanted.back();
  if (last != '/' && last != ':' && last != '\\') wanted += '\\';
  std::string& working = working_folder_slot();
  if (wanted == working) return 1;
  if (!plat_set_current_directory(wanted)) {
    // Back to a folder that exists before the report, which may leave this
    // call for the caller's recovery point.
    if (working.empty()) plat_set_current_directory(engine_install_folder());
    report_numbered(LEVEL_RECOVER, MSG_FOLDER_NOT_ENTERED, wanted.c_str());
    return 0;
  }
  if (test_only && !working.empty())
    plat_set_current_directory(working);
  else
    working = wanted;
  return 1;
}

void free_engine_globals() {
  // A Flexitune run still prepared ends first, without a last re-run (the
  // model may be gone), and the working copies go.
  abandon_interactive_run();
  // A game still being played ends with the engine: its random streams and
  // kept function states go with it.
  end_game();
  // The message window's title a command file gave it: a block of the
  // engine's heap, lost once the library is unloaded.
  set_message_window_title(nullptr);
  reset_random_streams(0);
  close_unkept_runs(1);
  clear_displayed_runs();
  unbind_compiled_model();
  working_folder_slot().clear();
  free_engine_cursors();
}
