// Game mode: the start, the advance by intervals, the step back, the
// continuation from a stored run and the end of a game.
#include "engine/simulation/game_mode.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/function_state.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_scanf.h"
#include "engine/foundation/lang_file.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_file.h"
#include "engine/simulation/run_file_game_states.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/sim_run.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/ui_questions.h"

float game_stop_time = 0;
uint8_t game_output_mode = 0;

namespace {

constexpr int MSG_GAME_NOT_ACTIVE = 613;
constexpr int MSG_GAME_TITLE = 614;
constexpr int MSG_GAME_NOT_ADVANCED = 615;
constexpr int MSG_GAME_CANNOT_GO_BACK = 616;
constexpr int MSG_GAME_BACK_FAILED = 617;
constexpr int MSG_NOT_A_GAME_RUN = 627;
constexpr int MSG_MEMORY_SETTING = 628;
constexpr int MSG_OTHER_MODEL_VERSION = 629;
constexpr int MSG_STATES_NOT_LOADED = 1100;
constexpr int RUN_DONE = 1;
constexpr uint8_t GAME_REQUESTED = 1;
constexpr uint8_t GAME_RUNNING = 2;
constexpr uint8_t GAME_AT_END = 3;
constexpr uint8_t GAME_AT_FIRST_POINT = 4;
constexpr uint8_t OUTPUT_STEPPING = 1;
constexpr uint8_t OUTPUT_WAITING = 4;
constexpr uint8_t RUN_KIND_GAME = 3;
constexpr const char* NAME_GAME_INTERVAL = "GAME INTERVAL";

// The last run of the game had records of stateful functions, whose queues
// cannot be stepped back.
bool game_has_state_records = false;

// A game continued from its run file: the function-state records read from
// the file, installed once the interval's code knows how many it needs; and
// whether the file's states area was damaged (the game cannot go on then).
std::vector<uint8_t> resumed_function_states;
bool resumed_states_damaged = false;

// The value of a variable in the stored state (the working copies).
bool stored_value(const char* name, float* value) {
  const run_working_copies* c = run_changes();
  model_db model = current_model;
  if (!c || !model) return false;
  int32_t v = symtab_lookup(model, name);
  if (v <= 0 || !model_valid_index(model, v)) return false;
  uint32_t slot = var_record(model, v)[VR_SLOT];
  if (slot >= c->values.size()) return false;
  *value = c->values[slot];
  return true;
}

std::string run_file_of(const run_options& options) { return options.run_name + ".qdf"; }

run_options* current_options() { return current_model ? &model_parts_of(current_model)->run : nullptr; }

// Code 0 clears the text and hides the progress window. Code 10 is the
// start-up's: with no window it opens the splash, which only the first pump
// after start-up closes, so an advance would leave it over the screen.
void clear_status() { progress_status(0, ""); }

// The message window's title for the length of a scope: `title` (null:
// none), or with `only_without_own` set, `title` only when the window has
// no title of its own. The title before comes back at the end.
class message_title_scope {
 public:
  message_title_scope(const char* title, bool only_without_own) {
    const char* before = message_window_title();
    if (before) before_ = before;
    had_ = before != nullptr;
    changed_ = !(only_without_own && had_);
    if (changed_) set_message_window_title(title);
  }
  ~message_title_scope() {
    if (changed_) set_message_window_title(had_ ? before_.c_str() : nullptr);
  }
  message_title_scope(const message_title_scope&) = delete;
  message_title_scope& operator=(const message_title_scope&) = delete;

 private:
  std::string before_;
  bool had_ = false;
  bool changed_ = false;
};

}  // namespace

bool game_open() { return game_state != 0; }

float game_stored_time() {
  const run_working_copies* c = run_changes();
  return c && !c->values.empty() ? c->values[0] : na_value();
}

float game_decision_time() {
  float initial = 0;
  if (game_state == GAME_REQUESTED && stored_value(NAME_INITIAL_TIME, &initial)) return initial;
  return game_stored_time();
}

void set_game_interval() {
  if (!run_changes()) return;
  float value = 0;
  if (stored_value(NAME_GAME_INTERVAL, &value)) game_interval = value;
  if (!(game_interval > 0) && stored_value(NAME_SAVEPER, &value)) game_interval = value;
  if (!(game_interval > 0) && stored_value(NAME_TIME_STEP, &value)) game_interval = value;
  if (!(game_interval > 0)) game_interval = 1;
}

int start_game(run_options& options) {
  if (game_open()) end_game();
  if (options.continue_game) {
    options.continue_game = 0;
    game_reload_switch = 0;
    return game_resume_from_run(options.run_name.c_str(), 0);
  }
  // The game's state lives in the working copies from its first run on;
  // changes made before the start go into it.
  if (!ensure_run_changes(0)) return 0;
  run_kind = RUN_KIND_GAME;
  game_state = GAME_REQUESTED;
  game_output_mode = OUTPUT_STEPPING;
  // The first run makes the game's file, with room for the whole game.
  run_output_mode = 1;
  int r = 0;
  try {
    r = simulate_setup_and_run(options, 0, 0);
  } catch (...) {
    end_game();
    throw;
  }
  if (r != RUN_DONE) {
    end_game();
    return 0;
  }
  game_state = GAME_AT_FIRST_POINT;
  game_output_mode = OUTPUT_WAITING;
  set_game_interval();
  add_displayed_run(run_file_of(options).c_str(), 1, 0);
  return 1;
}

int game_advance(int initial_only, int new_stop) {
  run_options* options = current_options();
  if (game_state == 0 || game_state == GAME_AT_END || !options || !run_changes()) {
    report_numbered(LEVEL_RECOVER, MSG_GAME_NOT_ACTIVE);
    return 0;
  }
  const int32_t state_before = game_state;
  game_state = GAME_RUNNING;
  if (new_stop) game_stop_time = static_cast<float>(double(game_stored_time()) + double(game_interval));
  // What the advance says goes to a message window titled for the game,
  // unless the window has a title of its own.
  message_title_scope title(message_text(MSG_GAME_TITLE), true);
  int r = 0;
  try {
    r = simulate_setup_and_run(*options, 0, initial_only);
  } catch (...) {
    if (run_phase == 0) game_state = state_before;
    throw;
  }
  if (r == RUN_DONE) {
    game_output_mode = initial_only ? OUTPUT_STEPPING : OUTPUT_WAITING;
    if (!initial_only) add_displayed_run(run_file_of(*options).c_str(), 1, 1);
    clear_status();
    return 1;
  }
  game_state = state_before;
  clear_status();
  report_numbered(LEVEL_RECOVER, MSG_GAME_NOT_ADVANCED);
  return 0;
}

void game_backup(float time) {
  run_options* options = current_options();
  run_working_copies* copies = run_changes();
  if (game_state == 0 || game_state == GAME_AT_FIRST_POINT || !copies || !options || run_phase != 0) return;
  if (game_has_state_records) {
    report_numbered(LEVEL_RECOVER, MSG_GAME_CANNOT_GO_BACK);
    return;
  }
  float target = is_na(time) ? static_cast<float>(double(game_stored_time()) - double(game_interval)) : time;
  message_level_counts[LEVEL_ERROR] = 0;
  reset_run_keep_flags();
  int taken = 0;
  {
    message_title_scope untitled(nullptr, false);
    taken = load_base_run_into_changes(options->run_name.c_str(), double(target));
  }
  close_unkept_runs(0);
  if (!taken || message_level_counts[LEVEL_ERROR] > 0) {
    end_game();
    report_numbered(LEVEL_RECOVER, MSG_GAME_BACK_FAILED);
    return;
  }
  copies = run_changes();
  copies->based_on.clear();
  // The run goes no further than the restored time: the run file is written
  // again up to it.
  game_stop_time = game_stored_time();
  game_state = GAME_RUNNING;
  if (!game_advance(0, 0)) return;
  float initial = 0;
  bool at_start = stored_value(NAME_INITIAL_TIME, &initial) && !(game_stored_time() > initial);
  if (game_state == GAME_RUNNING && at_start) game_state = GAME_AT_FIRST_POINT;
}

int game_resume_from_run(const char* run_name, int strict) {
  run_options* options = current_options();
  if (!options || !run_name || !*run_name) return 0;
  if (!copy_run_working_values(0)) return 0;
  reset_run_keep_flags();
  int run = open_run_file(run_name);
  loaded_run* r = get_loaded_run(run);
  if (!r) {
    close_unkept_runs(0);
    return 0;
  }
  const char kind = r->kind;
  const std::string path = r->path;
  const run_working_copies* copies = run_changes();
  int failure = 0;
  if (!std::strchr("RPrp", kind) || r->saved_times <= 0)
    failure = MSG_NOT_A_GAME_RUN;
  else if (strict && (kind == 'r' || kind == 'p') != (options->minimal_memory != 0))
    failure = MSG_MEMORY_SETTING;
  else if (!copies || copies->identity.size() != RFH_STAMP_BYTES ||
           std::memcmp(copies->identity.data(), r->identity, RFH_STAMP_BYTES) != 0)
    failure = MSG_OTHER_MODEL_VERSION;
  int taken = failure == 0 ? load_base_run_into_changes(run_name, double(na_value())) : 0;
  std::vector<uint8_t> function_states, random_states;
  const game_states_found states =
      taken ? read_game_states(run, &function_states, &random_states) : GAME_STATES_NONE;
  close_unkept_runs(0);
  if (!taken) {
    clear_run_changes();
    if (failure == MSG_MEMORY_SETTING) report_numbered(LEVEL_RECOVER, failure);
    if (failure != 0 && failure != MSG_MEMORY_SETTING) report_numbered(LEVEL_RECOVER, failure, path.c_str());
    return 0;
  }
  run_changes()->based_on.clear();
  // A game is never written straight during the run (its file is written at
  // the end of each interval), so the minimal-memory setting decides
  // nothing here. Its next interval goes on from the file's own count.
  stepped_run = stepped_run_file{};
  drop_kept_function_states();
  // The random streams go on where the file's game left them; the records
  // wait for the interval's code.
  resumed_states_damaged = states == GAME_STATES_DAMAGED ||
                           (states == GAME_STATES_READ &&
                            !decode_model_random_states(random_states.data(), random_states.size()));
  resumed_function_states = resumed_states_damaged ? std::vector<uint8_t>() : std::move(function_states);
  game_has_state_records = !resumed_function_states.empty();
  // Meanwhile the queries on queues read the records as the file left
  // them; the next interval checks them against its code.
  if (resumed_function_states.size() >= 4) {
    const uint8_t* b = resumed_function_states.data();
    const int32_t count = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    decode_kept_function_states(b, resumed_function_states.size(), count);
  }
  run_kind = RUN_KIND_GAME;
  game_state = GAME_RUNNING;
  game_output_mode = OUTPUT_WAITING;
  set_message_window_title(nullptr);
  float initial = 0;
  if (stored_value(NAME_INITIAL_TIME, &initial) && !(game_stored_time() > initial)) game_state = GAME_AT_FIRST_POINT;
  set_game_interval();
  add_displayed_run(run_file_of(*options).c_str(), 1, 1);
  return 1;
}

void end_game() {
  resumed_function_states.clear();
  resumed_states_damaged = false;
  reset_random_streams(1);
  drop_kept_function_states();
  game_has_state_records = false;
  game_state = 0;
  game_output_mode = 0;
  run_output_mode = 0;
  clear_run_changes();
}

bool game_prepare_interval(const char* run_name) {
  const int32_t states = int32_t(interp_arena.state_count);
  if (!resumed_function_states.empty()) {
    // The records read from the file go on only when they fit the code.
    if (states > 0 &&
        decode_kept_function_states(resumed_function_states.data(), resumed_function_states.size(), states))
      game_has_state_records = true;
    else
      drop_kept_function_states();
  }
  resumed_function_states.clear();
  if (resumed_states_damaged || (states > 0 && !kept_function_states_present())) {
    report_numbered(LEVEL_ERROR, MSG_STATES_NOT_LOADED, run_name);
    return false;
  }
  run_output_mode = 1;
  if (!run_name || !*run_name || !sim_values || sim_fixed_slots.time_step < 0) return true;
  // The saving times before this interval's start come from the game's run
  // file, so that the file written at its end holds the whole game.
  int run = find_loaded_run(run_name);
  const bool was_loaded = run >= 0;
  if (!was_loaded) run = open_run_file(run_name);
  loaded_run* r = get_loaded_run(run);
  // A file in the stepped form takes the interval's saved times in place.
  // Any other (none, or a run written whole, as a game continued from an
  // ordinary run) is written anew in that form, the game's earlier saving
  // times read from it first.
  const bool continuable = stepped_run_continuable(r);
  run_output_mode = continuable ? 2 : 1;
  if (!r || continuable) {
    if (r && !was_loaded) close_loaded_run(run);
    return true;
  }
  // Time changes at every saving time, so each takes at least a float of
  // the file: a damaged count cannot size the reads beyond it.
  const int32_t times = int64_t{r->saved_times} * 4 <= r->file_size ? r->saved_times : 0;
  const int32_t slots = std::min(sim_slot_count, r->slot_count);
  std::vector<float> time_axis(size_t(std::max(times, 0)), 0.0f);
  bool ok = times > 0 && read_run_slot_series(run, 0, time_axis.data(), times) == times;
  const float start = sim_values[0];
  const float half_step = 0.5f * sim_values[sim_fixed_slots.time_step];
  int32_t earlier = 0;
  while (ok && earlier < times && time_axis[size_t(earlier)] < start - half_step) ++earlier;
  std::vector<std::vector<float>> series(static_cast<size_t>(slots));
  for (int32_t s = 0; ok && earlier > 0 && s < slots; ++s) {
    if (!sim_save_class || !store_saves_class(sim_save_class[s])) continue;
    series[size_t(s)].assign(size_t(times), 0.0f);
    if (read_run_slot_series(run, s, series[size_t(s)].data(), times) != times) series[size_t(s)].clear();
  }
  if (!was_loaded) close_loaded_run(run);
  if (!ok || earlier == 0) return true;
  std::vector<float> live(sim_values, sim_values + sim_slot_count);
  int recorded = 0;
  for (int32_t t = 0; t < earlier && recorded == 0; ++t) {
    for (int32_t s = 0; s < slots; ++s)
      if (!series[size_t(s)].empty()) sim_values[s] = series[size_t(s)][size_t(t)];
    recorded = run_store_record();
  }
  std::copy(live.begin(), live.end(), sim_values);
  return recorded == 0;
}

void game_keep_run_state() {
  run_working_copies* copies = run_changes();
  if (copies && sim_values && sim_model == current_model && copies->values.size() >= size_t(sim_slot_count))
    std::copy(sim_values, sim_values + sim_slot_count, copies->values.begin());
  game_has_state_records = interp_arena.state_count > 0;
  if (game_has_state_records) keep_function_states();
}
