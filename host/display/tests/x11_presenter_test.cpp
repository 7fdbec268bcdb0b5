// Windows on a real X display (run under Xvfb; skipped without a display):
// what the X window shows is the platform window's picture, and a user's
// clicks, keys and drags reach the platform as its own input does.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "host/display/display.h"
#include "host/display/tests/x11_display.h"
#include "host/display/x11_presenter.h"
#include "platform/tests/window_pixels.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/menus.h"
#include "platform/win32/metrics.h"
#include "tests/support/temp_dir.h"
#include "platform/window/input_injection.h"
#include "platform/text/unicode.h"
#include "platform/time/clock.h"
#include "platform/window/surface.h"

namespace {

// Filled by test_window_proc and emptied in SetUp. The tests' user threads leave it alone, so it
// needs no lock.
std::vector<std::pair<int, int>> commands;  // (control id, notification)

constexpr int button_id = 101, edit_id = 102, shown_value_id = 103;

constexpr UINT_PTR busy_timer_id = 7;
int busy_ticks = 0;

// Records each WM_COMMAND before passing it on, so tests can wait for a click or a menu choice.
// Menu commands arrive with 0 in the high word, where a control puts its notification code.
LRESULT test_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) commands.emplace_back(int(LOWORD(wparam)), int(HIWORD(wparam)));
  if (message == WM_TIMER && wparam == busy_timer_id) {
    ++busy_ticks;
    return 0;
  }
  // The value box draws on the window's own background, as the screens'
  // edit boxes do.
  if ((message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) &&
      GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == shown_value_id)
    return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// Gives each test a fresh top window with a push button, an edit and a read-only value box,
// already visible on the X display. Tests act through `x` as the user would, and then run messages
// until the platform side shows the effect.
class X11Presenter : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here still runs TearDown, where `top` is then null and IsWindow turns it away.
    if (!x.ok()) GTEST_SKIP() << "no X display with XTest";
    std::string error;
    ASSERT_TRUE(host_display_open("", &error)) << error;
    commands.clear();
    // Keys or buttons left down by an earlier test must not leak into this one.
    plat_reset_input_state();
    WNDCLASSW wc{};
    wc.lpfnWndProc = test_window_proc;
    // By the Win32 convention a class brush may be a system colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = u"X11TestWindow";
    RegisterClassW(&wc);
    top = CreateWindowExW(0, u"X11TestWindow", u"Shown on X", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 320, 200,
                          nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top);
    button = CreateWindowExW(0, u"Button", u"Press me", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 120, 30, top,
                             reinterpret_cast<HMENU>(button_id), nullptr, nullptr);
    edit = CreateWindowExW(WS_EX_CLIENTEDGE, u"Edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 20, 70, 200, 24, top,
                           reinterpret_cast<HMENU>(edit_id), nullptr, nullptr);
    // Being read-only, this edit asks its parent for colours with WM_CTLCOLORSTATIC; the window
    // procedure answers with a hollow brush, so the parent's background shows through.
    shown_value = CreateWindowExW(WS_EX_TRANSPARENT, u"Edit", u"1,024.00", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY,
                                  160, 20, 100, 22, top, reinterpret_cast<HMENU>(shown_value_id), nullptr, nullptr);
    // The X window appears only once messages run, so the tests' clicks would have no target
    // before this wait ends.
    ASSERT_TRUE(run_until([&] { return shown(top); }));
  }
  void TearDown() override {
    // The window may be gone already, as after the test that closes it through X.
    if (IsWindow(top)) DestroyWindow(top);
    host_display_close();
  }

  // Needs both sides to agree: the presenter has an X window for `h`, and the server lists a
  // mapped window with the title of `top`. The title is fixed, so this suits the top window only.
  bool shown(HWND h) {
    x11_presenter* p = host_display_presenter();
    return p && p->x_window(h) != 0 && x.find_titled("Shown on X") != 0;
  }
  // In screen coordinates, which serve for X as well because the X window lies at the platform
  // window's place. The top window at 100,80 sized 320 by 200 has its centre at 260,180.
  POINT centre_of(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // BN_CLICKED is 0, the same as a menu command's high word, so it is the id that tells a button
  // from a menu item.
  bool clicked(int id) {
    for (auto& c : commands)
      if (c.first == id && c.second == BN_CLICKED) return true;
    return false;
  }
  // The X window's pixels equal the platform's picture of the window.
  bool x_shows_window(HWND h, int* differing) {
    RECT r;
    GetWindowRect(h, &r);
    const int w = r.right - r.left, ht = r.bottom - r.top;
    // X is read before the platform's picture is made, since making the picture repaints the
    // window and could hide a stale display.
    std::vector<uint32_t> shown_pixels = x.pixels(host_display_presenter()->x_window(h), w, ht);
    cairo_surface_t* image = plat_window_image(h);
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    // The stride is in bytes and may be more than four times the width, so rows are found through
    // it and not by counting pixels.
    const int stride = cairo_image_surface_get_stride(image);
    *differing = shown_pixels.empty() ? w * ht : 0;
    // An unreadable X window counts as different everywhere, 64000 pixels for 320 by 200, so a
    // failed read cannot pass as a match.
    for (int y = 0; y < ht && !shown_pixels.empty(); ++y)
      for (int xx = 0; xx < w; ++xx)
        if ((reinterpret_cast<const uint32_t*>(data + y * stride)[xx] & 0xFFFFFF) != shown_pixels[size_t(y * w + xx)])
          ++*differing;
    cairo_surface_destroy(image);
    return *differing == 0;
  }

  // One line to the display for the whole program: a server left without
  // clients resets itself, and refuses connections while it does.
  static x11_display& shared() {
    // Created at the first use and never deleted, so the connection lasts as long as the process.
    static x11_display* d = new x11_display;
    return *d;
  }
  // Initialised when the fixture is built, so the tests' connection is there before SetUp opens
  // the presenter's.
  x11_display& x = shared();
  // The X window's pixels as they are, and a fresh full paint of the
  // platform window (which repaints it: compare once, after reading X).
  std::vector<uint32_t> x_pixels(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return x.pixels(host_display_presenter()->x_window(h), r.right - r.left, r.bottom - r.top);
  }
  static std::vector<uint32_t> full_paint(HWND h) {
    cairo_surface_t* image = plat_window_image(h);
    std::vector<uint32_t> out = surface_rgb(image);
    cairo_surface_destroy(image);
    return out;
  }
  HWND top = nullptr, button = nullptr, edit = nullptr, shown_value = nullptr;
};

TEST_F(X11Presenter, TheXWindowShowsThePlatformWindowsPixelsAtItsPlace) {
  int differing = -1;
  EXPECT_TRUE(run_until([&] { return x_shows_window(top, &differing); })) << differing << " pixels differ";
  RECT platform, shown_rect;
  GetWindowRect(top, &platform);
  ASSERT_TRUE(x.geometry(host_display_presenter()->x_window(top), &shown_rect));
  EXPECT_EQ(shown_rect.left, platform.left);
  EXPECT_EQ(shown_rect.top, platform.top);
  EXPECT_EQ(shown_rect.right, platform.right);
  EXPECT_EQ(shown_rect.bottom, platform.bottom);
  // A change drawn later reaches the display too.
  SetWindowTextW(button, u"Changed");
  // This only marks the button for painting; the paint and the copy to X happen while run_until
  // handles messages.
  InvalidateRect(button, nullptr, TRUE);
  EXPECT_TRUE(run_until([&] { return x_shows_window(top, &differing); })) << differing << " pixels differ";
}

// A value box that draws on its parent's background changes its value
// while the window is shown (as during a run: redrawn at once, then shown
// by the presenter's copy of what was painted): the display shows the new
// value alone, pixel for pixel a full paint of the window, not the new
// text over the old.
TEST_F(X11Presenter, AChangedValueBoxOnTheDisplayLooksAsAFullPaint) {
  int differing = -1;
  ASSERT_TRUE(run_until([&] { return x_shows_window(top, &differing); })) << differing << " pixels differ";
  // The picture before the change lets the wait below tell a new picture from one the display has
  // not updated yet.
  std::vector<uint32_t> before = x_pixels(top);
  // The long value comes first and the short one second, so remains of the longer text would show
  // beside the shorter.
  for (const char16_t* value : {u"88,888.88", u"-7.50"}) {
    SetWindowTextW(shown_value, value);
    RedrawWindow(shown_value, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    // Until the display has taken the change and holds still.
    std::vector<uint32_t> shown_pixels, last;
    run_until([&] {
      shown_pixels = x_pixels(top);
      // Three things must hold: the read worked, the picture is no longer the old one, and two
      // polls in a row gave the same. The result of run_until is not used, because the comparison
      // below decides the test.
      const bool still = !shown_pixels.empty() && shown_pixels != before && shown_pixels == last;
      last = shown_pixels;
      return still;
    });
    // Taken after the last X read, because the full paint repaints the window and would mend the
    // very fault looked for.
    const std::vector<uint32_t> fresh = full_paint(top);
    ASSERT_EQ(shown_pixels.size(), fresh.size());
    int unlike = 0;
    for (size_t i = 0; i < fresh.size(); ++i) unlike += shown_pixels[i] != fresh[i];
    EXPECT_EQ(unlike, 0) << "after showing " << std::string(value, value + std::char_traits<char16_t>::length(value));
    // The next value is then waited for against the picture now expected on the display.
    before = fresh;
  }
}

TEST_F(X11Presenter, AClickThroughXPressesAPushButton) {
  x.click(centre_of(button));
  EXPECT_TRUE(run_until([&] { return clicked(button_id); }));
}

TEST_F(X11Presenter, TypingThroughXFillsTheEditWithTheFocus) {
  SetFocus(edit);
  // When the X focus follows the pointer, keys go to the window under it, so the pointer is put
  // inside first.
  x.move_to(centre_of(edit));
  // Covers a capital, a space, a plain digit and a shifted symbol: 'H' goes out as shift and h,
  // '!' as shift and 1.
  x.type("Hi 5!");
  std::u16string text;
  EXPECT_TRUE(run_until([&] {
    char16_t buffer[64] = {};
    GetWindowTextW(edit, buffer, 64);
    text = buffer;
    return text == u"Hi 5!";
  })) << std::string(text.begin(), text.end());
}

TEST_F(X11Presenter, DraggingTheCaptionMovesThePlatformWindowAndTheXWindow) {
  RECT before;
  GetWindowRect(top, &before);
  // A point 60 pixels in from the left, past the top frame and halfway down the caption.
  const POINT grip{before.left + 60, before.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2};
  // Makes sure the press will land on the caption; elsewhere the drag would size the window or do
  // nothing.
  ASSERT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), HTCAPTION);
  x.move_to(grip);
  x.button(1, true);
  // Four steps of 10,6 add up to the 40,24 expected below.
  for (int step = 1; step <= 4; ++step) x.move_to(POINT{grip.x + 10 * step, grip.y + 6 * step});
  x.button(1, false);
  RECT after{}, shown_rect{};
  EXPECT_TRUE(run_until([&] {
    // Waits for the platform window and the X window together, since the one may move before the
    // other.
    GetWindowRect(top, &after);
    return after.left == before.left + 40 && after.top == before.top + 24 &&
           x.geometry(host_display_presenter()->x_window(top), &shown_rect) && shown_rect.left == after.left &&
           shown_rect.top == after.top;
  })) << "platform at " << after.left << "," << after.top << "; X at " << shown_rect.left << "," << shown_rect.top;
  // A move must leave the width alone.
  EXPECT_EQ(after.right - after.left, before.right - before.left);
}

TEST_F(X11Presenter, DraggingABorderSizesThePlatformWindowAndTheXWindow) {
  struct size_case {
    const char* what;
    LRESULT hit;
    POINT by;
    RECT change;  // added to each edge
  };
  // The second case starts from the window the first one left: the width goes from 320 to 350 and
  // then, with the left edge pulled out by 25, to 375. The right edge stays in place in the second
  // case.
  const size_case cases[] = {
      {"bottom-right corner", HTBOTTOMRIGHT, {30, 20}, {0, 0, 30, 20}},
      {"left border", HTLEFT, {-25, 0}, {-25, 0, 0, 0}},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.what);
    RECT before;
    GetWindowRect(top, &before);
    // The right and bottom of a RECT lie just outside the window, so 2 less is the last pixel but
    // one; the left grip is one pixel inside.
    const POINT grip = c.hit == HTLEFT ? POINT{before.left + 1, (before.top + before.bottom) / 2}
                                       : POINT{before.right - 2, before.bottom - 2};
    ASSERT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(grip.x, grip.y)), c.hit);
    x.move_to(grip);
    x.button(1, true);
    // Multiplying before dividing makes the last step exact: 20 goes 6, 13, 20, and -25 goes -8,
    // -16, -25.
    for (int step = 1; step <= 3; ++step) x.move_to(POINT{grip.x + c.by.x * step / 3, grip.y + c.by.y * step / 3});
    x.button(1, false);
    const RECT want{before.left + c.change.left, before.top + c.change.top, before.right + c.change.right,
                    before.bottom + c.change.bottom};
    RECT after{}, shown_rect{};
    EXPECT_TRUE(run_until([&] {
      GetWindowRect(top, &after);
      return EqualRect(&after, &want) && x.geometry(host_display_presenter()->x_window(top), &shown_rect) &&
             EqualRect(&shown_rect, &want);
    })) << "platform " << after.left << "," << after.top << "-" << after.right << "," << after.bottom << "; X "
        << shown_rect.left << "," << shown_rect.top << "-" << shown_rect.right << "," << shown_rect.bottom;
    // The new size must also be filled with the right picture, not just the X window stretched.
    int differing = -1;
    EXPECT_TRUE(run_until([&] { return x_shows_window(top, &differing); })) << differing << " pixels differ";
  }
}

TEST_F(X11Presenter, TheWindowManagersCloseClosesTheWindow) {
  x.close_window(host_display_presenter()->x_window(top));
  // The platform window goes first, and the X window must follow it.
  EXPECT_TRUE(run_until([&] { return !IsWindow(top); }));
  EXPECT_TRUE(run_until([&] { return x.find_titled("Shown on X") == 0; }));
}

// Moves 5 ms at every reading: a timer of the shortest period (10 ms) is
// due again whenever the loop looks, as when a window's timer work takes
// longer than its period.
struct racing_clock : plat_clock {
  uint64_t now = 0;
  // Starting from 0 the readings are 5, 10, 15, so two readings already use up a period of 10 ms.
  uint64_t now_ms() override { return now += 5; }
  // Sleeping only moves the clock on and returns at once.
  void sleep_ms(uint64_t ms) override { now += ms; }
};

// While a timer is always due, what the window draws still reaches the
// display and a click through X still reaches the window: the timer comes
// after them, not before.
TEST_F(X11Presenter, AWindowWhoseTimerIsAlwaysDueStillShowsAndHearsTheUser) {
  racing_clock clock;
  plat_set_clock(&clock);
  busy_ticks = 0;
  SetTimer(top, busy_timer_id, 10, nullptr);
  // Shows that the timer really is firing before anything is drawn or clicked.
  ASSERT_TRUE(run_until([] { return busy_ticks >= 3; }));
  SetWindowTextW(button, u"Changed");
  InvalidateRect(button, nullptr, TRUE);
  int differing = -1;
  // run_until measures its limit with the standard steady clock, so the racing clock does not
  // shorten the wait.
  EXPECT_TRUE(run_until([&] { return x_shows_window(top, &differing); })) << differing << " pixels differ";
  x.click(centre_of(button));
  EXPECT_TRUE(run_until([&] { return clicked(button_id); }));
  KillTimer(top, busy_timer_id);
  // The platform has been using a local object of this test, which must not stay in use after the
  // return.
  plat_set_clock(nullptr);
  // More ticks than the first three show that the timer kept running while the paint and the click
  // got through.
  EXPECT_GT(busy_ticks, 3);
}

// Polls until `found` holds, at most 20 s (for the user's thread, which
// waits for what the GUI thread shows).
bool eventually(const std::function<bool()>& found) {
  // Sleeps without running messages, so it belongs on a thread other than the GUI one; on that
  // thread nothing it waits for could happen.
  for (int i = 0; i < 1000; ++i) {
    if (found()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST_F(X11Presenter, APopupMenuOpensOnTheDisplayAndAClickSendsItsCommand) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 201, u"First");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, 202, u"Second\tCtrl+S");
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 203, u"Third");
  bool seen = false;
  // The user, on a thread of their own: waits for the menu on the display
  // and clicks its second command (under the separator).
  std::thread user([&] {
    HWND shown = nullptr;
    RECT r{};
    seen = eventually([&] {
      // "#32768" is the Win32 class name of popup menus. Finding the window is not enough: an X
      // window with exactly its rectangle must be mapped too before the click is sent.
      shown = FindWindowW(u"#32768", nullptr);
      return shown && GetWindowRect(shown, &r) && x.find_at(r) != 0;
    });
    if (!seen) return;
    const int row = 20, border = 3, separator = 9;
    // The offset from the menu's top is 3 + 20 + 9 + 10 = 42, the middle of the row below the
    // separator.
    x.click(POINT{r.left + 40, r.top + border + row + separator + row / 2});
  });
  const POINT at = centre_of(button);
  // Does not return until the menu closes, which is why the user's part runs on a second thread.
  EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, at.x, at.y, 0, top, nullptr));
  user.join();
  EXPECT_TRUE(seen) << "no menu window on the display";
  // The command may still be waiting in the queue after the menu has closed, so messages are run
  // until it arrives.
  EXPECT_TRUE(run_until([&] {
    for (auto& c : commands)
      if (c.first == 202 && c.second == 0) return true;
    return false;
  }));
  EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);  // closed after the choice
  DestroyMenu(menu);
}

TEST_F(X11Presenter, APressOutsideAnOpenMenuClosesItAndStillReachesWhatItWasOn) {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 201, u"First");
  struct outside_case {
    const char* what;
    bool on_button;  // else the bare screen, outside every window of ours
  };
  const outside_case cases[] = {{"on the window's push button", true}, {"on the bare screen", false}};
  for (const outside_case& c : cases) {
    SCOPED_TRACE(c.what);
    commands.clear();
    // The fixed point lies well away from the window, which covers 100 to 420 across and 80 to 280
    // down. The display must be larger than 1200 by 980 for it to be on the screen.
    const POINT target = c.on_button ? centre_of(button) : POINT{1200, 980};
    bool seen = false, closed = false;
    std::thread user([&] {
      seen = eventually([&] {
        HWND shown = FindWindowW(u"#32768", nullptr);
        RECT r{};
        return shown && GetWindowRect(shown, &r) && x.find_at(r) != 0;
      });
      if (seen) x.click(target);
      closed = eventually([&] { return FindWindowW(u"#32768", nullptr) == nullptr; });
      if (!closed) {  // not to hang: Esc closes it
        x.key(0xFF1B, true);
        x.key(0xFF1B, false);
      }
    });
    RECT r;
    GetWindowRect(top, &r);
    // The menu opens 180 pixels from the window's left edge, while the button ends 140 into the
    // client area, so the menu does not cover the point to be clicked.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_LEFTALIGN, r.left + 180, r.top + 40, 0, top, nullptr));
    user.join();
    EXPECT_TRUE(seen) << "no menu on the display";
    EXPECT_TRUE(closed) << "the press did not close the menu";
    if (c.on_button) {
      EXPECT_TRUE(run_until([&] { return clicked(button_id); })) << "the click was lost";
    }
    // The condition never holds, so this just runs messages for 100 ms and lets a wrongly sent
    // command show up.
    run_until([] { return false; }, 100);
    for (auto& cmd : commands) EXPECT_NE(cmd.first, 201) << "the menu's command was sent";
  }
  DestroyMenu(menu);
}

TEST_F(X11Presenter, AMenuBarOnTheDisplayOpensItsMenuAndAClickSendsTheCommand) {
  HMENU bar = CreateMenu(), file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 301, u"&Open");
  AppendMenuW(file, MF_STRING, 302, u"&Save");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  AppendMenuW(bar, MF_STRING, 303, u"&Help");
  ASSERT_TRUE(SetMenu(top, bar));
  // Moves and sizes nothing; the frame-changed flag has the window work out its borders again, now
  // with room for the menu bar.
  SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  int differing = -1;
  ASSERT_TRUE(run_until([&] { return x_shows_window(top, &differing); })) << differing << " pixels differ";
  POINT client{0, 0};
  ClientToScreen(top, &client);
  // The bar sits directly above the client area, so half a menu height up from the client's corner
  // is its middle; 12 pixels to the right falls on "File".
  const POINT on_file{client.x + 12, client.y - GetSystemMetrics(SM_CYMENU) / 2};
  ASSERT_EQ(SendMessageW(top, WM_NCHITTEST, 0, MAKELPARAM(on_file.x, on_file.y)), HTMENU);
  bool seen = false;
  // The menu opens only while the GUI thread runs messages, so the clicks come from a second
  // thread and the main one stays in run_until.
  std::thread user([&] {
    x.click(on_file);
    HWND shown = nullptr;
    RECT r{};
    seen = eventually([&] {
      shown = FindWindowW(u"#32768", nullptr);
      return shown && GetWindowRect(shown, &r) && x.find_at(r) != 0;
    });
    // 3 of border, 20 for the first row and 10 for half of the second make 33; this menu has no
    // separator.
    if (seen) x.click(POINT{r.left + 30, r.top + 3 + 20 + 10});  // "Save"
  });
  EXPECT_TRUE(run_until([&] {
    for (auto& c : commands)
      if (c.first == 302) return true;
    return false;
  }));
  // Joined before `seen` is read, and before the locals that the thread holds by reference go
  // away.
  user.join();
  EXPECT_TRUE(seen) << "no menu under the bar";
  // Taken off the window first, since destroying a window destroys its menu too. DestroyMenu also
  // frees the popups attached to the bar, so `file` needs no call of its own.
  SetMenu(top, nullptr);
  DestroyMenu(bar);
}

TEST_F(X11Presenter, TheMenuBarWorksFromTheKeyboard) {
  HMENU bar = CreateMenu(), file = CreatePopupMenu(), edit = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 301, u"&Open");
  AppendMenuW(file, MF_STRING, 302, u"&Save");
  AppendMenuW(edit, MF_STRING, 311, u"&Copy");
  AppendMenuW(edit, MF_STRING, 312, u"&Paste");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
  AppendMenuW(bar, MF_STRING, 303, u"&Help");
  ASSERT_TRUE(SetMenu(top, bar));
  // The keys should reach the top window itself and not be typed into the edit box.
  SetFocus(top);
  // X key symbols by name; "Alt+x" holds Alt over x.
  const std::pair<const char*, uint32_t> names[] = {{"Alt", 0xFFE9},  {"F10", 0xFFC7},    {"Return", 0xFF0D},
                                                     {"Escape", 0xFF1B}, {"Left", 0xFF51},  {"Up", 0xFF52},
                                                     {"Right", 0xFF53}, {"Down", 0xFF54}};
  // A name that is not in the table is taken by its first character, so letters must be lower
  // case: key() finds only the unshifted symbol.
  auto keysym = [&](const std::string& name) -> uint32_t {
    for (auto& [n, sym] : names)
      if (name == n) return sym;
    return uint32_t(uint8_t(name[0]));  // a letter
  };
  struct key_case {
    const char* what;
    std::vector<std::string> keys;
    int command;
  };
  // In the last case Alt+h sends Help's command after both Escapes; as exactly one command is
  // accepted, this also shows that the Escapes chose nothing.
  const key_case cases[] = {
      {"Alt selects the bar, Enter opens File, Down and Enter choose Save", {"Alt", "Return", "Down", "Return"}, 302},
      {"F10, Right to Edit, Down opens it at Copy", {"F10", "Right", "Down", "Return"}, 311},
      {"Alt and a mnemonic open File, a mnemonic in it chooses Save", {"Alt+f", "s"}, 302},
      {"Left from Edit's menu opens File's at Open", {"Alt+e", "Left", "Return"}, 301},
      {"Right past the last item of Edit wraps to Help", {"Alt+e", "Down", "Right", "Return"}, 303},
      {"Up moves from the first item to the last", {"Alt+e", "Up", "Return"}, 312},
      {"Esc closes the menu, Esc leaves the bar, nothing chosen", {"Alt+f", "Escape", "Escape", "Alt+h"}, 303},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    commands.clear();
    for (const std::string& k : c.keys) {
      // Tests for the prefix, so the plain "Alt" is pressed and released as a key of its own,
      // while "Alt+f" gives 'f' with Alt held down around it.
      const bool alt = k.rfind("Alt+", 0) == 0;
      if (alt) x.key(0xFFE9, true);
      const uint32_t sym = keysym(alt ? k.substr(4) : k);
      x.key(sym, true);
      x.key(sym, false);
      if (alt) x.key(0xFFE9, false);
    }
    // All keys of the case have been sent by now and wait as input, so no second thread is needed
    // here.
    EXPECT_TRUE(run_until([&] { return !commands.empty(); }));
    run_until([] { return false; }, 100);  // nothing else follows
    // An assertion that stops the test, because the next line reads the first entry.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, c.command);
    EXPECT_EQ(FindWindowW(u"#32768", nullptr), nullptr);
  }
  SetMenu(top, nullptr);
  DestroyMenu(bar);
}

TEST_F(X11Presenter, TheFileOpenDialogOnTheDisplayTakesATypedPath) {
  delvo_test::temp_dir dir;
  // The file has to exist, as OFN_FILEMUSTEXIST makes the dialog refuse a path that does not.
  dir.write("Data-1.txt", "1,2,3\n");
  const std::string path = dir.file("Data-1.txt");
  bool seen = false;
  std::thread user([&] {
    seen = eventually([&] { return x.find_titled("Open Data") != 0; });
    // type() turns the newline into Return, which accepts the dialog.
    if (seen) x.type(path + "\n");
  });
  // Starts empty, so no file name is proposed ahead of the typed one; the chosen path comes back
  // in it.
  char16_t buffer[512] = {};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = top;
  // Pairs of label and pattern, each ended by a zero. The list needs one more zero at the end,
  // which the literal's own terminator supplies.
  ofn.lpstrFilter = u"Text files (*.txt)\0*.txt\0All files\0*.*\0";
  ofn.lpstrFile = buffer;
  ofn.nMaxFile = 512;
  ofn.lpstrTitle = u"Open Data";
  ofn.Flags = OFN_FILEMUSTEXIST;
  // Blocks until the dialog closes, so the typing comes from the user thread.
  const BOOL chosen = GetOpenFileNameW(&ofn);
  user.join();
  EXPECT_TRUE(seen) << "no dialog on the display";
  EXPECT_TRUE(chosen);
  EXPECT_EQ(plat_utf16_to_utf8(buffer), path);
}

}  // namespace
