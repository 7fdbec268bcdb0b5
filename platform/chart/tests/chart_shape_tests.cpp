// Bar shapes, 3-D bars and pies, round and oval pies with their rotation,
// the inner gradient and the marks' symbol, drawn on small bitmaps; and
// each reached by its number and kept in the saved state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/chart/chart_ctrl.h"
#include "platform/chart/chart_shapes.h"
#include "platform/tests/gdi_canvas.h"

using namespace chart;

namespace {

constexpr COLORREF BAR_BLUE = RGB(0, 0, 255);

// A chart of 200 x 140 without a legend, and its pixels.
struct shape_chart {
  CChartCtrl c;
  gdi_test::canvas out{200, 140};
  shape_chart() {
    c.SetSize(200, 140);
    c.legend_visible = false;
  }
  void draw() { c.Draw(out.dc(), RECT{0, 0, 200, 140}); }
  COLORREF pixel(int x, int y) { return out.at(x, y); }
  // The box of the pixels of `colour` (empty when there are none).
  RECT box_of(COLORREF colour) {
    RECT r{200, 140, 0, 0};
    for (int y = 0; y < 140; ++y)
      for (int x = 0; x < 200; ++x)
        if (out.at(x, y) == colour) r.left = std::min(r.left, x), r.top = std::min(r.top, y), r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
    return r;
  }
};

// One blue bar of 10 without its border, in `style`.
int add_bar(shape_chart& f, int style) {
  const int s = f.c.AddSeries(class_bar);
  CChartSeries& bar = f.c.Series(s);
  bar.colour = BAR_BLUE;
  bar.bar_border = false;
  bar.bar_style = style;
  bar.bar_width = 30;
  f.c.AddXY(s, 0, 10);
  // Room above the bar for its 3-D top and its mark.
  f.c.Axis(axis_left).automatic_max = false;
  f.c.Axis(axis_left).maximum = 14;
  return s;
}

}  // namespace

TEST(ChartShapes, BarStylesNarrowRoundOrPointTheBar) {
  // The rectangle's box, where every style is drawn.
  shape_chart plain;
  add_bar(plain, bar_rectangle);
  plain.draw();
  const RECT r = plain.box_of(BAR_BLUE);
  ASSERT_GT(r.right - r.left, 20);
  ASSERT_GT(r.bottom - r.top, 60);
  const int mid_x = (r.left + r.right) / 2, mid_y = (r.top + r.bottom) / 2;
  // Probes: a corner at the end (top), the end's middle, a corner at the
  // base, the centre, the middle of the left side. 'B' the bar's colour,
  // '.' anything else, '?' either.
  const POINT probes[5] = {{r.left + 2, r.top + 2}, {mid_x, r.top + 3}, {r.left + 2, r.bottom - 3}, {mid_x, mid_y},
                           {r.left + 2, mid_y}};
  const struct {
    int style;
    const char* expected;
  } cases[] = {
      {bar_rectangle, "BBBBB"},    {bar_pyramid, ".BBB."},         {bar_inv_pyramid, "BB.B."},
      {bar_cylinder, ".B.BB"},     {bar_ellipse, ".B.BB"},         {bar_arrow, ".B.B."},
      {bar_cone, ".BBB."},         {bar_inv_cone, "?B.B."},        {bar_slant_cube, ".BBB?"},
      {bar_diamond, ".?.BB"},      {bar_inv_arrow, ".B.B."},       {bar_round_rectangle, ".B.BB"},
      {bar_custom, "BBBBB"},
  };
  for (const auto& k : cases) {
    shape_chart f;
    add_bar(f, k.style);
    f.draw();
    for (int p = 0; p < 5; ++p) {
      const char want = k.expected[p];
      if (want == '?' || want == ' ') continue;
      EXPECT_EQ(f.pixel(probes[p].x, probes[p].y) == BAR_BLUE, want == 'B') << "style " << k.style << " probe " << p;
    }
  }
  // A gradient bar runs from its colour at the end to white at its base;
  // a bevelled one has a light and a dark edge.
  shape_chart g;
  add_bar(g, bar_rect_gradient);
  g.draw();
  const COLORREF end = g.pixel(mid_x, r.top + 1), base = g.pixel(mid_x, r.bottom - 2);
  EXPECT_GT(GetBValue(end), 240);
  EXPECT_LT(GetRValue(end), 20);
  EXPECT_GT(GetRValue(base), 230);
  shape_chart b;
  add_bar(b, bar_bevel);
  b.draw();
  EXPECT_GT(GetRValue(b.pixel(mid_x, r.top + 2)), 60);
  EXPECT_EQ(b.pixel(mid_x, r.bottom - 2), darker(BAR_BLUE, 60));
  EXPECT_EQ(b.pixel(mid_x, mid_y), BAR_BLUE);
}

TEST(ChartShapes, ThreeDBarsStandOnADarkerTopAndSide) {
  shape_chart flat;
  add_bar(flat, bar_rectangle);
  flat.draw();
  const RECT r = flat.box_of(BAR_BLUE);
  for (const bool dark : {true, false}) {
    shape_chart f;
    const int s = add_bar(f, bar_rectangle);
    f.c.Series(s).bar_dark_sides = dark;
    f.c.view_3d = true;
    f.c.depth_percent = 20;
    f.draw();
    // The front stays where the flat bar was (the axes do not move).
    EXPECT_EQ(f.pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), BAR_BLUE);
    EXPECT_EQ(f.pixel((r.left + r.right) / 2, r.top + 1), BAR_BLUE);
    // Above the front the top, right of it the side.
    EXPECT_EQ(f.pixel((r.left + r.right) / 2 + 2, r.top - 2), dark ? darker(BAR_BLUE, 85) : BAR_BLUE) << dark;
    EXPECT_EQ(f.pixel(r.right + 1, (r.top + r.bottom) / 2), dark ? darker(BAR_BLUE, 70) : BAR_BLUE) << dark;
  }
  // Shapes other than boxes get an edge of the shape itself.
  shape_chart p;
  add_bar(p, bar_ellipse);
  p.c.view_3d = true;
  p.c.depth_percent = 20;
  p.draw();
  EXPECT_EQ(p.pixel(r.right, (r.top + r.bottom) / 2 - 2), darker(BAR_BLUE, 70));
  EXPECT_NE(flat.pixel(r.right, (r.top + r.bottom) / 2 - 2), darker(BAR_BLUE, 70));
}

TEST(ChartShapes, PiesAreRoundOrOvalTurnedAndTiltedIn3D) {
  const COLORREF first = RGB(255, 0, 0), second = RGB(0, 160, 0);
  const auto pie = [&](shape_chart& f, bool circled, int rotation, bool three_d) {
    const int s = f.c.AddSeries(class_pie);
    f.c.AddPie(s, 1, u"a", first);
    f.c.AddPie(s, 1, u"b", second);
    CChartSeries& p = f.c.Series(s);
    p.pie_circled = circled;
    p.pie_rotation = rotation;
    p.pie_3d = three_d;
    p.pen.visible = false;
    f.draw();
  };
  // Round: as wide as high; the first slice (from 0 degrees) on top.
  shape_chart round;
  pie(round, true, 0, false);
  RECT a = round.box_of(first), b = round.box_of(second);
  RECT all{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
  EXPECT_NEAR(all.right - all.left, all.bottom - all.top, 3);
  EXPECT_LT(a.bottom, b.bottom);
  EXPECT_LT(a.top, b.top);
  // Oval: it fills the plot's width.
  shape_chart oval;
  pie(oval, false, 0, false);
  a = oval.box_of(first), b = oval.box_of(second);
  EXPECT_GT(std::max(a.right, b.right) - std::min(a.left, b.left), all.right - all.left + 30);
  // Turned by 90 degrees the first slice takes the left half.
  shape_chart turned;
  pie(turned, true, 90, false);
  a = turned.box_of(first), b = turned.box_of(second);
  EXPECT_LT(a.right, b.right);
  EXPECT_LT(a.left, b.left);
  // Tilted: flatter than round, standing on a darker edge of the lower slice.
  shape_chart tilted;
  pie(tilted, true, 0, true);
  a = tilted.box_of(first), b = tilted.box_of(second);
  const RECT edge = tilted.box_of(darker(second, 70));
  ASSERT_LT(edge.left, edge.right) << "no edge";
  EXPECT_GT(edge.bottom, b.bottom);
  EXPECT_LT(std::max(a.bottom, b.bottom) - std::min(a.top, b.top), (std::max(a.right, b.right) - std::min(a.left, b.left)) * 3 / 4);
  // The chart's 3-D view tilts a pie as well.
  shape_chart viewed;
  viewed.c.view_3d = true;
  pie(viewed, true, 0, false);
  EXPECT_LT(viewed.box_of(darker(second, 70)).left, 200);
}

TEST(ChartShapes, TheInnerGradientPaintsTheMiddleHalf) {
  for (const bool inner : {false, true}) {
    shape_chart f;
    const int s = add_bar(f, bar_rectangle);
    chart_gradient& g = f.c.Series(s).body.gradient;
    g.visible = true;
    g.start = RGB(255, 0, 0);
    g.end = RGB(0, 0, 255);
    g.inner.visible = inner;
    g.inner.start = g.inner.end = RGB(0, 255, 0);
    f.draw();
    // The ends keep the outer gradient's colours either way.
    shape_chart plain;
    add_bar(plain, bar_rectangle);
    plain.draw();
    const RECT bar = plain.box_of(BAR_BLUE);
    const int x = (bar.left + bar.right) / 2, y = (bar.top + bar.bottom) / 2;
    EXPECT_EQ(f.pixel(x, y) == RGB(0, 255, 0), inner);
    EXPECT_GT(GetRValue(f.pixel(x, bar.top + 1)), 200);
    EXPECT_GT(GetBValue(f.pixel(x, bar.bottom - 2)), 200);
  }
}

TEST(ChartShapes, AMarksSymbolShowsThePointsColourBeforeItsText) {
  shape_chart plain;
  add_bar(plain, bar_rectangle);
  plain.draw();
  const RECT box = plain.box_of(BAR_BLUE);
  for (const bool symbol : {false, true}) {
    shape_chart f;
    const int s = add_bar(f, bar_rectangle);
    CChartSeries& bar = f.c.Series(s);
    bar.marks_visible = true;
    bar.marks.symbol.visible = symbol;
    f.draw();
    // Above the bar only the mark: its symbol is the one thing in the bar's
    // colour there.
    bool blue_above = false;
    for (int y = 0; y < box.top - 1; ++y)
      for (int x = 0; x < 200; ++x) blue_above |= f.pixel(x, y) == BAR_BLUE;
    EXPECT_EQ(blue_above, symbol);
  }
}

TEST(ChartShapes, MarksMarginsWidenTheBoxAroundTheText) {
  RECT boxes[3];
  const struct {
    int32_t units, left, right, top, bottom;
  } margins[3] = {{0, 20, 20, 5, 5}, {2, 12, 12, 6, 6}, {1, 50, 50, 0, 0}};
  for (int k = 0; k < 3; ++k) {
    shape_chart f;
    const int s = add_bar(f, bar_rectangle);
    marks_format& m = f.c.Series(s).marks;
    f.c.Series(s).marks_visible = true;
    m.margin_units = margins[k].units;
    m.margin_left = margins[k].left, m.margin_right = margins[k].right;
    m.margin_top = margins[k].top, m.margin_bottom = margins[k].bottom;
    f.draw();
    boxes[k] = f.box_of(m.box_colour);
    ASSERT_LT(boxes[k].left, boxes[k].right) << k;
  }
  // The default (a fifth of the font's height across, a twentieth up and
  // down: 2 and 1 pixels) against 12 and 6 pixels.
  EXPECT_EQ((boxes[1].right - boxes[1].left) - (boxes[0].right - boxes[0].left), 20);
  EXPECT_EQ((boxes[1].bottom - boxes[1].top) - (boxes[0].bottom - boxes[0].top), 10);
  // Half the text's width on each side: twice the text's width in all.
  const int text_width = (boxes[0].right - boxes[0].left) - 4;
  EXPECT_NEAR(boxes[2].right - boxes[2].left, 2 * text_width, 2);
}

TEST(ChartShapes, ShapesAndViewsAreReachedByNumberAndSaved) {
  CChartCtrl c;
  const int s = c.AddSeries(class_bar);
  c.AddXY(s, 0, 1);
  CChartSeries& a = c.Series(s);
  a.object(4).put(26, int32_t(bar_cylinder));
  a.object(4).put(27, false);
  a.object(4).put(29, int32_t(50));
  a.object(14).put(50, false);
  a.object(14).put(51, int32_t(45));
  a.object(14).put(52, true);
  a.object(13).object(301).object(206).put(4, true);
  a.object(13).object(301).object(206).put(1, int32_t(RGB(9, 8, 7)));
  a.object(30).object(12).put(1, true);
  a.object(30).object(12).object(6).put(2, int32_t(RGB(1, 1, 1)));
  a.object(30).object(13).put(1, int32_t(2));
  a.object(30).object(13).put(2, int32_t(7));
  c.object(41).put(1, true);
  c.object(41).put(2, int32_t(30));
  EXPECT_EQ(a.bar_style, bar_cylinder);
  EXPECT_FALSE(a.bar_dark_sides);
  EXPECT_EQ(a.bar_depth, 50);
  EXPECT_FALSE(a.pie_circled);
  EXPECT_EQ(a.pie_rotation, 45);
  EXPECT_TRUE(a.pie_3d);
  EXPECT_TRUE(a.body.gradient.inner.visible);
  EXPECT_EQ(a.body.gradient.inner.start, RGB(9, 8, 7));
  EXPECT_TRUE(a.marks.symbol.visible);
  EXPECT_EQ(a.marks.symbol.fill.colour, RGB(1, 1, 1));
  EXPECT_EQ(a.marks.margin_units, 2);
  EXPECT_EQ(a.marks.margin_left, 7);
  EXPECT_TRUE(c.view_3d);
  EXPECT_EQ(c.depth_percent, 30);
  const std::string saved = c.SaveState();
  CChartCtrl d;
  d.LoadState(saved);
  ASSERT_EQ(d.SeriesCount(), 1);
  EXPECT_EQ(d.Series(0).bar_style, bar_cylinder);
  EXPECT_TRUE(d.Series(0).body.gradient.inner.visible);
  EXPECT_TRUE(d.Series(0).marks.symbol.visible);
  EXPECT_TRUE(d.view_3d);
  EXPECT_EQ(d.depth_percent, 30);
  EXPECT_EQ(d.SaveState(), saved);
}
