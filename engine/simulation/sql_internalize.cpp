// The values read by a data-link change file put into the working copies of
// the coming run: constants, lookups and data series, each only into a
// variable of its own kind.
#include <string>
#include <utility>
#include <vector>

#include "engine/equations/reference_resolve.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/report.h"
#include "engine/simulation/outside_data.h"
#include "engine/simulation/run_changes.h"
#include "engine/simulation/sql_context.h"

namespace {

// Takes the entries gathered from database rows and sets them in the coming run. Each named entry
// has its points sorted and its name resolved in the current model, and its link kind then picks
// the setter for a data series, a lookup or a constant. An entry that fails a check is reported
// and not stored.
constexpr int MSG_NOT_FOUND = 827;
constexpr int MSG_NOT_DATA = 828;
constexpr int MSG_NOT_LOOKUP = 829;
constexpr int MSG_ONE_POINT = 830;
constexpr int MSG_IN_GAME = 831;
constexpr int MSG_NOT_CONSTANT = 832;
constexpr int MSG_NO_KIND = 833;
constexpr int MSG_NO_VALUES = 835;
constexpr int MSG_ID_WITHOUT_NAME = 2582;

// Ascending by time; a point moves back only past points with a strictly
// greater time, so points of equal time keep the order they had.
void sort_points(std::vector<std::pair<float, float>>& points) {
  size_t n = points.size();
  // Shell sort: five points are passed with gap 2 and then gap 1, the last pass being a plain
  // insertion sort. With no point or one, the first gap is 0 and nothing moves.
  for (size_t gap = n / 2; gap > 0; gap /= 2)
    for (size_t i = gap; i < n; ++i)
      for (size_t j = i; j >= gap && points[j - gap].first > points[j].first; j -= gap)
        std::swap(points[j - gap], points[j]);
}

}  // namespace

void sql_internalize(sql_context& c, int marker) {
  // The loop below goes by name alone, so these entries cannot be set. They are reported even when
  // no model is loaded.
  for (const sql_variable_entry* e : c.by_id)
    if (!e->has_name) report_numbered(LEVEL_WARNING, MSG_ID_WITHOUT_NAME, e->id.c_str());
  model_db model = current_model;
  if (!model || !ensure_run_changes(0)) return;
  for (sql_variable_entry* e : c.by_name) {
    if (e->points.empty()) {
      if (e->kind != LINK_ID_ONLY) report_numbered(LEVEL_WARNING, MSG_NO_VALUES, e->name.c_str());
      continue;
    }
    sort_points(e->points);
    int mode = e->kind == LINK_LOOKUPS ? RESOLVE_LOOKUPS : e->kind == LINK_CONSTANTS ? RESOLVE_CHANGE : RESOLVE_PLAIN;
    int32_t index = -1, variable = 0;
    int kind = resolve_variable_reference(model, e->name.c_str(), nullptr, &index, false, mode, &variable);
    if (kind <= 0) {
      report_numbered(LEVEL_WARNING, MSG_NOT_FOUND, e->name.c_str());
      continue;
    }
    std::vector<float> x, y;
    for (const auto& [t, v] : e->points) {
      x.push_back(t);
      y.push_back(v);
    }
    switch (e->kind) {
      case LINK_DATA:
        if (kind != KIND_DATA) report_numbered(LEVEL_ERROR, MSG_NOT_DATA, e->name.c_str());
        else set_outside_data_series(index, variable, std::move(x), std::move(y), marker);
        break;
      case LINK_LOOKUPS:
        if (game_state != 0) break;
        // The length is tested before the moves empty x and y.
        if (kind != KIND_LOOKUP) report_numbered(LEVEL_ERROR, MSG_NOT_LOOKUP, e->name.c_str());
        else if (x.size() < 2) report_numbered(LEVEL_ERROR, MSG_ONE_POINT, e->name.c_str());
        else if (set_working_lookup(index, std::move(x), std::move(y)) && marker > 0)
          mark_working_lookup_source(index, marker);
        break;
      case LINK_CONSTANTS:
        // During a game no constant is set: a KIND_GAME variable is passed over silently, any
        // other kind is an error.
        if (game_state != 0) {
          if (kind != KIND_GAME) report_numbered(LEVEL_ERROR, MSG_IN_GAME, e->name.c_str());
          break;
        }
        // A constants entry holds one point, so y.front() is its value. The source is marked only
        // after the value was set.
        if (kind != KIND_CONSTANT) report_numbered(LEVEL_ERROR, MSG_NOT_CONSTANT, e->name.c_str());
        else if (set_working_value(index, y.front()) && marker > 0)
          mark_working_slot_source(index, marker);
        break;
      default: report_numbered(LEVEL_ERROR, MSG_NO_KIND, e->name.c_str()); break;
    }
  }
}
