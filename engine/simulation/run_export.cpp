// Exporting a run's data to text tables and worksheets.
#include "engine/simulation/run_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/var_reference.h"
#include "engine/foundation/vfile.h"
#include "engine/import/dataset.h"
#include "engine/simulation/command.h"
#include "engine/simulation/command_internal.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes_names.h"
#include "engine/simulation/run_export_sheets.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"
#include "engine/foundation/ui_questions.h"
#include "platform/text/codepage.h"

namespace {

// Writes a run's variables to text tables, name and time lists or worksheets.
// export_run_data_checked settles the file names and options, opens the run, fills one exporter
// with the settings and hands it to the functions that walk the simulation or dataset variables.
// Those turn each stored element into an export_row and send it to exporter::write_row, which
// picks the points and lays them out for the format. Rows for times travel the same way and go
// ahead of the rows they describe, so the order of the calls is the order in the output.
// Transposed text tables are the exception: their rows are held back until write_columns.
enum {
  MSG_HEADER_NAME = 1951,
  MSG_HEADER_EXTRA = 1952,
  MSG_HEADER_VALUE = 1953,
  MSG_SHEET_LIMIT = 1954,
  MSG_REPLACE = 1957,
  MSG_RUN_NOT_OPENED = 1970,
  MSG_SAVE_LIST = 1972,
  MSG_CANNOT_CREATE = 1973,
  MSG_EXPORTING = 1974,
  MSG_CHOOSE_RUN = 1969,
  MSG_NOT_IN_RUN = 1976,
  MSG_WRONG_KIND = 1977,
};

// Names are held as UTF-8, so with this code page, as with 0, text_in_codepage hands its text back
// unconverted.
constexpr uint32_t UTF8_CODEPAGE = 65001;
constexpr uint32_t XLS_DEFAULT_CODEPAGE = 1252;
constexpr int32_t BIFF_LAST_ROW = 65534;
constexpr int32_t BIFF_LAST_COLUMN = 255;
constexpr uint16_t VF_MACRO_VARIABLE = 0x1000;

// Indexed by the export format, so the order has to follow the EXPORT_ values; a format added to
// one must be added at the same place in the other.
const int FORMAT_TYPES[] = {FT_DAT, FT_TAB, FT_WK1, FT_XLS, FT_TXT, FT_CSV};

// One line of output before layout. times and values run in parallel, with NA marking a point
// without a value; time_row marks the line of times, which DAT drops and DLIST turns into its
// header.
struct export_row {
  std::string name;
  std::vector<float> times, values;
  bool time_row = false;
  std::string time_base;  // a dataset element's time base other than Time
};

// An element's name split into the variable's name and its elements.
std::string name_without_elements(const std::string& name, std::vector<std::string>* elements) {
  elements->clear();
  const size_t open = name.find('[');
  // A name without a bracket, or with text after it, comes back whole and with no elements.
  if (open == std::string::npos || name.back() != ']') return name;
  size_t from = open + 1;
  for (;;) {
    // Splits at the commas: "Stock[north,young]" gives "Stock" with "north" and "young". The last
    // element ends before the closing bracket, which is why its end is size() - 1.
    const size_t comma = name.find(',', from);
    const size_t end = comma == std::string::npos ? name.size() - 1 : comma;
    elements->push_back(name.substr(from, end - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return name.substr(0, open);
}

// The subscript ranges of a variable's dimensions, by their family names;
// empty for a scalar or a name the model lacks.
std::vector<std::string> variable_range_names(model_db model, const std::string& name) {
  std::vector<std::string> ranges;
  if (!model) return ranges;
  const int32_t variable = symtab_lookup(model, name.c_str());
  if (!model_valid_index(model, variable) || var_kind_of(model, variable) > 25) return ranges;
  subscript_descriptor d;
  if (!read_subscript_descriptor(model, var_record(model, variable)[VR_DESCRIPTOR], &d) || d.is_mask()) return ranges;
  for (int i = 0; i < d.dimensions; ++i) {
    // Taking the head of the family puts variables subscripted by different subranges of one range
    // under the same range name.
    const char* range = subscript_symbol_name(model, family_head_of(model, d.families[i]));
    // A range without a name still takes its place as an empty string, so that entry i keeps
    // belonging to the variable's subscript i.
    ranges.push_back(range ? range : "");
  }
  return ranges;
}

// A row of a transposed text table: written as a column at the end.
struct column_record {
  std::string name;
  std::vector<std::string> labels;
  std::vector<float> values;
};

// Settings and progress of one export. The settings must be complete before the first write_row,
// since rows already written are not laid out again; row, largest and columns then grow with each
// row.
struct exporter {
  int format = 0;
  std::string run_name;  // for extra column text
  bool append = false, no_time = false, comma = false;
  bool transpose = false, elements = false;
  // Rows with fewer subscripts are padded up to this number, so that the points of all rows begin
  // in the same column.
  int32_t element_columns = 0;  // with "[": the largest number of subscripts
  // DLIST with "[": a column per subscript range, and the run's model to
  // find each row's ranges in.
  std::vector<std::string> range_columns;
  model_db model = 0;
  std::vector<column_record> columns;
  std::vector<std::string> extra;  // extra cells
  double interval = 0;
  // NA means that side has no bound; select_points tests for it before comparing.
  float start = na_value(), end = na_value();
  uint32_t codepage = UTF8_CODEPAGE;
  FILE* text = nullptr;
  sheet_writer sheet;
  // The next free row of the sheet, or the next free column when transposed. It starts where an
  // appended sheet left off.
  int32_t row = 0;
  // The furthest position reached along any row, counted from 0; it gives the column bound when
  // the sheet is closed.
  int32_t largest = 0;
  bool limit_reported = false;
  bool rows_full = false;

  bool is_sheet() const { return format == EXPORT_WK1 || format == EXPORT_XLS; }
  char separator() const { return format == EXPORT_CSV ? ',' : '\t'; }

  std::string number(double v) const {
    char buffer[64];
    // %g keeps six significant digits, so 1234567 is written as 1.23457e+06.
    std::snprintf(buffer, sizeof buffer, "%g", v);
    std::string s = buffer;
    // Point and comma change places, so 0.5 is written as 0,5.
    if (comma)
      for (char& c : s) c = c == '.' ? ',' : c == ',' ? '.' : c;
    return s;
  }
  std::string text_in_codepage(const std::string& s) const {
    if (codepage == UTF8_CODEPAGE || codepage == 0) return s;
    std::string out;
    // Text that cannot be converted is written as it stands rather than lost.
    return plat_utf8_to_codepage(codepage, s, out) ? out : s;
  }
  void limit() {
    // Many rows can run into the limit; the message comes once for each export.
    if (limit_reported) return;
    limit_reported = true;
    report_numbered(LEVEL_ERROR, MSG_SHEET_LIMIT);
  }

  // The points kept by the interval, start and end.
  void select_points(export_row& r) const {
    bool has_start = !is_na(start), has_end = !is_na(end);
    // With no bound and no interval the row stays as it is, which also spares it the rounding
    // tolerances below.
    if (!has_start && !has_end && !(interval > 0)) return;
    size_t n = r.times.size();
    if (n == 0) return;
    // The tolerance is a tenth of the mean spacing, so that times which differ by float rounding
    // still match. Times 0 to 10 in steps of 1 are 11 points, giving 10 / 110, about 0.09.
    double d0 = (double(r.times.back()) - double(r.times.front())) / (10.0 * double(n));
    double d = d0;
    if (!(d0 > 0)) {
      // A single point, or points all at one time, gives no spacing to go by. The tolerance then
      // comes from the interval, else from the span between start and end, else it is a fixed
      // small number.
      if (interval - d0 > 0) d = (interval - d0) / 100;
      else if (has_start && has_end && end > start) d = (double(end) - double(start)) / 10000;
      else d = 1e-6;
    }
    std::vector<float> times, values;
    double last = 0;
    bool first = true;
    for (size_t k = 0; k < n; ++k) {
      double t = r.times[k];
      if (has_start && t < double(start) - d) continue;
      // Leaving the loop here relies on the times rising; a smaller time further on would be
      // missed.
      if (has_end && !(t - d < double(end) + d)) break;
      // The first point inside the bounds is kept, and later ones are measured from the last one
      // kept. With steps of 1, a start of 2 and an interval of 2, the next must be above 2 + 2 -
      // 0.18 = 3.82, so 3 is dropped and 4 stays. An interval of 0 keeps them all.
      if (!first && !(t > last + interval - d0 - d)) continue;
      times.push_back(r.times[k]);
      values.push_back(r.values[k]);
      last = t;
      first = false;
    }
    r.times.swap(times);
    r.values.swap(values);
  }

  // The row is taken by value because choosing points shortens it and the transposed form moves
  // its values away.
  void write_row(export_row r) {
    size_t before = r.times.size();
    // Time rows pass through the same choice as data rows. Tables match points by position alone,
    // so choosing differently for the two would put values under the wrong times.
    select_points(r);
    // A row that loses all its points is left out, name included. One that had none from the start
    // goes on, so an empty time axis still gives DLIST its header.
    if (before > 0 && r.times.empty()) return;
    char sep = separator();
    switch (format) {
      case EXPORT_DAT: {
        // Each DAT line carries its own time, so a row of times has no use here.
        if (r.time_row) return;
        std::string name = r.time_base.empty() ? r.name : r.name + " <" + r.time_base + ">";
        std::fprintf(text, "%s\n", text_in_codepage(name).c_str());
        for (size_t k = 0; k < r.values.size(); ++k)
          if (!is_na(r.values[k])) std::fprintf(text, "%g\t%g\n", double(r.times[k]), double(r.values[k]));
        return;
      }
      case EXPORT_TAB:
      case EXPORT_CSV: {
        std::vector<std::string> labels;
        std::string name = r.name;
        if (elements) {
          std::vector<std::string> names;
          name = name_without_elements(r.name, &names);
          // Filled up with empty cells: when the widest variable has two subscripts, one with a
          // single subscript gets one empty cell and the time row gets two.
          names.resize(size_t(element_columns));
          for (const std::string& e : names) labels.push_back(text_in_codepage(e));
        }
        for (const std::string& e : extra) labels.push_back(text_in_codepage(e));
        // A column cannot be written until the others are known, so the row is stored here for
        // write_columns.
        if (transpose) {
          columns.push_back({text_in_codepage(name), std::move(labels), std::move(r.values)});
          return;
        }
        std::string line = text_in_codepage(name);
        for (const std::string& e : labels) line += sep + e;
        for (float v : r.values) {
          // The separator is written for NA too; the empty cell keeps the later points in their
          // columns.
          line += sep;
          if (!is_na(v)) line += number(v);
        }
        std::fprintf(text, "%s\n", line.c_str());
        return;
      }
      case EXPORT_DLIST: {
        // The time row supplies the header line, with its name as the heading of the time column.
        // Each further time row starts a new header.
        if (r.time_row) {
          std::string line = message_text(MSG_HEADER_NAME);
          for (const std::string& range : range_columns) line += "\t" + text_in_codepage(range);
          for (size_t i = 0; i < extra.size(); ++i) line += format_text(message_text(MSG_HEADER_EXTRA), int(i + 1));
          line += "\t" + r.name + "\t" + message_text(MSG_HEADER_VALUE);
          std::fprintf(text, "%s\n", line.c_str());
          return;
        }
        // The leading cells are the same for every point of the row, so they are built once and
        // repeated on each line.
        std::string lead = text_in_codepage(elements ? dlist_range_cells(r.name) : r.name);
        for (const std::string& e : extra) lead += "\t" + text_in_codepage(e);
        for (size_t k = 0; k < r.values.size(); ++k)
          if (!is_na(r.values[k]))
            std::fprintf(text, "%s\t%s\t%s\n", lead.c_str(), number(r.times[k]).c_str(), number(r.values[k]).c_str());
        return;
      }
      default:
        write_sheet_row(r);
    }
  }

  // The name without its elements, then a cell for every range column: the
  // element of that range when the variable has it, else empty.
  std::string dlist_range_cells(const std::string& name) const {
    std::vector<std::string> elements_of_name;
    const std::string bare = name_without_elements(name, &elements_of_name);
    std::vector<std::string> cells(range_columns.size());
    // The ranges are looked up by the bare name and run parallel to its elements. With the columns
    // "age" and "region", "Stock[north]" subscripted by region becomes the name, an empty cell and
    // "north".
    const std::vector<std::string> ranges = variable_range_names(model, bare);
    for (size_t i = 0; i < ranges.size() && i < elements_of_name.size(); ++i) {
      auto at = std::find(range_columns.begin(), range_columns.end(), ranges[i]);
      if (at != range_columns.end() && cells[size_t(at - range_columns.begin())].empty())
        cells[size_t(at - range_columns.begin())] = elements_of_name[i];
    }
    std::string line = bare;
    for (const std::string& cell : cells) line += "\t" + cell;
    return line;
  }

  // Cells at the row's place `row` and position `at` along it; transposed,
  // the row is a column.
  void label_at(int32_t at, const std::string& text) {
    if (transpose) sheet_label(sheet, at, row, text);
    else sheet_label(sheet, row, at, text);
  }
  void number_at(int32_t at, double value) {
    if (transpose) sheet_number(sheet, at, row, value);
    else sheet_number(sheet, row, at, value);
  }

  void write_sheet_row(const export_row& r) {
    bool biff = format == EXPORT_XLS;
    // BIFF2 holds 65535 rows of 256 columns: variables in rows up to 65534
    // (columns up to 254 transposed), points up to column 255 (row 65535).
    const int32_t last_row = transpose ? BIFF_LAST_COLUMN - 1 : BIFF_LAST_ROW;
    const int32_t last_point = transpose ? BIFF_LAST_ROW + 1 : BIFF_LAST_COLUMN;
    // Checked before anything is written, so a row beyond the sheet leaves no stray label behind.
    if (biff && row > last_row) {
      limit();
      return;
    }
    int32_t lead = 1;
    if (elements) {
      std::vector<std::string> names;
      label_at(0, text_in_codepage(name_without_elements(r.name, &names)));
      for (size_t i = 0; i < names.size(); ++i) label_at(int32_t(i) + 1, text_in_codepage(names[i]));
      // Adds the export's widest subscript count, not this row's own. With two element columns the
      // points of every row start in column 3, after the name in 0 and the elements in 1 and 2.
      lead += element_columns;
    } else {
      label_at(0, text_in_codepage(r.name));
    }
    int32_t written = 0;
    for (size_t k = 0; k < r.values.size(); ++k) {
      int32_t column = int32_t(k) + lead;
      if (biff && column > last_point) break;
      // NA leaves its cell unwritten, but the column is still counted, so later points keep their
      // place.
      if (!is_na(r.values[k])) number_at(column, double(r.values[k]));
      written = column - lead + 1;
      // With a lead of 1, the point k = 254 falls in column 255, the last one of an upright sheet.
      // It is written, the limit is reported and the row ends there.
      if (biff && column == last_point) {
        limit();
        break;
      }
    }
    // Turns the count back into a position: 10 points after a lead of 1 end in column 10.
    largest = std::max(largest, written + lead - 1);
    ++row;
  }

  // The transposed text table: a line of names, the label lines, then one
  // line per point; appended beside the lines of `old` when it is given
  // (and only as far as it goes).
  void write_columns(const std::vector<std::string>* old) {
    const char sep = separator();
    std::vector<std::string> lines;
    std::string header;
    // The longest column decides the number of label lines and of point lines; shorter ones are
    // filled with empty cells.
    size_t labels = 0, points = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
      header += (c ? std::string(1, sep) : "") + columns[c].name;
      labels = std::max(labels, columns[c].labels.size());
      points = std::max(points, columns[c].values.size());
    }
    lines.push_back(header);
    for (size_t l = 0; l < labels; ++l) {
      std::string line;
      for (size_t c = 0; c < columns.size(); ++c) {
        if (c) line += sep;
        if (l < columns[c].labels.size()) line += columns[c].labels[l];
      }
      lines.push_back(line);
    }
    for (size_t k = 0; k < points; ++k) {
      std::string line;
      for (size_t c = 0; c < columns.size(); ++c) {
        // The separator depends on the column's place and not on whether it has a value, so a
        // short column does not shift those to its right.
        if (c) line += sep;
        if (k < columns[c].values.size() && !is_na(columns[c].values[k])) line += number(columns[c].values[k]);
      }
      lines.push_back(line);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      if (old && i >= old->size()) break;
      // Old and new lines are joined by their number alone, not by the time they hold, so the two
      // tables have to cover the same times for the result to line up.
      if (old) std::fprintf(text, "%s%c", (*old)[i].c_str(), sep);
      std::fprintf(text, "%s\n", lines[i].c_str());
    }
  }
};

// The run kinds whose slots export_all and export_listed can read; kind 'A' goes to the dataset
// functions instead.
bool simulation_kind(char k) { return k == 'R' || k == 'P' || k == 'S' || k == 'r' || k == 'p' || k == 's'; }

// A series of a slot with NA kept, its times; empty when the run does not
// store the slot.
export_row slot_row(int run, int32_t slot, const std::string& name, const std::vector<float>& main_times) {
  export_row r;
  r.name = name;
  loaded_run* lr = get_loaded_run(run);
  run_slot_use use = run_slot_use_of(loaded_run_slot_type(lr, slot));
  if (use == SLOT_NOT_STORED) return r;
  if (use == SLOT_SINGLE) {
    // The single values are read for the whole run in one array indexed by slot. A count that does
    // not go past this slot means it has no value there, and the row stays empty.
    std::vector<float> singles(size_t(std::max(lr->slot_count, 1)), na_value());
    if (read_run_single_values(run, singles.data(), int32_t(singles.size())) <= slot) return r;
    // A single value needs a time to be listed at: the first of the main axis, or 0 without one. A
    // start later than that therefore drops it in write_row.
    r.times.push_back(main_times.empty() ? 0.0f : main_times.front());
    r.values.push_back(singles[size_t(slot)]);
    return r;
  }
  read_slot_series(slot, run, &r.values, &r.times);
  return r;
}

// The values repeat the times, so a table writes this row like any variable's. Without an axis the
// row has a name but no points.
export_row time_row(const run_time_axis* axis) {
  export_row r;
  r.name = "Time";
  r.time_row = true;
  if (axis)
    for (float t : axis->values)
      if (!is_na(t)) {
        r.times.push_back(t);
        r.values.push_back(t);
      }
  return r;
}

// Decides which of the two time rows belongs above an element's values.
bool on_data_axis(const loaded_run* lr, int32_t slot) {
  return run_slot_use_of(loaded_run_slot_type(lr, slot)) == SLOT_DATA;
}

bool exported_kind(uint8_t k) { return k == 8 || k == 17 || k == 19 || k == 22 || k == 23 || k == 24; }
// Kinds 5, 6 and 12 are let through for their elements on the data axis; export_all drops their
// other elements with the narrower test.
bool exported_data_kind(uint8_t k) { return k == 5 || k == 6 || k == 12 || exported_kind(k); }

// Elements on the main axis are written as they are met. Those on the data axis are put aside and
// follow together, so that one time row of their own serves them all.
void export_all(exporter& x, int run) {
  loaded_run* lr = get_loaded_run(run);
  model_db m = lr->model;
  const run_time_axis* main = loaded_run_main_axis(lr);
  std::vector<float> main_times = main ? main->values : std::vector<float>{};
  x.write_row(time_row(main));
  bool show_macros = engine_settings.macro_warning_new_over[0] != 0;
  std::vector<std::pair<int32_t, std::string>> data_elements;
  int32_t* list = variable_list(m);
  for (int32_t i = 0; i < variable_count(m); ++i) {
    int32_t v = list[i];
    if (!model_valid_index(m, v)) continue;
    uint8_t k = var_kind_of(m, v);
    if (!exported_data_kind(k)) continue;
    if ((var_flags_of(m, v) & VF_MACRO_VARIABLE) && !show_macros) continue;
    // The elements of a variable lie at offsets from its first slot: with a first slot of 40, the
    // element at offset 3 is in slot 43.
    uint32_t first = var_record(m, v)[VR_SLOT];
    for (int64_t offset : reference_element_offsets(m, v, nullptr, 0)) {
      int32_t slot = int32_t(first + offset);
      std::string name = element_reference_name(m, v, offset);
      if (on_data_axis(lr, slot)) {
        data_elements.emplace_back(slot, name);
        continue;
      }
      if (!exported_kind(k)) continue;
      export_row r = slot_row(run, slot, name, main_times);
      // An element the run does not store comes back without values and gets no line.
      if (!r.values.empty()) x.write_row(std::move(r));
    }
  }
  // Without such elements there must be no second time row, as nothing would follow it.
  if (data_elements.empty()) return;
  if (!x.no_time) x.write_row(time_row(loaded_run_data_axis(lr)));
  for (auto& [slot, name] : data_elements) {
    export_row r = slot_row(run, slot, name, main_times);
    if (!r.values.empty()) x.write_row(std::move(r));
  }
}

// The variable a line of the export list names, its reference parsed into
// `ref` (which points into `text`); 0, reported as not in the run, when the
// run's model has no such variable.
int32_t listed_variable(const exporter& x, model_db m, const std::string& line, std::vector<char>& text,
                        var_reference& ref) {
  // The parser wants a writable, null-terminated buffer. It belongs to the caller because ref goes
  // on pointing into it after the return.
  text.assign(line.begin(), line.end());
  text.push_back('\0');
  int32_t v = 0;
  if (parse_variable_reference(text.data(), &ref, false, false) && !ref.incomplete && ref.name && *ref.name)
    v = symtab_lookup(m, ref.name);
  // Callers skip the line on 0, so one unknown name costs its own line and the export goes on.
  if (v > 0 && model_valid_index(m, v)) return v;
  report_numbered(LEVEL_ERROR, MSG_NOT_IN_RUN, line.c_str(), x.run_name.c_str());
  return 0;
}

void export_listed(exporter& x, int run, const std::vector<std::string>& lines) {
  loaded_run* lr = get_loaded_run(run);
  model_db m = lr->model;
  const run_time_axis* main = loaded_run_main_axis(lr);
  std::vector<float> main_times = main ? main->values : std::vector<float>{};
  // Remembers which time row was written last. The list's order is kept, so a time row is repeated
  // at each change of axis: main, data, main gives three of them.
  int axis = 0;  // 0 none written yet, 1 main, 2 data
  if (!x.no_time) {
    x.write_row(time_row(main));
    axis = 1;
  }
  for (const std::string& line : lines) {
    std::vector<char> text;
    var_reference ref{};
    const int32_t v = listed_variable(x, m, line, text, ref);
    if (v == 0) continue;
    if (var_kind_of(m, v) > 25) continue;
    uint32_t first = var_record(m, v)[VR_SLOT];
    for (int64_t offset : reference_element_offsets(m, v, ref.subscripts, ref.subscript_count)) {
      int32_t slot = int32_t(first + offset);
      export_row r = slot_row(run, slot, element_reference_name(m, v, offset), main_times);
      // Tested before the axis, so an element that is not stored cannot bring in a time row with
      // nothing below it.
      if (r.values.empty()) continue;
      int wanted = on_data_axis(lr, slot) ? 2 : 1;
      if (wanted != axis && !x.no_time) x.write_row(time_row(wanted == 2 ? loaded_run_data_axis(lr) : main));
      axis = wanted;
      x.write_row(std::move(r));
    }
  }
}

// Dataset runs: every variable on the axis of its own time base.
bool time_name(const char* name) { return name && name_compare(name, "Time") == 0; }

// The run model's time bases: Time first, then the others in model order.
std::vector<int32_t> dataset_time_bases(model_db m) {
  std::vector<int32_t> bases;
  int32_t* list = variable_list(m);
  for (int32_t i = 0; i < variable_count(m); ++i)
    if (model_valid_index(m, list[i]) && var_kind_of(m, list[i]) == KIND_TIME_BASE) bases.push_back(list[i]);
  std::stable_partition(bases.begin(), bases.end(), [&](int32_t b) { return time_name(var_name(m, b)); });
  return bases;
}

export_row dataset_time_row(int run, model_db m, int32_t base) {
  export_row r;
  const char* name = var_name(m, base);
  r.name = time_name(name) ? std::string("Time") : "<" + std::string(name) + ">";
  r.time_row = true;
  // The first call, without a buffer, asks for the number of points; the second fills the buffer,
  // and its own count decides the final size.
  int n = cached_time_axis(run, base, nullptr, nullptr, nullptr);
  if (n > 0) {
    r.times.resize(size_t(n));
    r.times.resize(size_t(std::max(cached_time_axis(run, base, r.times.data(), nullptr, nullptr), 0)));
  }
  r.values = r.times;
  return r;
}

// An element of a dataset over its time base's points (NA where it has no
// value); empty when it holds no series.
export_row dataset_row(int run, model_db m, int32_t v, int64_t offset, int32_t* base) {
  export_row r;
  r.name = element_reference_name(m, v, offset);
  int32_t slot = int32_t(var_record(m, v)[VR_SLOT] + offset);
  // base is filled by this call, so it is read below only when points were found.
  if (dataset_element_row(run, v, slot, &r.times, &r.values, base) <= 0) return r;
  const char* base_name = var_name(m, *base);
  // Left empty for Time itself, so that DAT adds a time base in angle brackets just where it says
  // something new.
  if (!time_name(base_name)) r.time_base = base_name;
  return r;
}

void export_dataset_all(exporter& x, int run) {
  model_db m = get_loaded_run(run)->model;
  int32_t* list = variable_list(m);
  for (int32_t base : dataset_time_bases(m)) {
    // The rows of a time base are collected first, because its time row has to stand above them
    // and is wanted only if there are any.
    std::vector<export_row> rows;
    for (int32_t i = 0; i < variable_count(m); ++i) {
      int32_t v = list[i];
      if (!model_valid_index(m, v) || var_kind_of(m, v) != KIND_DATASET_VARIABLE) continue;
      if (int32_t(var_record(m, v)[VR_TIME_BASE]) != base) continue;
      for (int64_t offset : reference_element_offsets(m, v, nullptr, 0)) {
        int32_t own = 0;
        export_row r = dataset_row(run, m, v, offset, &own);
        if (!r.values.empty()) rows.push_back(std::move(r));
      }
    }
    if (rows.empty()) continue;
    if (!x.no_time) x.write_row(dataset_time_row(run, m, base));
    for (export_row& r : rows) x.write_row(std::move(r));
  }
}

void export_dataset_listed(exporter& x, int run, const std::vector<std::string>& lines) {
  model_db m = get_loaded_run(run)->model;
  // Starts at 0, which stands for no variable, so the first row written brings its time row with
  // it.
  int32_t shown_base = 0;  // the time base of the last time row
  for (const std::string& line : lines) {
    std::vector<char> text;
    var_reference ref{};
    const int32_t v = listed_variable(x, m, line, text, ref);
    if (v == 0) continue;
    if (var_kind_of(m, v) != KIND_DATASET_VARIABLE) continue;
    for (int64_t offset : reference_element_offsets(m, v, ref.subscripts, ref.subscript_count)) {
      int32_t base = 0;
      export_row r = dataset_row(run, m, v, offset, &base);
      if (r.values.empty()) continue;
      // Compared with the last row written, not with all earlier ones: going back to a former time
      // base repeats its time row.
      if (base != shown_base && !x.no_time) x.write_row(dataset_time_row(run, m, base));
      shown_base = base;
      x.write_row(std::move(r));
    }
  }
}

// The lines of a save list, comments and blank lines left out; false after
// 1972 when it cannot be opened.
bool save_list_lines(const std::string& path, std::vector<std::string>* lines) {
  if (input_file_push(path.c_str(), 0, -1) != 1) {
    report_numbered(LEVEL_RECOVER, MSG_SAVE_LIST);
    return false;
  }
  // Reading works on a stack of inputs. The depth just after the push tells when the reader has
  // left this file, so lines of an outer input are not taken for names.
  int depth = input_depth();
  while (input_depth() == depth && input_next_line(1, 0)) {
    std::string line = input_line();
    size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos) continue;
    line = line.substr(a);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '!' || line[0] == '*') continue;
    lines->push_back(line);
  }
  // The file may already have been popped at its end; popping once more would remove the input
  // that was being read before.
  if (input_depth() == depth) input_file_pop();
  return true;
}

// Judged by the first character alone: "+*" or "10" can be options. A file name may begin the same
// way, so the caller also checks that no such file exists before it believes this.
bool option_text(const std::string& a) {
  return !a.empty() && (std::strchr("+*![E:.", a[0]) || (a[0] >= '0' && a[0] <= '9') || a[0] == '-');
}

// The options and numbers from argument `at` on.
void read_options(exporter& x, const std::vector<std::string>& args, size_t at) {
  // Empty options are no options; an empty number keeps its default.
  if (at < args.size() && !(args[at][0] >= '0' && args[at][0] <= '9') && args[at][0] != '.' && args[at][0] != '-') {
    // Each character is an option of its own, in any order, and unknown ones are passed over. An
    // argument that begins like a number skips this block and is read as the interval.
    const std::string& o = args[at];
    for (size_t i = 0; i < o.size(); ++i) {
      char c = o[i];
      if (c == '+') x.append = true;
      else if (c == '*') x.transpose = true;
      else if (c == '[') x.elements = true;
      else if (c == '!') x.no_time = true;
      else if (c == 'E' || c == 'e') x.comma = true;
      else if (c == ':') {
        // The rest of the argument is the text of the extra cells: '!' becomes the run's name, and
        // a backslash followed by t starts the next cell. For a run named base, ":!\tlow" gives
        // the cells "base" and "low".
        std::string t = o.substr(i + 1), expanded = "\t";
        for (size_t k = 0; k < t.size(); ++k) {
          if (t[k] == '!') expanded += x.run_name;
          else if (t[k] == '\\' && k + 1 < t.size() && t[k + 1] == 't') {
            expanded += '\t';
            ++k;
          } else expanded += t[k];
        }
        while (!expanded.empty() && expanded.back() == '\t') expanded.pop_back();
        // Position 0 holds the tab put in at the start. A lone ":" leaves nothing after the
        // trailing tabs are stripped, and so adds no cells.
        size_t from = 1;
        while (from <= expanded.size() && expanded.size() > 0) {
          size_t tab = expanded.find('\t', from);
          if (tab == std::string::npos) tab = expanded.size();
          x.extra.push_back(expanded.substr(from, tab - from));
          from = tab + 1;
        }
        // The loop must end here, or the characters of the text would be read again as options.
        break;
      }
    }
    ++at;
  }
  // In order: interval, start, end and code page. The arguments "2", "", "50" mean every 2 up to
  // 50 with no start, in the code page already set for the format.
  double numbers[4] = {0, double(na_value()), double(na_value()), double(x.codepage)};
  for (int i = 0; i < 4 && at < args.size(); ++i, ++at)
    if (!args[at].empty()) numbers[i] = std::strtod(args[at].c_str(), nullptr);
  x.interval = numbers[0];
  x.start = float(numbers[1]);
  x.end = float(numbers[2]);
  x.codepage = uint32_t(numbers[3]);
}

// A name that cannot be resolved becomes an empty string, which export_run_data_checked takes as a
// reason to stop.
std::string resolve_name(const std::string& a, int type) {
  const char* r = resolve_file_argument(a.c_str(), 0, type, 0);
  return r ? r : "";
}

// The most subscripts of a name the export writes: of the listed variables,
// or of every variable of the run's model.
int32_t element_columns(int run, const std::vector<std::string>* lines) {
  model_db m = loaded_run_model(run);
  if (!m) return 0;
  int32_t most = 0;
  auto count_of = [&](int32_t v) {
    if (!model_valid_index(m, v) || var_kind_of(m, v) > 25) return;
    std::vector<std::string> names;
    const std::vector<int64_t> offsets = reference_element_offsets(m, v, nullptr, 0);
    if (offsets.empty()) return;
    // One element is enough to count by, since all elements of a variable have the same number of
    // subscripts.
    name_without_elements(element_reference_name(m, v, offsets.front()), &names);
    most = std::max(most, int32_t(names.size()));
  };
  if (lines) {
    // Lines that do not parse are passed over silently here; listed_variable reports them when the
    // rows are written.
    for (const std::string& line : *lines) {
      std::vector<char> text(line.begin(), line.end());
      text.push_back('\0');
      var_reference ref{};
      if (parse_variable_reference(text.data(), &ref, false, false) && ref.name && *ref.name)
        count_of(symtab_lookup(m, ref.name));
    }
  } else {
    int32_t* list = variable_list(m);
    for (int32_t i = 0; i < variable_count(m); ++i) count_of(list[i]);
  }
  return most;
}

// The subscript ranges of the names an export writes (the listed
// variables, or every variable of the run's model), each once, sorted by
// name: the DLIST form's range columns.
std::vector<std::string> range_columns_of(int run, const std::vector<std::string>* lines) {
  model_db m = loaded_run_model(run);
  std::vector<std::string> ranges;
  if (!m) return ranges;
  auto add_ranges = [&](const std::string& name) {
    for (const std::string& range : variable_range_names(m, name))
      if (!range.empty() && std::find(ranges.begin(), ranges.end(), range) == ranges.end()) ranges.push_back(range);
  };
  if (lines) {
    for (const std::string& line : *lines) {
      std::vector<char> text(line.begin(), line.end());
      text.push_back('\0');
      var_reference ref{};
      if (parse_variable_reference(text.data(), &ref, false, false) && ref.name && *ref.name) add_ranges(ref.name);
    }
  } else {
    int32_t* list = variable_list(m);
    for (int32_t i = 0; i < variable_count(m); ++i) add_ranges(subscript_symbol_name(m, list[i]));
  }
  // The order ignores letter case. The header and dlist_range_cells both go by this list, so it
  // must not change once rows are being written.
  std::sort(ranges.begin(), ranges.end(),
            [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  return ranges;
}

// The lines of a text file without their line ends; false when it cannot be
// read.
bool read_text_lines(const std::string& path, std::vector<std::string>* lines) {
  FILE* f = text_file_open(path.c_str(), "r");
  if (!f) return false;
  std::string line;
  int c;
  // Tells a last line without a line end from the nothing after a final one: "a" newline "b" gives
  // two lines, "a" newline gives one.
  bool any = false;
  while ((c = std::fgetc(f)) != EOF) {
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines->push_back(line);
      line.clear();
      any = false;
    } else {
      line += char(c);
    }
  }
  if (any) lines->push_back(line);
  text_file_close(f);
  return true;
}

}  // namespace

// A menu number that is not listed gives -1, which export_run_data_with answers with the dialog.
int export_format_of_menu(int menu_number) {
  switch (menu_number) {
    case 543: return EXPORT_DAT;
    case 544: return EXPORT_TAB;
    case 545: return EXPORT_WK1;
    case 546: return EXPORT_XLS;
    case 586: return EXPORT_DLIST;
    case 594: return EXPORT_CSV;
    default: return -1;
  }
}

std::string confirm_export_file(const std::string& output) {
  if (vfile_exists(output.c_str(), 1) == VF_ABSENT) return output;
  // No and cancel are treated alike: both give an empty name, and the caller then stops without
  // writing.
  int answer = ask_yes_no_cancel("%s", message_text(MSG_REPLACE));
  return answer > 0 ? output : "";
}

int export_run_data(int format) { return export_run_data_with(format, command_args); }

namespace {

// An export without its arguments: the run is chosen, then the export
// dialog asks for the rest.
int export_through_dialog(int format) {
  const char* chosen =
      vfile_links.file_dialog ? vfile_links.file_dialog(message_text(MSG_CHOOSE_RUN), "", FT_QDF) : nullptr;
  if (!chosen || !*chosen) return 0;
  const std::string run_file = chosen;
  int run = find_loaded_run(run_file.c_str());
  // A run that was already loaded stays loaded afterwards; one opened for this export is closed
  // again below.
  const bool opened_here = run < 0;
  if (opened_here) run = open_run_file(run_file.c_str());
  if (run < 0) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_NOT_OPENED);
    return 0;
  }
  std::vector<std::string> arguments;
  bool browsed = false;
  const int chosen_format = ask_run_export_arguments(run_file, format, &arguments, &browsed);
  // A negative format ends the export without a message. Otherwise the question about replacing a
  // file is left out when the dialog reports that the file was browsed for.
  const int result = chosen_format < 0 ? 0 : export_run_data_checked(chosen_format, arguments, !browsed, true);
  if (opened_here) close_loaded_run(run);
  return result;
}

}  // namespace

int export_run_data_with(int format, const std::vector<std::string>& args) {
  if (format == -1 || args.empty()) return export_through_dialog(format);
  return export_run_data_checked(format, args, false);
}

int export_run_data_checked(int format, const std::vector<std::string>& args, bool confirm_output, bool user_chose) {
  if (format < EXPORT_DAT || format > EXPORT_CSV || args.empty()) return 0;
  std::string run_file = resolve_name(args[0], FT_QDF);
  if (run_file.empty()) return 0;
  exporter x;
  x.format = format;
  // Lotus sheets use the system's code page; BIFF2 sheets have no UTF-8 code
  // page that their readers know, so they default to Windows Latin.
  if (format == EXPORT_WK1) x.codepage = 0;
  if (format == EXPORT_XLS) x.codepage = XLS_DEFAULT_CODEPAGE;
  int type = FORMAT_TYPES[format];
  // An output named outright is written without asking. One derived from the run's name, left
  // empty or beginning with '?' has to pass confirm_export_file first.
  bool named_output = !confirm_output && args.size() > 1 && args[1] != "!" && !args[1].empty() && args[1][0] != '?';
  std::string output;
  // "!" has the same effect as leaving the argument out: the output takes the run file's name with
  // the format's extension.
  if (args.size() > 1 && args[1] == "!") output = add_standard_extension(run_file.c_str(), type, 1);
  else if (args.size() > 1) output = resolve_name(args[1], type);
  else output = add_standard_extension(run_file.c_str(), type, 1);
  if (output.empty()) return 0;
  output = add_standard_extension(output.c_str(), type, 0);

  // A save list, unless the third argument is already the options; an
  // empty one names none.
  size_t at = 2;
  std::string save_list;
  if (at < args.size() && args[at].empty()) {
    ++at;
  } else if (at < args.size() && !(option_text(args[at]) && vfile_exists(args[at].c_str(), 1) == VF_ABSENT)) {
    save_list = add_standard_extension(args[at].c_str(), FT_LST, 0);
    ++at;
  }
  int run = find_loaded_run(run_file.c_str());
  bool opened_here = run < 0;
  if (opened_here) run = open_run_file(run_file.c_str());
  if (run < 0) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_NOT_OPENED);
    return 0;
  }
  loaded_run_closer closing{run, opened_here};
  const char* name = loaded_run_name(run);
  // Has to be set before read_options, which puts this name in place of '!' in the extra cells.
  x.run_name = name ? name : "";
  read_options(x, args, at);
  // Both forms put the time on each line, so they cannot be transposed, and DLIST needs the time
  // row for its header.
  if (format == EXPORT_DAT || format == EXPORT_DLIST) x.no_time = x.transpose = false;
  if (format == EXPORT_DAT) x.elements = false;

  loaded_run* lr = get_loaded_run(run);
  if (!lr || !(simulation_kind(lr->kind) || lr->kind == 'A')) {
    report_numbered(LEVEL_RECOVER, MSG_WRONG_KIND);
    return 0;
  }
  std::vector<std::string> lines;
  // The list is read before the output is opened, so a list that cannot be read leaves an existing
  // output file as it was.
  if (!save_list.empty() && !save_list_lines(save_list, &lines)) return 0;
  // A file the command's text names (or puts beside its run) is written
  // under the FILE commands' rule: outside the trusted folders nothing is
  // made or replaced unasked. One the user chose in the dialog is theirs.
  if (!user_chose && !command_write_allowed(output.c_str())) return 0;
  if (!named_output) {
    output = confirm_export_file(output);
    if (output.empty()) return 0;
  }
  // The columns are worked out for the whole export ahead of the first row, because each row is
  // padded to them.
  if (x.elements && format == EXPORT_DLIST) {
    x.model = loaded_run_model(run);
    x.range_columns = range_columns_of(run, save_list.empty() ? nullptr : &lines);
  } else if (x.elements) {
    x.element_columns = element_columns(run, save_list.empty() ? nullptr : &lines);
  }
  // A transposed table is appended beside the lines of the old file, which
  // is kept as a backup copy.
  const bool text_columns = x.transpose && !x.is_sheet();
  std::vector<std::string> old_lines;
  const bool beside_old = text_columns && x.append && vfile_exists(output.c_str(), 1) != VF_ABSENT;
  if (beside_old) {
    // The backup has to come first: opening the output for writing empties it, and the old lines
    // are then read from the copy.
    if (make_backup_file(output.c_str()) != 1 || !read_text_lines(output + ".bak", &old_lines)) {
      report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
      return 0;
    }
  }

  if (x.is_sheet()) {
    if (!sheet_open(x.sheet, output, format == EXPORT_XLS, x.append, uint16_t(x.codepage), x.transpose)) {
      report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
      return 0;
    }
    // An appended export goes on below the rows already there, or beside them when transposed.
    x.row = x.sheet.next_row;
  } else {
    // A transposed append opens with "w" as well, since write_columns writes the old lines again
    // together with the new ones.
    x.text = text_file_open(output.c_str(), x.append && !text_columns ? "a" : "w");
    if (!x.text) {
      report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
      return 0;
    }
  }
  progress_status(0, "%s", message_text(MSG_EXPORTING));
  if (lr->kind == 'A') {
    if (save_list.empty()) export_dataset_all(x, run);
    else export_dataset_listed(x, run, lines);
  } else if (save_list.empty()) {
    export_all(x, run);
  } else {
    export_listed(x, run, lines);
  }
  // Comes after all rows have been gathered and before the file is closed; without it a transposed
  // text table would stay empty.
  if (text_columns) x.write_columns(beside_old ? &old_lines : nullptr);
  progress_status(0, "");
  if (x.is_sheet()) {
    // Capped before it is narrowed to 16 bits, as 65536 would otherwise wrap round to 0.
    uint16_t column_bound = uint16_t(std::min(x.largest + 2, 0xFFFF));
    // An earlier export into the same sheet may have written wider rows.
    column_bound = std::max(column_bound, x.sheet.existing_column_bound);
    if (!sheet_close(x.sheet, uint16_t(std::min(x.row + 1, 0xFFFF)), column_bound, x.transpose)) {
      report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
      return 0;
    }
  } else if (text_file_close(x.text) != 0) {
    // Buffered text may reach the disk only on closing, so a full disk can first show itself here.
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
    return 0;
  }
  return 1;
}
