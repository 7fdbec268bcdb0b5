// Building the data-variable list before a run, and the calibration data.
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "engine/equations/codegen.h"
#include "engine/equations/compile_internal.h"
#include "engine/equations/render_names.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/expr.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/run_series.h"

data_run_source data_run_reader;
int (*sheet_data_loader)(model_db model, int no_prompt) = nullptr;

namespace {

// The interpolation flags of a data variable (16-bit flags at byte 56).
constexpr uint16_t DATA_FLAG_LOOK_FORWARD = 0x0400;
constexpr uint16_t DATA_FLAG_HOLD_BACKWARD = 0x0800;
constexpr uint16_t DATA_FLAG_RAW = 0x4000;

constexpr int MSG_MORE_WITHOUT_DATA = 1229;
constexpr int MSG_NO_DATA_IN_RUNS = 1231;
constexpr int MSG_DATA_RUN_UNREADABLE = 1958;
constexpr int MSG_DATA_RUN_EMPTY = 1959;
constexpr int MSG_DATA_RUN_NOT_RUN = 1963;
constexpr int32_t DATA_ELEMENT_WARNINGS = 10;
constexpr uint8_t DATA_MUTE_NODATA = 0x01;

int32_t missing_data_warnings = 0;

model_db data_model() { return sim_model ? sim_model : current_model; }

struct data_element {
  int32_t variable;
  int32_t slot;
  int32_t element;   // -1 for a scalar
  uint8_t mode;
  bool derived;      // computed by the model's set-up (":=") code
};

// Slot kinds that data equations give an element (0: a data element that
// no equation names).
bool data_slot_kind(uint8_t kind) {
  return kind == 0 || kind == KIND_DATA || kind == KIND_DATA_SHEET || kind == KIND_ASSIGN_ONCE;
}

// The data elements of the model in variable order: the elements of Data
// variables, and of Levels, Auxiliaries and Constants whose elements come
// from different equations, that data equations compute. Elements with an
// equation of another kind (a constant element of a Data variable, say)
// keep their own values.
std::vector<data_element> model_data_elements(model_db model) {
  std::vector<data_element> elements;
  if (!model) return elements;
  // The variables set-up code fills, found when the first data variable
  // asks (a model without data asks nothing).
  std::set<int32_t> derived_variables;
  bool derived_found = false;
  const std::vector<uint8_t>& kinds = model_parts_of(model)->slot_kinds;
  auto data_or_mixed = [](uint8_t kind, uint16_t flags) {
    return kind == KIND_DATA || ((kind == KIND_LEVEL || kind == KIND_AUXILIARY || kind == KIND_CONSTANT) &&
                                 (flags & CF_MIXED_ELEMENTS));
  };
  for_each_variable_where(model, data_or_mixed, [&](int32_t v) {
    if (!derived_found) {
      for (const equation_code& code : generated_equations())
        if (code.root == NC_ASSIGN_ONCE_ROOT && code.block) derived_variables.insert(code.variable);
      derived_found = true;
    }
    uint8_t kind = var_kind_of(model, v);
    bool mixed = kind != KIND_DATA;
    int32_t first = int32_t(var_record(model, v)[VR_SLOT]);
    subscript_descriptor shape;
    uint32_t count = 1;
    bool subscripted = read_subscript_descriptor(model, variable_descriptor(model, v), &shape) && shape.dimensions &&
                       !shape.is_mask();
    if (subscripted) count = shape.count;
    uint8_t mode = data_mode_of_flags(var_flags_of(model, v));
    for (uint32_t e = 0; e < count; ++e) {
      int32_t slot = first + int32_t(e);
      bool known = slot >= 0 && size_t(slot) < kinds.size();
      uint8_t slot_kind = known ? kinds[size_t(slot)] : uint8_t(KIND_DATA);
      if (!data_slot_kind(slot_kind) || (mixed && slot_kind == 0)) continue;
      // Set-up code fills the element; without slot kinds the variable's
      // code says so.
      bool derived = derived_variables.count(v) && (!known || slot_kind == KIND_ASSIGN_ONCE);
      elements.push_back({v, slot, subscripted ? int32_t(e) : -1, mode, derived});
    }
  });
  return elements;
}

// The model's time bases other than Time, in variable order, then Time.
std::vector<std::string> model_time_bases(model_db model) {
  std::vector<std::string> names;
  if (!model) return names;
  const int32_t time = special_vars.time;
  // Most models hold no time base but Time: the list is walked only when one is there.
  auto other_time_base = [time](int32_t v, const uint32_t* record) {
    // The kind first, alone: the look passes over every other record.
    if (record_kind(record) != KIND_TIME_BASE) [[likely]]
      return false;
    return record[VR_NAME] != 0 && v != time;
  };
  if (any_variable_record_where(model, other_time_base))
    for_each_variable_where(
        model, [](uint8_t kind, uint16_t) { return kind == KIND_TIME_BASE; },
        [&](int32_t v) {
          if (v != time) names.push_back(var_name(model, v));
        });
  names.push_back("Time");
  return names;
}

}  // namespace

uint8_t data_mode_of_flags(uint16_t flags) {
  if (flags & DATA_FLAG_RAW) return DATA_MODE_EXACT;
  if (flags & DATA_FLAG_HOLD_BACKWARD) return DATA_MODE_HOLD;
  if (flags & DATA_FLAG_LOOK_FORWARD) return DATA_MODE_LOOK_AHEAD;
  return DATA_MODE_INTERPOLATE;
}

void reset_missing_data_warnings() { missing_data_warnings = 0; }

void warn_missing_data(int message, const char* name) {
  if (++missing_data_warnings > DATA_ELEMENT_WARNINGS) return;
  report_numbered(LEVEL_WARNING, message, name);
  if (missing_data_warnings == DATA_ELEMENT_WARNINGS) report_numbered(LEVEL_PLAIN, MSG_MORE_WITHOUT_DATA);
}

namespace {

uint32_t messages_counted() {
  uint32_t total = 0;
  for (uint32_t count : message_level_counts) total += count;
  return total;
}

}  // namespace

int load_data_variables(const char* const* names, const int32_t* /*flags*/, int32_t count, int /*mode*/) {
  model_db model = data_model();
  std::vector<data_element> elements = model_data_elements(model);
  // Series supplied before (spreadsheet data functions, outside data) come
  // first: no run replaces them.
  bool supplied = data_var_list != nullptr;
  std::vector<int> runs;
  std::vector<uint8_t> sources;
  for (int32_t i = 0; i < count; ++i) {
    if (!data_run_reader.open) return 0;
    const uint32_t messages_before = messages_counted();
    int run = data_run_reader.open(names[i]);
    if (run < 0) {
      // A file the run reader could not even begin to read (an empty one,
      // one shorter than a run's header) had said nothing, and the run
      // failed as "a floating point error": it is named, and why.
      if (messages_counted() == messages_before) {
        struct stat st;
        const bool empty = stat(names[i], &st) == 0 && st.st_size == 0;
        report_numbered(LEVEL_ERROR, MSG_DATA_RUN_UNREADABLE, names[i],
                        message_text(empty ? MSG_DATA_RUN_EMPTY : MSG_DATA_RUN_NOT_RUN));
      }
      return 0;
    }
    runs.push_back(run);
    sources.push_back(uint8_t(data_source_index(names[i])));
  }
  if (runs.empty() && !supplied) {
    for (const data_element& e : elements) {
      if (e.derived) continue;
      report_numbered(LEVEL_ERROR, MSG_NO_DATA_SOURCE, var_name(model, e.variable));
      return 0;
    }
  }
  // The times the runs hold for the model's time bases and for Time: the
  // first pass finds the spacing that decides which times are one, the
  // second merges them into the axis.
  if (data_run_reader.read_time_base) {
    std::vector<std::string> bases = model_time_bases(model);
    std::vector<float> times;
    for (int pass = 0; pass < 2; ++pass)
      for (int run : runs)
        for (const std::string& base : bases) {
          int n = data_run_reader.read_time_base(run, base.c_str(), &times);
          if (n <= 0) continue;
          if (pass == 0)
            update_min_data_spacing(times.data(), n);
          else
            add_data_times(times.data(), n);
        }
  }
  std::vector<float> times, values;
  for (const data_element& e : elements) {
    if (find_data_variable(e.slot)) continue;  // supplied
    if (e.derived) {
      // A record without points, filled before the run.
      data_var* v = add_data_variable(e.slot, nullptr, nullptr, 0, e.mode);
      v->mode |= DATA_DERIVED;
      continue;
    }
    std::string reference = e.element < 0 ? var_name(model, e.variable) : element_name(model, e.variable, e.element);
    bool found = false;
    for (size_t r = 0; r < runs.size() && !found && data_run_reader.read_element; ++r) {
      int n = data_run_reader.read_element(runs[r], reference.c_str(), &times, &values);
      if (n <= 0) continue;
      data_var* v = add_data_variable(e.slot, times.data(), values.data(), n, e.mode);
      v->source = sources[r];
      mark_slot_data_source(e.slot, sources[r]);
      found = true;
    }
    // An element without data keeps its own value. Elements a change file
    // marked as without data are not named.
    if (found || (runs.empty() && !supplied)) continue;
    if (data_slot_mutes && e.slot < sim_slot_count && (data_slot_mutes[e.slot] & DATA_MUTE_NODATA)) continue;
    warn_missing_data(MSG_NO_DATA_IN_RUNS, value_offset_name(model, e.slot));
  }
  return 1;
}

void prepare_payoff_data(int reset, char kind) {
  if (kind != 'T' && kind != 'S') payoff_accumulator = 0;
  const std::vector<float>& axis = data_axis.times;
  int32_t last = int32_t(std::upper_bound(axis.begin(), axis.end(), sim_time) - axis.begin()) - 1;
  int32_t index = last < 0 ? 0 : last;
  if (last >= 0 && axis[size_t(last)] < sim_time_lo) index = last + 1;
  for (calibration_record* r = calibration_list; r; r = r->next) {
    if (r->type == 'P' || !r->data) continue;
    const std::vector<bool>& bits = r->data->presence;
    if (reset) {
      r->series.assign(size_t(std::count(bits.begin(), bits.end(), true)), na_value());
      r->point_count = 0;
    }
    int32_t before = 0;
    for (int32_t i = 0; i < index && size_t(i) < bits.size(); ++i) before += bits[size_t(i)] ? 1 : 0;
    r->points_before = before;
  }
}
