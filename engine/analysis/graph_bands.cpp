// Confidence bands of custom graphs: a sensitivity run's simulations kept
// with the series they spread around, their value extent for the panel's
// range, and their scaling into plot units.
#include "engine/analysis/graph_bands.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/analysis/axis_scale.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/settings_colours.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/sensitivity_at_time.h"

namespace {

constexpr int LEVEL_LIMIT = 64;  // more levels than anyone can tell apart

// "r|g|b" as a colour; `fallback` when the text holds no three numbers.
int32_t colour_text(const std::string& text, int32_t fallback) {
  int r = 0, g = 0, b = 0;
  if (std::sscanf(text.c_str(), "%d|%d|%d", &r, &g, &b) != 3) return fallback;
  // Parts outside the range are pulled in: "300|-5|10" becomes 255, 0, 10.
  return rgb_colour(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
}

// The levels of a CONFIDENCE text: comma-separated "percent=r|g|b".
void read_levels(const std::string& text, confidence_band* band) {
  size_t at = 0;
  while (at < text.size() && int(band->levels.size()) < LEVEL_LIMIT) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string item = text.substr(at, end - at);
    double percent = 0;
    int r = 0, g = 0, b = 0;
    if (std::sscanf(item.c_str(), " %lg = %d|%d|%d", &percent, &r, &g, &b) == 4) {
      // Levels are kept in tenths of a percent, rounded: "97.5=255|0|0" stores 975. Level and
      // colour are appended together, so equal indexes belong together. Items that do not scan are
      // skipped and do not count toward LEVEL_LIMIT.
      band->levels.push_back(std::clamp(int32_t(percent * 10 + 0.5), 0, 1000));
      band->level_colours.push_back(rgb_colour(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255)));
    }
    at = end + 1;
  }
}

}  // namespace

// The gap halves until it is 1, which finishes the order. For 900, 500, 750 it starts at 1: 500
// moves ahead of 900, then 750 does, giving 500, 750, 900. Each swap is repeated on the colours.
void sort_band_levels(int32_t* levels, int32_t* colours, int count) {
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; ++i)
      for (int j = i - gap; j >= 0 && levels[j] > levels[j + gap]; j -= gap) {
        std::swap(levels[j], levels[j + gap]);
        std::swap(colours[j], colours[j + gap]);
      }
}

int add_confidence_band(graph_output* g, int series, const std::string& element, int run, const std::string& text,
                        int mode, bool mean, const std::string& mean_text, int pen) {
  if (!g || series < 0 || run < 0) return 0;
  confidence_band band;
  // A series that cannot be read leaves before g is touched, so a band attached earlier stays.
  if (read_sensitivity_series(run, element.c_str(), band.simulations) <= 0 || band.simulations.empty()) return 0;
  if (mode == BAND_LINES) {
    band.lines = int32_t(band.simulations.size());
    band.line_colour = colour_text(text, 0);
  } else if (text.empty()) {
    // Already ascending, which band_extent needs, as it takes the last level for the widest.
    band.levels = {500, 750, 950, 1000};
    band.level_colours = {rgb_colour(255, 255, 128), rgb_colour(0, 255, 0), rgb_colour(0, 0, 255),
                          rgb_colour(128, 128, 128)};
  } else {
    read_levels(text, &band);
    sort_band_levels(band.levels.data(), band.level_colours.data(), int(band.levels.size()));
  }
  band.outline = mean ? 1 : 0;
  band.outline_width = int8_t(pen > 0 ? std::min(pen, 8) : 1);
  band.outline_colour = colour_text(mean_text, 0);
  // The list only grows, so the bands of later series survive. A second call for the same series
  // replaces its band.
  if (g->bands.size() <= size_t(series)) g->bands.resize(size_t(series) + 1);
  g->bands[size_t(series)] = std::move(band);
  return 1;
}

// band_extent and scale_band read the simulations by point index, so each must first hold exactly
// `points` values. Longer ones are cut.
void align_band(confidence_band* band, size_t points) {
  for (auto& values : band->simulations) {
    if (values.size() == 1)
      values.assign(points, values[0]);  // a single value stands for the whole series
    else
      values.resize(points, na_value());
  }
}

// lo and hi are only ever widened, so the caller has to give them starting values. Points where no
// simulation has a value add nothing.
void band_extent(const confidence_band& band, const std::vector<float>& x, double x_min, double x_max, bool within,
                 double* lo, double* hi) {
  const int count = int(band.simulations.size());
  std::vector<const float*> rows(static_cast<size_t>(count));
  // The sort below reorders these pointers for each point; the simulations themselves stay in
  // place.
  for (int s = 0; s < count; ++s) rows[size_t(s)] = band.simulations[size_t(s)].data();
  const int widest = band.levels.empty() ? 1000 : band.levels.back();
  for (size_t i = 0; i < x.size(); ++i) {
    if (within && (x[i] < x_min || x[i] > x_max)) continue;
    const int n = sort_rows_by_column(count, rows.data(), int(i));
    if (n == 0) continue;
    // w is the share left out at each end, in thousandths. With a widest level of 950 and 201
    // values, w is 25 and the sorted positions 5 and 195 are taken; at 1000 w is 0 and both
    // extremes count.
    const int w = (1000 - widest) / 2;
    *lo = std::min(*lo, double(rows[size_t((n - 1) * w / 1000)][i]));
    *hi = std::max(*hi, double(rows[size_t((n - 1) * (1000 - w) / 1000)][i]));
  }
}

void scale_band(confidence_band* band, const std::vector<float>& x, const std::vector<float>& y, double x_min,
                double x_max, double y_min, double y_max) {
  const int count = int(std::min(x.size(), y.size()));
  const int sims = int(band->simulations.size());
  std::vector<const float*> rows(static_cast<size_t>(sims));
  for (int s = 0; s < sims; ++s) rows[size_t(s)] = band->simulations[size_t(s)].data();
  std::vector<int> percents(band->levels.begin(), band->levels.end());
  band->x.assign(size_t(count), 0);
  // Room for every point, cut down once the kept count is known: with 4 rows of 100 points and 60
  // kept, 400 values become 240. Cutting the end is enough because the rows are already packed by
  // kept points.
  band->y.assign(size_t(band->rows()) * size_t(count), 0);
  const int kept = scale_sensitivity_to_plot(x.data(), y.data(), count, rows.data(), sims, x_min, x_max, y_min, y_max,
                                             band->x.data(), band->y.data(),
                                             percents.empty() ? nullptr : percents.data(), int(percents.size()), 1);
  // The rows lie K apart, K the points kept inside the x range.
  band->y.resize(size_t(band->rows()) * size_t(kept));
  band->x.resize(size_t(kept));
  band->points = kept;
}
