// Comparing two loaded runs, and the levels of a run out of equilibrium.
#include "engine/analysis/run_compare.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "engine/analysis/document_output.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_changes_names.h"
#include "engine/simulation/run_values.h"

namespace {

// Writes the differences between two loaded runs into the current document, and collects the
// variables of one run whose first two values differ. write_runs_compare checks the runs and their
// time axes, then hands one kind of variable to a comparer, which walks the first run's model and
// finds each partner in the second by name. Elements are paired by position and read by slot;
// run_values_differ decides for both jobs whether two numbers count as different. The document
// must have been begun by the caller, as the text goes out through docprintf.
enum {
  MSG_SAME_RUN = 1932,
  MSG_FIRST_NOT_LOADED = 1933,
  MSG_FIRST_NOT_SIMULATION = 1934,
  MSG_SECOND_NOT_LOADED = 1935,
  MSG_SECOND_NOT_SIMULATION = 1936,
  MSG_START_DIFFERS = 1937,
  MSG_TIMES_DIFFER_AFTER = 1938,
  MSG_OTHER_KIND = 1939,
  MSG_OTHER_SUBSCRIPTS = 1940,
  MSG_DIFFERS = 1941,
  MSG_DIFFERS_AT = 1942,
  MSG_ONLY_FIRST = 1943,
  MSG_ONLY_SECOND = 1944,
  MSG_NO_COMMON_TIMES = 1945,
  MSG_OTHER_TYPE = 1946,
  MSG_MISSING = 1947,
  MSG_LOOKUP_OTHER_KIND = 1948,
  MSG_LOOKUP_OTHER_SUBSCRIPTS = 1949,
  MSG_LOOKUP_MISSING = 1950,
  MSG_NOT_LOADED = 1978,
  MSG_NOT_SIMULATION = 1979,
  MSG_ALL_IN_EQUILIBRIUM = 1980,
};

constexpr const char* SEPARATOR = "-----------------------------------------------------------\n";
// A variable with this flag can hold elements of several types, so takes_part lets it in and the
// slot types decide element by element.
constexpr uint16_t VF_MIXED_TYPES = 0x0004;

bool simulation_kind(char k) { return k == 'R' || k == 'P' || k == 'S' || k == 'r' || k == 'p' || k == 's'; }

// The arguments must match the conversions in the numbered message, with floats passed as double.
// The finished text is printed through %s so that a percent sign in a name is not read as a
// format.
void doc_message(int number, ...) {
  va_list args;
  va_start(args, number);
  std::string text = format_text_v(message_text(number), args);
  va_end(args);
  docprintf("%s", text.c_str());
}

void value_line(float value, const char* run) { docprintf("     %-12.6g  %s\n", double(value), run); }

// offsets and names run in parallel: element e has its values in slot first + offsets[e]. With
// first 100 and offsets 0, 1, 2 the slots are 100 to 102.
struct variable_shape {
  std::vector<int64_t> offsets;
  std::vector<std::string> names;
  uint32_t first = 0;
};

variable_shape shape_of(model_db model, int32_t v) {
  variable_shape s;
  s.offsets = reference_element_offsets(model, v, nullptr, 0);
  s.first = var_record(model, v)[VR_SLOT];
  for (int64_t o : s.offsets) s.names.push_back(element_reference_name(model, v, o));
  return s;
}

// A run without a main axis gives an empty list, which the axis check treats as an axis of no
// times.
std::vector<float> main_axis(const loaded_run* r) {
  const run_time_axis* a = loaded_run_main_axis(r);
  return a ? a->values : std::vector<float>{};
}

// Parallel lists: callers use an index into values for times as well.
struct series {
  std::vector<float> values, times;
};

series series_of(int run, int32_t slot) {
  series s;
  read_slot_series(slot, run, &s.values, &s.times);
  return s;
}

// The state of one comparison. write_runs_compare fills it by position, so a new field before the
// last one shifts the initializer there. For kinds 22 and 23 singles1 and singles2 must be filled
// before compare_variables.
struct comparer {
  const char* name1;
  const char* name2;
  int run1, run2;
  loaded_run* r1;
  loaded_run* r2;
  int kind;
  float relative, absolute;
  // Leaves out the value comparisons and reports just what is missing or of another kind, shape or
  // type. As the walk follows the first run's variables, a call with the runs exchanged and this
  // set finds what the other run alone has.
  bool reverse;
  int differences = 0;
  std::vector<float> singles1, singles2;

  // Closes one reported difference, so it comes after the lines that describe it.
  void count() {
    docprintf("%s", SEPARATOR);
    ++differences;
  }
  bool differ(float x, float y) const { return run_values_differ(x, y, relative, absolute); }

  // Compares by index, not by time, and reports just the first difference of an element.
  void compare_series_element(const std::string& name, int32_t slot1, int32_t slot2) {
    series a = series_of(run1, slot1), b = series_of(run2, slot2);
    if (kind == 5) return compare_data_element(name, a, b);
    size_t n = std::min(a.values.size(), b.values.size());
    bool compared = false;
    for (size_t i = 0; i < n; ++i) {
      // A pair missing in both runs says nothing and does not count as compared; a value missing
      // in one run alone goes on to differ and is reported.
      if (is_na(a.values[i]) && is_na(b.values[i])) continue;
      compared = true;
      if (!differ(a.values[i], b.values[i])) continue;
      doc_message(MSG_DIFFERS_AT, name.c_str(), double(a.times[i]));
      value_line(a.values[i], name1);
      value_line(b.values[i], name2);
      count();
      return;
    }
    // From here on every shared index was missing in both runs, so a value can exist just past the
    // end of the shorter series. With three missing values in the first run and a fifth value
    // present in the second, the second-run message is chosen.
    if (compared) return;
    bool any1 = std::any_of(a.values.begin(), a.values.end(), [](float v) { return !is_na(v); });
    bool any2 = std::any_of(b.values.begin(), b.values.end(), [](float v) { return !is_na(v); });
    if (!any1 && !any2) return;
    docprintf("%s - ", name.c_str());
    doc_message(any1 ? MSG_ONLY_FIRST : MSG_ONLY_SECOND);
    doc_message(MSG_NO_COMMON_TIMES);
    count();
  }

  // Walks both series with a cursor each and passes over missing values, so the first real value
  // is paired with the first, the second with the second. The times of a pair must agree too,
  // within the same tolerances as the values.
  void compare_data_element(const std::string& name, const series& a, const series& b) {
    size_t i = 0, j = 0;
    auto skip = [](const series& s, size_t& k) {
      while (k < s.values.size() && is_na(s.values[k])) ++k;
    };
    for (;;) {
      skip(a, i);
      skip(b, j);
      bool end1 = i >= a.values.size(), end2 = j >= b.values.size();
      if (end1 && end2) return;
      // The test of the two ends comes first: when one series has run out, its times and values
      // are not read.
      bool found = end1 != end2 || differ(a.times[i], b.times[j]) || differ(a.values[i], b.values[j]);
      if (found) {
        // The time reported is the earlier of the two, or that of the series that still has
        // values. With two readings against three, the third reading's time is given and the first
        // run's value is shown as missing.
        float t = end1 ? b.times[j] : end2 ? a.times[i] : std::min(a.times[i], b.times[j]);
        doc_message(MSG_DIFFERS_AT, name.c_str(), double(t));
        value_line(end1 ? na_value() : a.values[i], name1);
        value_line(end2 ? na_value() : b.values[j], name2);
        count();
        return;
      }
      ++i;
      ++j;
    }
  }

  void compare_lookup(const std::string& name) {
    // Both runs' arrays get the larger capacity, so either table fits and the shorter can be
    // compared against the longer.
    int capacity = std::max(run_point_capacity(run1), run_point_capacity(run2)) + 1;
    const size_t room = static_cast<size_t>(capacity);
    std::vector<float> x1(room), y1(room), x2(room), y2(room);
    // A negative count is taken as no points.
    int n1 = std::max(0, read_run_lookup_points(name.c_str(), run1, x1.data(), y1.data()));
    int n2 = std::max(0, read_run_lookup_points(name.c_str(), run2, x2.data(), y2.data()));
    // Points are compared exactly, without the tolerances. The table below prints four significant
    // digits, so points such as 1.00001 and 1.00002 are reported yet look the same.
    bool same_x = n1 == n2 && std::equal(x1.begin(), x1.begin() + n1, x2.begin());
    bool same_y = same_x && std::equal(y1.begin(), y1.begin() + n1, y2.begin());
    if (same_y) return;
    doc_message(MSG_DIFFERS, name.c_str());
    // With the same X values one X column serves both runs; otherwise each run's points are listed
    // side by side.
    if (same_x) {
      docprintf("     %-20s%-20s%-20s\n", "X", name1, name2);
      for (int k = 0; k < n1; ++k)
        docprintf("     %-20.4g%-20.4g%-20.4g\n", double(x1[size_t(k)]), double(y1[size_t(k)]), double(y2[size_t(k)]));
    } else {
      docprintf("        %-24s        %-24s\n", name1, name2);
      docprintf("     %12s | %-12s     %12s | %-12s\n", "X", "Y", "X", "Y");
      int common = std::min(n1, n2);
      for (int k = 0; k < common; ++k)
        docprintf("     %12.4g | %-12.4g     %12.4g | %-12.4g\n", double(x1[size_t(k)]), double(y1[size_t(k)]),
                  double(x2[size_t(k)]), double(y2[size_t(k)]));
      // At most one of this loop and the next prints anything: the points the longer table has
      // beyond the shared count.
      for (int k = common; k < n1; ++k)
        docprintf("     %12.4g | %-12.4g\n", double(x1[size_t(k)]), double(y1[size_t(k)]));
      for (int k = common; k < n2; ++k)
        docprintf("     %27s    %12.4g|%-12.4g\n", "", double(x2[size_t(k)]), double(y2[size_t(k)]));
    }
    count();
  }

  void compare_lookups() {
    model_db m1 = r1->model, m2 = r2->model;
    int32_t* list = variable_list(m1);
    for (int32_t i = 0; i < variable_count(m1); ++i) {
      int32_t v = list[i];
      if (!model_valid_index(m1, v) || var_kind_of(m1, v) != 26) continue;
      const char* name = var_name(m1, v);
      // Variable indexes belong to one model, so the partner is looked up by name.
      int32_t w = symtab_lookup(m2, name);
      if (w <= 0 || !model_valid_index(m2, w)) {
        doc_message(MSG_LOOKUP_MISSING);
        count();
        continue;
      }
      if (var_kind_of(m2, w) != 26) {
        doc_message(MSG_LOOKUP_OTHER_KIND);
        count();
        continue;
      }
      variable_shape a = shape_of(m1, v), b = shape_of(m2, w);
      // Just the number of elements is compared; the points are then read in both runs under the
      // first run's element names.
      if (a.names.size() != b.names.size()) {
        doc_message(MSG_LOOKUP_OTHER_SUBSCRIPTS);
        count();
        continue;
      }
      if (reverse) continue;
      for (const std::string& element : a.names) compare_lookup(element);
    }
  }

  // Whether the variable takes part, and from which element on.
  bool takes_part(model_db m, int32_t v, uint8_t var_kind) const {
    if (var_kind == kind || (kind == 23 && var_kind == 24)) return true;
    // For kinds 5, 8 and 17 the variable's own kind does not settle the matter, so
    // compare_variables checks the slot type of each element afterwards.
    bool mixed = (var_flags_of(m, v) & VF_MIXED_TYPES) != 0;
    return (var_kind == 5 || var_kind == 8 || var_kind == 17) && (kind == 19 || mixed);
  }

  void compare_variables() {
    model_db m1 = r1->model, m2 = r2->model;
    int32_t* list = variable_list(m1);
    for (int32_t i = 0; i < variable_count(m1); ++i) {
      int32_t v = list[i];
      if (!model_valid_index(m1, v)) continue;
      uint8_t k1 = var_kind_of(m1, v);
      if (k1 > 25 || !takes_part(m1, v, k1)) continue;
      variable_shape a = shape_of(m1, v);
      // True when the variable got in through its elements rather than its own kind; elements of
      // other types are then left out.
      bool by_type = k1 != kind && !(kind == 23 && k1 == 24);
      size_t start = 0;
      // Looks for the first element of the wanted type. A variable with none is dropped before the
      // lookup in the second run, so it is not reported as missing there.
      if (by_type) {
        while (start < a.offsets.size() &&
               loaded_run_slot_type(r1, int32_t(a.first + a.offsets[start])) != kind)
          ++start;
        if (start == a.offsets.size()) continue;
      }
      const char* name = var_name(m1, v);
      int32_t w = symtab_lookup(m2, name);
      if (w <= 0 || !model_valid_index(m2, w)) {
        doc_message(MSG_MISSING, name, name1, name2);
        count();
        continue;
      }
      uint8_t k2 = var_kind_of(m2, w);
      // Applies just when the first variable is itself of the wanted kind; in the other cases the
      // slot types of the second run are checked per element below.
      if (k1 == kind && k2 != kind && !(kind == 23 && (k2 == 23 || k2 == 24))) {
        doc_message(MSG_OTHER_KIND);
        count();
        continue;
      }
      variable_shape b = shape_of(m2, w);
      if (a.names.size() != b.names.size()) {
        doc_message(MSG_OTHER_SUBSCRIPTS, name, name2);
        count();
        continue;
      }
      for (size_t e = start; e < a.offsets.size(); ++e) {
        int32_t s1 = int32_t(a.first + a.offsets[e]), s2 = int32_t(b.first + b.offsets[e]);
        if (by_type && loaded_run_slot_type(r1, s1) != kind) continue;
        // The second run's element must have the wanted type as well, where 23 again accepts 24;
        // otherwise the values are not compared.
        uint8_t t2 = loaded_run_slot_type(r2, s2);
        bool same_type = t2 == kind || (kind == 23 && (t2 == 23 || t2 == 24));
        if (!same_type) {
          doc_message(MSG_OTHER_TYPE, a.names[e].c_str(), name1, name2);
          count();
          continue;
        }
        if (reverse) continue;
        if (kind == 22 || kind == 23) {
          // Each slot is checked against its own run's array, and one outside it counts as
          // missing.
          float x = size_t(s1) < singles1.size() ? singles1[size_t(s1)] : na_value();
          float y = size_t(s2) < singles2.size() ? singles2[size_t(s2)] : na_value();
          if (!differ(x, y)) continue;
          doc_message(MSG_DIFFERS, a.names[e].c_str());
          value_line(x, name1);
          value_line(y, name2);
          count();
        } else {
          compare_series_element(a.names[e], s1, s2);
        }
      }
    }
  }
};

}  // namespace

// Missing against a number is a difference, missing against the same missing value is not. With a
// tolerance given, the gap must exceed both limits: 100 and 101 with relative 0.02 and absolute
// 0.5 do not differ, as 1 is above 0.5 but below 0.02 * 100.5 = 2.01. With relative 0.005 the
// limit is 0.5025 and they do.
bool run_values_differ(float x, float y, float relative, float absolute) {
  if (x == y) return false;
  // Catches a NaN with the same bits on both sides, which == calls unequal. It has to stand before
  // the zero-tolerance test, which would report the pair.
  if (std::memcmp(&x, &y, sizeof x) == 0) return false;
  if (relative == 0 && absolute == 0) return true;
  if (is_na(x) || is_na(y)) return true;
  double d = std::fabs(double(x) - double(y));
  return d > absolute && d > relative * std::fabs((double(x) + double(y)) / 2);
}

// Returns the number of differences written, or -1 when a run is refused. A 0 can also mean that
// the starts differ, or that kind is 0 or less and just the time axes were checked.
int write_runs_compare(const char* name1, int run1, const char* name2, int run2, int reverse, int kind,
                       float relative, float absolute) {
  if (run1 == run2) {
    report_numbered(LEVEL_RECOVER, MSG_SAME_RUN);
    return -1;
  }
  loaded_run* r1 = get_loaded_run(run1);
  if (!r1) {
    report_numbered(LEVEL_RECOVER, MSG_FIRST_NOT_LOADED);
    return -1;
  }
  if (!simulation_kind(r1->kind)) {
    report_numbered(LEVEL_RECOVER, MSG_FIRST_NOT_SIMULATION);
    return -1;
  }
  loaded_run* r2 = get_loaded_run(run2);
  if (!r2) {
    report_numbered(LEVEL_RECOVER, MSG_SECOND_NOT_LOADED);
    return -1;
  }
  if (!simulation_kind(r2->kind)) {
    report_numbered(LEVEL_RECOVER, MSG_SECOND_NOT_SIMULATION);
    return -1;
  }
  comparer c{name1 ? name1 : "", name2 ? name2 : "", run1, run2, r1, r2, kind, relative, absolute, reverse != 0, 0, {}, {}};
  if (kind <= 21) {
    const run_time_axis* d1 = loaded_run_data_axis(r1);
    const run_time_axis* d2 = loaded_run_data_axis(r2);
    // When both runs have a data axis, compare_data_element matches the times itself, so the main
    // axes do not matter.
    bool data_axes = kind == 5 && d1 && d2;
    if (!data_axes) {
      std::vector<float> a = main_axis(r1), b = main_axis(r2);
      size_t n = std::min(a.size(), b.size());
      size_t first = 0;
      while (first < n && a[first] == b[first]) ++first;
      // Times must match exactly. Axes 0, 1, 2, 3 and 0, 1, 2.5 part at index 2, so time 1 is
      // reported as the last shared one and the comparison goes on. An axis that just ends sooner
      // is reported in the same way.
      if ((first < n || a.size() != b.size()) && !reverse) {
        // Without a shared first time, pairing values by index would mean nothing, so the
        // comparison ends here.
        if (first == 0) {
          doc_message(MSG_START_DIFFERS);
          return 0;
        }
        doc_message(MSG_TIMES_DIFFER_AFTER, double(a[first - 1]));
      }
    }
  }
  if (kind <= 0) return 0;
  if (kind == 26) {
    c.compare_lookups();
    return c.differences;
  }
  if (kind == 22 || kind == 23) {
    // Filled with the missing value first, so slots that the read leaves alone compare as missing.
    c.singles1.assign(size_t(std::max(r1->slot_count, 0)), na_value());
    c.singles2.assign(size_t(std::max(r2->slot_count, 0)), na_value());
    read_run_single_values(run1, c.singles1.data(), int32_t(c.singles1.size()));
    read_run_single_values(run2, c.singles2.data(), int32_t(c.singles2.size()));
  }
  c.compare_variables();
  return c.differences;
}

// Appends a row for each element of kind 8 whose first and second values differ beyond the
// tolerances. Returns 1 when rows were added; 0 follows a report.
int collect_run_value_rows(int run, std::vector<run_value_row>* rows, float relative, float absolute) {
  loaded_run* r = get_loaded_run(run);
  if (!r) {
    report_numbered(LEVEL_RECOVER, MSG_NOT_LOADED);
    return 0;
  }
  if (!simulation_kind(r->kind)) {
    report_numbered(LEVEL_RECOVER, MSG_NOT_SIMULATION);
    return 0;
  }
  // The caller's list may already hold rows, so growth, not emptiness, shows whether anything was
  // found.
  size_t before = rows->size();
  model_db m = r->model;
  int32_t* list = variable_list(m);
  for (int32_t i = 0; i < variable_count(m); ++i) {
    int32_t v = list[i];
    if (!model_valid_index(m, v) || var_kind_of(m, v) != 8) continue;
    variable_shape s = shape_of(m, v);
    for (size_t e = 0; e < s.offsets.size(); ++e) {
      int32_t slot = int32_t(s.first + s.offsets[e]);
      // The variable's kind is not enough: an element whose slot has another type is passed over.
      if (loaded_run_slot_type(r, slot) != 8) continue;
      series values = series_of(run, slot);
      // With fewer than two values there is no change to judge.
      if (values.values.size() < 2) continue;
      if (!run_values_differ(values.values[0], values.values[1], relative, absolute)) continue;
      rows->push_back(run_value_row{v, s.names[e]});
    }
  }
  if (rows->size() == before) {
    report_numbered(6, MSG_ALL_IN_EQUILIBRIUM);
    return 0;
  }
  return 1;
}
