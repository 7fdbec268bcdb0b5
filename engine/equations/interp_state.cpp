/*
 * Holds the globals through which the segment runners, the strips and compiled code share a run's
 * state, and a reset that puts the run's flags, lists and hooks back to their starting values but
 * leaves the arena alone.
 */
#include "engine/equations/run_arena.h"

run_arena interp_arena;
uint32_t current_target = 0;
int32_t current_element = 0;
// Distance of the target from its vector's start: target 1205 with value_vector 1200 gives 5;
// while rate_flag is set, rate_vector is subtracted instead.
int32_t current_slot = 0;
int32_t data_ref_count = 0;
int32_t data_valid_count = 0;
float data_fallback = __builtin_bit_cast(float, NA_BITS);
bool init_phase = false;
int32_t game_state = 0;
int32_t flexitune_state = 0;
bool fault_trap_armed = false;
bool rate_flag = false;
bool save_list_kept = false;
uint32_t current_loop_list = 0;
interp_services_t interp_services;
std::vector<uint32_t> segment_lists[SEG_COUNT];
uint64_t segment_lists_generation = 0;
// Indexed by segment kind; a null entry makes run_segment interpret that kind's list.
compiled_entry compiled_entries[SEG_INIT_TSTEP + 1] = {};
bool outside_step_end = false;
int (*compiled_execute_curloop)() = nullptr;

void reset_interp_state() {
  current_target = 0;
  current_element = 0;
  current_slot = 0;
  data_ref_count = 0;
  data_valid_count = 0;
  data_fallback = na_value();
  init_phase = false;
  game_state = 0;
  flexitune_state = 0;
  fault_trap_armed = false;
  rate_flag = false;
  save_list_kept = false;
  current_loop_list = 0;
  interp_services = interp_services_t{};
  for (auto& list : segment_lists) list.clear();
  segment_lists_changed();
  for (auto& entry : compiled_entries) entry = nullptr;
  compiled_execute_curloop = nullptr;
}
