// The animation control records its clip, plays and stops, and tells its
// parent when a clip starts and stops.
#include <gtest/gtest.h>

#include "platform/tests/window_test_log.h"
#include "platform/win32/animate.h"

namespace {

class Animate : public window_test::fixture {};

TEST_F(Animate, RecordsWhatItWasAskedAndTellsStartAndStop) {
  HWND top = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100});
  HWND anim = CreateWindowExW(0, ANIMATE_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | ACS_CENTER, 0, 0, 60, 40, top,
                              reinterpret_cast<HMENU>(intptr_t(9)), nullptr, nullptr);
  ASSERT_NE(anim, nullptr);
  // The refused play leaves no entry, which is why the expected record below begins with the open.
  EXPECT_FALSE(SendMessageW(anim, ACM_PLAY, 1, MAKELPARAM(0, 0xFFFF)));  // nothing open
  EXPECT_TRUE(SendMessageW(anim, ACM_OPENW, 0, LPARAM(u"copy.avi")));
  // Empties the message log, not the control's own record, so "open copy.avi" is still expected
  // below.
  window_test::clear();
  EXPECT_TRUE(SendMessageW(anim, ACM_PLAY, WPARAM(-1), MAKELPARAM(0, 0xFFFF)));
  EXPECT_TRUE(SendMessageW(anim, ACM_ISPLAYING, 0, 0));
  SendMessageW(anim, ACM_STOP, 0, 0);
  // The clip is already stopped, so this records "close" but sends no second ACN_STOP.
  SendMessageW(anim, ACM_OPENW, 0, 0);
  EXPECT_EQ(plat_animate_record(anim),
            (std::vector<std::string>{"open copy.avi", "play 0 -1 -1", "stop", "close"}));
  std::vector<WORD> codes;
  // Keeps only WM_COMMAND messages whose lparam is this control; the high word of wparam carries
  // the code.
  for (const auto& e : window_test::log())
    if (e.message == WM_COMMAND && HWND(e.lparam) == anim) codes.push_back(HIWORD(e.wparam));
  EXPECT_EQ(codes, (std::vector<WORD>{ACN_START, ACN_STOP}));
}

}  // namespace
