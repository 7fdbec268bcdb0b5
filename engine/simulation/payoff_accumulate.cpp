// The payoff during a run: policy contributions at their stages and the
// misfit of calibration elements at every data point that has become due.
#include <algorithm>
#include <cmath>

#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/kalman_filter.h"
#include "engine/simulation/payoff.h"
#include "engine/simulation/prediction_errors.h"

namespace {

constexpr int MSG_NO_LOG_VALUE = 2684;
constexpr int MSG_NO_LOG_POINT = 2685;
constexpr int MSG_WEIGHT_NOT_POSITIVE = 2686;

// The data-point times of the run, one axis for every calibration element,
// and the index of the next point due.
std::vector<float> point_times;
size_t next_point = 0;

double weight_of(const payoff_element& p) {
  if (p.weight_slot >= 0 && p.weight_slot < sim_slot_count) return sim_values[p.weight_slot];
  return p.weight_number;
}

double model_value(const payoff_element& p) {
  return p.value_slot >= 0 && p.value_slot < sim_slot_count ? double(sim_values[p.value_slot]) : double(na_value());
}

// The points of a model data variable: its presence bits over the data axis.
void take_model_data(payoff_element& p) {
  p.data_times.clear();
  p.data_values.clear();
  const data_var* v = find_data_variable(p.data_slot);
  if (!v) return;
  size_t value = 0;
  for (size_t i = 0; i < v->presence.size() && i < data_axis.times.size(); ++i) {
    if (!v->presence[i]) continue;
    if (value >= v->values.size()) break;
    p.data_times.push_back(data_axis.times[i]);
    p.data_values.push_back(v->values[value++]);
  }
}

void add_policy(int record, char when, double dt) {
  for (payoff_element& p : run_payoff.elements) {
    if (p.kind != 'P') continue;
    if (!(p.timing == when || (p.timing == 'A' && when == 'I'))) continue;
    double value = model_value(p);
    if (p.log) {
      if (!(value > 0)) {
        report_numbered(LEVEL_WARNING, MSG_NO_LOG_VALUE, p.name.c_str());
        continue;
      }
      value = std::log(value);
    }
    double c = value * weight_of(p);
    if (p.timing == 'A') c *= dt;
    sim_payoff += c;
    if (record) {
      ++p.count;
      p.sum += c;
    }
  }
}

// The misfit D of one point under the element's error model; false when the
// point gives no contribution.
bool misfit(const payoff_element& p, double value, double datum, double* d) {
  double u;
  if (p.log) {
    if (!(value > 0) || !(datum > 0)) {
      report_numbered(LEVEL_WARNING, MSG_NO_LOG_POINT, p.name.c_str());
      return false;
    }
    u = std::log(value) - std::log(datum);
  } else {
    u = value - datum;
  }
  double s = weight_of(p);
  switch (p.error_model) {
    case 'N': *d = (u * s) * (u * s); return true;
    case 'K': case 'R': case 'Y': break;
    default: return false;
  }
  if (!(s > 0)) {
    report_numbered(LEVEL_WARNING, MSG_WEIGHT_NOT_POSITIVE);
    *d = 0;
    return true;
  }
  if (p.error_model == 'K') *d = 0.5 * std::log(s) + 0.5 * u * u / s;
  else if (p.error_model == 'R') *d = std::log(s) + std::fabs(u / s);
  else *d = std::log(s) + std::log(1 + (u / s) * (u / s));
  return true;
}

// A Kalman run gives the data to the filter instead: z holds the data due
// now (NA where a series has none), zhatp the model's values, and the filter
// corrects the state when some datum was found.
void give_data_to_filter(double time, double dt) {
  kalman_state_t& k = kalman_state;
  std::fill(k.z.begin(), k.z.end(), na_value());
  size_t j = 0;
  for (const payoff_element& p : run_payoff.elements)
    if (p.kind == 'C' && j < k.zhatp.size()) k.zhatp[j++] = float(model_value(p));
  const double due = time + dt / 2;
  int found = 0;
  while (next_point < point_times.size() && double(point_times[next_point]) < due) {
    const float t = point_times[next_point];
    j = 0;
    for (payoff_element& p : run_payoff.elements) {
      if (p.kind != 'C') continue;
      const size_t index = j++;
      if (p.data_position >= p.data_times.size() || p.data_times[p.data_position] != t) continue;
      const float datum = p.data_values[p.data_position++];
      if (index < k.z.size() && !is_na(datum)) {
        k.z[index] = datum;
        ++found;
      }
    }
    ++next_point;
  }
  if (found > 0) kalman_update_at_sample();
}

void add_calibration(int record, double time, double dt) {
  if (kalman_on) {
    give_data_to_filter(time, dt);
    return;
  }
  const double due = time + dt / 2;
  while (next_point < point_times.size() && double(point_times[next_point]) < due) {
    const float t = point_times[next_point];
    for (payoff_element& p : run_payoff.elements) {
      if (p.kind != 'C' || p.data_position >= p.data_times.size() || p.data_times[p.data_position] != t) continue;
      size_t at = p.data_position++;
      double datum = p.data_values[at];
      double value = model_value(p);
      if (is_na(float(datum)) || is_na(float(value))) continue;
      double d = 0;
      if (!misfit(p, value, datum, &d)) continue;
      sim_payoff -= d;
      if (record) {
        if (at < p.fitted.size()) p.fitted[at] = float(value);
        ++p.count;
        p.sum -= d;
      }
    }
    ++next_point;
  }
}

}  // namespace

void start_payoff_accumulation() {
  sim_payoff = 0;
  point_times.clear();
  next_point = 0;
  for (payoff_element& p : run_payoff.elements) {
    p.sum = 0;
    p.count = 0;
    p.data_position = 0;
    if (p.kind != 'C') continue;
    if (p.model_data) take_model_data(p);
    p.fitted.assign(p.data_times.size(), na_value());
    point_times.insert(point_times.end(), p.data_times.begin(), p.data_times.end());
  }
  std::sort(point_times.begin(), point_times.end());
  point_times.erase(std::unique(point_times.begin(), point_times.end()), point_times.end());
}

void accumulate_payoff(int record, char when) {
  if (run_payoff.elements.empty() || !sim_values) return;
  double dt = sim_dt;
  if (run_payoff.any_policy) add_policy(record, when, dt);
  if (run_payoff.calibration_count > 0) {
    // The errors ahead are measured before this step's data correct anything.
    if (record && when != 'F' && prediction_error_files_open()) write_prediction_errors();
    add_calibration(record, double(sim_values[0]), dt);
  }
}
