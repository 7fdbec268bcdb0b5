// Values of sensitivity parameters: draws from their distributions, the
// steps of vectors and the strata of Latin hypercube and grid sampling.
#include <algorithm>
#include <cmath>

#include "engine/equations/builtins.h"
#include "engine/equations/random_distributions.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/run_arena.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/sensitivity.h"

namespace {

// Turns sensitivity parameters into numbers. sens_argument_value reads an argument from its slot
// or its fixed number, and sens_draw_value passes these to the generator of the distribution or
// takes the next step of a vector, whose place is kept in the parameter's counter.
// build_strata_table draws a large sample that way to get n representative values, except for
// uniform and vector parameters, whose strata follow from the range alone. A lookup place outside
// the arena's table gives null here, and the draw then falls back to the minimum.
lookup_record* lookup_of(int32_t place) {
  const run_arena& a = interp_arena;
  if (place < 0 || uint32_t(place) >= a.lookup_count || !a.words) return nullptr;
  return reinterpret_cast<lookup_record*>(a.words + a.lookup_records + uint32_t(place) * LOOKUP_RECORD_WORDS);
}

double arg(const sens_param& p, int i) { return sens_argument_value(p.args[i]); }

}  // namespace

double sens_argument_value(const sens_argument& a) {
  if (!a.given) return double(na_value());
  // Slots are read at the moment of the call, so the result follows sim_values as it stands.
  if (a.slot >= 0) return a.slot < sim_slot_count && sim_values ? double(sim_values[a.slot]) : double(na_value());
  return double(a.number);
}

// The last step of a vector is the one that does not pass the maximum by
// more than a thousandth of a step, whatever the maximum's sign.
double sens_vector_limit(const sens_param& p) { return arg(p, 1) + 0.001 * arg(p, 2); }

double sens_draw_value(sens_param& p, int wrap) {
  const int f = RANDOM_SENSITIVITY;
  const double min = arg(p, 0), max = arg(p, 1), s = p.seed;
  switch (p.code) {
    case SENS_BINOMIAL: return random_binomial(f, min, max, arg(p, 2), arg(p, 3), arg(p, 4), arg(p, 5), s);
    case SENS_EXPONENTIAL: return random_exponential(f, min, max, arg(p, 2), arg(p, 3), s);
    case SENS_GAMMA: return random_gamma(f, min, max, arg(p, 2), arg(p, 3), arg(p, 4), s);
    case SENS_LOOKUP: {
      lookup_record* lookup = lookup_of(p.args[2].lookup);
      if (!lookup) return min;
      return random_lookup(f, lookup, min, max, arg(p, 3), arg(p, 4), s);
    }
    case SENS_NEGATIVE_BINOMIAL:
      return random_negative_binomial(f, min, max, arg(p, 2), arg(p, 3), arg(p, 4), arg(p, 5), s);
    case SENS_NORMAL: return random_normal(f, min, max, arg(p, 2), arg(p, 3), s);
    case SENS_POISSON: return random_poisson(f, min, max, arg(p, 2), arg(p, 3), arg(p, 4), s);
    case SENS_BETA: return random_beta(f, min, max, arg(p, 2), arg(p, 3), arg(p, 4), arg(p, 5), s);
    case SENS_TRIANGULAR: return random_triangular(f, min, max, arg(p, 2), arg(p, 3), arg(p, 4), s);
    case SENS_UNIFORM: return random_uniform(f, min, max, s);
    case SENS_WEIBULL: return random_weibull(f, min, max, arg(p, 2), arg(p, 3), arg(p, 4), s);
    case SENS_VECTOR: {
      const double step = arg(p, 2), limit = sens_vector_limit(p);
      // The counter is the index of the step to give now; -1 marks a finished vector, which starts
      // again at 0.
      const int32_t d = p.counter < 0 ? 0 : p.counter;
      double value = min + step * d;
      p.counter = d + 1;
      // With minimum 1, maximum 3 and step 1 the limit is 3.001. Wrapping gives 1, 2, 3, 1;
      // without it the counter becomes -1 along with the 3, which ends the vector's turn in
      // univariate sampling.
      if (wrap) {
        if (value > limit) {
          value = min;
          p.counter = 1;
        }
      } else if (min + step * (d + 1) > limit) {
        p.counter = -1;
      }
      return value;
    }
    default: return min;
  }
}

void build_strata_table(sens_param& p, uint32_t n) {
  p.strata.clear();
  if (n == 0) return;
  p.strata.reserve(n);
  const double min = arg(p, 0), max = arg(p, 1);
  if (p.code == SENS_UNIFORM || p.code == SENS_VECTOR) {
    // The middles of n equal parts: 0 to 10 with n = 5 gives 1, 3, 5, 7, 9.
    for (uint32_t k = 0; k < n; ++k) p.strata.push_back(float(min + (max - min) / n * (k + 0.5)));
    return;
  }
  // Empirical quantiles at (k + 0.5) / n of a sorted sample.
  const uint64_t m = n < 800 ? std::max<uint64_t>(20ull * n, 2000) : n < 8000 ? 16000 : n;
  std::vector<float> sorted;
  sorted.reserve(size_t(m));
  for (uint64_t i = 0; i < m; ++i) {
    const float v = float(sens_draw_value(p, 0));
    sorted.insert(std::lower_bound(sorted.begin(), sorted.end(), v), v);
  }
  for (uint32_t k = 0; k < n; ++k) {
    // For n = 100 the sample has 2000 values, and positions 10, 30 and so on up to 1990 are taken.
    uint64_t at = m * (2ull * k + 1) / (2ull * n);
    p.strata.push_back(sorted[size_t(std::min<uint64_t>(at, m - 1))]);
  }
}
