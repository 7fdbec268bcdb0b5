// The sample project's sensitivity graph inside libDelvoU.so with the real
// core and engine: its button runs a sensitivity run of the population model
// (50 birth rates), and the graph's bands are the percentiles of the 50
// simulations' values that the engine itself reports at each saved time.
// A plain run after it, from the start screen, keeps the sensitivity run
// and its bands.
#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/chart/chart_ctrl.h"
#include "ui/core/exports/tests/sample_host_fixture.h"

// A namespace of its own: the program's test files are built as one unit.
namespace sensitivity_graph_test {

namespace fs = std::filesystem;
using sample_host::program_folder;

class SensitivityGraph : public sample_host::SampleLibraryHost {
 protected:
  delvo_test::sample_project Project() const override {
    delvo_test::sample_project spec;
    spec.graphs_screen = true;
    return spec;
  }

  // The sensitivity graph's chart, found by its window on the screen.
  chart::CChartCtrl* bands_chart() {
    const delvo_test::sample_place g = delvo_test::sample_graphs_sensitivity_graph();
    return chart::CChartCtrl::FromHandle(WindowFromPoint(at(g.x + g.width / 2, g.y + g.height / 2)));
  }
};

TEST_F(SensitivityGraph, TheBandsArePercentilesOfTheSensitivityRunsValues) {
  // The sensitivity run is written into the project's model folder.
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  int count = 0;
  const delvo_test::sample_button* buttons = delvo_test::sample_graphs_screen_buttons(&count);
  ASSERT_GE(count, 4);
  click(delvo_test::sample_graphs_button());
  chart::CChartCtrl* chart = bands_chart();
  ASSERT_TRUE(chart != nullptr);
  // No sensitivity run yet: no bands.
  for (int s = 0; s < chart->SeriesCount(); ++s) EXPECT_TRUE(chart->Series(s).points.empty());

  click(buttons[3]);  // "Sensitivity of birth rate"
  ASSERT_TRUE(fs::exists(dir.file("project/MODEL/sensitivity.qdf")));
  chart = bands_chart();
  ASSERT_TRUE(chart != nullptr);
  // Bands of 50, 75 and 95 percent: five bands between the percentiles
  // 97.5, 87.5, 75, 25, 12.5 and 2.5, from the top down; of 50 sorted
  // values percentile q is value number floor(q / 100 * 49).
  ASSERT_EQ(chart->SeriesCount(), 5);
  struct band {
    size_t high, low;
  };
  const band bands[] = {{47, 42}, {42, 36}, {36, 12}, {12, 6}, {6, 1}};
  // The run saves every quarter year from 0 to 100: 401 times.
  struct moment {
    size_t point;
    float time;
  };
  const moment moments[] = {{0, 0.0f}, {100, 25.0f}, {200, 50.0f}, {400, 100.0f}};
  for (const moment& m : moments) {
    SCOPED_TRACE(m.time);
    const std::vector<float> values = SensitivityValuesAt(dir.file("project/MODEL/sensitivity.qdf"), m.time);
    ASSERT_EQ(values.size(), 50u);
    for (int s = 0; s < 5; ++s) {
      SCOPED_TRACE(s);
      const chart::CChartSeries& series = chart->Series(s);
      EXPECT_EQ(series.cls, chart::class_high_low);
      ASSERT_EQ(series.points.size(), 401u);
      const chart::chart_point& p = series.points[m.point];
      EXPECT_DOUBLE_EQ(p.x, m.time);
      EXPECT_FLOAT_EQ(float(p.y), values[bands[s].high]);
      EXPECT_FLOAT_EQ(float(p.low), values[bands[s].low]);
    }
  }
  // Every simulation starts from the same 1000 people; by the end the
  // birth rates of 2% to 6% have spread them apart.
  EXPECT_FLOAT_EQ(float(chart->Series(0).points[0].y), 1000.0f);
  EXPECT_FLOAT_EQ(float(chart->Series(4).points[0].low), 1000.0f);
  EXPECT_GT(chart->Series(0).points[400].y, 2 * chart->Series(4).points[400].low);
}

// A new user's first walk: the sensitivity run, back to the start, Run, and
// back to the graphs. The plain run has a name of its own: the sensitivity
// run's file and its bands are what they were.
TEST_F(SensitivityGraph, APlainRunAfterTheSensitivityRunKeepsItsFileAndBands) {
  int count = 0;
  const delvo_test::sample_button* buttons = delvo_test::sample_graphs_screen_buttons(&count);
  ASSERT_GE(count, 4);
  const delvo_test::sample_button* start = delvo_test::sample_start_buttons(&count);
  ASSERT_GE(count, 1);
  const auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  };
  click(delvo_test::sample_graphs_button());
  click(buttons[3]);  // "Sensitivity of birth rate"
  const std::string sensitivity = dir.file("project/MODEL/sensitivity.qdf");
  ASSERT_TRUE(fs::exists(sensitivity));
  const std::string before = bytes(sensitivity);
  click(buttons[0]);  // "Back to the start"
  click(start[0]);    // "Run"
  click(delvo_test::sample_graphs_button());
  EXPECT_TRUE(bytes(sensitivity) == before) << "the plain run wrote over the sensitivity run's file";
  chart::CChartCtrl* chart = bands_chart();
  ASSERT_TRUE(chart != nullptr);
  ASSERT_EQ(chart->SeriesCount(), 5);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(chart->Series(s).points.size(), 401u) << s;
}

}  // namespace sensitivity_graph_test
