// Time, clock, numeric and message built-ins.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "engine/equations/builtin_time.h"
#include "engine/foundation/model_db.h"
#include "engine/foundation/report.h"
#include "engine/equations/sim_state.h"
#include "engine/windows/ui_services.h"
#include "engine/equations/tests/na_constant.h"
#include "tests/support/shown_errors.h"

namespace {


// Calls each built-in directly and compares what it returns with a known result. The time
// functions take no clock argument: sim_set_clock first sets a shared time and step, and a result
// belongs to the last setting made. The calendar, clock and message tests also write shared state
// (the start date, the UTC clock hook, the run phase, the message expander) and put it back at
// their end, so the order of their lines matters. Rows of the tables end with the expected result.
struct timed_case {
  double time, expected;
};

TEST(TimeBuiltins, PulseTrainAtItsEdges) {
  // The times are multiples of 0.25 and exact in a float, so the edges are hit exactly. With start
  // 1, width 0.5 and interval 2, time 1.5 is already outside the pulse. At 6 the clock is 1 into
  // its period, hence 0; at 7 a new period would begin, but the end 6 has passed.
  const std::vector<timed_case> cases = {{0.75, 0}, {1, 1},   {1.25, 1}, {1.5, 0}, {2, 0},
                                         {3, 1},    {3.25, 1}, {3.5, 0}, {6, 0},   {7, 0}};
  for (auto c : cases) {
    sim_set_clock(static_cast<float>(c.time), 0.25f);
    EXPECT_EQ(pulse_train_value(1, 0.5, 2, 6), c.expected) << "at " << c.time;
  }
  // An interval not above the step is one long pulse from start to end; an
  // interval of 0 never divides, even with no step.
  const std::vector<timed_case> merged = {{0.75, 0}, {1, 1}, {3.6, 1}, {6, 1}, {6.25, 0}};
  for (auto c : merged) {
    sim_set_clock(static_cast<float>(c.time), 0.25f);
    EXPECT_EQ(pulse_train_value(1, 0.1, 0.25, 6), c.expected) << "at " << c.time;
  }
  sim_set_clock(2, 0);
  EXPECT_EQ(pulse_train_value(1, 0.1, 0, 6), 1);
  // Width 0 is one step wide in each period.
  sim_set_clock(3, 0.25f);
  EXPECT_EQ(pulse_train_value(1, 0, 2, 6), 1);
  sim_set_clock(3.25f, 0.25f);
  EXPECT_EQ(pulse_train_value(1, 0, 2, 6), 0);
  // Many periods behind: the count of periods is never squeezed into an int.
  sim_set_clock(5e9f, 1);
  // 5e9 / 1.5 is about 3.33e9 periods, more than the 2147483647 of a 32-bit int. The last whole
  // period ends at 4999999999.5, so the clock is 0.5 into the next one; the result is 1 because
  // the pulse lasts at least one step, here 1, although its width is 0.5.
  EXPECT_EQ(pulse_train_value(0, 0.5, 1.5, 1e10), 1);
}

TEST(TimeBuiltins, RampStepAndPulse) {
  // Slope 2 from time 1 to time 3: at 2.75 the value is 2 * 1.75 = 3.5, and from 3 on it stays at
  // 2 * 2 = 4.
  const std::vector<timed_case> ramp = {{0.5, 0}, {1, 0}, {1.5, 1}, {2.75, 3.5}, {3, 4}, {10, 4}};
  for (auto c : ramp) {
    sim_set_clock(static_cast<float>(c.time), 0.25f);
    EXPECT_DOUBLE_EQ(ramp_value(2, 1, 3), c.expected) << "at " << c.time;
  }
  sim_set_clock(10, 0.25f);
  // With an end of 1 or 0 and a start of 1 there is no upper limit, so time 10 gives 2 * (10 - 1)
  // = 18.
  EXPECT_DOUBLE_EQ(ramp_value(2, 1, 1), 18) << "an end not above the start keeps rising";
  EXPECT_DOUBLE_EQ(ramp_value(2, 1, 0), 18);

  // The step time itself already gives the height.
  const std::vector<timed_case> step = {{1.75, 0}, {2, 5}, {2.25, 5}};
  for (auto c : step) {
    sim_set_clock(static_cast<float>(c.time), 0.25f);
    EXPECT_DOUBLE_EQ(step_value(5, 2), c.expected) << "at " << c.time;
  }

  // Width 0 is exactly one step.
  const std::vector<timed_case> pulse = {{1.75, 0}, {2, 1}, {2.25, 0}};
  for (auto c : pulse) {
    sim_set_clock(static_cast<float>(c.time), 0.25f);
    EXPECT_DOUBLE_EQ(pulse_value(2, 0), c.expected) << "at " << c.time;
  }
  // The start belongs to the pulse and the end does not: 2 + 0.75 = 2.75 already gives 0.
  const std::vector<timed_case> wide = {{1.75, 0}, {2, 1}, {2.5, 1}, {2.75, 0}};
  for (auto c : wide) {
    sim_set_clock(static_cast<float>(c.time), 0.25f);
    EXPECT_DOUBLE_EQ(pulse_value(2, 0.75), c.expected) << "at " << c.time;
  }

  sim_set_clock(4, 0.5f);
  // Start plus slope times time: 100 + 2.5 * 4 = 110. The step of 0.5 has no part in it.
  EXPECT_DOUBLE_EQ(time_base_value(100, 2.5), 110);
}

struct pair_case {
  double a, b, expected;
};

TEST(NumericBuiltins, ModuloAndQuantum) {
  // The result keeps the sign of the dividend, so -7 mod 3 is -1. A divisor that is zero, negative
  // or as tiny as 0.0000005 gives the dividend back. The 1e20 row has a quotient far beyond any
  // integer type, so truncation has to stay in floating point.
  for (auto c : std::vector<pair_case>{{-7, 3, -1}, {7, 3, 1}, {7, -3, 7}, {7, 0, 7}, {7, 0.0000005, 7},
                                       {7.5, 2, 1.5}, {-7.5, 2, -1.5}, {6, 3, 0}, {1e20, 3, 1e20 - 3 * std::trunc(1e20 / 3)}})
    EXPECT_DOUBLE_EQ(modulo_value(c.a, c.b), c.expected) << c.a << " mod " << c.b;
  // Rounds toward zero to a multiple of the quantum: 7.9 / 2 = 3.95 becomes 3, giving 6, and -7.9
  // gives -6. A quantum of zero or less returns the value unchanged.
  for (auto c : std::vector<pair_case>{{7.9, 2, 6}, {-7.9, 2, -6}, {7.9, 0, 7.9}, {7.9, -2, 7.9},
                                       {5e9, 1, 5e9}, {-5e9, 1, -5e9}, {0.35, 0.1, 0.30000000000000004}})
    EXPECT_DOUBLE_EQ(quantum_value(c.a, c.b), c.expected) << c.a << " quantum " << c.b;
}

TEST(NumericBuiltins, Power) {
  for (auto c : std::vector<pair_case>{{2, -3, 0.125}, {0, 0, 1}, {2, 10, 1024}, {-2, 3, -8}, {-2, 0, 1},
                                       {4, 0.5, 2}, {0, 2.5, 0}, {3, 17, 129140163}, {10, -1, 0.1}, {1, 1e12, 1}})
    EXPECT_DOUBLE_EQ(power_value(c.a, c.b), c.expected) << c.a << "^" << c.b;
  // The result is close to e^100, about 2.7e43, so the tolerance of 1e30 still asks for some 13
  // matching digits.
  EXPECT_NEAR(power_value(1.0000001, 1e9), std::pow(1.0000001, 1e9), 1e30) << "a large whole power ends";
  EXPECT_TRUE(std::isinf(power_value(2, 1e9)));
  // Not finite: the interpreter's check ends the run.
  EXPECT_FALSE(std::isfinite(power_value(-8, 1.0 / 3)));
  // Zero to a negative power is a division by zero, checked with a fractional exponent here and a
  // whole one below.
  EXPECT_FALSE(std::isfinite(power_value(0, -0.5)));
  EXPECT_FALSE(std::isfinite(power_value(0, -2)));
}

TEST(NumericBuiltins, RectangularShareAndLogGamma) {
  // a is the full amount, b the centre of the band, c its width and d the point asked for. Up to b
  // - c / 2 the share is all of a, from b + c / 2 it is 0, and between them it falls in a line: d
  // = 5.5 gives 10 * (6 - 5.5) / 2 = 2.5.
  struct share_case {
    double a, b, c, d, expected;
  };
  for (auto s : std::vector<share_case>{{10, 5, 2, 6, 0},
                                        {10, 5, 2, 7, 0},
                                        {10, 5, 2, 4, 10},
                                        {10, 5, 2, 3, 10},
                                        {10, 5, 2, 5, 5},
                                        {10, 5, 2, 5.5, 2.5},
                                        {10, 5, 0, 5, 0},  // no width: never divides
                                        {10, 5, 0, 4, 10}})
    EXPECT_DOUBLE_EQ(rectangular_share(s.a, s.b, s.c, s.d), s.expected) << s.d;
  EXPECT_NEAR(log_gamma(1), 0, 1e-9);
  // The gamma function of 5 is 4! = 24.
  EXPECT_NEAR(log_gamma(5), std::log(24.0), 1e-9);
  EXPECT_NEAR(log_gamma(0.5), std::lgamma(0.5), 1e-9);
  EXPECT_NEAR(log_gamma(30.5), std::lgamma(30.5), 1e-8);
}

void fixed_clock(utc_clock_reading* r) { *r = {2024, 11, 5, 2, 13, 45, 30, 250}; }

TEST(ClockBuiltins, ComputerClockParts) {
  set_builtin_utc_clock(fixed_clock);
  const double day = day_number(2024, 11, 5);  // 739559
  // Here the time field carries the number of the part asked for. A fractional part number is
  // rounded, so 2.6 reads part 3, the month. Numbers outside the known parts give NA, as does
  // 1e12, which no int can hold. Seconds include the milliseconds: 30 + 250 / 1000 = 30.25.
  const std::vector<timed_case> parts = {{0, NA}, {1, 2024}, {2, 4},     {3, 11},  {4, 5},   {5, 2},
                                         {6, day}, {7, 13},  {8, 45},    {9, 30.25}, {11, NA}, {-1, NA},
                                         {2.6, 11}, {1e12, NA}};
  for (auto c : parts) EXPECT_DOUBLE_EQ(get_time_value(2, 0, c.time), c.expected) << "part " << c.time;
  // The stamp: T = 739559 days = 63897897600 s; less 12779 (T / 5000000)
  // times 500000 leaves 57508397600, whose low 32 bits are 1673822752; with
  // 13:45:30 of the day, 1673872282 modulo 500000.
  EXPECT_DOUBLE_EQ(get_time_value(2, 0, 10), 372282);
  // A null hook brings back the real clock, so only a lower bound on the year can be checked.
  set_builtin_utc_clock(nullptr);
  double year = get_time_value(2, 0, 1);
  EXPECT_GE(year, 2024) << "the computer's own clock";
}

TEST(ClockBuiltins, SimulatedTimeInTheModelCalendar) {
  // Years count their fraction in 30-day months: half a year on is 1 July.
  sim_start_date = {2020, 1, 1, TIME_UNIT_YEARS};
  sim_set_clock(0.5f, 0.25f);
  EXPECT_DOUBLE_EQ(get_time_value(0, 0, 0), 0.5);
  EXPECT_DOUBLE_EQ(get_time_value(0, 0, 1), 2020);
  EXPECT_DOUBLE_EQ(get_time_value(0, 0, 3), 7);
  EXPECT_DOUBLE_EQ(get_time_value(0, 0, 2), 3);
  EXPECT_DOUBLE_EQ(get_time_value(0, 0, 4), 1);
  EXPECT_DOUBLE_EQ(get_time_value(0, 1.5, 0), 2) << "the offset moves the time value";
  // 0.5 on the clock plus the offset 1.0 is a year and a half after January 2020, which falls in
  // 2021.
  EXPECT_DOUBLE_EQ(get_time_value(0, 1.0, 1), 2021);

  sim_start_date = {2021, 3, 15, TIME_UNIT_DAYS};
  sim_set_clock(1.75f, 0.25f);
  struct part_case {
    int part;
    double expected;
  };
  // 1.75 days after 15 March is 16 March, and the remaining 0.75 day is 18 hours with no minutes
  // or seconds.
  for (auto c : std::vector<part_case>{{0, 1.75}, {1, 2021}, {2, 1}, {3, 3}, {4, 16}, {7, 18}, {8, 0}, {9, 0}})
    EXPECT_DOUBLE_EQ(get_time_value(1, 0, c.part), c.expected) << "part " << c.part;
  sim_start_date = model_start_date{};
}

TEST(MessageBuiltin, ReportsAtTheLevelAsked) {
  clear_shown_messages();
  // Of the phases tried here only 6 lets a message through; in 5 and 7 the call returns 0 and
  // shows nothing. Level 0 or NA is silent even in phase 6.
  run_phase = 6;
  EXPECT_EQ(model_message("quiet", 0), 0);
  EXPECT_EQ(model_message("quiet", NA), 0);
  EXPECT_TRUE(shown_messages().empty());
  run_phase = 7;
  EXPECT_EQ(model_message("inside a step", 1), 0);
  run_phase = 5;
  EXPECT_EQ(model_message("protected start", 1), 0);
  EXPECT_TRUE(shown_messages().empty());

  run_phase = 6;
  set_model_message_expander([](const char* text) { return std::string(text) + " [expanded]"; });
  EXPECT_EQ(model_message("Stock is low", 1), 1);
  EXPECT_EQ(model_message("Stock is lower", 2), 1);
  ASSERT_EQ(shown_messages().size(), 2u) << delvo_test::shown_errors_text(0);
  EXPECT_EQ(shown_messages()[0].level, LEVEL_WARNING);
  // Searching backward from position 0 can only match at the start, so this checks how the text
  // begins and allows more to follow.
  EXPECT_EQ(shown_messages()[0].text.rfind("Stock is low [expanded]", 0), 0u) << shown_messages()[0].text;
  EXPECT_EQ(shown_messages()[1].level, 6);

  // Level 8 stops the run at its recovery point.
  EXPECT_EQ(run_with_error_recovery([] { model_message("Stock is gone", 4); }), LEVEL_RECOVER);
  set_model_message_expander(nullptr);
  run_phase = 0;
}

}  // namespace
