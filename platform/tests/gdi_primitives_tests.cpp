// Pixel tables of the drawing primitives on small bitmaps.
#include <gtest/gtest.h>

#include <vector>

#include "platform/tests/gdi_canvas.h"

using gdi_test::canvas;
using picture = std::vector<std::string>;

namespace {

// The caller owns the brush and has to delete it, mostly by handing it to selected. Its pixels
// show as 'r' in the pictures.
HBRUSH red_brush() { return CreateSolidBrush(RGB(255, 0, 0)); }

// Selects a new object for a scope and deletes it afterwards.
template <class H>
struct selected {
  HDC dc;
  H obj;
  HGDIOBJ old;
  // The constructor takes ownership of the new object and keeps the one it displaced, which the
  // destructor needs in order to undo the selection.
  selected(HDC d, H o) : dc(d), obj(o), old(SelectObject(d, o)) {}
  ~selected() {
    // The old object goes back first, because DeleteObject refuses one that is still selected. The
    // context must still exist at this point, so a canvas has to be declared before its selected
    // objects.
    SelectObject(dc, old);
    DeleteObject(obj);
  }
};

}  // namespace

TEST(GdiPrimitives, RectangleOutlineLiesInsideAndFillsTheRest) {
  canvas c;
  selected b(c.dc(), red_brush());
  // Right and bottom are exclusive: the box covers x 2 to 7 and y 2 to 5. The outline takes its
  // outermost pixels, which leaves x 3 to 6 and y 3 to 4 for the brush.
  ASSERT_TRUE(Rectangle(c.dc(), 2, 2, 8, 6));
  EXPECT_EQ(c.picture(0, 0, 10, 7), (picture{
                                         "..........",
                                         "..........",
                                         "..######..",
                                         "..#rrrr#..",
                                         "..#rrrr#..",
                                         "..######..",
                                         "..........",
                                     }));
}

TEST(GdiPrimitives, RectangleWithoutPenIsOnePixelSmaller) {
  canvas c;
  selected b(c.dc(), red_brush());
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  // With no outline the fill still stops one pixel short on the right and at the bottom, so it
  // covers x 2 to 6 and y 2 to 4. The picture starts at row 1.
  Rectangle(c.dc(), 2, 2, 8, 6);
  EXPECT_EQ(c.picture(0, 1, 10, 7), (picture{
                                         "..........",
                                         "..rrrrr...",
                                         "..rrrrr...",
                                         "..rrrrr...",
                                         "..........",
                                         "..........",
                                     }));
}

TEST(GdiPrimitives, WidePenRectangleStaysInside) {
  canvas c;
  selected p(c.dc(), CreatePen(PS_SOLID, 2, RGB(0, 0, 0)));
  selected b(c.dc(), red_brush());
  // The box covers 1 to 7 both ways. The two-pixel border grows inward from its edges, leaving 3
  // to 5 for the fill.
  Rectangle(c.dc(), 1, 1, 8, 8);
  EXPECT_EQ(c.picture(0, 0, 9, 9), (picture{
                                        ".........",
                                        ".#######.",
                                        ".#######.",
                                        ".##rrr##.",
                                        ".##rrr##.",
                                        ".##rrr##.",
                                        ".#######.",
                                        ".#######.",
                                        ".........",
                                    }));
}

TEST(GdiPrimitives, LineToLeavesOutTheEndPixelAndMovesThePosition) {
  canvas c;
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 6, 1);
  LineTo(c.dc(), 6, 4);
  // The corners at (6, 1) and (6, 4) are painted because the next line starts there. Nothing
  // starts from (3, 7), so it stays white.
  LineTo(c.dc(), 3, 7);
  POINT pos{};
  // The position is the full end point, although its pixel was left out. That is what lets the
  // next LineTo join without a gap.
  GetCurrentPositionEx(c.dc(), &pos);
  EXPECT_EQ(pos.x, 3);
  EXPECT_EQ(pos.y, 7);
  EXPECT_EQ(c.picture(0, 0, 8, 8), (picture{
                                        "........",
                                        ".######.",
                                        "......#.",
                                        "......#.",
                                        "......#.",
                                        ".....#..",
                                        "....#...",
                                        "........",
                                    }));
}

// Level and upright lines are laid down as runs, not walked pixel by pixel:
// each way round they still leave out their end pixel, and a polyline that
// doubles back or stands still draws what the walk draws.
TEST(GdiPrimitives, LevelAndUprightLinesEachWayLeaveOutTheirEnd) {
  struct line_case {
    const char* what;
    std::vector<POINT> points;
    picture expected;
  };
  // Doubling back paints x 0 to 3, then 4 and 3 on the way back, and the last leg adds (2, 1) and
  // (2, 2), so row 1 has five black pixels. A line of no length paints nothing, as its start is
  // also its excluded end.
  const std::vector<line_case> cases = {
      {"rightward", {{1, 2}, {5, 2}}, {"......", "......", ".####.", "......"}},
      {"leftward", {{5, 2}, {1, 2}}, {"......", "......", "..####", "......"}},
      {"downward", {{2, 0}, {2, 3}}, {"..#...", "..#...", "..#...", "......"}},
      {"upward", {{2, 3}, {2, 0}}, {"......", "..#...", "..#...", "..#..."}},
      {"no length", {{3, 1}, {3, 1}}, {"......", "......", "......", "......"}},
      {"doubling back", {{0, 1}, {4, 1}, {2, 1}, {2, 3}}, {"......", "#####.", "..#...", "......"}},
      {"a box drawn anticlockwise", {{4, 0}, {1, 0}, {1, 3}, {4, 3}, {4, 0}}, {".####.", ".#..#.", ".#..#.", ".####."}},
      {"off the bitmap's edge", {{-3, 1}, {9, 1}, {9, 2}, {-2, 2}}, {"......", "######", "######", "......"}},
  };
  for (const line_case& k : cases) {
    canvas c(6, 4);
    ASSERT_TRUE(Polyline(c.dc(), k.points.data(), int(k.points.size())) || k.points.size() < 2) << k.what;
    // The canvas is 6 by 4, so in the last case the parts beyond its edges must be cut off without
    // shifting the rest.
    EXPECT_EQ(c.picture(), k.expected) << k.what;
  }
}

// A thin pen's outline lies over the polygon's fill: every edge pixel from
// each corner up to the next, in the pen's colour, and nothing else.
TEST(GdiPrimitives, APolygonsThinOutlineLiesOverItsFill) {
  struct polygon_case {
    const char* what;
    std::vector<POINT> points;
    // Each edge leaves out its end pixel, but the next edge starts on it, and the closing edge
    // leads back to the first corner. The outline therefore has no gaps.
    std::vector<std::string> outline;
    POINT inside;
  };
  const std::vector<polygon_case> cases = {
      {"a triangle", {{1, 1}, {7, 1}, {1, 7}},
       {".........", ".#######.", ".#....#..", ".#...#...", ".#..#....", ".#.#.....", ".##......", ".#.......",
        "........."},
       {3, 3}},
      {"a box drawn backwards", {{7, 6}, {2, 6}, {2, 2}, {7, 2}},
       {".........", ".........", "..######.", "..#....#.", "..#....#.", "..#....#.", "..######.", ".........",
        "........."},
       {4, 4}},
  };
  for (const polygon_case& k : cases) {
    canvas c(9, 9);
    selected b(c.dc(), red_brush());
    ASSERT_TRUE(Polygon(c.dc(), k.points.data(), int(k.points.size()))) << k.what;
    // Everything that is not black is blanked, so the comparison sees the pen alone. The fill is
    // probed separately at one inside point.
    picture outline = c.picture();
    for (std::string& row : outline)
      for (char& px : row)
        if (px != '#') px = '.';
    EXPECT_EQ(outline, k.outline) << k.what;
    EXPECT_EQ(c.at(k.inside.x, k.inside.y), RGB(255, 0, 0)) << k.what << ": the inside is filled";
  }
}

TEST(GdiPrimitives, EllipseTouchesEveryEdgeOfItsBoxAndNoMore) {
  for (const RECT box : {RECT{0, 0, 10, 6}, RECT{3, 2, 14, 15}, RECT{1, 1, 5, 5}}) {
    canvas c;
    Ellipse(c.dc(), box.left, box.top, box.right, box.bottom);
    const picture pic = c.picture();
    // The bounds start inverted, so the first painted pixel replaces all four. Right and bottom
    // are stored one past the pixel to match the exclusive edges of the box.
    RECT seen{99, 99, -1, -1};
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (pic[size_t(y)][size_t(x)] != '.') {
          seen.left = std::min<LONG>(seen.left, x);
          seen.top = std::min<LONG>(seen.top, y);
          seen.right = std::max<LONG>(seen.right, x + 1);
          seen.bottom = std::max<LONG>(seen.bottom, y + 1);
        }
    EXPECT_EQ(seen.left, box.left);
    EXPECT_EQ(seen.top, box.top);
    EXPECT_EQ(seen.right, box.right);
    EXPECT_EQ(seen.bottom, box.bottom);
    // The outline is closed: the centre keeps the white brush.
    EXPECT_EQ(pic[size_t((box.top + box.bottom) / 2)][size_t((box.left + box.right) / 2)], '.');
  }
}

TEST(GdiPrimitives, EllipseIsMirrorSymmetric) {
  canvas c;
  // The box is 11 by 9, odd both ways, so a middle column and a middle row exist that must mirror
  // onto themselves.
  Ellipse(c.dc(), 2, 3, 13, 12);
  const picture pic = c.picture(2, 3, 13, 12);
  for (size_t y = 0; y < pic.size(); ++y) {
    // Each row is compared with its own reverse for left and right, then with its counterpart from
    // the bottom for up and down.
    EXPECT_EQ(pic[y], std::string(pic[y].rbegin(), pic[y].rend())) << y;
    EXPECT_EQ(pic[y], pic[pic.size() - 1 - y]) << y;
  }
}

struct dash_case {
  UINT style;
  // Twenty-four pixels hold a whole number of cycles of the dashed styles: 18 on and 6 off for
  // PS_DASH, four rounds of 3 and 3 for PS_DOT.
  const char* first24;
};

TEST(GdiPrimitives, DashStylesAtWidthOne) {
  const dash_case cases[] = {
      {PS_SOLID, "########################"},
      {PS_DASH, "##################......"},
      {PS_DOT, "###...###...###...###..."},
      {PS_DASHDOT, "#########......###......"},
      {PS_DASHDOTDOT, "#########...###...###..."},
  };
  for (const dash_case& k : cases) {
    for (int opaque = 0; opaque < 2; ++opaque) {
      canvas c(32, 3);
      selected p(c.dc(), CreatePen(int(k.style), 1, RGB(0, 0, 0)));
      SetBkColor(c.dc(), RGB(255, 0, 0));
      // The mode decides what happens in the gaps: OPAQUE paints them in the background colour,
      // here red, and TRANSPARENT leaves the white canvas.
      SetBkMode(c.dc(), opaque ? OPAQUE : TRANSPARENT);
      MoveToEx(c.dc(), 0, 1, nullptr);
      // The line runs on to x = 30, so its missing end pixel lies outside the 24 columns compared.
      LineTo(c.dc(), 30, 1);
      std::string want = k.first24;
      if (opaque) {
        for (char& ch : want) ch = ch == '.' ? 'r' : ch;
      }
      EXPECT_EQ(c.picture(0, 1, 24, 2)[0], want) << k.style << " opaque " << opaque;
    }
  }
}

TEST(GdiPrimitives, DashedPensWiderThanOneDrawSolid) {
  for (UINT style : {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
    canvas c(32, 4);
    selected p(c.dc(), CreatePen(int(style), 2, RGB(0, 0, 0)));
    MoveToEx(c.dc(), 2, 2, nullptr);
    // A two-pixel pen at y = 2 covers rows 1 and 2. The end at x = 28 lies outside the picture, so
    // the shape of the line's right end is not tested.
    LineTo(c.dc(), 28, 2);
    EXPECT_EQ(c.picture(2, 0, 26, 4), (picture{
                                          "........................",
                                          "########################",
                                          "########################",
                                          "........................",
                                      }))
        << style;
  }
}

TEST(GdiPrimitives, PenWidthZeroIsOnePixelUnderAnyMapping) {
  canvas c;
  SetMapMode(c.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(c.dc(), 1, 1, nullptr);
  // One logical unit is four pixels, so a pen whose width followed the mapping would be four rows
  // thick. The line itself does scale: (0, 1) to (3, 1) covers device x 0 to 11 on row 4.
  SetViewportExtEx(c.dc(), 4, 4, nullptr);
  selected p(c.dc(), CreatePen(PS_SOLID, 0, RGB(0, 0, 0)));
  MoveToEx(c.dc(), 0, 1, nullptr);
  LineTo(c.dc(), 3, 1);
  EXPECT_EQ(c.picture(0, 3, 14, 6), (picture{
                                         "..............",
                                         "############..",
                                         "..............",
                                     }));
}

struct hatch_case {
  int style;
  // One full 8 by 8 cell with red as the background. The transparent picture is derived from it by
  // turning 'r' into '.'.
  picture opaque;
};

TEST(GdiPrimitives, HatchCellsInOpaqueAndTransparentMode) {
  const hatch_case cases[] = {
      {HS_HORIZONTAL, {"rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "rrrrrrrr", "########"}},
      {HS_VERTICAL, {"rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "rrrrrrr#"}},
      {HS_FDIAGONAL, {"#rrrrrrr", "r#rrrrrr", "rr#rrrrr", "rrr#rrrr", "rrrr#rrr", "rrrrr#rr", "rrrrrr#r", "rrrrrrr#"}},
      {HS_BDIAGONAL, {"rrrrrrr#", "rrrrrr#r", "rrrrr#rr", "rrrr#rrr", "rrr#rrrr", "rr#rrrrr", "r#rrrrrr", "#rrrrrrr"}},
      {HS_CROSS, {"rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "rrrrrrr#", "########"}},
      {HS_DIAGCROSS, {"#rrrrrr#", "r#rrrr#r", "rr#rr#rr", "rrr##rrr", "rrr##rrr", "rr#rr#rr", "r#rrrr#r", "#rrrrrr#"}},
  };
  for (const hatch_case& k : cases) {
    for (int opaque = 0; opaque < 2; ++opaque) {
      canvas c(8, 8);
      HBRUSH b = CreateHatchBrush(k.style, RGB(0, 0, 0));
      SetBkColor(c.dc(), RGB(255, 0, 0));
      SetBkMode(c.dc(), opaque ? OPAQUE : TRANSPARENT);
      RECT r{0, 0, 8, 8};
      FillRect(c.dc(), &r, b);
      // The brush was passed straight to FillRect and never selected, so it can be deleted at
      // once.
      DeleteObject(b);
      picture want = k.opaque;
      if (!opaque) {
        for (std::string& row : want)
          for (char& ch : row) ch = ch == 'r' ? '.' : ch;
      }
      EXPECT_EQ(c.picture(), want) << k.style << " opaque " << opaque;
    }
  }
}

TEST(GdiPrimitives, HatchFollowsTheBrushOrigin) {
  canvas c(8, 8);
  HBRUSH b = CreateHatchBrush(HS_VERTICAL, RGB(0, 0, 0));
  SetBkMode(c.dc(), TRANSPARENT);
  // The vertical stroke sits in column 7 of the cell. Moving the origin by 3 puts it at 10, which
  // wraps to column 2.
  SetBrushOrgEx(c.dc(), 3, 0, nullptr);
  RECT r{0, 0, 8, 1};
  FillRect(c.dc(), &r, b);
  DeleteObject(b);
  EXPECT_EQ(c.picture(0, 0, 8, 1)[0], "..#.....");
}

TEST(GdiPrimitives, XorAndNotXorPensDrawnTwiceRestoreThePixels) {
  for (int mode : {R2_XORPEN, R2_NOTXORPEN, R2_NOT}) {
    canvas c;
    // A background with several colours.
    for (int i = 0; i < 16; ++i) SetPixel(c.dc(), i, i, RGB(i * 16, 255 - i * 8, 77));
    const std::vector<uint32_t> before = c.pixels();
    // A dotted pen makes the second pass depend on the pattern as well: its dots must fall on the
    // same pixels as before, or some would not be restored.
    selected p(c.dc(), CreatePen(PS_DOT, 1, RGB(200, 30, 90)));
    SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
    SetROP2(c.dc(), mode);
    for (int pass = 0; pass < 2; ++pass) {
      // The star's edges cross, so a pixel may be hit several times in one pass. Both passes make
      // the same hits, so the total per pixel is even and the changes cancel.
      const POINT star[] = {{8, 0}, {11, 15}, {0, 5}, {15, 5}, {4, 15}};
      Polygon(c.dc(), star, 5);
      Ellipse(c.dc(), 1, 2, 14, 12);
      MoveToEx(c.dc(), 0, 15, nullptr);
      LineTo(c.dc(), 15, 0);
      if (pass == 0) {
        // Without this check, a mode that drew nothing at all would pass the final comparison.
        EXPECT_NE(c.pixels(), before) << mode;
      }
    }
    EXPECT_EQ(c.pixels(), before) << mode;
  }
}

TEST(GdiPrimitives, PolygonFillModes) {
  // A pentagram: ALTERNATE leaves the middle pentagon empty.
  const POINT star[] = {{8, 0}, {13, 15}, {0, 5}, {16, 5}, {3, 15}};
  for (int mode : {ALTERNATE, WINDING}) {
    canvas c;
    // No outline is drawn, so the points probed below show the fill alone.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    selected b(c.dc(), red_brush());
    SetPolyFillMode(c.dc(), mode);
    Polygon(c.dc(), star, 5);
    // The edges wind twice around the centre. ALTERNATE fills where the number of crossings is odd
    // and leaves it white, while WINDING fills where the winding number is not zero.
    EXPECT_EQ(c.at(8, 8), mode == WINDING ? RGB(255, 0, 0) : RGB(255, 255, 255)) << mode;
    EXPECT_EQ(c.at(8, 3), RGB(255, 0, 0));  // a point of the star
    EXPECT_EQ(c.at(0, 0), RGB(255, 255, 255));
  }
}

TEST(GdiPrimitives, PolygonRightAndBottomEdgesAreExclusiveWithoutPen) {
  canvas c;
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  selected b(c.dc(), red_brush());
  const POINT square[] = {{2, 2}, {6, 2}, {6, 5}, {2, 5}};
  // The corners span x 2 to 6 and y 2 to 5, but the fill ends at x 5 and y 4. Polygons sharing an
  // edge thus do not paint the same pixels twice.
  Polygon(c.dc(), square, 4);
  EXPECT_EQ(c.picture(0, 1, 8, 6), (picture{
                                        "........",
                                        "..rrrr..",
                                        "..rrrr..",
                                        "..rrrr..",
                                        "........",
                                    }));
}

TEST(GdiPrimitives, RoundRectCornersAreCut) {
  canvas c;
  // A corner ellipse of 6 by 6 rounds off three pixels each way. Outer corners such as (0, 0) stay
  // white, while points on the straight parts such as (6, 0) and (0, 5) are painted.
  RoundRect(c.dc(), 0, 0, 12, 10, 6, 6);
  const picture pic = c.picture(0, 0, 12, 10);
  EXPECT_EQ(pic[0][0], '.');
  EXPECT_EQ(pic[0][11], '.');
  EXPECT_EQ(pic[9][0], '.');
  EXPECT_EQ(pic[0][6], '#');
  EXPECT_EQ(pic[5][0], '#');
  EXPECT_EQ(pic[5][11], '#');
  EXPECT_EQ(pic[9][6], '#');
}

TEST(GdiPrimitives, PieFillsItsWedgeOnly) {
  canvas c;
  selected b(c.dc(), red_brush());
  // Counter-clockwise from the right (3 o'clock) to the top (12 o'clock):
  // the upper-right quarter.
  Pie(c.dc(), 0, 0, 16, 16, 16, 8, 8, 0);
  // One point is probed in each quarter around the centre (8, 8), well away from the outline and
  // the radial lines.
  EXPECT_EQ(c.at(11, 4), RGB(255, 0, 0));
  EXPECT_EQ(c.at(4, 4), RGB(255, 255, 255));
  EXPECT_EQ(c.at(4, 11), RGB(255, 255, 255));
  EXPECT_EQ(c.at(11, 11), RGB(255, 255, 255));
  // The same two radials taken clockwise enclose the other three quarters, so the lower left,
  // white until now, turns red.
  SetArcDirection(c.dc(), AD_CLOCKWISE);
  Pie(c.dc(), 0, 0, 16, 16, 16, 8, 8, 0);
  EXPECT_EQ(c.at(4, 11), RGB(255, 0, 0));
}

// The direction is counted on the device: with y growing upward, a
// clockwise pie from twelve o'clock to three o'clock is still the
// upper-right quarter on the screen, and a counter-clockwise one the rest.
TEST(GdiPrimitives, APiesDirectionIsTheDevicesUnderAMappingWithYUpward) {
  struct row {
    int direction;
    COLORREF upper_right, lower_left;
  } rows[] = {{AD_CLOCKWISE, RGB(255, 0, 0), RGB(255, 255, 255)},
              {AD_COUNTERCLOCKWISE, RGB(255, 255, 255), RGB(255, 0, 0)}};
  for (const row& r : rows) {
    canvas c;
    selected b(c.dc(), red_brush());
    SetMapMode(c.dc(), MM_ISOTROPIC);
    SetWindowExtEx(c.dc(), 16, 16, nullptr);
    SetViewportOrgEx(c.dc(), 8, 8, nullptr);
    // Two logical units make one pixel with y upward from (8, 8), so the box from (-16, 16) to
    // (16, -16) becomes device (0, 0) to (16, 16).
    SetViewportExtEx(c.dc(), 8, -8, nullptr);
    SetArcDirection(c.dc(), r.direction);
    // The radial points give a direction and need not lie on the ellipse: (0, 100) means twelve
    // o'clock and (100, 0) means three o'clock.
    Pie(c.dc(), -16, 16, 16, -16, 0, 100, 100, 0);
    // Pixels are read at device places.
    SetMapMode(c.dc(), MM_TEXT);
    // Switching to MM_TEXT leaves the viewport origin in place. Without this reset the pixels
    // would be read 8 to the right and 8 down.
    SetViewportOrgEx(c.dc(), 0, 0, nullptr);
    EXPECT_EQ(c.at(11, 4), r.upper_right) << r.direction;
    EXPECT_EQ(c.at(4, 11), r.lower_left) << r.direction;
  }
}

TEST(GdiPrimitives, FillFrameAndInvertRect) {
  canvas c(8, 6);
  HBRUSH red = red_brush();
  RECT a{1, 1, 7, 5};
  FrameRect(c.dc(), &a, red);
  RECT b{3, 2, 5, 4};
  FillRect(c.dc(), &b, red);
  // The inversion covers rows 0 to 2 only, so the picture shows the one-pixel frame and the filled
  // block inverted above and in their own red below.
  RECT all{0, 0, 8, 3};
  InvertRect(c.dc(), &all);
  DeleteObject(red);
  // Inverted red is cyan ('?'), inverted white is black.
  EXPECT_EQ(c.picture(), (picture{
                             "########",
                             "#??????#",
                             "#?#??#?#",
                             ".r.rr.r.",
                             ".rrrrrr.",
                             "........",
                         }));
}

TEST(GdiPrimitives, FillRectTakesASystemColourIndexPlusOne) {
  canvas c(4, 4);
  RECT r{0, 0, 4, 4};
  // FillRect accepts a colour index in place of a brush handle. The added one keeps index 0
  // distinct from a null handle.
  FillRect(c.dc(), &r, make_handle<HBRUSH>(COLOR_BTNFACE + 1));
  EXPECT_EQ(c.at(1, 1), GetSysColor(COLOR_BTNFACE));
}

TEST(GdiPrimitives, FocusRectangleIsDottedAndDrawnTwiceDisappears) {
  canvas c(8, 5);
  RECT r{0, 0, 8, 5};
  DrawFocusRect(c.dc(), &r);
  EXPECT_EQ(c.picture()[0], "#.#.#.#.");
  EXPECT_EQ(c.picture()[2][0], '#');
  // Dots fall where x + y is even, so (0, 0) and (0, 2) are black and (0, 1) is not.
  EXPECT_EQ(c.picture()[1][0], '.');
  // The rectangle is drawn by XOR, so a second call with the same rectangle removes it. Callers
  // must repeat the exact coordinates to erase it.
  DrawFocusRect(c.dc(), &r);
  EXPECT_EQ(c.picture()[0], "........");
}

TEST(GdiPrimitives, SetPixelAndGetPixel) {
  canvas c(4, 4);
  EXPECT_EQ(SetPixel(c.dc(), 1, 2, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(c.dc(), 1, 2), RGB(1, 2, 3));
  // Column 4 is the first one past the 4-pixel width. Both reading and writing outside the bitmap
  // report CLR_INVALID.
  EXPECT_EQ(GetPixel(c.dc(), 4, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(c.dc(), -1, 0, 0), CLR_INVALID);
}

TEST(GdiPrimitives, DrawingOnAMonochromeBitmapMapsColoursToBlackOrWhite) {
  HDC dc = CreateCompatibleDC(HDC{});
  // A new memory context holds a monochrome bitmap, so a compatible one has one bit per pixel too.
  HBITMAP mono = CreateCompatibleBitmap(dc, 4, 1);
  HGDIOBJ old = SelectObject(dc, mono);
  SetPixel(dc, 0, 0, RGB(255, 255, 0));
  SetPixel(dc, 1, 0, RGB(0, 0, 200));
  SetPixel(dc, 2, 0, RGB(128, 128, 128));
  // Slightly darker than the mid grey before it, this colour falls on the black side, which pins
  // down the threshold between the two.
  SetPixel(dc, 3, 0, RGB(127, 128, 127));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 3, 0), RGB(0, 0, 0));
  // The bitmap has to leave the context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(mono);
  DeleteDC(dc);
}

TEST(GdiPrimitives, FarAwayCoordinatesDrawOnlyWhatIsVisible) {
  canvas c(8, 4);
  selected p(c.dc(), CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
  // A line billions of pixels long crosses the bitmap.
  MoveToEx(c.dc(), -2000000000, 1, nullptr);
  // The line is 4,000,000,000 pixels long, more than a signed 32-bit value can hold, and walking
  // it pixel by pixel would be far too slow for what eight columns show.
  LineTo(c.dc(), 2000000000, 1);
  const std::string row = c.picture()[1];
  // The dot pattern repeats every 6 pixels and the bitmap is 8 wide, so both a dot and a gap must
  // be visible wherever the pattern happens to stand.
  EXPECT_NE(row.find('#'), std::string::npos);
  EXPECT_NE(row.find('.'), std::string::npos);
  // Huge shapes and offsets are cut, never overflow.
  EXPECT_TRUE(Ellipse(c.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  EXPECT_TRUE(Pie(c.dc(), -1000000000, -1000000000, 1000000000, 1000000000, 0, INT32_MIN, INT32_MAX, 0));
  EXPECT_TRUE(Chord(c.dc(), -1000000000, -1000000000, 1000000000, 1000000000, 0, INT32_MIN, INT32_MAX, 0));
  EXPECT_TRUE(Rectangle(c.dc(), -1000000000, -5, 1000000000, 3));
  // Subtracting this origin overflows 32 bits: 0 - INT32_MIN is 2147483648, one more than
  // INT32_MAX. The mapping must survive that before any clipping takes place.
  SetWindowOrgEx(c.dc(), INT32_MAX, INT32_MIN, nullptr);
  EXPECT_TRUE(RoundRect(c.dc(), 0, 0, 100, 100, 10, 10));
  const POINT wide[] = {{INT32_MIN, 0}, {INT32_MAX, 3}, {0, INT32_MAX}};
  // The origin is put back so that the extreme points below reach the drawing code unshifted.
  SetWindowOrgEx(c.dc(), 0, 0, nullptr);
  EXPECT_TRUE(Polygon(c.dc(), wide, 3));
  // A wide pen repeats the extreme points with thick segments, where the pen's own width extends
  // the shape even further.
  selected thick(c.dc(), CreatePen(PS_SOLID, 5, RGB(0, 0, 0)));
  EXPECT_TRUE(Polyline(c.dc(), wide, 3));
}
