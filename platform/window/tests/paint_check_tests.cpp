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
