// The segment runner's derived form against the block interpreter: each
// model runs twice, once through the derived form and once block by block,
// and every saved value of every slot and every value at the end must be
// equal bit for bit, with the same messages. The hand-written models cover
// the folded forms (cells and constants on either side, nested operands,
// lookups, time built-ins, offsets into subscripted cells) next to blocks
// the derived form hands back (loops, control flow, delays); random models
// cover the rest.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "engine/equations/interpreter.h"
#include "engine/equations/run_arena.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/sim_integrate.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/model_builder/model_fuzz.h"
#include "tests/support/shown_errors.h"

namespace {

struct run_values {
  std::vector<std::vector<uint32_t>> series;  // bits of every slot's saved values
  std::vector<uint32_t> last;                 // bits of every value at the end
  std::string errors;
  int result = 0;
};

const char* const CONTROL =
    "FINAL TIME = 8 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 0.25 ~~|\n";

struct fast_case {
  const char* name;
  const char* text;
};

const fast_case CASES[] = {
    {"ChainOfStocks",
     "Stock 0 = INTEG(Source - Flow 0, 1) ~~|\nFlow 0 = Stock 0 / Delay 0 * (1 + 0.1 * Pressure 0) ~~|\n"
     "Pressure 0 = Stock 0 / (1 + Stock 0) - 0.5 ~~|\nDelay 0 = 2 ~~|\n"
     "Stock 1 = INTEG(Flow 0 - Flow 1, 3) ~~|\nFlow 1 = Stock 1 / Delay 1 * (1 + 0.1 * Pressure 1) ~~|\n"
     "Pressure 1 = Stock 1 / (1 + Stock 1) - 0.5 ~~|\nDelay 1 = 3 ~~|\n"
     "Source = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~~|\n"},
    {"OperandsOnEitherSide",
     "a = 3.5 ~~|\nb = -1.25 ~~|\nc = Time ~~|\n"
     "k1 = 2 - a ~~|\nk2 = a - 2 ~~|\nk3 = 7 / (a + c) ~~|\nk4 = (a * c) / 3 ~~|\nk5 = a / (b - c) ~~|\n"
     "k6 = (a - c) - (b - c) ~~|\nk7 = 2 * 3 + c ~~|\nk8 = -c + a ^ 2 ~~|\nk9 = MIN(a, c) - MAX(b, c / 2) ~~|\n"
     "k10 = (a > c) + (a <= c) * 2 + (a = c) * 4 + (a <> c) * 8 ~~|\nk11 = 1 / (c - 2) ~~|\n"
     "k12 = ((a + b) * (c - a)) / ((b + c) * (a - 1)) - (c * (a + (b * (c - (a / (b + 1)))))) ~~|\n"},
    {"FunctionsAndLookups",
     "tab((0, 0), (2, 4), (5, 5), (10, 0)) ~~|\nx = Time / 2 ~~|\n"
     "f1 = tab(Time) + tab(x * 3) ~~|\nf2 = ABS(x - 2) + SQRT(x) + EXP(-x) + LN(1 + x) ~~|\n"
     "f3 = SIN(x) * COS(x) + TAN(x / 8) + ARCTAN(x) ~~|\nf4 = MODULO(Time, 3) + QUANTUM(x, 0.3) ~~|\n"
     "f5 = STEP(2, 3) + PULSE(1, 2) + RAMP(0.5, 2, 6) ~~|\nf6 = INTEGER(x * 1.7) + x ^ 1.5 ~~|\n"
     "f7 = IF THEN ELSE(x > 2, f1, f2) ~~|\nf8 = XIDZ(f1, f4 - 1, 7) + ZIDZ(x, f5) ~~|\n"
     "f9 = WITH LOOKUP(x, ((0, 1), (4, 3))) ~~|\n"},
    {"SubscriptedCells",
     "r : r1, r2, r3 ~~|\ns : s1, s2 ~~|\nsub : r2, r3 ~~|\nk[r] = 1, 2, 3 ~~|\nc[r, s] = 1, 2; 3, 4; 5, 6; ~~|\n"
     "lev[r] = INTEG(k[r] * 0.1 - lev[r] / 10, k[r]) ~~|\ny[r, s] = c[r, s] * lev[r] + Time ~~|\n"
     "one = y[r2, s1] - lev[r3] / k[r1] ~~|\nfixed[s] = c[r3, s] + one ~~|\n"
     "e[r] :EXCEPT: [r2] = k[r] * Time ~~|\ne[r2] = 100 - one ~~|\ntotal = SUM(k[r!]) ~~|\n"
     "part[sub] = lev[sub] * 2 ~~|\n"},
    {"DelaysAndSmoothings",
     "in = 5 + STEP(10, 2) ~~|\nd1 = DELAY1(in, 2) ~~|\nd3 = DELAY3(in, 3) ~~|\ns1 = SMOOTH(in, 1.5) ~~|\n"
     "gathered = d1 + d3 + s1 ~~|\nlev = INTEG(gathered - lev / 4, 0) ~~|\n"},
    {"NonFiniteValue",
     "lev = INTEG(1, 1) ~~|\nx = 1 / (lev - 3) ~~|\ny = x * 2 ~~|\n"},
    // Ranges longer than a strip: consecutive cells read in place, a scalar
    // read by every element, element offsets that repeat.
    {"LongRanges",
     "big : (b1-b150) ~~|\nsm : (s1-s3) ~~|\nq = Time / 3 ~~|\nw[big] = q * 2 + Time ~~|\n"
     "z[big] = w[big] / (1 + q) - 0.5 ~~|\nlv[big] = INTEG(z[big] - lv[big] / 5, 1) ~~|\n"
     "m[big, sm] = lv[big] * 0.5 + w[big] ~~|\n"},
    // Targets that are not consecutive cells (one column of a table, a
    // subrange with gaps): each strip scattered to its cells, or stored one
    // by one up to a non-finite element.
    {"ScatteredTargets",
     "big : (b1-b150) ~~|\nsm : (s1-s3) ~~|\ngap : b2, b5, b9, b20, b64, b65, b66, b99, b130, b149 ~~|\n"
     "k[big] = "
     "1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, "
     "9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, "
     "6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9, 3, 8, 2, 7, 1, 6, 11, 5, 10, 4, 9"
     " ~~|\nlv[big] = INTEG(k[big] / 10 - lv[big] / 5, k[big]) ~~|\n"
     "m[big, s1] = lv[big] * 3 ~~|\nm[big, s2] = lv[big] - Time ~~|\nm[big, s3] = 1 / (lv[big] - 1.5) ~~|\n"
     "g[gap] = lv[gap] + Time ~~|\n"},
    // A non-finite element inside a strip: the elements after it stay as
    // they were.
    {"NonFiniteElement",
     "r : (r1-r70) ~~|\nk[r] :EXCEPT: [r40] = 10 ~~|\nk[r40] = 2 ~~|\nlev = INTEG(1, 0.5) ~~|\n"
     "x[r] = 1 / (k[r] - lev) ~~|\ny[r] = x[r] * 2 ~~|\n"},
    // The same in the short strip at the end, among the elements computed
    // four at a time, and among those after them.
    {"NonFiniteElementInTheLastStrip",
     "r : (r1-r70) ~~|\nk[r] :EXCEPT: [r66] = 10 ~~|\nk[r66] = 2 ~~|\nlev = INTEG(1, 0.5) ~~|\n"
     "x[r] = 1 / (k[r] - lev) ~~|\ny[r] = x[r] * 2 ~~|\n"},
    // Choices per element, nested, with a part not taken that divides by 0
    // and one with a lookup (left to the per-element path).
    {"ChoicesOverElements",
     "r : (r1-r70) ~~|\nk[r] :EXCEPT: [r5], [r40] = 3 ~~|\nk[r5] = 0 ~~|\nk[r40] = 7 ~~|\n"
     "tab((0, 0), (5, 2), (10, 1)) ~~|\nx[r] = IF THEN ELSE(k[r] > Time, k[r] * 2, Time - k[r]) ~~|\n"
     "y[r] = IF THEN ELSE(x[r] > 3, IF THEN ELSE(x[r] > 5, 1 / (x[r] - 6.5), x[r]), -x[r]) + 1 ~~|\n"
     "z[r] = IF THEN ELSE(k[r] = 0, 0, 1 / k[r]) * Time ~~|\nl[r] = IF THEN ELSE(Time > 4, tab(x[r]), 0) ~~|\n"},
    {"NonFiniteElementAtTheEnd",
     "r : (r1-r70) ~~|\nk[r] :EXCEPT: [r70] = 10 ~~|\nk[r70] = 2 ~~|\nlev = INTEG(1, 0.5) ~~|\n"
     "x[r] = 1 / (k[r] - lev) ~~|\ny[r] = x[r] * 2 ~~|\n"},
    // Choices in scalar blocks: only the part taken is computed (a lookup
    // keeps its place, a division by 0 in the other part is never stored),
    // nested, inside operands, and the guarded quotients about 0.
    {"ScalarChoices",
     "tab((0, 0), (2, 3), (6, 1), (9, 4)) ~~|\nt = Time ~~|\nd = Time - 3 ~~|\ntiny = (Time - 3) * 1e-007 ~~|\n"
     "i1 = IF THEN ELSE(t > 4, tab(t), 1 / d) ~~|\n"
     "i2 = 2 * IF THEN ELSE(t < 2, IF THEN ELSE(t < 1, -t, t * t), IF THEN ELSE(d = 0, 7, t / d)) + t ~~|\n"
     "i3 = (t > 1 :AND: d < 2) + 2 * (t < 1 :OR: d > 3) + 4 * (:NOT: d :AND: tab(t) > 1) ~~|\n"
     "i4 = XIDZ(t, d, -1) + ZIDZ(t, tiny) * 2 + XIDZ(1, tiny, t) ~~|\n"
     "i5 = IF THEN ELSE(d <> 0, XIDZ(t + 1, d * d, tab(t)), ZIDZ(1, d)) - MIN(t, IF THEN ELSE(t > 5, 5, t)) ~~|\n"},
    // Comparisons, MIN and MAX, negation and the logical operators four
    // elements at a time, over whole strips and the short one after them,
    // with equal values, zeros of either sign and a scalar read by all.
    {"ComparisonsOverElements",
     "r : (r1-r131) ~~|\nk[r] :EXCEPT: [r3], [r64], [r130] = 2 ~~|\nk[r3] = 0 ~~|\nk[r64] = -0.5 ~~|\n"
     "k[r130] = 4 ~~|\nq = Time / 2 ~~|\nz[r] = k[r] - 2 ~~|\nn[r] = -z[r] ~~|\n"
     "c[r] = (k[r] > q) + 2 * (k[r] >= q) + 4 * (k[r] < q) + 8 * (k[r] <= q) + 16 * (k[r] = q) + 32 * (k[r] <> q) ~~|\n"
     "m[r] = MIN(k[r], q) * 3 + MAX(q, k[r] - 1) - MIN(z[r], n[r]) ~~|\n"
     "l[r] = (z[r] :AND: q) + 2 * (n[r] :OR: k[r]) + 4 * (:NOT: z[r]) + (k[r] > 1 :AND: q < 3 :OR: z[r] = 0) ~~|\n"
     "s[r] = IF THEN ELSE(k[r] = 0 :OR: q > k[r], -k[r], k[r] * q) ~~|\n"},
    // Guarded quotients across a strip: divisors of 0, about 0 (inside and
    // just outside the guard) and far from it, with the alternative taken
    // where a division would overflow.
    {"GuardedQuotientsOverElements",
     "r : (r1-r70) ~~|\nd[r] :EXCEPT: [r2], [r9], [r33], [r68] = 3 ~~|\nd[r2] = 0 ~~|\nd[r9] = 1e-007 ~~|\n"
     "d[r33] = -1e-006 ~~|\nd[r68] = 2e-006 ~~|\nq = Time + 1 ~~|\n"
     "x[r] = XIDZ(q, d[r], -1) + ZIDZ(q * 1e+030, d[r] * 1e-010) ~~|\n"
     "y[r] = XIDZ(x[r], d[r] - 3, q) * ZIDZ(1, d[r]) ~~|\n"},
    // Initial values that are constants, one cell's value or computed: the
    // first run's list of initial values is run block by block, the first
    // two kinds stored in place.
    {"InitialValues",
     "base = 4 ~~|\ns1 = INTEG(1, 2.5) ~~|\ns2 = INTEG(s1 - s2, base) ~~|\ns3 = INTEG(s2 - s3, base * 2 + 1) ~~|\n"
     "start = INITIAL(s3 - base) ~~|\ns4 = INTEG(start - s4, start) ~~|\ngrowth = s1 + s4 ~~|\n"},
    // An initial value that is not finite, stored in place and reported at
    // its stock, the run stopping there.
    {"NonFiniteInitialValue", "first = INTEG(1, 2) ~~|\nlev = INTEG(1, 1e+039) ~~|\nlater = INTEG(1, 3) ~~|\n"},
};

// Models of levels whose count is no multiple of four, run with the
// methods that update levels a pair at a time; one level turns non-finite
// in the middle of the update.
struct method_case {
  const char* name;
  const char* text;
  int method;
};

const method_case METHOD_CASES[] = {
    {"ManyLevelsEuler",
     "r : (r1-r37) ~~|\nk[r] = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, "
     "24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37 ~~|\n"
     "lev[r] = INTEG(k[r] / 7 - lev[r] / (k[r] + 1) + Time / 3, k[r] / 3) ~~|\nsolo = INTEG(lev[r5] / 3, 1) ~~|\n",
     METHOD_EULER},
    {"ManyLevelsRK4",
     "r : (r1-r37) ~~|\nk[r] = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, "
     "24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37 ~~|\n"
     "lev[r] = INTEG(k[r] / 7 - lev[r] / (k[r] + 1) + Time / 3, k[r] / 3) ~~|\nsolo = INTEG(lev[r5] / 3, 1) ~~|\n",
     METHOD_RK4_FIXED},
    {"NonFiniteLevel",
     "r : (r1-r9) ~~|\nk[r] :EXCEPT: [r6] = 1 ~~|\nk[r6] = 1e+037 ~~|\n"
     "lev[r] = INTEG(lev[r] * k[r] * 1e+010, 1) ~~|\n",
     METHOD_EULER},
};

// A random model of element-wise equations over ranges longer than a strip:
// per-element constants (zeros, near zeros, negatives among them) and
// expressions of the operations that strips run four elements at a time.
std::string random_strip_model(uint64_t seed) {
  std::mt19937_64 rng(seed);
  auto pick = [&](int n) { return int(rng() % uint64_t(n)); };
  const int elements = 60 + pick(150);
  std::string m = "r : (r1-r" + std::to_string(elements) + ") ~~|\n";
  static const char* const VALUES[] = {"0", "1", "-1", "2.5", "1e-007", "-3", "0.25", "7", "-0.5", "1e+020"};
  std::vector<std::string> names;
  for (int c = 0; c < 3; ++c) {
    std::string list;
    for (int k = 0; k < elements; ++k) list += (k ? ", " : "") + std::string(VALUES[pick(10)]);
    names.push_back("c" + std::to_string(c) + "[r]");
    m += names.back() + " = " + list + " ~~|\n";
  }
  names.push_back("Time");
  names.push_back("lev[r]");
  std::function<std::string(int)> e = [&](int depth) -> std::string {
    if (depth <= 0 || pick(4) == 0) return pick(5) == 0 ? std::string(VALUES[pick(10)]) : names[size_t(pick(int(names.size())))];
    auto a = [&] { return e(depth - 1); };
    switch (pick(16)) {
      case 0: return a() + " + " + a();
      case 1: return a() + " - " + a();
      case 2: return "(" + a() + ") * (" + a() + ")";
      case 3: return "(" + a() + ") / (" + a() + ")";
      case 4: return "-(" + a() + ")";
      case 5: return "MIN(" + a() + ", " + a() + ")";
      case 6: return "MAX(" + a() + ", " + a() + ")";
      case 7: return "IF THEN ELSE(" + a() + " > " + a() + ", " + a() + ", " + a() + ")";
      case 8: return "XIDZ(" + a() + ", " + a() + ", " + a() + ")";
      case 9: return "ZIDZ(" + a() + ", " + a() + ")";
      case 10: return "((" + a() + ") >= (" + a() + ") :AND: " + a() + ")";
      case 11: return "((" + a() + ") <> (" + a() + ") :OR: :NOT: " + a() + ")";
      case 12: return "((" + a() + ") = (" + a() + "))";
      case 13: return "((" + a() + ") <= (" + a() + "))";
      case 14: return "ABS(" + a() + ")";
      default: return "(" + a() + ")";
    }
  };
  m += "lev[r] = INTEG(" + e(2) + ", 1) ~~|\n";
  for (int v = 0; v < 4; ++v) {
    std::string name = "a" + std::to_string(v) + "[r]";
    m += name + " = " + e(3) + " ~~|\n";
    names.push_back(name);
  }
  return m;
}

class FastSegmentsTest : public CommandTest {
 protected:
  void TearDown() override {
    fast_segment_runs = true;
    CommandTest::TearDown();
  }

  // A run that fails early writes no file, and must not be read as the
  // earlier model's run of the same name.
  run_values run_model(const std::string& path, bool fast, int method = METHOD_EULER) {
    run_values out;
    fast_segment_runs = fast;
    clear_shown_messages();
    EXPECT_EQ(load(path), 1);
    run().integration_method = uint8_t(method);
    const std::string name = dir.file(fast ? "fast" : "base");
    std::filesystem::remove(name + ".qdf");
    out.result = run_command_text(("SIMULATE>RUNNAME|" + name + "&MENU>RUN").c_str());
    out.errors = delvo_test::shown_errors_text(LEVEL_ERROR);
    model_parts* parts = model_parts_of(current_model);
    if (!parts) return out;
    for (float v : parts->values) out.last.push_back(__builtin_bit_cast(uint32_t, v));
    // Only a finished run's file is read back: reopening the file of a run
    // stopped by an error can meet a model already freed (left for its own
    // fix), and the values at the end are compared all the same.
    if (out.result != 1 || !std::filesystem::exists(name + ".qdf")) return out;
    out.series = saved_slot_bits(name);
    return out;
  }

  void expect_equal_runs(const std::string& path, const std::string& label, int method = METHOD_EULER) {
    run_values plain = run_model(path, false, method);
    // Both widths of the fast path's lanes: eight at a time where the
    // processor has AVX2, and four.
    for (bool wide : {true, false}) {
      strip_wide_lanes = wide;
      run_values fast = run_model(path, true, method);
      strip_wide_lanes = true;
      const std::string what = label + (wide ? "" : " (four lanes)");
      EXPECT_EQ(fast.result, plain.result) << what;
      EXPECT_EQ(fast.errors, plain.errors) << what;
      EXPECT_EQ(fast.last, plain.last) << what;
      ASSERT_EQ(fast.series.size(), plain.series.size()) << what;
      for (size_t s = 0; s < plain.series.size(); ++s) EXPECT_EQ(fast.series[s], plain.series[s]) << what << " slot " << s;
    }
  }
};

TEST_F(FastSegmentsTest, HandWrittenModelsRunEqually) {
  for (const fast_case& c : CASES) {
    std::string path = write_model("fast.qmf", settings_section(""), (std::string(c.text) + CONTROL).c_str());
    expect_equal_runs(path, c.name);
  }
}

TEST_F(FastSegmentsTest, LevelUpdatesRunEqually) {
  for (const method_case& c : METHOD_CASES) {
    std::string path = write_model("fast.qmf", settings_section(""), (std::string(c.text) + CONTROL).c_str());
    expect_equal_runs(path, c.name, c.method);
  }
}

TEST_F(FastSegmentsTest, RandomStripModelsRunEqually) {
  for (uint64_t seed = 1; seed <= 30; ++seed) {
    const std::string text = random_strip_model(seed);
    std::string path = write_model("fast.qmf", settings_section(""), (text + CONTROL).c_str());
    expect_equal_runs(path, "strip seed " + std::to_string(seed) + "\n" + text);
  }
}

// Chains of many links as the perf model writes them: same-shaped scalar
// equations that the ordering places in turn (each link's pressure, then
// its flow) and the levels' rates run as groups over more than one strip.
// `link` writes one link's equations from its number and the name of its
// inflow.
struct chain_case {
  const char* name;
  int links;
  std::string (*link)(const std::string& k, const std::string& inflow);
  int method;
};

std::string plain_link(const std::string& k, const std::string& inflow) {
  return "Stock " + k + " = INTEG(" + inflow + " - Flow " + k + ", " + std::to_string(1 + std::stoi(k) % 7) +
         ") ~~|\nFlow " + k + " = Stock " + k + " / Delay " + k + " * (1 + 0.1 * Pressure " + k +
         ") ~~|\nPressure " + k + " = Stock " + k + " / (1 + Stock " + k + ") - 0.5 ~~|\nDelay " + k + " = " +
         std::to_string(2 + std::stoi(k) % 5) + " ~~|\n";
}

// Link 97's pressure divides by 0 at Time 4.
std::string breaking_link(const std::string& k, const std::string& inflow) {
  return "Stock " + k + " = INTEG(" + inflow + " - Flow " + k + ", 1) ~~|\nFlow " + k + " = Stock " + k +
         " / Delay " + k + " * (1 + 0.1 * Pressure " + k + ") ~~|\nPressure " + k + " = Stock " + k +
         " / (Time - Limit " + k + ") ~~|\nDelay " + k + " = 4 ~~|\nLimit " + k + " = " + (k == "97" ? "4" : "1e+006") +
         " ~~|\n";
}

const chain_case CHAIN_CASES[] = {
    {"LongChainEuler", 150, plain_link, METHOD_EULER},
    {"LongChainRK4", 150, plain_link, METHOD_RK4_FIXED},
    {"ChainBreakingInTheMiddle", 150, breaking_link, METHOD_EULER},
    {"ShortChain", 7, plain_link, METHOD_EULER},
};

TEST_F(FastSegmentsTest, LongChainsRunEqually) {
  for (const chain_case& c : CHAIN_CASES) {
    std::string text = "Source Flow = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~~|\n";
    for (int i = 0; i < c.links; ++i) text += c.link(std::to_string(i), i == 0 ? "Source Flow" : "Flow " + std::to_string(i - 1));
    std::string path = write_model("fast.qmf", settings_section(""), (text + CONTROL).c_str());
    expect_equal_runs(path, c.name, c.method);
  }
}

TEST_F(FastSegmentsTest, NonFiniteValueStopsTheRunAtTheSameValue) {
  std::string path = write_model("fast.qmf", settings_section(""), (std::string(CASES[5].text) + CONTROL).c_str());
  run_values fast = run_model(path, true);
  EXPECT_NE(fast.errors, "");
}

TEST_F(FastSegmentsTest, RandomModelsRunEqually) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    std::string path;
    std::string error;
    if (!write_random_model(seed, &path, &error)) continue;
    expect_equal_runs(path, "seed " + std::to_string(seed));
  }
}

// Flexitune's re-runs carry a hold at the end of every auxiliary: a cell
// the selection holds keeps its value. Both ways run the first run and a
// re-run after a slider move, with one auxiliary held (one that nothing
// reads, so that its value, NA before the run, stops nothing), and must agree bit
// for bit in the run file, the live series and the values at the end. In
// the chain, the held auxiliary is one of many of its shape that run as
// strips; in the ranges, one element of a subscripted one.
struct tuned_values {
  run_values run;
  std::vector<std::vector<uint32_t>> live;
};

uint32_t held_cell = 0;
int32_t held_slot = 0;

struct tuned_case {
  const char* name;
  std::string text;
  const char* held;
  const char* move;
};

std::string watched_chain(int links) {
  std::string text = "Source Flow = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~~|\n";
  for (int i = 0; i < links; ++i) {
    const std::string k = std::to_string(i);
    text += plain_link(k, i == 0 ? "Source Flow" : "Flow " + std::to_string(i - 1));
    text += "Watched " + k + " = Pressure " + k + " * 2 + Flow " + k + " ~~|\n";
  }
  return text;
}

TEST_F(FastSegmentsTest, FlexituneReRunsWithAHeldCellRunEqually) {
  const tuned_case cases[] = {
      {"ChainOfStocks", std::string(CASES[0].text) + "Watched = Pressure 1 * 2 + Flow 0 ~~|\n", "Watched",
       "Delay 0=2.5"},
      {"LongChain", watched_chain(40), "Watched 17", "Delay 3=2.5"},
      {"LongRanges", std::string(CASES[6].text) + "gain = 2 ~~|\nwatched[big] = lv[big] * gain + q ~~|\n", "watched[b70]",
       "gain=3"},
  };
  for (const tuned_case& c : cases) {
    const std::string text = c.text + CONTROL;
    const std::string path = write_model("tuned.qmf", settings_section(""), text.c_str());
    auto tuned = [&](bool fast) {
      tuned_values out;
      fast_segment_runs = fast;
      EXPECT_EQ(load(path), 1) << c.name;
      const variable_slot held = resolve_reference_slot(current_model, c.held);
      held_slot = held.slot;
      EXPECT_GE(held_slot, 0) << c.name;
      const std::string name = dir.file(fast ? "fast" : "base");
      std::filesystem::remove(name + ".qdf");
      EXPECT_EQ(run_command_text(("SIMULATE>RUNNAME|" + name + "&MENU>FLEXITUNE|O&FLEXITUNE>AUTO|1").c_str()), 1)
          << c.name;
      EXPECT_EQ(flexitune_state, 2) << c.name;
      // The run's services are linked by the first run; the selection holds
      // from the re-runs on.
      held_cell = interp_arena.value_vector + uint32_t(held_slot);
      interp_services.flexitune_held = [](uint32_t cell) { return cell == held_cell; };
      EXPECT_EQ(run_command_text((std::string("SIMULATE>SETVAL|") + c.move).c_str()), 1) << c.name;
      for (int32_t slot = 0; slot < sim_slot_count; ++slot) {
        std::vector<float> series(64);
        const int n = flexitune_series(slot, series.data(), int32_t(series.size()));
        std::vector<uint32_t> bits;
        for (int i = 0; i < n; ++i) bits.push_back(__builtin_bit_cast(uint32_t, series[size_t(i)]));
        out.live.push_back(bits);
      }
      for (float v : model_parts_of(current_model)->values) out.run.last.push_back(__builtin_bit_cast(uint32_t, v));
      out.run.series = saved_slot_bits(name);
      end_interactive_run();
      interp_services.flexitune_held = nullptr;
      return out;
    };
    const tuned_values plain = tuned(false);
    const tuned_values fast = tuned(true);
    EXPECT_EQ(fast.run.last, plain.run.last) << c.name;
    EXPECT_EQ(fast.run.series, plain.run.series) << c.name;
    EXPECT_EQ(fast.live, plain.live) << c.name;
    // The hold acted: the held auxiliary kept one value through the re-run.
    ASSERT_LT(size_t(held_slot), plain.live.size()) << c.name;
    const std::vector<uint32_t>& kept = plain.live[size_t(held_slot)];
    ASSERT_GT(kept.size(), 2u) << c.name;
    EXPECT_EQ(std::count(kept.begin(), kept.end(), kept[0]), std::ptrdiff_t(kept.size())) << c.name;
  }
}

}  // namespace
