// The designer (delvo-host --type 2) on an X display, worked through XTest
// as a user works it: Ctrl+T switches design mode, and the display shows
// every control as a full paint does; a right click on the
// empty screen opens the screen's menu, whose "Properties..." shows the
// property sheet; a control dragged, Ctrl+S and the window closed leave a
// project that, opened again headless, pictures what the display last
// showed. Closing the window at once and then saving (the old data-loss)
// leaves the screen as it was. Under --check-paint the host also fails
// when the display ever differs from a full paint.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/display/tests/x11_display.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t XK_Control_L = 0xFFE3, XK_Up = 0xFF52, XK_Return = 0xFF0D;

// Polls until `found` gives something, at most 30 s.
template <typename F>
auto wait_for(F found) -> decltype(found()) {
  for (int i = 0; i < 1500; ++i) {
    if (auto w = found()) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

class DesignerOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
    project = dir.file("project/");
    ASSERT_TRUE(delvo_test::write_sample_project(project, DELVO_SAMPLE_MODEL));
  }
  // Starts delvo-host as a designer with `before` and `after` around
  // --display; its frame, or 0.
  xcb_window_t start(const std::string& before, const std::string& after) {
    const std::string command = std::string("exec \"") + DELVO_HOST + "\" --type 2 \"" + project + "Sample.qnp\" " +
                                before + " --check-paint --display " + after + " > \"" + dir.file("out.txt") +
                                "\" 2> \"" + dir.file("err.txt") + "\"";
    host = fork();
    if (host == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return wait_for([&] { return x.find_titled("Population", true); });
  }
  // The host's exit status once it ends (-1 when it had to be killed).
  int finish() {
    int status = -1;
    for (int i = 0; i < 1500 && waitpid(host, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (kill(host, 0) == 0) {
      kill(host, SIGKILL);
      waitpid(host, &status, 0);
      return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void ctrl(const char* letter) {
    x.key(XK_Control_L, true);
    x.type(letter);
    x.key(XK_Control_L, false);
  }
  // The screen point of the view's client point (x, y): below the frame's
  // caption and menu bar.
  POINT at(xcb_window_t frame, int px, int py) {
    RECT shown{}, edges{0, 0, 0, 0};
    x.geometry(frame, &shown);
    AdjustWindowRectEx(&edges, WS_OVERLAPPEDWINDOW, TRUE, 0);
    return POINT{shown.left - edges.left + px, shown.top - edges.top + py};
  }
  // What the X window of the frame at `shown` shows, as far as it lies
  // on the screen (the designer with its panes is wider than the screen):
  // rows of readable_width(shown) pixels.
  int readable_width(const RECT& shown) {
    return std::min<int>(shown.right, x.screen_width()) - std::max<int>(shown.left, 0);
  }
  std::vector<uint32_t> shown_pixels(xcb_window_t frame, const RECT& shown) {
    return x.pixels(frame, readable_width(shown), shown.bottom - shown.top);
  }
  // How many pixels of the view in the X window's pixels `whole` (the
  // frame at `shown`) differ from the picture headless delvo-host makes of
  // the project with `options`; -1 when either picture is missing.
  int differing_from_headless(const std::vector<uint32_t>& whole, const RECT& shown, POINT view,
                              const std::string& options, const std::string& name) {
    const std::string command = std::string("\"") + DELVO_HOST + "\" --check-paint --type 2 \"" + project +
                                "Sample.qnp\" " + options + " --png \"" + dir.file(name + ".png") + "\" > /dev/null 2> \"" +
                                dir.file(name + ".txt") + "\"";
    if (whole.empty() || std::system(command.c_str()) != 0) return -1;
    cairo_surface_t* png = cairo_image_surface_create_from_png(dir.file(name + ".png").c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) return -1;
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int width = readable_width(shown);
    int differing = 0;
    for (int y = 0; y < h - 4; ++y)
      for (int x0 = 0; x0 < w - 4 && view.x - shown.left + x0 < width; ++x0) {
        const uint32_t headless = *reinterpret_cast<const uint32_t*>(data + y * stride + x0 * 4) & 0xFFFFFF;
        const size_t at_display = size_t(view.y - shown.top + y) * size_t(width) + size_t(view.x - shown.left + x0);
        if (at_display < whole.size() && whole[at_display] != headless) ++differing;
      }
    cairo_surface_destroy(png);
    return differing;
  }
  static x11_display x;
  delvo_test::temp_dir dir;
  std::string project;
  pid_t host = -1;
};
x11_display DesignerOnDisplay::x;

TEST_F(DesignerOnDisplay, TheScreensMenuShowsTheSheetAndWhatIsSavedIsWhatTheDisplayShowed) {
  const xcb_window_t frame = start("", "");
  ASSERT_NE(frame, 0u) << dir.read("err.txt");
  ctrl("t");  // design mode
  // The display shows the screen in design mode as a full paint does,
  // every control drawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  {
    RECT shown{};
    ASSERT_TRUE(x.geometry(frame, &shown));
    const std::vector<uint32_t> whole = shown_pixels(frame, shown);
    EXPECT_EQ(differing_from_headless(whole, shown, at(frame, 0, 0), "--design on", "design"), 0)
        << "in design mode the display differs from a full paint " << dir.read("design.txt");
  }
  // A right click on the empty screen: its menu; "Properties..." is its
  // last item.
  x.click(at(frame, 700, 250), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x.key(XK_Up, true);
  x.key(XK_Up, false);
  x.key(XK_Return, true);
  x.key(XK_Return, false);
  EXPECT_NE(wait_for([&] { return x.find_titled("Properties"); }), 0u) << "no property sheet on the display";
  // The Run button dragged 90 to the right, saved, design mode off.
  x.click(at(frame, 150, 58));
  x.move_to(at(frame, 150, 58));
  x.button(1, true);
  for (int step = 1; step <= 9; ++step) x.move_to(at(frame, 150 + step * 10, 58));
  x.button(1, false);
  ctrl("s");
  ctrl("t");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  RECT shown{};
  ASSERT_TRUE(x.geometry(frame, &shown));
  const POINT view = at(frame, 0, 0);
  const std::vector<uint32_t> whole = x.pixels(frame, shown.right - shown.left, shown.bottom - shown.top);
  x.close_window(frame);
  EXPECT_EQ(finish(), 0) << dir.read("err.txt");

  // Opened again headless, the project pictures what the display showed.
  const std::string again = std::string("\"") + DELVO_HOST + "\" --check-paint --type 2 \"" + project + "Sample.qnp\" --png \"" +
                            dir.file("reopened.png") + "\" > /dev/null 2> \"" + dir.file("err2.txt") + "\"";
  ASSERT_EQ(std::system(again.c_str()), 0) << dir.read("err2.txt");
  cairo_surface_t* png = cairo_image_surface_create_from_png(dir.file("reopened.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  const int stride = cairo_image_surface_get_stride(png);
  const unsigned char* data = cairo_image_surface_get_data(png);
  const int width = shown.right - shown.left;
  int differing = 0;
  for (int y = 0; y < h - 4; ++y)
    for (int x0 = 0; x0 < w - 4; ++x0) {
      const uint32_t headless = *reinterpret_cast<const uint32_t*>(data + y * stride + x0 * 4) & 0xFFFFFF;
      const size_t at_display = size_t(view.y - shown.top + y) * size_t(width) + size_t(view.x - shown.left + x0);
      if (at_display < whole.size() && whole[at_display] != headless) ++differing;
    }
  cairo_surface_destroy(png);
  EXPECT_EQ(differing, 0) << "the reopened screen differs from what the display last showed";
}

TEST_F(DesignerOnDisplay, SavingAfterTheWindowClosedAtOnceLeavesTheScreen) {
  const std::string before = dir.read(project + "SCREENS/Main.QNN");
  const xcb_window_t frame = start("--design on", "--command 57603");
  ASSERT_NE(frame, 0u) << dir.read("err.txt");
  x.close_window(frame);
  EXPECT_EQ(finish(), 1) << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("File/Save (57603) is greyed"), std::string::npos) << dir.read("err.txt");
  EXPECT_TRUE(dir.read(project + "SCREENS/Main.QNN") == before);
}

}  // namespace
