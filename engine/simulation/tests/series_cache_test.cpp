// The series cache over the displayed runs: series on the run's axis, single
// values and short series placed on it, a named axis in place of the times,
// a column that forgets its series when its run is written anew, and the
// run Flexitune writes read from its live series.
#include <string>
#include <vector>

#include "engine/equations/run_arena.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/series_cache.h"
#include "engine/simulation/tests/command_test_support.h"

namespace {

// "late" is missing before time 4, so its saved series is shorter than the
// axis; "clock" runs alongside Time and serves as a named axis.
const char* const CACHE_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~~|\n"
    "inflow = rate * stock ~~|\n"
    "rate = 0.5 ~~|\n"
    "late = IF THEN ELSE(Time >= 4, Time * 2, :NA:) ~~|\n"
    "clock = Time * 10 ~~|\n"
    "region : north, south ~~|\n"
    "price[region] = 1, 2 ~~|\n"
    "FINAL TIME = 10 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = TIME STEP ~~|\n"
    "TIME STEP = 1 ~~|\n";

class SeriesCacheTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    reset_series_cache();
    ASSERT_EQ(load(write_model("cache.qmf", settings_section(""), CACHE_MODEL)), 1);
  }
  void TearDown() override {
    end_interactive_run();
    reset_series_cache();
    CommandTest::TearDown();
  }
  void simulate(const std::string& run, const std::string& before = "") {
    ASSERT_EQ(run_command_text((before + "SIMULATE>RUNNAME|" + dir.file(run) + "&MENU>RUN").c_str()), 1);
  }
  int32_t row(const char* reference) { return resolve_reference_slot(current_model, reference).slot; }
  std::vector<float> series(const char* reference, int column, std::vector<float>* times = nullptr,
                            const char* axis = nullptr) {
    const float* t = nullptr;
    const float* v = nullptr;
    int n = cached_series_for_timebase(row(reference), &t, &v, column, axis);
    if (times) times->assign(t, t + (n > 0 ? n : 0));
    return n > 0 ? std::vector<float>(v, v + n) : std::vector<float>{};
  }
  static std::vector<float> ramp(float step) {
    std::vector<float> out;
    for (int i = 0; i <= 10; ++i) out.push_back(float(i) * step);
    return out;
  }
};

TEST_F(SeriesCacheTest, SeriesAreAlignedToTheRunsAxis) {
  simulate("first");
  ASSERT_EQ(displayed_runs().size(), 1u);
  std::vector<float> times;
  std::vector<float> stock = series("stock", 0, &times);
  EXPECT_EQ(times, ramp(1));
  ASSERT_EQ(stock.size(), 11u);
  EXPECT_EQ(stock.front(), 10.0f);
  EXPECT_EQ(stock, run_series(find_loaded_run(displayed_runs()[0].c_str()), "stock"));
  EXPECT_EQ(series("Time", 0), ramp(1)) << "row 0 is the axis";

  // A single value spreads over the axis; a series shorter than the axis is
  // placed by its times, missing before its first point.
  EXPECT_EQ(series("rate", 0), std::vector<float>(11, 0.5f));
  EXPECT_EQ(series("price[south]", 0), std::vector<float>(11, 2.0f));
  std::vector<float> late_times;
  std::vector<float> late = series("late", 0, &late_times);
  ASSERT_EQ(late.size(), 11u);
  EXPECT_EQ(late_times, ramp(1));
  for (size_t i = 0; i < late.size(); ++i) EXPECT_EQ(late[i], i < 4 ? na_value() : float(2 * i)) << i;

  // Reads of a cached row hand out the same series.
  const float* t1 = nullptr;
  const float* v1 = nullptr;
  const float* t2 = nullptr;
  const float* v2 = nullptr;
  cached_series_for_timebase(row("stock"), &t1, &v1, 0, nullptr);
  cached_series_for_timebase(row("stock"), &t2, &v2, 0, nullptr);
  EXPECT_EQ(v1, v2);
  EXPECT_EQ(t1, t2);

  // No run in that column, no such row.
  EXPECT_EQ(cached_series_for_timebase(row("stock"), &t1, &v1, 1, nullptr), 0);
  EXPECT_EQ(cached_series_for_timebase(row("stock"), &t1, &v1, -1, nullptr), 0);
  EXPECT_EQ(cached_series_for_timebase(-1, &t1, &v1, 0, nullptr), 0);
}

TEST_F(SeriesCacheTest, NamedAxisReplacesTheTimesWhenItsCountMatches) {
  simulate("first");
  std::vector<float> times;
  std::vector<float> stock = series("stock", 0, &times, "clock");
  ASSERT_EQ(stock.size(), 11u);
  EXPECT_EQ(times, ramp(10));
  series("stock", 0, &times, "Time");
  EXPECT_EQ(times, ramp(1)) << "Time is the run's own axis";

  const float fallback[1] = {-1};
  EXPECT_EQ(named_axis_series("clock", fallback, current_model, 5, 0), fallback) << "a count that does not match";
  EXPECT_EQ(named_axis_series("rate", fallback, current_model, 1, 0), fallback) << "a single value is no axis";
  EXPECT_EQ(named_axis_series("nothing", fallback, current_model, 11, 0), fallback);
  EXPECT_EQ(named_axis_series("clock", fallback, current_model, 11, 3), fallback) << "no run in that column";
  series("stock", 0, &times, "nothing");
  EXPECT_EQ(times, ramp(1)) << "an unknown axis keeps the times";
}

TEST_F(SeriesCacheTest, ColumnForgetsItsSeriesWhenItsRunChanges) {
  simulate("first");
  std::vector<float> before = series("stock", 0);
  ASSERT_EQ(before.size(), 11u);
  // The same run written again with another rate, as long as before.
  simulate("first", "SIMULATE>SETVAL|rate=0&");
  EXPECT_EQ(series("stock", 0), std::vector<float>(11, 10.0f));
  // A second, shorter run goes behind it; put in front, column 0 is that
  // run's and column 1 the first one's.
  simulate("second", "SIMULATE>SETVAL|rate=1&SIMULATE>SETVAL|FINAL TIME=5&");
  ASSERT_EQ(displayed_runs().size(), 2u);
  EXPECT_EQ(series("stock", 0), std::vector<float>(11, 10.0f));
  ASSERT_EQ(set_runs1(1, {displayed_runs()[1]}), 1);
  std::vector<float> times;
  EXPECT_EQ(series("stock", 0, &times), (std::vector<float>{10, 20, 40, 80, 160, 320}));
  EXPECT_EQ(times.back(), 5.0f);
  EXPECT_EQ(series("stock", 1), std::vector<float>(11, 10.0f));
  // Another model made current forgets everything.
  simulate("third");
  ASSERT_EQ(load(write_model("other.qmf", settings_section(""), CACHE_MODEL)), 1);
  EXPECT_EQ(series("stock", 0).size(), 0u) << "the new model lists no runs";
}

TEST_F(SeriesCacheTest, RunBeingWrittenIsReadFromItsLiveSeries) {
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("tuned") + "&MENU>FLEXITUNE|O&FLEXITUNE>AUTO|1").c_str()),
            1);
  ASSERT_EQ(flexitune_state, 2);
  ASSERT_FALSE(displayed_runs().empty());
  std::vector<float> first = series("stock", 0);
  ASSERT_EQ(first.size(), 11u);
  EXPECT_EQ(first.front(), 10.0f);
  EXPECT_EQ(series("rate", 0), std::vector<float>(11, 0.5f));
  // A slider move re-runs: the column's series follow.
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=0"), 1);
  EXPECT_EQ(series("stock", 0), std::vector<float>(11, 10.0f));
  std::vector<float> times;
  series("stock", 0, &times, "clock");
  EXPECT_EQ(times, ramp(10));
}

}  // namespace
