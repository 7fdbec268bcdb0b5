// The genetic search: a population of parameter points evolves over
// generations by removing weak members, choosing parents by fitness,
// blending their values and mutating the result. Every new member is
// measured with evaluate_payoff, so the best point is booked as for any
// search.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/equations/random_streams.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/optimizer.h"
#include "engine/foundation/ui_questions.h"

namespace {

constexpr int PARENT_TRIES = 1000;

struct member {
  std::vector<double> values;
  double payoff = 0;  // single precision
  double fitness = 0;
};

double draw() { return random_draw(RANDOM_OPTIMIZER, 0); }
bool stopped() { return optimiser_state.stop_code != 0; }

struct population {
  std::vector<member> members;
  std::vector<size_t> order;  // the members by position
  double floor = 0;
  size_t survivors_minimum = 2;
  double copy_threshold = 0;
  int32_t generation = 1;
  double rank = 1.0;

  member& at(size_t position) { return members[order[position]]; }

  // Shell sort by payoff, lowest first; an entry moves back only past
  // entries of strictly higher payoff.
  void sort() {
    const size_t count = order.size();
    for (size_t gap = count / 2; gap > 0; gap /= 2)
      for (size_t i = gap; i < count; ++i) {
        const size_t moving = order[i];
        size_t j = i;
        while (j >= gap && members[order[j - gap]].payoff > members[moving].payoff) {
          order[j] = order[j - gap];
          j -= gap;
        }
        order[j] = moving;
      }
  }
  // Moves the member at `position` behind the live members.
  void retire(size_t position, size_t live) {
    const size_t moving = order[position];
    for (size_t k = position; k + 1 < live; ++k) order[k] = order[k + 1];
    order[live - 1] = moving;
  }

  void measure(member& m) {
    for (size_t j = 0; j < m.values.size(); ++j) *opt_parameters[j].slot = float(m.values[j]);
    m.payoff = double(float(-evaluate_payoff(nullptr)));
  }

  size_t choose_parent(size_t survivors) {
    const double u = draw();
    size_t k = 0;
    for (int tries = 0; tries < PARENT_TRIES; ++tries) {
      const double index = draw() * double(survivors) - 0.001;
      k = index > 0 ? std::min(size_t(index), survivors - 1) : 0;
      if (u <= at(k).fitness) break;
    }
    return order[k];
  }

  void make_child(member& c, const member& p1, const member& p2) {
    const optimizer_settings_t& s = optimizer_settings;
    const size_t n = c.values.size();
    for (size_t j = 0; j < n; ++j) {
      const double u = draw();
      if (u < s.poa) {
        const double v = draw();
        c.values[j] = double(float((1 - v) * p2.values[j] + v * p1.values[j]));
      } else {
        c.values[j] = u <= copy_threshold ? p2.values[j] : p1.values[j];
      }
    }
    c.fitness = (p1.fitness + p2.fitness) / 2;
    for (size_t j = 0; j < n; ++j) {
      const opt_parameter& p = opt_parameters[j];
      if (float(draw()) >= float(s.pom)) continue;
      const double v = double(float(draw()));
      double target;
      if (p.has_low && p.has_high) target = p.low + (p.high - p.low) * v;
      else if (p.has_low) target = p.low + 1 / (1 - v);
      else if (p.has_high) target = p.high - 1 / (1 - v);
      else if (v < 0.5) target = 2 - 1 / (0.5 - v);
      else if (v > 0.5) target = 1 / (v - 0.5) - 2;
      else target = 0;  // the mapping's middle, where both of its halves meet
      const double w = draw();
      c.values[j] = double(float((1 - w * s.bom) * c.values[j] + target * w * s.bom));
    }
    measure(c);
  }

  void next_generation() {
    const optimizer_settings_t& s = optimizer_settings;
    const size_t count = order.size();
    size_t live = count;
    sort();
    if (floor < at(0).payoff) floor = at(0).payoff;
    const double best = at(count - 1).payoff;
    while (floor > at(0).payoff) {
      if (live == survivors_minimum) {
        floor = at(0).payoff;
        break;
      }
      retire(0, live--);
    }
    const double range = best - floor;
    for (size_t i = 0; i < live;) {
      member& m = at(i);
      double removal = s.xpd;
      if (range != 0) {
        rank = (m.payoff - floor) / range;
        if (generation >= 2) rank = s.wtp * m.fitness + (1 - s.wtp) * rank;
        removal = (1 - rank) * s.xpd + rank * s.npd;
      }
      const bool stays = i == live - 1 || live <= survivors_minimum || draw() >= removal;
      if (stays) {
        m.fitness = double(float(rank));
        ++i;
      } else {
        retire(i, live--);
      }
    }
    const size_t survivors = live;
    for (size_t position = survivors; position < count && !stopped(); ++position) {
      const size_t first = choose_parent(survivors);
      const size_t second = choose_parent(survivors);
      make_child(at(position), members[first], members[second]);
    }
  }
};

}  // namespace

double genetic_search(double) {
  const optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  const size_t n = opt_parameters.size();
  if (n < 2) {
    report_message(LEVEL_ERROR, "Can't do meaningful GA search on 1 parameter");
    // No search was made: the optimization fails, with no final run that
    // would pass for its result.
    st.stop_code = 2;
    return double(na_value());
  }
  const size_t size = size_t(std::max(s.pop, 2));
  population pop;
  progress_status(-1, "Setting up the population");
  pop.copy_threshold = double(float(s.poa) + (1.0f - float(s.poa)) / 2.0f);
  pop.survivors_minimum = std::max<size_t>(2, size_t(std::max(0.0, double(size) * s.msf)));
  pop.floor = double(na_value());
  pop.members.resize(size);
  for (size_t k = 0; k < size; ++k) {
    pop.members[k].values.assign(n, 0.0);
    pop.order.push_back(k);
  }
  // Member 0 is the start point, measured like every other member: the
  // payoff of whatever ran before the search says nothing about it.
  for (size_t j = 0; j < n; ++j) pop.members[0].values[j] = double(*opt_parameters[j].slot);
  pop.measure(pop.members[0]);
  if (stopped()) return double(na_value());
  st.start_number = 1;
  for (size_t k = 1; k < size; ++k) {
    random_start_point(pop.members[k].values);
    pop.measure(pop.members[k]);
    if (stopped()) return double(na_value());
  }
  for (pop.generation = 1; pop.generation < s.mxg; ++pop.generation) {
    progress_status(-3, "Generation %d/%d", int(pop.generation), int(s.mxg));
    progress_status(-2, "Best payoff so far %lg", st.best_payoff);
    pop.next_generation();
    if (stopped()) break;
  }
  return st.best_payoff;
}
