// Layout of input controls on the sketch: both layouts on screen and for the
// printer, low and narrow controls, and the move of the value box window.
// The default font has an average width of 6 and a height of 13 pixels, and
// borders are 1 pixel: the value box is 72 x 16 where nothing limits it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/windows/sketch_input_layout.h"
#include "platform/tests/window_test_log.h"

namespace {

// Checks where the layout puts the value box and the scale, from a table of rectangles and
// densities, and when it also moves the real box window. A row sets the global print_scale, lets
// the layout fill a zeroed record and compares the fields. Margins grow with the density: the gap
// under the box is 3 pixels on screen, 6 at twice the density and 18 at six times. The window
// tests pass null arguments, for which the layout falls back on the window's user data and client
// rectangle.
struct layout_case {
  const char* name;
  int layout_a;
  RECT rect;
  print_scale_t scale;  // printing when the densities differ
  // Expected: value box, then the scale.
  int box_x, box_y, box_width, box_height;
  int left_margin, scale_x, scale_y, extent1, extent2, remaining_width, scale_start, size;
};

// The printer's densities come first, x before y, then the screen's; equal pairs mean no scaling.
constexpr print_scale_t SCREEN{96, 96, 96, 96};

class layout_fixture : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    // A memory context is enough to measure text, and with no font selected into it the layout
    // sees the default one that the expected numbers rest on.
    dc = CreateCompatibleDC(nullptr);
  }
  void TearDown() override {
    DeleteDC(dc);
    // print_scale outlives the test, and the window tests expect unscaled numbers.
    print_scale = SCREEN;
    window_test::fixture::TearDown();
  }
  HDC dc{};
};

TEST_F(layout_fixture, both_layouts_on_screen_and_for_the_printer) {
  // The first row worked out: 200 wide less the 72 of the box leaves 128, half of that is 64, so
  // the box starts at 10 + 64 = 74, and its top is 120 - 3 - 16 = 101. A control 40 wide keeps 2
  // pixels free on either side, which cuts the box to 36.
  const std::vector<layout_case> cases = {
      {"A on screen", 1, {10, 20, 210, 120}, SCREEN, 74, 101, 72, 16, 12, 15, 22, 196, 78, 190, 0, 12},
      {"A narrower than 12 characters", 1, {0, 0, 40, 100}, SCREEN, 2, 81, 36, 16, 2, 5, 2, 36, 78, 30, 0, 12},
      {"A for a printer of twice the density", 1, {10, 20, 210, 120}, {192, 192, 96, 96},
       74, 98, 72, 16, 14, 20, 24, 192, 72, 180, 0, 12},
      {"B on screen: the scale is 1.5 box heights", 0, {0, 0, 200, 100}, SCREEN,
       64, 81, 72, 16, 0, 2, 32, 25, 16, 195, 28, 24},
      {"B low: the box shrinks until 2c < 3b", 0, {0, 0, 200, 30}, SCREEN, 64, 13, 72, 14, 0, 2, 5, 25, 3, 195, 1, 11},
      {"B for a printer: the box shrinks under 6 pixels", 0, {0, 0, 200, 40}, {576, 576, 96, 96},
       64, 17, 72, 5, 0, 12, 7, 25, 2, 170, 6, 5},
      {"B with different densities per axis", 0, {0, 0, 200, 100}, {288, 192, 96, 96},
       64, 78, 72, 16, 0, 6, 35, 25, 8, 185, 27, 24},
      {"B narrow: extent 1 is an eighth of the width", 0, {0, 0, 40, 100}, SCREEN,
       2, 81, 36, 16, 0, 2, 32, 5, 16, 35, 28, 24},
  };
  for (const layout_case& c : cases) {
    SCOPED_TRACE(c.name);
    print_scale = c.scale;
    bool printing = c.scale.printer_x != c.scale.screen_x || c.scale.printer_y != c.scale.screen_y;
    sketch_draw_context ctx{dc, printing ? 1 : 0};
    sketch_input_control control{};
    control.layout_a = c.layout_a;
    // Without a window the call just computes, so the context, record and rectangle are handed in.
    layout_sketch_input_control(nullptr, &ctx, &control, &c.rect);
    EXPECT_EQ(control.box_x, c.box_x);
    EXPECT_EQ(control.box_y, c.box_y);
    EXPECT_EQ(control.box_width, c.box_width);
    EXPECT_EQ(control.box_height, c.box_height);
    // left_margin is compared for layout A and scale_start for layout B; in the rows of the other
    // layout their 0 is a filler.
    if (c.layout_a) {
      EXPECT_EQ(control.left_margin, c.left_margin);
    }
    EXPECT_EQ(control.scale_x, c.scale_x);
    EXPECT_EQ(control.scale_y, c.scale_y);
    EXPECT_EQ(control.extent1, c.extent1);
    EXPECT_EQ(control.extent2, c.extent2);
    EXPECT_EQ(control.remaining_width, c.remaining_width);
    if (!c.layout_a) {
      EXPECT_EQ(control.scale_start, c.scale_start);
    }
    EXPECT_EQ(control.size, c.size);
  }
}

TEST_F(layout_fixture, the_value_box_moves_only_for_the_window_client_rectangle) {
  HWND window = window_test::make("control", WS_POPUP | WS_VISIBLE, {50, 50, 250, 150});
  HWND box = window_test::make("box", WS_CHILD | WS_VISIBLE, {0, 0, 10, 10}, window);
  sketch_input_control control{};
  control.value_box = box;
  control.layout_a = 1;
  // Has to be set before the calls below, which pass no record and reach it through the window.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));

  RECT elsewhere{0, 0, 100, 60};
  // The record is still filled: 100 - 4 leaves 96, so the box keeps its full 72. But 100 x 60 is
  // not the client rectangle of 200 x 100, so the child window stays put.
  layout_sketch_input_control(window, nullptr, nullptr, &elsewhere);
  RECT r{};
  GetWindowRect(box, &r);
  EXPECT_EQ(r.right - r.left, 10) << "another rectangle leaves the window alone";
  EXPECT_EQ(control.box_width, 72);

  layout_sketch_input_control(window, nullptr, nullptr, nullptr);  // record from the user data
  GetWindowRect(box, &r);
  // GetWindowRect answers in screen pixels, while the record counts from the client corner.
  POINT corner{r.left, r.top};
  ScreenToClient(window, &corner);
  EXPECT_EQ(corner.x, 64);
  EXPECT_EQ(corner.y, 81);
  EXPECT_EQ(r.right - r.left, 72);
  EXPECT_EQ(r.bottom - r.top, 16);
}

TEST_F(layout_fixture, nothing_happens_without_a_record_or_a_rectangle) {
  HWND window = window_test::make("bare", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  layout_sketch_input_control(window, nullptr, nullptr, nullptr);  // no user data
  sketch_input_control control{};
  // A mark no layout of a real rectangle above produces: if it is still there, the call returned
  // before writing to the record.
  control.box_x = -7;
  layout_sketch_input_control(nullptr, nullptr, &control, nullptr);  // no window, no rectangle
  EXPECT_EQ(control.box_x, -7);
}

}  // namespace
