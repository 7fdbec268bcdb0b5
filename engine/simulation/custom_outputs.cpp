// Custom graphs, tables, bar graphs and reports of the current graph set.
#include "engine/simulation/custom_outputs.h"

#include <cstring>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings_fonts.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/text_variables.h"
#include "engine/foundation/ui_questions.h"

// Shows the definitions of the current graph set and keeps track of which output shows which
// definition. show_custom_graph selects by name, by store offset or by WIP mark; show_one then
// passes each definition to the builder for its kind, or to show_custom_report for a report. A
// non-null result is kept in the set's shown_outputs under the definition's offset, and the
// record's DH_OUTPUT field becomes 1. graph_set_item_index undoes both when it is given that
// output.
custom_build_services custom_build_links = {};
report_output_services report_output_links = {};
custom_output_target* current_custom_target = nullptr;

namespace {

constexpr int MSG_REPORT_COUNT = 1821, MSG_NO_DEFINITIONS = 1844, MSG_NO_SUCH_DEFINITION = 1845;

// The requests recorded stand for outputs of their own: their position + 1.
void* record_request(const graph_set* set, const uint8_t* def) {
  custom_output_request r;
  r.kind = def[DH_KIND];
  r.name = graph_set_text(set, rec_u32(def, DH_NAME));
  r.left = rec_i16(def, DH_X);
  r.top = rec_i16(def, DH_Y);
  r.width = rec_i16(def, DH_WIDTH);
  r.height = rec_i16(def, DH_HEIGHT);
  custom_output_requests().push_back(r);
  // Counting from 1 keeps the first request from looking like null, which show_one takes as
  // nothing shown. The result is a number in pointer form and must not be dereferenced.
  return reinterpret_cast<void*>(custom_output_requests().size());
}

// Raises engine_call_nesting while an output is built. The destructor lowers it on each way out of
// the block, including the early return for an unknown kind.
struct placement_scope {
  placement_scope() { ++engine_call_nesting; }
  ~placement_scope() { --engine_call_nesting; }
};

int show_one(graph_set* set, uint32_t item) {
  uint8_t* def = graph_set_record(set, item, DEFINITION_HEADER_BYTES);
  if (!def) return 0;
  uint8_t kind = def[DH_KIND];
  // The header is read first because the size of the full record depends on the kind stored in it.
  if (!graph_set_record(set, item, definition_record_bytes(kind))) return 0;
  void* output = nullptr;
  {
    placement_scope nesting;
    void* (*build)(const graph_set*, uint32_t) = nullptr;
    switch (kind) {
      case DEF_GRAPH: build = custom_build_links.build_custom_graph; break;
      case DEF_TABLE: build = custom_build_links.build_custom_table; break;
      case DEF_BAR_GRAPH: build = custom_build_links.build_custom_bar_graph; break;
      case DEF_REPORT: output = show_custom_report(set, item); break;
      default: return 0;
    }
    // Without an installed builder, a graph, table or bar graph becomes a recorded request. A
    // report that gives null stays null and counts as not shown.
    if (kind != DEF_REPORT) output = build ? build(set, item) : record_request(set, graph_set_record(set, item, 28));
  }
  if (!output) return 0;
  // The definition's output field says only whether there is one.
  set->shown_outputs[item] = output;
  // The record is looked up again, so this write does not rely on `def` still being valid after
  // the build.
  if (uint8_t* d = graph_set_record(set, item, DEFINITION_HEADER_BYTES)) put_rec_u32(d, DH_OUTPUT, 1);
  return 1;
}

}  // namespace

std::vector<custom_output_request>& custom_output_requests() {
  static std::vector<custom_output_request> requests;
  return requests;
}

void* shown_output(const graph_set* set, uint32_t definition) {
  auto found = set->shown_outputs.find(definition);
  return found == set->shown_outputs.end() ? nullptr : found->second;
}

int show_custom_graph(const char* name, uint32_t item, int mode) {
  if (name && std::string(name) == "**NEW**") return 0;
  graph_set* set = graph_set_at(current_graph_set());
  if (!set || !set->definitions) {
    if (name && *name) report_numbered(LEVEL_RECOVER, MSG_NO_DEFINITIONS);
    return 0;
  }
  if (name && *name) {
    // The first definition with a matching name decides the result: in mode 1 a match that is not
    // WIP gives 0, and no later one is tried. Only mode 0 reports a name that is not found.
    for (uint32_t at : set->items) {
      const uint8_t* def = graph_set_record(set, at, DEFINITION_HEADER_BYTES);
      if (!def || name_compare(graph_set_text(set, rec_u32(def, DH_NAME)), name) != 0) continue;
      if (mode == 1 && !def[DH_WIP]) return 0;
      // The earlier output has to be read before show_one, which overwrites the entry in
      // shown_outputs.
      if (current_custom_target && current_output_record == current_custom_target)
        if (void* earlier = shown_output(set, at)) current_custom_target->earlier_output = earlier;
      return show_one(set, at);
    }
    if (!mode) report_numbered(LEVEL_RECOVER, MSG_NO_SUCH_DEFINITION, name);
    return 0;
  }
  if (item) return show_one(set, item);
  int shown = 0;
  // The loop runs over a copy, so it stays valid if showing a definition changes the set's item
  // list.
  std::vector<uint32_t> items = set->items;
  for (uint32_t at : items) {
    const uint8_t* def = graph_set_record(set, at, DEFINITION_HEADER_BYTES);
    if (def && def[DH_WIP]) shown += show_one(set, at);
  }
  if (!shown) set->has_wip = 0;
  return shown;
}

const char* choose_custom_graph(const char* prompt) {
  graph_set* set = graph_set_at(current_graph_set());
  if (!set || set->items.empty()) return nullptr;
  std::vector<std::string> names;
  for (uint32_t at : set->items) {
    const uint8_t* def = graph_set_record(set, at, DEFINITION_HEADER_BYTES);
    // An unreadable record still adds an empty name, so that the chosen index keeps matching the
    // position in the list.
    names.push_back(def ? graph_set_text(set, rec_u32(def, DH_NAME)) : "");
  }
  int chosen = ask_user_list_choice(prompt ? prompt : "", names, 0);
  if (chosen < 0 || size_t(chosen) >= names.size()) return nullptr;
  // `names` ends with this function, so the caller gets a scratch copy of the text.
  return scratch_strdup(names[size_t(chosen)].c_str());
}

int graph_set_item_index(const void* output) {
  int index = current_graph_set();
  graph_set* set = graph_set_at(index);
  if (!set) return 0;
  if (!set->definitions) return index;
  for (size_t i = 0; i < set->items.size(); ++i) {
    auto found = set->shown_outputs.find(set->items[i]);
    // Outputs are matched by pointer. A match also drops the map entry and clears DH_OUTPUT, so
    // asking again for the same output no longer finds this definition.
    if (found != set->shown_outputs.end() && found->second == output) {
      set->shown_outputs.erase(found);
      if (uint8_t* d = graph_set_record(set, set->items[i], DEFINITION_HEADER_BYTES)) put_rec_u32(d, DH_OUTPUT, 0);
      return int(i);
    }
  }
  return int(set->items.size());
}

void* show_custom_report(const graph_set* set, uint32_t definition) {
  if (!report_output_links.open || !report_output_links.write) return nullptr;
  const uint8_t* def = graph_set_record(set, definition, REPORT_BYTES);
  if (!def) return nullptr;
  // Copies: expanding references may open runs, never the set's store.
  uint16_t line_count = uint16_t(rec_i16(def, RP_LINE_COUNT));
  uint16_t var_count = uint16_t(rec_i16(def, RP_VAR_COUNT));
  std::vector<std::string> vars, lines;
  // When the array cannot be read, the list stays empty and the report is still opened.
  if (const uint8_t* a = graph_set_record(set, rec_u32(def, RP_VARS), uint32_t(var_count) * 4))
    for (uint16_t i = 0; i < var_count; ++i) vars.push_back(graph_set_text(set, rec_u32(a, i * 4u)));
  if (const uint8_t* a = graph_set_record(set, rec_u32(def, RP_LINES), uint32_t(line_count) * 4))
    for (uint16_t i = 0; i < line_count; ++i) lines.push_back(graph_set_text(set, rec_u32(a, i * 4u)));
  std::string title = graph_set_text(set, rec_u32(def, DH_TITLE));
  if (title.empty()) title = graph_set_text(set, rec_u32(def, DH_NAME));
  font_desc font;
  std::memcpy(&font, def + RP_FONT, sizeof font);
  int16_t x = rec_i16(def, DH_X), y = rec_i16(def, DH_Y), w = rec_i16(def, DH_WIDTH), h = rec_i16(def, DH_HEIGHT);

  reset_run_keep_flags();
  int counter = 0;
  std::string shown_title = expand_text_variables(current_model, title.c_str(), &counter, &vars);
  // A zero width stands for no stored place: left, top and width all become -1, while the height
  // is judged by itself. Width 0 with height 200 gives -1, -1, -1, 200.
  void* out = report_output_links.open(shown_title.c_str(), w ? x : -1, w ? y : -1, w ? w : -1, h ? h : -1, &font);
  for (const std::string& line : lines) {
    if (line.empty()) report_output_links.write(out, "\n");
    else report_output_links.write(out, (expand_text_variables(current_model, line.c_str(), &counter, &vars) + "\n").c_str());
  }
  close_unkept_runs(0);
  // `counter` runs on through the title and all lines, so the check has to wait until the last
  // line is expanded. A mismatch is only reported; the output is still returned.
  if (counter != int(vars.size())) report_numbered(LEVEL_RECOVER, MSG_REPORT_COUNT, counter, int(vars.size()));
  return out;
}
