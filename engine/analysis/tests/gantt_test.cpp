// The Gantt tool: periods above the threshold as a table of cases, the
// order of rows, a chart drawn on a small bitmap, and runs of the tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/analysis/gantt.h"
#include "engine/analysis/table_grid.h"
#include "engine/analysis/tests/tool_test_support.h"
#include "engine/foundation/settings.h"
#include "engine/foundation/settings_colours.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/output_record.h"
#include "platform/tests/gdi_canvas.h"
#include "tests/support/golden_image.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// One input curve with the periods it should give. Expected pairs are start and end in
// ten-thousandths of the axis, so on an axis from 0 to 10 a time of 4 becomes 4000.
struct period_case {
  const char* what;
  std::vector<float> times, values;
  // True keeps periods apart; false joins them into one bar from the first start to the last end.
  // The same samples give {0, 2000} and {6000, 8000} when true, but {0, 8000} when false. A period
  // starts at the first sample above the threshold and ends at the next one that is not, with no
  // interpolation between them.
  bool every;
  std::vector<std::pair<int, int>> expected;
};

TEST(GanttPeriodsTest, PeriodsAboveTheThreshold) {
  // Axis 0 to 10, threshold 0.
  const period_case cases[] = {
      {"a constant above the threshold (two points at the axis ends)", {0, 10}, {1, 1}, false, {{0, 10000}}},
      {"rises and never falls: to the last point", {0, 2, 4, 6, 8}, {0, 0, 1, 1, 1}, true, {{4000, 8000}}},
      {"two periods, every period", {0, 2, 4, 6, 8, 10}, {1, 0, 0, 1, 0, 0}, true, {{0, 2000}, {6000, 8000}}},
      {"two periods as one bar", {0, 2, 4, 6, 8, 10}, {1, 0, 0, 1, 0, 0}, false, {{0, 8000}}},
      {"a start before the axis counts from its start", {-4, 2, 12}, {1, 0, 1}, true, {{0, 2000}}},
      {"never above", {0, 5, 10}, {0, -1, 0}, true, {}},
      {"an end past the axis is held at its end", {0, 5, 20}, {0, 1, 1}, true, {{5000, 10000}}},
  };
  for (const period_case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<gantt_period> p =
        gantt_periods(c.times.data(), c.values.data(), int32_t(c.times.size()), 0, 10, 0, c.every);
    std::vector<std::pair<int, int>> got;
    for (const gantt_period& q : p) got.emplace_back(q.start, q.end);
    EXPECT_EQ(got, c.expected);
  }
  // More than 255 periods: the first 255 are kept, the count never wraps.
  std::vector<float> t, v;
  // Every odd sample is above the threshold, which makes 300 separate one-sample periods. The last
  // time is 599 / 60, about 9.98, so the axis end cuts none of them off.
  for (int i = 0; i < 600; ++i) {
    t.push_back(float(i) / 60);
    v.push_back(float(i % 2));
  }
  EXPECT_EQ(gantt_periods(t.data(), v.data(), 600, 0, 10, 0, true).size(), GANTT_MOST_PERIODS);
  // Joined into one bar, the same 300 periods count as one.
  EXPECT_EQ(gantt_periods(t.data(), v.data(), 600, 0, 10, 0, false).size(), 1u);
}

TEST(GanttPeriodsTest, RowsSortByKey) {
  std::vector<gantt_row> rows(5);
  // The keys hold duplicates, and the smallest one, 0, stands at index 3.
  const int keys[] = {10005, 300, 10005, 0, 300};
  for (int i = 0; i < 5; ++i) {
    rows[size_t(i)].label = std::to_string(i);
    rows[size_t(i)].key = keys[i];
  }
  sort_gantt_rows(rows.data(), rows.size());
  std::vector<int> sorted;
  for (const gantt_row& r : rows) sorted.push_back(r.key);
  EXPECT_EQ(sorted, (std::vector<int>{0, 300, 300, 10005, 10005}));
  // The label must move with its key. Only this row is checked by label because its key is unique;
  // the order of rows with equal keys is left open.
  EXPECT_EQ(rows[0].label, "3");
}

TEST(GanttDrawTest, BarsInTheirRunsColoursAcrossThePlot) {
  set_default_settings();
  // Colour on screen, so that the bars carry the palette colours the scan below looks for.
  engine_settings.graphics_options[0] = 1;
  gdi_test::canvas canvas(400, 300);
  gfx_context* c = gfx_open_window(HWND{}, canvas.dc(), nullptr);
  ASSERT_NE(c, nullptr);
  gantt_chart chart;
  table_default_font(&chart.font);
  chart.title = "work : Gantt";
  chart.run_names = {"base", "other"};
  chart.run_numbers = {0, 1};
  chart.axis_start = 0;
  chart.axis_end = 10;
  chart.axis_label = "Time";
  gantt_row full;
  full.label = "full";
  // The outer list has one entry per run, in the order of run_names; each entry lists that run's
  // periods.
  full.runs = {{{0, 10000}}, {{0, 10000}}};
  gantt_row half;
  half.label = "half";
  // The second run has no period here, but its empty entry keeps the lists in step with the runs.
  half.runs = {{{5000, 10000}}, {}};
  chart.rows = {full, half};
  output_record* record = new_gantt_output(chart);
  ASSERT_NE(record, nullptr);
  record->context = c;
  record->client_width = 400;
  record->client_height = 300;
  gantt_draw(record);
  // The pixel columns of the plot come from the drawn record, so the scans do not depend on how
  // much room labels take.
  const output_axis_range* range = output_axis_range_of(record);
  ASSERT_NE(range, nullptr);
  const int left = range->x_start, right = range->x_end;
  // With more than 50 columns, the scans at 5 pixels from each end and 3 pixels either side of the
  // middle stay apart and in order.
  ASSERT_LT(left + 50, right);
  const COLORREF first = COLORREF(DEFAULT_COLOUR_PALETTE[0]), second = COLORREF(DEFAULT_COLOUR_PALETTE[1]);
  // Scan the columns near the plot's left and right ends for run colours.
  auto rows_of = [&](int x, COLORREF colour) {
    // Rows are collected from the top down, so front() is the topmost pixel of a colour and size()
    // its total height in that column.
    std::vector<int> ys;
    for (int y = 0; y < 300; ++y)
      if (canvas.at(x, y) == colour) ys.push_back(y);
    return ys;
  };
  const int near_left = left + 5, near_right = right - 5;
  const std::vector<int> first_left = rows_of(near_left, first), first_right = rows_of(near_right, first);
  const std::vector<int> second_left = rows_of(near_left, second);
  // The full row's bars run the whole width: both runs near the left; the
  // half row's first run only from the middle.
  ASSERT_FALSE(first_left.empty());
  ASSERT_FALSE(second_left.empty());
  ASSERT_FALSE(first_right.empty());
  EXPECT_GT(first_right.size(), first_left.size()) << "the half row's bar adds pixels on the right only";
  EXPECT_LT(first_left.front(), second_left.front()) << "the second run's slice lies below the first's";
  const int middle = (left + right) / 2;
  // The half row starts at 5000 of 10000, the middle of the plot. Just left of it only the full
  // row shows the first colour; just right of it both rows do.
  EXPECT_EQ(rows_of(middle - 3, first).size(), first_left.size());
  EXPECT_EQ(rows_of(middle + 3, first).size(), first_right.size());
  EXPECT_TRUE(delvo_test::matches_golden(canvas.bitmap(), "gantt_chart", {24, 40}));
  // The record still points at the context, so it is freed before the context closes.
  free_gantt_output(record);
  gfx_close(c);
}

// Each element's work switches to 1 at its start month and stays there. A start of 100 lies beyond
// the final time of 10, so "never" has no period.
const char* const GANTT_MODEL =
    "{UTF-8}\n"
    "job : early, late, never ~~|\n"
    "start[job] = 6, 2, 100 ~ Month ~|\n"
    "work[job] = IF THEN ELSE(Time >= start[job], 1, 0) ~ Dmnl ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

constexpr int GANTT_INDEX = 10;

class GanttToolTest : public analysis_tool_test<GANTT_INDEX, install_gantt_tool> {};

TEST_F(GanttToolTest, RunsWithoutAWindowReport630AndLeaveNothing) {
  ASSERT_EQ(load(write_model("gantt.qmf", settings_section(""), GANTT_MODEL)), 1);
  ASSERT_EQ(select_workbench_variable("work", 0, -1, -1, 0, 0), 1);
  tool_record tool;
  tool.name = "Gantt";
  gantt_tool_setup(0, &tool, nullptr, nullptr);
  // No run: nothing, no message.
  clear_shown_messages();
  // The result is 0 here and in the failing run below, so only the messages tell the two apart.
  EXPECT_EQ(gantt_tool_run(&tool, ""), 0);
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();
  // A run but no window to open: 630, no output kept.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("a") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  clear_shown_messages();
  EXPECT_EQ(gantt_tool_run(&tool, ""), 0);
  EXPECT_TRUE(shown_number(630)) << shown_errors_text();
  EXPECT_EQ(tool.current_output, nullptr);

  // The chart it would have shown: order 659 puts the earliest start on
  // top and the element without periods last; 658 keeps element order.
  gantt_options* o = reinterpret_cast<gantt_options*>(tool.options.data());
  o->order = GANTT_ORDER_EARLIEST_START;
  gantt_chart chart;
  // Building the chart directly needs no window, so its rows can be checked although the tool's
  // run failed.
  ASSERT_TRUE(build_gantt_chart(*o, "Gantt", &chart));
  ASSERT_EQ(chart.rows.size(), 3u);
  EXPECT_EQ(chart.title, "work[job] : Gantt");
  EXPECT_EQ(chart.rows[0].label, "late");
  EXPECT_EQ(chart.rows[1].label, "early");
  EXPECT_EQ(chart.rows[2].label, "never");
  ASSERT_EQ(chart.rows[0].runs.size(), 1u);
  ASSERT_EQ(chart.rows[0].runs[0].size(), 1u);
  // Month 2 of 10 gives 2000, and work is still 1 at the last saved month, so the period ends at
  // 10000.
  EXPECT_EQ(chart.rows[0].runs[0][0].start, 2000);
  EXPECT_EQ(chart.rows[0].runs[0][0].end, 10000);
  // A row without periods still has its entry for the run.
  EXPECT_TRUE(chart.rows[2].runs[0].empty());
  o->order = GANTT_ORDER_ELEMENTS;
  // The chart from the first build is passed in again. Its old rows must be replaced, not added
  // to, or "late" would still be on top.
  ASSERT_TRUE(build_gantt_chart(*o, "Gantt", &chart));
  EXPECT_EQ(chart.rows[0].label, "early");
}

}  // namespace
