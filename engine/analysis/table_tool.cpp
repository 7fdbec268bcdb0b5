// The Table tool: its option set and one run of it into its grid.
#include "engine/analysis/table_tool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "engine/analysis/document_output.h"
#include "engine/analysis/labels_time.h"
#include "engine/analysis/table_grid.h"
#include "engine/analysis/table_rows.h"
#include "engine/analysis/table_variables.h"
#include "engine/foundation/calendar.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_display.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"
#include "engine/foundation/option_sets.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/grid_output.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Takes the Table tool from its stored options to finished grid lines. table_tool_setup fills or
// writes the option record and sets table_tool_output as its callback. The callback lists the
// variables, computes the time rows or keeps those the grid already has, writes header and titles,
// and then hands each element and run to element_lines, or a whole variable to table_at_one_time.
// Rows and tolerance are stored with the grid, so that a later run of the tool appends its lines
// under the same columns.
constexpr int TOOL_KIND_TABLE = 6;
constexpr int MSG_NO_SAVED_TIMES = 1730;
constexpr int MSG_ONE_TIME_AFTER_ROWS = 1731;
constexpr int MSG_ONE_TIME = 1732;
constexpr int MSG_RANGE_TITLE = 1733;
constexpr int MSG_CAUSES_TITLE = 1734;
constexpr int MSG_USES_TITLE = 1735;
constexpr int MSG_AT_TIME = 1736;
constexpr int MSG_RUNS = 1737;
constexpr int MSG_MANY_ELEMENTS = 1738;
// The question comes once, before the lines of the 256th element, so 255 elements are written
// unasked.
constexpr int ASK_AT_ELEMENT = 256;
// The two words differ in one bit, 0x40, which is set for the transposed grid.
constexpr uint32_t DISPLAY_WORD = 0x002D0030, DISPLAY_WORD_TRANSPOSED = 0x002D0070;

#define FIELD(name, type) {int32_t(offsetof(table_options, name)), type}
// The same list drives reading and writing, so its order is that of the stored line; moving or
// inserting an entry changes the meaning of lines already saved. A field without an entry is not
// saved. display_pattern gives its size in place of a type code, and the -1 entry ends the list.
const toptset_descriptor OPTION_LINE[] = {
    FIELD(scope, TOPT_BYTE),          FIELD(cause_options[0], TOPT_BYTE), FIELD(cause_options[1], TOPT_BYTE),
    FIELD(standard_form, TOPT_BYTE),  FIELD(kind_filter[0], TOPT_BYTE),   FIELD(kind_filter[1], TOPT_BYTE),
    FIELD(kind_filter[2], TOPT_BYTE), FIELD(kind_filter[3], TOPT_BYTE),   FIELD(kind_filter[4], TOPT_BYTE),
    FIELD(kind_filter[5], TOPT_BYTE), FIELD(kind_filter[6], TOPT_BYTE),   FIELD(kind_filter[7], TOPT_BYTE),
    FIELD(font, TOPT_FONT),           FIELD(label_width, TOPT_INT),       FIELD(cell_width, TOPT_INT),
    FIELD(transposed, TOPT_BYTE),     FIELD(interval, TOPT_FLOAT),        FIELD(range_low, TOPT_FLOAT),
    FIELD(range_high, TOPT_FLOAT),    FIELD(range_mode, TOPT_BYTE),       FIELD(chosen_time, TOPT_FLOAT),
    FIELD(time_choice, TOPT_BYTE),    FIELD(single_time, TOPT_BYTE),      FIELD(series_display, TOPT_BYTE),
    FIELD(maximum_lag, TOPT_FLOAT),   FIELD(display_pattern, int32_t(sizeof(table_options::display_pattern))),
    {-1, 0},
};
#undef FIELD

void set_defaults(table_options* o) {
  // Zeroing first gives the fields not set below their meaning for 0: values and not an analysis,
  // time rows and not a single time, the special time as time choice, and an empty pattern.
  std::memset(o, 0, sizeof *o);
  table_default_font(&o->font);
  o->maximum_lag = 40;
  o->label_width = 30;
  o->cell_width = 14;
  o->scope = 4;
  o->cause_options[0] = o->cause_options[1] = 1;
  o->standard_form = 1;
  for (int i = 0; i < 6; ++i) o->kind_filter[i] = 1;
}

std::string number_text(float value, const char* pattern, int standard_form) {
  if (is_na(value)) return "--";
  // The formatter's second argument runs opposite to the option: 0 when standard form is on, 1
  // when it is off.
  return format_number_by_pattern(pattern, standard_form ? 0 : 1, value);
}

// The header line: the time-axis label with the row times, or their dates.
void add_time_header(model_db model, grid_output* grid, const std::vector<float>& times,
                     const std::vector<int32_t>& rows) {
  const char* axis = time_axis_name(model);
  const int32_t axis_variable = symtab_lookup(model, axis);
  const char* label = axis_variable > 0 ? variable_label_with_text(model, nullptr, axis_variable, 0) : nullptr;
  // An axis that is no variable of the model, or has an empty label, is headed by its plain name.
  if (!label || !*label) label = axis;
  const model_settings& s = model_parts_of(model)->settings;
  if (s.date_display) {
    model_start_date start;
    start.year = s.start_year;
    start.month = uint8_t(s.start_month);
    start.day = uint8_t(s.start_day);
    start.unit = uint8_t(s.time_unit);
    // The value of the start date is added to each row time before that is turned into a date
    // text.
    const double offset = double(date_to_time_value(start));
    std::vector<std::string> texts;
    for (int32_t r : rows)
      texts.push_back(r < 0 || size_t(r) >= times.size() || is_na(times[size_t(r)])
                          ? "--"
                          : format_time_label(times[size_t(r)] + offset, s.date_format.c_str(), s.time_unit));
    // Pointers are taken only once texts is complete, since a growing vector moves its strings and
    // would leave them dangling.
    std::vector<const char*> cells;
    for (const std::string& t : texts) cells.push_back(t.c_str());
    grid_add_line(grid, label, cells.data(), nullptr, nullptr, int(cells.size()), 0, nullptr, 0, 0);
    return;
  }
  // The whole times array goes in together with rows, the positions of those to show.
  grid_add_line(grid, label, nullptr, times.data(), rows.data(), int(rows.size()), 0, nullptr, 1, 0);
}

// The series lines of one element in one run.
void element_lines(model_db model, grid_output* grid, const table_options& o, const table_stored_rows& stored,
                   const char* name, const std::string& label, int run, int k) {
  const int colour = k + 1;
  // The name x[a,b] is looked up as x. Without a bracket find gives npos, and substr then takes
  // the whole name.
  const int32_t variable = symtab_lookup(model, std::string(name).substr(0, std::string(name).find('[')).c_str());
  const int room = run >= 0 ? std::max({run_saved_time_count(run), run_point_capacity(run), 2}) : 2;
  std::vector<float> values(static_cast<size_t>(room)), times(static_cast<size_t>(room));
  // A lookup has x and y points and no course over time, so its two lines are not matched to the
  // time rows.
  if (variable > 0 && model_valid_index(model, variable) && var_kind_of(model, variable) == KIND_LOOKUP) {
    docprintf_coloured(grid, colour, "%s\n", k == 0 ? label.c_str() : "");
    const int n = run >= 0 ? std::min(read_run_lookup_points(name, run, times.data(), values.data()), room) : 0;
    if (n > 0) {
      grid_add_line(grid, "x...", nullptr, times.data(), nullptr, n, o.standard_form, o.display_pattern, 0, colour);
      grid_add_line(grid, "y...", nullptr, values.data(), nullptr, n, o.standard_form, o.display_pattern, 0, colour);
    }
    return;
  }
  int32_t series_flag = 0;
  int n = run >= 0 ? get_run_series(name, time_axis_name(model), run, values.data(), times.data(), nullptr, nullptr,
                                    &series_flag)
                   : 0;
  n = std::min(n, room);
  if (n <= 0) {
    // Without numeric points the run's text value is shown if there is one, else two dashes, as
    // also for a negative run number.
    const char* text = run >= 0 ? read_run_text_value(name, run) : nullptr;
    docprintf_coloured(grid, colour, "%s\t%s\n", label.c_str(), text ? text : "--");
    return;
  }
  // A single point without the flag is written as one value and not placed in a time row. With the
  // flag set it goes on as a series.
  if (n == 1 && !series_flag) {
    docprintf_coloured(grid, colour, "%s\t%s\n", label.c_str(),
                       number_text(values[0], o.display_pattern, o.standard_form).c_str());
    return;
  }
  if (o.series_display == 0) {
    // One entry for each stored time and not for each row, because the stored rows are positions
    // in the stored times. With times 0 to 10 and rows 0, 5, 10, eleven entries are filled and
    // three shown. The pairing relies on the row tolerance set by the caller.
    std::vector<float> aligned(stored.times.size());
    align_series_to_rows(values.data(), stored.times.data(), int32_t(stored.times.size()), times.data(), n,
                         aligned.data());
    grid_add_line(grid, label.c_str(), nullptr, aligned.data(), stored.rows.data(), int(stored.rows.size()),
                  o.standard_form, o.display_pattern, 1, colour);
    return;
  }
  docprintf_coloured(grid, colour, "%s\n", label.c_str());
  table_series_analysis(grid, run, colour, o.series_display, o.maximum_lag, values.data(), times.data(), n,
                        o.standard_form, o.display_pattern);
}

}  // namespace

int table_tool_setup(int mode, tool_record* record, FILE* out, char*) {
  if (!record) return int(sizeof(table_options));
  table_options* o = tool_options_of<table_options>(record);
  if (mode == 0) {
    // Defaults go in before the line is read, so that a missing line still leaves a complete
    // record.
    set_defaults(o);
    record->callback = table_tool_output;
    if (input_next_line(0, 0)) read_toptset(input_line(), o, OPTION_LINE);
    // The pattern could fill all eight bytes on reading, so the last is forced to zero to keep it
    // a C string.
    o->display_pattern[sizeof o->display_pattern - 1] = 0;
    // Must follow the reading, as transposed comes from the option line.
    record->display_word = o->transposed ? DISPLAY_WORD_TRANSPOSED : DISPLAY_WORD;
  } else if (out) {
    write_toptset(out, o, OPTION_LINE);
  }
  return int(sizeof(table_options));
}

void install_table_tool() {
  for (tool_kind& kind : tool_table)
    if (kind.kind == TOOL_KIND_TABLE) kind.handler = table_tool_setup;
}

float table_single_time(model_db model, int time_choice, float chosen_time) {
  const model_settings& s = model_parts_of(model)->settings;
  const double t = time_choice == 1   ? s.start_time
                   : time_choice == 2 ? s.stop_time
                   : time_choice == 3 ? double(chosen_time)
                                      : s.special_time;
  // The chosen time counts as being on the time axis already and is returned unchanged; the other
  // three are model times and are converted.
  return time_choice == 3 ? chosen_time : float(time_axis_value(model, t, false));
}

int table_tool_output(tool_record* tool, const char*) {
  model_db model = current_model;
  if (!tool || !model) return 0;
  const table_options o = *tool_options_of<table_options>(tool);
  table_runs runs;
  if (!open_selected_runs(&runs) || runs.runs.empty()) return 0;
  // The first selected run alone decides the time rows; the series of the others are fitted to
  // them.
  const int first = runs.runs[0];

  table_list_request q;
  q.scope = o.scope;
  std::memcpy(q.cause_options, o.cause_options, sizeof q.cause_options);
  std::memcpy(q.kind_filter, o.kind_filter, sizeof q.kind_filter);
  q.range_mode = o.range_mode != 0;
  q.range_low = o.range_low;
  q.range_high = o.range_high;
  q.first_run = first;
  std::string list_title;
  // The list builder gets a pointer to this and can change it, so the title goes by this value and
  // not by the option.
  int shown_scope = o.scope;
  const tree_node* list = build_table_variable_list(model, q, &list_title, &shown_scope);
  if (!list) return 0;

  grid_output* grid = live_tool_grid(tool);
  table_stored_rows* stored = grid ? stored_rows_of(grid) : nullptr;
  // Rows from an earlier run of the tool in this grid are used again, so that new lines fall under
  // the header already there.
  const bool had_rows = stored && !stored->rows.empty();
  // Rows are computed before a grid is made, so that a refusal leaves none.
  table_stored_rows computed;
  if (!o.single_time && !had_rows) {
    if (first < 0 || run_saved_time_count(first) <= 0) {
      report_numbered(LEVEL_RECOVER, MSG_NO_SAVED_TIMES, runs.shown[0].c_str());
      return 0;
    }
    // Rows are not set closer than the saving interval: an interval of 0 with a saving interval of
    // 0.5 gives 0.5.
    const float interval = std::max(o.interval, float(run_saving_interval(first)));
    if (!compute_table_rows(model, time_axis_name(model), &computed.times, &computed.rows, interval, nullptr, nullptr,
                            nullptr, runs.kinds[0], first))
      return 0;
    // The next table computed overwrites the global, so the grid keeps its own copy.
    computed.tolerance = table_row_tolerance;
  }
  if (!grid) {
    grid = open_tool_grid(tool, &o.font, o.label_width, o.cell_width, o.transposed);
    if (!grid) return 0;
    stored = stored_rows_of(grid);
  }
  // Also reached with an existing grid that holds no rows yet, such as one used for single times
  // only. The header is written once, when the rows are first stored.
  if (!o.single_time && !had_rows) {
    *stored = std::move(computed);
    add_time_header(model, grid, stored->times, stored->rows);
  }
  // With reused rows compute_table_rows did not run, so the tolerance that belongs to them is put
  // back for align_series_to_rows.
  if (!stored->rows.empty()) table_row_tolerance = stored->tolerance;
  grid_set_follow_limit(grid);
  begin_grid_document(512, 512, 0, grid);

  // Title lines.
  if (o.single_time) docprintf("%s\n", message_text(had_rows ? MSG_ONE_TIME_AFTER_ROWS : MSG_ONE_TIME));
  // A range listing outranks the scope. For scopes other than 3, 4 and 5 the title names the
  // workbench variable.
  if (o.range_mode) {
    docprintf(message_text(MSG_RANGE_TITLE), format_number_by_pattern(nullptr, 1, o.range_low),
              format_number_by_pattern(nullptr, 1, o.range_high));
  } else if (shown_scope == 3 || shown_scope == 4 || shown_scope == 5) {
    docprintf("%s ", list_title.c_str());
  } else {
    docprintf("\"%s\" ", variable_display_name(model, workbench.variable, 0));
    docprintf("%s", shown_scope == TABLE_SCOPE_CAUSES ? message_text(MSG_CAUSES_TITLE)
                    : shown_scope == TABLE_SCOPE_USES ? message_text(MSG_USES_TITLE)
                                                      : " ");
  }
  const float single = table_single_time(model, o.time_choice, o.chosen_time);
  if (o.single_time) docprintf(message_text(MSG_AT_TIME), format_number_by_pattern(nullptr, 1, single));
  docprintf(message_text(MSG_RUNS), runs.shown[0].c_str());
  // The first run's name went into the message above, so the loop starts at 1.
  for (size_t i = 1; i < runs.shown.size(); ++i)
    docprintf("\t%s%s", run_colour_escape(int(i)).c_str(), runs.shown[i].c_str());
  docprintf("\n");

  // Counted over the whole list beforehand, so that the question can give the full number.
  // Elements are counted, not lines: several runs do not multiply it.
  int total = 0;
  for (const tree_node* node = list; node; node = node->next) {
    char** names = nullptr;
    total += node_element_names(node, &names);
  }
  int counted = 0;
  bool asking = true;
  int32_t named_variable = -1;
  for (const tree_node* node = list; node; node = node->next) {
    if (o.single_time) {
      // Takes in the following nodes of the same variable and returns the last of them, so that
      // the loop's own step reaches the next variable. The question about many elements is not
      // asked on this path.
      node = table_at_one_time(model, grid, node, single, runs.runs, o.standard_form, o.display_pattern);
      continue;
    }
    char** names = nullptr;
    const int n = node_element_names(node, &names);
    // A variable with several elements, or spread over neighbouring nodes, gets one heading line
    // with its name and short labels below it. One with a single element gets no heading.
    if (node->variable != named_variable &&
        (n > 1 || (node->next && node->next->variable == node->variable))) {
      docprintf("%s\n", variable_display_name(model, node->variable, 0));
      named_variable = node->variable;
    } else if (node->variable != named_variable) {
      // Forgets the last heading, so that its variable gets a new one if it comes again further
      // down the list.
      named_variable = -1;
    }
    const bool short_label = named_variable == node->variable;
    for (int e = 0; e < n; ++e) {
      if (++counted == ASK_AT_ELEMENT && asking) {
        // Declining keeps the lines written so far, and the result is still 1.
        if (!ask_yes_no(message_text(MSG_MANY_ELEMENTS), total, counted)) return 1;
        asking = false;
      }
      const std::string label = element_label(names[e], short_label);
      for (size_t k = 0; k < runs.runs.size(); ++k) {
        // For runs A and B an element x gives the labels "x" and " : B"; in a transposed grid the
        // second is empty.
        const std::string line_label = k == 0 ? label : o.transposed ? std::string() : " : " + runs.shown[k];
        element_lines(model, grid, o, *stored, names[e], line_label, runs.runs[k], int(k));
      }
    }
  }
  return 1;
}
