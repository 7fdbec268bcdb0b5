// Bars shown as a line graph: when the bars do not fit a page.
#include <algorithm>
#include <string>

#include "engine/analysis/bar_graph_output.h"
#include "engine/analysis/bar_graph_scale.h"
#include "engine/analysis/graph_output.h"
#include "engine/foundation/report.h"

namespace {

constexpr int MSG_GRAPH_NOT_MADE = 709;

// Divisions of a category axis of `span` steps: a span above 20 divided by
// its smallest exact divisors, then doubled while below 4.
int category_divisions(int span) {
  int d = std::max(1, span);
  while (d > 20) {
    int divisor = 0;
    for (int k = 2; k * k <= d && !divisor; ++k)
      if (d % k == 0) divisor = k;
    if (!divisor) break;
    d /= divisor;
  }
  while (d < 4) d *= 2;
  return d;
}

}  // namespace

int bars_as_line_graph(output_record* bars) {
  bar_graph_output* b = bar_graph_of(bars);
  if (!b->data) return 0;
  const bar_graph_data& d = *b->data;
  output_record* output = new_graph_output();
  if (!output) return 0;
  graph_output* g = graph_of(output);
  graph_font_template(g->fonts);
  const std::string before_at = d.title.substr(0, d.title.find('@'));
  set_output_title(output, d.title.c_str());
  g->graph_title = d.title;
  const int groups = b->group_count, runs = std::max(1, b->run_count);
  const bool numbered = !d.element_numbers.empty() && int(d.element_numbers.size()) >= groups && groups > 1;
  g->graph_type = numbered ? GRAPH_CATEGORY_POSITIONS : GRAPH_CATEGORIES;
  g->markers = 1;
  // The x axis is named by the label after the last category.
  g->x_label = size_t(groups) < d.labels.size() && !d.labels[size_t(groups)].empty() ? d.labels[size_t(groups)]
                                                                                      : before_at;
  g->x_variable = g->x_label;
  graph_panel panel;
  panel.y_min = b->value_min;
  panel.y_max = b->value_max;
  panel.series_count = b->run_count;
  g->panels.push_back(panel);
  double first = 0, last = std::max(1, groups - 1);
  if (numbered) {
    first = d.element_numbers.front();
    last = d.element_numbers[size_t(groups - 1)];
    if (last <= first) last = first + 1;
  }
  g->x_min = first;
  g->x_max = last;
  g->x_divisions = int16_t(category_divisions(int(last - first)));
  for (int r = 0; r < b->run_count; ++r) {
    series_polyline line;
    for (int p = 0; p < groups; ++p) {
      const size_t at = size_t(p) * size_t(runs) + size_t(r);
      const int16_t v = at < d.scaled.size() ? d.scaled[at] : BAR_MISSING;
      const double x = numbered ? d.element_numbers[size_t(p)] : p;
      line.x.push_back(int16_t((x - first) / (last - first) * 10000));
      // Missing bars leave a gap.
      line.y.push_back(v == BAR_MISSING ? int16_t(-1) : int16_t(BAR_FULL - v));
    }
    line.points = int32_t(line.x.size());
    g->polylines.push_back(std::move(line));
    const std::string run = size_t(r) < d.run_names.size() ? d.run_names[size_t(r)] : "";
    g->series_labels.push_back(before_at + " : " + run);
  }
  g->series_count = b->run_count;
  for (int p = 0; p < groups && size_t(p) < d.labels.size(); ++p) g->series_labels.push_back(d.labels[size_t(p)]);
  g->width = 0;
  g->print_orientation = "LF";
  output->context = bars->context;
  bars->context = nullptr;
  if (output->prepare && output->prepare(output)) {
    set_output_drawable(output);
    return 1;
  }
  // Freed first: the report may return to a recovery point.
  free_graph_output(output);
  report_numbered(LEVEL_RECOVER, MSG_GRAPH_NOT_MADE);
  return 0;
}
