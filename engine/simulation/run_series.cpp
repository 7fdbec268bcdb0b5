// The data-source list, the parsing of the data run list, and the series a
// data run holds for the data variables of the model being run.
#include "engine/simulation/run_series.h"

#include <algorithm>
#include <string>

#include "engine/equations/compile_internal.h"
#include "engine/equations/render_names.h"
#include "engine/equations/subscript_descriptors.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_file_internal.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/sim_state.h"

namespace {
constexpr int MSG_DATA_RUN_OPEN = 1224;
constexpr size_t SOURCE_LIMIT = 255;
std::vector<std::string> sources;
}  // namespace

int data_source_index(const char* file_name) {
  if (run_phase == 0 || !file_name) return 0;
  std::string path = run_file_path(file_name);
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

void clear_data_sources() { sources.clear(); }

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

void for_each_run_data_series(int run, void (*take)(int32_t slot, const float* times, const float* values,
                                                    int32_t count)) {
  model_db model = sim_model ? sim_model : current_model;
  int room = std::max(run_saved_time_count(run), run_point_capacity(run));
  if (!model || !take || room <= 0) return;
  std::vector<float> values(static_cast<size_t>(room)), times(static_cast<size_t>(room));
  int32_t count = variable_count(model);
  const int32_t* list = variable_list(model);
  for (int32_t i = 0; i < count; ++i) {
    int32_t v = list[i];
    if (!model_valid_index(model, v) || var_kind_of(model, v) != KIND_DATA) continue;
    int32_t first = static_cast<int32_t>(var_record(model, v)[VR_SLOT]);
    subscript_descriptor shape;
    uint32_t elements = 1;
    if (read_subscript_descriptor(model, variable_descriptor(model, v), &shape) && shape.dimensions &&
        !shape.is_mask())
      elements = shape.count;
    for (uint32_t e = 0; e < elements; ++e) {
      std::string reference = elements == 1 && shape.dimensions == 0 ? var_name(model, v)
                                                                      : element_name(model, v, static_cast<int32_t>(e));
      // A dataset keeps each series on its own time base's axis.
      int n = loaded_run_kind(run) == 'A'
                  ? expand_act(reference.c_str(), nullptr, run, values.data(), times.data(), nullptr, nullptr)
                  : read_run_series(reference.c_str(), nullptr, run, values.data(), times.data(), nullptr, nullptr,
                                    nullptr);
      if (n > 0) take(first + static_cast<int32_t>(e), times.data(), values.data(), n);
    }
  }
}
