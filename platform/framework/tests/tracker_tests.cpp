// The rectangle tracker: hit codes of its handles, cursors per handle,
// tracking a handle and a rubber band in its own loop with the outline
// drawn and erased in turn, the minimum size, and Esc restoring the
// rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/afx_tracker.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"

namespace {

class CLoggingTracker : public CRectTracker {
 public:
  using CRectTracker::CRectTracker;
  std::vector<std::string> drawn;
  void DrawTrackerRect(LPCRECT r, CWnd* clip_to, CDC* dc, CWnd* wnd) override {
    drawn.push_back(std::string(m_bErase ? "erase " : "draw ") + std::to_string(r->left) + "," +
                    std::to_string(r->top) + "," + std::to_string(r->right) + "," + std::to_string(r->bottom));
    CRectTracker::DrawTrackerRect(r, clip_to, dc, wnd);
  }
};

class Tracker : public ::testing::Test {
 protected:
  delvo_test::scoped_manual_clock clock_;
  CWnd wnd_;
  void SetUp() override {
    plat_reset_input_state();
    ASSERT_TRUE(wnd_.CreateEx(0, AfxRegisterWndClass(0), u"Design", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr,
                              nullptr));
    ::SetFocus(wnd_.m_hWnd);
    pump_until_idle();
  }
  void TearDown() override { wnd_.DestroyWindow(); }
  // Queues the pointer's path (client points) and the release.
  void path(std::vector<POINT> points, bool release = true) {
    for (POINT p : points) plat_inject_mouse_move(p);
    if (release) plat_inject_mouse_button(plat_mouse_button::left, false, points.back());
  }
};

TEST_F(Tracker, HitCodesOfEveryHandleAndTheCursorsTheyGive) {
  CRectTracker t(CRect(50, 50, 150, 130), CRectTracker::solidLine | CRectTracker::resizeOutside);
  t.m_nHandleSize = 8;
  struct hit_case {
    POINT p;
    int hit;
    LPCWSTR cursor;
  };
  const hit_case cases[] = {
      {{46, 46}, CRectTracker::hitTopLeft, IDC_SIZENWSE},   {{153, 46}, CRectTracker::hitTopRight, IDC_SIZENESW},
      {{153, 133}, CRectTracker::hitBottomRight, IDC_SIZENWSE}, {{46, 133}, CRectTracker::hitBottomLeft, IDC_SIZENESW},
      {{100, 46}, CRectTracker::hitTop, IDC_SIZENS},         {{153, 90}, CRectTracker::hitRight, IDC_SIZEWE},
      {{100, 133}, CRectTracker::hitBottom, IDC_SIZENS},     {{46, 90}, CRectTracker::hitLeft, IDC_SIZEWE},
      {{100, 90}, CRectTracker::hitMiddle, IDC_SIZEALL},     {{20, 20}, CRectTracker::hitNothing, nullptr},
      {{46, 70}, CRectTracker::hitNothing, nullptr},  // outside, between two handles
  };
  for (const hit_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    EXPECT_EQ(t.HitTest(CPoint(c.p.x, c.p.y)), c.hit);
    plat_inject_mouse_move(c.p);
    pump_until_idle();
    ::SetCursor(nullptr);
    EXPECT_EQ(t.SetCursor(&wnd_, HTCLIENT), c.cursor ? TRUE : FALSE);
    if (c.cursor) {
      EXPECT_EQ(plat_input_recorded().cursor, LoadCursorW(nullptr, c.cursor));
    }
  }
  EXPECT_FALSE(t.SetCursor(&wnd_, HTCAPTION));
  // Inside out, the handles swap.
  CRectTracker inverted(CRect(150, 130, 50, 50), CRectTracker::resizeOutside);
  inverted.m_nHandleSize = 8;
  // The corner shown top left moves the rectangle's right and bottom.
  EXPECT_EQ(inverted.HitTest(CPoint(46, 46)), CRectTracker::hitBottomRight);
}

TEST_F(Tracker, HandleTrackingDrawsAndErasesTheOutlineAndKeepsTheMinimumSize) {
  CLoggingTracker t(CRect(50, 50, 150, 130), CRectTracker::solidLine | CRectTracker::resizeOutside);
  t.m_nHandleSize = 8;
  t.m_sizeMin = CSize(30, 30);
  HDC dc = GetDC(wnd_.m_hWnd);
  const COLORREF before = GetPixel(dc, 100, 60);
  path({{170, 140}, {60, 60}});  // the last point would make it too small
  EXPECT_TRUE(t.Track(&wnd_, CPoint(153, 133)));
  EXPECT_EQ(t.m_rect, CRect(50, 50, 80, 80));
  EXPECT_EQ(t.drawn, (std::vector<std::string>{"draw 50,50,167,137", "erase 50,50,167,137", "draw 50,50,80,80",
                                               "erase 50,50,80,80"}));
  EXPECT_EQ(GetPixel(dc, 100, 60), before);  // everything drawn was erased
  ReleaseDC(wnd_.m_hWnd, dc);
  EXPECT_EQ(GetCapture(), nullptr);

  // Moving the whole, then Esc: back where it was.
  t.drawn.clear();
  plat_inject_mouse_move(POINT{70, 70});
  plat_inject_keypress(VK_ESCAPE);
  EXPECT_FALSE(t.Track(&wnd_, CPoint(60, 60)));
  EXPECT_EQ(t.m_rect, CRect(50, 50, 80, 80));
  EXPECT_EQ(t.drawn, (std::vector<std::string>{"draw 60,60,90,90", "erase 60,60,90,90"}));
}

TEST_F(Tracker, RubberBandFromThePressToTheRelease) {
  CRectTracker t;
  path({{40, 30}, {20, 10}});
  EXPECT_TRUE(t.TrackRubberBand(&wnd_, CPoint(100, 90), TRUE));
  CRect r = t.m_rect;
  EXPECT_EQ(r, CRect(100, 90, 20, 10));  // inverted rubber bands stay inverted
  // Without inversion the moving corner stops at the fixed one.
  path({{40, 30}, {20, 10}});
  EXPECT_TRUE(t.TrackRubberBand(&wnd_, CPoint(100, 90), FALSE));
  EXPECT_EQ(t.m_rect.left, 100);
  EXPECT_EQ(t.m_rect.right, 104);  // the minimum size of 4
}

}  // namespace

namespace {

// A press over a child window, with its moves queued at once: the moves are
// routed to the child (no capture yet) and still drag in the parent's
// coordinates.
TEST_F(Tracker, MovesQueuedForAChildTrackInTheParentsCoordinates) {
  CWnd child;
  ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), u"child", WS_CHILD | WS_VISIBLE, CRect(100, 100, 200, 200), &wnd_,
                             1));
  pump_until_idle();
  CRectTracker t(CRect(120, 120, 160, 160), CRectTracker::resizeOutside);
  path({{150, 150}, {170, 175}});  // over the child
  EXPECT_TRUE(t.Track(&wnd_, CPoint(140, 140)));
  EXPECT_EQ(t.m_rect, CRect(150, 155, 190, 195));
  child.DestroyWindow();
}

}  // namespace
