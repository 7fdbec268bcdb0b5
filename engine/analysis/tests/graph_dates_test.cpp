// Date labels of a graph's time axis: a calendar time basis labels every
// division line with its date; custom labels and x-y graphs keep theirs.
#include <gtest/gtest.h>

#include "engine/analysis/tests/graph_test_support.h"
#include "engine/foundation/calendar.h"
#include "engine/simulation/tests/command_test_support.h"

namespace {

class GraphDateTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("growth.qmf", settings_section(""), GROWTH_MODEL)), 1);
    model_settings& s = model_parts_of(current_model)->settings;
    s.start_year = 2020;
    s.start_month = 1;
    s.start_day = 1;
    s.time_unit = TIME_UNIT_MONTHS;
    s.date_format = "N YYYY";
  }
  std::vector<std::string> labels(bool dates, bool xy = false, std::vector<std::string> custom = {}) {
    model_parts_of(current_model)->settings.date_display = dates ? 1 : 0;
    graph_ptr r(new_graph_output());
    graph_output* g = graph_of(r.get());
    g->xy_mode = xy ? 1 : 0;
    g->x_tick_labels = custom;
    std::vector<preset_series> month{{{0, 5, 10}, {1, 2, 3}}};
    EXPECT_EQ(prepare_graph_series(r.get(), current_model, {}, {}, &month, false), 1);
    return g->x_tick_labels;
  }
};

TEST_F(GraphDateTest, DivisionLinesTakeTheirDates) {
  // Months 0 to 10 in ten divisions from January 2020.
  const std::vector<std::string> dates = labels(true);
  ASSERT_EQ(dates.size(), 11u);
  EXPECT_EQ(dates.front(), "Jan 2020");
  EXPECT_EQ(dates[5], "Jun 2020");
  EXPECT_EQ(dates.back(), "Nov 2020");
  // Without the calendar, in x-y mode, or with custom labels: no dates.
  EXPECT_TRUE(labels(false).empty());
  EXPECT_TRUE(labels(true, true).empty());
  EXPECT_EQ(labels(true, false, {"a", "b"}), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
