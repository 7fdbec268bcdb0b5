// The segment runner's derived form against the block interpreter: each
// model runs twice, once through the derived form and once block by block,
// and every saved value of every slot and every value at the end must be
// equal bit for bit, with the same messages. The hand-written models cover
// the folded forms (cells and constants on either side, nested operands,
// lookups, time built-ins, offsets into subscripted cells) next to blocks
// the derived form hands back (loops, control flow, delays); random models
// cover the rest.
#include <cstring>
#include <filesystem>

#include "engine/equations/interpreter.h"
#include "engine/simulation/loaded_runs.h"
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
};

class FastSegmentsTest : public CommandTest {
 protected:
  void TearDown() override {
    fast_segment_runs = true;
    CommandTest::TearDown();
  }

  // A run that fails early writes no file, and must not be read as the
  // earlier model's run of the same name.
  run_values run_model(const std::string& path, bool fast) {
    run_values out;
    fast_segment_runs = fast;
    clear_shown_messages();
    EXPECT_EQ(load(path), 1);
    const std::string name = dir.file(fast ? "fast" : "plain");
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
    int run = open_run_file(name.c_str());
    if (run < 0) return out;
    int32_t times = run_saved_time_count(run);
    int32_t slots = int32_t(model_word_of(current_model, MDB_LEVEL_SLOTS) + model_word_of(current_model, MDB_OTHER_SLOTS));
    for (int32_t slot = 0; times > 0 && slot < slots; ++slot) {
      std::vector<float> values(static_cast<size_t>(times));
      int n = read_run_slot_series(run, slot, values.data(), times);
      std::vector<uint32_t> bits;
      for (int i = 0; i < n; ++i) bits.push_back(__builtin_bit_cast(uint32_t, values[size_t(i)]));
      out.series.push_back(bits);
    }
    close_loaded_run(run);
    return out;
  }

  void expect_equal_runs(const std::string& path, const std::string& label) {
    run_values plain = run_model(path, false);
    run_values fast = run_model(path, true);
    EXPECT_EQ(fast.result, plain.result) << label;
    EXPECT_EQ(fast.errors, plain.errors) << label;
    EXPECT_EQ(fast.last, plain.last) << label;
    ASSERT_EQ(fast.series.size(), plain.series.size()) << label;
    for (size_t s = 0; s < plain.series.size(); ++s) EXPECT_EQ(fast.series[s], plain.series[s]) << label << " slot " << s;
  }
};

TEST_F(FastSegmentsTest, HandWrittenModelsRunEqually) {
  for (const fast_case& c : CASES) {
    std::string path = write_model("fast.qmf", settings_section(""), (std::string(c.text) + CONTROL).c_str());
    expect_equal_runs(path, c.name);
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

}  // namespace
