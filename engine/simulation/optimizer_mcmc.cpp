// MCMC and annealing: a population of Markov chains samples the parameter
// space with differential-evolution proposals and a Metropolis acceptance
// rule, optionally under an annealing temperature, and writes every sample
// and its convergence diagnostics to MCMC.tab and MCMC.dat. Run in
// sensitivity-search mode it samples around the optimum and records the
// range of values whose payoff stays within the target.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/equations/random_distributions.h"
#include "engine/equations/random_streams.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/optimizer.h"

namespace {

enum {
  MSG_START_FAULTED = 870,
  MSG_NO_JITTER = 2677,
  MSG_PROPOSAL_STUCK = 2678,
  MSG_NO_CHAIN_START = 2679,
  MSG_TEMPERATURE = 2680,
  MSG_PAYOFF_PSRF = 2681,
  MSG_PARAMETER_DIAGNOSTICS = 2682,
};
constexpr int MINIMUM_CHAINS = 10;
constexpr int START_FAULTS = 10;
constexpr int STUCK_ATTEMPTS = 10;
constexpr int JITTER_ATTEMPTS = 11;
// Used both as the upper limit of the ordinary jump factor and as the factor of the occasional
// long jump. Being close to 1, it can carry a chain from one mode to another when the two sampled
// chains sit in different modes.
constexpr double LONG_JUMP = 0.98;
// Caps the exponent in the acceptance rule, so a worse proposal that did not fault keeps a
// probability of at least exp(-30).
constexpr double DELTA_LIMIT = 30;

using vec = std::vector<double>;

double uniform() { return random_uniform(RANDOM_OPTIMIZER, 0, 1, 0); }
double uniform_signed() { return random_uniform(RANDOM_OPTIMIZER, -1, 1, 0); }
double normal() { return random_normal(RANDOM_OPTIMIZER, -6, 6, 0, 1, 0); }
bool stopped() { return optimiser_state.stop_code != 0; }

struct point {
  vec x;
  double f = 0;     // the searched value (in a sensitivity search, the distance to the target)
  double raw = 0;   // what evaluate_payoff gave (the negative payoff)
  bool fault = false;
};

struct chain {
  point current, proposal;
  int32_t accepted = 0, rejected = 0;
  // The initial rate does not last: a chain's first record is its accepted start, whose divisor of
  // 1 sets the rate to 1.
  double rate = 0.234;
  vec running_mean, running_square, mean, variance;  // n parameters, then f
  std::vector<size_t> neighbours;
};

// low and high mean nothing until any is set.
struct range_record {
  bool any = false;
  double low = 0, high = 0;
};

struct sampler {
  size_t n = 0, m = 0;
  double gamma = 0, additive = 0, crossover = 0, mce = 0;
  size_t neighbours = 0;
  double temperature = 1;
  std::vector<chain> chains;
  point best;
  bool has_best = false;
  std::vector<range_record> ranges;
  FILE* tab = nullptr;
  FILE* dat = nullptr;
  // Borrowed from the caller and not closed here, unlike tab and dat, which the destructor closes
  // on every return path.
  FILE* report = nullptr;

  ~sampler() {
    if (tab) std::fclose(tab);
    if (dat) std::fclose(dat);
  }

  // A reference into the shared run state, so mcmc_search can reset the counter by assignment. It
  // also serves as the time axis of MCMC.dat.
  int32_t& evaluations() { return optimiser_state.start_number; }
  bool sensitivity() const { return optimiser_state.sensitivity_search; }
  double target() const { return optimiser_state.target; }
  // A sensitivity search keeps points by payoff alone, while an ordinary run discards everything
  // before mcb evaluations as burn-in.
  bool sampled(const point& p) { return sensitivity() ? p.raw < target() : evaluations() >= optimizer_settings.mcb; }

  void write_sample(const point& p) {
    const int N = evaluations();
    if (dat) {
      for (size_t j = 0; j < n; ++j) std::fprintf(dat, "%s\n%d %lg\n", opt_parameters[j].name.c_str(), N, p.x[j]);
      std::fprintf(dat, "Payoff\n%d ", N);
      if (p.fault) std::fputs("NA\n", dat);
      else std::fprintf(dat, "%lg\n", p.f);
    }
    if (tab) {
      for (double v : p.x) std::fprintf(tab, "%12g\t", v);
      if (p.fault) std::fputs("NA\t\n", tab);
      else std::fprintf(tab, "%20g\t\n", p.f);
    }
  }
  void write_series(const point& p, const char* prefix) {
    if (!dat) return;
    const int N = evaluations();
    for (size_t j = 0; j < n; ++j) std::fprintf(dat, "%s%s\n%d %g\n", prefix, opt_parameters[j].name.c_str(), N, p.x[j]);
    std::fprintf(dat, "%s%s\n%d %g\n", prefix, "Payoff", N, p.f);
  }
  void write_value(const std::string& name, double value) {
    if (dat) std::fprintf(dat, "%s\n%d %g\n", name.c_str(), evaluations(), value);
  }

  // Measures a point; false when it faulted.
  bool evaluate(point& p, bool with_ranges) {
    for (size_t j = 0; j < n; ++j) {
      // The point is clamped in place, so what is later recorded or accepted is the point within
      // the bounds, not the raw proposal.
      clamp_parameter_value(opt_parameters[j], &p.x[j]);
      *opt_parameters[j].slot = float(p.x[j]);
    }
    p.raw = evaluate_payoff(nullptr);
    p.f = sensitivity() ? std::fabs(p.raw - target()) : p.raw;
    p.fault = optimiser_state.fault;
    // Faulted points are counted too, so they use up the evaluation limit and advance the time
    // axis.
    ++evaluations();
    if (p.fault) {
      // The value of a faulted point is not a number to compare; callers go by the return value or
      // the fault flag.
      p.f = p.raw = double(na_value());
      return false;
    }
    // A tie also replaces the best point, so the latest of equal points is kept and an improvement
    // of 0 is written.
    if (!has_best || best.f - p.f >= 0) {
      const double decrease = has_best ? best.f - p.f : 0;
      best = p;
      has_best = true;
      write_value("Best_payoff", best.f);
      write_value("Improvement", decrease);
      for (size_t j = 0; j < n; ++j) write_value("Best_point_" + opt_parameters[j].name, p.x[j]);
    }
    if (with_ranges && sensitivity() && p.raw <= target())
      for (size_t j = 0; j < n; ++j) {
        range_record& r = ranges[j];
        if (!r.any || p.x[j] < r.low) r.low = p.x[j];
        if (!r.any || p.x[j] > r.high) r.high = p.x[j];
        r.any = true;
      }
    return true;
  }

  // Updates the rate and the moving statistics from c.current. The caller must therefore install
  // an accepted proposal first; after a rejection the unchanged point is counted once more.
  void record_sample(chain& c, bool accepted) {
    if (accepted) {
      ++c.accepted;
      c.rate += (1 - c.rate) / std::max(c.accepted, 1);
    } else {
      ++c.rejected;
      c.rate += (0 - c.rate) / std::max(c.accepted, 1);
    }
    // The averages forget old samples: at 10 accepted points the weight is 5, so a new value moves
    // the mean by a fifth of the difference. Up to 3 accepted points the weight is 1 and the mean
    // is simply the latest value.
    const double w = double(std::max(c.accepted / 2, 1));
    for (size_t j = 0; j <= n; ++j) {
      const double v = j < n ? c.current.x[j] : c.current.f;
      c.running_mean[j] += (v - c.running_mean[j]) / w;
      c.running_square[j] += (v * v - c.running_square[j]) / w;
      c.mean[j] = c.running_mean[j];
      const double a = double(c.accepted);
      // Mean square less squared mean, with the a / (a - 1) sample correction. Below two accepted
      // points that factor would divide by zero, so the variance is 0.
      c.variance[j] = c.accepted < 2 ? 0 : (c.running_square[j] - c.mean[j] * c.mean[j]) * a / (a - 1);
    }
  }

  // A point near `from`; the recorded values when nothing moves.
  vec jitter(const vec& from) {
    vec y = from;
    for (int attempt = 0; attempt < JITTER_ATTEMPTS; ++attempt) {
      bool moved = false;
      for (size_t j = 0; j < n; ++j) {
        const opt_parameter& p = opt_parameters[j];
        double v = from[j];
        if (p.step_kind == 'D') {
          const double u = uniform_signed();
          // The draw lies in -1 to 1, so a discrete parameter moves with probability 1/n, by one
          // step up or down. With 4 discrete parameters that is one move per attempt on average.
          if (std::fabs(u) < 1.0 / double(n)) v += u > 0 ? p.min_step : -p.min_step;
        } else {
          // Dividing by the root of n keeps the overall length of the move from growing with the
          // number of parameters.
          v += normal() * p.min_step / std::sqrt(double(n));
        }
        clamp_parameter_value(p, &v);
        y[j] = v;
        // Compared after clamping, because a bound or the rounding to a discrete step can cancel
        // the move; the attempt is then repeated.
        if (v != from[j]) moved = true;
      }
      if (moved) return y;
    }
    report_numbered(LEVEL_WARNING, MSG_NO_JITTER);
    for (size_t j = 0; j < n; ++j) y[j] = opt_parameters[j].value;
    return y;
  }

  // Draws until the chain differs from both arguments. Passing k twice excludes only chain k
  // itself, which is how the first of a pair is drawn.
  size_t other_chain(size_t k, size_t not_this) {
    const chain& c = chains[k];
    for (;;) {
      size_t r;
      if (neighbours == 0) {
        r = std::min(size_t(uniform() * double(m)), m - 1);
      } else {
        r = c.neighbours[std::min(size_t(uniform() * double(c.neighbours.size())), c.neighbours.size() - 1)];
      }
      if (r != k && r != not_this) return r;
    }
  }

  // Builds the proposal from the differences between pairs of other chains, so the size and
  // direction of the jumps follow the present spread of the population. Only c.proposal.x is set;
  // evaluate fills in the rest.
  void propose(size_t k) {
    const optimizer_settings_t& s = optimizer_settings;
    chain& c = chains[k];
    const double gamma_k = uniform() < s.mcj ? LONG_JUMP : gamma;
    for (int attempt = 0;; ++attempt) {
      // After 11 attempts in which nothing moved, for instance because the sampled chains
      // coincide, a small random move around the current point is used instead.
      if (attempt > STUCK_ATTEMPTS) {
        report_numbered(LEVEL_WARNING, MSG_PROPOSAL_STUCK, int(k));
        c.proposal.x = jitter(c.current.x);
        return;
      }
      vec jump(n, 0.0);
      for (int pair = 0; pair < std::max(s.mcu, 1); ++pair) {
        const size_t r1 = other_chain(k, k);
        const size_t r2 = other_chain(k, r1);
        for (size_t j = 0; j < n; ++j) {
          const opt_parameter& p = opt_parameters[j];
          double step = (chains[r1].current.x[j] - chains[r2].current.x[j]) * gamma_k * std::exp(mce * normal());
          // The random part is added for the first pair only, so it does not grow with the number
          // of pairs.
          if (pair == 0) step += (0.5 * p.min_step + additive) * normal();
          if (p.step_kind == 'D' && step != 0 && p.min_step > 0) {
            const double v = std::fabs(step / p.min_step);
            if (uniform() < v - std::floor(v)) step += step > 0 ? p.min_step : -p.min_step;
          }
          jump[j] += step;
        }
      }
      c.proposal.x = c.current.x;
      bool moved = false;
      for (size_t j = 0; j < n; ++j) {
        // Each coordinate takes its jump with probability crossover and otherwise keeps its
        // current value. With 10 parameters and 0.3, about three move at a time.
        if (uniform() >= crossover) continue;
        double v = c.current.x[j] + jump[j];
        clamp_parameter_value(opt_parameters[j], &v);
        c.proposal.x[j] = v;
        // A proposal equal to the current point would spend an evaluation on nothing, so it leads
        // to another attempt.
        if (v != c.current.x[j]) moved = true;
      }
      if (moved) return;
    }
  }

  // Gives the temperature for the coming sweep, never below mcf. A schedule number other than 1, 2
  // or 3 leaves the temperature t as it is, apart from that floor.
  double annealing(double t, int32_t k) {
    const optimizer_settings_t& s = optimizer_settings;
    double r = t;
    switch (s.mcs) {
      case 1: {
        const double l = std::log(double(evaluations()));
        // Logarithmic cooling: mct = 10 at 1000 evaluations gives 10 / 6.91, about 1.45. While the
        // logarithm is below 1, dividing would raise the temperature above mct.
        r = l >= 1 ? s.mct / l : s.mct;
        break;
      }
      // Geometric cooling: mct = 10 and mcc = 0.9 give 8.1 at k = 2. A factor of 1 or more is
      // taken as 1, so the temperature then stays at mct.
      case 2: r = s.mct * std::pow(s.mcc < 1 ? s.mcc : 1.0, double(k)); break;
      // Linear cooling: the sign of mcc is ignored, so the temperature can only fall, and the
      // floor below stops it from turning negative when mcf is not negative.
      case 3: r = s.mct - std::fabs(s.mcc) * double(k); break;
      default: break;
    }
    return std::max(r, s.mcf);
  }

  void rebuild_neighbours() {
    vec spread(n, 1.0);
    for (size_t j = 0; j < n; ++j) {
      double low = chains[0].current.x[j], high = low;
      for (const chain& c : chains) {
        low = std::min(low, c.current.x[j]);
        high = std::max(high, c.current.x[j]);
      }
      // Distances are measured relative to the spread of each parameter, so units do not matter. A
      // parameter on which all chains agree keeps a spread of 1, which avoids dividing by zero.
      if (high - low > 0) spread[j] = high - low;
    }
    for (size_t a = 0; a < m; ++a) {
      std::vector<std::pair<double, size_t>> by_distance;
      for (size_t b = 0; b < m; ++b) {
        double d = 0;
        for (size_t j = 0; j < n; ++j) {
          const double q = (chains[a].current.x[j] - chains[b].current.x[j]) / spread[j];
          d += q * q;
        }
        // A distance of zero leaves out the chain itself and any chain at the same point, since
        // their difference would give no jump.
        if (d > 0) by_distance.push_back({d, b});
      }
      // The stable sort keeps equally distant chains in index order, so the lists do not depend on
      // how the sort breaks ties.
      std::stable_sort(by_distance.begin(), by_distance.end(),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
      std::vector<size_t>& list = chains[a].neighbours;
      list.clear();
      for (size_t i = 0; i < by_distance.size() && list.size() < neighbours; ++i) list.push_back(by_distance[i].second);
      // When too many chains coincide, the list is filled up with random other chains, possibly
      // repeated.
      while (list.size() < neighbours) {
        const size_t r = std::min(size_t(uniform() * double(m)), m - 1);
        if (r != a) list.push_back(r);
      }
    }
  }

  // The potential scale reduction of one quantity (a parameter, or n for
  // the payoff), and the figures it comes from.
  struct spread_figures {
    // A psrf of -1 means that the factor could not be formed.
    double mean = 0, between = 0, within = 0, psrf = -1;
  };
  // Compares the variance between the chain means with the mean variance within the chains. Values
  // near 1 suggest that the chains sample the same distribution, larger ones that they have not
  // mixed yet.
  spread_figures figures(size_t j) {
    spread_figures r;
    const double M = double(m);
    double low = chains[0].variance[j], high = low;
    for (const chain& c : chains) {
      r.mean += c.mean[j] / M;
      r.within += c.variance[j] / M;
      low = std::min(low, c.variance[j]);
      high = std::max(high, c.variance[j]);
    }
    for (const chain& c : chains) r.between += (c.mean[j] - r.mean) * (c.mean[j] - r.mean);
    r.between /= M - 1;
    // Without any variance inside the chains, or with exactly equal variances in all of them, the
    // ratio is not formed and -1 is reported.
    if (high - low <= 0 || r.within <= 0) return r;
    const double samples = std::max(2.0, double(evaluations()) / M);
    // With 10 chains, 100 samples each, within = 4 and between = 1 this is 0.99 * 4 + 1.1 * 1 =
    // 5.06, and the factor is the root of 5.06 / 4, about 1.12.
    const double pooled = (samples - 1) / samples * r.within + (M + 1) / M * r.between;
    r.psrf = std::sqrt(pooled / r.within);
    return r;
  }

  void diagnostics() {
    const optimizer_settings_t& s = optimizer_settings;
    if (m > 3) {
      std::vector<double> values;
      for (const chain& c : chains) values.push_back(c.current.f);
      std::sort(values.begin(), values.end());
      // Quartiles are taken by index without interpolation: with 10 chains these are the sorted
      // values 2, 7 and 5.
      const double q1 = values[m / 4], q3 = values[3 * m / 4], median = values[m / 2];
      const double limit = (s.mcr == 0 ? 3 : s.mcr) * std::fabs(q3 - q1);
      for (size_t k = 0; k < m; ++k) {
        chain& c = chains[k];
        // For a normal distribution the interquartile range is about 1.35 standard deviations, so
        // mcr counts standard deviations. With mcr = 0 and a range of 2.7 the limit is 3 * 2.7 /
        // 1.35 = 6.
        if (!(std::fabs(c.current.f - median) > limit / 1.35)) continue;
        // Past burn-in, outliers are only reported: moving a chain by hand then would disturb the
        // distribution being sampled.
        if (s.mcr == 0 || evaluations() >= s.mcb) {
          if (dat) std::fprintf(dat, "Chain_%d_is_outlier\n%d %g\n", int(k), evaluations(), c.current.f);
          report_message(LEVEL_WARNING, "Chain %d is outlier with payoff %g", int(k), c.current.f);
        } else {
          if (dat) std::fprintf(dat, "Chain_%d_outlier_reinitialized\n%d %g\n", int(k), evaluations(), c.current.f);
          report_message(LEVEL_WARNING, "Chain %d reinitialized from outlier payoff %g", int(k), c.current.f);
          size_t other = k;
          while (other == k) other = std::min(size_t(uniform() * double(m)), m - 1);
          // The new point is measured: its value must belong to it.
          point fresh;
          fresh.x = jitter(chains[other].current.x);
          // If the new point faults, the chain stays at its outlying point. The measurement counts
          // as an evaluation, so the times written afterwards are later.
          if (evaluate(fresh, false)) c.current = fresh;
          if (stopped()) return;
        }
      }
    }
    double rate = 0;
    for (const chain& c : chains) rate += c.rate / double(m);
    write_value("Mean_acceptance_rate", rate);
    auto quantity = [&](size_t j, const std::string& name) {
      const spread_figures r = figures(j);
      write_value("Mean_across_chains_" + name, r.mean);
      write_value("Var_across_chains_" + name, r.between);
      write_value("PSRF_" + name, r.psrf);
      if (j == n) report_numbered(LEVEL_PLAIN, MSG_PAYOFF_PSRF, int(evaluations()), r.psrf);
      else report_numbered(LEVEL_PLAIN, MSG_PARAMETER_DIAGNOSTICS, int(evaluations()), name.c_str());
      for (size_t k = 0; k < m; ++k)
        if (dat) std::fprintf(dat, "%s_%d_%s\n%d %g\n", "Time_mean_chain", int(k), name.c_str(), evaluations(),
                              chains[k].mean[j]);
      for (size_t k = 0; k < m; ++k)
        if (dat) std::fprintf(dat, "%s_%d_%s\n%d %g\n", "Time_var_chain", int(k), name.c_str(), evaluations(),
                              chains[k].variance[j]);
    };
    // Index n selects the payoff, which is stored after the n parameters in each of the statistics
    // vectors.
    quantity(n, "Payoff");
    for (size_t j = 0; j < n; ++j) quantity(j, opt_parameters[j].name);
  }

  // Leaves the model at the outcome of the search. Every way out of mcmc_search after the first
  // evaluation goes through here, so the slots do not stay at the last proposal.
  double finish() {
    if (report && sensitivity()) {
      std::fprintf(report, "%30s %20s\t%-20s\t%-20s\n\n", "PARAMETER", "", "MIN", "MAX");
      for (size_t j = 0; j < n; ++j) {
        const range_record& r = ranges[j];
        std::fprintf(report, "%30s=%-20g\t%-20g\t", opt_parameters[j].name.c_str(), opt_parameters[j].value,
                     r.any ? r.low : opt_parameters[j].value);
        std::fprintf(report, "%-20g\n", r.any ? r.high : opt_parameters[j].value);
      }
    }
    // With stop code 2, or when no point ever succeeded, the parameters go back to their recorded
    // values.
    if (optimiser_state.stop_code == 2 || !has_best) {
      for (const opt_parameter& p : opt_parameters) *p.slot = float(p.value);
    } else {
      // A copy is measured because evaluate clamps its argument and may assign it to best.
      point last = best;
      const int32_t code = optimiser_state.stop_code;
      optimiser_state.stop_code = 0;  // the best point is measured once more
      if (!evaluate(last, false)) best.f = double(na_value());
      // The earlier stop code is put back unless the last measurement raised one of its own.
      if (optimiser_state.stop_code == 0) optimiser_state.stop_code = code;
    }
    return has_best ? best.f : double(na_value());
  }
};

}  // namespace

double mcmc_search(FILE* report) {
  optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  sampler z;
  z.report = report;
  z.n = opt_parameters.size();
  if (z.n == 0) return double(na_value());
  const double n = double(z.n);
  // At least 10 chains: mcn = 5 gives 10 chains for one parameter and 15 for three. The product is
  // formed in 64 bits so that large settings do not overflow.
  z.m = size_t(std::max<int64_t>(MINIMUM_CHAINS, int64_t(s.mcn) * int64_t(z.n)));
  // 2.38 over the root of 2n is the usual jump factor for differential-evolution chains. With mcg
  // = 1, 8 parameters give 0.595, while 2 would give 1.19 and are held at 0.98.
  z.gamma = std::min(LONG_JUMP, 2.38 * s.mcg / std::sqrt(2 * n));
  z.additive = s.mcd / std::sqrt(n);
  // A crossover of 0 would never move a coordinate, so it is raised to at least 1/n, one
  // coordinate on average. The corrected value is also stored back in the settings.
  s.mcx = std::min(1.0, std::max(1.0 / n, s.mcx));
  z.crossover = s.mcx;
  z.mce = std::min(s.mce, 10.0);
  // A difference needs two other chains and only m - 1 exist; a setting outside that range gives
  // 0, which means drawing from the whole population.
  z.neighbours = s.mck >= 2 && size_t(s.mck) <= z.m - 1 ? size_t(s.mck) : 0;
  z.temperature = s.mct;
  z.ranges.assign(z.n, range_record{});
  z.evaluations() = 0;
  st.simulation_count = 0;
  st.stop_code = 0;
  z.tab = open_run_file_for_write("MCMC.tab");
  z.dat = open_run_file_for_write("MCMC.dat");
  if (z.tab) {
    for (const opt_parameter& p : opt_parameters) std::fprintf(z.tab, "%s\t", p.name.c_str());
    std::fputs("PAYOFF\t\n", z.tab);
  }
  z.chains.resize(z.m);
  for (chain& c : z.chains) {
    c.running_mean.assign(z.n + 1, 0.0);
    c.running_square.assign(z.n + 1, 0.0);
    c.mean.assign(z.n + 1, 0.0);
    c.variance.assign(z.n + 1, 0.0);
  }
  vec first(z.n);
  for (size_t j = 0; j < z.n; ++j)
    first[j] = st.sensitivity_search ? double(*opt_parameters[j].slot) : opt_parameters[j].value;
  // set_working_steps reads sca, so it is set first. The call fills min_step, on which both jitter
  // and propose depend, and so must come before any chain is placed.
  s.sca = 1.0;
  set_working_steps(first);

  // A start counts as an accepted sample, so each chain begins with accepted = 1 and its
  // statistics at its own first point.
  auto take_start = [&](chain& c) {
    z.record_sample(c, true);
    if (z.sampled(c.current)) z.write_sample(c.current);
    else z.write_series(c.current, "Initial_");
  };
  // Chain 0 is measured first, since the other chains may be scattered around it; if it faults,
  // there is nothing to build on and the search ends.
  chain& zero = z.chains[0];
  zero.current.x = first;
  if (!z.evaluate(zero.current, false)) {
    report_point(message_text(MSG_START_FAULTED), zero.current.x.data(), nullptr, -zero.current.raw, false);
    z.finish();
    return double(na_value());
  }
  take_start(zero);
  for (size_t k = 1; k < z.m && !stopped(); ++k) {
    chain& c = z.chains[k];
    // The count restarts here, so the limit on faulted starts applies to each chain separately.
    st.fault_count = 0;
    for (;;) {
      if (s.mci < 1) {
        c.current.x.assign(z.n, 0.0);
        random_start_point(c.current.x);
      } else {
        c.current.x = z.jitter(zero.current.x);
      }
      if (z.evaluate(c.current, false) || stopped()) break;
      if (st.fault_count > START_FAULTS) {
        report_numbered(LEVEL_WARNING, MSG_NO_CHAIN_START);
        z.finish();
        return double(na_value());
      }
    }
    take_start(c);
  }

  // An mcl of 0 means no limit. It is also tested between chains, so the last sweep may end
  // partway through the population.
  auto limit_reached = [&] { return s.mcl > 0 && z.evaluations() >= s.mcl; };
  while (!stopped() && !limit_reached()) {
    if (s.mcs != 0) {
      // The temperature changes once per sweep, so all chains of a sweep share it. The starts are
      // subtracted, which makes k = 0 on the first sweep if none had to be repeated.
      z.temperature = z.annealing(z.temperature, z.evaluations() - int32_t(z.m));
      report_numbered(LEVEL_PLAIN, MSG_TEMPERATURE, z.temperature);
      z.write_value("Annealing_temperature", z.temperature);
    }
    for (size_t k = 0; k < z.m && !stopped() && !limit_reached(); ++k) {
      chain& c = z.chains[k];
      z.propose(k);
      z.evaluate(c.proposal, z.evaluations() >= s.mcb);
      if (stopped()) break;
      // A faulted proposal keeps probability 0 and is therefore always rejected.
      double p = 0;
      if (!c.proposal.fault) {
        if (c.proposal.f <= c.current.f) {
          p = 1;
        } else if (s.mcp == 0) {
          // The Metropolis rule: a proposal worse by 2 at temperature 4 is accepted with
          // probability exp(-0.5), about 0.61.
          p = std::exp(-std::min((c.proposal.f - c.current.f) / z.temperature, DELTA_LIMIT));
        } else if (c.current.f != 0) {
          // Here the payoff itself is the likelihood and both values are its negative: a proposal
          // at -0.2 against a current -0.4 is accepted with probability 0.5.
          p = c.proposal.f / c.current.f;
        }
        // A likelihood of 0 at the current point: only a proposal that is
        // not worse is taken, and there is nothing to divide by.
      }
      if (uniform() < p) {
        c.current = c.proposal;
        z.record_sample(c, true);
        if (z.sampled(c.current)) z.write_sample(c.current);
      } else {
        z.record_sample(c, false);
        z.write_series(c.proposal, "Rejected_");
        // A rejection repeats the current point as a sample; leaving these repeats out would give
        // too little weight to points where the chain lingers. With mcq set they go to MCMC.dat
        // only, under their own prefix.
        if (z.sampled(c.current)) {
          if (s.mcq == 0) z.write_sample(c.current);
          else z.write_series(c.current, "Repeat_");
        }
      }
      if (z.dat) std::fprintf(z.dat, "%s_%d\n%d %g\n", "Acceptance_rate_chain", int(k), z.evaluations(), c.rate);
    }
    if (z.neighbours != 0) z.rebuild_neighbours();
    const int32_t N = z.evaluations();
    // The count is looked at only after a sweep, so it must be a multiple of 100 just then: 15
    // chains with no extra evaluations report every 300. A limit or a stop also brings a final
    // report.
    if ((N >= 100 && N % 100 == 0) || limit_reached() || stopped()) z.diagnostics();
  }
  return z.finish();
}
