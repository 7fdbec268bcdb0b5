// The up-down control: a click on an arrow asks the parent, writes the
// buddy (whose EN_CHANGE follows) and reports the position; refusals, the
// default range, holding on the clock, the buddy's text read back, its
// arrow keys and its placement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/win32/updown.h"
#include "platform/window/input_injection.h"
#include "tests/support/platform_scope.h"

namespace {

// Drives a real up-down control and its edit buddy through injected clicks and sent messages, then
// checks the buddy's text, the position and what the parent heard. The fixture makes the parent
// and the edit; each test then calls make_spin with its styles before using spin_ or arrow. The
// parent's hook logs notifications to heard_ in order of arrival, and tests clear it after setup
// so that only the step under test is compared. Injected input takes effect once the queue is
// pumped, and time moves only through advance.
std::u16string text_of(HWND hwnd) {
  char16_t buffer[64] = {};
  GetWindowTextW(hwnd, buffer, 64);
  return buffer;
}

class UpDown : public window_test::fixture {
 protected:
  delvo_test::scoped_manual_clock clock_;
  HWND top_ = nullptr, edit_ = nullptr, spin_ = nullptr;
  std::vector<std::string> heard_;
  bool refuse_ = false;

  void SetUp() override {
    window_test::fixture::SetUp();
    top_ = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    edit_ = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, top_,
                            reinterpret_cast<HMENU>(intptr_t(7)), nullptr, nullptr);
    // Only UDN_DELTAPOS is answered here, where a nonzero result refuses the step. Returning
    // nullopt leaves the other messages to their usual handling.
    window_test::hook() = [this](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
      if (hwnd != top_) return std::nullopt;
      if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lparam)->code == UDN_DELTAPOS) {
        auto* n = reinterpret_cast<NMUPDOWN*>(lparam);
        heard_.push_back("delta " + std::to_string(n->iPos) + " " + std::to_string(n->iDelta));
        return refuse_ ? 1 : 0;
      }
      if (message == WM_COMMAND && HIWORD(wparam) == EN_CHANGE) {
        std::string t;
        for (char16_t c : text_of(HWND(lparam))) t.push_back(char(c));
        heard_.push_back("change " + t);
      }
      // The scroll message carries the position in its high word, and the cast to short restores
      // the sign of a negative one.
      if (message == WM_VSCROLL && HWND(lparam) == spin_)
        heard_.push_back((LOWORD(wparam) == SB_ENDSCROLL ? "end " : "pos ") + std::to_string(short(HIWORD(wparam))));
      return std::nullopt;
    };
  }
  void make_spin(DWORD style) {
    spin_ = CreateWindowExW(0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | style, 110, 10, 16, 20, top_,
                            reinterpret_cast<HMENU>(intptr_t(1)), nullptr, nullptr);
    ASSERT_NE(spin_, nullptr);
    SendMessageW(spin_, UDM_SETBUDDY, WPARAM(edit_), 0);
    pump_until_idle();
  }
  // The control is 16 by 20, so y 4 falls in the upper arrow and y 16 in the lower one. Injected
  // input takes screen coordinates, hence the conversion.
  POINT arrow(bool up) {
    POINT p{8, up ? 4 : 16};
    ClientToScreen(spin_, &p);
    return p;
  }
};

TEST_F(UpDown, ArrowWritesTheBuddyThenEnChangeAndHoldingRepeatsOnTheClock) {
  make_spin(UDS_SETBUDDYINT);
  SendMessageW(spin_, UDM_SETRANGE32, 0, 10);
  SendMessageW(spin_, UDM_SETPOS32, 0, 5);
  EXPECT_EQ(text_of(edit_), u"5");
  heard_.clear();
  plat_inject_mouse_button(plat_mouse_button::left, true, arrow(true));
  pump_until_idle();
  // The parent is asked first, with the old position 5 and the change of 1; the buddy changes
  // next, and the new position is reported last.
  EXPECT_EQ(heard_, (std::vector<std::string>{"delta 5 1", "change 6", "pos 6"}));
  // The first repeat comes 500 ms after the press: nothing at 499, a step to 7 one millisecond
  // later. The next follows after 100 ms.
  advance(499);
  EXPECT_EQ(text_of(edit_), u"6");
  advance(1);
  EXPECT_EQ(text_of(edit_), u"7");
  advance(100);
  EXPECT_EQ(text_of(edit_), u"8");
  heard_.clear();
  plat_inject_mouse_button(plat_mouse_button::left, false, arrow(true));
  pump_until_idle();
  // Releasing the button makes no further step, only the end message with the position reached.
  EXPECT_EQ(heard_, (std::vector<std::string>{"end 8"}));
  // The down arrow, and the top of the range holds.
  plat_inject_click(arrow(false));
  pump_until_idle();
  EXPECT_EQ(SendMessageW(spin_, UDM_GETPOS32, 0, 0), 7);
  SendMessageW(spin_, UDM_SETPOS32, 0, 10);
  plat_inject_click(arrow(true));
  pump_until_idle();
  EXPECT_EQ(text_of(edit_), u"10");
}

TEST_F(UpDown, ARefusedStepChangesNothing) {
  make_spin(UDS_SETBUDDYINT);
  // UDM_SETRANGE takes the maximum in the low word and the minimum in the high one, so this is 0
  // to 20.
  SendMessageW(spin_, UDM_SETRANGE, 0, MAKELPARAM(20, 0));
  SendMessageW(spin_, UDM_SETPOS, 0, 3);
  heard_.clear();
  refuse_ = true;
  plat_inject_click(arrow(true));
  pump_until_idle();
  // A refused step sends neither a change nor a position, but the release still sends the end
  // message with the old value.
  EXPECT_EQ(heard_, (std::vector<std::string>{"delta 3 1", "end 3"}));
  EXPECT_EQ(text_of(edit_), u"3");
}

TEST_F(UpDown, DefaultRangeRunsFromHundredToZero) {
  make_spin(0);
  // The low word is the maximum, 0, and the high word the minimum, 100. The range runs backwards,
  // so the up arrow lowers 50 to 49.
  EXPECT_EQ(DWORD(SendMessageW(spin_, UDM_GETRANGE, 0, 0)), DWORD(MAKELONG(0, 100)));
  SendMessageW(spin_, UDM_SETPOS, 0, 50);
  plat_inject_click(arrow(true));  // toward the maximum, 0
  pump_until_idle();
  EXPECT_EQ(LOWORD(SendMessageW(spin_, UDM_GETPOS, 0, 0)), 49);
  EXPECT_EQ(text_of(edit_), u"");  // no UDS_SETBUDDYINT: the buddy is left alone
}

TEST_F(UpDown, BuddyTextIsWrittenAndReadBack) {
  struct text_case {
    DWORD style;
    int base, pos;
    std::u16string text;
  };
  const text_case cases[] = {
      {UDS_SETBUDDYINT, 10, 1234567, u"1,234,567"}, {UDS_SETBUDDYINT | UDS_NOTHOUSANDS, 10, 1234567, u"1234567"},
      {UDS_SETBUDDYINT, 10, -4321, u"-4,321"},      {UDS_SETBUDDYINT, 10, 999, u"999"},
      {UDS_SETBUDDYINT, 16, 255, u"0x00FF"},
  };
  for (const text_case& c : cases) {
    SCOPED_TRACE(c.pos);
    // Each case needs its own styles, so the previous control is destroyed before a new one takes
    // over the same edit.
    if (spin_) DestroyWindow(spin_);
    make_spin(c.style);
    SendMessageW(spin_, UDM_SETBASE, c.base, 0);
    SendMessageW(spin_, UDM_SETRANGE32, WPARAM(-5000000), 5000000);
    SendMessageW(spin_, UDM_SETPOS32, 0, c.pos);
    EXPECT_EQ(text_of(edit_), c.text);
  }
  // What the user typed is read before a step; text that is no number in
  // the range reports an error and keeps the position.
  SendMessageW(spin_, UDM_SETBASE, 10, 0);
  SetWindowTextW(edit_, u"77");
  // The high word of UDM_GETPOS is nonzero on an error, so comparing the whole value checks both
  // the 77 and that the text was accepted.
  EXPECT_EQ(DWORD(SendMessageW(spin_, UDM_GETPOS, 0, 0)), DWORD(MAKELONG(77, 0)));
  SetWindowTextW(edit_, u"seven");
  BOOL error = FALSE;
  EXPECT_EQ(SendMessageW(spin_, UDM_GETPOS32, 0, LPARAM(&error)), 77);
  EXPECT_TRUE(error);
}

TEST_F(UpDown, BuddyArrowKeysStepAndWrapWhenAsked) {
  make_spin(UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_WRAP);
  SendMessageW(spin_, UDM_SETRANGE32, 1, 3);
  SendMessageW(spin_, UDM_SETPOS32, 0, 3);
  SendMessageW(edit_, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(text_of(edit_), u"1");  // past the top: the bottom
  SendMessageW(edit_, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(text_of(edit_), u"3");
  // The hook goes with the control; the edit's own keys work again.
  DestroyWindow(spin_);
  spin_ = nullptr;
  SendMessageW(edit_, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(text_of(edit_), u"3");
}

TEST_F(UpDown, AlignRightTakesTheBuddysRightEdge) {
  make_spin(UDS_ALIGNRIGHT);
  RECT e, s;
  GetWindowRect(edit_, &e);
  GetWindowRect(spin_, &s);
  // The buddy gives up the control's width, 100 - 16 = 84, so the pair together still fills the
  // edit's original space.
  EXPECT_EQ(e.right - e.left, 84);
  EXPECT_EQ(s.left, e.right);
  EXPECT_EQ(s.right - s.left, 16);
  EXPECT_EQ(s.top, e.top);
  EXPECT_EQ(s.bottom, e.bottom);
}

}  // namespace
