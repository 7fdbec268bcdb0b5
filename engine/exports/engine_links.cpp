// A diagnostic entry for host programs: every member of every seam through
// which a lower layer of the engine reaches an upper one, and whether the
// engine as started fills it. A seam left empty makes a user's action do
// nothing without a word, so the wiring test asks this list after starting
// the engine as each host starts it.
//
// Every seam is listed here with all its members. Each seam's size is
// checked against the count of members listed, so a member added to a
// seam does not build until it is listed too (the seams hold function
// pointers only).
#include <string>

#include "engine/equations/random_streams.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_lock.h"
#include "engine/foundation/settings_lines.h"
#include "engine/foundation/tool_sets.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/export_text.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/graph_window.h"
#include "engine/windows/live_outputs.h"
#include "engine/windows/output_window.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/windows/variable_scope_links.h"

namespace {

struct link_member {
  const char* name;  // "seam.member"
  bool (*filled)();
};

#define LINK(seam, member) {#seam "." #member, [] { return seam.member != nullptr; }}
#define SEAM_SIZE(type, members) \
  static_assert(sizeof(type) == (members) * sizeof(void*), #type " has a member the link table does not list")

SEAM_SIZE(variable_scope_services, 1);
SEAM_SIZE(behaviour_series_source, 3);
SEAM_SIZE(sketch_behaviour_services, 1);
SEAM_SIZE(output_window_services, 2);
SEAM_SIZE(live_output_services, 4);
SEAM_SIZE(graph_window_services, 4);
SEAM_SIZE(current_model_services, 2);
SEAM_SIZE(tool_services, 1);
SEAM_SIZE(vfile_services, 6);
SEAM_SIZE(settings_lines_services, 3);
SEAM_SIZE(interp_services_t, FAM_COUNT + 5);
SEAM_SIZE(random_links_t, 4);
SEAM_SIZE(custom_build_services, 3);
SEAM_SIZE(report_output_services, 2);
SEAM_SIZE(command_services, 1);
SEAM_SIZE(flexitune_services, 1);
SEAM_SIZE(sketch_services, 7);
SEAM_SIZE(game_services, 1);
SEAM_SIZE(special_services, 1);
SEAM_SIZE(sim_output_services, 3);
SEAM_SIZE(panel_list_services, 2);
SEAM_SIZE(workbench_services, 1);
SEAM_SIZE(data_run_source, 3);
static_assert(FAM_COUNT == 10, "an instruction family was added: list its service below");

const link_member link_table[] = {
    LINK(variable_scope_links, mark_sketch_variables),
    LINK(behaviour_series_links, run_count),
    LINK(behaviour_series_links, series),
    LINK(behaviour_series_links, live_run),
    LINK(sketch_behaviour_links, flexitune_slot_flag),
    LINK(output_window_links, take_sketch_output_rect),
    LINK(output_window_links, forget_graph_set_item),
    LINK(live_output_links, update_live_graph),
    LINK(live_output_links, update_live_bar_graph),
    LINK(live_output_links, current_run_loaded),
    LINK(live_output_links, show_current_time),
    LINK(graph_window_links, request_y_range),
    LINK(graph_window_links, apply_x_range),
    LINK(graph_window_links, select_workbench_variable),
    LINK(graph_window_links, word_bounds_at),
    LINK(current_model_links, leaving),
    LINK(current_model_links, made),
    LINK(tool_links, run_tool),
    LINK(vfile_links, find_loaded_run),
    LINK(vfile_links, close_loaded_run),
    LINK(vfile_links, suspend_run_file),
    LINK(vfile_links, resume_run_file),
    LINK(vfile_links, file_dialog),
    LINK(vfile_links, save_dialog),
    LINK(settings_lines_links, load_run),
    LINK(settings_lines_links, load_graph_file),
    LINK(settings_lines_links, reference_resolves),
    // The interpreter computes its own families (core, lookups, time).
    LINK(interp_services, family[FAM_DATA]),
    LINK(interp_services, family[FAM_QUERY]),
    LINK(interp_services, family[FAM_VECTOR_FN]),
    LINK(interp_services, family[FAM_RANDOM]),
    LINK(interp_services, family[FAM_EXTERNAL]),
    LINK(interp_services, family[FAM_STATE]),
    LINK(interp_services, family[FAM_SAVE]),
    LINK(interp_services, na_load_report),
    LINK(interp_services, flexitune_held),
    LINK(interp_services, flexitune_hold_rates),
    LINK(interp_services, fpe_handler),
    LINK(interp_services, external_function_check),
    LINK(random_links, noise_seed),
    LINK(random_links, integration_method),
    LINK(random_links, run_pool),
    LINK(random_links, slot_name),
    LINK(custom_build_links, build_custom_graph),
    LINK(custom_build_links, build_custom_table),
    LINK(custom_build_links, build_custom_bar_graph),
    LINK(report_output_links, open),
    LINK(report_output_links, write),
    LINK(command_links, run_command_file),
    LINK(flexitune_links, collect_variables),
    LINK(sketch_links, find_sketch_window),
    LINK(sketch_links, set_zoom),
    LINK(sketch_links, select_view),
    LINK(sketch_links, show_behaviour),
    LINK(sketch_links, set_hidden_level),
    LINK(sketch_links, post_run_visible),
    LINK(sketch_links, open_sketch),
    LINK(game_links, write_run_variables),
    LINK(special_links, select_variable),
    LINK(sim_output_links, run_starting),
    LINK(sim_output_links, run_body_done),
    LINK(sim_output_links, interactive_rerun_done),
    LINK(panel_list_links, show),
    LINK(panel_list_links, make_inactive),
    LINK(workbench_links, refresh_tools),
    LINK(data_run_reader, open),
    LINK(data_run_reader, read_element),
    LINK(data_run_reader, read_time_base),
};

}  // namespace

// One line per seam member: "seam.member", a tab, 1 filled or 0 empty.
// Written into the buffer (cut to its size, always ended); the full length.
DELVO_EXPORT int trevik_engine_links(char* buffer, int size) {
  engine_entry_lock lock;
  try {
    std::string text;
    for (const link_member& m : link_table) text += std::string(m.name) + (m.filled() ? "\t1\n" : "\t0\n");
    return export_text(text, buffer, size);
  } catch (...) {
    return 0;
  }
}
