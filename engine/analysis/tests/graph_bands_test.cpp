// Confidence bands of custom graphs: the levels a CONFIDENCE text gives,
// the simulations a sensitivity run lends a series, and the panel's range
// and plot rows they make.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/analysis/graph_bands.h"
#include "engine/analysis/tests/graph_test_support.h"
#include "engine/foundation/settings_colours.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/sensitivity.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

class GraphBandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("growth.qmf", settings_section(""), GROWTH_MODEL)), 1);
    // Twenty simulations of the stock with its rate spread from 0.3 to 0.5.
    write_file("keep.lst", "stock\n");
    write_file("control.qsc", "20,M,1234\nrate = RANDOM_UNIFORM(0.3, 0.5)\n");
    ASSERT_EQ(run_command_text(("SIMULATE>SENSSAVELIST|" + dir.file("keep.lst") + "&SIMULATE>SENSITIVITY|" +
                                dir.file("control.qsc") + "&SIMULATE>RUNNAME|" + dir.file("sens") +
                                "&MENU>RUN_SENSITIVITY")
                                   .c_str()),
              1)
        << shown_errors_text();
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("plain") + "&MENU>RUN").c_str()), 1)
        << shown_errors_text();
    sens_ = open_run_file(dir.file("sens.qdf").c_str());
    plain_ = open_run_file(dir.file("plain.qdf").c_str());
    ASSERT_GE(sens_, 0);
    ASSERT_GE(plain_, 0);
    clear_shown_messages();
  }
  void TearDown() override {
    clear_sensitivity_settings();
    CommandTest::TearDown();
  }
  void write_file(const std::string& name, const std::string& text) {
    std::ofstream(dir.file(name), std::ios::binary) << text;
  }
  int sens_ = -1, plain_ = -1;
};

TEST_F(GraphBandTest, BandTextsGiveTheirLevelsInOrder) {
  struct band_case {
    const char* text;
    int mode;
    std::vector<int32_t> levels, colours;
    int lines;
  };
  const band_case cases[] = {
      {"", BAND_LEVELS, {500, 750, 950, 1000},
       {rgb_colour(255, 255, 128), rgb_colour(0, 255, 0), rgb_colour(0, 0, 255), rgb_colour(128, 128, 128)}, 0},
      // 90 % in red before 50 % in blue: stored ascending with their colours.
      {"90=255|0|0,50=0|0|255", BAND_LEVELS, {500, 900}, {rgb_colour(0, 0, 255), rgb_colour(255, 0, 0)}, 0},
      {"12.34=1|2|3", BAND_LEVELS, {123}, {rgb_colour(1, 2, 3)}, 0},
      // Lines: one per simulation in the text's colour.
      {"0|128|0", BAND_LINES, {}, {}, 20},
  };
  for (const band_case& c : cases) {
    graph_ptr r(new_graph_output());
    graph_output* g = graph_of(r.get());
    ASSERT_EQ(add_confidence_band(g, 1, "stock", sens_, c.text, c.mode, true, "10|20|30", 3), 1) << c.text;
    ASSERT_EQ(g->bands.size(), 2u);
    EXPECT_EQ(band_of(g, 0), nullptr);
    const confidence_band* band = band_of(g, 1);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->levels, c.levels) << c.text;
    EXPECT_EQ(band->level_colours, c.colours) << c.text;
    EXPECT_EQ(band->lines, c.lines) << c.text;
    EXPECT_EQ(band->simulations.size(), 20u);
    EXPECT_EQ(band->outline, 1);
    EXPECT_EQ(band->outline_width, 3);
    EXPECT_EQ(band->outline_colour, rgb_colour(10, 20, 30));
    if (c.mode == BAND_LINES) {
      EXPECT_EQ(band->line_colour, rgb_colour(0, 128, 0));
    }
  }
  // A run without simulations, or a variable the run does not keep: no band.
  graph_ptr r(new_graph_output());
  EXPECT_EQ(add_confidence_band(graph_of(r.get()), 0, "stock", plain_, "", BAND_LEVELS, false, "", 0), 0);
  EXPECT_EQ(add_confidence_band(graph_of(r.get()), 0, "inflow", sens_, "", BAND_LEVELS, false, "", 0), 0);
  EXPECT_TRUE(graph_of(r.get())->bands.empty());
}

TEST_F(GraphBandTest, BandsWidenTheRangeAndScaleIntoRows) {
  for (int mode : {BAND_LEVELS, BAND_LINES}) {
    graph_ptr r(new_graph_output());
    graph_output* g = graph_of(r.get());
    ASSERT_EQ(add_confidence_band(g, 0, "stock", sens_, "", mode, false, "", 0), 1);
    ASSERT_EQ(prepare_graph_series(r.get(), current_model, {"stock"}, {sens_}, nullptr, false), 1)
        << shown_errors_text();
    const confidence_band* band = band_of(g, 0);
    ASSERT_NE(band, nullptr);
    // Eleven saved months, rows of the series, the mean and four levels'
    // pairs (or twenty lines).
    EXPECT_EQ(band->points, 11);
    EXPECT_EQ(band->x.size(), 11u);
    EXPECT_EQ(band->y.size(), size_t(band->rows()) * 11u);
    EXPECT_EQ(band->rows(), mode == BAND_LEVELS ? 10 : 22);
    // The widest simulation, 10 x 1.5^10 = 577, lies inside the range.
    float widest = 0;
    for (const auto& values : band->simulations) widest = std::max(widest, values.back());
    EXPECT_GE(g->panels[0].y_max, widest) << mode;
    // Every curve stays inside the plot, and each wider level holds the
    // narrower ones (y units grow downwards).
    for (int16_t y : band->y) {
      EXPECT_GE(y, 0);
      EXPECT_LE(y, 10000);
    }
    const size_t K = size_t(band->points);
    for (size_t k = 1; mode == BAND_LEVELS && k < band->levels.size(); ++k)
      for (size_t i = 0; i < K; ++i) {
        EXPECT_GE(band->y[(2 + 2 * k) * K + i], band->y[(2 * k) * K + i]) << "low of level " << k << " at " << i;
        EXPECT_LE(band->y[(3 + 2 * k) * K + i], band->y[(1 + 2 * k) * K + i]) << "high of level " << k << " at " << i;
      }
  }
}

}  // namespace
