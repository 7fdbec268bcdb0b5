// Mapping modes: extents, origins and the conversions between logical and
// device points.
#include <gtest/gtest.h>

#include "platform/tests/gdi_canvas.h"

using gdi_test::canvas;

// In MM_ISOTROPIC both axes must share one scale, so the axis with the larger ratio has its
// viewport extent cut down to the smaller ratio. Window 100x50 with viewport 400x400 asks for
// scales 4 and 8, so y drops to 50 * 4 = 200. The sign of an extent survives the cut.
TEST(GdiMapping, IsotropicExtentsShrinkTheLargerScale) {
  struct ext_case {
    SIZE window, viewport, want;
  };
  const ext_case cases[] = {
      {{100, 100}, {200, 100}, {100, 100}},
      {{100, 100}, {100, 300}, {100, 100}},
      {{100, 50}, {400, 400}, {400, 200}},
      {{100, 100}, {200, -100}, {100, -100}},
      {{10, 20}, {30, 30}, {15, 30}},
      {{1000, 1000}, {333, 200}, {200, 200}},
  };
  for (const ext_case& k : cases) {
    canvas c(2, 2);
    SetMapMode(c.dc(), MM_ISOTROPIC);
    // The window extent has to be set before the viewport extent, because the viewport call is
    // where the scales are compared and the adjustment is made.
    SetWindowExtEx(c.dc(), k.window.cx, k.window.cy, nullptr);
    SetViewportExtEx(c.dc(), k.viewport.cx, k.viewport.cy, nullptr);
    SIZE v{};
    GetViewportExtEx(c.dc(), &v);
    EXPECT_EQ(v.cx, k.want.cx) << k.window.cx << "/" << k.viewport.cx;
    EXPECT_EQ(v.cy, k.want.cy) << k.window.cy << "/" << k.viewport.cy;
  }
}

TEST(GdiMapping, RoundTripsPerMode) {
  // The logical values come out at whole pixels, so the trip back is exact. For example, 254
  // tenths of a millimetre is one inch, 96 pixels, and 1440 twips is the same inch.
  struct mode_case {
    int mode;
    POINT logical, device;
  };
  // Metric modes at 96 dpi with y up; origins (0, 0).
  const mode_case cases[] = {
      {MM_TEXT, {7, 9}, {7, 9}},
      {MM_LOMETRIC, {254, 254}, {96, -96}},
      {MM_HIMETRIC, {2540, -5080}, {96, 192}},
      {MM_LOENGLISH, {100, 50}, {96, -48}},
      {MM_HIENGLISH, {1000, 0}, {96, 0}},
      {MM_TWIPS, {1440, 720}, {96, -48}},
  };
  for (const mode_case& k : cases) {
    canvas c(2, 2);
    // SetMapMode returns the mode it replaces, so a new canvas per case is what makes MM_TEXT the
    // right answer here.
    EXPECT_EQ(SetMapMode(c.dc(), k.mode), MM_TEXT);
    POINT p = k.logical;
    LPtoDP(c.dc(), &p, 1);
    EXPECT_EQ(p.x, k.device.x) << k.mode;
    EXPECT_EQ(p.y, k.device.y) << k.mode;
    // The point is converted in place, so this starts from the device result just checked, not
    // from the table.
    DPtoLP(c.dc(), &p, 1);
    EXPECT_EQ(p.x, k.logical.x) << k.mode;
    EXPECT_EQ(p.y, k.logical.y) << k.mode;
  }
}

TEST(GdiMapping, AnisotropicWithOrigins) {
  canvas c(2, 2);
  SetMapMode(c.dc(), MM_ANISOTROPIC);
  SetWindowOrgEx(c.dc(), 100, 100, nullptr);
  SetWindowExtEx(c.dc(), 1000, 500, nullptr);
  SetViewportOrgEx(c.dc(), 10, 20, nullptr);
  SetViewportExtEx(c.dc(), 100, -100, nullptr);
  // The expected points follow (logical - window origin) * viewport extent / window extent +
  // viewport origin. For the second, x is 1000 * 100 / 1000 + 10 = 110 and y is 500 * -100 / 500 +
  // 20 = -80.
  POINT pts[] = {{100, 100}, {1100, 600}, {150, 101}};
  LPtoDP(c.dc(), pts, 3);
  EXPECT_EQ(pts[0].x, 10);
  EXPECT_EQ(pts[0].y, 20);
  EXPECT_EQ(pts[1].x, 110);
  EXPECT_EQ(pts[1].y, -80);
  EXPECT_EQ(pts[2].x, 15);   // 5 rounds to nearest
  EXPECT_EQ(pts[2].y, 20);   // -0.2 rounds to 0
  OffsetViewportOrgEx(c.dc(), 5, 5, nullptr);
  POINT o{};
  GetViewportOrgEx(c.dc(), &o);
  EXPECT_EQ(o.x, 15);
  // Extents are fixed outside the two scalable modes.
  SetMapMode(c.dc(), MM_LOMETRIC);
  SIZE before{}, after{};
  GetWindowExtEx(c.dc(), &before);
  // The call still reports success in a metric mode. It is the unchanged extent read back
  // afterwards that shows the values were ignored.
  EXPECT_TRUE(SetWindowExtEx(c.dc(), 3, 3, nullptr));
  GetWindowExtEx(c.dc(), &after);
  EXPECT_EQ(after.cx, before.cx);
  // Mode 9 lies just past MM_ANISOTROPIC, the last mode, and zero is the failure result.
  EXPECT_EQ(SetMapMode(c.dc(), 9), 0);
}

TEST(GdiMapping, DrawingGoesThroughTheMapping) {
  canvas c(8, 8);
  SetMapMode(c.dc(), MM_ANISOTROPIC);
  SetWindowExtEx(c.dc(), 100, 100, nullptr);
  SetViewportExtEx(c.dc(), 8, 8, nullptr);
  // At 8 pixels per 100 units, 25 becomes 2, 50 becomes 4 and 75 becomes 6. With right and bottom
  // exclusive, that is columns 2 to 5 and rows 2 to 3.
  RECT r{25, 25, 75, 50};
  FillRect(c.dc(), &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(c.picture(), (std::vector<std::string>{
                             "........",
                             "........",
                             "..####..",
                             "..####..",
                             "........",
                             "........",
                             "........",
                             "........",
                         }));
  // A y-up mapping flips the rectangle but not its coverage.
  SetViewportOrgEx(c.dc(), 0, 8, nullptr);
  SetViewportExtEx(c.dc(), 8, -8, nullptr);
  RECT clip{};
  // The clip box comes back in logical units. Device row 0 is now logical 100 and device row 8 is
  // logical 0, so the two must be swapped for top to stay the smaller value.
  GetClipBox(c.dc(), &clip);
  EXPECT_EQ(clip.left, 0);
  EXPECT_EQ(clip.top, 0);
  EXPECT_EQ(clip.bottom, 100);
}
