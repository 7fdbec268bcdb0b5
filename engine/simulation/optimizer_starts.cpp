// The starts of a Powell search: one start at the control file's values, or
// a series of start points made by a generator (random points, random points
// with a random order of directions, a refining grid, sweeps of one or all
// parameters), each measured and searched from, and written to the point
// tables.
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/equations/random_streams.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/simulation/optimizer.h"

namespace {

// Runs a parameter search from one or many start points and returns the best payoff. The main loop
// asks a generator for the next point, measures it, optionally runs the Powell passes from it, and
// writes both ends to tables. Random series keep the control file's values as start 0, while grids
// and sweeps begin at a bound. Generators write each value both to the point vector and to the
// parameter's slot, where the model run reads it, and rely on the start number being 0 on the
// first call to reset themselves.
enum {
  MSG_START_FAULTED = 870,
  MSG_SEARCH_DONE = 876,
  MSG_SUMMARY_HEAD = 2675,
  MSG_SUMMARY_ROW = 2676,
};

// Counters run from 0 to this value. Being a power of two, it halves exactly down to 1, and
// counter / 1024 is exact in a float.
constexpr int GRID_FULL = 1024;
// Stands in for a missing bound in grids and sweeps.
constexpr double FLOAT_LARGEST = 3.4028234663852886e38;

// Owns the open files and closes them when the search returns, so it must not be copied. A file
// closed earlier has to be set to null, or it would be closed twice.
struct point_tables {
  FILE* start_tab = nullptr;
  FILE* start_dat = nullptr;
  FILE* end_tab = nullptr;
  FILE* end_dat = nullptr;
  FILE* vector_dat = nullptr;
  ~point_tables() {
    for (FILE* f : {start_tab, start_dat, end_tab, end_dat, vector_dat})
      if (f) std::fclose(f);
  }
};

// Position of the grid or sweep, kept between starts by the search loop.
struct generator_state {
  std::vector<int32_t> counters;
  int32_t increment = GRID_FULL;
  int32_t vector_index = 0;
  size_t swept = 0;
};

void write_table_header(FILE* tab) {
  if (!tab) return;
  std::fputs("MESSAGE\t", tab);
  for (const opt_parameter& p : opt_parameters) std::fprintf(tab, "%s\t", p.name.c_str());
  std::fputs("PAYOFF\t\n", tab);
}

void open_point_tables(point_tables& t) {
  t.start_tab = open_run_file_for_write("startpoint.tab");
  t.start_dat = open_run_file_for_write("startpoint.dat");
  if (optimizer_settings.opt != OPT_OFF) {
    t.end_tab = open_run_file_for_write("endpoint.tab");
    t.end_dat = open_run_file_for_write("endpoint.dat");
  }
  write_table_header(t.start_tab);
  write_table_header(t.end_tab);
}

// Rows carry the current start number in the .dat form. A start whose first measurement faults
// never gets here, so those numbers can have gaps.
void write_point_tables(FILE* tab, FILE* dat, const std::vector<double>& point, double payoff) {
  const optimizer_run_state& st = optimiser_state;
  const int k = st.start_number;
  if (dat) {
    for (size_t i = 0; i < opt_parameters.size(); ++i)
      std::fprintf(dat, "%s\n%d %lg\n", opt_parameters[i].name.c_str(), k, point[i]);
    std::fprintf(dat, "Payoff\n%d ", k);
    if (st.fault) std::fputs("NA\n", dat);
    else std::fprintf(dat, "%lg\n", payoff);
  }
  if (tab) {
    std::fputs(st.fault ? "ERR\t" : st.iteration_limit ? "TOO_MANY_ITERS\t" : "OK\t", tab);
    for (double v : point) std::fprintf(tab, "%12g\t", v);
    if (st.fault) std::fputs("ERR\t\n", tab);
    else std::fprintf(tab, "%20g\t\n", payoff);
  }
}

void set_point(std::vector<double>& point, size_t i, double value) {
  // Rounding through float keeps the vector equal to what the slot can hold, so the tables show
  // the value actually simulated.
  point[i] = double(float(value));
  *opt_parameters[i].slot = float(value);
}

}  // namespace

// Start 0 returns at once, leaving the point and the direction order as they are.
void random_start_point(std::vector<double>& point) {
  const optimizer_run_state& st = optimiser_state;
  if (st.start_number == 0) return;
  const size_t n = opt_parameters.size();
  if (optimizer_settings.mul == MUL_RRANDOM) {
    std::vector<int32_t>& order = opt_direction_order;
    order.assign(n, -1);
    // Builds a random permutation by placing n-1 down to 0 in randomly chosen free entries. With n
    // = 3 and draws 0.5, 0.9, 0.2, entry 1 gets 2, entry 2 gets 1 and entry 0 gets 0.
    for (size_t k = n; k >= 1; --k) {
      const double u = random_draw(RANDOM_OPTIMIZER, 0);
      size_t r = size_t(u * double(k));
      // A draw of exactly 1 would otherwise point past the last free entry.
      if (r >= k) r = k - 1;
      // The r-th entry still free, counted from 0.
      for (size_t e = 0; e < n; ++e)
        if (order[e] == -1 && r-- == 0) {
          order[e] = int32_t(k - 1);
          break;
        }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const opt_parameter& p = opt_parameters[i];
    const double u = random_draw(RANDOM_OPTIMIZER, 0);
    // With one bound, u / (1 - u) stretches the draw over the open side: 0.5 lands 1 away from the
    // bound, 0.9 lands 9 away.
    double v;
    if (p.has_low && p.has_high) v = p.low + (p.high - p.low) * u;
    else if (p.has_low) v = p.low + u / (1 - u);
    else if (p.has_high) v = p.high - u / (1 - u);
    else {
      // Without bounds the draw is spread symmetrically around 0: u = 0.5 gives 0, 0.75 gives
      // about 1.33 and 0.25 about -1.33.
      const double w = 2 * u;
      v = 1 / (2 - w) - 1 / w;
    }
    clamp_parameter_value(p, &v);
    set_point(point, i, v);
  }
}

namespace {

double grid_value(const opt_parameter& p, double f) {
  const double low = p.has_low ? p.low : -FLOAT_LARGEST;
  const double high = p.has_high ? p.high : FLOAT_LARGEST;
  return double(float((1 - f) * low + f * high));
}

// Counts like an odometer, last parameter fastest, and halves the increment after each full round.
// One parameter visits the fractions 0, 1, 0.5, 0.25, 0.75 and so on. Returns 0 once the round
// with increment 1 is used up.
int grid_start_point(generator_state& g, std::vector<double>& point) {
  const size_t n = opt_parameters.size();
  if (optimiser_state.start_number == 0) {
    g.counters.assign(n, 0);
    g.increment = GRID_FULL;
  } else {
    for (;;) {
      size_t at = n - 1;
      g.counters[at] += g.increment;
      bool overflow = false;
      while (g.counters[at] > GRID_FULL) {
        if (at == 0) {
          overflow = true;
          break;
        }
        // Carry into the parameter before; this one and those after it restart at their low end.
        g.counters[at - 1] += g.increment;
        for (size_t k = at; k < n; ++k) g.counters[k] = 0;
        --at;
      }
      if (overflow) {
        if (g.increment == 1) return 0;
        g.increment /= 2;
        for (int32_t& c : g.counters) c = 0;
      }
      // A point whose counters are all multiples of twice the increment was already visited in an
      // earlier round, so it is passed over. This also skips the all-zero point left by the reset
      // above.
      bool coarse = true;
      for (int32_t c : g.counters)
        if (c % (2 * g.increment) != 0) coarse = false;
      if (!coarse) break;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const float f = float(g.counters[i]) / float(GRID_FULL);
    const double v = grid_value(opt_parameters[i], double(f));
    point[i] = v;
    *opt_parameters[i].slot = float(v);
  }
  return 1;
}

// Sweeps one parameter at a time, or all together, over vec evenly spaced values. Two parameters
// with vec = 3 swept singly make six starts, and the seventh call returns 0.
int vector_start_point(generator_state& g, point_tables& t, const std::vector<double>& start,
                       std::vector<double>& point) {
  const optimizer_settings_t& s = optimizer_settings;
  const optimizer_run_state& st = optimiser_state;
  const size_t n = opt_parameters.size();
  const bool sweep_all = s.mul == MUL_SVECTOR;
  if (st.start_number == 0) {
    g.vector_index = 0;
    g.swept = 0;
    if (s.opt == OPT_OFF) {
      if (!sweep_all) {
        t.vector_dat = open_run_file_for_write("vector.dat");
        if (t.vector_dat) std::fprintf(t.vector_dat, "%s\n", opt_parameters[0].name.c_str());
      } else {
        prepare_file_for_write(run_file_name("vector.dat").c_str(), 0);
      }
    }
  } else {
    // The payoff here belongs to the point set by the previous call, since measuring happens after
    // this function returns. It must be written before the point is changed.
    if (t.vector_dat) std::fprintf(t.vector_dat, "%lg %lg\n", point[g.swept], st.payoff_value);
    if (++g.vector_index >= s.vec) {
      if (sweep_all) return 0;
      g.vector_index = 0;
      // Puts the finished parameter back to its starting value, so that the next sweep does not
      // run with it at its far end.
      set_point(point, g.swept, start[g.swept]);
      if (++g.swept >= n) {
        if (t.vector_dat) std::fclose(t.vector_dat);
        t.vector_dat = nullptr;
        return 0;
      }
      if (t.vector_dat) {
        std::fprintf(t.vector_dat, "%s\n", opt_parameters[g.swept].name.c_str());
        std::fflush(t.vector_dat);
      }
    }
  }
  // With vec = 5 the fractions are 0, 0.25, 0.5, 0.75 and 1, so both bounds are included.
  const float f = float(g.vector_index) / float(s.vec - 1);
  for (size_t i = 0; i < n; ++i) {
    if (!sweep_all && i != g.swept) continue;
    const opt_parameter& p = opt_parameters[i];
    const double low = p.has_low ? p.low : -FLOAT_LARGEST;
    const double high = p.has_high ? p.high : FLOAT_LARGEST;
    const double ff = double(f);
    const double v = p.reversed ? (1 - ff) * high + ff * low : (1 - ff) * low + ff * high;
    point[i] = v;
    *p.slot = float(v);
  }
  return 1;
}

void summary_table(const std::vector<double>& point, double payoff) {
  const optimizer_run_state& st = optimiser_state;
  const powell_pass_summary& first = opt_pass_summary;
  report_numbered(LEVEL_PLAIN, MSG_SUMMARY_HEAD, "This Search", "Pass 1", "Final");
  report_numbered(LEVEL_PLAIN, MSG_SUMMARY_ROW, "Simulations", double(first.simulations),
                  double(st.simulation_count));
  report_numbered(LEVEL_PLAIN, MSG_SUMMARY_ROW, "Iterations", double(first.iterations),
                  double(first.total_iterations));
  // Shows 0 for a parameter that the pass 1 record has no value for.
  for (size_t i = 0; i < opt_parameters.size(); ++i)
    report_message(LEVEL_PLAIN, " %-29s\t%-12.8g\t%-12.8g", opt_parameters[i].name.c_str(),
                   i < first.point.size() ? first.point[i] : 0.0, point[i]);
  report_message(LEVEL_PLAIN, "%-30s\t%-12.8g\t%-12.8g", "Payoff", first.payoff, payoff);
  report_message(LEVEL_PLAIN, "==============================");
}

}  // namespace

double powell_search() {
  const optimizer_settings_t& s = optimizer_settings;
  optimizer_run_state& st = optimiser_state;
  const size_t n = opt_parameters.size();
  st.start_number = 0;
  st.pass_number = 0;
  st.stop_code = 0;
  opt_pass_summary = powell_pass_summary{};
  point_tables tables;
  if (s.mul != MUL_OFF) open_point_tables(tables);
  std::vector<double> start(n), point(n), xit(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    start[i] = point[i] = opt_parameters[i].value;
    *opt_parameters[i].slot = float(point[i]);
  }
  set_working_steps(start);
  generator_state generator;
  // With res = 0 the count is unlimited: grids and sweeps end by themselves, but a random series
  // runs until a stop code is set.
  while (s.res == 0 || st.start_number < s.res) {
    if (s.mul == MUL_RANDOM || s.mul == MUL_RRANDOM) {
      random_start_point(point);
    } else if (s.mul == MUL_GRID) {
      if (!grid_start_point(generator, point)) break;
    } else if (s.mul == MUL_VECTOR || s.mul == MUL_SVECTOR) {
      if (!vector_start_point(generator, tables, start, point)) break;
    }
    // f holds the payoff with its sign turned, which is why reports and tables are given -f.
    double f = evaluate_payoff(nullptr);
    if (st.fault) {
      // A faulted start is reported and skipped; the series goes on with the next one.
      report_point(message_text(MSG_START_FAULTED), point.data(), xit.data(), -f, false);
    } else if (st.stop_code == 0) {
      if (s.tra != 0) write_trace_line(false, -f);
      if (s.mul != MUL_OFF) write_point_tables(tables.start_tab, tables.start_dat, point, -f);
      if (s.opt == OPT_POWELL) {
        powell_passes(point, &f, xit);
        if (s.mul != MUL_OFF) write_point_tables(tables.end_tab, tables.end_dat, point, -f);
      }
      if (s.out != 0 && s.pas > 1 && s.mul != MUL_OFF) summary_table(point, -f);
      if (s.tra > 1) write_trace_line(false, -f);
    }
    ++st.start_number;
    if (s.mul == MUL_OFF || st.stop_code != 0) break;
  }
  // Leaves the number of the last start made, not the count: three starts end at 2.
  --st.start_number;
  if (s.mul != MUL_OFF) {
    // The closing report takes the parameters' recorded values to go with the best payoff, because
    // the point vector only reflects the latest start.
    std::vector<double> recorded(n);
    for (size_t i = 0; i < n; ++i) recorded[i] = opt_parameters[i].value;
    report_point(message_text(MSG_SEARCH_DONE), recorded.data(), xit.data(), st.best_payoff, true);
  }
  return st.best_payoff;
}
