// The chart component: each series class drawn against its golden, the
// automatic axis ranges, null points, legend positions, numbered
// properties, the saved state and its damage, and the owner's events.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/chart/chart_ctrl.h"
#include "platform/chart/chart_range.h"
#include "platform/imagekit/image_kit.h"
#include "platform/responder/responder.h"
#include "platform/tests/gdi_canvas.h"
#include "platform/tests/window_test_log.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/golden_image.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"

using namespace chart;

namespace {

// A chart drawn at 200 x 140 into a canvas.
struct drawn_chart {
  CChartCtrl c;
  // The canvas, the size given to the chart and the rectangle drawn must agree, because the tests
  // read canvas pixels at positions taken straight from the axes.
  gdi_test::canvas out{200, 140};
  drawn_chart() { c.SetSize(200, 140); }
  void draw() { c.Draw(out.dc(), RECT{0, 0, 200, 140}); }
};

// Widens each char on its own without decoding, so the text passed in must be plain ASCII, here
// the paths of temporary files.
std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Adds n points at x = 0, 1, 2 and so on, with values that stay between 1 and 9. The phase shifts
// the curve so that several series in one chart differ, and the same arguments give the same
// points on each run, which the goldens rely on.
void sine_series(CChartCtrl& c, int s, double phase, int n = 12) {
  for (int i = 0; i < n; ++i) c.AddXY(s, i, 5 + 4 * std::sin(i * 0.6 + phase));
}

}  // namespace

// Each case only builds a chart; the loop below draws it and compares the whole bitmap with the
// golden of the case's name. Changing a builder's data therefore also means a new golden.
TEST(Chart, EachSeriesClassMatchesItsGolden) {
  const struct { const char* name; std::function<void(CChartCtrl&)> build; } cases[] = {
      {"chart_line", [](CChartCtrl& c) {
         c.Series(c.AddSeries(class_line)).title = u"first";
         c.Series(c.AddSeries(class_line)).title = u"second";
         sine_series(c, 0, 0), sine_series(c, 1, 2);
         c.Series(1).line_pen.width = 2;
         c.Title(title_header).lines = {u"Line"};
       }},
      {"chart_bar", [](CChartCtrl& c) {
         for (int s = 0; s < 2; ++s) {
           c.AddSeries(class_bar);
           // The first series runs 2, 3, 4, 5 and the second 2, 4, 6, 8, so the pairs start equal
           // and then grow apart.
           for (int i = 0; i < 4; ++i) c.AddXY(s, i, 2 + i * (s + 1), u"", default_colour);
         }
         c.Series(0).marks_visible = true;
         c.legend_position = legend_bottom;
       }},
      {"chart_stacked_area", [](CChartCtrl& c) {
         for (int s = 0; s < 3; ++s) {
           c.AddSeries(class_area);
           // The comparison gives 0 for the first area and 1 for the two after it.
           c.Series(s).area_stacking = s > 0;
           sine_series(c, s, s, 8);
         }
         c.Axis(axis_bottom).title = u"time";
       }},
      {"chart_pie", [](CChartCtrl& c) {
         c.AddSeries(class_pie);
         for (double v : {5.0, 3.0, 2.0, 1.0}) c.AddPie(0, v, u"", default_colour);
       }},
      {"chart_point", [](CChartCtrl& c) {
         c.AddSeries(class_point);
         sine_series(c, 0, 1, 8);
         c.Series(0).marker.style = 1;
         c.AddSeries(class_point);
         sine_series(c, 1, 3, 8);
         c.Series(1).marker.style = 2;
         c.legend_position = legend_top;
       }},
      {"chart_high_low", [](CChartCtrl& c) {
         for (int b = 0; b < 2; ++b) {
           const int s = c.AddSeries(class_bands);
           c.Series(s).object(97).object(2).put(2, int32_t(0));  // solid band
           // The first band runs from 2 to 8 at i = 0 and the second from 3 to 7. Both climb by
           // 0.3 a step around the same middle, so the second stays inside the first and needs the
           // other colour set below to be seen.
           for (int i = 0; i < 10; ++i) c.AddHighLow(s, i, 6 + i * 0.3 + 2 - b, 4 + i * 0.3 - 2 + b);
         }
         c.Series(1).colour = RGB(0, 0, 160);
       }},
      {"chart_gantt", [](CChartCtrl& c) {
         const int s = c.AddSeries(class_gantt);
         c.Series(s).colour_each = true;
         c.AddGantt(s, 2, 4, 0, u"a");
         // This bar starts and ends at 0, so the golden also covers a bar without length. It
         // shares row 1 and its text with the bar from 5 to 9.
         c.AddGantt(s, 0, 0, 1, u"b");
         c.AddGantt(s, 5, 9, 1, u"b");
         // The labels stand at 0 and 1, the row values given to the bars above.
         c.Axis(axis_left).labels = {{0, u"one"}, {1, u"two"}};
         c.Series(s).gantt_height = 12;
       }},
  };
  for (const auto& k : cases) {
    // A fresh chart and canvas for each case, so no series, titles or pixels carry over to the
    // next golden.
    drawn_chart d;
    k.build(d.c);
    d.draw();
    EXPECT_TRUE(delvo_test::matches_golden(d.out.bitmap(), k.name)) << k.name;
  }
}

// Every bottom label shows whole: the plot gives way for the last one
// ("100" at a graph's inserted width lost its last digit at the chart's
// edge), with a legend beside the plot, under it, or none.
TEST(Chart, TheLastBottomLabelShowsWhole) {
  // A case without a golden name is checked by its pixels alone.
  const struct {
    const char* golden;
    bool legend;
    int position;
  } cases[] = {
      {"chart_last_label_whole", true, legend_right},
      {nullptr, true, legend_bottom},
      {nullptr, false, legend_right},
  };
  for (const auto& k : cases) {
    // Gives each case its own number in a failure message: the legend's position, plus 10 when the
    // legend is shown.
    SCOPED_TRACE(k.position + 10 * k.legend);
    CChartCtrl c;
    c.SetSize(250, 200);
    gdi_test::canvas out{250, 200};
    for (int s = 0; s < 2; ++s) {
      c.Series(c.AddSeries(class_line)).title = s ? u"births" : u"Population";
      // The first series climbs to 91000 and the second to 5000, while x ends exactly at 100, the
      // label under test.
      for (int t = 0; t <= 100; t += 5) c.AddXY(s, t, 1000 + (s ? 40 : 900) * t);
    }
    c.legend_visible = k.legend;
    c.object(15).put(1, int32_t(k.position));
    c.Draw(out.dc(), RECT{0, 0, 250, 200});
    const CChartAxis &b = c.Axis(axis_bottom), &l = c.Axis(axis_left);
    // The measurement below takes the axis' end pixel as the tick of "100". That only holds when
    // the axis ends at 100, so the test stops here otherwise.
    ASSERT_EQ(b.shown_max, 100);
    // The label band under the plot: its rightmost inked pixel is the last
    // label's, and the label stands whole inside the chart, centred on its
    // tick.
    int rightmost = -1;
    // Starts 5 pixels below the plot to leave out the axis line and its ticks, and at the axis'
    // end, so only the right half of the last label is scanned.
    for (int y = l.end_pixel + 5; y < l.end_pixel + 18; ++y)
      for (int x = b.end_pixel; x < 250; ++x)
        if (out.at(x, y) != RGB(255, 255, 255)) rightmost = std::max(rightmost, x);
    // Ink more than 4 pixels right of the tick shows that the label's right half was drawn. With
    // no ink at all rightmost stays -1 and this fails.
    EXPECT_GT(rightmost, b.end_pixel + 4);
    // Column 249 is the last of the 250, so a label cut off by the chart's edge would have ink
    // there.
    EXPECT_LT(rightmost, 249);
    if (k.golden) {
      EXPECT_TRUE(delvo_test::matches_golden(out.bitmap(), k.golden));
    }
  }
}

TEST(Chart, AutomaticAxisRanges) {
  // The limits go outwards to multiples of the step: -3 to 7 with a step of 2 becomes -4 to 8, and
  // 100 to 1000 with a step of 200 starts at 0. Equal limits are widened by 1 on each side, 5 to 5
  // becoming 4 to 6, so the range is never empty.
  const struct { double lo, hi, min, max, step; } table[] = {
      {0, 10, 0, 10, 2},       {0.3, 9.2, 0, 10, 2},   {-3, 7, -4, 8, 2},   {5, 5, 4, 6, 0.5},
      {0, 1, 0, 1, 0.2},       {100, 1000, 0, 1000, 200}, {-0.05, 0.02, -0.06, 0.02, 0.02}, {1e6, 1e6 + 7, 1e6, 1e6 + 8, 2},
  };
  for (const auto& t : table) {
    const axis_range r = nice_range(t.lo, t.hi);
    // Steps such as 0.02 have no exact binary form, so the limits are compared with a small
    // tolerance.
    EXPECT_NEAR(r.min, t.min, 1e-9) << t.lo << ".." << t.hi;
    EXPECT_NEAR(r.max, t.max, 1e-9) << t.lo << ".." << t.hi;
    EXPECT_NEAR(r.step, t.step, 1e-9) << t.lo << ".." << t.hi;
  }
  // In a chart: bars stand on zero, stacked bars reach their sums, 100 %
  // stacks reach 100, and a fixed minimum stays.
  CChartCtrl c;
  c.SetSize(300, 200);
  for (int s = 0; s < 2; ++s) {
    c.AddSeries(class_bar);
    // Both series hold 30, 40 and 50. Side by side the highest bar is 50; stacked, the sums are
    // 60, 80 and 100.
    for (int i = 0; i < 3; ++i) c.AddXY(s, i, 30 + 10 * i);
  }
  // Works out the shown ranges without drawing, and has to be called again after each change below
  // before they are read.
  c.PrepareAxes();
  EXPECT_EQ(c.Axis(axis_left).shown_min, 0);
  EXPECT_EQ(c.Axis(axis_left).shown_max, 50);
  // The categories lie at 0, 1 and 2, and the axis leaves half a category at either end for the
  // bars' width.
  EXPECT_DOUBLE_EQ(c.Axis(axis_bottom).shown_min, -0.5);
  EXPECT_DOUBLE_EQ(c.Axis(axis_bottom).shown_max, 2.5);
  // Number 20 of the bar object is the stacking, the same setting that is written as bar_stacking
  // further down.
  for (int s = 0; s < 2; ++s) c.Series(s).object(4).put(20, int32_t(stack_stacked));
  c.PrepareAxes();
  EXPECT_EQ(c.Axis(axis_left).shown_max, 100);
  for (int s = 0; s < 2; ++s) c.Series(s).bar_stacking = stack_100;
  c.PrepareAxes();
  EXPECT_EQ(c.Axis(axis_left).shown_max, 100);
  // The fixed minimum counts only once the automatic one is off.
  c.Axis(axis_left).automatic_min = false;
  c.Axis(axis_left).minimum = 20;
  c.PrepareAxes();
  EXPECT_EQ(c.Axis(axis_left).shown_min, 20);
  // Pixels grow downwards, so on the left axis start_pixel is the plot's top and end_pixel its
  // bottom, where the minimum lies.
  EXPECT_LT(c.Axis(axis_left).start_pixel, c.Axis(axis_left).end_pixel);
}

TEST(Chart, NullPointsFollowTheSeriesNullHandling) {
  // A line across a missing value: a gap, a line across, or a drop to 0.
  for (int mode : {nulls_dont_paint, nulls_skip, nulls_ignore}) {
    drawn_chart d;
    d.c.legend_visible = false;
    d.c.AddSeries(class_line);
    d.c.Series(0).colour = RGB(255, 0, 0);
    d.c.Series(0).put(60, int32_t(mode));
    // The other points are all 10, so a line drawn across the gap passes level through 10 at x =
    // 2.
    for (int i = 0; i < 5; ++i) d.c.AddXY(0, i, i == 2 ? missing_value : 10);
    d.draw();
    const CChartAxis& b = d.c.Axis(axis_bottom);
    // The points run from 0 to 4, which puts x = 2 halfway along the axis.
    const int x = (b.start_pixel + b.end_pixel) / 2;  // x = 2, the missing point
    const CChartAxis& l = d.c.Axis(axis_left);
    // Counts up from the bottom pixel by the value's share of the shown range; with 9 to 11 shown,
    // 10 lies halfway up.
    const int y10 = int(std::lround(l.end_pixel - (10 - l.shown_min) / (l.shown_max - l.shown_min) * (l.end_pixel - l.start_pixel)));
    bool red_at_10 = false;
    // One row of tolerance each way for the rounding of the position.
    for (int dy = -1; dy <= 1; ++dy) red_at_10 |= d.out.at(x, y10 + dy) == RGB(255, 0, 0);
    // Only skipping joins the neighbours at 10. With a gap nothing is drawn there, and with the
    // drop the line is down at 0.
    EXPECT_EQ(red_at_10, mode == nulls_skip) << mode;
    // The drop counts the missing value as 0 and pulls the axis down to it. In the other modes
    // only the equal values of 10 count, and their range is widened to start at 9.
    EXPECT_EQ(l.shown_min, mode == nulls_ignore ? 0 : 9) << mode;
  }
}

TEST(Chart, LegendSitsWhereItsPositionSays) {
  for (int pos : {legend_left, legend_right, legend_top, legend_bottom}) {
    drawn_chart d;
    d.c.AddSeries(class_line);
    d.c.Series(0).title = u"only";
    sine_series(d.c, 0, 0);
    d.c.object(15).put(1, int32_t(pos));
    // The owner may change an entry's text in place; the entries kept after drawing hold the
    // changed text, "only!" here.
    d.c.on_legend_text = [](int kind, int series, std::u16string& text) {
      if (kind == 0 && series == 0) text += u"!";
    };
    d.draw();
    // The entries are filled by the drawing, so they are read after it. The test stops if the
    // count is wrong, since the first entry is used next.
    ASSERT_EQ(d.c.LegendEntries().size(), 1u);
    const legend_entry& e = d.c.LegendEntries()[0];
    EXPECT_EQ(e.text, u"only!");
    const CChartAxis &b = d.c.Axis(axis_bottom), &l = d.c.Axis(axis_left);
    // The box must lie wholly outside the plot on its side. For top and bottom the left axis gives
    // the limits: start_pixel is the plot's upper edge, end_pixel its lower one.
    switch (pos) {
      case legend_left: EXPECT_LT(e.box.right, b.start_pixel); break;
      case legend_right: EXPECT_GT(e.box.left, b.end_pixel); break;
      case legend_top: EXPECT_LT(e.box.bottom, l.start_pixel); break;
      case legend_bottom: EXPECT_GT(e.box.top, l.end_pixel); break;
    }
  }
}

// At 200 pixels wide the plot keeps at least half the width whatever the
// legend's texts: a side legend too wide goes under the plot in rows, or,
// with more rows than a third of the height holds, stays beside the plot
// with its texts cut.
TEST(Chart, ThePlotKeepsHalfTheWidthBesideALegend) {
  const std::u16string wide = u"DelvoSeries_0, Population, population.qdf, LHS";
  struct legend_case {
    std::u16string title;
    int series;
    bool beside;
  };
  // The first element names its type so that the list's type can be deduced; the others can then
  // use bare braces. Three short titles fit beside the plot, two wide ones go below it, and five
  // wide ones need too many rows and stay beside it.
  for (const legend_case& k : {legend_case{u"a", 3, true}, {wide, 2, false}, {wide, 5, true}}) {
    drawn_chart d;
    for (int s = 0; s < k.series; ++s) {
      d.c.AddSeries(class_line);
      d.c.Series(s).title = k.title;
      sine_series(d.c, s, s);
    }
    d.draw();
    const CChartAxis& b = d.c.Axis(axis_bottom);
    // Half of the chart's 200 pixels.
    EXPECT_GE(b.end_pixel - b.start_pixel, 100);
    ASSERT_EQ(d.c.LegendEntries().size(), size_t(k.series));
    const legend_entry& e = d.c.LegendEntries()[0];
    if (k.beside) EXPECT_GT(e.box.left, b.end_pixel);
    else EXPECT_GT(e.box.top, d.c.Axis(axis_left).end_pixel);
    // No entry runs past the chart's edge.
    for (const legend_entry& each : d.c.LegendEntries()) EXPECT_LE(each.box.right, 200);
  }
}

TEST(Chart, NumberedPropertiesReadBackAndActOnTheSeries) {
  CChartCtrl c;
  const int s = c.AddSeries(class_bar);
  // No series is added while this reference is in use.
  CChartSeries& series = c.Series(s);
  // Numbers the graphs set act on the typed members...
  series.object(4).put(25, int32_t(100));
  series.object(4).put(20, int32_t(2));
  // Object 23 inside the bar object is the border's pen, and its number 4 switches the border on
  // or off.
  series.object(4).object(23).put(4, false);
  series.object(30).put(1, true);
  series.put(42, int32_t(1));
  EXPECT_EQ(series.bar_width, 100);
  EXPECT_EQ(series.bar_stacking, stack_stacked);
  EXPECT_FALSE(series.bar_border);
  EXPECT_TRUE(series.marks_visible);
  EXPECT_EQ(series.vertical_axis, 1);
  // std::get throws when the value holds another type, so this also checks that the number reads
  // back as an int32_t.
  EXPECT_EQ(std::get<int32_t>(series.object(4).get(25)), 100);
  // ...and any other number keeps what was written.
  series.object(300).object(7).put(5, std::u16string(u"kept"));
  // The last argument is an index: 2.5 is kept under number 10 at index 3 only, and index 4 reads
  // back as empty below.
  series.object(14).object(23).put(10, 2.5, 3);
  c.object(47).put(9, true);
  EXPECT_EQ(std::get<std::u16string>(series.object(300).object(7).get(5)), u"kept");
  EXPECT_EQ(std::get<double>(series.object(14).object(23).get(10, 3)), 2.5);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(series.object(14).object(23).get(10, 4)));
  EXPECT_TRUE(std::get<bool>(c.object(47).get(9)));
  // An unknown class and an index past the last series both throw instead of giving back a series.
  EXPECT_THROW(c.AddSeries(77), chart_error);
  EXPECT_THROW(c.Series(5), chart_error);
}

TEST(Chart, SavedStateRoundTripsAndForeignStateIsKept) {
  CChartCtrl c;
  const int s = c.AddSeries(class_line);
  c.Series(s).title = u"Population";
  sine_series(c, s, 0.5);
  // The missing point is added last so that it can be checked through points.back() after loading.
  c.AddXY(s, 12, missing_value, u"na");
  const int g = c.AddSeries(class_gantt);
  c.AddGantt(g, 1, 2, 0, u"bar");
  c.Axis(axis_left).labels = {{1.5, u"mid"}};
  c.Axis(axis_bottom).automatic_max = false;
  c.Axis(axis_bottom).maximum = 20;
  c.Title(title_footer).lines = {u"Time", u"(months)"};
  c.legend_position = legend_bottom;
  c.Series(s).object(300).put(1, std::u16string(u"extra"));
  c.object(47).object(2).put(3, 7.25, 4);
  // A series its owner builds, and what the editor changed on it.
  c.Series(g).key = u"own";
  series_edit edit;
  // The fields say which members of the edit count; only the title and the low colour are applied
  // later.
  edit.fields = series_edit::edit_title | series_edit::edit_low_colour;
  edit.title = u"Renamed", edit.low_colour = RGB(1, 2, 3);
  // The edit is found by the series' key, not its index, so it must be stored under the key given
  // to the series above.
  c.series_edits[u"own"] = edit;
  const std::string saved = c.SaveState();
  CChartCtrl copy;
  copy.LoadState(saved);
  // Comparing the whole text covers everything the state holds; the checks after it show that the
  // values also arrive in the right members.
  EXPECT_EQ(copy.SaveState(), saved);
  EXPECT_EQ(copy.SeriesCount(), 2);
  EXPECT_EQ(copy.Series(0).title, u"Population");
  EXPECT_TRUE(is_missing(copy.Series(0).points.back().y));
  EXPECT_EQ(std::get<std::u16string>(copy.Series(0).object(300).get(1)), u"extra");
  EXPECT_EQ(std::get<double>(copy.object(47).object(2).get(3, 4)), 7.25);
  EXPECT_EQ(copy.Series(1).key, u"own");
  ASSERT_EQ(copy.series_edits.count(u"own"), 1u);
  EXPECT_EQ(copy.series_edits[u"own"].fields, edit.fields);
  EXPECT_EQ(copy.series_edits[u"own"].title, u"Renamed");
  EXPECT_EQ(copy.series_edits[u"own"].low_colour, RGB(1, 2, 3));
  // Loading brings the edits back beside the series, and this call writes them into the series
  // with the matching key. The first series has no edit and keeps its title.
  copy.ApplySeriesEdits();
  EXPECT_EQ(copy.Series(1).title, u"Renamed");
  EXPECT_EQ(copy.Series(1).low_pen.colour, RGB(1, 2, 3));
  EXPECT_EQ(copy.Series(0).title, u"Population");
  delvo_test::temp_dir dir;
  ASSERT_TRUE(c.SaveTemplate(dir.file("graph.tee")));
  CChartCtrl from_file;
  from_file.LoadTemplate(dir.file("graph.tee"));
  EXPECT_EQ(from_file.SaveState(), saved);

  // Another version, or any damage: an empty chart that keeps the bytes.
  std::string other = saved;
  // Byte 4 holds the version.
  other[4] = 9;
  CChartCtrl foreign;
  foreign.LoadState(other);
  EXPECT_EQ(foreign.SeriesCount(), 0);
  // The bytes that could not be read are given back unchanged, so saving again does not destroy
  // them. Once a series is added, the chart saves its own state instead.
  EXPECT_EQ(foreign.SaveState(), other);
  foreign.AddSeries(class_line);
  EXPECT_NE(foreign.SaveState(), other);
  // Cuts the state at every third length, from empty upwards. Each cut must leave no series at
  // all, not the ones read before the end was reached.
  for (size_t n = 0; n < saved.size(); n += 3) {
    CChartCtrl cut;
    cut.LoadState(saved.substr(0, n));
    EXPECT_EQ(cut.SeriesCount(), 0) << n;
  }
  std::string huge = saved;
  // The offset follows the layout of the saved state and has to move with it.
  huge[8 + 13 + 3] = char(0x7F);  // the palette's count, far beyond the bytes
  CChartCtrl lying;
  lying.LoadState(huge);
  EXPECT_EQ(lying.SeriesCount(), 0);
}

class ChartWindowTest : public window_test::fixture {};

TEST_F(ChartWindowTest, MousePressesReachTheOwnerAndTheChartCoversIt) {
  // The owner stands at the screen's origin without a border, so the point clicked on the screen
  // is also the point the chart reports.
  HWND owner = window_test::make("owner", WS_POPUP | WS_VISIBLE, RECT{0, 0, 240, 160});
  CChartCtrl c;
  ASSERT_TRUE(c.Create(owner, 124));
  // No size was set: the chart takes the owner's width when it is created.
  EXPECT_EQ(c.Width(), 240);
  EXPECT_EQ(GetDlgCtrlID(c.GetSafeHwnd()), 124);
  std::vector<std::string> events;
  c.on_mouse_down = [&](int b, int, int x, int y) { events.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y)); };
  c.on_mouse_up = [&](int b, int, int x, int y) { events.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," + std::to_string(y)); };
  // Handles the messages left from creating the windows before the click is sent.
  pump_until_idle();
  plat_inject_click(POINT{30, 40});
  pump_until_idle();
  // One click gives a press and then a release, each with button 1 and the same point.
  EXPECT_EQ(events, (std::vector<std::string>{"down 1 30,40", "up 1 30,40"}));
  HBITMAP picture = c.MakeBitmap();
  EXPECT_TRUE(picture);
  // The caller owns the bitmap and has to delete it.
  DeleteObject(picture);
  EXPECT_TRUE(c.CopyToClipboard());
}

TEST_F(ChartWindowTest, TemplateAndExportDialogsAnswerThePathOrNothing) {
  delvo_test::temp_dir dir;
  CChartCtrl c;
  c.SetSize(120, 80);
  c.AddSeries(class_line);
  sine_series(c, 0, 0);
  // With no rule set the save dialog is answered as cancelled, which gives an empty path.
  plat_responder_clear_rules();
  EXPECT_EQ(c.AskTemplatePath(HWND{}), "");  // cancelled
  plat_responder_add(delvo_test::rule(PLAT_UI_FILE_SAVE, {delvo_test::act(plat_ui_action::pick_path, 0,
                                                                            u16(dir.file("mine.tee")))}));
  EXPECT_EQ(c.AskTemplatePath(HWND{}), dir.file("mine.tee"));
  for (const char* name : {"chart.png", "chart.bmp", "chart.wmf"}) {
    // Removes the rule of the round before, so that its path cannot answer this dialog.
    plat_responder_clear_rules();
    plat_responder_add(delvo_test::rule(PLAT_UI_FILE_SAVE, {delvo_test::act(plat_ui_action::pick_path, 0,
                                                                              u16(dir.file(name)))}));
    ASSERT_EQ(c.ExportDialog(HWND{}), dir.file(name));
    imagekit::image img;
    // The type is detected on loading, so the picture has to be readable again in each of the
    // three formats.
    ASSERT_TRUE(imagekit::load_file(dir.file(name), imagekit::type_detect, img)) << name;
    EXPECT_EQ(img.width, 120) << name;
    EXPECT_EQ(img.height, 80) << name;
    // The mask drops the top byte and compares the colour alone.
    EXPECT_EQ(img.pixels[0] & 0xFFFFFF, 0xFFFFFFu) << name;  // the chart's white corner
  }
  plat_responder_clear_rules();
  EXPECT_EQ(c.ExportDialog(HWND{}), "");
}
