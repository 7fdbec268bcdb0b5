// GAME commands: start and end a game, its interval, stepping back, and game
// inputs moved between the running game, files and runs. The game itself
// belongs to game mode; its services are reached through game_links.
#include <string>

#include "engine/equations/run_arena.h"
#include "engine/equations/text_scanf.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/command_links.h"

float game_interval = 0;
uint8_t game_reload_switch = 0;
game_services game_links = {};

namespace {

constexpr int MSG_GAME_IN_FILE = 232;
constexpr int MSG_GAME_INPUT = 233;

bool is(const std::string& a, const char* b) { return name_compare(a.c_str(), b) == 0; }
bool taking_inputs() { return game_state == 2 || game_state == 4; }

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
    if (game_links.end) game_links.end();
    return 1;
  }
  if (is(sub, "GAMEON")) {
    if (!game_links.working_copies_exist || !game_links.working_copies_exist() || !game_links.advance) {
      report_message(LEVEL_RECOVER, "Illegal GAMEON");
      return 0;
    }
    return game_links.advance(0, 1);
  }
  if (is(sub, "GAMEINTERVAL")) {
    float value = command_value(first);
    if (first && !is_na(value)) game_interval = value;
    return 1;
  }
  if (is(sub, "RELOAD")) {
    game_reload_switch = 1;
    return 1;
  }
  if (is(sub, "BACKUP")) {
    float time = command_value(first);
    if (game_links.backup) game_links.backup(first ? &time : nullptr);
    return 1;
  }
  if (is(sub, "WRITEGIN")) {
    if (!first || !game_links.write_inputs) return 0;
    return game_links.write_inputs(first, second);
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
    if (!game_links.read_inputs) return 0;
    bool variables = is(sub, "READGVARS");
    double time = 3.4028234663852886e38;
    if (variables && second) text_scanf(second, "%lg", &time);
    const char* file = variables ? resolve_file_argument(first, 0, FT_GIN, 0) : first;
    if (!file || !*file) return 0;
    int result = game_links.read_inputs(file, variables ? 4 : 3, time);
    if (!result) report_numbered(LEVEL_RECOVER, MSG_GAME_INPUT, file);
    return result;
  }
  // READQDF
  if (!game_links.read_run_at) return 0;
  const char* run = resolve_file_argument(first, 0, FT_QDF, 0);
  if (!run || !*run) return 0;
  return game_links.read_run_at(add_standard_extension(run, FT_QDF, 0), command_value(second));
}
