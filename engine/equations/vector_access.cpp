// Element access by a computed index and the shift register.
#include <cmath>

#include "engine/equations/sim_state.h"
#include "engine/equations/vector_builtins.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"

double vector_element_at(const vector_arg& v, double i) {
  double k = i < 0 ? -std::floor(-i + 0.5) : std::floor(i + 0.5);
  // A NaN or an index far outside any variable lies outside this one too.
  if (std::isfinite(k) && std::fabs(k) < 2e9 && v.fits(int64_t(k), int64_t(k) + 1))
    return double(v.first[int64_t(k)]);
  report_numbered(LEVEL_ERROR, MSG_VECTOR_ELEMENT_OUTSIDE, builtin_current_variable().c_str(), double(sim_time));
  return double(na_value());
}

double shift_vector_on_condition(const vector_arg& v, double c, double n, double accumulate, double input) {
  // Only the step between two time steps moves the register: the integration
  // step and the initial values may evaluate the equation more than once.
  if (run_phase != 6 || c == 0) return 0;
  double rounded = std::trunc(n + 0.5);
  if (!(std::fabs(rounded) < 2e9)) rounded = 0;
  int64_t count = int64_t(rounded);
  check_vector_argument(v, 0, count);
  if (count < 1) return 0;
  float* e = v.first;
  float out = e[count - 1];
  for (int64_t k = count - 1; k > 0; --k) e[k] = e[k - 1];
  e[0] = float(input);
  if (accumulate == 0) return double(out);
  e[count - 1] = e[count - 1] + out;
  return 0;
}
