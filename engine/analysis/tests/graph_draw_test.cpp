// Graph drawing on a small bitmap: the plot, its frame and a rising series
// where the layout puts them; the legend's font and columns.
#include <gtest/gtest.h>

#include <memory>

#include "engine/analysis/graph_output.h"
#include "engine/analysis/tests/graph_test_support.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/gfx_draw.h"
#include "platform/tests/gdi_canvas.h"

namespace {

class GraphDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    set_default_settings();
    engine_settings.graphics_options[0] = 1;  // colour on screen
  }
  void TearDown() override {
    if (context_) gfx_close(context_);
  }
  graph_ptr make(const std::vector<preset_series>& presets, const std::vector<std::string>& labels, int width,
                 int height) {
    graph_ptr r(new_graph_output());
    graph_output* g = graph_of(r.get());
    graph_font_template(g->fonts);
    g->graph_title = "Population";
    g->x_label = "Time";
    g->series_labels = labels;
    g->panels.emplace_back();
    g->panels.back().series_count = int(presets.size());
    EXPECT_GE(prepare_graph_series(r.get(), 0, {}, {}, &presets, true), 1);
    g->width = width;
    g->height = height;
    r->context = context_;
    r->drawable = 1;
    return r;
  }
  gfx_context* open(HDC dc) { return context_ = gfx_open_window(HWND{}, dc, nullptr); }
  gfx_context* context_ = nullptr;
};

TEST_F(GraphDrawTest, ARisingSeriesInsideTheFramedPlot) {
  gdi_test::canvas canvas(240, 180);
  ASSERT_NE(open(canvas.dc()), nullptr);
  auto r = make({{{0, 10}, {0, 10}}}, {"Population : base"}, 240, 180);
  draw_graph(r.get(), 1);
  const output_axis_range* range = output_axis_range_of(r.get());
  ASSERT_NE(range, nullptr);
  const int left = range->x_start, right = range->x_end, top = range->y_start, bottom = range->y_end;
  ASSERT_LT(left + 20, right);
  ASSERT_LT(top + 20, bottom);
  EXPECT_EQ(range->y_min, 0);
  EXPECT_EQ(range->y_max, 10);
  // The frame (black) on the plot's left edge, off the grid lines.
  const int frame_y = top + (bottom - top) / 8;
  EXPECT_TRUE(canvas.at(left - 1, frame_y) == RGB(0, 0, 0) || canvas.at(left, frame_y) == RGB(0, 0, 0));
  // The series (the first series colour) runs from the bottom left to the
  // top right: its pixels near the left edge lie low, near the right high.
  const COLORREF blue = COLORREF(gfx_series_colour(nullptr, 0));
  auto blue_row = [&](int x) {
    for (int y = top + 2; y < bottom - 1; ++y)
      if (canvas.at(x, y) == blue) return y;
    return -1;
  };
  int near_left = blue_row(left + 6), near_right = blue_row(right - 6);
  ASSERT_GE(near_left, 0);
  ASSERT_GE(near_right, 0);
  EXPECT_GT(near_left, (top + bottom) / 2);
  EXPECT_LT(near_right, (top + bottom) / 2);
  // Nothing of the series outside the plot but its legend sample below it.
  for (int y = 0; y < top - 1; ++y)
    for (int x = 0; x < 240; ++x) ASSERT_NE(canvas.at(x, y), blue) << x << "," << y;
  // A partial drawing on a blank picture adds the series alone: no frame,
  // grid, texts or legend.
  RECT all{0, 0, 240, 180};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(canvas.dc(), &all, white);
  DeleteObject(white);
  graph_of(r.get())->width = 240;
  graph_of(r.get())->height = 180;
  draw_graph(r.get(), 0);
  int inside = 0;
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 240; ++x) {
      if (canvas.at(x, y) == RGB(255, 255, 255)) continue;
      ASSERT_TRUE(x >= left && x <= right && y >= top && y <= bottom) << x << "," << y;
      ++inside;
    }
  EXPECT_GT(inside, 0);
}

TEST_F(GraphDrawTest, LegendFontAndColumnsFollowTheSeries) {
  gdi_test::canvas canvas(16, 16);
  ASSERT_NE(open(canvas.dc()), nullptr);
  const preset_series one{{0, 1}, {1, 2}};
  struct legend_case {
    int series;
    const char* label;
    int font, columns, rows;
  } cases[] = {
      {3, "a : run", 0, 2, 2},     // three short labels fit the 12-point font, two columns
      {4, "a : run", 0, 2, 2},     // four short labels: two columns of two rows
      {7, "a : run", 1, 2, 4},     // seven series start at the 10-point font
      {3, "a label far too wide for half of the graph", 2, 1, 3},  // too wide: the smallest, one column
      {1, "a : run", 0, 1, 1},
  };
  for (const auto& c : cases) {
    auto r = make(std::vector<preset_series>(size_t(c.series), one), std::vector<std::string>(size_t(c.series), c.label),
                  400, 600);
    graph_legend_layout legend = graph_legend_for(r.get(), 40, 440, 300);
    EXPECT_EQ(legend.font, c.font) << c.series << " " << c.label;
    EXPECT_EQ(legend.columns, c.columns) << c.series << " " << c.label;
    EXPECT_EQ(legend.rows, c.rows) << c.series << " " << c.label;
  }
}

}  // namespace
