// The interface's information texts by item number, each a string list.
#include <cstdio>
#include <string>

#include "engine/simulation/interface_lists.h"
#include "engine/simulation/interface_exports.h"
#include "engine/simulation/export_text.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/text_paths.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/interface_entry.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/workbench.h"

namespace {

// Answers numbered questions about the session: directory and file names, tools, graphs, displayed
// runs, run settings, sketch views and time settings. Both exports pass through information_entry,
// which supplies the interface_entry frame, to information, where a switch on the item feeds a
// string_list_writer; interface_information calls the same switch without the frame. Nothing in
// the model is changed. Depending on the item, absent data shows as "?", as one empty entry or as
// a list without entries.
constexpr size_t SKETCH_VIEW_NAME = 72;
constexpr size_t SKETCH_VIEW_NAME_BYTES = 52;

// Cuts after the last slash, backslash or colon, so "C:model.mdl" gives "model.mdl"; a path that
// ends in a separator gives an empty name.
std::string file_name_of(const std::string& path) {
  const size_t at = path.find_last_of("/\\:");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string number_text(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%lg", value);
  return text;
}

// The run-settings item, or "" without a loaded model.
void add_setting(string_list_writer& list, const run_options* options, const std::string run_options::*field) {
  // Exactly one entry is added in either case, so a missing model gives size 2 and not 1.
  list.add(options ? options->*field : std::string());
}

int32_t information(int item, char* buffer, int64_t length) {
  string_list_writer list(buffer, length);
  model_db model = current_model;
  model_parts* parts = model ? model_parts_of(model) : nullptr;
  // An empty current model counts as no model for the run settings of items 11 to 20. Items 22 to
  // 24 test parts alone and still answer for it.
  const run_options* options = parts && !current_model_is_empty() ? &parts->run : nullptr;
  switch (item) {
    case 4:
      list.add(current_directory());
      break;
    case 5:
      list.add(current_model_file().empty() ? std::string("?") : file_name_of(current_model_file()));
      break;
    case 6:
      list.add(tool_grids[0].file_name.empty() ? std::string() : file_name_of(tool_grids[0].file_name));
      break;
    case 7:
      // Empty slots and unnamed tools are passed over, so the entries do not show slot positions,
      // and without named tools the size is 1.
      for (const tool_grid& grid : tool_grids)
        for (const auto& tool : grid.slots)
          if (tool && !tool->name.empty()) list.add(tool->name);
      break;
    case 8:
      if (const graph_set* set = graph_set_at(current_graph_set()))
        list.add(file_name_of(set->name));
      else
        list.add("?");
      break;
    case 9: {
      const graph_set* set = graph_set_at(current_graph_set());
      // Counts the definitions found, not the items of the set: a set whose items all lack a
      // definition still answers with one empty entry, as does a missing set.
      size_t added = 0;
      for (size_t i = 0; set && i < set->items.size(); ++i)
        if (const uint8_t* definition = graph_definition(set, i)) {
          list.add(graph_set_text(set, rec_u32(definition, DH_NAME)));
          ++added;
        }
      if (!added) list.add("");
      break;
    }
    case 10:
      if (displayed_runs().empty()) list.add("");
      for (const std::string& run : displayed_runs()) list.add(run);
      break;
    case 11: add_setting(list, options, &run_options::run_name); break;
    case 12: add_setting(list, options, &run_options::change_files); break;
    case 13: add_setting(list, options, &run_options::data_files); break;
    case 14: add_setting(list, options, &run_options::base_run); break;
    case 15: add_setting(list, options, &run_options::optimiser_control); break;
    case 16: add_setting(list, options, &run_options::payoff_definition); break;
    case 17:
      // Three answers are possible: "1" or "0" for the resume setting, and an empty entry when
      // there is no loaded model.
      list.add(options ? (options->resume ? "1" : "0") : "");
      break;
    case 18: add_setting(list, options, &run_options::save_list); break;
    case 19: add_setting(list, options, &run_options::sensitivity_save_list); break;
    case 20: add_setting(list, options, &run_options::sensitivity_control); break;
    case 21:
      list.add(workbench_variable_name(0));
      break;
    case 22:
      if (parts)
        for (const sketch_view& view : parts->sketch_views) {
          // The name sits in a fixed field of 52 bytes and may fill it without a terminator, hence
          // the bounded length.
          const char* name = reinterpret_cast<const char*>(view.record + SKETCH_VIEW_NAME);
          list.add(std::string(name, strnlen(name, SKETCH_VIEW_NAME_BYTES)));
        }
      break;
    case 23:
      if (parts) {
        list.add(number_text(parts->settings.start_time));
        list.add(number_text(parts->settings.stop_time));
        list.add(number_text(parts->settings.special_time));
      }
      break;
    case 24:
      if (parts)
        for (const std::string& alias : parts->settings.spread_aliases) list.add(alias);
      break;
    default:
      // Every other item answers with the version.
      if (buffer && length >= 6) std::memcpy(buffer, ENGINE_VERSION_TEXT, 5);
      if (buffer && length >= 6) buffer[5] = 0;
      return 6;
  }
  return list.result();
}

// The result is -1 when the engine cannot start or the body throws; information itself never
// returns a negative value for an unknown item.
int32_t information_entry(intptr_t item, intptr_t buffer, intptr_t length) {
  return interface_entry(-1, true, true, [&] {
    return information(int(item), interface_pointer<char>(buffer), length);
  });
}

}  // namespace

DELVO_EXPORT int32_t s1w9d4s3(intptr_t item, intptr_t, intptr_t buffer, intptr_t length) {
  return information_entry(item, buffer, length);
}
DELVO_EXPORT int32_t a9s4m7q3(intptr_t item, intptr_t length, intptr_t, intptr_t buffer) {
  return information_entry(item, buffer, length);
}

// For callers already inside the engine: no lock is taken and exceptions reach the caller.
int32_t interface_information(int item, char* buffer, int64_t length) { return information(item, buffer, length); }
