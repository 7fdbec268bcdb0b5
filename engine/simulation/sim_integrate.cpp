// The integration step and the fixed-step methods.
#include "engine/simulation/sim_integrate.h"

#include <cmath>
#include <immintrin.h>

#include "engine/equations/function_state.h"
#include "engine/equations/interpreter.h"
#include "engine/equations/random_streams.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/cpu_features.h"
#include "engine/foundation/report.h"
#include "engine/simulation/data_variables.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_integrate_buffers.h"
#include "engine/simulation/sim_time_loop.h"

namespace {

constexpr const char* METHOD_NAMES[] = {"Euler", "RK4 Auto", "Difference", "RK2 Fixed", "RK2 Auto", "RK4 Fixed"};

// The level updates below go two levels an instruction in double lanes
// (SSE2) or, where the processor has AVX2, four: each lane is the same
// widening, product, sum and rounding as the one-by-one loop, so the values
// are equal bit for bit (no fused multiply-add is enabled, so none is
// formed). Each returns the first slot it left to the one-by-one loop.
bool wide_levels() {
  static const bool avx2 = cpu_has_avx2();
  return avx2 && strip_wide_lanes;
}

[[gnu::target("avx2")]] int32_t advance_wide(float* value, const float* rate, const float* base, double h,
                                             int32_t i, bool* finite) {
  const __m256d hh = _mm256_set1_pd(h);
  // Eight levels an iteration, the finiteness summed in two chains.
  __m128 sum = _mm_setzero_ps(), other = _mm_setzero_ps();
  for (; i + 8 <= sim_level_count; i += 8) {
    const __m256d r = _mm256_cvtps_pd(_mm_loadu_ps(rate + i)), b = _mm256_cvtps_pd(_mm_loadu_ps(base + i));
    const __m256d r2 = _mm256_cvtps_pd(_mm_loadu_ps(rate + i + 4)), b2 = _mm256_cvtps_pd(_mm_loadu_ps(base + i + 4));
    const __m128 v = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(hh, r), b));
    const __m128 v2 = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(hh, r2), b2));
    _mm_storeu_ps(value + i, v);
    _mm_storeu_ps(value + i + 4, v2);
    sum = _mm_add_ps(sum, _mm_sub_ps(v, v));
    other = _mm_add_ps(other, _mm_sub_ps(v2, v2));
  }
  if (i + 4 <= sim_level_count) {
    const __m256d r = _mm256_cvtps_pd(_mm_loadu_ps(rate + i)), b = _mm256_cvtps_pd(_mm_loadu_ps(base + i));
    const __m128 v = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(hh, r), b));
    _mm_storeu_ps(value + i, v);
    sum = _mm_add_ps(sum, _mm_sub_ps(v, v));
    i += 4;
  }
  sum = _mm_add_ps(sum, other);
  *finite = _mm_movemask_ps(_mm_cmpeq_ps(sum, _mm_setzero_ps())) == 0xF;
  return i;
}

// value = factor * rate + base over the integrated slots from `first`, in
// double and rounded once to float. True when every value it wrote is
// finite (on the fast path tested as they are written, x - x as
// levels_finite below tests them).
inline bool advance(float* value, const float* rate, const float* base, float factor, int32_t first) {
  const double h = factor;
  int32_t i = first;
  bool finite = true;
  if (fast_segment_runs && wide_levels()) {
    i = advance_wide(value, rate, base, h, i, &finite);
  } else if (fast_segment_runs) {
    const __m128d hh = _mm_set1_pd(h);
    __m128 sum = _mm_setzero_ps();
    for (; i + 4 <= sim_level_count; i += 4) {
      const __m128 r = _mm_loadu_ps(rate + i), b = _mm_loadu_ps(base + i);
      const __m128d low = _mm_add_pd(_mm_mul_pd(hh, _mm_cvtps_pd(r)), _mm_cvtps_pd(b));
      const __m128d high = _mm_add_pd(_mm_mul_pd(hh, _mm_cvtps_pd(_mm_movehl_ps(r, r))),
                                      _mm_cvtps_pd(_mm_movehl_ps(b, b)));
      const __m128 v = _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
      _mm_storeu_ps(value + i, v);
      sum = _mm_add_ps(sum, _mm_sub_ps(v, v));
    }
    finite = _mm_movemask_ps(_mm_cmpeq_ps(sum, _mm_setzero_ps())) == 0xF;
  }
  for (; i < sim_level_count; ++i) {
    value[i] = static_cast<float>(h * rate[i] + base[i]);
    finite &= bool(std::isfinite(value[i]));
  }
  return finite;
}

// The fast path's two double lanes of four floats.
struct double_lanes {
  __m128d low, high;
};
inline double_lanes widen(const float* p) {
  const __m128 v = _mm_loadu_ps(p);
  return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))};
}
inline void round_into(float* p, double_lanes v) {
  _mm_storeu_ps(p, _mm_movelh_ps(_mm_cvtpd_ps(v.low), _mm_cvtpd_ps(v.high)));
}

[[gnu::target("avx2")]] int32_t add_level_sums_wide(float* to, const float* from) {
  int32_t i = 0;
  for (; i + 4 <= sim_level_count; i += 4)
    _mm_storeu_ps(to + i, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(to + i)),
                                                        _mm256_cvtps_pd(_mm_loadu_ps(from + i)))));
  return i;
}

// to += from in double, rounded once, over the integrated slots.
void add_level_sums(float* to, const float* from) {
  int32_t i = 0;
  if (fast_segment_runs && wide_levels())
    i = add_level_sums_wide(to, from);
  else if (fast_segment_runs)
    for (; i + 4 <= sim_level_count; i += 4) {
      const double_lanes a = widen(to + i), b = widen(from + i);
      round_into(to + i, {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)});
    }
  for (; i < sim_level_count; ++i) to[i] = static_cast<float>(double(to[i]) + from[i]);
}

[[gnu::target("avx2"), gnu::always_inline]] inline __m256d widen_four(const float* p) {
  return _mm256_cvtps_pd(_mm_loadu_ps(p));
}

[[gnu::target("avx2")]] int32_t combine_rk4_wide(float* v, const integration_buffers& b, const float* rate,
                                                 double h) {
  const __m256d hh = _mm256_set1_pd(h), two = _mm256_set1_pd(2.0);
  int32_t i = 1;
  for (; i + 4 <= sim_level_count; i += 4) {
    const __m256d sum =
        _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(two, widen_four(b.k + i)), widen_four(b.k1 + i)), widen_four(rate + i));
    _mm_storeu_ps(v + i, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(hh, sum), widen_four(b.y0 + i))));
  }
  return i;
}

// The fourth-order step's result from slot 1: y0 + h/6 (2 k + k1 + rate).
void combine_rk4(float* v, const integration_buffers& b, const float* rate, float h6) {
  const double h = h6;
  int32_t i = 1;
  if (fast_segment_runs && wide_levels()) {
    i = combine_rk4_wide(v, b, rate, h);
  } else if (fast_segment_runs) {
    const __m128d hh = _mm_set1_pd(h), two = _mm_set1_pd(2.0);
    for (; i + 4 <= sim_level_count; i += 4) {
      const double_lanes k = widen(b.k + i), k1 = widen(b.k1 + i), r = widen(rate + i), y0 = widen(b.y0 + i);
      const __m128d low = _mm_add_pd(
          _mm_mul_pd(hh, _mm_add_pd(_mm_add_pd(_mm_mul_pd(two, k.low), k1.low), r.low)), y0.low);
      const __m128d high = _mm_add_pd(
          _mm_mul_pd(hh, _mm_add_pd(_mm_add_pd(_mm_mul_pd(two, k.high), k1.high), r.high)), y0.high);
      round_into(v + i, {low, high});
    }
  }
  for (; i < sim_level_count; ++i)
    v[i] = static_cast<float>(h * (2.0 * b.k[i] + b.k1[i] + rate[i]) + b.y0[i]);
}

[[gnu::target("avx2")]] bool levels_finite_wide(const float* v, int32_t* i) {
  __m256 sum = _mm256_setzero_ps();
  int32_t k = 0;
  for (; k + 8 <= sim_level_count; k += 8) {
    const __m256 a = _mm256_loadu_ps(v + k);
    sum = _mm256_add_ps(sum, _mm256_sub_ps(a, a));
  }
  *i = k;
  return _mm256_movemask_ps(_mm256_cmp_ps(sum, _mm256_setzero_ps(), _CMP_EQ_OQ)) == 0xFF;
}

// True when every level is finite, several at a time on the fast path: x - x
// is +0 for a finite x and NaN otherwise, and a NaN stays in the sum.
bool levels_finite(const float* v) {
  int32_t i = 0;
  if (fast_segment_runs && wide_levels()) {
    if (!levels_finite_wide(v, &i)) return false;
  } else if (fast_segment_runs) {
    __m128 sum = _mm_setzero_ps();
    for (; i + 4 <= sim_level_count; i += 4) {
      const __m128 a = _mm_loadu_ps(v + i);
      sum = _mm_add_ps(sum, _mm_sub_ps(a, a));
    }
    if (_mm_movemask_ps(_mm_cmpeq_ps(sum, _mm_setzero_ps())) != 0xF) return false;
  }
  for (; i < sim_level_count; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

}  // namespace

const char* integration_method_name(int method) {
  return method >= 0 && method < 6 ? METHOD_NAMES[method] : nullptr;
}

void evaluate_intermediate() {
  current_slot = 1;
  restore_random_states();
  exec_comp_tstep();
  exec_comp_aux();
  exec_comp_rate();
  current_slot = 0;
}

void euler_step() { advance(sim_values, sim_rates, sim_values, sim_dt, 0); }

namespace {

// Euler's step, and whether every level it left is finite (the advance
// covers them all, Time's slot included).
bool euler_step_finite() { return advance(sim_values, sim_rates, sim_values, sim_dt, 0); }

}  // namespace

void rk2_fixed_step() {
  integration_buffers& b = integration_buffers_for(1);
  const float h = sim_dt;
  const float h2 = static_cast<float>(double(h) * 0.5);
  copy_levels(b.y0, sim_values);
  advance(sim_values, sim_rates, b.y0, h2, 0);
  evaluate_intermediate();
  advance(sim_values, sim_rates, b.y0, h, 1);
  sim_values[0] = static_cast<float>(double(h) + b.y0[0]);
}

void rk4_fixed_step() {
  integration_buffers& b = integration_buffers_for(3);
  const float h = sim_dt;
  const float h2 = static_cast<float>(double(h) * 0.5);
  const float h6 = static_cast<float>(double(h) / 6);
  float* v = sim_values;
  const float* rate = sim_rates;
  copy_levels(b.y0, v);
  copy_levels(b.k1, rate);
  advance(v, b.k1, b.y0, h2, 0);
  evaluate_intermediate();
  copy_levels(b.k, rate);
  advance(v, b.k, b.y0, h2, 0);
  evaluate_intermediate();
  add_level_sums(b.k, rate);
  advance(v, rate, b.y0, h, 0);
  evaluate_intermediate();
  combine_rk4(v, b, rate, h6);
  v[0] = static_cast<float>(double(h) + b.y0[0]);
}

int integrate_step(char kind) {
  exec_comp_rate();
  if (!(sim_values[sim_fixed_slots.time_step] > 0)) {
    report_numbered(LEVEL_ERROR, MSG_TIME_STEP_NOT_POSITIVE);
    current_slot = 0;
    sim_fpe_handler();
  }
  run_phase = 7;
  current_slot = 0;
  bool finite = false;
  switch (integration_method) {
    case METHOD_RK4_AUTO: rk4_auto_step(); break;
    case METHOD_RK2_FIXED: rk2_fixed_step(); break;
    case METHOD_RK2_AUTO: rk2_auto_step(); break;
    case METHOD_RK4_FIXED: rk4_fixed_step(); break;
    default: finite = euler_step_finite(); break;
  }
  // (Euler's advance tested its levels as it wrote them.)
  if (!finite && !levels_finite(sim_values))
    for (int32_t i = 0; i < sim_level_count; ++i)
      if (!std::isfinite(sim_values[i])) sim_fpe_handler();
  // Time is counted in steps rather than summed, so that no rounding of the
  // methods or of repeated additions accumulates in it.
  ++sim_step_count;
  sim_values[0] = sim_counted_time(sim_step_count);
  sim_set_clock(sim_values[0], sim_dt);
  run_phase = 6;
  current_slot = 1;
  apply_function_states();
  int r = 0;
  if (integration_method == METHOD_DIFFERENCE && kind == 'R' && sim_saveper != 0 && sim_next_save < sim_time_hi)
    r = save_step(0);
  update_data_values();
  // Saved with every method: the state before the time's draws is what a
  // game's next interval and a run resumed from this one start from.
  save_random_states();
  exec_comp_tstep();
  float step = sim_values[sim_fixed_slots.time_step];
  if (step != sim_dt) {
    sim_set_clock(sim_time, step);
    sim_restart_step_count(sim_time);
  }
  exec_comp_aux();
  return r;
}
