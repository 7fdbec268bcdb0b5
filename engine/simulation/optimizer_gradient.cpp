// Two simple searches: a descent along estimated gradients that, each time
// it settles, jumps away and is pushed off from where it settled (the
// repeller), and a walk of each parameter in turn by a slowly shrinking step.
#include <cmath>
#include <vector>

#include "engine/foundation/report.h"
#include "engine/simulation/optimizer.h"

namespace {

constexpr int ROUNDS = 5000;
constexpr int DESCENT_QUOTA = 2999;

using fvec = std::vector<float>;

// Polled after evaluations, since a run can be halted inside evaluate_payoff; what was measured
// then must not steer the search.
bool stopped() { return optimiser_state.stop_code != 0; }

void write_slots(const fvec& x) {
  for (size_t j = 0; j < x.size(); ++j) *opt_parameters[j].slot = x[j];
}

// Central differences around x; 1 when no probe improved on f0.
int getgrad(fvec& g, const fvec& x, const fvec& h, float f0) {
  // All slots start from x so that each probe differs from it in one coordinate. When a stop cuts
  // the loop short, the remaining entries of g are not refreshed, so the caller tests stopped()
  // before using g.
  write_slots(x);
  int converged = 1;
  for (size_t j = 0; j < x.size() && !stopped(); ++j) {
    float* slot = opt_parameters[j].slot;
    *slot = x[j] + h[j];
    const float up = float(evaluate_payoff(nullptr));
    if (stopped()) break;
    *slot = x[j] - h[j];
    const float down = float(evaluate_payoff(nullptr));
    *slot = x[j];
    // With up = 7, down = 3 and h = 0.5 the slope is 4 / 0.5 * 0.5 = 4.
    g[j] = (up - down) / h[j] * 0.5f;
    // Lower is better here, and the comparison is strict, so a completely flat neighbourhood also
    // counts as converged.
    if (up < f0 || down < f0) converged = 0;
  }
  return converged;
}

}  // namespace

double gradient_search() {
  const size_t n = opt_parameters.size();
  const float a = optimizer_settings.sst;
  fvec x(n), g(n, 0.0f), h(n), before(n), r(n), saved(n);
  for (size_t j = 0; j < n; ++j) {
    r[j] = *opt_parameters[j].slot;
    h[j] = float(opt_parameters[j].step);
  }
  // fr is the value at r, the repeller point. Until the descent first settles, the starting point
  // plays that part.
  float fr = float(evaluate_payoff(nullptr));
  float fb = fr, f = fr;
  int repellers = 0;
  bool repelled = false;
  // The jump away from the point where the descent settled.
  auto jump = [&]() {
    // The jump starts from the slots, not from x, so they must still hold the point just measured.
    for (size_t j = 0; j < n; ++j) {
      x[j] = *opt_parameters[j].slot + 10 * h[j];
      *opt_parameters[j].slot = x[j];
    }
    f = float(evaluate_payoff(nullptr));
    fb = std::min(fb, f);
  };
  if (!stopped()) jump();
  for (int round = 0; round < ROUNDS && !stopped(); ++round) {
    bool next_round = false;
    for (int descent = 0; !next_round;) {
      const int c = getgrad(g, x, h, f);
      if (stopped()) break;
      if (c == 1) report_message(LEVEL_PLAIN, "getgrad detects local convergence %i\n", 1);
      const float d = f - fr;
      // A logistic weight on the gradient: d = 0 gives about 0.12, d = -2 gives 0.5, and d = -10
      // gives nearly 1. The cut-offs at 100 keep the float exponential from overflowing.
      const float w = d + 2 > 100 ? 0.0f : d + 2 < -100 ? 1.0f : 1.0f / (std::exp(d + 2) + 1.0f);
      bool small = true, hit = false;
      float fraction = 1.0f;
      fvec delta(n);
      for (size_t j = 0; j < n; ++j) {
        const opt_parameter& p = opt_parameters[j];
        before[j] = x[j];
        // The push acts only while the point is no better than the repeller. A distance of 8 gives
        // 5 * 2 = 10 before scaling by a.
        const float push = d >= 0 ? 5.0f * std::cbrt(std::fabs(x[j] - r[j])) : 0.0f;
        delta[j] = (push - g[j] * w) * a;
        if (std::fabs(delta[j]) > 0.1f * float(p.step)) small = false;
        *p.slot += delta[j];
        x[j] += delta[j];
        auto bound_hit = [&](double bound) {
          hit = true;
          // The smallest fraction over all parameters wins. Going from 4 by 2 past a bound of 5
          // gives 1 - 1/2 = 0.5. A zero delta counts as a hit but cannot be divided by.
          if (delta[j] != 0) fraction = std::min(fraction, 1.0f - std::fabs((x[j] - float(bound)) / delta[j]));
        };
        if (p.has_high && x[j] >= float(p.high)) bound_hit(p.high);
        else if (p.has_low && x[j] <= float(p.low)) bound_hit(p.low);
      }
      if (fraction < 1.0f)
        for (size_t j = 0; j < n; ++j) {
          // The whole step is shortened by one fraction, which keeps its direction. It is rebuilt
          // from before because x already includes the full delta.
          x[j] = before[j] + delta[j] * fraction;
          *opt_parameters[j].slot = x[j];
        }
      const float fn = float(evaluate_payoff(nullptr));
      fb = std::min(fb, fn);
      if (stopped()) break;
      // The settled point and its value must be stored before jump() overwrites x and f.
      auto repeller = [&]() {
        report_message(LEVEL_PLAIN, "grad descent ended, repeller %i\n", ++repellers);
        saved = x;
        r = x;
        fr = fn;
        repelled = true;
        jump();
        next_round = true;
      };
      // The order matters: a converged or very small step that also touches a bound starts a new
      // round instead of ending the search.
      if (c == 1) {
        repeller();
      } else if (small) {
        report_message(LEVEL_PLAIN, "insignificant horizontal motion detected\n");
        repeller();
      } else if (hit) {
        report_message(LEVEL_PLAIN, "Search over -- hit boundary\n");
        if (repelled && fr < fn) write_slots(saved);
        // The break leaves only the inner loop; setting round to its limit ends the outer one as
        // well.
        round = ROUNDS;
        break;
      } else {
        f = fn;
        // The count restarts after each jump, so the quota applies to one descent, and its 3000th
        // step ends the whole search.
        if (++descent > DESCENT_QUOTA) {
          report_message(LEVEL_PLAIN, "Hit descent_quota. i = %i\n", descent);
          round = ROUNDS;
          break;
        }
      }
    }
  }
  if (optimizer_settings.out != 0) report_point("Maximum payoff found at:", nullptr, nullptr, -double(fb), true);
  return -double(fb);
}

// Parameters are handled once each, in order. fb carries over, so a later parameter must beat the
// best value found with the earlier ones already moved.
double coordinate_search() {
  double fb = evaluate_payoff(nullptr);
  for (opt_parameter& p : opt_parameters) {
    float last = *p.slot;
    // Steps by delta while the value falls; false when the first step did
    // not improve. The slot ends on the last improving value.
    auto attempt = [&](float delta) {
      bool improved = false;
      for (;;) {
        const float held = *p.slot;
        *p.slot = held + delta;
        const double v = evaluate_payoff(nullptr);
        // A value measured as the run was stopped is never taken as an improvement; the slot goes
        // back to the held value.
        if (!stopped() && v < fb) {
          fb = v;
          improved = true;
          continue;
        }
        *p.slot = held;
        last = held;
        return improved;
      }
    };
    float delta = 1.0f;
    while (std::fabs(delta) > 0.001f && !stopped()) {
      if (!attempt(delta) && !stopped()) {
        delta = -delta;
        // When both directions fail, the sign returns to what it was and only the shrinking below
        // changes the next try.
        if (!attempt(delta)) delta = -delta;
      }
      // Shrinking from 1 to 0.001 at this rate takes about 69,000 rounds for each parameter, each
      // with at least one evaluation.
      delta = float(delta * 0.9999);
    }
    p.value = double(last);
    if (stopped()) break;
  }
  if (optimizer_settings.out != 0) report_point("Maximum payoff found at:", nullptr, nullptr, -fb, true);
  return -fb;
}
