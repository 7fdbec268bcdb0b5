// The engine's menu commands and the start of a run from them.
#include "engine/simulation/run_control.h"

#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/import/dataset.h"
#include "engine/import/table_convert.h"
#include "engine/simulation/command.h"
#include "engine/simulation/engine_defaults.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control_library.h"
#include "engine/simulation/run_export.h"
#include "engine/simulation/sensitivity_table.h"
#include "engine/simulation/sim_run.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/ui_questions.h"

namespace {

constexpr uint32_t FIRST_MENU_NUMBER = 500;
constexpr uint32_t LAST_MENU_NUMBER = 595;
constexpr int MSG_DEFAULT_RUN_NAME = 1021;
constexpr int MSG_MODEL_NOT_READY = 2088;
constexpr int MSG_SIMULATION_FAILED = 2097;

constexpr int32_t MENU_RUN1 = 500;
constexpr int32_t MENU_RUN = 501;
constexpr int32_t MENU_OPTIMIZE = 534;
constexpr int32_t MENU_SENSITIVITY = 538;
constexpr int32_t MENU_GAME = 539;
constexpr int32_t MENU_FLEXITUNE = 542;
constexpr int32_t MENU_PREPARE_ONLY = 579;

constexpr uint8_t RUN_KIND_PLAIN = 1;
constexpr uint8_t RUN_KIND_GAME = 3;
constexpr uint8_t RUN_KIND_PREPARE_ONLY = 4;
constexpr uint8_t RUN_KIND_FLEXITUNE = 5;

constexpr int SIM_STOPPED = 50;

// The start comes from the interface's stepped start: the run is prepared
// and left open after its initial values, for steps and a finish.
bool stepped_start = false;

std::string& summary_slot() {
  static std::string summary;
  return summary;
}

bool is_run_command(int32_t id) {
  switch (id) {
    case MENU_RUN1:
    case MENU_RUN:
    case MENU_OPTIMIZE:
    case MENU_SENSITIVITY:
    case MENU_GAME:
    case MENU_FLEXITUNE:
    case MENU_PREPARE_ONLY:
      return true;
    default:
      return false;
  }
}

std::string without_run_extension(std::string name) {
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\n')) name.pop_back();
  if (name.size() > 4) {
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (tail == ".qdf") name.resize(name.size() - 4);
  }
  return name;
}

// -1 the run did not start; 0 a special start took over; 1 the simulation
// ran, its result in `sim_result`.
int run_start_dispatcher(int32_t command, int* sim_result) {
  // Another run ends the game that waits for its next interval.
  if (game_open() && run_phase == 0) end_game();
  model_db model = current_model;
  if (!model || !model_byte_of(model, MDB_BYTE_COMPILED)) {
    report_numbered(LEVEL_RECOVER, MSG_MODEL_NOT_READY);
    return -1;
  }
  run_options& options = model_parts_of(model)->run;
  options.optimise = 0;
  options.sensitivity = 0;
  run_kind = command == MENU_GAME           ? RUN_KIND_GAME
             : command == MENU_PREPARE_ONLY ? RUN_KIND_PREPARE_ONLY
             : command == MENU_FLEXITUNE    ? RUN_KIND_FLEXITUNE
                                            : RUN_KIND_PLAIN;
  if (command == MENU_OPTIMIZE) options.optimise = 1;
  if (command == MENU_SENSITIVITY) options.sensitivity = 1;

  std::string name = without_run_extension(options.run_name);
  if (name.empty()) name = message_text(MSG_DEFAULT_RUN_NAME);
  // The run file must be writable; an existing one is replaced after the
  // question unless the run's options begin with "O" (overwrite). A game
  // continued from its run file writes that file on.
  if (!(run_kind == RUN_KIND_GAME && options.continue_game)) {
    // Flexitune's start replaces its run file without asking: the re-runs
    // write it again and again.
    const bool overwrite = run_kind == RUN_KIND_FLEXITUNE ||
                           (!command_args.empty() && (command_args[0][0] == 'O' || command_args[0][0] == 'o'));
    if (choose_writable_run_file(name, overwrite ? 1 : 0) < 0) return -1;
    name = without_run_extension(name);
  }
  options.run_name = name;
  summary_slot() = run_settings_command_text(options);

  // A game computes its initial values and waits for its first interval;
  // Flexitune makes its first run and stays prepared.
  if (run_kind == RUN_KIND_GAME) {
    *sim_result = start_game(options);
    return 0;
  }
  if (run_kind == RUN_KIND_FLEXITUNE) {
    if (!start_interactive_run(options)) return -1;
    *sim_result = 1;
    return 0;
  }
  if (run_kind == RUN_KIND_PREPARE_ONLY) {
    *sim_result = 1;
    return 0;
  }
  // Without a library (or with one refused) the interpreter runs the model;
  // the binding has reported what the user needs to know.
  bind_compiled_model(flexitune_state != 0);
  *sim_result = simulate_setup_and_run(options, 0, stepped_start ? 1 : 0);
  return 1;
}

int run_completion(int sim_result, int32_t command) {
  if (sim_result == SIM_STOPPED) return 0;
  if (sim_result >= 2) {
    report_numbered(LEVEL_RECOVER, MSG_SIMULATION_FAILED);
    return 0;
  }
  const std::string& name = model_parts_of(current_model)->run.run_name;
  int placement = command == MENU_RUN1 || command == MENU_SENSITIVITY || command == MENU_GAME ? 1 : 0;
  return add_displayed_run((name + ".qdf").c_str(), placement, 0);
}

int run_start(int32_t command) {
  if (current_model_is_empty()) return -1;
  int sim_result = 0;
  int started = -1;
  int completed = 0;
  uint8_t phase_before = run_phase;
  int recovered = run_with_error_recovery([&] {
    started = run_start_dispatcher(command, &sim_result);
    if (started == 1 && !stepped_start) completed = run_completion(sim_result, command);
  });
  if (started < 0 || recovered != 0) {
    if (started < 0) run_phase = phase_before;
    progress_status(0, "");
    return started < 0 ? -1 : 0;
  }
  if (started == 0) return sim_result > 0 ? 1 : 0;
  if (stepped_start) return sim_result == 1 && run_phase >= 4 ? 1 : 0;
  return completed ? 1 : 0;
}

// A dataset the import commands wrote is loaded and shown first.
void show_dataset_run(const char* run_name) {
  int run = open_run_file(run_name);
  if (run >= 0) add_displayed_run(loaded_run_path(run), 1, 1);
}

struct fill_import_links {
  fill_import_links() { show_converted_dataset = show_dataset_run; }
} import_links_filled;

}  // namespace

const std::string& run_command_summary() { return summary_slot(); }

std::string run_settings_command_text(const run_options& o) {
  std::string text = "sim " + o.run_name;
  if (!o.change_files.empty()) text += " -c " + o.change_files;
  if (o.optimise && !o.optimiser_control.empty()) text += " -o " + o.optimiser_control;
  if (!o.payoff_definition.empty()) text += " -p " + o.payoff_definition;
  if (!o.data_files.empty()) text += " -d " + o.data_files;
  if (!o.postprocess_commands.empty()) text += " -a " + o.postprocess_commands;
  if (!o.preprocess_commands.empty()) text += " -b " + o.preprocess_commands;
  if (!o.base_run.empty()) text += (o.resume ? " -s " : " -b ") + o.base_run;
  if (o.kalman) text += " -k ";
  return text;
}

int start_run_from_menu(int32_t menu_number) {
  if (!is_run_command(menu_number)) return -1;
  // A modal operation: the run holds the engine for its whole length.
  ++engine_modal_count;
  ++engine_call_nesting;
  int result;
  try {
    result = run_start(menu_number);
  } catch (...) {
    --engine_modal_count;
    --engine_call_nesting;
    throw;
  }
  --engine_modal_count;
  --engine_call_nesting;
  progress_status(0, "");
  return result;
}

int start_stepped_run(int32_t menu_number) {
  stepped_start = true;
  int result;
  try {
    result = start_run_from_menu(menu_number);
  } catch (...) {
    stepped_start = false;
    throw;
  }
  stepped_start = false;
  return result;
}

int complete_stepped_run(int32_t menu_number) {
  int result = 0;
  run_with_error_recovery([&] { result = run_completion(1, menu_number); });
  return result;
}

int do_menu_command(int32_t menu_number) {
  uint32_t id = static_cast<uint32_t>(menu_number);
  if (id < FIRST_MENU_NUMBER || id > LAST_MENU_NUMBER) return 1;
  if (is_run_command(menu_number)) {
    if (flexitune_state != 0) return 0;
    return start_run_from_menu(menu_number) > 0 ? 1 : 0;
  }
  switch (id) {
    case 543: case 544: case 545: case 546: case 586: case 594:
      return export_run_data(export_format_of_menu(menu_number));
    case 547:
      return export_run_data(-1);
    case 584:
      return export_sensitivity_table();
    // Data import: DAT files, delimited text, wk1 and workbooks, or by the
    // input's extension.
    case 533:
      return import_data_file(0, command_args);
    case 540: case 595:
      return import_data_file(1, command_args);
    case 549:
      return import_data_file(2, command_args);
    case 550:
      return import_data_file(3, command_args);
    case 548:
      return import_data_file(-1, command_args);
    case 525:
      return print_options_opener ? print_options_opener() : 0;
    case 537:
      return run_selection_opener ? run_selection_opener() : 0;
    default:
      return 1;
  }
}
