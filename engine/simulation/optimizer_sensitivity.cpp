// The payoff sensitivity after a search: how far each parameter may move
// before the payoff falls to a target, the payoff change for a percentage
// change of each parameter or of every constant of the model, or an MCMC
// sample around the best point. The results go to sensitive.tab and, for
// every constant, sortsens.tab ordered by the size of the change.
#include <cmath>
#include <cstdio>
#include <list>
#include <string>

#include "engine/equations/render_names.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/simulation/optimizer.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/ui_questions.h"

namespace {

// Measures how strongly the payoff reacts to the parameters or constants and writes the answer as
// tables. payoff_sensitivity picks the analysis from the sen setting, turns the listings and
// traces off meanwhile and puts the slots back on the best point at the end. The limit search
// works on the negated payoff that evaluate_payoff returns, where larger is worse, while the
// percentage tables take the plain payoff from payoff_here. Code that evaluates has to test
// stopped() before it trusts the number, since a stopped evaluation yields no payoff.
enum {
  MSG_ANALYSIS = 855,
  MSG_AROUND = 856,
  MSG_LIMITS = 857,
  MSG_PERCENT = 858,
  MSG_NOT_OPENED = 869,
  MSG_ALL_CONSTANTS = 890,
  MSG_SORTED = 891,
  MSG_LARGEST_FIRST = 892,
  MSG_SORTED_NOT_OPENED = 893,
  MSG_ZERO_BEST = 2672,
  MSG_COLUMNS = 2673,
  MSG_MARKS = 2674,
};
constexpr double CLOSE_ENOUGH = 0.001;
constexpr double SAME_OFFSET = 1e-6;

bool stopped() { return optimiser_state.stop_code != 0; }

// The payoff at the point in the slots (NA after a fault).
double payoff_here() {
  // The return value is negated, and it is 0 after a stop, so the payoff is read from the state
  // instead.
  evaluate_payoff(nullptr);
  return optimiser_state.payoff_value;
}

void set_slot(const opt_parameter& p, double value) {
  // A kind D parameter takes the nearest multiple of its step, so nearby offsets can measure the
  // same point.
  if (p.step_kind == 'D' && p.step > 0) value = round_half_away(value / p.step) * p.step;
  *p.slot = float(value);
}

// Searches outward from the best value for the offset at which the negated payoff reaches target.
// It keeps a bracket: inner is an offset still within the target, outer one that is beyond it.
struct limit_search {
  FILE* report;
  double target;
  bool last_down = false;  // the last limit refined lay on a downward side
  double last_offset = 0;

  // The negative payoff at x + offset.
  double measure(const opt_parameter& p, double x, double offset) {
    set_slot(p, x + offset);
    return evaluate_payoff(nullptr);
  }
  bool beyond(double f) const { return f >= target; }

  // One side of one parameter; false when a stop code ended the analysis.
  bool side(const opt_parameter& p, double x, bool down) {
    const bool has_bound = down ? p.has_low : p.has_high;
    const double bound = down ? p.low : p.high;
    // A value already on its bound has no room to move. The star marks a limit that the payoff did
    // not set.
    if (has_bound && (down ? x <= bound : x >= bound)) {
      std::fprintf(report, "%12.6g *", x);
      return true;
    }
    double first;
    if (down) first = double(float(x == 0 ? -1.0 : -std::fabs(x)));
    else if (last_down) first = last_offset;
    else first = double(float(x == 0 ? 1.0 : std::fabs(x)));
    const double largest = has_bound ? bound - x : 1000 * first;
    double offset = first;
    bool have_inner = false;
    double inner = 0, inner_f = 0, outer = 0, outer_f = 0;
    for (;;) {
      // Doubling is cut at the largest offset. With x at 4, a first step of 4 and a high bound of
      // 10, the offsets tried are 4 and 6, the points 8 and 10. Without a bound the search gives
      // up at 1000 times the first step.
      if (std::fabs(offset) > std::fabs(largest)) offset = largest;
      const double f = measure(p, x, offset);
      if (stopped()) return false;
      if (beyond(f)) {
        outer = offset;
        outer_f = f;
        break;
      }
      if (offset == largest) {
        std::fprintf(report, "%12.6g *", x + offset);
        return true;
      }
      have_inner = true;
      inner = offset;
      inner_f = f;
      offset *= 2;
    }
    // The very first step was already beyond the target, so it is halved until a point within the
    // target gives the inner end.
    if (!have_inner) {
      double trial = outer;
      for (;;) {
        trial /= 2;
        const double f = measure(p, x, trial);
        if (stopped()) return false;
        if (!beyond(f)) {
          inner = trial;
          inner_f = f;
          break;
        }
        if (std::fabs(trial) < SAME_OFFSET) {  // the limit lies at x itself
          inner = trial;
          inner_f = target;
          break;
        }
      }
    }
    double f = outer_f;
    while (std::fabs(f - target) > CLOSE_ENOUGH && std::fabs(outer - inner) > SAME_OFFSET) {
      // Interpolates between the ends: with 10 at inner offset 2, 20 at outer offset 4 and a
      // target of 12, r is 0.2 and the next offset 2.4. Holding r between 0.1 and 0.9 makes the
      // bracket shrink by at least a tenth per trial. Equal payoffs would divide by zero, hence
      // the 0.5.
      double r = outer_f != inner_f ? (target - inner_f) / (outer_f - inner_f) : 0.5;
      r = std::min(0.9, std::max(0.1, r));
      const double tried = inner + (outer - inner) * r;
      f = measure(p, x, tried);
      if (stopped()) return false;
      if (beyond(f)) {
        outer = tried;
        outer_f = f;
      } else {
        inner = tried;
        inner_f = f;
      }
      offset = tried;
    }
    // The bracket closed without the payoff coming near the target, as happens at a jump. The
    // outer end is then reported, the nearest offset found to reach the target.
    if (std::fabs(f - target) > CLOSE_ENOUGH) offset = outer;
    last_down = down;
    last_offset = std::fabs(offset);
    std::fprintf(report, "%12.6g ", x + offset);
    return true;
  }
};

// While sensitivity_search is set, record_evaluation does not book these trial points as the best
// one.
void payoff_limit_ranges(FILE* report) {
  optimizer_run_state& st = optimiser_state;
  st.sensitivity_search = true;
  limit_search search{report, st.target};
  for (const opt_parameter& p : opt_parameters) {
    const double x = p.value;
    bool going = search.side(p, x, true);
    if (going) {
      std::fprintf(report, "<= %s = %12.6g <= ", p.name.c_str(), x);
      going = search.side(p, x, false);
    }
    std::fputs("\n", report);
    *p.slot = float(x);
    if (!going) break;
  }
  st.sensitivity_search = false;
}

// The two test values of a value changed by the fraction p.
void test_values(double v, double p, double* low, double* high) {
  // A percentage of a value near zero would hardly move it, so p then serves as an absolute
  // change: 0 with p at 0.1 gives -0.1 and 0.1.
  if (std::fabs(v) >= 1e-5) {
    *low = v * (1 - p);
    *high = v * (1 + p);
    // For a negative value the larger factor gives the lower number: -200 with p at 0.1 gives -180
    // and -220, which are swapped.
    if (v < 0) std::swap(*low, *high);
  } else {
    *low = v - p;
    *high = v + p;
  }
}

void parameter_percent_table(FILE* report) {
  optimizer_run_state& st = optimiser_state;
  const double a = optimizer_settings.sen_amount, p = a / 100;
  const double b = st.best_payoff;
  std::fputs(format_text(message_text(MSG_PERCENT), a, p).c_str(), report);
  std::fputs(message_text(MSG_COLUMNS), report);
  std::fputs(message_text(MSG_MARKS), report);
  std::fprintf(report, "%30s %20s\t%-20g\t%-19g\n\n", "PARAMETER", "", -p, p);
  st.sensitivity_search = true;
  for (const opt_parameter& q : opt_parameters) {
    double v = double(*q.slot);
    const bool discrete = q.step_kind == 'D' && q.step > 0;
    if (discrete) v = round_half_away(v / q.step) * q.step;
    double low, high;
    test_values(v, p, &low, &high);
    if (discrete) {
      low = round_half_away(low / q.step) * q.step;
      high = round_half_away(high / q.step) * q.step;
      // Rounding can bring a test value back to v, which would show no change. With a step of 5
      // and v at 10, both 9 and 11 round to 10 and are moved on to 5 and 15.
      if (low == v) low -= q.step;
      if (high == v) high += q.step;
      std::fputs("#", report);
    }
    if (q.has_high && high > q.high) {
      high = q.high;
      std::fputs("+", report);
    }
    if (q.has_low && low < q.low) {
      low = q.low;
      std::fputs("-", report);
    }
    *q.slot = float(low);
    const double at_low = payoff_here();
    if (stopped()) break;
    std::fprintf(report, "%30s=%-20g\t%-20g\t", q.name.c_str(), v, at_low - b);
    *q.slot = float(high);
    const double at_high = payoff_here();
    std::fprintf(report, "%-20g\n", at_high - b);
    *q.slot = float(v);
    if (stopped()) break;
  }
  st.sensitivity_search = false;
}

struct constant_change {
  std::string name;
  double value = 0;
  float low_change = 0, high_change = 0;
  float magnitude = 0;
};

std::string change_text(float change) {
  return is_na(change) ? format_text("%-20s", "NA") : format_text("%-20g", double(change));
}

void write_change_row(FILE* f, const constant_change& c) {
  std::fprintf(f, "%30s=%s\t%s\t%s\n", c.name.c_str(), format_text("%-20g", c.value).c_str(),
               change_text(c.low_change).c_str(), change_text(c.high_change).c_str());
}

// The constants of the running model, other than the four that control the
// time.
std::vector<int32_t> model_constant_slots() {
  std::vector<int32_t> slots;
  // Without a model, its values and a phase of at least 4 the list is empty, and the table gets
  // its headings alone.
  if (!sim_model || !sim_values || run_phase < 4) return slots;
  const std::vector<uint8_t>& kinds = model_parts_of(sim_model)->slot_kinds;
  const sim_fixed_slot_set& fixed = sim_fixed_slots;
  for (int32_t slot = 0; slot < sim_slot_count && size_t(slot) < kinds.size(); ++slot) {
    if (kinds[size_t(slot)] != KIND_CONSTANT) continue;
    if (slot == fixed.final_time || slot == fixed.initial_time || slot == fixed.saveper || slot == fixed.time_step)
      continue;
    slots.push_back(slot);
  }
  return slots;
}

void all_constants_table(FILE* report) {
  optimizer_run_state& st = optimiser_state;
  const double a = optimizer_settings.sen_amount, p = a / 100;
  const double b = st.best_payoff;
  const std::string a_text = format_text("%lg", a), p_text = format_text("%lg", p);
  std::fputs(format_text(message_text(MSG_ALL_CONSTANTS), a_text.c_str(), p_text.c_str()).c_str(), report);
  std::fprintf(report, "%30s %20s\t-%-19s\t%-19s\n\n", "PARAMETER", "", p_text.c_str(), p_text.c_str());
  // A stop left from the search would otherwise end the loop at the first constant.
  st.stop_code = 0;
  std::list<constant_change> sorted;
  // One parameter stands for the constant being changed, so that the
  // evaluations list and trace it as usual.
  for (int32_t slot : model_constant_slots()) {
    constant_change c;
    c.name = value_offset_name(sim_model, slot);
    float* value = sim_values + slot;
    c.value = double(*value);
    double low, high;
    test_values(c.value, p, &low, &high);
    auto change_at = [&](double v) {
      *value = float(v);
      const double payoff = payoff_here();
      // A faulted run has no payoff to compare, so NA is passed on instead of a difference.
      return is_na(float(payoff)) ? na_value() : float(payoff - b);
    };
    c.low_change = change_at(low);
    if (stopped()) break;
    c.high_change = change_at(high);
    *value = float(c.value);
    if (stopped()) break;
    auto size = [](float change) { return is_na(change) ? 0.0f : std::fabs(change); };
    // An NA change counts as 0 here, so a constant whose two runs both failed sorts among those
    // without effect.
    c.magnitude = std::max(size(c.low_change), size(c.high_change));
    write_change_row(report, c);
    std::fflush(report);
    // Keeps the list in falling order as it grows: with 5 and 3 present, 4 goes between them, and
    // a new 3 goes before the old one.
    auto at = sorted.begin();
    while (at != sorted.end() && at->magnitude > c.magnitude) ++at;
    sorted.insert(at, c);
  }
  FILE* f = open_run_file_for_write("sortsens.tab");
  if (!f) {
    report_numbered(LEVEL_ERROR, MSG_SORTED_NOT_OPENED, run_file_name("sortsens.tab").c_str());
    return;
  }
  std::fputs(format_text(message_text(MSG_SORTED), a_text.c_str(), p_text.c_str()).c_str(), f);
  std::fputs(message_text(MSG_LARGEST_FIRST), f);
  std::fprintf(f, "%30s %20s\t-%-19s\t%-19s\n\n", "PARAMETER", "", p_text.c_str(), p_text.c_str());
  for (const constant_change& c : sorted) write_change_row(f, c);
  std::fclose(f);
}

}  // namespace

void payoff_sensitivity() {
  optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  progress_status(-1, "%s", message_text(MSG_ANALYSIS));
  // The settings are shared with the rest of the run, so their old values are kept here and put
  // back below.
  const int32_t out = s.out, tra = s.tra;
  s.out = 0;
  s.tra = 0;
  const double a = s.sen_amount, b = st.best_payoff;
  FILE* f = std::fopen(run_file_name("sensitive.tab").c_str(), "w");
  if (!f) {
    report_numbered(LEVEL_ERROR, MSG_NOT_OPENED, run_file_name("sensitive.tab").c_str());
  } else {
    std::fputs(format_text(message_text(MSG_AROUND), double(float(b))).c_str(), f);
    switch (s.sen) {
      case SEN_PAYOFF_VALUE:
        std::fputs(message_text(MSG_LIMITS), f);
        // With a best payoff of -100 and a at 4 the target is 104, reached when the payoff falls
        // to -104.
        st.target = -b + a;
        std::fprintf(f, ":SENSITIVITY = PAYOFF_VALUE = %lg\n", a);
        payoff_limit_ranges(f);
        break;
      case SEN_PAYOFF_PERCENT:
        std::fputs(message_text(MSG_LIMITS), f);
        st.target = -b;
        if (st.target == 0) {
          st.target = a / 100;
          std::fputs(format_text(message_text(MSG_ZERO_BEST), double(float(st.target))).c_str(), f);
        } else {
          // The factor depends on the sign so that the target is worse than the best in both
          // cases. At 4 percent a payoff of -100 gives the target 104, and a payoff of 50 gives
          // -48, that is a payoff of 48.
          st.target *= st.target >= 0 ? 1 + a / 100 : 1 - a / 100;
        }
        std::fprintf(f, ":SENSITIVITY = PAYOFF_PERCENT = %lg\n", a);
        payoff_limit_ranges(f);
        break;
      case SEN_PAYOFF_MCMC:
        st.target = -b + a;
        std::fprintf(f, ":SENSITIVITY = PAYOFF_MCMC = %lg\n", a);
        st.sensitivity_search = true;
        mcmc_search(f);
        st.sensitivity_search = false;
        break;
      case SEN_PARAMETER_PERCENT:
        std::fprintf(f, ":SENSITIVITY = PARAMETER_PERCENT = %lg\n", a);
        parameter_percent_table(f);
        break;
      case SEN_ALL_CONSTANTS:
        std::fprintf(f, ":SENSITIVITY = ALL_CONSTANTS = %lg\n", a);
        all_constants_table(f);
        break;
      default: break;
    }
    std::fclose(f);
  }
  s.out = out;
  s.tra = tra;
  st.sensitivity_search = false;
  // An analysis that was stopped can leave a trial value in a slot, so the best point is written
  // back here.
  for (const opt_parameter& p : opt_parameters) *p.slot = float(p.value);
}
