// Date labels of a graph's time axis: with a calendar time basis each
// division line of the x axis is labelled with its date.
#include <string>

#include "engine/analysis/graph_output.h"
#include "engine/analysis/labels_time.h"
#include "engine/foundation/calendar.h"

void make_graph_date_ticks(graph_output* g, model_db model) {
  if (!g || !model || g->xy_mode) return;
  if (!g->x_tick_labels.empty() && !g->date_ticks) return;  // custom labels stay
  const model_parts* parts = model_parts_of(model);
  if (!parts || !parts->settings.date_display || !(g->x_max > g->x_min)) return;
  const model_settings& s = parts->settings;
  model_start_date start;
  start.year = s.start_year;
  start.month = uint8_t(s.start_month);
  start.day = uint8_t(s.start_day);
  start.unit = uint8_t(s.time_unit);
  const long double first = date_to_time_value(start) + g->x_min;
  const int n = g->x_divisions > 0 ? g->x_divisions : 1;
  g->x_tick_labels.clear();
  g->x_tick_positions.clear();
  for (int k = 0; k <= n; ++k) {
    const char* label = format_time_label(double(first + (g->x_max - g->x_min) * k / n), s.date_format.c_str(),
                                          s.time_unit);
    g->x_tick_labels.emplace_back(label ? label : "");
  }
  g->date_ticks = 1;
}
