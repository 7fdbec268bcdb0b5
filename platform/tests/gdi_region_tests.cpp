// Regions and clipping.
#include <gtest/gtest.h>

#include "platform/tests/gdi_canvas.h"

using gdi_test::canvas;
using picture = std::vector<std::string>;

// Checks regions built from points, rectangles and ellipses by three kinds of evidence: hit tests
// at chosen coordinates, the complexity code a call returns, and the pixels a fill or clip leaves
// on a small canvas. The first tests fix which pixels a region covers and how two regions combine.
// The later ones rest on that coverage when a region fills, clips, frames or inverts.
TEST(GdiRegion, StarPolygonUnderBothFillModes) {
  // A pentagram whose inner pentagon is covered twice.
  const POINT star[] = {{50, 0}, {80, 90}, {0, 35}, {100, 35}, {20, 90}};
  HRGN alt = CreatePolygonRgn(star, 5, ALTERNATE);
  // At (50, 50) a ray to the right meets the edge from (50, 0) to (80, 90) near x = 67 and the
  // edge from (100, 35) to (20, 90) near x = 78, both heading down. Two crossings are even, so
  // ALTERNATE leaves the point out, while the winding count of 2 keeps it in.
  HRGN wind = CreatePolygonRgn(star, 5, WINDING);
  struct probe {
    int x, y;
    bool alternate, winding;
  };
  const probe probes[] = {
      {50, 50, false, true},  // the middle
      {50, 10, true, true},   // the top point
      {10, 36, true, true},   // the left point
      {0, 0, false, false},   // outside
      {50, 95, false, false},
  };
  for (const probe& p : probes) {
    EXPECT_EQ(PtInRegion(alt, p.x, p.y), p.alternate) << p.x << "," << p.y;
    EXPECT_EQ(PtInRegion(wind, p.x, p.y), p.winding) << p.x << "," << p.y;
  }
  RECT box{};
  EXPECT_EQ(GetRgnBox(wind, &box), COMPLEXREGION);
  // Sharp points cover no pixel centre at their very tips.
  EXPECT_GE(box.left, 0);
  EXPECT_LE(box.left, 1);
  EXPECT_LE(box.top, 1);
  EXPECT_GE(box.right, 99);
  EXPECT_LE(box.right, 100);
  EXPECT_LE(box.bottom, 90);
  DeleteObject(alt);
  DeleteObject(wind);
}

TEST(GdiRegion, RightAndBottomEdgesAreExclusive) {
  HRGN r = CreateRectRgn(2, 3, 6, 8);
  EXPECT_TRUE(PtInRegion(r, 2, 3));
  EXPECT_TRUE(PtInRegion(r, 5, 7));
  EXPECT_FALSE(PtInRegion(r, 6, 7));
  EXPECT_FALSE(PtInRegion(r, 5, 8));
  const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(t, 0, 0));
  EXPECT_FALSE(PtInRegion(t, 10, 0));
  EXPECT_FALSE(PtInRegion(t, 0, 10));
  DeleteObject(r);
  DeleteObject(t);
}

TEST(GdiRegion, CombineModes) {
  struct mode_case {
    int mode;
    bool in_a_only, in_both, in_b_only;
    int kind;
  };
  // Region a covers 0 to 9 and b covers 5 to 14 on both axes. Their overlap is one rectangle,
  // hence simple; the union, exclusive or and difference are not rectangles. RGN_COPY takes a and
  // ignores b.
  const mode_case cases[] = {
      {RGN_AND, false, true, false, SIMPLEREGION},
      {RGN_OR, true, true, true, COMPLEXREGION},
      {RGN_XOR, true, false, true, COMPLEXREGION},
      {RGN_DIFF, true, false, false, COMPLEXREGION},
      {RGN_COPY, true, true, false, SIMPLEREGION},
  };
  for (const mode_case& k : cases) {
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(d, a, b, k.mode), k.kind) << k.mode;
    EXPECT_EQ(PtInRegion(d, 1, 1), k.in_a_only) << k.mode;
    EXPECT_EQ(PtInRegion(d, 7, 7), k.in_both) << k.mode;
    EXPECT_EQ(PtInRegion(d, 12, 12), k.in_b_only) << k.mode;
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(d);
  }
  HRGN a = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(CombineRgn(a, a, make_handle<HRGN>(77), RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(a, a, a, 9), ERROR);
  // The offset moves the single pixel (0, 0) to (5, 5), so this also relies on the two refused
  // calls leaving a usable.
  EXPECT_EQ(OffsetRgn(a, 5, 5), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(a, 5, 5));
  DeleteObject(a);
}

TEST(GdiRegion, EllipticRegionMatchesTheEllipseFill) {
  // Ellipse also draws an outline with the default black pen; the black brush makes outline and
  // fill one shape, which FillRgn can match without an outline.
  canvas drawn, filled;
  SelectObject(drawn.dc(), GetStockObject(BLACK_BRUSH));
  Ellipse(drawn.dc(), 1, 2, 15, 13);
  HRGN r = CreateEllipticRgn(1, 2, 15, 13);
  FillRgn(filled.dc(), r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  DeleteObject(r);
  EXPECT_EQ(filled.picture(), drawn.picture());
}

TEST(GdiRegion, ClipRegionsLimitDrawing) {
  canvas c(8, 6);
  HRGN clip = CreateRectRgn(2, 1, 6, 5);
  EXPECT_EQ(SelectClipRgn(c.dc(), clip), SIMPLEREGION);
  DeleteObject(clip);  // the context keeps its own copy
  EXPECT_EQ(ExcludeClipRect(c.dc(), 3, 2, 5, 4), COMPLEXREGION);
  PatBlt(c.dc(), 0, 0, 8, 6, BLACKNESS);
  EXPECT_EQ(c.picture(), (picture{
                             "........",
                             "..####..",
                             "..#..#..",
                             "..#..#..",
                             "..####..",
                             "........",
                         }));
  RECT box{};
  EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.bottom, 5);
  EXPECT_FALSE(PtVisible(c.dc(), 3, 2));
  EXPECT_TRUE(PtVisible(c.dc(), 2, 2));
  // Keeping the columns below 3 leaves column 2, rows 1 to 4. That strip lies left of the hole, so
  // the clip is a single rectangle again.
  EXPECT_EQ(IntersectClipRect(c.dc(), 0, 0, 3, 8), SIMPLEREGION);
  SelectClipRgn(c.dc(), HRGN{});
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 8);
}

TEST(GdiRegion, FrameAndInvertRegions) {
  canvas c(6, 5);
  HRGN r = CreateRectRgn(1, 1, 5, 4);
  FrameRgn(c.dc(), r, (HBRUSH)GetStockObject(BLACK_BRUSH), 1, 1);
  EXPECT_EQ(c.picture(), (picture{
                             "......",
                             ".####.",
                             ".#..#.",
                             ".####.",
                             "......",
                         }));
  InvertRgn(c.dc(), r);
  // The region spans columns 1 to 4, so the framed row's #..# flips to .##. and the outer columns
  // stay white.
  EXPECT_EQ(c.picture()[2], "..##..");
  DeleteObject(r);
}
