// The paint check: after a click, what a display copied of the drawn areas
// must equal a full repaint. Each case's click changes a small window tree
// the way a control would; the faulty ways are found and named, the sound
// ones pass.
#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

#include "platform/tests/window_test_log.h"
#include "platform/win32/gdi.h"
#include "platform/window/paint_check.h"
#include "platform/window/surface.h"
#include "tests/support/temp_dir.h"

using namespace window_test;

namespace {

void fill(HDC dc, RECT r, COLORREF colour) {
  HBRUSH b = CreateSolidBrush(colour);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

// The tree: a 120x80 pop-up painted white, a red child (id 7) at 10,10 and
// a list child (id 8) at 60,10 of 40x30 whose rows are coloured by their
// place in its contents, with a blue grandchild (id 9) just below its
// visible part. A click at 110,70 does the case's change.
struct tree {
  HWND top, red, list, below;
};
int scrolled = 0;   // the list's contents offset
int bar_at = 0;     // where the red child draws its black bar

COLORREF row_colour(int content_y) { return RGB(0, 40 + (content_y / 5) * 20 % 200, 0); }

std::optional<LRESULT> paint(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_ERASEBKGND) {
    // The red child's background is its erasing; the others paint whole.
    if (GetDlgCtrlID(h) == 7) {
      RECT c;
      GetClientRect(h, &c);
      fill(HDC(w), c, RGB(255, 0, 0));
    }
    return 1;
  }
  if (m != WM_PAINT) return std::nullopt;
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  const int id = GetDlgCtrlID(h);
  if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) {
    fill(dc, c, RGB(255, 255, 255));
  } else if (id == 7) {
    fill(dc, RECT{bar_at, 0, bar_at + 5, c.bottom}, RGB(0, 0, 0));
  } else if (id == 8) {
    for (int y = 0; y < c.bottom; ++y) fill(dc, RECT{0, y, c.right, y + 1}, row_colour(y + scrolled));
  } else {
    fill(dc, c, RGB(0, 0, 255));
  }
  EndPaint(h, &ps);
  return 0;
}

class PaintCheck : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    scrolled = bar_at = 0;
    plat_paint_check_install(dir.path(), [this](const plat_paint_mismatch& m) { found.push_back(m); });
    hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_LBUTTONDOWN && h == t.top && change) {
        change(t);
        return 0;
      }
      return paint(h, m, w, l);
    };
    t.top = make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 120, 80});
    t.red = make("red", WS_CHILD | WS_VISIBLE, RECT{10, 10, 40, 40}, t.top, 7);
    t.list = make("list", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{60, 10, 100, 40}, t.top, 8);
    t.below = make("below", WS_CHILD | WS_VISIBLE, RECT{0, 32, 40, 42}, t.list, 9);
    pump_until_idle();
  }
  void TearDown() override {
    plat_paint_check_remove();
    fixture::TearDown();
  }
  delvo_test::temp_dir dir;
  tree t{};
  std::function<void(tree&)> change;
  std::vector<plat_paint_mismatch> found;
};

TEST_F(PaintCheck, AfterInputTheDisplayMustEqualAFullRepaint) {
  struct check_case {
    const char* what;
    std::function<void(tree&)> change;
    const char* named;  // in the report of the window under the difference; null: no difference
  };
  const check_case cases[] = {
      {"the parent painted again with its children",
       [](tree& t) { RedrawWindow(t.top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN); },
       nullptr},
      {"the parent painted again without its children: they are painted again after it",
       [](tree& t) { RedrawWindow(t.top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN); },
       nullptr},
      {"two areas of the parent far apart: its paint covers the child between them",
       [](tree& t) {
         RECT left{0, 0, 5, 50}, right{110, 0, 120, 50};
         InvalidateRect(t.top, &left, TRUE);
         InvalidateRect(t.top, &right, TRUE);
       },
       nullptr},
      {"a change drawn over the old picture without erasing",
       [](tree& t) {
         bar_at = 20;
         InvalidateRect(t.red, nullptr, FALSE);
       },
       "\"LogWnd\" id 7"},
      {"the same change with erasing",
       [](tree& t) {
         bar_at = 20;
         InvalidateRect(t.red, nullptr, TRUE);
       },
       nullptr},
      {"contents scrolled with a child moving into view",
       [](tree& t) {
         scrolled += 10;
         ScrollWindowEx(t.list, 0, -10, nullptr, nullptr, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
       },
       nullptr},
      {"a drawing straight into the window (a display copies it too)",
       [](tree& t) {
         bar_at = 20;
         HDC dc = GetDC(t.red);
         fill(dc, RECT{0, 0, 30, 30}, RGB(255, 0, 0));
         fill(dc, RECT{20, 0, 25, 30}, RGB(0, 0, 0));
         ReleaseDC(t.red, dc);
       },
       nullptr},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    found.clear();
    change = c.change;
    plat_inject_click(POINT{110, 70});
    pump_until_idle();
    if (!c.named) {
      for (const plat_paint_mismatch& m : found) ADD_FAILURE() << m.message;
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    const plat_paint_mismatch& m = found[0];
    EXPECT_EQ(m.top, t.top);
    EXPECT_NE(m.message.find(c.named), std::string::npos) << m.message;
    for (const std::string& png : {m.shown_png, m.painted_png}) {
      cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
      EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS) << png;
      EXPECT_EQ(cairo_image_surface_get_width(s), 120);
      cairo_surface_destroy(s);
    }
    // Reported once: the display has the repaint now, and a click that
    // changes nothing finds nothing more.
    found.clear();
    change = nullptr;
    plat_inject_click(POINT{110, 70});
    pump_until_idle();
    EXPECT_TRUE(found.empty());
    // The next case starts from a whole paint.
    RedrawWindow(t.top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump_until_idle();
  }
}

// Without input nothing is compared (a test that only sends messages is
// no display's concern) until asked; what the display has is the check's.
TEST_F(PaintCheck, WithoutInputOnlyWhenAsked) {
  bar_at = 20;
  InvalidateRect(t.red, nullptr, FALSE);
  pump_until_idle();
  EXPECT_TRUE(found.empty());
  cairo_surface_t* image = plat_paint_check_shown(t.top);
  ASSERT_NE(image, nullptr);
  cairo_surface_flush(image);
  const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                      20 * cairo_image_surface_get_stride(image));
  EXPECT_EQ(row[10] & 0xFFFFFF, 0u);  // the red child's old bar stays on the display
  cairo_surface_destroy(image);
  EXPECT_FALSE(plat_paint_check_compare());
  ASSERT_EQ(found.size(), 1u);
}

}  // namespace

namespace {

// A frame dragged larger by its bottom-right corner and back, by the
// mouse's own input: its new area and the strip where its old edge was
// drawn must be painted as a full repaint paints them. A class without a
// background brush (a client area nobody paints) leaves the old edges on a
// display; with one the check finds nothing.
class PaintCheckResize : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    plat_paint_check_install(dir.path(), [this](const plat_paint_mismatch& m) { found.push_back(m); });
    // The rest of a drag is injected once the sizing loop holds the
    // capture, as a user's hand goes on moving.
    hook() = [this](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_ENTERSIZEMOVE && rest) {
        auto go = std::move(rest);
        rest = nullptr;
        go();
      }
      return std::nullopt;
    };
  }
  void TearDown() override {
    plat_paint_check_remove();
    fixture::TearDown();
  }
  // Drags the corner of `frame` by (dx, dy) in three steps and lets it go.
  void DragCorner(HWND frame, int dx, int dy) {
    RECT r;
    GetWindowRect(frame, &r);
    const POINT from{r.right - 2, r.bottom - 2};
    plat_inject_mouse_move(from);
    plat_inject_mouse_button(plat_mouse_button::left, true, from);
    rest = [=] {
      for (int step = 1; step <= 3; ++step)
        plat_inject_mouse_move(POINT{from.x + dx * step / 3, from.y + dy * step / 3});
      plat_inject_mouse_button(plat_mouse_button::left, false, POINT{from.x + dx, from.y + dy});
    };
    pump_until_idle();
  }
  std::function<void()> rest;
  delvo_test::temp_dir dir;
  std::vector<plat_paint_mismatch> found;
};

TEST_F(PaintCheckResize, AGrownFrameMustPaintItsNewAreaAndTheOldEdge) {
  register_class(u"BareFrame");
  register_class(u"FilledFrame", 0, 0, reinterpret_cast<HBRUSH>(intptr_t(COLOR_BTNFACE + 1)));
  struct resize_case {
    const char16_t* cls;
    const char* name;
    bool differs;
  } cases[] = {{u"BareFrame", "BareFrame", true}, {u"FilledFrame", "FilledFrame", false}};
  for (const resize_case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND frame = make("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{20, 20, 220, 170}, nullptr, 0, 0, c.cls);
    ASSERT_NE(frame, nullptr);
    pump_until_idle();
    plat_paint_check_compare();
    found.clear();
    for (const POINT by : {POINT{60, 40}, POINT{50, 30}, POINT{-80, -50}}) {
      DragCorner(frame, by.x, by.y);
      if (by.x < 0) {
        // Shrinking leaves nothing of the old picture to show.
        EXPECT_TRUE(found.empty()) << (found.empty() ? "" : found[0].message);
        continue;
      }
      if (!c.differs) {
        EXPECT_TRUE(found.empty()) << (found.empty() ? "" : found[0].message);
        continue;
      }
      RECT now;
      GetWindowRect(frame, &now);
      ASSERT_EQ(found.size(), 1u) << now.right << "," << now.bottom;
      // The difference reaches from inside the old edge to the new one.
      EXPECT_GE(found[0].area.right, now.right - now.left - 8) << found[0].message;
      EXPECT_NE(found[0].message.find("\"BareFrame\""), std::string::npos) << found[0].message;
      found.clear();
    }
    DestroyWindow(frame);
    pump_until_idle();
  }
}

}  // namespace
