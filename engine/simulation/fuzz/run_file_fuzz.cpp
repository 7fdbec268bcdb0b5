// Fuzzing the run-file readers: every input is a run file of the fuzz model.
// It is opened and read through every reader of loaded runs (series, values
// at a time, single values, lookups, text values, the state at a time, the
// runner's table), then used through the command export as the base of a
// run, as the run a run resumes, as a base at a time, as a data run, as a
// displayed run and as a game continued from its file. Nothing may crash,
// read outside the file, allocate by a damaged count, or leave the engine
// unable to run a good model.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/memory.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/simulation/fuzz/fuzz_engine.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_values.h"

namespace {

constexpr int32_t MOST_VARIABLES_READ = 200;

void write_seeds() {
  using delvo_fuzz::command;
  delvo_fuzz::fresh_model();
  command("SIMULATE>RUNNAME|column");
  command("MENU>RUN");
  std::string column = delvo_test::read_file_bytes(delvo_fuzz::file_in_folder("column.qdf"));
  delvo_fuzz::write_seed("column.qdf", column);

  delvo_fuzz::fresh_model();
  command("SIMULATE>MINMEM|1");
  command("SIMULATE>RUNNAME|rows");
  command("MENU>RUN");
  delvo_fuzz::write_seed("rows.qdf", delvo_test::read_file_bytes(delvo_fuzz::file_in_folder("rows.qdf")));

  delvo_fuzz::fresh_model();
  delvo_fuzz::put_file("column.qdf", column);
  command("SIMULATE>BASED|column");
  command("SIMULATE>RESUME|1");
  command("SIMULATE>SETVAL|rate=0.5");
  command("SIMULATE>RUNNAME|resumed");
  command("MENU>RUN");
  delvo_fuzz::write_seed("resumed.qdf", delvo_test::read_file_bytes(delvo_fuzz::file_in_folder("resumed.qdf")));

  // A game played part way: its file carries the delay's records and the
  // random states behind its series.
  delvo_fuzz::fresh_model();
  command("SIMULATE>RUNNAME|game");
  command("GAME>GAMEINTERVAL|3");
  command("MENU>GAME");
  command("GAME>GAMEON");
  command("GAME>ENDGAME");
  delvo_fuzz::write_seed("game.qdf", delvo_test::read_file_bytes(delvo_fuzz::file_in_folder("game.qdf")));
}

bool start() {
  delvo_fuzz::start_engine();
  if (!delvo_fuzz::seed_folder().empty()) write_seeds();
  return true;
}

// Every reader of a loaded run, with buffers as large as the run says they
// must be.
void read_directly(const std::string& path) {
  int run = open_run_file(path.c_str());
  if (run < 0) return;
  model_db model = loaded_run_model(run);
  int32_t room = std::max({run_saved_time_count(run), run_point_capacity(run), 1});
  std::vector<float> values(static_cast<size_t>(room)), times(static_cast<size_t>(room));
  double minimum = 0, maximum = 0;
  int32_t data_axis = 0;
  int32_t slots = static_cast<int32_t>(model_word_of(model, MDB_LEVEL_SLOTS) + model_word_of(model, MDB_OTHER_SLOTS));
  std::vector<float> state(static_cast<size_t>(std::max(slots, 1)));
  for (int32_t slot = 0; slot < slots; ++slot) {
    read_run_slot_series(run, slot, values.data(), room);
    read_slot_values(slot, run, values.data(), times.data(), &minimum, &maximum, 1, &data_axis);
  }
  read_run_single_values(run, state.data(), slots);
  for (int mode : {0, 1, 2}) read_run_state_at_time(run, state.data(), 5.0, mode);

  const char** time_bases = nullptr;
  int bases = run_time_base_names(run, &time_bases);
  std::vector<std::string> base_names(time_bases, time_bases + std::max(bases, 0));
  base_names.push_back("Time");
  int32_t count = std::min(variable_count(model), MOST_VARIABLES_READ);
  const int32_t* list = variable_list(model);
  for (int32_t i = 0; list && i < count; ++i) {
    std::string name = var_name(model, list[i]);
    if (name.empty()) continue;
    for (const std::string& base : base_names)
      get_run_series(name.c_str(), base.c_str(), run, values.data(), times.data(), &minimum, &maximum, &data_axis);
    float result = 0;
    float at = 4.5f;
    for (int mode : {0, 1}) run_value_at_time(name.c_str(), nullptr, run, &result, &at, mode);
    run_value_at_time(name.c_str(), nullptr, run, &result, nullptr, 1);
    read_run_constant(name.c_str(), run, &result);
    read_run_lookup_points(name.c_str(), run, times.data(), values.data());
    read_run_text_value(name.c_str(), run);
    run_variable_nonzero(run, name.c_str());
    int32_t slot = 0;
    run_variable_kind(name.c_str(), run, &slot);
  }
  get_run_series("price[south]", nullptr, run, values.data(), times.data(), &minimum, &maximum, &data_axis);
  uint8_t sensitivity[36];
  run_sensitivity_header(run, sensitivity);
  if (uint32_t lookups = load_run_lookups(run, nullptr, 1)) hblock_destroy(lookups);
  int64_t texts = load_run_text_values(run, 1);
  if (texts > 0) hblock_destroy(static_cast<handle_block>(texts));
  loaded_run_kind(run);
  loaded_run_name(run);
  run_table_text(path.c_str());
  close_unkept_runs(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  using delvo_fuzz::command;
  const std::string run = delvo_fuzz::bytes_of(data, size);

  delvo_fuzz::fresh_model();
  delvo_fuzz::put_file("fuzz.qdf", run);
  const int32_t nesting = engine_call_nesting;
  engine_call_nesting = 1;  // as inside an engine call
  try {
    read_directly(delvo_fuzz::file_in_folder("fuzz.qdf"));
  } catch (const engine_recovery&) {
    // A message that returns to the command level: the reader gave up in order.
    close_unkept_runs(1);
  }
  engine_call_nesting = nesting;
  scratch_release_all();

  struct use {
    bool data_model;
    std::vector<std::string> commands;
  };
  const std::vector<use> uses = {
      {false, {"SPECIAL>LOADRUN|fuzz", "SIMULATE>BASED|fuzz", "MENU>RUN"}},
      {false, {"SIMULATE>BASED|fuzz", "SIMULATE>RESUME|1", "MENU>RUN"}},
      {false, {"SIMULATE>BASED|fuzz", "SIMULATE>RESUME|0|4.5", "MENU>RUN"}},
      {true, {"SIMULATE>DATA|fuzz", "MENU>RUN"}},
      {false, {"SIMULATE>RUNNAME|fuzz", "GAME>RELOAD", "MENU>GAME", "GAME>GAMEON", "GAME>ENDGAME"}},
  };
  for (const use& u : uses) {
    delvo_fuzz::fresh_model(u.data_model);
    delvo_fuzz::put_file("fuzz.qdf", run);
    command("SIMULATE>RUNNAME|out");
    for (const std::string& text : u.commands) command(text);
  }
  delvo_fuzz::expect_engine_usable();
  return 0;
}
