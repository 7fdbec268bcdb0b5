// Data, lookups and constants of a model read from a variable of another
// run file, and the expansion of subscripted references into element names.
#include "engine/simulation/run_data_request.h"

#include <algorithm>
#include <cstring>

#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/foundation/var_reference.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/text_variables.h"

namespace {

// Combinations are bounded: a reference names at most this many elements.
constexpr size_t MAX_EXPANDED = 1u << 20;

// Strings copied out of a var_reference, so they outlive the record and the text buffer that are
// local to parse.
struct parsed {
  std::string name;
  std::vector<std::string> subscripts;
};

// Fails on a null, empty or incomplete reference and on one without a name; out is written only on
// success.
bool parse(const char* reference, parsed* out) {
  if (!reference || !*reference) return false;
  // The parser is handed a writable buffer, so it works on a copy; the + 1 brings the terminating
  // zero along.
  std::vector<char> text(reference, reference + std::strlen(reference) + 1);
  var_reference record{};
  if (!parse_variable_reference(text.data(), &record, false, false) || record.incomplete || !*record.name)
    return false;
  out->name = record.name;
  out->subscripts.assign(record.subscripts, record.subscripts + record.subscript_count);
  return true;
}

// The elements one subscript stands for; false when mode 0 does not know it.
bool subscript_elements(model_db model, const std::string& subscript, int mode, std::vector<std::string>* out) {
  out->clear();
  // A null model gives symbol 0, so the subscript is treated like an unknown one.
  const int32_t symbol = model ? symtab_lookup(model, subscript.c_str()) : 0;
  if (symbol > 0 && model_valid_index(model, symbol)) {
    if (is_subscript_range(model, symbol)) {
      const int32_t n = range_element_count(model, symbol);
      for (int32_t i = 0; i < n; ++i) {
        const int32_t element = range_element_at(model, symbol, i);
        // Invalid elements are skipped, so the list may be shorter than the range, or even empty.
        if (element > 0 && model_valid_index(model, element)) out->push_back(var_name(model, element));
      }
      return true;
    }
    // A single element takes the name the model holds for the symbol, not the text of the
    // reference.
    out->push_back(var_name(model, symbol));
    return true;
  }
  if (mode == 0) return false;
  out->push_back(subscript);
  return true;
}

// Turns a null run name into an empty string for the messages; the temporary lives until the
// report call it is passed to has ended.
std::string run_label(const char* run_file) { return run_file && *run_file ? run_file : ""; }

// The run named (opened when it is not loaded); -1 after message 1982.
int open_named_run(const char* run_file) {
  int run = find_loaded_run(run_file);
  if (run < 0) run = open_run_file(run_file);
  if (run < 0) report_numbered(LEVEL_ERROR, MSG_RUN_DATA_NO_RUN, run_file);
  return run;
}

// The checks shared by both requests: the reference parses, the run opens,
// the variable is in it with values or as a lookup, and it has `count`
// elements. The element names; empty after the message.
std::vector<std::string> checked_elements(model_db model, const char* run_file, const char* reference, int count, int* run,
                                          bool* lookup) {
  *run = -1;
  *lookup = false;
  parsed p;
  if (!parse(reference, &p)) {
    report_numbered(LEVEL_ERROR, MSG_RUN_DATA_BAD_REFERENCE, reference ? reference : "");
    return {};
  }
  const bool with_run = run_file && *run_file;
  // Without a run name *run stays -1, which tells the callers to use their own numbers instead of
  // run data.
  if (with_run) {
    *run = open_named_run(run_file);
    if (*run < 0) return {};
    model_db model = loaded_run_model(*run);
    const int32_t v = model ? symtab_lookup(model, p.name.c_str()) : 0;
    if (v <= 0 || !model_valid_index(model, v)) {
      report_numbered(LEVEL_ERROR, MSG_RUN_DATA_NOT_IN_RUN, p.name.c_str(), run_file);
      return {};
    }
    const uint8_t kind = var_kind_of(model, v);
    // This relies on the numeric order of the kinds: 0 and everything numbered above KIND_LOOKUP
    // are refused.
    if (kind > KIND_LOOKUP || kind == 0) {
      report_numbered(LEVEL_ERROR, MSG_RUN_DATA_KIND);
      return {};
    }
    *lookup = kind == KIND_LOOKUP;
  }
  std::vector<std::string> names;
  // With a run, unknown subscripts are kept as written and names are built; without one, only the
  // number of elements is needed.
  const int n = expand_reference_elements(model, reference, with_run ? &names : nullptr, with_run ? 1 : 2);
  if (n <= 0) {
    report_numbered(LEVEL_ERROR, MSG_RUN_DATA_NO_ELEMENTS, reference, run_label(run_file).c_str());
    return {};
  }
  if (n != count) {
    report_numbered(LEVEL_ERROR, MSG_RUN_DATA_COUNT, reference, run_label(run_file).c_str(), n, count);
    return {};
  }
  // Blank names stand in for the elements, because the callers take an empty list as failure and
  // otherwise use only its size here.
  if (!with_run) names.assign(size_t(n), std::string());
  return names;
}

// The points of one element: a lookup's points, a dataset run's or another
// run's series (a single value as two points at the run's first and last
// saved times). Empty when it has none.
run_data_points element_points(int run, const std::string& name, bool lookup) {
  run_data_points e;
  // The extra 2 leaves room for the two points of a single value even when both counts are 0.
  const size_t room = size_t(std::max(run_saved_time_count(run), run_point_capacity(run))) + 2;
  e.x.assign(room, 0);
  e.y.assign(room, 0);
  int n = 0;
  // The buffer order differs: the lookup reader takes x before y, the series readers y before x.
  if (lookup) {
    n = read_run_lookup_points(name.c_str(), run, e.x.data(), e.y.data());
  } else if (loaded_run_kind(run) == 'A') {
    n = find_run_series_any(name.c_str(), run, e.y.data(), e.x.data());
  } else {
    n = read_run_series(name.c_str(), "Time", run, e.y.data(), e.x.data(), nullptr, nullptr, nullptr);
    float value = 0;
    // Only a variable without a series gets here. A value of 5 in a run saved from 0 to 100
    // becomes (0, 5) and (100, 5).
    if (n <= 0 && read_run_constant(name.c_str(), run, &value)) {
      std::vector<float> times(room, 0);
      const int saved = read_run_series("Time", "Time", run, times.data(), nullptr, nullptr, nullptr, nullptr);
      if (saved > 0) {
        e.x[0] = times[0];
        e.x[1] = times[size_t(saved - 1)];
        e.y[0] = e.y[1] = value;
        n = 2;
      }
    }
  }
  // A negative count would turn into a huge size_t in the resize calls below.
  n = std::clamp(n, 0, int(room));
  e.x.resize(size_t(n));
  e.y.resize(size_t(n));
  return e;
}

}  // namespace

// Returns the number of elements, or 0 on failure. Names is left untouched on failure, and also in
// mode 2, which only counts.
int expand_reference_elements(model_db model, const char* reference, std::vector<std::string>* names, int mode) {
  parsed p;
  if (!parse(reference, &p)) return 0;
  model_db lookup_model = model ? model : current_model;
  std::vector<std::vector<std::string>> lists;
  size_t total = 1;
  for (const std::string& s : p.subscripts) {
    std::vector<std::string> elements;
    // One subscript without elements makes the whole reference fail, since the product would be 0.
    if (!subscript_elements(lookup_model, s, mode, &elements) || elements.empty()) return 0;
    total *= elements.size();
    // Checked after each factor, so the product stays bounded before any name is built.
    if (total > MAX_EXPANDED) return 0;
    lists.push_back(std::move(elements));
  }
  if (mode == 2 || !names) return int(total);
  names->clear();
  // One position per subscript, advanced like an odometer with the last one fastest: {a, b} and
  // {x, y} give [a,x], [a,y], [b,x], [b,y]. Without subscripts total is 1 and the bare name comes
  // out once.
  std::vector<size_t> at(lists.size(), 0);
  for (size_t k = 0; k < total; ++k) {
    std::string name = p.name;
    for (size_t d = 0; d < lists.size(); ++d) name += (d ? "," : "[") + lists[d][at[d]];
    if (!lists.empty()) name += "]";
    names->push_back(std::move(name));
    for (size_t d = lists.size(); d-- > 0;) {
      if (++at[d] < lists[d].size()) break;
      // This position wraps to its first element and the loop carries on to the subscript on its
      // left.
      at[d] = 0;
    }
  }
  return int(total);
}

// Without a run, a and b are the x and y of one point per element; with a run, they are the offset
// and factor applied to its y values.
int read_run_data_request(model_db model, const char* run_file, const char* reference, double a, double b, int count,
                          std::vector<run_data_points>* elements) {
  elements->clear();
  int run;
  bool lookup;
  const std::vector<std::string> names = checked_elements(model, run_file, reference, count, &run, &lookup);
  // This test must come before the one on run: a run that fails to open also leaves run negative,
  // but with an empty list.
  if (names.empty()) return 0;
  if (run < 0) {
    elements->assign(names.size(), run_data_points{{float(a)}, {float(b)}});
    return 1;
  }
  for (const std::string& name : names) {
    run_data_points e = element_points(run, name, lookup);
    if (e.x.empty()) {
      report_numbered(LEVEL_ERROR, MSG_RUN_DATA_NO_POINTS, name.c_str());
      // All or nothing: elements already read are dropped when a later one has no points.
      elements->clear();
      return 0;
    }
    // With a = 10 and b = 2 a y of 3 becomes 16; when b is 0 or less the values stay as read.
    if (b > 0)
      for (float& y : e.y) y = float(a + b * double(y));
    elements->push_back(std::move(e));
  }
  return 1;
}

// Without a run, a is itself the value of each element; with a run, it is the x at which each
// element is read, without interpolation.
int read_run_constant_request(model_db model, const char* run_file, const char* reference, double a, int count,
                              std::vector<float>* values) {
  values->clear();
  int run;
  bool lookup;
  const std::vector<std::string> names = checked_elements(model, run_file, reference, count, &run, &lookup);
  if (names.empty()) return 0;
  if (run < 0) {
    values->assign(names.size(), float(a));
    return 1;
  }
  for (const std::string& name : names) {
    const run_data_points e = element_points(run, name, lookup);
    if (e.x.empty()) {
      report_numbered(LEVEL_ERROR, MSG_RUN_DATA_NO_VALUE, name.c_str());
      values->clear();
      return 0;
    }
    const size_t n = e.x.size();
    float value;
    // The negated tests also catch a NaN, which takes the first value. Outside the points the end
    // values hold, and a single point always ends in one of these two branches.
    if (!(a > double(e.x.front()))) {
      value = e.y.front();
    } else if (!(a < double(e.x.back()))) {
      value = e.y.back();
    } else {
      // The first point after a, then the nearer of it and the one before.
      const size_t after = size_t(std::upper_bound(e.x.begin(), e.x.end(), float(a)) - e.x.begin());
      // Here a lies strictly between the ends, so there are at least two points, but float(a) may
      // round up to the last x and make after equal n; hence the min.
      const size_t hi = std::min(after, n - 1), lo = hi - 1;
      // A tie goes to the earlier point: with x of 0, 10, 20 and a = 15, hi is 2, lo is 1, and
      // y[1] is taken.
      value = a - double(e.x[lo]) <= double(e.x[hi]) - a ? e.y[lo] : e.y[hi];
    }
    values->push_back(value);
  }
  return 1;
}
