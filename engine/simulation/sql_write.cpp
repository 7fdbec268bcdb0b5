// Run data written as rows by INSERT and UPDATE: the variables of the list
// expanded into their elements, or the BIND columns over every combination
// of the SUB columns' ranges; every value goes as a parameter.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes_names.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/sql_context.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Control starts in sql_write_rows, which picks the run and its model, sets up a run_reader and
// sorts the caller's parameters by role. It then hands over to write_list, or to write_bound when
// there are BIND columns. Both read an element's values first, then fill the text parameters, and
// leave the numbers to write_points, which calls execute_row once per time point. The same
// parameter buffers are overwritten in place between executions, so whatever is not set again
// carries over to the next row. A failed execution ends the whole write; an element without values
// is skipped by write_list but ends write_bound.
constexpr int MSG_NO_RUN = 804;
constexpr int MSG_NO_ID = 806;
constexpr int MSG_NOT_REFERENCE = 807;
constexpr int MSG_NO_SUB_FITS = 808;
constexpr int MSG_WRITE_FAILED = 809;
constexpr int MSG_ROWS_WRITTEN = 810;
constexpr int MSG_NO_VALUES = 811;
constexpr int MSG_PREFIX = 2599;
constexpr int MSG_SUB_WITHOUT_RANGE = 2601;
constexpr int MSG_UNKNOWN_RANGE = 2602;
constexpr int MSG_NOT_A_RANGE = 2603;
constexpr int MSG_UNKNOWN_SUBSCRIPT = 2604;
constexpr int MSG_NO_SUB_FOR_RANGE = 2605;
constexpr int MSG_BIND_NO_VALUES = 2606;
constexpr int MSG_POINT_COUNTS = 2607;
constexpr int ROWS_PER_PROGRESS = 100;

// SQL_SUCCESS_WITH_INFO is ODBC's success with a warning, so it counts as success. SQL_NO_DATA
// does not, and execute_row tests for it separately.
bool succeeded(SQLRETURN r) { return r == SQL_SUCCESS || r == SQL_SUCCESS_WITH_INFO; }

// The parameters of one statement by their role.
struct param_places {
  // A pointer stays null when the statement has no parameter of that role; set_text and set_number
  // then do nothing, so callers need no test of their own. The pointers lead into the vector given
  // to places_of and dangle if that vector reallocates.
  sql_param* value = nullptr;
  sql_param* time = nullptr;
  sql_param* id = nullptr;
  std::vector<sql_param*> subs;   // in the order of the SUB columns
  std::vector<sql_param*> binds;  // in the order of the BIND columns
};

param_places places_of(sql_context& c, std::vector<sql_param>& params) {
  param_places p;
  // Sized by columns, not by the parameters found, so slot i belongs to c.subs[i] even when no
  // parameter matches it.
  p.subs.assign(c.subs.size(), nullptr);
  p.binds.assign(c.binds.size(), nullptr);
  for (sql_param& q : params) {
    if (q.role == PARAM_VALUE) p.value = &q;
    else if (q.role == PARAM_TIME) p.time = &q;
    else if (q.role == PARAM_ID) p.id = &q;
    // The role alone cannot tell two SUB parameters apart, so they are matched by the address of
    // their column; BIND parameters likewise.
    for (size_t i = 0; i < c.subs.size(); ++i)
      if (q.role == PARAM_SUB && q.column == c.subs[i].get()) p.subs[i] = &q;
    for (size_t i = 0; i < c.binds.size(); ++i)
      if (q.role == PARAM_BIND && q.column == c.binds[i].get()) p.binds[i] = &q;
  }
  return p;
}

// Text longer than the parameter's buffer is cut to fit and still terminated, which SQL_NTS relies
// on: it makes the driver find the length by the terminator.
void set_text(sql_param* p, const std::string& text) {
  if (!p) return;
  std::snprintf(p->text, sizeof p->text, "%s", text.c_str());
  p->indicator = SQL_NTS;
}

// NaN is unequal to itself, so the second test catches it beside the engine's own missing value.
void set_number(sql_param* p, float value) {
  if (!p) return;
  // A missing value is written as NULL.
  bool missing = value == na_value() || value != value;
  p->number = missing ? 0.0 : double(value);
  // For a number the driver needs no length, so 0 merely says "not NULL"; with SQL_NULL_DATA it
  // ignores the number itself.
  p->indicator = missing ? SQL_NULL_DATA : 0;
}

// The run's values of one element: a constant's value at the time of the
// TIME column, or a whole series.
struct run_reader {
  int run = -1;
  bool constants = false;
  float at_time = 0;
  // at_time counts only when this is true.
  bool has_time = false;
  int32_t capacity = 0;

  // On success both vectors have the same length, which write_points depends on. On false their
  // contents must not be used.
  bool read(const std::string& element, std::vector<float>* values, std::vector<float>* times) const {
    if (constants) {
      float v = 0;
      if (!run_value_at_time(element.c_str(), nullptr, run, &v, has_time ? &at_time : nullptr, 0)) return false;
      values->assign(1, v);
      // A constant gives a single point and so a single row. The 0 is a filler: write_points sends
      // no time for constants.
      times->assign(1, has_time ? at_time : 0.0f);
      return true;
    }
    // get_run_series is handed bare pointers without a length, so the vectors must be sized before
    // the call.
    values->assign(size_t(capacity), 0.0f);
    times->assign(size_t(capacity), 0.0f);
    int n = get_run_series(element.c_str(), nullptr, run, values->data(), times->data(), nullptr, nullptr, nullptr);
    if (n <= 0) return false;
    // Cut to the points delivered, or the zero filling would be written as rows: with capacity 500
    // and n = 101, 101 points remain.
    values->resize(size_t(std::min(n, capacity)));
    times->resize(values->size());
    return true;
  }
};

// Runs the prepared statement once; false after message 809.
bool execute_row(sql_context& c, const std::string& statement, int64_t* rows) {
  SQLRETURN r = SQLExecute(c.odbc.stmt);
  // ODBC returns SQL_NO_DATA for an UPDATE that matches no row; that is no failure, and the
  // execution is counted like the others.
  if (!succeeded(r) && r != SQL_NO_DATA) {
    report_numbered(LEVEL_ERROR, MSG_WRITE_FAILED);
    report_message(LEVEL_CONTINUATION, "%s", statement.c_str());
    sql_report_diagnostic(SQL_HANDLE_STMT, c.odbc.stmt);
    return false;
  }
  // SQL_CLOSE drops an open cursor but keeps the prepared statement and its bindings, so the next
  // SQLExecute can follow directly.
  SQLFreeStmt(c.odbc.stmt, SQL_CLOSE);
  // Counts executions, not rows the database changed. The status shows at 100, 200 and so on.
  if (++*rows % ROWS_PER_PROGRESS == 0) progress_status(0, message_text(MSG_ROWS_WRITTEN), int(*rows));
  return true;
}

// Expects the id and SUB texts to be set already; they stay the same for all points. Each series
// in values must be at least as long as times.
bool write_points(sql_context& c, param_places& p, const std::vector<float>& times,
                  const std::vector<std::vector<float>>& values, const std::string& statement, int64_t* rows) {
  for (size_t i = 0; i < times.size(); ++i) {
    if (c.kind != LINK_CONSTANTS) set_number(p.time, times[i]);
    if (p.value) set_number(p.value, values[0][i]);
    for (size_t b = 0; b < p.binds.size() && b < values.size(); ++b) set_number(p.binds[b], values[b][i]);
    if (!execute_row(c, statement, rows)) return false;
  }
  return true;
}

// An element as a reference the run's readers parse: the variable's name in
// quotes when it is not a plain name ("net/gross" names a variable, net/gross
// divides two).
std::string element_reference(model_db model, int32_t variable, int64_t offset) {
  // The variable's name is replaced by its quoted form and the rest is kept: from net/gross[north]
  // the first 9 characters go, and "net/gross"[north] results.
  std::string element = element_reference_name(model, variable, offset);
  std::string name = subscript_symbol_name(model, variable);
  return sql_quote_name(name) + element.substr(name.size());
}

// The variables of the list, element by element.
void write_list(sql_context& c, model_db model, const run_reader& reader, param_places& p,
                const std::string& statement, int64_t* rows) {
  for (const std::string& line : c.text_lines) {
    // The parser wants a writable buffer, so it gets a copy and the line stays intact for the
    // message.
    std::string copy = line;
    var_reference ref{};
    std::vector<std::string> elements;
    int32_t variable = 0;
    if (parse_variable_reference(copy.data(), &ref, true, false) && !ref.incomplete) {
      variable = symtab_lookup(model, ref.name);
      if (variable > 0)
        for (int64_t offset : reference_element_offsets(model, variable, ref.subscripts, ref.subscript_count))
          elements.push_back(element_reference(model, variable, offset));
    }
    // One message covers a line that does not parse, an unknown variable and a reference without
    // elements; the remaining lines still run.
    if (elements.empty()) {
      report_numbered(LEVEL_ERROR, MSG_NO_VALUES, line.c_str());
      continue;
    }
    for (const std::string& element : elements) {
      std::vector<float> values, times;
      if (!reader.read(element, &values, &times)) {
        report_numbered(LEVEL_ERROR, MSG_NO_VALUES, element.c_str());
        continue;
      }
      // Parsed again because the line's own reference may name ranges, while the SUB columns need
      // this element's subscripts.
      std::string parsed = element;
      var_reference eref{};
      if (!parse_variable_reference(parsed.data(), &eref, true, false) || eref.incomplete) {
        report_numbered(LEVEL_ERROR, MSG_NOT_REFERENCE, element.c_str());
        continue;
      }
      if (c.varid) {
        // Named as the rows name variables: the name and each subscript as model names.
        std::string key = sql_quote_name(eref.name);
        for (int32_t s = 0; s < eref.subscript_count; ++s)
          key += (s == 0 ? "[" : ",") + sql_quote_name(eref.subscripts[s]);
        if (eref.subscript_count > 0) key += "]";
        // The key has the form stock[north,tea]. Without an id for it the element is skipped,
        // since its rows could not name the variable.
        sql_variable_entry* e = sql_entry_by_name(c, key, false, nullptr);
        if (!e || !e->has_id) {
          report_numbered(LEVEL_ERROR, MSG_NO_ID, element.c_str());
          continue;
        }
        set_text(p.id, e->id);
      } else {
        // The row names the variable as the model does, without the quotes
        // of a reference.
        set_text(p.id, subscript_symbol_name(model, variable));
      }
      std::vector<bool> filled(c.subs.size(), false);
      // Clears what the previous element left behind. A SUB column that gets no subscript is sent
      // as an empty text, not as NULL.
      for (size_t i = 0; i < c.subs.size(); ++i) set_text(p.subs[i], "");
      for (int32_t s = 0; s < eref.subscript_count; ++s) {
        const char* subscript = eref.subscripts[s];
        int32_t symbol = symtab_lookup(model, subscript);
        bool element_subscript = symbol > 0 && is_subscript_element(model, symbol);
        int32_t family = symbol > 0 ? family_head_of(model, symbol) : 0;
        // The column count stands for "none found" and also keeps the search going until the first
        // fit.
        size_t chosen = c.subs.size();
        for (size_t i = 0; i < c.subs.size() && chosen == c.subs.size(); ++i) {
          if (filled[i]) continue;
          const sql_column& column = *c.subs[i];
          // A column without a range takes any subscript element; one with a range takes only
          // subscripts of the same family. Columns are tried in order and used once per element,
          // so x[north,south] with two columns over one family puts north in the first and south
          // in the second.
          int32_t declared = column.range.empty() ? 0 : symtab_lookup(model, column.range.c_str());
          bool same_family = declared > 0 && family != 0 && family_head_of(model, declared) == family;
          if ((element_subscript && column.range.empty()) || same_family) chosen = i;
        }
        if (chosen == c.subs.size()) {
          report_numbered(LEVEL_ERROR, MSG_NO_SUB_FITS, element.c_str());
          continue;
        }
        filled[chosen] = true;
        set_text(p.subs[chosen], sql_strip_prefix(c.subs[chosen]->prefix, subscript));
      }
      if (!write_points(c, p, times, {values}, statement, rows)) return;
    }
  }
}

// The BIND columns over every combination of the SUB columns' elements.
void write_bound(sql_context& c, model_db model, const run_reader& reader, param_places& p,
                 const std::string& statement, int64_t* rows) {
  // ranges[i] belongs to c.subs[i]. All ranges are checked before the first row is written.
  std::vector<int32_t> ranges;
  for (const auto& s : c.subs) {
    if (s->range.empty()) {
      report_numbered(LEVEL_ERROR, MSG_SUB_WITHOUT_RANGE);
      return;
    }
    int32_t symbol = symtab_lookup(model, s->range.c_str());
    if (symbol <= 0) {
      report_numbered(LEVEL_ERROR, MSG_UNKNOWN_RANGE, s->range.c_str());
      return;
    }
    // An empty range is refused because the loop below reads element 0 of each range before
    // testing any count.
    if (!is_subscript_range(model, symbol) || range_element_count(model, symbol) <= 0) {
      report_numbered(LEVEL_ERROR, MSG_NOT_A_RANGE, s->range.c_str());
      return;
    }
    ranges.push_back(symbol);
  }
  std::vector<int32_t> at(ranges.size(), 0);
  for (;;) {
    std::vector<std::string> current;
    for (size_t i = 0; i < ranges.size(); ++i)
      current.push_back(var_name(model, range_element_at(model, ranges[i], at[i])));
    std::vector<std::vector<float>> values;
    std::vector<float> times;
    // All BIND series of a combination are read before its first row goes out. An error here ends
    // the write, but rows of earlier combinations have already been executed.
    for (const auto& b : c.binds) {
      std::string copy = b->range;
      var_reference ref{};
      if (!parse_variable_reference(copy.data(), &ref, true, false) || ref.incomplete) {
        report_numbered(LEVEL_ERROR, MSG_NOT_REFERENCE, b->range.c_str());
        return;
      }
      // Rebuilds the reference with each range replaced by its current element: with SUB columns
      // over region and product standing at north and tea, sales[product,region] becomes
      // sales[tea,north].
      std::string element = ref.name;
      for (int32_t s = 0; s < ref.subscript_count; ++s) {
        element += s == 0 ? "[" : ",";
        int32_t symbol = symtab_lookup(model, ref.subscripts[s]);
        if (symbol <= 0) {
          report_numbered(LEVEL_ERROR, MSG_UNKNOWN_SUBSCRIPT, ref.subscripts[s], b->range.c_str());
          return;
        }
        if (is_subscript_element(model, symbol)) {
          element += ref.subscripts[s];
          continue;
        }
        size_t found = ranges.size();
        // The range must be the very one a SUB column names; belonging to the same family is not
        // enough.
        for (size_t i = 0; i < ranges.size() && found == ranges.size(); ++i)
          if (ranges[i] == symbol) found = i;
        if (found == ranges.size()) {
          report_numbered(LEVEL_ERROR, MSG_NO_SUB_FOR_RANGE, ref.subscripts[s], b->range.c_str());
          return;
        }
        element += current[found];
      }
      if (ref.subscript_count > 0) element += "]";
      std::vector<float> v, t;
      if (!reader.read(element, &v, &t)) {
        report_numbered(LEVEL_ERROR, MSG_BIND_NO_VALUES, element.c_str());
        return;
      }
      // Series are paired by index, one row per point, so their lengths must agree.
      if (!values.empty() && v.size() != values[0].size()) {
        report_numbered(LEVEL_ERROR, MSG_POINT_COUNTS, element.c_str(), int(v.size()), int(values[0].size()));
        return;
      }
      if (values.empty()) times = t;
      values.push_back(std::move(v));
    }
    for (size_t i = 0; i < ranges.size(); ++i) set_text(p.subs[i], sql_strip_prefix(c.subs[i]->prefix, current[i]));
    if (!values.empty()) {
      // The first BIND's series decides the rows; a VALUE column has none here.
      param_places q = p;
      // Cleared in the copy only. Otherwise write_points would put the first BIND's series into
      // the VALUE column too.
      q.value = nullptr;
      if (!write_points(c, q, times, values, statement, rows)) return;
    }
    // The odometer: the last SUB column turns fastest.
    size_t i = ranges.size();
    // With ranges of 2 and 3 elements the positions run 0,0 then 0,1 then 0,2 then 1,0 up to 1,2.
    // After that both wrap to 0, and the wrap of the first column ends the write after 6
    // combinations.
    while (i > 0) {
      --i;
      if (++at[i] < range_element_count(model, ranges[i])) break;
      at[i] = 0;
      if (i == 0) return;
    }
    // Without SUB columns the loop above never runs, so the single pass must end here.
    if (ranges.empty()) return;
  }
}

}  // namespace

// With prefix "region_" the element "region north" gives "north". If the prefix does not match,
// the error is reported and the whole element is returned, so the caller still has a text to
// write.
std::string sql_strip_prefix(const std::string& prefix, const std::string& element) {
  if (prefix.empty()) return element;
  // Model names keep blanks where users write underscores: both stand for
  // the same character here.
  if (element.size() >= prefix.size() && name_compare_u_n(element.c_str(), prefix.c_str(), int(prefix.size())) == 0)
    return element.substr(prefix.size());
  // Finds where the two part, so the message can show the element's tail from the first differing
  // character.
  size_t differ = 0;
  while (differ < prefix.size() && differ < element.size() &&
         name_compare_u_n(element.c_str() + differ, prefix.c_str() + differ, 1) == 0)
    ++differ;
  report_numbered(LEVEL_ERROR, MSG_PREFIX, element.c_str(), prefix.c_str(), element.c_str() + differ);
  return element;
}

void sql_write_rows(sql_context& c, bool /*insert*/, std::vector<sql_param>& params, const std::string& statement) {
  int run = -1;
  if (c.dataset > 0) {
    // Data sets are numbered from 1 and runs from 0: data set 3 is run 2. Data set 0 means the
    // first displayed run, and a negative one ends in message 804.
    run = c.dataset - 1;
  } else if (c.dataset == 0 && displayed_selected_count() > 0 && !displayed_runs().empty()) {
    run = open_run_file(displayed_runs()[0].c_str());
  }
  if (run < 0) {
    report_numbered(LEVEL_ERROR, MSG_NO_RUN);
    return;
  }
  model_db model = loaded_run_model(run);
  // A run that brings no model of its own is resolved against the current one.
  if (!model) model = current_model;
  run_reader reader;
  reader.run = run;
  reader.constants = c.kind == LINK_CONSTANTS;
  reader.capacity = std::max(run_saved_time_count(run), run_point_capacity(run));
  if (reader.constants && c.time) {
    // The time a constant is read at: the TIME column's text, "#" dropped.
    std::string text = c.time->name;
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    float t = 0;
    // For "#12.5" the time is 12.5. A text that does not start with a number leaves has_time
    // false, and constants are then read without a time.
    reader.has_time = std::sscanf(text.c_str(), "%g", &t) == 1 && t != na_value();
    reader.at_time = t;
  }
  // The places point into params, so it must not grow until the write is done.
  param_places places = places_of(c, params);
  int64_t rows = 0;
  if (c.binds.empty()) write_list(c, model, reader, places, statement, &rows);
  else write_bound(c, model, reader, places, statement, &rows);
  // Also covers a failed execution, where execute_row returns before its own close.
  SQLFreeStmt(c.odbc.stmt, SQL_CLOSE);
}
