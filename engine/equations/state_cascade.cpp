// Material (135) and information (145) cascades of order n: n stages, each a
// first-order delay of a stage time delay / n, integrated with the run's
// time step.
#include <algorithm>

#include "engine/equations/state_internal.h"
#include "engine/foundation/report.h"

namespace {

// Maps the stages of a started cascade onto fewer stages by the overlap of
// the old intervals of the delay with the new ones: contents are split and
// summed, values averaged.
void remap_stages(function_state* r, int32_t from, int32_t to, bool material) {
  std::vector<double> old(static_cast<size_t>(from)), now(static_cast<size_t>(to), 0.0);
  for (int32_t k = 0; k < from; ++k) old[size_t(k)] = r->queue[size_t(k)].value;
  for (int32_t j = 0; j < to; ++j) {
    double lo = double(j) / to, hi = double(j + 1) / to;
    for (int32_t k = 0; k < from; ++k) {
      double overlap = std::min(hi, double(k + 1) / from) - std::max(lo, double(k) / from);
      if (overlap <= 0) continue;
      now[size_t(j)] += old[size_t(k)] * overlap * (material ? from : to);
    }
  }
  for (int32_t j = 0; j < to; ++j) r->queue[size_t(j)].value = float(now[size_t(j)]);
}

}  // namespace

double cascade_advance(function_state* r, double x, double delay) {
  const bool material = r->code == 135;
  const double dt = sim_dt;
  int32_t n = std::max<int32_t>(1, r->length);
  double tau = delay / n;
  if (tau < dt) {
    int32_t reduced = int32_t(std::max<int64_t>(1, state_trunc(delay / dt, 1, n)));
    if (reduced < n) {
      report_numbered(LEVEL_WARNING, MSG_ORDER_REDUCED, state_variable_name(r->slot).c_str(), reduced);
      if (r->started) remap_stages(r, n, reduced, material);
      n = reduced;
      r->length = int16_t(n);
    }
    tau = delay / n;
  }
  std::vector<double> s(static_cast<size_t>(n));
  if (!r->started) {
    for (double& stage : s) stage = material ? double(r->b) * tau : double(r->b);
    r->started = 1;
  } else {
    for (int32_t k = 0; k < n; ++k) s[size_t(k)] = r->queue[size_t(k)].value;
  }
  const double out = r->c;
  for (int32_t k = n - 1; k >= 1; --k) {
    if (material && k == n - 1)
      s[size_t(k)] += (s[size_t(k - 1)] / tau - out) * dt;
    else
      s[size_t(k)] += (s[size_t(k - 1)] - s[size_t(k)]) * dt / tau;
  }
  if (material)
    s[0] += (n == 1 ? x - out : x - s[0] / tau) * dt;
  else
    s[0] += (x - s[0]) * dt / tau;
  for (int32_t k = 0; k < n; ++k) r->queue[size_t(k)].value = float(s[size_t(k)]);
  r->c = float(material ? double(r->queue[size_t(n - 1)].value) / tau : double(r->queue[size_t(n - 1)].value));
  return r->c;
}
