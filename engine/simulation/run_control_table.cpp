// The saved series of a run file as a tab-separated table: the runner's
// output and a check of what a run saved.
#include "engine/simulation/run_control.h"

#include <string>
#include <vector>

#include "engine/equations/subscript_descriptors.h"
#include "engine/equations/subscript_ranges.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/simulation/loaded_runs.h"

namespace {

struct column {
  std::string name;
  std::vector<float> values;
};

bool has_value_slots(uint8_t kind) {
  switch (kind) {
    case KIND_DATA:
    case KIND_LEVEL:
    case KIND_AUXILIARY:
    case KIND_GAME:
    case KIND_INITIAL:
    case KIND_CONSTANT:
    case KIND_CONSTANT_EQ:
      return true;
    default:
      return false;
  }
}

// "name[a,b]" for element `flat` of a subscripted variable.
std::string element_name(model_db model, int32_t variable, const subscript_descriptor& d, uint32_t flat) {
  std::string name = var_name(model, variable);
  if (d.dimensions == 0) return name;
  name += "[";
  for (uint16_t i = 0; i < d.dimensions; ++i) {
    uint32_t size = d.sizes[i] ? d.sizes[i] : 1;
    uint32_t stride = d.strides[i] ? d.strides[i] : 1;
    int32_t element = range_element_at(model, d.families[i], static_cast<int32_t>((flat / stride) % size));
    if (i) name += ",";
    name += element ? var_name(model, element) : "?";
  }
  return name + "]";
}

// The run's columns: every element of every variable whose slots the run
// saved, in the order of the variable list (names sorted).
std::vector<column> saved_columns(int run, model_db model, int32_t times) {
  std::vector<column> columns;
  model_parts* parts = model_parts_of(model);
  if (!parts) return columns;
  uint32_t slot_count = model_word_of(model, MDB_LEVEL_SLOTS) + model_word_of(model, MDB_OTHER_SLOTS);
  int32_t count = variable_count(model);
  const int32_t* list = variable_list(model);
  for (int32_t i = 0; list && i < count; ++i) {
    int32_t v = list[i];
    const char* name = var_name(model, v);
    if (!*name || *name == '#' || !has_value_slots(var_kind_of(model, v))) continue;
    subscript_descriptor d;
    if (!read_subscript_descriptor(model, var_record(model, v)[VR_DESCRIPTOR], &d)) continue;
    uint32_t elements = d.dimensions == 0 ? 1 : d.count;
    uint32_t first = var_record(model, v)[VR_SLOT];
    for (uint32_t e = 0; e < elements; ++e) {
      uint32_t slot = first + e;
      if (slot == 0 || slot >= slot_count) break;
      if (slot < parts->slot_kinds.size() && parts->slot_kinds[slot] == 0) continue;
      column c{element_name(model, v, d, e), std::vector<float>(static_cast<size_t>(times))};
      int32_t got = read_run_slot_series(run, static_cast<int32_t>(slot), c.values.data(), times);
      if (got <= 0) continue;
      c.values.resize(static_cast<size_t>(got));
      columns.push_back(std::move(c));
    }
  }
  return columns;
}


}  // namespace

std::string run_table_text(const char* run_name) {
  int run = open_run_file(run_name);
  if (run < 0) return {};
  model_db model = loaded_run_model(run);
  int32_t times = run_saved_time_count(run);
  if (!model || times < 0) return {};
  // A run that saved no time (SAVEPER 0) is an empty table, not a failure.
  if (times == 0) return "Time\n";
  std::vector<float> time(static_cast<size_t>(times));
  int32_t rows = read_run_slot_series(run, 0, time.data(), times);
  if (rows <= 0) return {};
  std::vector<column> columns = saved_columns(run, model, times);
  std::string out = "Time";
  for (const column& c : columns) out += "\t" + c.name;
  out += "\n";
  for (int32_t r = 0; r < rows; ++r) {
    out += format_text("%g", static_cast<double>(time[static_cast<size_t>(r)]));
    for (const column& c : columns)
      out += r < static_cast<int32_t>(c.values.size())
                 ? format_text("\t%g", static_cast<double>(c.values[static_cast<size_t>(r)]))
                 : std::string("\t");
    out += "\n";
  }
  return out;
}

