// The designer (delvo-host --type 2) on an X display, worked through XTest
// as a user works it: Ctrl+T switches design mode, and the display shows
// every control as a full paint does, the frame with its panes fitting the
// screen; a right click on the
// empty screen opens the screen's menu, whose "Properties..." shows the
// property sheet; a control dragged, Ctrl+S and the window closed leave a
// project that, opened again headless, pictures what the display last
// showed. Closing the window at once and then saving (the old data-loss)
// leaves the screen as it was. Ctrl chords typed quickly (Ctrl up before
// the letter) copy, paste and save, and a menu of the bar is told on
// standard error while it shows. Under --check-paint the host also fails
// when the display ever differs from a full paint.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo.h>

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
  // The bytes of the project's screen file.
  std::string screen_file() const { return dir.read("project/SCREENS/Main.QNN"); }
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
  // What the display shows where the frame is, as a user sees it (a
  // window over the frame included), as far as it lies on the screen.
  struct seen {
    std::vector<uint32_t> pixels;
    RECT area{};  // screen rectangle of `pixels`
  };
  seen on_screen(xcb_window_t frame) {
    seen out;
    RECT shown{};
    if (x.geometry(frame, &shown)) out.pixels = x.screen_pixels(shown, &out.area);
    return out;
  }
  // How many pixels of the view (its client origin at screen point `view`)
  // in what the display showed differ from the picture headless delvo-host
  // makes of the project with `options`; -1 when either picture is missing.
  int differing_from_headless(const seen& display, POINT view, const std::string& options, const std::string& name) {
    const std::string command = std::string("\"") + DELVO_HOST + "\" --check-paint --type 2 \"" + project +
                                "Sample.qnp\" " + options + " --png \"" + dir.file(name + ".png") + "\" > /dev/null 2> \"" +
                                dir.file(name + ".txt") + "\"";
    if (display.pixels.empty() || std::system(command.c_str()) != 0) return -1;
    cairo_surface_t* png = cairo_image_surface_create_from_png(dir.file(name + ".png").c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) return -1;
    const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
    const int stride = cairo_image_surface_get_stride(png);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const RECT& a = display.area;
    int differing = 0;
    for (int y = 0; y < h - 4; ++y)
      for (int x0 = 0; x0 < w - 4; ++x0) {
        const POINT at{view.x + x0, view.y + y};
        if (at.x < a.left || at.x >= a.right || at.y < a.top || at.y >= a.bottom) continue;
        const uint32_t headless = *reinterpret_cast<const uint32_t*>(data + y * stride + x0 * 4) & 0xFFFFFF;
        differing += display.pixels[size_t(at.y - a.top) * size_t(a.right - a.left) + size_t(at.x - a.left)] != headless;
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
  const std::string before = screen_file();
  const xcb_window_t frame = start("", "");
  ASSERT_NE(frame, 0u) << dir.read("err.txt");
  // The frame with its panes lies wholly on the screen, the caption's
  // buttons at its right end too.
  RECT shown{}, on{};
  const RECT screen = x.screen();
  ASSERT_TRUE(x.geometry(frame, &shown));
  EXPECT_TRUE(IntersectRect(&on, &shown, &screen) && EqualRect(&on, &shown)) << shown.right << " > " << screen.right;
  ctrl("t");  // design mode
  // The display shows the screen in design mode as a full paint does,
  // every control drawn.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(differing_from_headless(on_screen(frame), at(frame, 0, 0), "--design on", "design"), 0)
      << "in design mode the display differs from a full paint " << dir.read("design.txt");
  // A right click on the empty screen: its menu; "Properties..." is its
  // last item.
  x.click(at(frame, 700, 250), 3);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x.key(XK_Up, true);
  x.key(XK_Up, false);
  x.key(XK_Return, true);
  x.key(XK_Return, false);
  EXPECT_NE(wait_for([&] { return x.find_titled("Properties"); }), 0u) << "no property sheet on the display";
  // The Run button dragged 90 to the right, saved, design mode off. The
  // press selects it and drags it, as a user drags (a click just before
  // would make the press a double click, which shows the sheet); it takes
  // the frame back from the sheet, which hides.
  x.move_to(at(frame, 150, 58));
  x.button(1, true);
  for (int step = 1; step <= 9; ++step) x.move_to(at(frame, 150 + step * 10, 58));
  x.button(1, false);
  ctrl("s");
  ctrl("t");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const POINT view = at(frame, 0, 0);
  const seen last = on_screen(frame);
  x.close_window(frame);
  EXPECT_EQ(finish(), 0) << dir.read("err.txt");
  EXPECT_NE(screen_file(), before) << "the dragged button was not saved";

  // Opened again headless, the project pictures what the display showed.
  EXPECT_EQ(differing_from_headless(last, view, "", "reopened"), 0)
      << "the reopened screen differs from what the display last showed " << dir.read("reopened.txt");
}

// Ctrl with a letter pressed as one quick chord, Ctrl let go before the
// letter (as a quick hand, and xdotool's "key ctrl+c", send it): the
// selected Run button is copied and pasted, and Ctrl+S saves the copy
// beside it. The File menu opened on the bar is named on standard error
// as it shows, while the window is still open.
TEST_F(DesignerOnDisplay, AQuickCtrlChordCopiesAndPastesAndTheMenusAreToldAsTheyShow) {
  constexpr uint32_t XK_Escape = 0xFF1B;
  const xcb_window_t frame = start("--design on", "");
  ASSERT_NE(frame, 0u) << dir.read("err.txt");
  x.click(at(frame, 150, 58));  // the Run button, selected
  for (const char letter : {'c', 'v', 's'}) {
    x.key(XK_Control_L, true);
    x.key(uint32_t(letter), true);
    x.key(XK_Control_L, false);
    x.key(uint32_t(letter), false);
  }
  // The File menu, from the bar above the view.
  x.click(at(frame, 15, -10));
  EXPECT_TRUE(wait_for([&] { return dir.read("err.txt").find("[menu] File\n") != std::string::npos; }))
      << dir.read("err.txt");
  // Esc closes the menu, a second Esc leaves the bar.
  for (int i = 0; i < 2; ++i) {
    x.key(XK_Escape, true);
    x.key(XK_Escape, false);
  }
  x.close_window(frame);
  EXPECT_EQ(finish(), 0) << dir.read("err.txt");
  // Opened again, the screen shows the Run button twice.
  const std::string command = std::string("\"") + DELVO_HOST + "\" \"" + project + "Sample.qnp\" --button Run > /dev/null 2> \"" +
                              dir.file("again.txt") + "\"";
  EXPECT_NE(std::system(command.c_str()), 0);
  EXPECT_NE(dir.read("again.txt").find("no click on the button \"Run\": 2 are shown"), std::string::npos)
      << dir.read("again.txt");
}

TEST_F(DesignerOnDisplay, SavingAfterTheWindowClosedAtOnceLeavesTheScreen) {
  const std::string before = screen_file();
  ASSERT_FALSE(before.empty());
  const xcb_window_t frame = start("--design on", "--command 57603");
  ASSERT_NE(frame, 0u) << dir.read("err.txt");
  x.close_window(frame);
  EXPECT_EQ(finish(), 1) << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("File/Save (57603) is greyed"), std::string::npos) << dir.read("err.txt");
  EXPECT_TRUE(screen_file() == before);
}

}  // namespace
