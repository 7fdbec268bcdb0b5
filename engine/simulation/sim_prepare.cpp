// Preparing a run and ending it.
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/sim_prepare.h"
#include "engine/simulation/external_functions.h"
#include "engine/simulation/prediction_errors.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/builtin_run_state.h"
#include "engine/equations/function_state.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/ordering.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/render_names.h"
#include "engine/equations/vector_argument.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/fpu_control.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/callback_block.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/run_series.h"
#include "engine/simulation/game_mode.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/run_control_library.h"
#include "engine/simulation/run_resume_states.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/save_list.h"
#include "engine/simulation/sim_checks.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/sim_integrate.h"
#include "engine/simulation/sim_run.h"
#include "engine/equations/sim_state.h"
#include "engine/simulation/sim_time_loop.h"

mem_pool* sim_run_pool = nullptr;

namespace {

constexpr int MSG_NO_SUCH_VARIABLE = 1056;
constexpr int MSG_CANNOT_RUN = 1109;
constexpr uint32_t RUN_POOL_CHUNK = 100000;
constexpr const char* NAME_SIMULATION_PAUSE = "SIMULATION PAUSE";

code_pool run_code;
// The save classes a save list made for the run.
std::vector<uint8_t> listed_save_classes;
std::vector<float> last_saved_values;
// The lookup value block in use before the run, and the run's clone of the
// model's lookup points.
handle_block lookup_block_before = 0;
handle_block run_lookup_block = 0;
// The random-stream links in place before the run.
random_links_t links_before;
std::string (*slot_namer_before)(int32_t) = nullptr;

int32_t fixed_slot(const char* name, bool required) {
  int32_t v = symtab_lookup(sim_model, name);
  if (v > 0 && model_valid_index(sim_model, v)) {
    uint32_t slot = var_record(sim_model, v)[VR_SLOT];
    if (int32_t(slot) < sim_slot_count) return int32_t(slot);
  }
  if (required) report_numbered(LEVEL_ERROR, MSG_NO_SUCH_VARIABLE, name);
  return -1;
}

bool noise_seed_value(double* value) {
  int32_t v = symtab_lookup(sim_model, NAME_NOISE_SEED);
  if (v <= 0 || !sim_values || !model_valid_index(sim_model, v)) return false;
  uint32_t slot = var_record(sim_model, v)[VR_SLOT];
  if (int32_t(slot) >= sim_slot_count) return false;
  *value = sim_values[slot];
  return true;
}

int32_t run_integration_method() { return integration_method; }
mem_pool* run_pool_of_run() { return sim_run_pool; }
std::string run_slot_name(int32_t slot) {
  return sim_model && slot >= 0 && slot < sim_slot_count ? value_offset_name(sim_model, slot) : std::to_string(slot);
}

void link_services() {
  links_before = random_links;
  random_links.noise_seed = noise_seed_value;
  random_links.integration_method = run_integration_method;
  random_links.run_pool = run_pool_of_run;
  random_links.slot_name = run_slot_name;
  slot_namer_before = builtin_slot_namer;
  builtin_slot_namer = run_slot_name;
}

void unlink_services() {
  random_links = links_before;
  builtin_slot_namer = slot_namer_before;
}

}  // namespace

code_pool& sim_run_code() { return run_code; }

bool sim_errors_reported() { return message_level_counts[LEVEL_ERROR] > 0; }

void prepare_run(int mode, const char* sensitivity_control, int keep_stored, const char* save_list) {
  if (flexitune_state == 2) return;
  reset_pacing();
  sim_run_pool = pool_create(RUN_POOL_CHUNK);
  free_data_variables();
  run_phase = 4;
  sim_model = current_model;
  if (!sim_model || model_byte_of(sim_model, MDB_BYTE_COMPILED) != 1) {
    report_numbered(LEVEL_ERROR, MSG_CANNOT_RUN);
    return;
  }
  model_parts* parts = model_parts_of(sim_model);
  mark_run_sources_from_changes();
  sim_level_count = int32_t(model_word_of(sim_model, MDB_LEVEL_SLOTS));
  sim_slot_count = sim_level_count + int32_t(model_word_of(sim_model, MDB_OTHER_SLOTS));
  if (parts->values.size() < size_t(sim_slot_count) || parts->slot_kinds.size() < size_t(sim_slot_count)) {
    report_numbered(LEVEL_ERROR, MSG_CANNOT_RUN);
    return;
  }
  direct_saved_times = 0;

  // The run's lookup points: a clone (of the working copies' when there are
  // any), so that nothing the run does reaches the model's own.
  lookup_block_before = lookup_value_block();
  run_lookup_block = run_changes_lookup_clone(sim_model);
  set_lookup_value_block(run_lookup_block);

  // What an earlier run left in the shared work pool goes.
  reset_work_pool();
  // The message mutes change files marked (":ABOVE name" and its kin) hold
  // for this run's slots; they go with the run pool.
  slot_message_flags = nullptr;
  if (const run_working_copies* c = run_changes(); c && c->model == sim_model && !c->data_checks.empty()) {
    auto* mutes = static_cast<uint8_t*>(pool_alloc(sim_run_pool, size_t(sim_slot_count)));
    std::memcpy(mutes, c->data_checks.data(), std::min(c->data_checks.size(), size_t(sim_slot_count)));
    slot_message_flags = mutes;
  }
  data_slot_mutes = slot_message_flags;

  // Every slot is saved by its kind, unless a save list names what to keep.
  sim_save_class = parts->slot_kinds.data();
  bool sensitivity = sensitivity_control && *sensitivity_control;
  sens_series_running = false;
  if (mode == 0 && save_list && *save_list && !sensitivity) {
    listed_save_classes = save_classes_from_list(save_list, sim_slot_count);
    sim_save_class = listed_save_classes.data();
  } else if (mode == 0 && save_list && *save_list) {
    read_sensitivity_inputs(save_list, sensitivity_control, sim_slot_count);
  }

  sim_fixed_slots = sim_fixed_slot_set{};
  sim_fixed_slots.time = fixed_slot(NAME_TIME, true);
  sim_fixed_slots.time_step = fixed_slot(NAME_TIME_STEP, true);
  sim_fixed_slots.initial_time = fixed_slot(NAME_INITIAL_TIME, true);
  sim_fixed_slots.final_time = fixed_slot(NAME_FINAL_TIME, true);
  sim_fixed_slots.saveper = fixed_slot(NAME_SAVEPER, true);
  sim_fixed_slots.simulation_pause = fixed_slot(NAME_SIMULATION_PAUSE, false);

  if (current_run_store) {
    report_message(LEVEL_INTERNAL, "sim/init_vec1");
    free_run_store();
  }

  link_services();
  begin_builtin_run(game_state != 0);
  bind_external_family();
  {
    // The run starts from the working copies of the coming run, when there
    // are any: the code is laid out from them.
    run_changes_lent lent(sim_model);
    if (generate_model_code(sim_model, mode, run_code) != 1 && !sim_errors_reported())
      report_numbered(LEVEL_ERROR, MSG_CANNOT_RUN);
  }
  run_arena& arena = run_code.view();
  interp_arena = arena;
  sim_values = arena.cells() + arena.value_vector;
  sim_rates = arena.cells() + arena.rate_vector;
  sim_rates[0] = 1.0f;
  // A bound compiled-model library runs the segments in place of the code.
  if (compiled_model.library) {
    const compiled_segment_fn bound[] = {compiled_model.comp_rate,  compiled_model.comp_delay, compiled_model.comp_tstep,
                                         compiled_model.comp_aux,   compiled_model.comp_init,  compiled_model.comp_reinit,
                                         compiled_model.init_time,  compiled_model.init_tstep};
    for (int kind = SEG_RATE; kind <= SEG_INIT_TSTEP; ++kind) compiled_entries[kind] = bound[kind];
    compiled_execute_curloop = compiled_model.execute_curloop;
  }
  if ((keep_stored || game_state == 2) && sim_stored_values.size() == size_t(sim_slot_count) && !direct_write)
    std::memcpy(sim_values, sim_stored_values.data(), sizeof(float) * size_t(sim_slot_count));
  if (!direct_write) {
    last_saved_values.assign(size_t(sim_slot_count), 0.0f);
    sim_last_saved = last_saved_values.data();
  }
  if (sim_start_callback && sim_start_callback(1) == 0) ++message_level_counts[LEVEL_ERROR];
}

void prepare_lookup_records() {
  const run_arena& arena = interp_arena;
  if (!arena.words) return;
  auto* records = reinterpret_cast<lookup_record*>(arena.words + arena.lookup_records);
  for (uint32_t i = 0; i < arena.lookup_count; ++i) lookup_reset_cache(&records[i]);
}

void end_run() {
  message_error_limit = 0;
  message_warning_limit = 0;
  if (sim_finished_callback) sim_finished_callback(1);
  // A game goes on from where this run ended.
  if (game_state != 0) game_keep_run_state();
  sim_save_class = nullptr;
  listed_save_classes.clear();
  // The run's copies go; the model never lent its own.
  if (lookup_value_block() == run_lookup_block) set_lookup_value_block(lookup_block_before);
  if (run_lookup_block) hblock_destroy(run_lookup_block);
  run_lookup_block = 0;
  lookup_block_before = 0;
  reset_function_states();
  // The records a resumed run took from its base go with it.
  if (game_state == 0) drop_kept_function_states();
  resume_random_states = false;
  free_integration_buffers();
  free_check_buffers();
  free_run_store();
  free_data_variables();
  clear_data_sources();
  last_saved_values.clear();
  last_saved_values.shrink_to_fit();
  sim_last_saved = nullptr;
  end_builtin_run();
  unlink_services();
  for (std::vector<uint32_t>& list : segment_lists) list.clear();
  segment_lists_changed();
  interp_arena = run_arena{};
  run_code = code_pool{};
  sim_values = nullptr;
  sim_rates = nullptr;
  fault_trap_armed = false;
  current_target = 0;
  external_simulation_shutdown();
  close_prediction_error_files();
  error_log_control(LOG_CLOSE);
  run_phase = 0;
  if (sim_run_pool) pool_destroy(sim_run_pool);
  sim_run_pool = nullptr;
  // A compiled-model library bound for the run goes with it.
  for (compiled_entry& entry : compiled_entries) entry = nullptr;
  compiled_execute_curloop = nullptr;
  compiled_execute_curloop = nullptr;
  unbind_compiled_model();
  clear_vecarg_table();
  resume_run = 0;
  // A plain run uses the working copies up: the next run starts from the
  // model's own values unless it is given changes of its own.
  if (game_state == 0 && flexitune_state == 0) clear_run_changes();
  slot_message_flags = nullptr;
  data_slot_mutes = nullptr;
  sim_model = 0;
  fpu_reset();
}
