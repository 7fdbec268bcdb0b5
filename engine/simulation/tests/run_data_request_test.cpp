// Data, lookups and constants taken from another run file: a model whose
// data variable, lookup and constants read a stored run computes with that
// run's values; the element names a subscripted reference expands to; and
// each faulty request's message.
#include "engine/simulation/run_data_request.h"
#include "engine/simulation/run_series_pair.h"
#include "engine/simulation/tests/sim_test_support.h"
#include "engine/windows/spreadsheet_links.h"
#include "engine/windows/spreadsheet_readers.h"
#include "tests/support/shown_errors.h"

namespace {

const char* const RUN_DATA_SOURCE_MODEL =
    "region : north, south ~~|\n"
    "x[north] = 10 + Time ~~|\nx[south] = 20 + 2 * Time ~~|\n"
    "k = 7 ~~|\n";

class RunDataRequestTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    // The spreadsheet readers are bound when the program starts: the engine
    // is never started here.
    // The stored run every request reads: saved at 0, 1, 2, 3, 4.
    build(control_text(0, 4, 1, 1) + RUN_DATA_SOURCE_MODEL);
    ASSERT_EQ(run(), 1) << errors_text();
    source = folder.file("base.qdf");
  }
  void TearDown() override {
    close_spreadsheet_links(1);
    close_unkept_runs(1);
    SimTest::TearDown();
  }
  bool shown_number(int n) const { return shown(delvo_test::longest_format_literal(message_text(n))); }
  std::string source;
};

TEST_F(RunDataRequestTest, ModelReadsDataLookupsAndConstantsFromARun) {
  build(control_text(0, 4, 1, 1) + "region : north, south ~~|\n" +
        "from run[region] := GET RUN DATA('" + source + "', 'x[region]', 1, 0.5) ~~|\n" +
        "shape( GET RUN LOOKUPS('" + source + "', 'x[south]', 0, 0)) ~~|\n" +
        "k = GET RUN CONSTANTS('" + source + "', 2.5) ~~|\n" +
        "n = from run[north] ~~|\ns = from run[south] ~~|\nlooked = shape(Time + 0.5) ~~|\nk2 = k ~~|\n");
  ASSERT_EQ(run({"n", "s", "looked", "k2"}), 1) << errors_text();
  ASSERT_EQ(saved.time.size(), 5u);
  for (int t = 0; t <= 4; ++t) {
    SCOPED_TRACE(t);
    EXPECT_FLOAT_EQ(saved.values[0][size_t(t)], 1 + 0.5f * float(10 + t)) << "a + b * y";
    EXPECT_FLOAT_EQ(saved.values[1][size_t(t)], 1 + 0.5f * float(20 + 2 * t));
    const float x = std::min(float(t) + 0.5f, 4.0f);
    EXPECT_FLOAT_EQ(saved.values[2][size_t(t)], 20 + 2 * x) << "the run's points as the lookup";
  }
  EXPECT_FLOAT_EQ(saved.values[3][0], 7) << "the constant of its own name in the run";
}

TEST_F(RunDataRequestTest, ReferencesExpandToTheirElementNames) {
  struct expansion {
    const char* reference;
    int mode;
    std::vector<std::string> names;
  } cases[] = {
      {"x[region]", 1, {"x[north]", "x[south]"}},
      {"x[region, region]", 1, {"x[north,north]", "x[north,south]", "x[south,north]", "x[south,south]"}},
      {"x[south]", 0, {"x[south]"}},
      {"x[east]", 1, {"x[east]"}},  // unknown, taken as written
      {"x[east]", 0, {}},           // unknown in the model given
      {"k", 0, {"k"}},
      {"x[", 1, {}},
  };
  for (const expansion& c : cases) {
    SCOPED_TRACE(c.reference);
    std::vector<std::string> names;
    EXPECT_EQ(expand_reference_elements(model, c.reference, &names, c.mode), int(c.names.size()));
    if (!c.names.empty()) {
      EXPECT_EQ(names, c.names);
    }
    if (c.mode == 1) {
      EXPECT_EQ(expand_reference_elements(model, c.reference, nullptr, 2), int(c.names.size())) << "counted";
    }
  }
}

TEST_F(RunDataRequestTest, FaultyRequestsReportTheirMessages) {
  struct faulty {
    std::string run;
    const char* reference;
    int count;
    int message;
  } cases[] = {
      {source, "x[", 1, 1981},
      {folder.file("missing.qdf"), "x[north]", 1, 1982},
      {source, "nothing", 1, 1983},
      {source, "x[region]", 3, 1986},
      {source, "x[east]", 1, 1987},
  };
  for (const faulty& c : cases) {
    SCOPED_TRACE(c.message);
    clear_shown_messages();
    std::vector<run_data_points> points;
    EXPECT_EQ(read_run_data_request(0, c.run.c_str(), c.reference, 0, 0, c.count, &points), 0);
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(shown_number(c.message)) << errors_text();
  }
  clear_shown_messages();
  std::vector<float> values;
  EXPECT_EQ(read_run_constant_request(0, source.c_str(), "x[east]", 0, 1, &values), 0);
  EXPECT_TRUE(shown_number(1988)) << errors_text();
}

// A constant at a time: the first or last value outside the run, else the
// nearer saved point, the earlier one on a tie; a single value of the run is
// the same at every time; without a run every element is a.
TEST_F(RunDataRequestTest, ConstantsAtATime) {
  struct at_time {
    const char* reference;
    double time;
    std::vector<float> values;
  } cases[] = {
      {"x[region]", -5, {10, 20}}, {"x[region]", 9, {14, 28}},  {"x[north]", 2.4, {12}},
      {"x[north]", 2.5, {12}},     {"x[north]", 2.6, {13}},     {"k", 3, {7}},
  };
  for (const at_time& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + " at " + std::to_string(c.time));
    std::vector<float> values;
    ASSERT_EQ(read_run_constant_request(0, source.c_str(), c.reference, c.time, int(c.values.size()), &values), 1)
        << errors_text();
    EXPECT_EQ(values, c.values);
  }
  std::vector<float> values;
  ASSERT_EQ(read_run_constant_request(0, "", "x[region]", 3, 2, &values), 1);
  EXPECT_EQ(values, (std::vector<float>{3, 3}));
  std::vector<run_data_points> points;
  ASSERT_EQ(read_run_data_request(0, "", "x[region]", 1, 2, 2, &points), 1);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].x, std::vector<float>{1});
  EXPECT_EQ(points[1].y, std::vector<float>{2});
}

// Series saved every 0.5 and every 1 time unit pair once a whole time unit,
// inside the model's time-axis range when it has one.
TEST_F(RunDataRequestTest, SeriesPairedByTime) {
  build(control_text(0, 4, 0.5, 0.5) + RUN_DATA_SOURCE_MODEL);
  options().run_name = "half";
  ASSERT_EQ(run(), 1) << errors_text();
  const int whole = open_run_file(source.c_str());
  const int half = open_run_file(folder.file("half.qdf").c_str());
  ASSERT_GE(whole, 0);
  ASSERT_GE(half, 0);
  std::vector<float> xs, ys;
  double low = 0, high = 0;
  EXPECT_EQ(read_run_series_against("x[north]", whole, &xs, "x[south]", half, &ys, &low, &high), 5);
  EXPECT_EQ(xs, (std::vector<float>{10, 11, 12, 13, 14}));
  EXPECT_EQ(ys, (std::vector<float>{20, 22, 24, 26, 28}));
  EXPECT_EQ(low, 20);
  EXPECT_EQ(high, 28);
  model_parts_of(current_model)->settings.start_time = 1;
  model_parts_of(current_model)->settings.stop_time = 3;
  EXPECT_EQ(read_run_series_against("x[north]", half, &ys, "x[south]", whole, &xs), 3);
  EXPECT_EQ(ys, (std::vector<float>{11, 12, 13}));
  EXPECT_EQ(xs, (std::vector<float>{22, 24, 26}));
  EXPECT_EQ(read_run_series_against("nothing", half, &ys, "x[north]", half, &xs), 0);
}

}  // namespace
