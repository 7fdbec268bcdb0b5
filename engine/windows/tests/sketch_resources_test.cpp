// The sketch's shared resources: the fifty built-in pictures from the
// language file, the cloud drawn in the object's colours at its zoom, the
// tool cursors in their slots, and the arrowhead ratio fixed at loading.
#include <gtest/gtest.h>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/settings.h"
#include "engine/windows/sketch_resources.h"
#include "platform/win32/window.h"

namespace {

class sketch_resources : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    set_default_settings();
  }
  void TearDown() override {
    free_sketch_resources();
    lang_file_load(1, nullptr);
  }
};

}  // namespace

TEST_F(sketch_resources, the_fifty_pictures_load_once_with_the_head_ratio) {
  EXPECT_EQ(sketch_builtin_bitmap(1), nullptr);
  load_sketch_bitmaps();
  for (int n = 1; n <= SKETCH_BUILTIN_BITMAPS; ++n) {
    SCOPED_TRACE(n);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(sketch_builtin_size(n, &w, &h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
  }
  EXPECT_EQ(sketch_builtin_bitmap(0), nullptr);
  EXPECT_EQ(sketch_builtin_bitmap(51), nullptr);
  EXPECT_DOUBLE_EQ(sketch_head_ratio, 8.0 / 14.0 * 0.5);
  // A second opening keeps what is loaded, and the ratio it was loaded with.
  HBITMAP cloud = sketch_builtin_bitmap(1);
  engine_settings.arrowhead_size[1] = 20;
  load_sketch_bitmaps();
  EXPECT_EQ(sketch_builtin_bitmap(1), cloud);
  EXPECT_DOUBLE_EQ(sketch_head_ratio, 8.0 / 14.0 * 0.5);
  free_sketch_resources();
  EXPECT_EQ(sketch_builtin_bitmap(1), nullptr);
  EXPECT_EQ(sketch_head_ratio, 0);
}

TEST_F(sketch_resources, the_cloud_draws_in_the_text_colour_on_the_background_at_its_zoom) {
  load_sketch_bitmaps();
  HDC dc = CreateCompatibleDC(nullptr);
  HDC screen = GetDC(nullptr);
  HBITMAP canvas = CreateCompatibleBitmap(screen, 80, 80);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, canvas);
  const COLORREF red = RGB(200, 0, 0), paper = RGB(255, 255, 240);
  SetBkColor(dc, paper);
  // At 100 %: the bottom edge (row 24) is drawn, the inside (row 20) is paper.
  draw_builtin_sketch_bitmap(dc, 1, 16, 16, 32, 32, static_cast<int32_t>(red), -1, true, false);
  EXPECT_EQ(GetPixel(dc, 16, 24) & 0xFFFFFF, red);
  EXPECT_EQ(GetPixel(dc, 16, 20) & 0xFFFFFF, paper);
  // At 200 % centred on (40, 40): the same rows twice as far from the top.
  draw_builtin_sketch_bitmap(dc, 1, 40, 40, 64, 64, static_cast<int32_t>(red), static_cast<int32_t>(RGB(0, 0, 255)),
                             true, true);
  EXPECT_EQ(GetPixel(dc, 8 + 32, 8 + 49) & 0xFFFFFF, red);
  EXPECT_EQ(GetPixel(dc, 8 + 32, 8 + 40) & 0xFFFFFF, RGB(0, 0, 255)) << "a fill colour is the picture's background";
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
}

TEST_F(sketch_resources, tool_cursors_take_their_slots_and_the_arrow_fills_the_gaps) {
  struct slot_case {
    int slot, number;
  };
  for (const slot_case& c : {slot_case{0, 142}, {1, 102}, {8, 32512}, {41, 32512}, {45, 1149}, {47, 147}}) {
    SCOPED_TRACE(c.slot);
    ASSERT_NE(sketch_tool_cursor(c.slot), nullptr);
    EXPECT_EQ(sketch_tool_cursor(c.slot)->number, c.number);
  }
  EXPECT_EQ(sketch_tool_cursor(48), nullptr);
  ASSERT_NE(sketch_picture_cursor(), nullptr);
  EXPECT_EQ(sketch_picture_cursor()->number, 148);
  // Every tool cursor is drawn in the language file.
  for (int number = 102; number <= 148; ++number) {
    void* record = lang_resource_load(number, LANG_RES_CURSOR);
    EXPECT_NE(record, nullptr) << number;
    mem_free(record);
  }
}
