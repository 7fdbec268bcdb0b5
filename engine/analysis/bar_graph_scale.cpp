// Bar heights, sorted bars, histograms and live rescaling.
#include "engine/analysis/bar_graph_scale.h"

#include <algorithm>
#include <cmath>

#include "engine/analysis/axis_scale.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/number_format.h"

namespace {

// The engine's missing value and NaN are treated alike, so neither reaches a comparison or a sum.
bool missing(float v) { return is_na(v) || std::isnan(v); }

bool unset_min(double v) { return v >= BAR_RANGE_UNSET; }
bool unset_max(double v) { return v <= -BAR_RANGE_UNSET; }

std::string number(double v) { return format_number_text(v, 0, nullptr); }

// A bin width brought into 0.1..1 by powers of ten, raised to the first
// round step not below it and scaled back.
double round_bin_width(double width) {
  // A width of zero could never be scaled up to 0.1, so the second loop would not end; such widths
  // are returned unchanged.
  if (!(width > 0) || !std::isfinite(width)) return width;
  double scale = 1;
  while (width * scale > 1) scale /= 10;
  while (width * scale < 0.1) scale *= 10;
  const double steps[] = {0.15, 0.2, 0.25, 0.4, 0.5, 0.75, 1};
  // A width of 3.3 is scaled to 0.33, raised to 0.4 and returned as 4. The small tolerance in the
  // comparison keeps a width that is already round, but slightly off in binary, from jumping to
  // the next step.
  double w = width * scale;
  for (double s : steps)
    if (s >= w * (1 - 1e-12)) {
      w = s;
      break;
    }
  return w / scale;
}

}  // namespace

// A span of 1e-5 or less, including a negative one, counts as 1, so callers can divide by the
// result.
double bar_span(double min, double max) {
  double span = max - min;
  return span <= 1e-5 ? 1 : span;
}

void bar_value_range(const float* values, size_t count, double* min, double* max, uint8_t* autoscale) {
  double lo = BAR_RANGE_UNSET, hi = -BAR_RANGE_UNSET;
  for (size_t i = 0; i < count; ++i) {
    if (missing(values[i])) continue;
    lo = std::min(lo, double(values[i]));
    hi = std::max(hi, double(values[i]));
  }
  // Kept because the ends are overwritten below, while the rounding test needs the range as it
  // came in. An unset range makes that test true for ordinary data.
  const double stored_min = *min, stored_max = *max;
  // One unset end is enough to turn autoscale on, and the flag stays on for the caller.
  if (unset_min(*min) || unset_max(*max)) *autoscale = 1;
  if (lo <= hi) {
    if (unset_min(*min) || *autoscale) *min = lo;
    if (unset_max(*max) || *autoscale) *max = hi;
    // Data that is all negative gets a range reaching up to 0.
    if (*min < 0 && *max < 0) *max = 0;
    if (*autoscale && (lo < stored_min || hi > stored_max)) {
      nice_axis_range(*min, *max, min, max);
      if (*min < 0 && *max < 0) *max = 0;
    }
  }
  // Nothing to show, or ends that cross: an empty range at 0.
  if (*max < *min) *min = *max = 0;
}

int16_t scale_bar_value(float value, double min, double max) {
  // Tested first, because the missing value is hugely negative and would otherwise be stored as a
  // bar of height 0.
  if (missing(value)) return BAR_MISSING;
  if (value > max) return BAR_FULL;
  if (value < min) return 0;
  // Within 0 to 40 a value of 30 becomes 7500; fractions are cut off.
  return static_cast<int16_t>(double(BAR_FULL) * (value - min) / bar_span(min, max));
}

// Sorts indices and leaves the keys alone, by a Shell sort. Equal keys may change their relative
// order. Missing keys come first when ascending and last when descending.
void sort_bar_order(const float* keys, int count, int descending, std::vector<int>* order) {
  order->resize(size_t(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) (*order)[size_t(i)] = i;
  // The missing value is the most negative float the engine stores, so it
  // sorts as the smallest; NaN is taken for it too.
  auto key = [&](int i) { return missing(keys[i]) ? -BAR_RANGE_UNSET : double(keys[i]); };
  auto before = [&](int a, int b) { return descending ? key(a) > key(b) : key(a) < key(b); };
  for (int gap = count / 2; gap > 0; gap /= 2)
    for (int i = gap; i < count; ++i)
      for (int j = i - gap; j >= 0 && before((*order)[size_t(j + gap)], (*order)[size_t(j)]); j -= gap)
        std::swap((*order)[size_t(j)], (*order)[size_t(j + gap)]);
}

void rescale_stored_bars(int16_t* bars, size_t count, double old_min, double old_max, double new_min,
                         double new_max) {
  const double old_span = old_max - old_min > 0 ? old_max - old_min : 0;
  for (size_t i = 0; i < count; ++i) {
    if (bars[i] == BAR_MISSING) continue;
    // Turns the height back into a value: 5000 in 0 to 50 is 25, which becomes 2500 in 0 to 100.
    // Heights are whole numbers, so each rescaling can lose a little.
    const double value = old_min + double(bars[i]) * old_span / BAR_FULL;
    bars[i] = scale_bar_value(static_cast<float>(value), new_min, new_max);
  }
}

histogram_result make_histogram(const std::vector<std::vector<float>>& runs, const histogram_options& options,
                                const char* category) {
  histogram_result h;
  h.bins = std::max(options.bins, 2);
  const bool fixed_min = !unset_min(options.value_min), fixed_max = !unset_max(options.value_max);
  double lo = BAR_RANGE_UNSET, hi = -BAR_RANGE_UNSET;
  for (const auto& run : runs)
    for (float v : run)
      if (!missing(v)) {
        lo = std::min(lo, double(v));
        hi = std::max(hi, double(v));
      }
  if (lo > hi) lo = 0, hi = 100;
  double min = fixed_min ? options.value_min : lo;
  double max = fixed_max ? options.value_max : hi;
  // Equal ends are spread apart to give the bins a width: 10 becomes 9.45 to about 11.05.
  if (min == max) {
    const double y = min;
    min = 0.995 * y - 0.5;
    max = y / 0.995 + 1;
  }
  if (!fixed_min && !fixed_max) {
    const double w = round_bin_width((max - min) / h.bins);
    if (w > 0 && std::isfinite(w)) {
      // Centres the range on a whole multiple of the width. Data from 3 to 47 in 5 bins gives w =
      // 10 and c = 3, hence 10 to 60; the first loop below then moves it to 0 to 50.
      const double c = std::trunc((min + max) / (2 * w) + 0.5);
      min = (c - h.bins / 2) * w;
      max = (c + (h.bins + 1) / 2) * w;
      // Centring on whole bins can leave data outside (an odd bin count
      // shifts the range by half its width): move it by whole bins while
      // that brings the data inside.
      for (int k = 0; k < h.bins && min > lo && max - w >= hi; ++k) min -= w, max -= w;
      for (int k = 0; k < h.bins && max < hi && min + w <= lo; ++k) min += w, max += w;
    }
  }
  if (max < min) min = max = 0;
  h.min = min;
  h.max = max;
  const double span = bar_span(min, max);

  // Per run: underflow, the bins, overflow.
  const size_t places = size_t(h.bins) + 2;
  std::vector<std::vector<double>> counts(runs.size(), std::vector<double>(places, 0));
  std::vector<double> totals(runs.size(), 0);
  for (size_t r = 0; r < runs.size(); ++r)
    for (float v : runs[r]) {
      if (missing(v)) continue;
      // Counts the values outside the range too, so fractions refer to all present values even
      // when the outer bins are hidden.
      totals[r] += 1;
      // In the last branch the factor 0.9999 keeps a value equal to max in the last bin. It also
      // puts a value on an inner edge into the lower bin: with 5 bins over 0 to 50, 10 gives
      // 0.9999 and lands in bin 0.
      if (v < min) counts[r][0] += 1;
      else if (v > max) counts[r][places - 1] += 1;
      else counts[r][1 + size_t(std::min(int(0.9999 * h.bins * (v - min) / span), h.bins - 1))] += 1;
    }
  for (size_t r = 0; r < runs.size(); ++r) {
    // One run with an outlier is enough to give the outer group to all runs, as they share the
    // groups.
    h.underflow |= counts[r][0] > 0;
    h.overflow |= counts[r][places - 1] > 0;
  }
  h.underflow &= !options.no_outer_bins;
  h.overflow &= !options.no_outer_bins;
  // Maps each drawn group to its place in the counts; the labels are added in the same order and
  // must stay in step.
  std::vector<size_t> shown;
  if (h.underflow) {
    shown.push_back(0);
    h.labels.push_back("<" + number(min));
  }
  for (int b = 0; b < h.bins; ++b) {
    shown.push_back(size_t(b) + 1);
    h.labels.push_back(number(min + b * span / h.bins) + "-" + number(min + (b + 1) * span / h.bins));
  }
  if (h.overflow) {
    shown.push_back(places - 1);
    h.labels.push_back(">" + number(max));
  }
  h.labels.push_back(category ? category : "");

  const size_t groups = shown.size(), run_count = runs.size();
  h.heights.assign(groups * run_count, 0);
  double largest = 0;
  for (size_t r = 0; r < run_count; ++r) {
    double running = 0;
    for (size_t g = 0; g < groups; ++g) {
      double v = counts[r][shown[g]];
      // Sums only the shown groups, so hidden outer bins do not enter the running total.
      if (options.cumulative) v = running += v;
      // Applied after summing, while `running` stays in counts: 2, 3 and 5 of 10 values give 0.2,
      // 0.5 and 1.
      if (options.fractions) v = totals[r] > 0 ? v / totals[r] : 0;
      h.heights[g * run_count + r] = v;
      largest = std::max(largest, v);
    }
  }
  if (options.fractions) {
    h.frequency_min = unset_min(options.frequency_min) ? 0 : options.frequency_min;
    if (!unset_max(options.frequency_max)) {
      h.frequency_max = options.frequency_max;
    } else if (options.cumulative) {
      h.frequency_max = 1;
    } else {
      // Receives the rounded lower end, which is not used because frequency_min is already
      // settled.
      double lower = 0;
      nice_axis_range(0, largest > 0 ? largest : 1, &lower, &h.frequency_max);
    }
  } else {
    nice_axis_range(0, largest > 0 ? largest : 1, &h.frequency_min, &h.frequency_max);
  }
  const double frequency_span = bar_span(h.frequency_min, h.frequency_max);
  h.scaled.resize(h.heights.size());
  for (size_t i = 0; i < h.heights.size(); ++i) {
    const double v = h.heights[i];
    // Heights at or beyond an end are set to that end exactly, so a fixed frequency range cannot
    // push a bar out of 0..10000.
    h.scaled[i] = v >= h.frequency_max ? BAR_FULL
                  : v <= h.frequency_min ? 0
                                         : int16_t(BAR_FULL * (v - h.frequency_min) / frequency_span);
  }
  return h;
}
