// Custom tables from a graph set's table definitions.
#include "engine/analysis/custom_table.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/analysis/document_output.h"
#include "engine/analysis/labels_elements.h"
#include "engine/analysis/table_grid.h"
#include "engine/analysis/table_rows.h"
#include "engine/analysis/table_tool.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/report.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/graph_sets.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/text_variables.h"
#include "engine/windows/grid_output.h"
#include "platform/win32/window.h"

namespace {

constexpr int MSG_NO_RUNS = 1725;
constexpr int32_t DEFAULT_LABEL_CHARS = 30, DEFAULT_CELL_CHARS = 14;
// The selector byte is read as signed, so a stored 0xFE arrives here as -2.
constexpr int8_t LAST_SELECTED_RUN = -2;

// A text line never gets a run. A variable whose run could not be resolved keeps -1 and still
// takes its lines in the table, shown as "--".
struct table_item {
  std::string variable;  // empty: a line of text
  std::string text;
  std::string pattern;
  bool whole = false;
  int run = -1;
};

// Every element a reference names: ranges stand for their elements, the
// last position fastest; the reference itself when it names no variable.
std::vector<std::string> reference_names(model_db model, const std::string& reference) {
  // The parser takes a writable, zero-terminated buffer, so it gets a private copy and the
  // caller's string stays untouched.
  std::vector<char> text(reference.begin(), reference.end());
  text.push_back(0);
  var_reference* r = parse_variable_reference(text.data(), nullptr, true, false);
  if (!r || r->incomplete || r->subscript_count == 0) return {reference};
  std::vector<std::vector<std::string>> choices;
  for (int32_t i = 0; i < r->subscript_count; ++i) {
    const int32_t s = symtab_lookup(model, r->subscripts[i]);
    std::vector<std::string> one;
    if (s > 0 && model_valid_index(model, s) && var_kind_of(model, s) == KIND_RANGE)
      for (int32_t e : range_elements(model, s)) one.emplace_back(variable_display_name(model, e, 0));
    // A plain element, an unknown name or a range without elements stands for itself. This keeps
    // every position's choices non-empty, which the indexing and the wrap test below rely on.
    if (one.empty()) one.emplace_back(r->subscripts[i]);
    choices.push_back(std::move(one));
  }
  std::vector<std::string> names;
  std::vector<size_t> at(choices.size(), 0);
  // Counts through the combinations like an odometer: the choices {a, b} and {x, y} give [a,x],
  // [a,y], [b,x], [b,y].
  for (;;) {
    std::string name = std::string(r->name) + "[";
    for (size_t i = 0; i < choices.size(); ++i) name += (i ? "," : "") + choices[i][at[i]];
    names.push_back(name + "]");
    // Starting from the last position, a counter that reaches its size goes back to 0 and carries
    // to the one before it. When the first position wraps too, k reaches 0 and every combination
    // has been written.
    size_t k = choices.size();
    while (k > 0 && ++at[k - 1] == choices[k - 1].size()) at[--k] = 0;
    if (k == 0) break;
  }
  return names;
}

// The names an item shows: every element of the reference, or with the
// whole-variable flag the variable's first element.
std::vector<std::string> item_names(model_db model, const table_item& item, std::string* pattern) {
  std::string reference = item.variable;
  // A number pattern may follow the name: "Cost %4.1f" becomes the reference "Cost" with the
  // pattern "%4.1f". The item's own pattern wins if it has one, but the suffix is cut off either
  // way, since it would spoil the lookup.
  const size_t percent = reference.find('%');
  if (percent != std::string::npos) {
    if (pattern->empty()) *pattern = reference.substr(percent);
    reference.erase(percent);
    while (!reference.empty() && reference.back() == ' ') reference.pop_back();
  }
  if (!item.whole) return reference_names(model, reference);
  // Only the part before the bracket is looked up; without a bracket, find gives npos and substr
  // takes the whole name. When the variable is not found, is of a later kind or has no elements,
  // the reference is used as written.
  const int32_t v = symtab_lookup(model, reference.substr(0, reference.find('[')).c_str());
  if (v > 0 && model_valid_index(model, v) && var_kind_of(model, v) <= KIND_LOOKUP) {
    char** names = nullptr;
    if (variable_element_names(model, v, &names, ELEMENTS_PROPER) > 0 && names[0]) return {names[0]};
  }
  return {reference};
}

// Runs the table opened itself, closed when it is built.
struct opened_runs {
  std::vector<int> runs;
  ~opened_runs() {
    for (int run : runs) close_loaded_run(run);
  }
};

int open_named_run(const std::string& name, opened_runs* opened) {
  const char* path = add_standard_extension(name.c_str(), FT_QDF, 0);
  if (!path) return -1;
  // This must be asked before the opening, because afterwards a run the user already had loaded
  // could not be told from one opened here, and the table would close it.
  const bool loaded = find_loaded_run(path) >= 0;
  const int run = open_run_file(path);
  if (run >= 0 && !loaded) opened->runs.push_back(run);
  return run;
}

}  // namespace

grid_output* build_custom_table(const graph_set* set, uint32_t definition) {
  model_db model = current_model;
  uint8_t* def = set ? graph_set_record(set, definition, TABLE_BYTES) : nullptr;
  if (!model || !def) return nullptr;
  reset_run_keep_flags();

  std::vector<std::string> selected;
  std::vector<char> kinds;
  collect_selected_runs(&selected, &kinds);
  // Its destructor closes the runs on every way out, the null returns included, so no return below
  // needs cleanup of its own.
  opened_runs opened;
  auto selected_run = [&](size_t position) {
    // A position past the selection gives -1: selector 3 with two selected runs leaves the item
    // without a run.
    if (position >= selected.size()) return -1;
    const bool loaded = find_loaded_run(selected[position].c_str()) >= 0;
    const int run = open_run_file(selected[position].c_str());
    if (run >= 0 && !loaded) opened.runs.push_back(run);
    return run;
  };

  // The items with their runs.
  std::vector<table_item> items;
  // A negative stored count is raised to 0 before the cast; -1 would otherwise become 4294967295.
  const uint32_t count = uint32_t(std::max<int16_t>(rec_i16(def, TB_ROW_COUNT), 0));
  for (uint32_t at : graph_record_chain(set, rec_u32(def, TB_FIRST_ROW), TABLE_ROW_BYTES, TR_NEXT, count)) {
    const uint8_t* row = graph_set_record(set, at, TABLE_ROW_BYTES);
    // An unreadable row ends the list, and the items read so far are kept.
    if (!row) break;
    table_item item;
    item.variable = graph_set_text(set, rec_u32(row, TR_NAME));
    item.text = graph_set_text(set, rec_u32(row, TR_LABEL));
    item.pattern = graph_set_text(set, rec_u32(row, TR_FORMAT));
    item.whole = row[TR_PLAIN] != 0;
    if (!item.variable.empty()) {
      const std::string file = graph_set_text(set, rec_u32(row, TR_RUN));
      const int8_t number = int8_t(row[TR_SELECTOR]);
      // A file name takes precedence over the selector number. With nothing selected, every item
      // keeps run -1 and the table ends at the message below.
      if (!selected.empty()) {
        // "*" stands for the last selected run; the stored name is left as
        // it is.
        if (!file.empty() && file[0] == '*') item.run = selected_run(selected.size() - 1);
        else if (!file.empty()) item.run = open_named_run(file, &opened);
        else if (number == LAST_SELECTED_RUN) item.run = selected_run(selected.size() - 1);
        else if (number >= 0) item.run = selected_run(static_cast<size_t>(number));
      }
    }
    items.push_back(std::move(item));
  }
  // The first item with a run sets the time rows for the whole table: its saving interval is the
  // fallback spacing, and its run and kind go into the row computation. Other runs are aligned to
  // these rows later.
  int first_run = -1;
  for (const table_item& item : items)
    if (item.run >= 0) {
      first_run = item.run;
      break;
    }
  if (first_run < 0) {
    report_numbered(LEVEL_RECOVER, MSG_NO_RUNS);
    return nullptr;
  }

  // The time rows.
  float interval = rec_float(def, TB_PRINT_EVERY);
  // Written as !(interval > 0) so that a NaN is caught along with zero and negative values. The
  // fallbacks are the run's saving interval, then 1.
  if (is_na(interval) || !(interval > 0)) interval = float(run_saving_interval(first_run));
  if (!(interval > 0)) interval = 1;
  const float start = rec_float(def, TB_X_MIN), stop = rec_float(def, TB_X_MAX);
  const float special = rec_float(def, TB_SPECIAL_TIME);
  table_stored_rows rows;
  if (!compute_table_rows(model, time_axis_name(model), &rows.times, &rows.rows, interval, &start, &stop, &special,
                          loaded_run_kind(first_run), first_run))
    return nullptr;
  // The tolerance is a global that other tables share, so this table's value is kept with its rows
  // and put back before each alignment.
  rows.tolerance = table_row_tolerance;

  // The window, its widths kept in the definition once they are set.
  if (rec_i16(def, TB_FIRST_CELLWIDTH) <= 0) put_rec_i16(def, TB_FIRST_CELLWIDTH, DEFAULT_LABEL_CHARS);
  if (rec_i16(def, TB_CELLWIDTH) <= 0) put_rec_i16(def, TB_CELLWIDTH, DEFAULT_CELL_CHARS);
  font_desc font;
  // Copied bytewise because the record is raw bytes with no promise of alignment. The face name is
  // then terminated by force, as the stored one may fill its field.
  std::memcpy(&font, def + TB_FONT, sizeof font);
  font.face[sizeof font.face - 1] = 0;
  HDC screen = GetDC(nullptr);
  const int dpi_x = std::max(1, GetDeviceCaps(screen, LOGPIXELSX)), dpi_y = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  // Sizes are stored in quarter inches: a width of 16 at 96 dots per inch is 16 * 96 / 4 = 384
  // pixels.
  const int width = rec_i16(def, TB_WIDTH) * dpi_x / 4, height = rec_i16(def, TB_HEIGHT) * dpi_y / 4;
  const std::string title = expand_text_variables(model, graph_set_text(set, rec_u32(def, DH_TITLE)));
  const bool standard_form = def[TB_PRETTYNUM] != 0;
  grid_output* grid = open_table_grid(title.c_str(), width, height, &font, rec_i16(def, TB_FIRST_CELLWIDTH),
                                      rec_i16(def, TB_CELLWIDTH), def[TB_TIME_DOWN]);
  if (!grid) return nullptr;
  grid_set_follow_limit(nullptr);
  *stored_rows_of(grid) = rows;
  // The time line goes in before the items and uses the row times as its own values. Its label
  // falls back to the axis name when the variable is unknown or has an empty label.
  if (!def[TB_NOTIME]) {
    const char* axis = time_axis_name(model);
    const int32_t axis_variable = symtab_lookup(model, axis);
    const char* label = axis_variable > 0 ? variable_label_with_text(model, nullptr, axis_variable, 0) : nullptr;
    grid_add_line(grid, label && *label ? label : axis, nullptr, rows.times.data(), rows.rows.data(),
                  int(rows.rows.size()), 0, nullptr, 1, 0);
  }
  // The grid document must be open before the loop, since text lines and single values are written
  // with docprintf while series go straight to grid_add_line. With tab splitting on, the tab in
  // "label\tvalue" separates the cells.
  begin_grid_document(512, 512, 0, grid);
  set_document_grid_tab_split(true);

  for (const table_item& item : items) {
    if (item.variable.empty()) {
      std::string text = item.text;
      // One leading bar is dropped: "|Costs" prints as "Costs", and a lone "|" leaves an empty
      // line.
      if (!text.empty() && text[0] == '|') text.erase(0, 1);
      if (text.empty() || text == " ") docprintf("\n");
      else docprintf("%s\n", expand_text_variables(model, text.c_str()).c_str());
      continue;
    }
    // A copy, because item_names may fill it from the reference's suffix.
    std::string pattern = item.pattern;
    const std::vector<std::string> names = item_names(model, item, &pattern);
    for (const std::string& name : names) {
      // An item's own text labels every element it expands to; without one, each line carries its
      // element's name.
      const std::string label = item.text.empty() ? name : expand_text_variables(model, item.text.c_str());
      // The buffers hold the larger of the run's saved count and its capacity, and at least two
      // points, so they are never empty.
      const int room = item.run >= 0 ? std::max({run_saved_time_count(item.run), run_point_capacity(item.run), 2}) : 2;
      std::vector<float> values(static_cast<size_t>(room)), times(static_cast<size_t>(room));
      int32_t series_flag = 0;
      int n = item.run >= 0 ? get_run_series(name.c_str(), time_axis_name(model), item.run, values.data(),
                                             times.data(), nullptr, nullptr, &series_flag)
                            : 0;
      // Keeps the count within the buffers even if the call reports more points than there was
      // room for.
      n = std::min(n, room);
      if (n <= 0) {
        docprintf("%s\t--\n", label.c_str());
      } else if (n == 1 && !series_flag) {
        // A lone value without the series flag is shown once, not spread over the time rows. A
        // series with a single saved point has the flag set and goes through the alignment below.
        docprintf("%s\t%s\n", label.c_str(),
                  format_number_by_pattern(pattern.c_str(), standard_form ? 0 : 1, values[0]));
      } else {
        table_row_tolerance = rows.tolerance;
        // One value for each time row, so the line matches the row numbers it is added with,
        // whatever times the run saved.
        std::vector<float> aligned(rows.times.size());
        align_series_to_rows(values.data(), rows.times.data(), int32_t(rows.times.size()), times.data(), n,
                             aligned.data());
        grid_add_line(grid, label.c_str(), nullptr, aligned.data(), rows.rows.data(), int(rows.rows.size()),
                      standard_form, pattern.c_str(), 1, 0);
      }
    }
  }
  return grid;
}

void install_custom_table_builder() {
  custom_build_links.build_custom_table = [](const graph_set* set, uint32_t definition) -> void* {
    return build_custom_table(set, definition);
  };
}
