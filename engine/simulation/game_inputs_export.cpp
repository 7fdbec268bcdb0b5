// The game input file of a run: the decisions recorded in its Game variables,
// written as time lines and the values that changed at each time, so that a
// later game can read them back.
#include "engine/simulation/game_inputs_export.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/equations/render_names.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/loaded_runs.h"

namespace {

enum {
  MSG_RUN_NOT_OPENED = 1964,
  MSG_NO_SLOT_TYPES = 1965,
  MSG_LENGTHS_DIFFER = 1966,
  MSG_CANNOT_CREATE = 1967,
  MSG_NO_GAME_VARIABLES = 1968,
};
constexpr uint8_t TYPE_GAME = 19;

struct game_series {
  std::string name;
  std::vector<float> times, values;
};

// The game variables of the run with their saved points, NA points left out.
std::vector<game_series> read_game_series(int run) {
  const loaded_run* r = get_loaded_run(run);
  const int points = run_saved_time_count(run);
  const size_t room = size_t(points > 0 ? points : 1);
  std::vector<float> times(room);
  const int n_times = read_run_slot_series(run, 0, times.data(), int32_t(room));
  std::vector<game_series> out;
  for (int32_t slot = 0; slot < r->slot_count; ++slot) {
    if (loaded_run_slot_type(r, slot) != TYPE_GAME) continue;
    std::vector<float> values(room);
    const int n = read_run_slot_series(run, slot, values.data(), int32_t(room));
    game_series s;
    s.name = value_offset_name(r->model, slot);
    for (int i = 0; i < n && i < n_times; ++i) {
      if (is_na(values[size_t(i)]) || is_na(times[size_t(i)])) continue;
      s.times.push_back(times[size_t(i)]);
      s.values.push_back(values[size_t(i)]);
    }
    out.push_back(std::move(s));
  }
  return out;
}

int write_run_variables_link(const char* run, const char* file) { return write_game_inputs(run, file); }

// The game command reaches this writer through its link.
struct link_installer {
  link_installer() { game_links.write_run_variables = write_run_variables_link; }
} installer;

}  // namespace

int write_game_inputs(const char* run_file, const char* output) {
  if (!run_file || !output) return 0;
  const std::string path = add_standard_extension(run_file, FT_QDF, 0);
  int run = find_loaded_run(path.c_str());
  const bool opened_here = run < 0;
  if (opened_here) run = open_run_file(path.c_str());
  if (run < 0) {
    report_numbered(LEVEL_RECOVER, MSG_RUN_NOT_OPENED);
    return 0;
  }
  std::vector<game_series> series;
  {
    loaded_run_closer closing{run, opened_here};
    const loaded_run* r = get_loaded_run(run);
    if (!r || !r->model || model_parts_of(r->model)->slot_kinds.empty()) {
      report_numbered(LEVEL_RECOVER, MSG_NO_SLOT_TYPES);
      return 0;
    }
    series = read_game_series(run);
  }
  if (series.empty()) {
    report_numbered(LEVEL_RECOVER, MSG_NO_GAME_VARIABLES);
    return 0;
  }
  // Lines are written at the first variable's times: every variable must
  // hold its values at those same times, not only as many of them.
  for (const game_series& s : series)
    if (s.values.size() != series[0].values.size() || s.times != series[0].times) {
      report_numbered(LEVEL_RECOVER, MSG_LENGTHS_DIFFER);
      return 0;
    }
  FILE* f = text_file_open(output, "w");
  if (!f) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
    return 0;
  }
  const size_t points = series[0].values.size();
  bool changed = false;
  for (size_t i = 0; i < points; ++i) {
    changed = false;
    for (const game_series& s : series) {
      if (i > 0 && s.values[i] == s.values[i - 1]) continue;
      if (!changed) std::fprintf(f, ":%s=%g\n", "Time", double(series[0].times[i]));
      changed = true;
      std::fprintf(f, "%s=%g\n", s.name.c_str(), double(s.values[i]));
    }
  }
  if (points > 0 && !changed) std::fprintf(f, ":%s=%g\n", "Time", double(series[0].times[points - 1]));
  if (text_file_close(f) != 0) {
    report_numbered(LEVEL_RECOVER, MSG_CANNOT_CREATE);
    return 0;
  }
  return 1;
}
