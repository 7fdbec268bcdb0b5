// Geometry: the height cut to whole items, item rectangles and hit tests
// against the first visible item, and the item height that follows the font.
#include <functional>

#include "platform/controls/listbox/tests/listbox_fixture.h"

namespace {

using listbox_test::fixture;

// Checks sizes and positions against the item height the list itself reports, so that the
// expectations do not depend on the font in use. Heights, rectangles, hit tests and scroll ranges
// are all worked out from that height, the client area and the top index. A change to any of the
// three has to show in the next answer.
class ListBoxLayout : public fixture {};

// The bottom of a client rectangle is also its height, since its top is at 0.
int client_height(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return r.bottom;
}

TEST_F(ListBoxLayout, TheHeightIsCutToWholeItemsUnlessNoIntegralHeight) {
  struct height_case {
    DWORD style;
    int asked;
    bool cut;
  };
  // A height of 5 is less than one item and is left as asked, where cutting would give 0.
  const height_case cases[] = {
      {0, 101, true}, {WS_BORDER, 101, true}, {LBS_NOINTEGRALHEIGHT, 101, false}, {0, 5, false},
  };
  for (const height_case& c : cases) {
    SCOPED_TRACE(c.style);
    HWND lb = list("lb", c.style, RECT{10, 10, 150, 10 + c.asked}, ten());
    int h = int(send(lb, LB_GETITEMHEIGHT));
    ASSERT_GT(h, 0);
    RECT w{};
    GetWindowRect(lb, &w);
    // The border takes one pixel at the top and one at the bottom.
    int frame = (c.style & WS_BORDER) ? 2 : 0;
    if (c.cut) {
      EXPECT_EQ(client_height(lb) % h, 0);
      // Integer division drops the partial item. With items 16 high, 101 gives 6 * 16 = 96, and
      // with a border 99 / 16 is still 6.
      EXPECT_EQ(client_height(lb), (c.asked - frame) / h * h);
    } else {
      EXPECT_EQ(w.bottom - w.top, c.asked);
    }
    // Resizing cuts again.
    SetWindowPos(lb, nullptr, 0, 0, 140, c.asked + 7, SWP_NOMOVE | SWP_NOZORDER);
    if (c.cut) {
      EXPECT_EQ(client_height(lb) % h, 0);
    }
    DestroyWindow(lb);
  }
}

TEST_F(ListBoxLayout, ItemRectanglesAndHitTestsFollowTheTopIndex) {
  HWND lb = list("lb", LBS_NOINTEGRALHEIGHT, RECT{10, 10, 110, 60}, ten());
  int h = int(send(lb, LB_GETITEMHEIGHT));
  RECT r{};
  ASSERT_EQ(send(lb, LB_GETITEMRECT, 2, LPARAM(&r)), 1);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.top, 2 * h);
  EXPECT_EQ(r.bottom, 3 * h);
  EXPECT_EQ(send(lb, LB_SETTOPINDEX, 1), LB_OKAY);
  send(lb, LB_GETITEMRECT, 2, LPARAM(&r));
  // With item 1 at the top, item 2 is on the second row and starts at h instead of 2 * h.
  EXPECT_EQ(r.top, h);
  send(lb, LB_GETITEMRECT, 0, LPARAM(&r));
  EXPECT_EQ(r.top, -h) << "items above the top lie above the client area";
  struct hit_case {
    int x, y;
    WORD item;
    WORD outside;
  };
  // The top index is 1 here, so a y of 1 is item 1. Points outside still name an item but set the
  // high word: just above the client area it is 0, and to the right it is the item on that row. At
  // y 49 with items 16 high, 49 / 16 = 3 gives item 4.
  const hit_case hits[] = {
      {5, 1, 1, 0}, {5, h + 1, 2, 0}, {5, -1, 0, 1}, {200, 1, 1, 1}, {5, 49, WORD(1 + 49 / h), 0},
  };
  for (const hit_case& c : hits) {
    LRESULT r2 = send(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(c.x, c.y));
    EXPECT_EQ(LOWORD(r2), c.item) << c.x << "," << c.y;
    EXPECT_EQ(HIWORD(r2), c.outside) << c.x << "," << c.y;
  }
  // The last page stays full: the top cannot go past count - page.
  send(lb, LB_SETTOPINDEX, 9);
  // The client area is 50 high and only whole items count as a page: with items 16 high that is 3,
  // and the top stops at 7.
  EXPECT_EQ(send(lb, LB_GETTOPINDEX), 10 - 50 / h);
  send(lb, LB_SETCURSEL, 0);
  EXPECT_EQ(send(lb, LB_GETTOPINDEX), 0) << "selecting scrolls the item into view";
}

TEST_F(ListBoxLayout, TheItemHeightFollowsTheFont) {
  HWND lb = list("lb", LBS_NOINTEGRALHEIGHT, RECT{10, 10, 110, 110}, ten());
  EXPECT_EQ(send(lb, WM_GETFONT), 0) << "the system font until one is set";
  // A negative height asks for the character height without internal leading, so the line height
  // may differ from 30 and is measured below.
  HFONT big = CreateFontW(-30, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, big);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // The font is still selected into this context, and a font cannot be deleted while it is; the
  // context goes first.
  DeleteDC(dc);
  send(lb, WM_SETFONT, WPARAM(big), TRUE);
  EXPECT_EQ(send(lb, WM_GETFONT), LRESULT(big));
  EXPECT_EQ(send(lb, LB_GETITEMHEIGHT), tm.tmHeight);
  // A height set by hand replaces the one taken from the font.
  EXPECT_EQ(send(lb, LB_SETITEMHEIGHT, 0, 25), LB_OKAY);
  EXPECT_EQ(send(lb, LB_GETITEMHEIGHT), 25);
  // The list does not own the font it was given, so the test deletes it, after the window that
  // uses it is gone.
  DestroyWindow(lb);
  DeleteObject(big);
}

TEST_F(ListBoxLayout, ExtentsTabStopsAndColumnsAreKept) {
  HWND tabs = list("tabs", LBS_USETABSTOPS, RECT{10, 10, 110, 110});
  HWND plain = list("plain", 0, RECT{120, 10, 220, 110});
  int stops[2] = {20, 60};
  EXPECT_EQ(send(tabs, LB_SETTABSTOPS, 2, LPARAM(stops)), TRUE);
  EXPECT_EQ(send(plain, LB_SETTABSTOPS, 2, LPARAM(stops)), FALSE) << "only with LBS_USETABSTOPS";
  send(tabs, LB_SETHORIZONTALEXTENT, 400);
  EXPECT_EQ(send(tabs, LB_GETHORIZONTALEXTENT), 400);
  // Accepted even though this list has no multiple columns.
  EXPECT_EQ(send(tabs, LB_SETCOLUMNWIDTH, 50), LB_OKAY);
}

TEST_F(ListBoxLayout, TheScrollBarsFollowTheItemsThePageAndTheTop) {
  HWND lb = list("lb", WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 150, 10 + 5 * 16 + 16});
  int h = int(send(lb, LB_GETITEMHEIGHT));
  auto bar = [&](int which) {
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(lb, which, &si);
    // Order of the values: minimum, maximum, page, position. The maximum is the last index and not
    // the count, so twenty items give 19.
    return std::vector<int>{si.nMin, si.nMax, int(si.nPage), si.nPos};
  };
  // Worked out anew at each call, since a horizontal bar that comes or goes changes the client
  // height.
  auto page = [&] { return client_height(lb) / h; };
  struct bar_case {
    const char* what;
    std::function<void()> act;
  };
  const bar_case cases[] = {
      {"twenty items", [&] { for (int i = 0; i < 20; ++i) send_text(lb, LB_ADDSTRING, 0, u"x"); }},
      {"scrolled", [&] { send(lb, LB_SETTOPINDEX, 6); }},
      {"emptied and filled again while not drawing", [&] {
         // With drawing off the content is replaced completely; once it is on again the bar must
         // show the new 30 items and top 4, not the old range.
         send(lb, WM_SETREDRAW, FALSE);
         send(lb, LB_RESETCONTENT);
         for (int i = 0; i < 30; ++i) send_text(lb, LB_ADDSTRING, 0, u"y");
         send(lb, LB_SETTOPINDEX, 4);
         send(lb, WM_SETREDRAW, TRUE);
       }},
  };
  for (const bar_case& c : cases) {
    c.act();
    pump_until_idle();
    int n = int(send(lb, LB_GETCOUNT));
    EXPECT_EQ(bar(SB_VERT), (std::vector<int>{0, n - 1, page(), int(send(lb, LB_GETTOPINDEX))})) << c.what;
  }
  send(lb, LB_SETHORIZONTALEXTENT, 400);
  RECT r{};
  GetClientRect(lb, &r);
  // An extent of 400 scrolls over 0 to 399, and the page is the client width.
  EXPECT_EQ(bar(SB_HORZ), (std::vector<int>{0, 399, int(r.right), 0}));
  SendMessageW(lb, WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), 0);
  // One page right moves by the whole client width. That width is at most 140, which leaves room
  // in an extent of 400, so the position is not cut short.
  EXPECT_EQ(bar(SB_HORZ)[3], r.right);
}

TEST_F(ListBoxLayout, AShortListHidesItsBarUnlessDisableNoScroll) {
  // Two items fit easily in 140 pixels. Without the style both bars go and the client area has the
  // full size; with it they stay, and each takes its thickness from one side.
  for (DWORD keep : {DWORD(0), LBS_DISABLENOSCROLL}) {
    // No horizontal extent: nothing to scroll sideways either.
    HWND lb = list("lb", WS_VSCROLL | WS_HSCROLL | keep | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 150, 150}, {u"one", u"two"});
    pump_until_idle();
    RECT r{};
    GetClientRect(lb, &r);
    EXPECT_EQ(r.right, keep ? 140 - GetSystemMetrics(SM_CXVSCROLL) : 140) << "keep " << keep;
    EXPECT_EQ(r.bottom, keep ? 140 - GetSystemMetrics(SM_CYHSCROLL) : 140) << "keep " << keep;
    DestroyWindow(lb);
  }
}

}  // namespace
