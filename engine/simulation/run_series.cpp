// The data-source list, the parsing of the data run list, and the series a
// data run holds for the data variables of the model being run.
#include "engine/simulation/run_series.h"

#include <algorithm>
#include <bit>
#include <string>

#include "engine/equations/compile_internal.h"
#include "engine/equations/render_names.h"
#include "engine/equations/sim_state.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"

namespace {
constexpr int MSG_DATA_RUN_OPEN = 1224;
constexpr size_t SOURCE_LIMIT = 255;
constexpr size_t LOOKUP_RECORD_BYTES = 52;
std::vector<std::string> sources;
// One source byte per value slot and per lookup record of the model being
// run, made with the first source; the loaders write them through the
// equation side's maps.
std::vector<uint8_t> slot_sources, lookup_sources;

void make_source_maps() {
  model_db model = sim_model ? sim_model : current_model;
  const model_parts* parts = model ? model_parts_of(model) : nullptr;
  slot_sources.assign(parts ? std::max(parts->values.size(), parts->slot_kinds.size()) : 0, 0);
  lookup_sources.assign(parts ? parts->lookup_records.size() / LOOKUP_RECORD_BYTES : 0, 0);
  data_source_map = &slot_sources;
  lookup_source_map = &lookup_sources;
}
}  // namespace

int data_source_index(const char* file_name) {
  if (run_phase == 0 || !file_name) return 0;
  if (sources.empty()) make_source_maps();
  // A name without extension is a run; any other keeps its own, so that a
  // change file or a workbook is not taken for a run of the same name.
  std::string path = canonical_path(nullptr, add_standard_extension(file_name, FILE_TYPE_RUN, 0));
  for (size_t i = 0; i < sources.size(); ++i)
    if (name_compare(sources[i].c_str(), path.c_str()) == 0) return static_cast<int>(i + 1);
  if (sources.size() + 1 >= SOURCE_LIMIT) {
    if (sources.size() + 1 == SOURCE_LIMIT) sources.push_back("?");
    return static_cast<int>(SOURCE_LIMIT);
  }
  sources.push_back(path);
  return static_cast<int>(sources.size());
}

const char* data_source_name(int number) {
  return number >= 1 && static_cast<size_t>(number) <= sources.size() ? sources[number - 1].c_str() : "";
}

void clear_data_sources() {
  sources.clear();
  slot_sources = {};
  lookup_sources = {};
  if (data_source_map == &slot_sources) data_source_map = nullptr;
  if (lookup_source_map == &lookup_sources) lookup_source_map = nullptr;
}

void mark_slot_data_source(int32_t slot, int number) {
  if (slot >= 0 && size_t(slot) < slot_sources.size()) slot_sources[size_t(slot)] = uint8_t(number);
}

void mark_lookup_data_source(int32_t lookup, int number) {
  if (lookup >= 0 && size_t(lookup) < lookup_sources.size()) lookup_sources[size_t(lookup)] = uint8_t(number);
}

int slot_data_source(int32_t slot) {
  return slot >= 0 && size_t(slot) < slot_sources.size() ? slot_sources[size_t(slot)] : 0;
}

int lookup_data_source(int32_t lookup) {
  return lookup >= 0 && size_t(lookup) < lookup_sources.size() ? lookup_sources[size_t(lookup)] : 0;
}

int parse_data_run_list(const char* list, std::vector<int>* run_indexes, std::vector<uint8_t>* source_bytes,
                        int32_t* largest) {
  if (run_indexes) run_indexes->clear();
  if (source_bytes) source_bytes->clear();
  if (largest) *largest = 0;
  std::string text = list ? list : "";
  size_t start = 0;
  int count = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string name = text.substr(start, comma - start);
    start = comma + 1;
    size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) continue;
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    int run = open_run_file(name.c_str());
    if (run < 0) {
      report_numbered(LEVEL_ERROR, MSG_DATA_RUN_OPEN, name.c_str());
      return 0;
    }
    if (largest) *largest = std::max(*largest, run_saved_time_count(run));
    if (run_indexes) run_indexes->push_back(run);
    if (source_bytes) source_bytes->push_back(static_cast<uint8_t>(data_source_index(name.c_str())));
    ++count;
  }
  return count;
}

namespace {

int points_room(int run) { return std::max(run_saved_time_count(run), run_point_capacity(run)); }

// A time base of the model being run: its start and increment.
bool model_time_base(const char* name, float* start, float* increment) {
  model_db model = sim_model ? sim_model : current_model;
  int32_t v = model && name ? symtab_lookup(model, name) : 0;
  if (v <= 0 || !model_valid_index(model, v) || var_kind_of(model, v) != KIND_TIME_BASE) return false;
  *start = std::bit_cast<float>(var_record(model, v)[VR_RANGE]);
  *increment = std::bit_cast<float>(var_record(model, v)[VR_INCREMENT]);
  return true;
}

}  // namespace

int read_run_element_points(int run, const char* reference, std::vector<float>* times, std::vector<float>* values) {
  int room = points_room(run);
  if (!reference || !times || !values || room <= 0) return 0;
  times->assign(size_t(room), 0.0f);
  values->assign(size_t(room), 0.0f);
  // A dataset keeps each series on its own time base's axis: its times are
  // taken to the model's Time.
  int n = loaded_run_kind(run) == 'A'
              ? expand_act(reference, "Time", run, values->data(), times->data(), nullptr, nullptr)
              : read_run_series(reference, nullptr, run, values->data(), times->data(), nullptr, nullptr, nullptr);
  n = std::clamp(n, 0, room);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    if (is_na((*values)[size_t(i)])) continue;
    (*times)[size_t(kept)] = (*times)[size_t(i)];
    (*values)[size_t(kept)] = (*values)[size_t(i)];
    ++kept;
  }
  times->resize(size_t(kept));
  values->resize(size_t(kept));
  return kept;
}

int read_run_time_base_times(int run, const char* name, std::vector<float>* times) {
  if (!name || !times) return 0;
  times->clear();
  if (loaded_run_kind(run) != 'A') {
    int room = points_room(run);
    if (room <= 0) return 0;
    std::vector<float> values(static_cast<size_t>(room), 0.0f);
    times->assign(size_t(room), 0.0f);
    int n = std::clamp(read_run_series(name, nullptr, run, values.data(), times->data(), nullptr, nullptr, nullptr),
                       0, room);
    times->resize(size_t(n));
    return n;
  }
  // A dataset holds the axis of each of its time bases; the model's own
  // start and increment take it to Time.
  model_db model = loaded_run_model(run);
  int32_t base = model ? symtab_lookup(model, name) : 0;
  if (base <= 0) return 0;
  int count = cached_time_axis(run, base, nullptr, nullptr, nullptr);
  if (count <= 0) return 0;
  times->assign(size_t(count), 0.0f);
  count = cached_time_axis(run, base, times->data(), nullptr, nullptr);
  float start = 0, increment = 1;
  if (name_compare(name, "Time") != 0) {
    if (!model_time_base(name, &start, &increment) || increment == 0) {
      times->clear();
      return 0;
    }
    for (float& t : *times) t = (t - start) / increment;
  }
  std::sort(times->begin(), times->end());
  return int(times->size());
}
