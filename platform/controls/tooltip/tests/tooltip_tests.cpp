// The tooltip control: tools fed mouse messages show their tips after the
// initial delay on the layer's clock, ask their window for a callback text
// each time, hide on leaving, a click or the automatic delay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/win32/tooltips.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"

namespace {

// The tools' window: answers TTN_NEEDTEXT with a numbered text and logs the
// tooltip's notifications.
std::vector<std::string> notes;
int asked = 0;
bool keep_answer = false;

LRESULT owner_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    auto* h = reinterpret_cast<NMHDR*>(lparam);
    if (h->code == TTN_NEEDTEXTW) {
      auto* d = reinterpret_cast<NMTTDISPINFOW*>(lparam);
      const std::u16string text = u"Tip " + std::u16string(1, char16_t(u'0' + ++asked));
      std::copy(text.begin(), text.end(), d->szText);
      if (keep_answer) d->uFlags |= int(TTF_DI_SETITEM);
      notes.push_back("needtext " + std::to_string(wparam));
    } else if (h->code == TTN_SHOW) {
      notes.push_back("show");
    } else if (h->code == TTN_POP) {
      notes.push_back("pop");
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

std::u16string text_of(HWND hwnd) {
  char16_t buffer[128] = {};
  GetWindowTextW(hwnd, buffer, 128);
  return buffer;
}

class Tooltip : public ::testing::Test {
 protected:
  delvo_test::scoped_manual_clock clock_;
  HWND owner_ = nullptr, child_ = nullptr, tip_ = nullptr;

  void SetUp() override {
    notes.clear();
    asked = 0;
    keep_answer = false;
    WNDCLASSW wc{};
    wc.lpfnWndProc = owner_proc;
    wc.lpszClassName = u"TipOwner";
    RegisterClassW(&wc);
    owner_ = CreateWindowExW(0, u"TipOwner", u"Owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
    child_ = CreateWindowExW(0, u"Static", u"Child", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 10, 80, 20, owner_,
                             reinterpret_cast<HMENU>(intptr_t(7)), nullptr, nullptr);
    tip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, owner_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner_ && child_ && tip_);
  }
  void TearDown() override {
    DestroyWindow(owner_);
    pump_until_idle();
  }

  // A mouse message at `client` of `hwnd`, relayed as a window's loop would.
  void relay(HWND hwnd, UINT message, POINT client) {
    POINT screen = client;
    ClientToScreen(hwnd, &screen);
    plat_inject_mouse_move(screen);  // where the pointer is, for the tip's place
    pump_until_idle();
    MSG m{hwnd, message, 0, MAKELPARAM(client.x, client.y), 0, screen};
    SendMessageW(tip_, TTM_RELAYEVENT, 0, LPARAM(&m));
  }
  bool shown() const { return IsWindowVisible(tip_) != 0; }
};

TEST_F(Tooltip, CallbackToolShowsAfterTheDelayAndAsksEveryTime) {
  TTTOOLINFOW ti{sizeof ti, TTF_IDISHWND, owner_, reinterpret_cast<UINT_PTR>(child_), {}, nullptr,
                 LPSTR_TEXTCALLBACKW, 0, nullptr};
  ASSERT_TRUE(SendMessageW(tip_, TTM_ADDTOOLW, 0, LPARAM(&ti)));
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 1);

  relay(child_, WM_MOUSEMOVE, {5, 5});
  advance(499);
  EXPECT_FALSE(shown());
  advance(1);
  ASSERT_TRUE(shown());
  EXPECT_EQ(text_of(tip_), u"Tip 1");
  EXPECT_EQ(notes, (std::vector<std::string>{"needtext 7", "show"}));  // the control's id in wParam
  // Below the pointer, on top, sized to its text.
  RECT r;
  GetWindowRect(tip_, &r);
  POINT cursor;
  GetCursorPos(&cursor);
  EXPECT_GT(r.top, cursor.y);
  EXPECT_GT(r.right - r.left, 20);
  EXPECT_TRUE(GetWindowLongW(tip_, GWL_EXSTYLE) & WS_EX_TOPMOST);

  // Off the tool: hidden; back on it soon after: the short reshow delay,
  // and the text asked again.
  relay(owner_, WM_MOUSEMOVE, {300, 200});
  EXPECT_FALSE(shown());
  relay(child_, WM_MOUSEMOVE, {6, 6});
  advance(100);
  ASSERT_TRUE(shown());
  EXPECT_EQ(text_of(tip_), u"Tip 2");
  // The automatic delay puts it away.
  advance(5000);
  EXPECT_FALSE(shown());
  EXPECT_EQ(notes, (std::vector<std::string>{"needtext 7", "show", "pop", "needtext 7", "show", "pop"}));
}

TEST_F(Tooltip, AreaToolsClicksAndDeactivation) {
  TTTOOLINFOW area{sizeof area, 0, owner_, 42, {200, 100, 300, 150}, nullptr, const_cast<char16_t*>(u"Area text"),
                   0, nullptr};
  ASSERT_TRUE(SendMessageW(tip_, TTM_ADDTOOLW, 0, LPARAM(&area)));
  SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, 100);
  EXPECT_EQ(SendMessageW(tip_, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 100);

  relay(owner_, WM_MOUSEMOVE, {150, 120});  // outside the area
  advance(1000);
  EXPECT_FALSE(shown());
  relay(owner_, WM_MOUSEMOVE, {250, 120});
  advance(100);
  ASSERT_TRUE(shown());
  EXPECT_EQ(text_of(tip_), u"Area text");
  // A click puts it away until the pointer leaves the tool.
  relay(owner_, WM_LBUTTONDOWN, {250, 120});
  EXPECT_FALSE(shown());
  relay(owner_, WM_MOUSEMOVE, {251, 121});
  advance(1000);
  EXPECT_FALSE(shown());

  // The text can be read and replaced.
  char16_t buffer[6] = {};
  TTTOOLINFOW query{sizeof query, 0, owner_, 42, {}, nullptr, buffer, 0, nullptr};
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTEXTW, 6, LPARAM(&query)), 5);
  EXPECT_EQ(std::u16string(buffer), u"Area ");  // cut to the buffer
  area.lpszText = const_cast<char16_t*>(u"New text");
  SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, LPARAM(&area));

  // Deactivated, nothing shows; removed, the tool is gone.
  SendMessageW(tip_, TTM_ACTIVATE, FALSE, 0);
  relay(owner_, WM_MOUSEMOVE, {10, 200});
  relay(owner_, WM_MOUSEMOVE, {250, 120});
  advance(1000);
  EXPECT_FALSE(shown());
  SendMessageW(tip_, TTM_ACTIVATE, TRUE, 0);
  relay(owner_, WM_MOUSEMOVE, {10, 200});
  relay(owner_, WM_MOUSEMOVE, {250, 120});
  advance(1000);
  ASSERT_TRUE(shown());
  EXPECT_EQ(text_of(tip_), u"New text");
  SendMessageW(tip_, TTM_DELTOOLW, 0, LPARAM(&area));
  EXPECT_FALSE(shown());
  EXPECT_EQ(SendMessageW(tip_, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST_F(Tooltip, AnAnswerKeptByTheOwnerIsNotAskedAgain) {
  keep_answer = true;
  TTTOOLINFOW ti{sizeof ti, TTF_IDISHWND, owner_, reinterpret_cast<UINT_PTR>(child_), {}, nullptr,
                 LPSTR_TEXTCALLBACKW, 0, nullptr};
  SendMessageW(tip_, TTM_ADDTOOLW, 0, LPARAM(&ti));
  for (int round = 0; round < 2; ++round) {
    relay(owner_, WM_MOUSEMOVE, {300, 200});
    relay(child_, WM_MOUSEMOVE, {5, 5});
    advance(600);
    ASSERT_TRUE(shown());
    EXPECT_EQ(text_of(tip_), u"Tip 1");
  }
  EXPECT_EQ(asked, 1);
  // A damaged tool record is refused.
  TTTOOLINFOW tiny{};
  tiny.cbSize = 4;
  EXPECT_FALSE(SendMessageW(tip_, TTM_ADDTOOLW, 0, LPARAM(&tiny)));
  EXPECT_FALSE(SendMessageW(tip_, TTM_ADDTOOLW, 0, 0));
}

}  // namespace

namespace {

TEST_F(Tooltip, SubclassedToolHearsTheMouseWithoutRelaying) {
  const LONG_PTR own = GetWindowLongPtrW(child_, GWLP_WNDPROC);
  TTTOOLINFOW ti{sizeof ti, TTF_IDISHWND | TTF_SUBCLASS, owner_, reinterpret_cast<UINT_PTR>(child_), {}, nullptr,
                 const_cast<LPWSTR>(u"Plain text"), 0, nullptr};
  ASSERT_TRUE(SendMessageW(tip_, TTM_ADDTOOLW, 0, LPARAM(&ti)));
  POINT p{5, 5};
  ClientToScreen(child_, &p);
  plat_inject_mouse_move(p);
  pump_until_idle();
  advance(500);
  ASSERT_TRUE(shown());
  EXPECT_EQ(text_of(tip_), u"Plain text");
  // A click on the tool puts the tip away, as a relayed one does.
  plat_inject_click(p);
  pump_until_idle();
  EXPECT_FALSE(shown());
  // Removing the tool gives the window its own procedure back.
  SendMessageW(tip_, TTM_DELTOOLW, 0, LPARAM(&ti));
  EXPECT_EQ(GetWindowLongPtrW(child_, GWLP_WNDPROC), own);
}

}  // namespace
