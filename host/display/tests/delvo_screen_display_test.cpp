// A screen of the sample project in libDelvoU.so (the real core, controls
// and engine) on the X display, worked through the display's input as a
// user works it: what the display shows is the screen as it was painted.
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "host/display/display.h"
#include "host/display/tests/delvo_screen_host.h"
#include "host/display/tests/x11_display.h"
#include "host/display/x11_presenter.h"
#include "platform/text/unicode.h"
#include "platform/window/surface.h"

namespace {

// One line to the display for the whole program: a server left without
// clients resets itself.
x11_display& shared_display() {
  static x11_display* d = new x11_display;
  return *d;
}

// A Step button that runs one interval of a stepped run, over rows of edit
// boxes bound to the variables that change at each step, across the middle
// of the screen.
delvo_test::screen_spec stepping_screen() {
  delvo_test::screen_spec spec;
  spec.title = "Step by step";
  delvo_test::screen_button step;
  step.caption = "Step";
  step.x = 10;
  step.y = 10;
  step.commands = {{5, 4, ""}};
  spec.buttons.push_back(step);
  const char* variables[] = {"Population", "births", "deaths"};
  for (int row = 0; row < 12; ++row)
    for (int column = 0; column < 6; ++column) {
      delvo_test::screen_edit_box edit;
      edit.parameter = variables[(row + column) % 3];
      edit.x = 20 + 125 * column;
      edit.y = 60 + 40 * row;
      edit.width = 100;
      spec.edit_boxes.push_back(edit);
    }
  return spec;
}

std::u16string text_of(HWND h) {
  char16_t buffer[64] = {};
  GetWindowTextW(h, buffer, 64);
  return buffer;
}

HWND child_titled(HWND parent, const char16_t* text) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (text_of(c) == text) return c;
  return nullptr;
}

// What the screen shows over the frame, windows over windows as the user
// sees them, against the frame's own pixels (what its paints left, as the
// display copied them): how many differ.
int pixels_unlike_the_frame(x11_display& x, HWND frame) {
  RECT place{}, read{};
  GetWindowRect(frame, &place);
  const std::vector<uint32_t> shown = x.screen_pixels(place, &read);
  const int w = place.right - place.left, h = place.bottom - place.top;
  if (shown.empty() || !EqualRect(&read, &place)) return w * h;
  cairo_surface_t* image = plat_window_image(frame);
  cairo_surface_flush(image);
  int unlike = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image));
    for (int xx = 0; xx < w; ++xx) unlike += (row[xx] & 0xFFFFFF) != shown[size_t(y * w + xx)];
  }
  cairo_surface_destroy(image);
  return unlike;
}

// Each click of Step runs one interval and the screen's values change; the
// screen stays in sight: nothing of the engine (its start-up picture, a
// progress window) is left standing over it.
TEST(DelvoScreenOnDisplay, AStepByStepRunClickedThroughXLeavesTheScreenInSight) {
  x11_display& x = shared_display();
  if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
  std::string error;
  ASSERT_TRUE(host_display_open("", &error)) << error;
  {
    delvo_screen_host host;
    ASSERT_TRUE(host.start(DELVO_SAMPLE_MODEL, stepping_screen())) << host.error;
    HWND view = host.view()->GetSafeHwnd();
    HWND step = child_titled(view, u"Step");
    HWND population = ChildWindowFromPoint(view, POINT{25, 65});
    ASSERT_TRUE(step && population && population != view);
    ASSERT_TRUE(run_until([&] { return host_display_presenter()->x_window(host.frame()) != 0; }));
    RECT r{};
    GetWindowRect(step, &r);
    // The first click begins the run at its initial values, each one after
    // goes on by one interval.
    const char16_t* shown[] = {u"1,000.00", u"1,025.96", u"1,052.60"};
    // (A little apart each time: not a double click.)
    int across = 0;
    for (const char16_t* expected : shown) {
      const std::string value = plat_utf16_to_utf8(expected);
      x.click(POINT{r.left + 20 + across, (r.top + r.bottom) / 2});
      across += 20;
      ASSERT_TRUE(run_until([&] { return text_of(population) == expected; })) << "waiting for " << value << ", shown " << plat_utf16_to_utf8(text_of(population));
      // What waits is painted and copied, and the X server has it.
      host.pump();
      EXPECT_EQ(pixels_unlike_the_frame(x, host.frame()), 0) << "showing " << value;
    }
  }
  host_display_close();
}

}  // namespace
