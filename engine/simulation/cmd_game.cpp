// GAME commands: start and end a game, its interval, stepping back, and game
// inputs moved between the running game, files and runs. The game itself
// belongs to game mode; game-input files go through the change-file reader
// and the game-input writer.
#include <cstring>
#include <string>

#include "engine/equations/run_arena.h"
#include "engine/foundation/text_scanf.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/game_inputs_write.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_file_internal.h"

float game_interval = 0;
uint8_t game_reload_switch = 0;
game_services game_links = {};

namespace {

constexpr int MSG_GAME_IN_FILE = 232;
constexpr int MSG_GAME_INPUT = 233;
constexpr int MSG_RUN_OF_OTHER_MODEL = 234;

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }
bool taking_inputs() { return game_state == 2 || game_state == 4; }

// The values of a stored run of this model at a time (NA: the current Time)
// into the game's stored state; 234 for a run of another model.
int read_run_into_game(const char* run_name, float time) {
  run_working_copies* copies = run_changes();
  if (!copies) return 0;
  reset_run_keep_flags();
  loaded_run* r = get_loaded_run(open_run_file(run_name));
  if (!r) {
    close_unkept_runs(0);
    return 0;
  }
  if (copies->identity.size() != RFH_STAMP_BYTES ||
      std::memcmp(copies->identity.data(), r->identity, RFH_STAMP_BYTES) != 0) {
    close_unkept_runs(0);
    report_numbered(LEVEL_RECOVER, MSG_RUN_OF_OTHER_MODEL, run_name);
    return 0;
  }
  if (is_na(time)) time = game_stored_time();
  int taken = load_base_run_into_changes(run_name, double(time));
  if (taken) run_changes()->based_on.clear();
  close_unkept_runs(0);
  return taken;
}

}  // namespace

int game_command(const command_entry& command, int check_mode, int in_file) {
  if (in_file) {
    if (reporting(check_mode)) report_numbered(LEVEL_ERROR, MSG_GAME_IN_FILE);
    return 0;
  }
  const std::string& sub = command.subcommand;
  static const char* const known[] = {"ENDGAME", "GAMEON", "GAMEINTERVAL", "RELOAD", "BACKUP", "WRITEGIN",
                                      "WRITEGVARS", "READGIN", "READGVARS", "READQDF"};
  bool found = false;
  for (const char* k : known) found = found || is(sub, k);
  if (!found) {
    if (reporting(check_mode)) report_at_line(LEVEL_ERROR, 0, "Unknown GAME>%s", sub.c_str());
    return 1;
  }
  if (check_only(check_mode)) return 1;
  const char* first = command.nonempty_arg(0);
  const char* second = command.nonempty_arg(1);

  if (is(sub, "ENDGAME")) {
    end_game();
    return 1;
  }
  if (is(sub, "GAMEON")) {
    if (!run_changes_exist()) {
      report_message(LEVEL_RECOVER, "Illegal GAMEON");
      return 0;
    }
    return game_advance(0, 1);
  }
  if (is(sub, "GAMEINTERVAL")) {
    float value = command_value(first);
    if (first && !is_na(value)) game_interval = value;
    return 1;
  }
  if (is(sub, "RELOAD")) {
    // The next game start continues from the stored run.
    game_reload_switch = 1;
    if (current_model) model_parts_of(current_model)->run.continue_game = 1;
    return 1;
  }
  if (is(sub, "BACKUP")) {
    float time = na_value();
    if (first) text_scanf(first, "%f", &time);
    game_backup(time);
    return 1;
  }
  if (is(sub, "WRITEGIN")) {
    if (!first) return 0;
    return write_game_input_values(first, second);
  }
  if (is(sub, "WRITEGVARS")) {
    if (!first || !second || !game_links.write_run_variables) return 0;
    const char* resolved_run = resolve_file_argument(first, 0, FT_QDF, 0);
    std::string run = resolved_run ? resolved_run : "";
    const char* file = resolve_file_argument(second, 0, FT_GIN, 3);
    if (run.empty() || !file || !*file) return 0;
    return game_links.write_run_variables(run.c_str(), file);
  }
  if (!taking_inputs() || !first) return 0;
  if (is(sub, "READGIN") || is(sub, "READGVARS")) {
    bool variables = is(sub, "READGVARS");
    double time = 3.4028234663852886e38;
    if (variables && second) text_scanf(second, "%lg", &time);
    const char* file = variables ? resolve_file_argument(first, 0, FT_GIN, 0) : first;
    if (!file || !*file) return 0;
    // Game inputs apply up to the first time marker after the game's time;
    // Game variables play the game forward through their markers.
    int result = read_change_file(file, variables ? 4 : 3, variables ? time : 0);
    if (!result) report_numbered(LEVEL_RECOVER, MSG_GAME_INPUT, file);
    return result;
  }
  // READQDF
  const char* run = resolve_file_argument(first, 0, FT_QDF, 0);
  if (!run || !*run) return 0;
  const std::string name = add_standard_extension(run, FT_QDF, 0);
  return read_run_into_game(name.c_str(), second ? command_value(second) : na_value());
}
