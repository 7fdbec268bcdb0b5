// The engine's static text ("Trevik_ctext") as drawn: each line centred in
// the control, the block centred in its height while it fits, long texts
// wrapped at their blanks, and a new text or font shown at the next paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/window/surface.h"

namespace {

// Where the ink of a painted child window lies: its bounding box and the rows
// that carry ink, in runs (one run per drawn line).
struct ink {
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  std::vector<std::pair<int, int>> row_runs;  // [first, last] rows
  std::vector<std::pair<int, int>> run_spans;  // [left, right] columns of each run
  bool any() const { return right >= 0; }
};

ink ink_of(HWND window) {
  ink out;
  POINT origin{};
  cairo_surface_t* image = plat_window_surface(window, &origin);
  if (!image) return out;
  cairo_surface_flush(image);
  RECT client{};
  GetClientRect(window, &client);
  const int w = client.right, h = client.bottom;
  const int stride = cairo_image_surface_get_stride(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  auto at = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(data + (origin.y + y) * stride)[origin.x + x] & 0xFFFFFF;
  };
  const uint32_t background = at(w - 1, h - 1);
  for (int y = 0; y < h; ++y) {
    int row_left = -1, row_right = -1;
    for (int x = 0; x < w; ++x)
      if (at(x, y) != background) {
        if (row_left < 0) row_left = x;
        row_right = x;
      }
    if (row_left < 0) continue;
    out.left = std::min(out.left, row_left), out.right = std::max(out.right, row_right);
    out.top = std::min(out.top, y), out.bottom = y;
    if (!out.row_runs.empty() && out.row_runs.back().second >= y - 2) {
      out.row_runs.back().second = y;
      auto& span = out.run_spans.back();
      span = {std::min(span.first, row_left), std::max(span.second, row_right)};
    } else {
      out.row_runs.push_back({y, y});
      out.run_spans.push_back({row_left, row_right});
    }
  }
  return out;
}

class StaticText : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    ASSERT_EQ(register_window_classes(), 1);
    parent_ = window_test::make("parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 450, 350});
    font_ = CreateFontW(-13, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
  }
  void TearDown() override {
    window_test::fixture::TearDown();
    DeleteObject(font_);
    unregister_window_classes();
    lang_file_load(1, nullptr);
  }
  HWND text_control(const char* text, int width, int height) {
    HWND h = CreateWindowExW(0, u"Trevik_ctext", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, width, height, parent_,
                             reinterpret_cast<HMENU>(intptr_t(600)), nullptr, nullptr);
    window_test::names()[h] = "text";
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), 0);
    utf8_set_window_text(h, text);
    UpdateWindow(h);
    return h;
  }
  HWND parent_ = nullptr;
  HFONT font_ = nullptr;
};

TEST_F(StaticText, EachLineIsCentredAndTheBlockSitsInTheMiddle) {
  struct centring_case {
    const char* text;
    int width, height;
    size_t lines;
  } cases[] = {
      {"Stock", 120, 40, 1},
      {"i", 61, 31, 1},  // a narrow glyph in an odd width
      {"inflow rate of water", 70, 60, 3},
      {"Population growth", 90, 50, 2},
  };
  for (const centring_case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND h = text_control(c.text, c.width, c.height);
    const ink k = ink_of(h);
    ASSERT_TRUE(k.any());
    ASSERT_EQ(k.row_runs.size(), c.lines);
    for (const auto& [left, right] : k.run_spans) {
      // The blank on either side of each line differs by the rounding of
      // one pixel and the glyphs' own side bearings.
      EXPECT_LE(std::abs(left - (c.width - 1 - right)), 3) << left << ".." << right;
    }
    // Text sits in the middle of the height: the cell's blank above the
    // ascenders and the descent below make the ink a little low.
    const int above = k.top, below = c.height - 1 - k.bottom;
    EXPECT_GE(above, 1);
    EXPECT_GE(below, 1);
    EXPECT_LE(std::abs(above - below), 6) << above << " above, " << below << " below";
    DestroyWindow(h);
  }
}

TEST_F(StaticText, ANewTextOrFontShowsAtTheNextPaint) {
  HWND h = text_control("short", 160, 40);
  const ink before = ink_of(h);
  utf8_set_window_text(h, "a rather longer text");
  UpdateWindow(h);
  const ink after = ink_of(h);
  EXPECT_GT(after.right - after.left, before.right - before.left);
  EXPECT_LE(std::abs(after.left - (160 - 1 - after.right)), 3);
  // A bigger font is kept and used; setting it alone does not repaint.
  HFONT big = CreateFontW(-22, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, u"DejaVu Sans");
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(big), 0);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0)), big);
  InvalidateRect(h, nullptr, TRUE);
  UpdateWindow(h);
  const ink bigger = ink_of(h);
  EXPECT_GT(bigger.bottom - bigger.top, after.bottom - after.top);
  DestroyWindow(h);
  DeleteObject(big);
}

}  // namespace
