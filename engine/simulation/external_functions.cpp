// Loading the external function library under the trust rule.
#include "engine/simulation/external_functions.h"

#include <set>
#include <string>
#include <vector>

#include "engine/equations/opcodes.h"
#include "engine/equations/render_names.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/engine_start.h"
#include "engine/foundation/model_display.h"

#include "engine/foundation/report.h"
#include "engine/foundation/thread_kept.h"
#include "engine/foundation/settings_file.h"
#include "engine/simulation/callback_block.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/library_trust.h"
#include "platform/loader/loader.h"

external_function_entry trevik_external = nullptr;

namespace {
constexpr int MSG_EXTERNAL_FAILED = 763;
constexpr int MSG_LIBRARY_NOT_OPENED = 683;
constexpr int MSG_NO_EXTERNAL_ENTRY = 689;
constexpr int MSG_NO_USER_DEFINITION = 690;
constexpr int MSG_LIBRARY_VERSION = 691;
// What a library's "version_info" answers when it was built for this engine.
constexpr int32_t LIBRARY_VERSION = 51050;
HMODULE external_library = nullptr;
int32_t (*setup_entry)(int32_t) = nullptr;
int32_t (*shutdown_entry)(int32_t) = nullptr;
int function_set_version = 0;
// Set between a run's set-up call and its shut-down call.
bool simulation_open = false;
// The calls that failed in this run (function symbol, target cell), each
// reported once.
std::set<std::pair<uint32_t, uint32_t>> failed_calls;

std::string target_name() {
  const run_arena& a = interp_arena;
  if (sim_model && current_target >= a.value_vector && current_target - a.value_vector < uint32_t(sim_slot_count))
    return value_offset_name(sim_model, int32_t(current_target - a.value_vector));
  return "?";
}

// Instruction 21: the arguments go to the library in their stack order and
// its result comes back in the first cell. Without a library, or when it
// declines, the call gives 0, the run goes on, and the failure is reported
// once per call and target.
float external_family_service(uint32_t, const uint32_t* operands, float* args, int count) {
  const int function = int(operands[1]);
  // The library writes its result into the first cell: a copy of the
  // arguments, in a buffer kept between calls so a step allocates nothing.
  static thread_kept<std::vector<float>> kept_cells;
  std::vector<float>& cells = kept_cells.get();
  cells.assign(args, args + (count > 0 ? count : 0));
  if (cells.empty()) cells.push_back(0.0f);
  if (trevik_external) {
    const int answered = trevik_external(cells.data(), count, function);
    // The library asked for the step to end: it ends here, back in the
    // engine's frames.
    if (outside_step_end) {
      outside_step_end = false;
      if (interp_services.fpe_handler) interp_services.fpe_handler();
    }
    if (answered != 0) return cells[0];
  }
  const uint32_t symbol = operands[2];
  if (failed_calls.insert({symbol, current_target}).second) {
    const char* name = model_valid_index(sim_model, int32_t(symbol)) ? variable_display_name(sim_model, int32_t(symbol), 0) : "?";
    report_numbered(LEVEL_ERROR, MSG_EXTERNAL_FAILED, name, target_name().c_str());
  }
  return 0.0f;
}

// The start-up opens the library the settings name.
// A library refused at start-up is reported and the engine starts without it.
int open_at_start_up(const char* path) {
  try {
    return open_external_functions(path);
  } catch (const engine_recovery&) {
    return 0;
  }
}
struct bind_start_up {
  bind_start_up() { engine_open_external_library = open_at_start_up; }
} start_up_binding;
}  // namespace

void bind_external_family() {
  failed_calls.clear();
  interp_services.family[FAM_EXTERNAL] = external_family_service;
}

void close_external_functions() {
  external_simulation_shutdown();
  trevik_external = nullptr;
  setup_entry = nullptr;
  shutdown_entry = nullptr;
  function_set_version = 0;
  if (external_library) plat_free_library(external_library);
  external_library = nullptr;
}

int open_external_functions(const char* path) {
  close_external_functions();
  std::string name = path && *path ? path : settings_external_function_library();
  if (name.empty()) return 1;
  callback_block();
  // Every refusal frees what was loaded before it is reported: the report may
  // return to a recovery point.
  auto refuse = [&](int message, auto... args) {
    if (external_library) plat_free_library(external_library);
    external_library = nullptr;
    report_numbered(LEVEL_RECOVER, message, args...);
    return 0;
  };
  std::string file = user_library_file(name.c_str());
  if (!file.empty())
    external_library = load_trusted_library(
        file, "The external function library %s is not in a folder allowed to hold libraries. Load it anyway?");
  if (!external_library) return refuse(MSG_LIBRARY_NOT_OPENED, name.c_str());
  auto entry = [](const char* symbol) { return plat_get_proc_address(external_library, symbol); };
  auto version = reinterpret_cast<int32_t (*)()>(entry("version_info"));
  const int32_t found = version ? version() : -1;
  if (found != LIBRARY_VERSION) return refuse(MSG_LIBRARY_VERSION, LIBRARY_VERSION, found);
  if (auto set_version = reinterpret_cast<int32_t (*)()>(entry("funcversion_info")))
    function_set_version = set_version() & 0xFFFF;
  if (auto set_gv = reinterpret_cast<int32_t (*)(intptr_t*)>(entry("set_gv")))
    if (set_gv(callback_block()) == 0) return refuse(MSG_LIBRARY_VERSION, LIBRARY_VERSION, -2);
  if (!entry("user_definition")) return refuse(MSG_NO_USER_DEFINITION, name.c_str());
  auto compute = reinterpret_cast<external_function_entry>(entry("trevik_external"));
  if (!compute) return refuse(MSG_NO_EXTERNAL_ENTRY, name.c_str());
  trevik_external = compute;
  setup_entry = reinterpret_cast<int32_t (*)(int32_t)>(entry("simulation_setup"));
  shutdown_entry = reinterpret_cast<int32_t (*)(int32_t)>(entry("simulation_shutdown"));
  return 1;
}

int external_function_set_version() { return function_set_version; }

void external_simulation_setup(char kind) {
  refresh_callback_run_words();
  if (!setup_entry || simulation_open) return;
  simulation_open = true;
  setup_entry(int32_t(kind));
  // A request to end the step means nothing before the run has a step.
  outside_step_end = false;
}

void external_simulation_shutdown() {
  refresh_callback_run_words();
  if (!simulation_open) return;
  simulation_open = false;
  if (shutdown_entry) shutdown_entry(0);
  outside_step_end = false;
}
