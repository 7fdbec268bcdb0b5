// The tab control: clicks and arrow keys ask the parent before changing
// tabs, TCM_SETCURSEL changes silently, a row too wide for the control
// scrolls with an up-down control whose steps reach the parent (starting,
// once scrolled, where its owner keeps room), and owner-drawn tabs (the style added after creation) are drawn by the parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tests/window_test_log.h"
#include "platform/win32/controls.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/updown.h"
#include "platform/window/input_injection.h"
#include "tests/support/platform_scope.h"

namespace {

class TabControl : public window_test::fixture {
 protected:
  delvo_test::scoped_manual_clock clock_;
  HWND top_ = nullptr, tab_ = nullptr;
  std::vector<std::string> heard_;
  bool refuse_change_ = false, refuse_scroll_ = false;

  void SetUp() override {
    window_test::fixture::SetUp();
    top_ = window_test::make("top", WS_POPUP | WS_VISIBLE, RECT{0, 0, 320, 200});
    tab_ = CreateWindowExW(0, WC_TABCONTROLW, nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 300, 150, top_,
                           reinterpret_cast<HMENU>(intptr_t(30)), nullptr, nullptr);
    ASSERT_NE(tab_, nullptr);
    window_test::hook() = [this](HWND hwnd, UINT message, WPARAM, LPARAM lparam) -> std::optional<LRESULT> {
      if (hwnd != top_) return std::nullopt;
      if (message == WM_NOTIFY) {
        auto* h = reinterpret_cast<NMHDR*>(lparam);
        if (h->code == TCN_SELCHANGING) {
          heard_.push_back("changing from " + std::to_string(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)));
          return refuse_change_ ? 1 : 0;
        }
        if (h->code == TCN_SELCHANGE) heard_.push_back("change to " + std::to_string(SendMessageW(tab_, TCM_GETCURSEL, 0, 0)));
        if (h->code == UDN_DELTAPOS) {
          heard_.push_back("scroll " + std::to_string(reinterpret_cast<NMUPDOWN*>(lparam)->iDelta));
          return refuse_scroll_ ? 1 : 0;
        }
      }
      if (message == WM_DRAWITEM) {
        auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
        if (di->CtlType == ODT_TAB)
          heard_.push_back("draw " + std::to_string(di->itemID) + ((di->itemState & ODS_SELECTED) ? " selected" : "") +
                           " data " + std::to_string(di->itemData));
        return TRUE;
      }
      return std::nullopt;
    };
  }
  void add(int index, const char16_t* text) {
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = const_cast<LPWSTR>(text);
    item.lParam = 100 + index;
    ASSERT_EQ(SendMessageW(tab_, TCM_INSERTITEMW, WPARAM(index), LPARAM(&item)), index);
  }
  POINT centre(int index) {
    RECT r;
    SendMessageW(tab_, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r));
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tab_, &p);
    return p;
  }
};

TEST_F(TabControl, ClicksAndKeysAskTheParentAndSetCurSelIsSilent) {
  add(0, u"One");
  add(1, u"Two");
  add(2, u"Three");
  EXPECT_EQ(SendMessageW(tab_, TCM_GETCURSEL, 0, 0), 0);
  plat_inject_click(centre(2));
  pump_until_idle();
  EXPECT_EQ(heard_, (std::vector<std::string>{"changing from 0", "change to 2"}));
  EXPECT_EQ(GetFocus(), tab_);

  heard_.clear();
  refuse_change_ = true;
  plat_inject_click(centre(1));
  plat_inject_keypress(VK_LEFT);
  pump_until_idle();
  EXPECT_EQ(SendMessageW(tab_, TCM_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(heard_, (std::vector<std::string>{"changing from 2", "changing from 2"}));

  heard_.clear();
  refuse_change_ = false;
  plat_inject_keypress(VK_LEFT);
  pump_until_idle();
  EXPECT_EQ(heard_, (std::vector<std::string>{"changing from 2", "change to 1"}));

  heard_.clear();
  EXPECT_EQ(SendMessageW(tab_, TCM_SETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageW(tab_, TCM_SETCURSEL, 9, 0), -1);
  EXPECT_EQ(SendMessageW(tab_, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_TRUE(heard_.empty());

  // The display area and the window rectangle convert both ways.
  RECT r{10, 10, 200, 150};
  SendMessageW(tab_, TCM_ADJUSTRECT, FALSE, LPARAM(&r));
  EXPECT_GT(r.top, 10);
  SendMessageW(tab_, TCM_ADJUSTRECT, TRUE, LPARAM(&r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 10);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.bottom, 150);
}

TEST_F(TabControl, ARowTooWideScrollsWithArrowsWhoseStepsReachTheParent) {
  for (int i = 0; i < 8; ++i) add(i, u"A rather long tab");
  HWND arrows = GetDlgItem(tab_, 1);
  ASSERT_NE(arrows, nullptr);
  char16_t cls[32] = {};
  GetClassNameW(arrows, cls, 32);
  EXPECT_EQ(std::u16string(cls), UPDOWN_CLASSW);
  RECT before;
  SendMessageW(tab_, TCM_GETITEMRECT, 1, LPARAM(&before));
  RECT a;
  GetWindowRect(arrows, &a);
  POINT right{a.right - 4, (a.top + a.bottom) / 2};

  refuse_scroll_ = true;
  plat_inject_click(right);
  pump_until_idle();
  RECT after;
  SendMessageW(tab_, TCM_GETITEMRECT, 1, LPARAM(&after));
  EXPECT_EQ(after.left, before.left);

  refuse_scroll_ = false;
  plat_inject_click(right);
  pump_until_idle();
  SendMessageW(tab_, TCM_GETITEMRECT, 1, LPARAM(&after));
  EXPECT_EQ(after.left, 2);  // tab 1 is now the first shown
  EXPECT_EQ(heard_, (std::vector<std::string>{"scroll 1", "scroll 1"}));

  // Few enough tabs again: the arrows go.
  while (SendMessageW(tab_, TCM_GETITEMCOUNT, 0, 0) > 1) SendMessageW(tab_, TCM_DELETEITEM, 1, 0);
  EXPECT_EQ(GetDlgItem(tab_, 1), nullptr);
}

// An owner keeping an item at the row's start (over tab 0) has the row,
// once scrolled past tab 0, start right of it: the first tab in sight lies
// clear of the item, a click beside it chooses nothing, and clicks and keys
// still reach every tab, each scrolled into sight.
TEST_F(TabControl, ARowScrolledPastTabZeroStartsWhereItsOwnerKeepsRoom) {
  for (int i = 0; i < 8; ++i) add(i, u"A rather long tab");
  EXPECT_EQ(SendMessageW(tab_, TCM_SETSCROLLSTART, 0, 60), -1);
  HWND arrows = GetDlgItem(tab_, 1);
  ASSERT_NE(arrows, nullptr);
  RECT a;
  GetWindowRect(arrows, &a);
  auto rect_of = [&](int index) {
    RECT r{};
    SendMessageW(tab_, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r));
    return r;
  };
  EXPECT_EQ(rect_of(0).left, 2);  // not scrolled: the row's own start
  plat_inject_click(POINT{a.right - 4, (a.top + a.bottom) / 2});
  pump_until_idle();
  EXPECT_EQ(rect_of(1).left, 60);
  EXPECT_LE(rect_of(0).right, 2);  // out of sight, left of the row's start
  POINT beside{30, 12};
  ClientToScreen(tab_, &beside);
  heard_.clear();
  plat_inject_click(beside);
  pump_until_idle();
  EXPECT_TRUE(heard_.empty());
  plat_inject_click(centre(1));
  pump_until_idle();
  EXPECT_EQ(heard_, (std::vector<std::string>{"changing from 0", "change to 1"}));
  // Right to the last tab and Left back to the first: each chosen tab is
  // scrolled into sight, never under the owner's item.
  MapWindowPoints(nullptr, tab_, reinterpret_cast<POINT*>(&a), 2);
  for (UINT key : {VK_RIGHT, VK_LEFT}) {
    for (int step = 0; step < 7; ++step) {
      plat_inject_keypress(key);
      pump_until_idle();
      const int current = int(SendMessageW(tab_, TCM_GETCURSEL, 0, 0));
      const RECT r = rect_of(current);
      SCOPED_TRACE(current);
      EXPECT_LE(r.right, a.left);
      EXPECT_GE(r.left, current == 0 ? 2 : 60);
    }
  }
  EXPECT_EQ(SendMessageW(tab_, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(rect_of(0).left, 2);
}

TEST_F(TabControl, OwnerDrawAddedAfterCreationHandsTheTabsToTheParent) {
  add(0, u"One");
  add(1, u"Two");
  SendMessageW(tab_, TCM_SETCURSEL, 1, 0);
  SetWindowLongW(tab_, GWL_STYLE, LONG(GetWindowLongW(tab_, GWL_STYLE) | TCS_OWNERDRAWFIXED));
  InvalidateRect(tab_, nullptr, TRUE);
  pump_until_idle();
  EXPECT_EQ(heard_, (std::vector<std::string>{"draw 0 data 100", "draw 1 selected data 101"}));
}

}  // namespace
