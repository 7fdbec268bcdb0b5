// Anchored texts and text boxes on small bitmaps: one centred line when the
// text fits, breaks at spaces, before a capital inside a word and inside an
// over-long word, squeezed lines, the 32-line limit, the insets the shape
// gives, and the packed extent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/gfx_text.h"
#include "platform/tests/gdi_canvas.h"

namespace {

class gfx_text : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    set_default_settings();
    engine_settings.graphics_options[0] = 1;
    canvas_ = std::make_unique<gdi_test::canvas>(200, 200);
    c_ = gfx_open_window(HWND{}, canvas_->dc(), nullptr);
    ASSERT_NE(c_, nullptr);
    font_desc f{};
    f.size = 10;
    set_font_face(&f, "Arial");
    gfx_set_font(c_, &f, nullptr, 0, -1, 0, nullptr);
  }
  void TearDown() override {
    gfx_close(c_);
    canvas_.reset();
    lang_file_load(1, nullptr);
  }
  // Rows of the canvas with any ink, as runs: how many lines were drawn and
  // where the first starts.
  std::vector<std::pair<int, int>> ink_rows(const RECT& area) const {
    std::vector<std::pair<int, int>> runs;
    bool in = false;
    for (int y = area.top; y < area.bottom; ++y) {
      bool ink = false;
      for (int x = area.left; x < area.right && !ink; ++x) ink = canvas_->at(x, y) != RGB(255, 255, 255);
      if (ink && !in) runs.push_back({y, y});
      if (ink) runs.back().second = y;
      in = ink;
    }
    return runs;
  }
  std::unique_ptr<gdi_test::canvas> canvas_;
  gfx_context* c_ = nullptr;
};

}  // namespace

TEST_F(gfx_text, wrapping_by_shape_and_pass) {
  struct box_case {
    const char* text;
    int shape;
    RECT rect;
    int lines;
  } cases[] = {
      {"Fits", 1, {0, 0, 200, 60}, 1},
      {"one two three", 1, {0, 0, 40, 100}, 3},                   // pass 1: at the spaces
      {"FirstSecondThird", 1, {0, 0, 60, 100}, 3},                // pass 2: before the capitals
      {"abcdefghijklmnopqrstuvwxyz", 1, {0, 0, 30, 190}, 0},      // pass 3: by characters (several lines)
  };
  for (const box_case& b : cases) {
    SCOPED_TRACE(b.text);
    RECT r = b.rect;
    RECT out{};
    const RECT white{0, 0, 200, 200};
    HBRUSH wb = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(canvas_->dc(), &white, wb);
    DeleteObject(make_handle<HGDIOBJ>(handle_id(wb)));
    const int below = gfx_text_box(c_, &r, b.shape, b.text, &out, HWND{}, 0, false);
    const auto rows = ink_rows(RECT{0, 0, 200, 200});
    if (b.lines) EXPECT_EQ(int(rows.size()), b.lines);
    else EXPECT_GT(rows.size(), 3u);
    EXPECT_GT(below, 0);
    EXPECT_EQ(out.left, b.rect.left + (b.rect.right - b.rect.left) * 2 / 100);  // shape 1 insets 2% each side
  }
}

TEST_F(gfx_text, lines_that_do_not_fit_are_squeezed_and_never_more_than_32) {
  std::string many;
  for (int i = 0; i < 40; ++i) many += "w ";
  RECT tall{0, 0, 20, 2000};
  // Draw into a canvas-sized area only; count lines through the return value.
  const int line = c_->line_height;
  const int below = gfx_text_box(c_, &tall, 1, many.c_str(), nullptr, HWND{}, 0, false);
  const int drawn = (below - (tall.top + (tall.bottom - tall.top - 32 * line) / 2)) / line;
  EXPECT_EQ(drawn, GFX_TEXT_BOX_MAX_LINES);
  // Four lines in a box two lines high share its height from the top.
  RECT squeezed{0, 100, 22, 100 + 2 * line};
  const int end = gfx_text_box(c_, &squeezed, 12, "aa bb cc dd", nullptr, HWND{}, 0, false);
  EXPECT_EQ(end, 100 + 4 * (line / 3));  // pitch (height - line) / (lines - 1)
}

TEST_F(gfx_text, anchors_and_packed_extent) {
  RECT cell{};
  gfx_text_at(c_, 100, 50, 'C', 'C', "Mid", &cell);
  EXPECT_NEAR((cell.left + cell.right) / 2, 100, 1);
  EXPECT_NEAR((cell.top + cell.bottom) / 2, 50, 1);
  gfx_text_at(c_, 100, 50, 'R', 'B', "End", &cell);
  EXPECT_EQ(cell.right, 100);
  EXPECT_EQ(cell.bottom, 50);
  const int32_t packed = text_extent_packed(c_->ref_dc, "Mid", 3);
  EXPECT_EQ(packed & 0xFFFF, gfx_text_width(c_, "Mid"));
  EXPECT_EQ(packed >> 16, c_->line_height);
  EXPECT_EQ(gfx_text_box(c_, &cell, 1, "", nullptr, HWND{}, 0, false), 0);
}
