// A project that asks for its custom menu runs in delvo-host (--type 5) on
// an X display under the menu bar of its "custom.menu"; an item chosen
// with the mouse and its mnemonic, through XTest as a user chooses it, runs
// its command in the library, and the value it set is there once the
// window is closed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "host/display/tests/x11_display.h"
#include "platform/win32/metrics.h"
#include "prop/menu/custom_menu.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace {

// Polls until `found` gives something, at most 30 s.
template <typename F>
auto wait_for(F found) -> decltype(found()) {
  for (int i = 0; i < 1500; ++i) {
    if (auto w = found()) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

TEST(CustomMenuOnDisplay, AnItemChosenOnTheBarRunsItsCommand) {
  static x11_display x;
  if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
  delvo_test::temp_dir dir;
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.extra_properties = "Use Custom Menu=1\r\n";
  ASSERT_TRUE(delvo_test::write_sample_project(project, DELVO_SAMPLE_MODEL, spec));
  {
    // "Custom1", the third category, titled "&Policy": one item.
    CDelvoCustomMenu menu;
    menu.Reset();
    menu.m_categories[2].strTitle = u"&Policy";
    menu.AddItem(2, u"&Birth rate 7%", COMMAND{0, u"SIMULATE>SETVAL|birth rate=0.07", 7});
    ASSERT_TRUE(menu.Save(CString::FromUtf8(project + "SCREENS/custom.menu")));
  }
  const std::string command = std::string("exec \"") + DELVO_HOST + "\" --type 5 \"" + project +
                              "Sample.qnp\" --display --get \"birth rate\" > \"" + dir.file("out.txt") + "\" 2> \"" +
                              dir.file("err.txt") + "\"";
  const pid_t host = fork();
  if (host == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const xcb_window_t frame = wait_for([&] { return x.find_titled("Population", true); });
  if (frame) {
    // The bar's first title, below the caption, then the item's mnemonic.
    RECT shown{}, edges{0, 0, 0, 0};
    x.geometry(frame, &shown);
    AdjustWindowRectEx(&edges, WS_OVERLAPPEDWINDOW, TRUE, 0);
    const POINT client{shown.left - edges.left, shown.top - edges.top};
    x.click(POINT{client.x + 12, client.y - GetSystemMetrics(SM_CYMENU) / 2});
    x.type("b");
    x.sync();
    x.close_window(frame);
  }
  int status = -1;
  for (int i = 0; i < 1500 && waitpid(host, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (kill(host, 0) == 0) {
    kill(host, SIGKILL);
    waitpid(host, &status, 0);
  }
  ASSERT_NE(frame, 0u) << dir.read("err.txt");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << dir.read("err.txt");
  EXPECT_EQ(dir.read("out.txt"), "birth rate\t0.07\n") << dir.read("err.txt");
}

}  // namespace
