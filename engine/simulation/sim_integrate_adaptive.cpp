// The adaptive methods: step doubling of the midpoint method (RK2 Auto) and
// of the classical method (RK4 Auto). Each substep is made once whole and
// once as two halves; where the two disagree beyond the tolerances the
// substeps are halved and the substep is made again, down to 256 substeps per
// step (or a quarter substep of 1e-05). After a step that needed no
// refinement the next step tries half as many substeps.
#include <cmath>

#include "engine/equations/interpreter.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/simulation/sim_fault.h"
#include "engine/simulation/sim_integrate.h"
#include "engine/simulation/sim_integrate_buffers.h"

int32_t adaptive_substeps = 0;
float adaptive_absolute_tolerance = 0.001f;
float adaptive_relative_tolerance = 0.001f;

namespace {

constexpr float DEFAULT_TOLERANCE = 0.001f;
constexpr int32_t MOST_SUBSTEPS = 256;
constexpr float SMALLEST_QUARTER = 1e-05f;

integration_buffers run_buffers;
int allocated_count = 0;

float tolerance_value(const char* name) {
  int32_t v = symtab_lookup(sim_model, name);
  if (v <= 0 || !model_valid_index(sim_model, v)) return DEFAULT_TOLERANCE;
  uint32_t slot = var_record(sim_model, v)[VR_SLOT];
  if (int32_t(slot) >= sim_slot_count) return DEFAULT_TOLERANCE;
  return sim_values[slot];
}

void start_adaptive_run() {
  if (adaptive_substeps > 0) return;
  adaptive_substeps = 1;
  adaptive_absolute_tolerance = tolerance_value("ABSOLUTE TOLERANCE");
  adaptive_relative_tolerance = tolerance_value("RELATIVE TOLERANCE");
}

inline void advance(float* value, const float* rate, const float* base, float factor) {
  const double h = factor;
  for (int32_t i = 0; i < sim_level_count; ++i) value[i] = static_cast<float>(h * rate[i] + base[i]);
}

// The first level whose two estimates disagree beyond the tolerances.
bool estimates_differ(const float* fine, const float* whole, int32_t substeps) {
  for (int32_t i = 1; i < sim_level_count; ++i) {
    double e = std::fabs((double(fine[i]) - whole[i]) * substeps);
    if (e > adaptive_absolute_tolerance && e > std::fabs(double(fine[i])) * adaptive_relative_tolerance) return true;
  }
  return false;
}

struct substep_sizes {
  float hs, hh, hq, hs6, hh6;
};

substep_sizes sizes_for(int32_t substeps) {
  substep_sizes s;
  s.hs = static_cast<float>(double(sim_dt) / substeps);
  s.hh = static_cast<float>(double(s.hs) * 0.5);
  s.hq = static_cast<float>(double(s.hs) * 0.25);
  s.hs6 = static_cast<float>(double(s.hs) / 6);
  s.hh6 = static_cast<float>(double(s.hh) / 6);
  return s;
}

// One midpoint substep made whole (into yf) and as two halves (left in the
// value vector).
void rk2_substep(integration_buffers& b, const substep_sizes& s) {
  float* v = sim_values;
  const float* rate = sim_rates;
  advance(v, b.k1, b.y0, s.hh);
  evaluate_intermediate();
  advance(b.yf, rate, b.y0, s.hs);
  advance(v, b.k1, b.y0, s.hq);
  evaluate_intermediate();
  advance(b.ym, rate, b.y0, s.hh);
  copy_levels(v, b.ym);
  evaluate_intermediate();
  advance(v, rate, b.ym, s.hq);
  evaluate_intermediate();
  advance(v, rate, b.ym, s.hh);
}

// value = h6 * (2K + first + rate) + base over the integrated slots.
void rk4_combine(float* to, const float* k, const float* first, const float* base, float h6) {
  const double h = h6;
  for (int32_t i = 0; i < sim_level_count; ++i)
    to[i] = static_cast<float>(h * (2.0 * k[i] + first[i] + sim_rates[i]) + base[i]);
}

// Three stages of the classical method from `base` with first rates `first`
// and step `h` (half `half`), leaving the rates of the last stage.
void rk4_stages(integration_buffers& b, const float* base, const float* first, float half, float h) {
  float* v = sim_values;
  advance(v, first, base, half);
  evaluate_intermediate();
  copy_levels(b.k, sim_rates);
  advance(v, b.k, base, half);
  evaluate_intermediate();
  add_levels(b.k, sim_rates);
  advance(v, sim_rates, base, h);
  evaluate_intermediate();
}

void rk4_substep(integration_buffers& b, std::vector<float>& km, const substep_sizes& s) {
  float* v = sim_values;
  rk4_stages(b, b.y0, b.k1, s.hh, s.hs);
  rk4_combine(b.yf, b.k, b.k1, b.y0, s.hs6);
  rk4_stages(b, b.y0, b.k1, s.hq, s.hh);
  rk4_combine(b.ym, b.k, b.k1, b.y0, s.hh6);
  copy_levels(v, b.ym);
  evaluate_intermediate();
  copy_levels(km.data(), sim_rates);
  rk4_stages(b, b.ym, km.data(), s.hq, s.hh);
  rk4_combine(v, b.k, km.data(), b.ym, s.hh6);
}

template <class Substep>
void adaptive_step(integration_buffers& b, Substep substep) {
  start_adaptive_run();
  substep_sizes s = sizes_for(adaptive_substeps);
  const float t0 = sim_values[0];
  copy_levels(b.y0, sim_values);
  copy_levels(b.k1, sim_rates);
  bool refined = false, gave_up = false;
  for (int32_t k = 0; k < adaptive_substeps; ++k) {
    substep(s);
    bool accept = gave_up || !estimates_differ(sim_values, b.yf, adaptive_substeps);
    if (!accept) {
      adaptive_substeps *= 2;
      s = sizes_for(adaptive_substeps);
      refined = true;
      if (s.hq < SMALLEST_QUARTER || adaptive_substeps > MOST_SUBSTEPS) {
        report_numbered(LEVEL_ERROR, MSG_ACCURACY_NOT_REACHED, double(sim_values[0]));
        adaptive_substeps /= 2;
        s = sizes_for(adaptive_substeps);
        gave_up = true;
        accept = true;
      } else {
        // The same substep is made again, from y0 with the rates there, as
        // the first of two finer ones.
        k = 2 * k - 1;
      }
    }
    if (accept) {
      copy_levels(b.y0, sim_values);
      evaluate_intermediate();
      copy_levels(b.k1, sim_rates);
    }
  }
  if (!refined && adaptive_substeps > 1) adaptive_substeps /= 2;
  sim_values[0] = static_cast<float>(double(sim_dt) + t0);
}

}  // namespace

integration_buffers& integration_buffers_for(int count) {
  if (allocated_count < count || !run_buffers.y0) {
    size_t n = size_t(sim_level_count > 0 ? sim_level_count : 1);
    run_buffers.storage.assign(n * 5, 0.0f);
    float* base = run_buffers.storage.data();
    run_buffers.y0 = base;
    run_buffers.k1 = base + n;
    run_buffers.k = base + 2 * n;
    run_buffers.yf = base + 3 * n;
    run_buffers.ym = base + 4 * n;
    allocated_count = 5;
  }
  return run_buffers;
}

void free_integration_buffers() {
  run_buffers = integration_buffers{};
  allocated_count = 0;
  adaptive_substeps = 0;
  adaptive_absolute_tolerance = DEFAULT_TOLERANCE;
  adaptive_relative_tolerance = DEFAULT_TOLERANCE;
}

void rk2_auto_step() {
  integration_buffers& b = integration_buffers_for(4);
  adaptive_step(b, [&](const substep_sizes& s) { rk2_substep(b, s); });
}

void rk4_auto_step() {
  integration_buffers& b = integration_buffers_for(5);
  static std::vector<float> km;
  km.resize(size_t(sim_level_count > 0 ? sim_level_count : 1));
  adaptive_step(b, [&](const substep_sizes& s) { rk4_substep(b, km, s); });
}
