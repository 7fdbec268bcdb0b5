// The chart's formatting as drawn: fills, patterns, gradients, shadows and
// transparency of shapes, stairs, origins and percentage stacks, markers on
// lines, marks with arrows and boxes, number formats, the cursor over a
// series, and the formatting kept by number and in the saved state.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/chart/chart_ctrl.h"
#include "platform/tests/gdi_canvas.h"

using namespace chart;

namespace {

// One chart of 200 x 140 without a legend, and its pixels.
struct format_chart {
  CChartCtrl c;
  gdi_test::canvas out{200, 140};
  format_chart() {
    c.SetSize(200, 140);
    c.legend_visible = false;
  }
  void draw() { c.Draw(out.dc(), RECT{0, 0, 200, 140}); }
  // Where a value of the bottom and left axes lands after the drawing.
  POINT at(double x, double y) {
    const CChartAxis &b = c.Axis(axis_bottom), &l = c.Axis(axis_left);
    return POINT{int(std::lround(b.start_pixel + (x - b.shown_min) / (b.shown_max - b.shown_min) * (b.end_pixel - b.start_pixel))),
                 int(std::lround(l.end_pixel - (y - l.shown_min) / (l.shown_max - l.shown_min) * (l.end_pixel - l.start_pixel)))};
  }
  COLORREF pixel(POINT p) { return out.at(p.x, p.y); }
};

int red(COLORREF c) { return GetRValue(c); }
int blue(COLORREF c) { return GetBValue(c); }

}  // namespace

TEST(ChartFormat, ShapeLooksAreDrawnOnBars) {
  const COLORREF bar = RGB(0, 0, 255);
  const struct {
    const char* name;
    void (*set)(shape_format&);
    // Checks the bar whose middle is `mid`, right edge `right`, top `top`
    // and bottom `bottom`.
    void (*check)(format_chart&, POINT mid, int right, int top, int bottom);
  } cases[] = {
      {"solid", [](shape_format&) {},
       [](format_chart& f, POINT mid, int, int, int) { EXPECT_EQ(f.pixel(mid), RGB(0, 0, 255)); }},
      {"pattern", [](shape_format& l) { l.fill.style = 2, l.fill.back = RGB(255, 255, 0); },
       [](format_chart& f, POINT mid, int, int, int) {
         bool fore = false, back = false;
         for (int y = mid.y - 4; y < mid.y + 4; ++y) {
           fore |= f.pixel(POINT{mid.x, y}) == RGB(0, 0, 255);
           back |= f.pixel(POINT{mid.x, y}) == RGB(255, 255, 0);
         }
         EXPECT_TRUE(fore && back);
       }},
      {"clear", [](shape_format& l) { l.fill.style = fill_clear; },
       [](format_chart& f, POINT mid, int, int, int) { EXPECT_EQ(f.pixel(mid), RGB(255, 255, 255)); }},
      {"gradient", [](shape_format& l) { l.gradient.visible = true, l.gradient.start = RGB(255, 0, 0), l.gradient.end = RGB(0, 0, 255); },
       [](format_chart& f, POINT mid, int, int top, int bottom) {
         const COLORREF high = f.pixel(POINT{mid.x, top + 2}), low = f.pixel(POINT{mid.x, bottom - 2});
         EXPECT_GT(red(high), 200);
         EXPECT_GT(blue(low), 200);
         EXPECT_LT(red(low), 60);
       }},
      {"shadow", [](shape_format& l) { l.shadow.visible = true, l.shadow.colour = RGB(0, 255, 0), l.shadow.h_size = 4, l.shadow.v_size = 0; },
       [](format_chart& f, POINT mid, int right, int, int) {
         EXPECT_EQ(f.pixel(POINT{right + 2, mid.y}), RGB(0, 255, 0));
         EXPECT_EQ(f.pixel(mid), RGB(0, 0, 255));
       }},
      {"transparent", [](shape_format& l) { l.transparency = 50; },
       [](format_chart& f, POINT mid, int, int, int) {
         const COLORREF c = f.pixel(mid);
         EXPECT_NEAR(red(c), 128, 2);
         EXPECT_EQ(blue(c), 255);
       }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    format_chart f;
    const int s = f.c.AddSeries(class_bar);
    f.c.Series(s).colour = bar;
    f.c.AddXY(s, 0, 10);
    k.set(f.c.Series(s).body);
    f.draw();
    // The bar's middle, a little off the category's grid line.
    const POINT top = f.at(0, 10), bottom = f.at(0, 0), mid{top.x + 3, (top.y + bottom.y) / 2 + 3};
    int right = mid.x;
    while (right < 199 && f.pixel(POINT{right + 1, mid.y - 6}) != RGB(0, 0, 0)) ++right;
    k.check(f, mid, right + 1, top.y, bottom.y);
  }
}

TEST(ChartFormat, StairsOriginsAndPercentStacks) {
  {  // Stairs go across first, inverted ones up first.
    for (const bool inverted : {false, true}) {
      format_chart f;
      const int s = f.c.AddSeries(class_line);
      f.c.Series(s).colour = RGB(255, 0, 0);
      f.c.AddXY(s, 0, 2), f.c.AddXY(s, 10, 8);
      f.c.Axis(axis_left).automatic_min = f.c.Axis(axis_left).automatic_max = false;
      f.c.Axis(axis_left).minimum = 0, f.c.Axis(axis_left).maximum = 10;
      f.c.Series(s).stairs = true;
      f.c.Series(s).stairs_inverted = inverted;
      f.draw();
      const POINT corner = f.at(5, inverted ? 8 : 2), other = f.at(5, inverted ? 2 : 8);
      EXPECT_EQ(f.pixel(POINT{corner.x + 3, corner.y}), RGB(255, 0, 0)) << inverted;
      EXPECT_NE(f.pixel(POINT{other.x + 3, other.y}), RGB(255, 0, 0)) << inverted;
    }
  }
  {  // Bars stand on their origin, or on the axis' minimum without one.
    for (const bool use_origin : {true, false}) {
      format_chart f;
      const int s = f.c.AddSeries(class_bar);
      f.c.Series(s).colour = RGB(0, 0, 255);
      f.c.Series(s).object(4).put(21, use_origin);  // the bar object's numbers
      f.c.Series(s).object(4).put(22, 5.0);
      f.c.AddXY(s, 0, 8);
      f.c.AddXY(s, 1, 7);
      f.draw();
      const CChartAxis& left = f.c.Axis(axis_left);
      if (use_origin) EXPECT_LE(left.shown_min, 5);
      else EXPECT_GT(left.shown_min, 5);
      const POINT below = f.at(0, use_origin ? 4.6 : left.shown_min + 0.2);
      EXPECT_EQ(f.pixel(POINT{below.x + 3, below.y}) == RGB(0, 0, 255), !use_origin);
      const POINT inside = f.at(0, 7.5);
      EXPECT_EQ(f.pixel(POINT{inside.x + 3, inside.y}), RGB(0, 0, 255));
    }
  }
  {  // Areas stacked as percentages reach 100, the first at its share.
    format_chart f;
    for (int s = 0; s < 2; ++s) {
      f.c.AddSeries(class_area);
      f.c.Series(s).area_stacking = 2;
      f.c.Series(s).colour = s ? RGB(0, 255, 0) : RGB(255, 0, 0);
      for (int i = 0; i < 3; ++i) f.c.AddXY(s, i, s ? 3 : 1);
    }
    f.draw();
    EXPECT_NEAR(f.c.Axis(axis_left).shown_max, 100, 1e-9);
    EXPECT_EQ(f.pixel(f.at(1.2, 20)), RGB(255, 0, 0));
    EXPECT_EQ(f.pixel(f.at(1.2, 30)), RGB(0, 255, 0));
  }
}

TEST(ChartFormat, MarkersMarksAndTheCursor) {
  format_chart f;
  const int s = f.c.AddSeries(class_line);
  f.c.Series(s).colour = RGB(255, 0, 0);
  for (int i = 0; i < 5; ++i) f.c.AddXY(s, i, 2 * i + 1);
  CChartSeries& line = f.c.Series(s);
  line.marker.visible = true;
  line.marker.width = line.marker.height = 4;
  line.marker.look.fill.colour = RGB(0, 255, 0);
  line.marks_visible = true;
  line.marks.arrow_length = 20;
  line.marks.arrow_pen.visible = true;
  line.marks.arrow_pen.colour = RGB(0, 0, 255);
  line.cursor = 5;
  f.draw();
  const POINT p = f.at(2, 5);
  EXPECT_EQ(f.pixel(POINT{p.x + 2, p.y + 2}), RGB(0, 255, 0));  // the marker over the line
  EXPECT_EQ(f.pixel(POINT{p.x, p.y - 12}), RGB(0, 0, 255));     // the arrow up to the mark's box
  EXPECT_EQ(f.c.CursorAt(p.x + 1, p.y - 1), 5);
  EXPECT_EQ(f.c.CursorAt(p.x + 30, p.y + 30), 3);
  // Without markers the line alone passes there.
  line.marker.visible = false;
  line.marks_visible = false;
  f.draw();
  EXPECT_NE(f.pixel(POINT{p.x + 2, p.y + 2}), RGB(0, 255, 0));
}

TEST(ChartFormat, NumbersInPictureAndPrintfFormats) {
  const struct { const char16_t* format; double v; const char16_t* text; } table[] = {
      {u"#,##0.###", 1234567.25, u"1,234,567.25"}, {u"#,##0.###", 0.5, u"0.5"},    {u"#,##0.###", -2, u"-2"},
      {u"0.00", 3.14159, u"3.14"},                 {u"##0.## %", 0.256, u"25.6 %"}, {u"#.##", 0.25, u".25"},
      {u"%.1f", 2.25, u"2.2"},                     {u"%d", 3, u"3"},                {u"", 1.5, u"1.5"},
      {u"%s%f", 1, u"1"},                          {u"0", -0.2, u"0"},
  };
  for (const auto& t : table) EXPECT_EQ(format_number(t.format, t.v), std::u16string(t.text)) << std::string(t.format, t.format + std::char_traits<char16_t>::length(t.format));
}

TEST(ChartFormat, FormattingIsReachedByNumberAndKeptInTheSavedState) {
  CChartCtrl c;
  const int s = c.AddSeries(class_area);
  c.AddXY(s, 0, 1);
  CChartSeries& a = c.Series(s);
  // The gradient of the line object (13, 301), the pie object's (14, 302)
  // is the same one; the area's fill, the stairs, the marks' font.
  a.object(13).object(301).put(4, true);
  a.object(13).object(301).put(1, int32_t(RGB(1, 2, 3)));
  a.object(2).object(6).put(1, int32_t(7));
  a.object(2).put(74, true);
  a.object(30).object(9).put(1, std::u16string(u"Courier"));
  a.object(30).object(8).put(2, true);
  a.put(43, std::u16string(u"0.0"));
  EXPECT_TRUE(a.body.gradient.visible);
  EXPECT_EQ(a.body.gradient.start, RGB(1, 2, 3));
  EXPECT_EQ(as_number(a.object(14).object(302).get(1)), double(RGB(1, 2, 3)));
  EXPECT_EQ(a.body.fill.style, 7);
  EXPECT_TRUE(a.stairs);
  EXPECT_EQ(a.marks.font_face, u"Courier");
  EXPECT_TRUE(a.marks.box_transparent);
  EXPECT_EQ(a.value_format, u"0.0");
  // A colour beyond 31 bits reads back as written.
  a.object(13).object(301).put(2, int32_t(-1));
  EXPECT_EQ(a.body.gradient.end, 0xFFFFFFFFu);
  const std::string saved = c.SaveState();
  CChartCtrl d;
  d.LoadState(saved);
  ASSERT_EQ(d.SeriesCount(), 1);
  const CChartSeries& b = d.Series(0);
  EXPECT_TRUE(b.body.gradient.visible);
  EXPECT_EQ(b.body.gradient.start, RGB(1, 2, 3));
  EXPECT_EQ(b.body.fill.style, 7);
  EXPECT_TRUE(b.stairs);
  EXPECT_EQ(b.marks.font_face, u"Courier");
  EXPECT_EQ(b.value_format, u"0.0");
  EXPECT_EQ(d.SaveState(), saved);
}
