// Property sheets: a page that vetoes leaving keeps its tab against a click
// and Ctrl+Tab until it lets go; pages are made when first shown and hear
// their notifications in order; a modal sheet is answered by the responder,
// applies every page it made on OK and takes no owner it was not given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/afx_propsheet.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/win32/input.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"

namespace {

// One list for all pages, so it records the order of calls between pages as well as within one.
// Tests clear it before each step whose calls they compare in full.
std::vector<std::string> heard;

// Each override writes its line before it does anything else, so a refused call is heard too.
// Setting veto makes the page refuse to be left, both on a page change and on OK.
class CTestPage : public CPropertyPage {
 public:
  CTestPage(UINT id, std::string name) : CPropertyPage(id), name_(std::move(name)) {}
  bool veto = false;
  BOOL OnSetActive() override {
    heard.push_back(name_ + " set-active");
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override {
    heard.push_back(name_ + (veto ? " kill-active refused" : " kill-active"));
    // A refusal returns without calling the base class, so the page stays active.
    return veto ? FALSE : CPropertyPage::OnKillActive();
  }
  BOOL OnApply() override {
    heard.push_back(name_ + " apply");
    return CPropertyPage::OnApply();
  }
  void OnReset() override { heard.push_back(name_ + " reset"); }

 private:
  std::string name_;
};

// Offers each message to the windows' PreTranslateMessage chain up to root first, and dispatches
// it only if none took it. Dispatching directly would bypass that chain, where a sheet gets to see
// Ctrl+Tab before the focused control does.
void pump_through(CWnd& root) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    if (!CWnd::WalkPreTranslateTree(root.m_hWnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  pump_until_idle();
}

class PropertySheet : public ::testing::Test {
 protected:
  void SetUp() override {
    heard.clear();
    plat_reset_input_state();
    plat_responder_clear_rules();
    plat_responder_clear_log();
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_reset_input_state();
  }
  // Declared before the pages, so the manual clock is in force when they are constructed and is
  // restored only after they are destroyed.
  delvo_test::scoped_manual_clock clock_;
  // The sheets keep pointers to these pages. As fixture members they outlive the sheets, which are
  // locals of the tests, and each test starts with new ones.
  CTestPage general_{210, "general"}, looks_{211, "looks"}, advanced_{212, "advanced"};
};

// GetItemRect answers in the tab control's client coordinates, while the injected click needs a
// screen position. A tab from 10 to 50 gives x = 30 before the conversion.
POINT tab_centre(CPropertySheet& sheet, int index) {
  RECT r;
  sheet.GetTabControl()->GetItemRect(index, &r);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ClientToScreen(sheet.GetTabControl()->m_hWnd, &p);
  return p;
}

// Control must still be down when Tab is injected and released afterwards, or later keys would
// count as Ctrl combinations. The messages are handled only once all the keys are queued.
void ctrl_tab(CPropertySheet& sheet) {
  plat_inject_key(VK_CONTROL, true);
  plat_inject_keypress(VK_TAB);
  plat_inject_key(VK_CONTROL, false);
  pump_through(sheet);
}

TEST_F(PropertySheet, AVetoKeepsThePageAgainstClicksAndCtrlTabUntilLifted) {
  CPropertySheet sheet(u"Properties");
  sheet.AddPage(&general_);
  sheet.AddPage(&looks_);
  sheet.AddPage(&advanced_);
  ASSERT_TRUE(sheet.Create());
  pump_through(sheet);
  HWND tab = HWND(sheet.SendMessage(PSM_GETTABCONTROL));
  char16_t cls[32] = {};
  GetClassNameW(tab, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"SysTabControl32");
  EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 3);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  // Only the page shown is made; a modeless sheet has no buttons.
  EXPECT_NE(general_.m_hWnd, nullptr);
  EXPECT_EQ(looks_.m_hWnd, nullptr);
  EXPECT_EQ(GetDlgItem(sheet.m_hWnd, IDOK), nullptr);
  EXPECT_TRUE(GetWindowLongW(general_.m_hWnd, GWL_STYLE) & WS_CHILD);

  general_.veto = true;
  heard.clear();
  // The click and the Ctrl+Tab below each ask the active page once, hence two refusals in the list
  // and no set-active from another page.
  plat_inject_click(tab_centre(sheet, 1));
  pump_through(sheet);
  ctrl_tab(sheet);
  EXPECT_EQ(sheet.GetActiveIndex(), 0);
  EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
  EXPECT_EQ(heard, (std::vector<std::string>{"general kill-active refused", "general kill-active refused"}));

  general_.veto = false;
  heard.clear();
  plat_inject_click(tab_centre(sheet, 1));
  pump_through(sheet);
  EXPECT_EQ(sheet.GetActiveIndex(), 1);
  ASSERT_NE(looks_.m_hWnd, nullptr);
  EXPECT_TRUE(IsWindowVisible(looks_.m_hWnd));
  EXPECT_FALSE(IsWindowVisible(general_.m_hWnd));
  // The caption-framed template became a child page.
  EXPECT_TRUE(GetWindowLongW(looks_.m_hWnd, GWL_STYLE) & WS_CHILD);
  ctrl_tab(sheet);
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  // The list was cleared before the click, so it covers the moves from 0 to 1 and from 1 to 2. In
  // both, the old page agrees to go before the new one is made active.
  EXPECT_EQ(heard, (std::vector<std::string>{"general kill-active", "looks set-active", "looks kill-active",
                                             "advanced set-active"}));
  // The largest page fits the display area.
  RECT page, display;
  GetWindowRect(advanced_.m_hWnd, &page);
  GetWindowRect(tab, &display);
  // With FALSE, AdjustRect shrinks the control's window rectangle to the area left for pages. Both
  // rectangles are in screen coordinates, so their edges compare directly.
  sheet.GetTabControl()->AdjustRect(FALSE, &display);
  EXPECT_EQ(page.left, display.left);
  EXPECT_EQ(page.bottom, display.bottom);

  // Pages change only through the tab control's selection.
  EXPECT_TRUE(sheet.SetActivePage(0));
  EXPECT_EQ(sheet.GetTabControl()->GetCurSel(), 0);
  // The page removed is the active one at index 0, so the sheet has to activate its neighbour.
  sheet.RemovePage(&general_);
  EXPECT_EQ(sheet.GetPageCount(), 2);
  EXPECT_EQ(sheet.GetActivePage(), &looks_);
  sheet.DestroyWindow();
}

TEST_F(PropertySheet, ModalSheetIsAnsweredByTheResponderAndAppliesItsPages) {
  CWnd main_window;
  // A visible main window gives the sheet something it could wrongly take as its owner; the log is
  // checked for a null owner below.
  main_window.CreateEx(0, AfxRegisterWndClass(0), u"Main", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr);
  HWND seen = nullptr;
  // The rule must be in place before DoModal, which returns only when the sheet is closed. The
  // lambda runs while the sheet is up, then the second action presses OK.
  plat_responder_add(delvo_test::rule(PLAT_UI_PROPERTY_SHEET,
                                      {delvo_test::run([&](HWND sheet) {
                                         seen = sheet;
                                         // A refusing page keeps the sheet open on OK.
                                         advanced_.veto = false;
                                         general_.veto = true;
                                         // SendMessageW returns only after the click has been
                                         // handled, so the IsWindow check sees the outcome of the
                                         // refused OK.
                                         SendMessageW(GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
                                         EXPECT_TRUE(IsWindow(sheet));
                                         general_.veto = false;
                                         // Jumps from page 0 to page 2, so "looks" is never made
                                         // and must not appear among the applied pages.
                                         SendMessageW(sheet, PSM_SETCURSEL, 2, 0);
                                       }),
                                       delvo_test::act(plat_ui_action::press, IDOK)}));
  CPropertySheet sheet(u"Modal", nullptr, 0);
  sheet.AddPage(&general_);
  sheet.AddPage(&looks_);
  sheet.AddPage(&advanced_);
  EXPECT_EQ(sheet.DoModal(), IDOK);
  ASSERT_NE(seen, nullptr);
  // OK asks only the active page whether it may be left, and applies follow once it agrees. They
  // run in page order over the pages made: "general", then "advanced".
  EXPECT_EQ(heard, (std::vector<std::string>{"general set-active", "general kill-active refused",
                                             "general kill-active", "advanced set-active", "advanced kill-active",
                                             "general apply", "advanced apply"}));
  const auto log = plat_responder_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, PLAT_UI_PROPERTY_SHEET);
  EXPECT_EQ(log.back().caption, u"Modal");
  EXPECT_EQ(log.back().owner, nullptr);  // no parent given: no owner taken
  EXPECT_EQ(log.back().result, IDOK);

  // Cancel resets the pages it made.
  heard.clear();
  plat_responder_clear_rules();
  plat_responder_add(delvo_test::rule(PLAT_UI_PROPERTY_SHEET, {delvo_test::act(plat_ui_action::press, IDCANCEL)}));
  // The same sheet runs a second time and starts at the first page again. Cancel asks for no
  // kill-active, and "advanced", made only in the first run, is not reset.
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(heard, (std::vector<std::string>{"general set-active", "general reset"}));
  main_window.DestroyWindow();
}

}  // namespace
