// The toolbar: a click on an enabled button sends its command, a check
// group keeps one button checked, disabled buttons and separators ignore
// the mouse, and a flat button's picture comes from the image list.
#include <gtest/gtest.h>

#include <vector>

#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/win32/toolbar.h"
#include "platform/window/input_injection.h"
#include "tests/support/platform_scope.h"

namespace {

// Runs a flat toolbar inside a pop-up parent and checks it from outside. SetUp builds a
// two-picture image list and five buttons, while a message hook collects the command ids that
// reach the parent. The tests then inject real clicks at button centres, or read pixels back, and
// compare the result with commands_ and the button states.
class Toolbar : public window_test::fixture {
 protected:
  HWND top_ = nullptr, bar_ = nullptr;
  std::vector<int> commands_;
  HIMAGELIST images_ = nullptr;

  void SetUp() override {
    window_test::fixture::SetUp();
    top_ = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 60});
    // CCS_NORESIZE keeps the 200 x 24 size given here, because the control's autosize returns at
    // once for that style.
    bar_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | CCS_NORESIZE, 0, 0,
                           200, 24, top_, reinterpret_cast<HMENU>(intptr_t(50)), nullptr, nullptr);
    ASSERT_NE(bar_, nullptr);
    window_test::hook() = [this](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> std::optional<LRESULT> {
      // A control's WM_COMMAND carries its own window in lParam, so commands from elsewhere are
      // not counted.
      if (hwnd == top_ && message == WM_COMMAND && HWND(lparam) == bar_) commands_.push_back(LOWORD(wparam));
      return std::nullopt;
    };
    // Two 16 x 16 pictures: red and blue.
    images_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 2, 0);
    HDC screen = GetDC(nullptr);
    // The bitmap is made for the screen DC, since a new memory DC holds a monochrome bitmap and
    // would give a strip without colours.
    HBITMAP strip = CreateCompatibleBitmap(screen, 32, 16);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, strip);
    RECT red{0, 0, 16, 16}, blue{16, 0, 32, 16}, hole{4, 4, 8, 8};
    HBRUSH r = CreateSolidBrush(RGB(255, 0, 0)), b = CreateSolidBrush(RGB(0, 0, 255)),
           m = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &red, r);
    FillRect(dc, &blue, b);
    FillRect(dc, &hole, m);  // the mask colour: a transparent hole in the red one
    // The strip has to leave the DC before the image list can read it.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The 32 pixel strip is cut into two 16 pixel pictures; the result is the index of the first.
    EXPECT_EQ(ImageList_AddMasked(images_, strip, RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(images_), 2);
    DeleteObject(strip);
    DeleteObject(r);
    DeleteObject(b);
    DeleteObject(m);
    SendMessageW(bar_, TB_SETIMAGELIST, 0, LPARAM(images_));
    // The row index and the command id differ: the separator takes index 1, so id 103 is index 3
    // and id 104 is index 4. Ids 102 and 103 are neighbours and so form one group; 104 starts
    // disabled.
    TBBUTTON buttons[] = {
        {0, 101, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
        {1, 102, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {1, 103, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
        {0, 104, 0, TBSTYLE_BUTTON, {}, 0, 0},
    };
    SendMessageW(bar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ASSERT_TRUE(SendMessageW(bar_, TB_ADDBUTTONSW, 5, LPARAM(buttons)));
    pump_until_idle();
  }
  void TearDown() override {
    window_test::fixture::TearDown();
    // The toolbar draws from this handle without owning it, so the list goes after the base
    // teardown.
    ImageList_Destroy(images_);
  }
  void click(int index) {
    RECT r;
    SendMessageW(bar_, TB_GETITEMRECT, WPARAM(index), LPARAM(&r));
    // With 24 x 22 buttons and an 8 pixel separator, index 3 spans x 56 to 80, so the click lands
    // at (68, 11).
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(bar_, &p);
    plat_inject_click(p);
    pump_until_idle();
  }
};

TEST_F(Toolbar, ClicksSendCommandsAndCheckGroupsKeepOne) {
  click(0);
  click(1);  // the separator
  click(4);  // disabled
  click(3);
  EXPECT_EQ(commands_, (std::vector<int>{101, 103}));
  EXPECT_TRUE(SendMessageW(bar_, TB_ISBUTTONCHECKED, 103, 0));
  EXPECT_FALSE(SendMessageW(bar_, TB_ISBUTTONCHECKED, 102, 0));
  // This click still sends 103 again, which is why the later check looks at the last command
  // alone.
  click(3);  // a checked group button stays checked
  EXPECT_TRUE(SendMessageW(bar_, TB_ISBUTTONCHECKED, 103, 0));
  SendMessageW(bar_, TB_ENABLEBUTTON, 104, TRUE);
  click(4);
  EXPECT_EQ(commands_.back(), 104);
  EXPECT_EQ(SendMessageW(bar_, TB_COMMANDTOINDEX, 104, 0), 4);
  // An unknown id gives -1, which differs from the 0 of a button with no state bits.
  EXPECT_EQ(SendMessageW(bar_, TB_GETSTATE, 999, 0), -1);
}

TEST_F(Toolbar, PicturesComeFromTheImageListWithTheirMask) {
  RECT r;
  SendMessageW(bar_, TB_GETITEMRECT, 0, LPARAM(&r));
  HDC dc = GetDC(bar_);
  // Repeats the centring done in paint: x is (24 - 16) / 2 = 4 and y is (22 - 16) / 2 = 3. The
  // button is not down, so there is no one-pixel shift.
  const int x = r.left + (r.right - r.left - 16) / 2, y = r.top + (r.bottom - r.top - 16) / 2;
  EXPECT_EQ(GetPixel(dc, x + 1, y + 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, x + 5, y + 5), GetSysColor(COLOR_BTNFACE));  // the hole shows the face
  // Index 3 is unchecked here, so its picture is not shifted either.
  SendMessageW(bar_, TB_GETITEMRECT, 3, LPARAM(&r));
  EXPECT_EQ(GetPixel(dc, r.left + (r.right - r.left - 16) / 2 + 5, r.top + (r.bottom - r.top - 16) / 2 + 5),
            RGB(0, 0, 255));
  ReleaseDC(bar_, dc);
}

}  // namespace
