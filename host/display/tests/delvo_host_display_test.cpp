// delvo-host --display on the sample project, driven through the X display
// as a user drives it: the start screen shows, a click on one of its
// buttons runs the model, and closing the window lets the host go on with
// the actions after --display.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/display/tests/x11_display.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace {

// Polls the display until `found` gives a window, at most 30 s.
xcb_window_t wait_for(const std::function<xcb_window_t()>& found) {
  for (int i = 0; i < 1500; ++i) {
    if (xcb_window_t w = found()) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

TEST(DelvoHostDisplay, TheStartScreenShowsAndAButtonClickedThroughXRunsTheModel) {
  static x11_display x;
  if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
  delvo_test::temp_dir dir;
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, DELVO_SAMPLE_MODEL));
  const std::string command = std::string("exec \"") + DELVO_HOST + "\" --check-paint \"" + project + "Sample.qnp\" --display --get Population > \"" +
                              dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The frame takes the start screen's title.
  const xcb_window_t frame = wait_for([&] { return x.find_titled("Population"); });
  if (!frame) {
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
    FAIL() << "no window on the display; " << dir.read("err.txt");
  }
  RECT shown{};
  ASSERT_TRUE(x.geometry(frame, &shown));
  // The view fills the frame's client area.
  RECT frame_edges{0, 0, 0, 0};
  AdjustWindowRectEx(&frame_edges, WS_OVERLAPPEDWINDOW, FALSE, 0);
  int count = 0;
  const delvo_test::sample_button* buttons = delvo_test::sample_start_buttons(&count);
  ASSERT_GE(count, 2);
  const delvo_test::sample_button& rate_5 = buttons[1];  // "Birth rate 5% and run"
  x.click(POINT{shown.left - frame_edges.left + rate_5.x + rate_5.width / 2,
                shown.top - frame_edges.top + rate_5.y + rate_5.height / 2});
  x.close_window(frame);
  int status = -1;
  for (int i = 0; i < 1500 && waitpid(host, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (kill(host, 0) == 0) {
    kill(host, SIGKILL);
    waitpid(host, &status, 0);
    FAIL() << "the host did not end when its window was closed; " << dir.read("err.txt");
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.read("err.txt");
  // The whole population run at 5% (the model's own rate, 4%, ends at 8330).
  EXPECT_EQ(dir.read("out.txt"), "Population\t9635.14\n");
}

}  // namespace
