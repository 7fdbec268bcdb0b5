// Mouse and keys on scroll bars against the WM_xSCROLL messages they send:
// arrows, shaft and thumb of a control (told to its parent), the repeat on
// the layer's clock, and a window's own bar (told to the window itself).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "tests/support/platform_scope.h"

using namespace window_test;

namespace {

// "LINEDOWN", "THUMBTRACK 46", ... for each WM_xSCROLL the parent received.
std::string describe(WPARAM wparam) {
  // Indexed by the SB_ code itself, so the order must follow the values from SB_LINEUP = 0 to
  // SB_ENDSCROLL = 8. A code outside the table is written as its number.
  static const char* const codes[] = {"LINEUP",     "LINEDOWN", "PAGEUP", "PAGEDOWN", "THUMBPOSITION",
                                      "THUMBTRACK", "TOP",      "BOTTOM", "ENDSCROLL"};
  WORD code = LOWORD(wparam);
  std::string s = code < 9 ? codes[code] : std::to_string(code);
  // Only the two thumb codes carry a position. HIWORD reads it as unsigned, so it shows as
  // 0..65535.
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) s += " " + std::to_string(HIWORD(wparam));
  return s;
}

// Puts one vertical bar with range 0..100 and page 10 into a parent, and records each scroll
// message the parent receives. sent_ and sources_ grow together, one entry per message. The parent
// leaves the position alone unless apply_ is set, so by default the thumb stays where the test put
// it.
class scroll_input : public fixture {
 protected:
  HWND parent_ = nullptr;
  HWND bar_ = nullptr;
  std::vector<std::string> sent_;
  std::vector<HWND> sources_;
  bool apply_ = false;  // the parent moves the position as an application would

  void SetUp() override {
    fixture::SetUp();
    parent_ = make("parent", WS_POPUP | WS_VISIBLE, RECT{100, 100, 400, 400});
    // Vertical, at (10, 10) in the parent: arrows 16 each, shaft 16..184.
    bar_ = CreateWindowExW(0, u"ScrollBar", nullptr, WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 16, 200, parent_,
                           reinterpret_cast<HMENU>(intptr_t(844)), nullptr, nullptr);
    names()[bar_] = "bar";
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 10, 0, 0};
    SetScrollInfo(bar_, SB_CTL, &si, TRUE);
    hook() = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if ((m == WM_VSCROLL || m == WM_HSCROLL) && h == parent_) {
        sent_.push_back(describe(w));
        sources_.push_back(reinterpret_cast<HWND>(l));
        // The position changes while the bar is still inside its send, so the next timer tick
        // already finds the thumb in its new place.
        if (apply_) step(LOWORD(w), HIWORD(w));
        return 0;
      }
      return std::nullopt;
    };
    pump_until_idle();
  }

  // Plays the part of the application. It does not check the ends itself: SetScrollPos clamps,
  // here to 0..91. SB_THUMBPOSITION and SB_ENDSCROLL match no case and set the present position
  // again.
  void step(WORD code, WORD thumb) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(bar_, SB_CTL, &si);
    int pos = si.nPos;
    switch (code) {
      case SB_LINEUP:
        pos -= 1;
        break;
      case SB_LINEDOWN:
        pos += 1;
        break;
      case SB_PAGEUP:
        pos -= int(si.nPage);
        break;
      case SB_PAGEDOWN:
        pos += int(si.nPage);
        break;
      case SB_THUMBTRACK:
        pos = thumb;
        break;
    }
    SetScrollPos(bar_, SB_CTL, pos, TRUE);
  }

  // A point of the bar in screen coordinates (x, y in the bar's client area).
  POINT at(int x, int y) { return POINT{100 + 10 + x, 100 + 10 + y}; }
  // Like move and release, injects the input and then empties the queue, so the messages it causes
  // are recorded before the next line of a test runs.
  void press(POINT p) {
    plat_inject_mouse_button(plat_mouse_button::left, true, p);
    pump_until_idle();
  }
  void move(POINT p) {
    plat_inject_mouse_move(p);
    pump_until_idle();
  }
  void release(POINT p) {
    plat_inject_mouse_button(plat_mouse_button::left, false, p);
    pump_until_idle();
  }
};

// One press and release with the complete list of messages expected, in order. An up point at
// another height makes it a drag.
struct click_case {
  const char* name;
  POINT down;  // bar client coordinates
  POINT up;
  std::vector<std::string> want;
};

TEST_F(scroll_input, presses_on_each_part_send_their_codes_to_the_parent) {
  // Thumb: 168 * 10 / 101 = 16 pixels, at 16..32 for position 0; dragging
  // it 76 pixels (half the free shaft) stands for position 46 of 0..91.
  const click_case cases[] = {
      {"up arrow", {8, 4}, {8, 4}, {"LINEUP", "ENDSCROLL"}},
      {"down arrow", {8, 195}, {8, 195}, {"LINEDOWN", "ENDSCROLL"}},
      {"shaft below the thumb", {8, 100}, {8, 100}, {"PAGEDOWN", "ENDSCROLL"}},
      {"thumb pressed and released in place", {8, 24}, {8, 24}, {"THUMBPOSITION 0", "ENDSCROLL"}},
      {"thumb dragged", {8, 24}, {8, 100}, {"THUMBTRACK 46", "THUMBPOSITION 46", "ENDSCROLL"}},
      {"thumb dragged past the end", {8, 24}, {8, 400}, {"THUMBTRACK 91", "THUMBPOSITION 91", "ENDSCROLL"}},
  };
  // The cases can share one bar because the parent does not apply the codes: the position is 0 at
  // the start of each, and the thumb lies at 16..32.
  for (const click_case& c : cases) {
    sent_.clear();
    sources_.clear();
    press(at(c.down.x, c.down.y));
    // Without a move there is no new position, so a thumb pressed in place sends SB_THUMBPOSITION
    // but no SB_THUMBTRACK.
    if (c.up.y != c.down.y) move(at(c.up.x, c.up.y));
    release(at(c.up.x, c.up.y));
    EXPECT_EQ(sent_, c.want) << c.name;
    for (HWND s : sources_) EXPECT_EQ(s, bar_) << c.name << ": lParam is the control";
    EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 0) << c.name << ": the control never moves itself";
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
  }
}

TEST_F(scroll_input, shaft_above_thumb_pages_up) {
  // At position 80 the thumb starts near 16 + 152 * 80 / 91 = 149, which leaves y = 20 in the
  // shaft between the upper arrow and the thumb.
  SetScrollPos(bar_, SB_CTL, 80, TRUE);
  press(at(8, 20));
  release(at(8, 20));
  EXPECT_EQ(sent_, (std::vector<std::string>{"PAGEUP", "ENDSCROLL"}));
}

TEST_F(scroll_input, thumb_track_carries_16_bits_and_trackpos_32) {
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 100000, 0, 0, 0};
  SetScrollInfo(bar_, SB_CTL, &si, TRUE);
  std::vector<int> track_positions;
  auto base = hook();
  // Wraps the fixture's hook to read SIF_TRACKPOS during the message itself. The bar stores the
  // drag position before it sends SB_THUMBTRACK and drops it at the release, so reading after the
  // drag would be too late. The call to base keeps sent_ filled.
  hook() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == WM_VSCROLL && LOWORD(w) == SB_THUMBTRACK) {
      SCROLLINFO t{sizeof t, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(bar_, SB_CTL, &t);
      track_positions.push_back(t.nTrackPos);
    }
    return base(h, m, w, l);
  };
  // Without a page the thumb is the system's 16 pixels, at 16..32.
  press(at(8, 24));
  // The point lies below the 200-pixel bar, so the position is held at the maximum. The message
  // can carry only 100000 - 65536 = 34464 of it, while nTrackPos gives the full value.
  move(at(8, 300));
  release(at(8, 300));
  EXPECT_EQ(sent_, (std::vector<std::string>{"THUMBTRACK 34464", "THUMBPOSITION 34464", "ENDSCROLL"}))
      << "100000 cut to 16 bits";
  EXPECT_EQ(track_positions, std::vector<int>{100000});
}

TEST_F(scroll_input, held_arrow_repeats_on_the_clock) {
  // Must stand before the press, so that the repeat timer is set on the clock the test moves by
  // hand.
  delvo_test::scoped_manual_clock clock;
  struct stage {
    const char* name;
    uint64_t advance_ms;
    std::vector<std::string> want_new;
  };
  press(at(8, 195));
  EXPECT_EQ(sent_, std::vector<std::string>{"LINEDOWN"}) << "at once";
  // The steps add up from the press: nothing at 199 ms, the first repeat at 200, nothing at 249,
  // then repeats at 250 and 300.
  const stage stages[] = {
      {"before the delay", 199, {}},         {"the delay", 1, {"LINEDOWN"}},  {"not yet the next", 49, {}},
      {"then every 50 ms", 1, {"LINEDOWN"}}, {"and again", 50, {"LINEDOWN"}},
  };
  for (const stage& s : stages) {
    sent_.clear();
    advance(s.advance_ms);
    EXPECT_EQ(sent_, s.want_new) << s.name;
  }
  // Moved off the arrow: no repeat; back on it: repeats again.
  sent_.clear();
  // The timer goes on running while the mouse is away and merely sends nothing. Once the mouse is
  // back, the next tick is therefore at most 50 ms off, with no new 200 ms delay.
  move(at(8, 100));
  advance(100);
  EXPECT_TRUE(sent_.empty());
  move(at(8, 195));
  advance(50);
  EXPECT_EQ(sent_, std::vector<std::string>{"LINEDOWN"});
  sent_.clear();
  release(at(8, 195));
  advance(500);
  EXPECT_EQ(sent_, std::vector<std::string>{"ENDSCROLL"}) << "nothing after the release";
}

TEST_F(scroll_input, held_shaft_stops_when_the_thumb_reaches_the_mouse) {
  delvo_test::scoped_manual_clock clock;
  // The thumb has to move for this test; with a fixed position the shaft would repeat for as long
  // as the button is held.
  apply_ = true;
  // Position p puts the 16-pixel thumb at 16 + 152 * p / 91: at 10 it
  // lies at 33..49 (the mouse at 60 is below it), at 20 at 49..65 (under it).
  press(at(8, 60));
  // The press moves the position to 10 and the tick at 200 ms to 20. At 250 ms the mouse is over
  // the thumb and the sending stops. Without that, the ticks from 200 to 1000 ms would add 17
  // codes to the first.
  advance(1000);
  release(at(8, 60));
  std::vector<std::string> want{"PAGEDOWN", "PAGEDOWN", "ENDSCROLL"};
  EXPECT_EQ(sent_, want);
  EXPECT_EQ(GetScrollPos(bar_, SB_CTL), 20);
}

TEST_F(scroll_input, disabled_arrow_and_disabled_control_ignore_presses) {
  // A press on a disabled arrow is dropped before any capture is taken, so its release sends
  // nothing either, not even SB_ENDSCROLL.
  EnableScrollBar(bar_, SB_CTL, ESB_DISABLE_DOWN);
  press(at(8, 195));
  release(at(8, 195));
  EXPECT_TRUE(sent_.empty());
  // The arrow is enabled again so that the second half depends on the disabled control alone.
  EnableScrollBar(bar_, SB_CTL, ESB_ENABLE_BOTH);
  EnableWindow(bar_, FALSE);
  press(at(8, 195));
  release(at(8, 195));
  EXPECT_TRUE(sent_.empty());
}

TEST_F(scroll_input, keys_on_the_focused_control) {
  struct key_case {
    UINT vk;
    const char* want;
  };
  // Left and right are expected to work on this vertical bar too, with the same codes as up and
  // down.
  const key_case keys[] = {{VK_UP, "LINEUP"},    {VK_LEFT, "LINEUP"},   {VK_DOWN, "LINEDOWN"}, {VK_RIGHT, "LINEDOWN"},
                           {VK_PRIOR, "PAGEUP"}, {VK_NEXT, "PAGEDOWN"}, {VK_HOME, "TOP"},      {VK_END, "BOTTOM"}};
  // Injected keys go to the focused window, so without this the bar would receive none.
  SetFocus(bar_);
  EXPECT_EQ(SendMessageW(bar_, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS);
  for (const key_case& k : keys) {
    sent_.clear();
    plat_inject_keypress(k.vk);
    pump_until_idle();
    EXPECT_EQ(sent_, (std::vector<std::string>{k.want, "ENDSCROLL"})) << k.want;
  }
}

TEST_F(scroll_input, window_bar_tells_the_window_itself) {
  HWND w = make("framed", WS_POPUP | WS_VISIBLE | WS_VSCROLL, RECT{500, 100, 700, 300});
  std::vector<std::string> got;
  std::vector<LPARAM> lparams;
  // Takes the place of the fixture's hook, so this test fills its own lists and sent_ stays empty.
  // It also keeps lParam, which must be 0 here: that is how a receiver tells a window's own bar
  // from a control.
  hook() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> {
    if (m == WM_VSCROLL && h == w) {
      got.push_back(describe(wp));
      lparams.push_back(lp);
      return 0;
    }
    return std::nullopt;
  };
  pump_until_idle();
  // The bar is the window's right 16 pixels: x 684..700, y 100..300.
  const click_case cases[] = {
      {"down arrow", {692, 295}, {692, 295}, {"LINEDOWN", "ENDSCROLL"}},
      {"up arrow", {692, 105}, {692, 105}, {"LINEUP", "ENDSCROLL"}},
      {"shaft", {692, 250}, {692, 250}, {"PAGEDOWN", "ENDSCROLL"}},
      {"thumb dragged", {692, 124}, {692, 400}, {"THUMBTRACK 100", "THUMBPOSITION 100", "ENDSCROLL"}},
  };
  // The points are already in screen coordinates and do not go through at(). The drag ends at 100,
  // not at 91 as for the control, because this bar keeps its initial range of 0..100 and has no
  // page to subtract.
  for (const click_case& c : cases) {
    got.clear();
    lparams.clear();
    press(c.down);
    if (c.up.y != c.down.y) move(c.up);
    release(c.up);
    EXPECT_EQ(got, c.want) << c.name;
    for (LPARAM lp : lparams) EXPECT_EQ(lp, 0) << c.name;
    // The capture was held by the hidden tracker window, not by w, and the release must give it up
    // as well.
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
  }
  // The window's own procedure still sees the press as a non-client message.
  EXPECT_FALSE(trace({WM_NCLBUTTONDOWN}).empty());
}

}  // namespace
