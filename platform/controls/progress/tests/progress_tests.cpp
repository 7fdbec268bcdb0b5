// The progress bar: a 32-bit range drawn in proportion, steps that wrap,
// and the 16-bit range message's old range.
#include <gtest/gtest.h>

#include "platform/tests/gdi_canvas.h"
#include "platform/tests/window_test_log.h"
#include "platform/win32/metrics.h"
#include "platform/win32/progress.h"

namespace {

class Progress : public window_test::fixture {
 protected:
  HWND top_ = nullptr;
  HWND make(DWORD style, int w, int h) {
    top_ = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100});
    return CreateWindowExW(0, PROGRESS_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, top_, nullptr,
                           nullptr, nullptr);
  }
};

TEST_F(Progress, LargeRangeFillsInProportion) {
  HWND bar = make(PBS_SMOOTH, 52, 10);
  ASSERT_NE(bar, nullptr);
  SendMessageW(bar, PBM_SETRANGE32, 0, 10000000);
  SendMessageW(bar, PBM_SETPOS, 5000000, 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 5000000);
  gdi_test::canvas c(52, 10);
  SendMessageW(bar, WM_PAINT, WPARAM(c.dc()), 0);
  // Inside the border (one pixel) and the margin (one pixel): 48 pixels, 24 filled.
  EXPECT_EQ(c.at(2, 5), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(c.at(25, 5), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(c.at(26, 5), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(c.at(49, 5), GetSysColor(COLOR_BTNFACE));
  // A colour of its own.
  SendMessageW(bar, PBM_SETBARCOLOR, 0, LPARAM(RGB(255, 0, 0)));
  SendMessageW(bar, WM_PAINT, WPARAM(c.dc()), 0);
  EXPECT_EQ(c.at(10, 5), RGB(255, 0, 0));
}

TEST_F(Progress, StepsWrapAndRangesAnswerTheOldOne) {
  HWND bar = make(0, 100, 12);
  EXPECT_EQ(DWORD(SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, 30))), DWORD(MAKELONG(0, 100)));
  EXPECT_EQ(SendMessageW(bar, PBM_SETSTEP, 20, 0), 10);
  EXPECT_EQ(SendMessageW(bar, PBM_STEPIT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_STEPIT, 0, 0), 20);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);  // 40 is past 30: from the start again
  EXPECT_EQ(SendMessageW(bar, PBM_DELTAPOS, 100, 0), 0);
  EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 30);
  PBRANGE r{};
  EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, LPARAM(&r)), 0);
  EXPECT_EQ(r.iHigh, 30);
}

}  // namespace
