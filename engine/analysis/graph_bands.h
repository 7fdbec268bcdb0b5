#pragma once
// Confidence bands of custom graphs: the simulations of a sensitivity run
// around a series, as levels of its spread or as one line per simulation.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/analysis/graph_output.h"

constexpr int BAND_LEVELS = 1;  // CONFIDENCE
constexpr int BAND_LINES = 2;   // SENS-LINES

// Attaches to series `series` the band of `element` in the sensitivity run
// `run`: with BAND_LINES every simulation as a line in the colour of `text`
// ("r|g|b", black without); otherwise the levels of `text` (comma-separated
// "percent=r|g|b", sorted ascending) or, without text, 50, 75, 95 and 100 %
// in their four default colours. With `mean` the simulations' mean is drawn
// as the series' line, `pen` wide, in the colour of `mean_text`. 1 when
// attached; 0 when the run is no sensitivity run or does not store it.
int add_confidence_band(graph_output* g, int series, const std::string& element, int run, const std::string& text,
                        int mode, bool mean, const std::string& mean_text, int pen);
// Shell sort of the levels ascending, their colours carried along.
void sort_band_levels(int32_t* levels, int32_t* colours, int count);
// The simulations on the series' `points` points: a single value stands
// for every point, a short series ends in NA.
void align_band(confidence_band* band, size_t points);
// Widens lo..hi to the band's widest level (every simulation for lines),
// NA left out; with `within` only at x inside x_min..x_max.
void band_extent(const confidence_band& band, const std::vector<float>& x, double x_min, double x_max, bool within,
                 double* lo, double* hi);
// The band and its series (x, y) into plot units.
void scale_band(confidence_band* band, const std::vector<float>& x, const std::vector<float>& y, double x_min,
                double x_max, double y_min, double y_max);
