// The fit report of a payoff: the elements ranked by their contribution and,
// for each calibration element, the statistics of its data against the model.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/equations/sim_state.h"
#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/payoff.h"
#include "engine/simulation/run_series.h"
#include "engine/equations/data_var.h"
#include "engine/equations/render_names.h"

namespace {

// Writes the fit report of the payoff held in run_payoff. write_fit_statistics opens the file,
// ranks pointers to the elements by the size of their sums, prints a line for each and ends with
// the sources the data came from. print_element calls the fit functions on an element's data and
// fitted values, which are matched by index. fit_time_positions must run before the Durbin-Watson
// and autocorrelation functions, because they find neighbours by its positions and not by index.
// Points where the model has no value are left out of the statistics.
constexpr int MSG_CANNOT_CREATE = 1216;
constexpr int MSG_PAYOFF_LINE = 1217;
constexpr int MSG_RANKED = 1218;
constexpr int MSG_HEADING = 1219;
constexpr int MSG_DATA_FROM_RUNS = 2301;
constexpr int MSG_VALUES_FROM_SOURCES = 2302;
constexpr int MSG_LOOKUPS_FROM_SOURCES = 2303;
// Start value of the search for the smallest gap, also used when there is no positive gap. A time
// difference divided by it rounds to 0, so all positions then become 0.
constexpr double NO_GAP = 3.4028234663852886e+38;
// Printed for a percentage whose divisor would be zero.
constexpr double NOT_DEFINED = -999;

// Only the model's side is tested; the data value is taken as it stands.
bool counts(float model) { return !is_na(model); }

// The letters rebuild the section's options: a calibration element with error model K and log
// prints as "*CKL", a policy element with log and timing F as "*PLF". The defaults N and A are not
// printed.
void print_element(FILE* f, const payoff_element& p, double total) {
  std::string letters(1, p.kind);
  if (p.kind == 'C' && p.error_model != 'N') letters += p.error_model;
  if (p.log) letters += 'L';
  if (p.kind == 'P' && p.timing != 'A') letters += p.timing;
  int missed = 0;
  // Data points the run did not count. An element fed from a model slot has no list of points, so
  // its number stays 0.
  if (p.kind == 'C' && !p.model_data) missed = int(p.data_times.size()) - p.count;
  // The second number is the share of the payoff in percent: a sum of 10 in a total of 50 gives
  // 20. A total of zero prints 0 and avoids the division.
  std::fprintf(f, "*%s\t%s\t%g\t%g\t%d\t%d", letters.c_str(), p.name.c_str(), p.sum,
               total != 0 ? 100 * p.sum / total : 0.0, p.count, missed);
  if (p.kind == 'C') {
    if (!p.source_run.empty()) std::fprintf(f, "\t%s", p.source_run.c_str());
    // Statistics need both the data points and the model values kept beside them during the run.
    if (!p.data_values.empty() && !p.fitted.empty()) {
      double gap = 0;
      std::vector<int32_t> positions = fit_time_positions(p.data_times, &gap);
      std::fprintf(f, "\t%g\t%g\t%g\t%g\t%g\t%g\t%g", fit_rsquare(p.data_values, p.fitted),
                   fit_durbin_watson(p.data_values, p.fitted, positions),
                   fit_autocorrelation(p.data_values, p.fitted, positions, 1),
                   fit_autocorrelation(p.data_values, p.fitted, positions, 2),
                   fit_autocorrelation(p.data_values, p.fitted, positions, 3),
                   fit_autocorrelation(p.data_values, p.fitted, positions, 4), gap);
      double mse, um, us, uc, mae, mape, maeom;
      fit_mse_theil(p.data_values, p.fitted, &mse, &um, &us, &uc);
      fit_absolute_errors(p.data_values, p.fitted, &mae, &mape, &maeom);
      std::fprintf(f, "\t%g\t%g\t%g\t%g\t%g\t%g\t%g", mse, um, us, uc, mae, mape, maeom);
    }
  }
  std::fputc('\n', f);
}

}  // namespace

// Numbers the times in units of their smallest gap. Times 0, 0.5 and 2 have the gap 0.5 and get
// the positions 0, 1 and 4, so the hole before the last one stays visible.
std::vector<int32_t> fit_time_positions(const std::vector<float>& times, double* gap) {
  double g = NO_GAP;
  for (size_t k = 1; k < times.size(); ++k) g = std::min(g, double(times[k]) - double(times[k - 1]));
  // Equal or falling times give no usable unit.
  if (g <= 0) g = NO_GAP;
  *gap = g;
  std::vector<int32_t> positions;
  for (size_t k = 0; k < times.size(); ++k) {
    // Adding 0.5 before the cast rounds to the nearest whole step, which absorbs small errors in
    // the float times.
    if (k == 0) positions.push_back(0);
    else positions.push_back(positions.back() + int32_t((double(times[k]) - double(times[k - 1])) / g + 0.5));
  }
  return positions;
}

// One minus the squared error over the spread of the data about its mean. Data 1, 2, 3 against 1,
// 2, 4 give sse 1 and sst 14 - 36 / 3 = 2, so the result is 0.5. Fewer than two points give 0.
double fit_rsquare(const std::vector<float>& data, const std::vector<float>& model) {
  double sse = 0, sum = 0, squares = 0;
  int n = 0;
  for (size_t k = 0; k < data.size() && k < model.size(); ++k) {
    if (!counts(model[k])) continue;
    double d = data[k], e = d - double(model[k]);
    sse += e * e;
    sum += d;
    squares += d * d;
    ++n;
  }
  if (n < 2) return 0;
  double sst = squares - sum * sum / n;
  // Data with no spread, or with a spread tiny against the error, give no meaningful ratio; the
  // result is then the missing value.
  if (sse * 1e-6 < sst) return 1 - sse / sst;
  return double(na_value());
}

// Compares each error with the next one, using only pairs exactly one position apart with a model
// value at both ends. Returns 2, the value for uncorrelated errors, when there is no such pair or
// a sum is zero.
double fit_durbin_watson(const std::vector<float>& data, const std::vector<float>& model,
                         const std::vector<int32_t>& positions) {
  float numerator = 0, denominator = 0;
  bool any = false;
  float first = 0, last = 0;
  for (size_t k = 0; k + 1 < data.size() && k + 1 < model.size() && k + 1 < positions.size(); ++k) {
    if (positions[k + 1] - positions[k] != 1 || !counts(model[k]) || !counts(model[k + 1])) continue;
    float a = data[k] - model[k], b = data[k + 1] - model[k + 1];
    numerator += (a - b) * (a - b);
    // Within an unbroken chain each inner error enters twice, as the end of one pair and the start
    // of the next. The first and last errors are added once more after the loop, and the factor 2
    // in the result cancels the doubling. Errors 1, -1, 1 give 2 * 8 / 6, about 2.67.
    denominator += a * a + b * b;
    if (!any) first = a;
    last = b;
    any = true;
  }
  if (!any) return 2;
  denominator += first * first + last * last;
  if (numerator == 0 || denominator == 0) return 2;
  return 2.0 * double(numerator) / double(denominator);
}

// The correlation between the errors and the errors lag positions later, over the pairs that
// exist. Positions must not fall, since the search for the partner only moves forward.
double fit_autocorrelation(const std::vector<float>& data, const std::vector<float>& model,
                           const std::vector<int32_t>& positions, int lag) {
  double se = 0, sj = 0, see = 0, sjj = 0, sej = 0;
  int m = 0;
  size_t n = std::min({data.size(), model.size(), positions.size()});
  for (size_t k = 0; k < n; ++k) {
    if (!counts(model[k])) continue;
    size_t j = k + 1;
    while (j < n && positions[j] < positions[k] + lag) ++j;
    // With positions 0, 1, 3 and lag 2, the point at 0 finds no partner at 2 and is skipped, while
    // the point at 1 pairs with the one at 3.
    if (j >= n || positions[j] != positions[k] + lag || !counts(model[j])) continue;
    double ek = double(data[k]) - double(model[k]), ej = double(data[j]) - double(model[j]);
    se += ek;
    sj += ej;
    see += ek * ek;
    sjj += ej * ej;
    sej += ek * ej;
    ++m;
  }
  if (m == 0) return 0;
  double product = (sjj - sj * sj / m) * (see - se * se / m);
  // Written as a negation so that a product that is not a number also returns 0. A single pair has
  // no spread and ends here too.
  if (!(product > 0)) return 0;
  return (sej - se * sj / m) / std::sqrt(product);
}

void fit_mse_theil(const std::vector<float>& data, const std::vector<float>& model, double* mse, double* um,
                   double* us, double* uc) {
  *mse = *um = *us = *uc = 0;
  double sm = 0, sd = 0, smm = 0, sdd = 0, se = 0;
  int n = 0;
  for (size_t k = 0; k < data.size() && k < model.size(); ++k) {
    if (!counts(model[k])) continue;
    double d = data[k], mv = model[k];
    sm += mv;
    sd += d;
    smm += mv * mv;
    sdd += d * d;
    se += (mv - d) * (mv - d);
    ++n;
  }
  if (n == 0) return;
  *mse = se / n;
  // One point has no spread, so its whole error counts as bias.
  if (n == 1) {
    *um = 1;
    return;
  }
  if (!(*mse > 0)) return;
  double mean_m = sm / n, mean_d = sd / n;
  // Rounding can push the variance slightly below zero when the values are nearly equal; the limit
  // keeps the root defined.
  double s_m = std::sqrt(std::max(0.0, smm / n - mean_m * mean_m));
  double s_d = std::sqrt(std::max(0.0, sdd / n - mean_d * mean_d));
  double bias = (mean_m - mean_d) * (mean_m - mean_d), spread = (s_m - s_d) * (s_m - s_d);
  *um = bias / *mse;
  *us = spread / *mse;
  *uc = std::max(0.0, *mse - bias - spread) / *mse;
}

// Data 2, 4 against model 3, 3 give mae 1, mape 100 * 0.75 / 2 = 37.5 and maeom 100 * 1 / 3, about
// 33.3.
void fit_absolute_errors(const std::vector<float>& data, const std::vector<float>& model, double* mae, double* mape,
                         double* maeom) {
  *mae = *mape = *maeom = 0;
  double abs_error = 0, percent = 0, abs_data = 0;
  bool zero_datum = false;
  int n = 0;
  for (size_t k = 0; k < data.size() && k < model.size(); ++k) {
    if (!counts(model[k])) continue;
    double d = data[k], mv = model[k];
    abs_error += std::fabs(mv - d);
    abs_data += std::fabs(d);
    // One zero datum makes the relative error undefined, so mape as a whole becomes NOT_DEFINED;
    // the other two results still use the point.
    if (d == 0) zero_datum = true;
    else percent += std::fabs((d - mv) / d);
    ++n;
  }
  if (n == 0) return;
  *mae = abs_error / n;
  *mape = zero_datum ? NOT_DEFINED : 100 * percent / n;
  double mean = abs_data / n;
  *maeom = mean > 0 ? 100 * *mae / mean : NOT_DEFINED;
}

namespace {

// A data source as the report names it: its file name without folder and
// extension, as runs are named.
std::string source_name(int number) {
  std::string name = data_source_name(number);
  // The folder goes first, so that a dot in a folder name is not taken for the extension:
  // "data.v2/base" gives "base".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.rfind('.');
  // A dot at the very start is kept, since cutting there would leave an empty name.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// Where the run's data came from, when it had any source: the data
// variables filled from data runs, then every value slot and every lookup a
// source supplied.
void print_data_sources(FILE* f) {
  // Source numbers start at 1, and 0 means no source in the loops below. An empty first name means
  // that the run had none, and the whole part is left out.
  if (!*data_source_name(1) || !sim_model) return;
  std::fputs(message_text(MSG_DATA_FROM_RUNS), f);
  for (const data_var* v = data_var_list; v; v = v->next)
    if (v->source) std::fprintf(f, "%s\t%s\n", value_offset_name(sim_model, v->slot), source_name(v->source).c_str());
  std::fputs(message_text(MSG_VALUES_FROM_SOURCES), f);
  for (int32_t slot = 0; slot < sim_slot_count; ++slot)
    if (const int source = slot_data_source(slot))
      std::fprintf(f, "%s\t%s\n", value_offset_name(sim_model, slot), source_name(source).c_str());
  std::fputs(message_text(MSG_LOOKUPS_FROM_SOURCES), f);
  const int32_t lookups = int32_t(model_parts_of(sim_model)->lookup_records.size() / LOOKUP_RECORD_BYTES);
  for (int32_t lookup = 0; lookup < lookups; ++lookup)
    if (const int source = lookup_data_source(lookup))
      std::fprintf(f, "%s\t%s\n", lookup_offset_name(sim_model, lookup), source_name(source).c_str());
}

}  // namespace

// An empty payoff counts as success and creates no file; 0 means that the file could not be
// created.
int write_fit_statistics(const char* base_name) {
  if (run_payoff.elements.empty()) return 1;
  std::string path = canonical_path(nullptr, add_standard_extension(base_name ? base_name : "", FT_REP, 1));
  FILE* f = text_file_open(path.c_str(), "w");
  if (!f) {
    report_numbered(LEVEL_ERROR, MSG_CANNOT_CREATE, path.c_str());
    return 0;
  }
  // The message text serves as the format, so it must hold one conversion that fits the type of
  // sim_payoff.
  std::fprintf(f, message_text(MSG_PAYOFF_LINE), sim_payoff);
  std::fputs(message_text(MSG_RANKED), f);
  // Pointers into run_payoff.elements: sorting them leaves the payoff's own order alone, and the
  // list must not change until the last line is printed.
  std::vector<const payoff_element*> order;
  for (const payoff_element& p : run_payoff.elements) order.push_back(&p);
  // Shell sort by the size of the contribution, largest first.
  for (size_t gap = order.size() / 2; gap > 0; gap /= 2)
    for (size_t i = gap; i < order.size(); ++i)
      for (size_t j = i; j >= gap && std::fabs(order[j - gap]->sum) < std::fabs(order[j]->sum); j -= gap)
        std::swap(order[j - gap], order[j]);
  std::fputs(message_text(MSG_HEADING), f);
  if (run_payoff.calibration_count > 0)
    std::fputs("\tSource\tRSquare\tDW\tAutocor1\tAutocor2\tAutocor3\tAutocor4\t(TimeGap)\tMSE\tUm\tUs\tUc\tMAE\tMAPE\tMAEoM", f);
  std::fputc('\n', f);
  for (const payoff_element* p : order) print_element(f, *p, sim_payoff);
  print_data_sources(f);
  text_file_close(f);
  return 1;
}
