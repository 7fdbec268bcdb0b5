// delvo-host's windows on an X display as a user meets them: closing by the
// close box while a number box has the focus, in the player and the
// designer; the splash picture above the main window; a frame sized from
// outside (a window manager's maximise, a tool) laid out as by its own
// corner; and every dialog the hosts open showing its items.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "host/display/tests/x11_display.h"
#include "platform/win32/metrics.h"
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

class HostWindowsOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
    project = dir.file("project/");
    delvo_test::sample_project with_graphs;
    with_graphs.graphs_screen = true;
    ASSERT_TRUE(delvo_test::write_sample_project(project, DELVO_SAMPLE_MODEL, with_graphs));
  }
  void TearDown() override {
    if (host > 0 && kill(host, 0) == 0) {
      kill(host, SIGKILL);
      waitpid(host, nullptr, 0);
    }
  }
  // Starts delvo-host on the project with `options` around it (--display
  // among them); its frame (titled by the start screen), or 0.
  xcb_window_t start(const std::string& before, const std::string& after) {
    const std::string command = std::string("exec \"") + DELVO_HOST + "\" " + before + " \"" + project + "Sample.qnp\" " +
                                after + " > \"" + dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    host = fork();
    if (host == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return wait_for([&] { return x.find_titled("Population", true); });
  }
  // The host's exit status once it ends (-1 when it had to be killed, -2
  // when a signal ended it).
  int finish() {
    int status = -1;
    for (int i = 0; i < 1500 && waitpid(host, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (kill(host, 0) == 0) {
      kill(host, SIGKILL);
      waitpid(host, &status, 0);
      host = -1;
      return -1;
    }
    host = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
  }
  // The screen point of client point (px, py) of the frame (with a menu
  // bar or without).
  POINT at(xcb_window_t frame, int px, int py, bool menu) {
    RECT shown{}, edges{0, 0, 0, 0};
    x.geometry(frame, &shown);
    AdjustWindowRectEx(&edges, WS_OVERLAPPEDWINDOW, menu ? TRUE : FALSE, 0);
    return POINT{shown.left - edges.left + px, shown.top - edges.top + py};
  }
  // The close box at the right end of the frame's caption.
  POINT close_box(xcb_window_t frame) {
    RECT shown{}, edges{0, 0, 0, 0};
    x.geometry(frame, &shown);
    AdjustWindowRectEx(&edges, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const int border = int(edges.right);
    return POINT{shown.right - border - GetSystemMetrics(SM_CXSIZE) / 2,
                 shown.top + border + GetSystemMetrics(SM_CYCAPTION) / 2};
  }
  static x11_display x;
  delvo_test::temp_dir dir;
  std::string project;
  pid_t host = -1;
};
x11_display HostWindowsOnDisplay::x;

// The player and the designer: a click into the birth rate's number box
// (the designer's after typing into it), then the frame's close box. The
// boxes go with the screen while the focus moves out of one of them.
TEST_F(HostWindowsOnDisplay, ClosingByTheCloseBoxWithTheFocusInANumberBoxEndsTheHost) {
  const struct {
    const char* type;
    bool menu;
    const char* typed;
  } table[] = {{"", false, ""}, {"--type 2", true, "5"}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.type);
    const xcb_window_t frame = start(row.type, "--display");
    ASSERT_NE(frame, 0u) << dir.read("err.txt");
    x.click(at(frame, 340, 107, row.menu));
    x.type(row.typed);
    x.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x.click(close_box(frame));
    EXPECT_EQ(finish(), 0) << dir.read("err.txt");
  }
}

// A project with a splash picture: while it shows, it lies above the main
// window, in the X stacking order and in what the screen shows.
TEST_F(HostWindowsOnDisplay, TheSplashPictureShowsAboveTheMainWindow) {
  const std::filesystem::path bin = std::filesystem::path(DELVO_HOST).parent_path();
  std::filesystem::create_directories(project + "IMAGES");
  std::filesystem::copy_file(bin / "delvoRT.sys", project + "IMAGES/splash.bmp");
  std::string ini = dir.read("project/Sample.qnp");
  const std::string images = "[IMAGES]\r\ndir=IMAGES\r\n";
  ASSERT_NE(ini.find(images), std::string::npos);
  ini.replace(ini.find(images), images.size(), images + "splash screen=splash.bmp\r\n");
  dir.write("project/Sample.qnp", ini);
  const xcb_window_t frame = start("--type 5", "--display");
  ASSERT_NE(frame, 0u) << dir.read("err.txt");
  // The splash: a mapped window of the picture's size.
  xcb_connection_t* c = x.connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  auto stacking = [&] {
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) return out;
    const xcb_window_t* kids = xcb_query_tree_children(tree);
    out.assign(kids, kids + xcb_query_tree_children_length(tree));
    std::free(tree);
    return out;
  };
  RECT splash_at{};
  const xcb_window_t splash = wait_for([&]() -> xcb_window_t {
    for (xcb_window_t w : stacking()) {
      xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
      const bool mapped = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(a);
      RECT r{};
      if (mapped && w != frame && x.geometry(w, &r) && r.right - r.left == 360 && r.bottom - r.top == 200) {
        splash_at = r;
        return w;
      }
    }
    return 0;
  });
  ASSERT_NE(splash, 0u) << "no splash window on the display " << dir.read("err.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::vector<xcb_window_t> order = stacking();  // bottom first
  const auto splash_place = std::find(order.begin(), order.end(), splash);
  const auto frame_place = std::find(order.begin(), order.end(), frame);
  EXPECT_GT(splash_place - order.begin(), frame_place - order.begin()) << "the splash is stacked below the main window";
  // Where both lie, the screen shows the splash picture.
  RECT shown{}, both{};
  ASSERT_TRUE(x.geometry(frame, &shown));
  ASSERT_TRUE(IntersectRect(&both, &shown, &splash_at));
  RECT read{};
  const std::vector<uint32_t> screen = x.screen_pixels(both, &read);
  const std::vector<uint32_t> picture = x.pixels(splash, 360, 200);
  ASSERT_FALSE(screen.empty());
  ASSERT_FALSE(picture.empty());
  int differing = 0;
  for (LONG py = read.top; py < read.bottom; ++py)
    for (LONG px = read.left; px < read.right; ++px)
      differing += screen[size_t(py - read.top) * size_t(read.right - read.left) + size_t(px - read.left)] !=
                   picture[size_t(py - splash_at.top) * 360 + size_t(px - splash_at.left)];
  EXPECT_EQ(differing, 0) << "the screen does not show the splash picture where it lies over the main window";
  // The splash goes by itself.
  EXPECT_TRUE(wait_for([&] {
    xcb_get_window_attributes_reply_t* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, splash), nullptr);
    const bool gone = !a || a->map_state != XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    return gone;
  }));
  x.close_window(frame);
  EXPECT_EQ(finish(), 0) << dir.read("err.txt");
}

// The frame's X window sized from outside, as a window manager's maximise
// or `xdotool windowsize` does: the frame takes the size and lays itself
// out, its caption's close box at the new right end, where a click closes
// it.
TEST_F(HostWindowsOnDisplay, AFrameSizedFromOutsideTakesTheSize) {
  const struct {
    const char* type;
    uint32_t width, height;
  } table[] = {{"--type 2", 900, 600}, {"--type 5", 600, 400}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.type);
    const xcb_window_t frame = start(row.type, "--display");
    ASSERT_NE(frame, 0u) << dir.read("err.txt");
    const uint32_t size[] = {row.width, row.height};
    xcb_configure_window(x.connection(), frame, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    x.sync();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RECT shown{};
    ASSERT_TRUE(x.geometry(frame, &shown));
    EXPECT_EQ(shown.right - shown.left, LONG(row.width));
    EXPECT_EQ(shown.bottom - shown.top, LONG(row.height));
    x.click(close_box(frame));
    EXPECT_EQ(finish(), 0) << "the close box at the new right end did not close the frame " << dir.read("err.txt");
  }
}

// One item of a dialog, as delvo-host --verbose lists it below the dialog.
struct listed_item {
  int id = 0;
  std::string caption;
  RECT place{};  // in the dialog's window
  bool hidden = false;
};

// The items listed below the last dialog named in `err`.
std::vector<listed_item> last_dialog_items(const std::string& err) {
  std::vector<listed_item> items;
  std::istringstream lines(err);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line[0] == '[') {
      items.clear();
      continue;
    }
    if (line.compare(0, 7, "  item ") != 0) continue;
    listed_item item;
    item.id = std::atoi(line.c_str() + 7);
    const size_t open = line.find('"'), close = line.rfind('"');
    if (open == std::string::npos || close == open) continue;
    item.caption = line.substr(open + 1, close - open - 1);
    int px = 0, py = 0, w = 0, h = 0;
    if (std::sscanf(line.c_str() + close + 1, " %d,%d %dx%d", &px, &py, &w, &h) != 4) continue;
    item.place = RECT{px, py, px + w, py + h};
    item.hidden = line.find(" hidden", close) != std::string::npos;
    items.push_back(item);
  }
  return items;
}

// Every dialog the designer's menus open, shown on the display as a user
// opens it: each of its items is shown, and where it lies the screen shows
// more than one colour (a caption, a border), not the dialog's bare face.
TEST_F(HostWindowsOnDisplay, EveryDialogTheHostsOpenShowsItsItems) {
  dir.write("print.txt", "when dialog template 154 choose 1098 \"Delvo Table\" press 32869\n");
  const struct {
    std::string before, after;  // around the project
    std::string title;          // the dialog's caption
    std::set<int> hidden = {};  // items the dialog hides on purpose
  } table[] = {
      {"--type 2", "--button Run --button \"Graphs and tables\" --command File/Print... --display", "Print Graph"},
      {"--type 2 --responder \"" + dir.file("print.txt") + "\"",
       "--button Run --button \"Graphs and tables\" --command File/Print... --display", "Print"},
      {"--type 2", "--command File/Open... --display", "Open"},
      {"--type 2", "--command \"File/Save As...\" --display", "Save As"},
      {"--type 2", "--command File/Publish... --display", ""},
      {"--type 2", "--command \"Tools/Protect screen...\" --display", ""},
      {"--type 2", "--command \"Tools/Subscript Name Mapping...\" --display", ""},
      // Without effects asked for, the font dialog hides its colour box.
      {"--type 2", "--design on --click 150,58 --command \"Layout/Set Font\" --display", "Font", {1139}},
      {"--type 2", "--button ... --display", ""},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.after);
    std::filesystem::remove(dir.file("err.txt"));
    const std::string command = std::string("exec \"") + DELVO_HOST + "\" --verbose " + row.before + " \"" + project +
                                "Sample.qnp\" " + row.after + " > \"" + dir.file("out.txt") + "\" 2> \"" +
                                dir.file("err.txt") + "\"";
    host = fork();
    if (host == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The dialog's items are listed as it shows; its window is the newest
    // top-level window titled as the dialog's line names it.
    std::string title;
    const bool listed = wait_for([&] {
      const std::string err = dir.read("err.txt");
      if (last_dialog_items(err).empty()) return false;
      const size_t at = err.rfind("\n[") == std::string::npos ? 0 : err.rfind("\n[") + 1;
      const size_t end = err.find('\n', at);
      const std::string head = err.substr(at, end - at);
      const size_t space = head.find("] ");
      title = row.title.empty() && space != std::string::npos ? head.substr(space + 2) : row.title;
      return true;
    });
    ASSERT_TRUE(listed) << "no dialog listed " << dir.read("err.txt");
    const xcb_window_t dialog = wait_for([&] { return x.find_titled(title); });
    ASSERT_NE(dialog, 0u) << "no window titled \"" << title << "\" " << dir.read("err.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RECT shown{}, read{};
    ASSERT_TRUE(x.geometry(dialog, &shown));
    const std::vector<uint32_t> pixels = x.screen_pixels(shown, &read);
    ASSERT_FALSE(pixels.empty());
    const std::vector<listed_item> items = last_dialog_items(dir.read("err.txt"));
    for (const listed_item& item : items) {
      SCOPED_TRACE("item " + std::to_string(item.id) + " \"" + item.caption + "\"");
      EXPECT_EQ(item.hidden, row.hidden.count(item.id) == 1) << title << ": an item is not shown";
      if (item.hidden) continue;
      std::set<uint32_t> colours;
      for (LONG py = shown.top + item.place.top; py < shown.top + item.place.bottom; ++py)
        for (LONG px = shown.left + item.place.left; px < shown.left + item.place.right; ++px)
          if (px >= read.left && px < read.right && py >= read.top && py < read.bottom)
            colours.insert(pixels[size_t(py - read.top) * size_t(read.right - read.left) + size_t(px - read.left)]);
      EXPECT_GT(colours.size(), 1u) << title << ": the item shows nothing where it lies";
    }
    kill(host, SIGKILL);
    waitpid(host, nullptr, 0);
    host = -1;
  }
}

}  // namespace
