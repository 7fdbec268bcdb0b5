// Around dialogs: commands routed to the owner and the application (and
// dropped when disabled), help through F1, ID_HELP and the context-help
// mode, and tooltips of the controls asked with TTN_NEEDTEXT.
#include <gtest/gtest.h>

#include "platform/framework/tests/print_module.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/win32/help.h"
#include "platform/win32/input.h"
#include "platform/win32/tooltips.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"


namespace {

// Drives real dialogs with injected keys, clicks, mouse moves and sent commands, and checks what
// reaches the application, the help system and the tooltips. The small classes below write down
// what they were asked in vectors, while help requests are read back from the platform's own
// record. Input is injected first and takes effect when the queue is pumped through the windows'
// PreTranslateMessage, as in a running application. Rules, logs, recorded help and input state are
// global, so the fixture resets them before each test.
constexpr UINT ID_APP_COMMAND = 0x8001;
constexpr UINT ID_APP_BLOCKED = 0x8002;
constexpr int IDC_HELP_COUNT = 1001, IDC_HELP_RATE = 1002;

class CTestApp : public CWinApp {
 public:
  CTestApp() : CWinApp(u"HelpTest") {}
  std::vector<std::string> calls;
  void OnAppCommand() { calls.push_back("app command"); }
  void OnBlocked() { calls.push_back("blocked ran"); }
  void OnUpdateBlocked(CCmdUI* ui) { ui->Enable(FALSE); }
  // Expected not to run: it is mapped to the id of a control in the dialog, and a call recorded
  // here would mean that such ids leak out to the application.
  void OnControl() { calls.push_back("control id reached the application"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
ON_COMMAND(ID_APP_COMMAND, &CTestApp::OnAppCommand)
ON_COMMAND(ID_APP_BLOCKED, &CTestApp::OnBlocked)
ON_UPDATE_COMMAND_UI(ID_APP_BLOCKED, &CTestApp::OnUpdateBlocked)
ON_COMMAND(IDC_HELP_COUNT, &CTestApp::OnControl)
END_MESSAGE_MAP()

// Dialog 200 of the test program's table, with tips for two of its edits.
class CTipDlg : public CDialog {
 public:
  CTipDlg() : CDialog(200) {}
  std::vector<std::string> asked;
  // Answers one tooltip request and records how the control was named. idFrom may hold either an
  // id or a window handle, so it is compared with the control's own handle; the tests expect the
  // handle.
  BOOL OnTip(UINT id, NMHDR* header, LRESULT* result) {
    auto* d = reinterpret_cast<NMTTDISPINFOW*>(header);
    asked.push_back(std::to_string(id) + (reinterpret_cast<HWND>(header->idFrom) == ::GetDlgItem(m_hWnd, int(id))
                                              ? " by window"
                                              : " by number"));
    // The structure wants a non-const pointer. String literals last for the whole program, so the
    // text is still there after this handler returns.
    d->lpszText = const_cast<char16_t*>(id == UINT(IDC_HELP_COUNT) ? u"How many" : u"How fast");
    *result = 0;
    // TRUE ends the routing here; FALSE would let the notification go on to other handlers.
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipDlg, CDialog)
ON_NOTIFY_EX(TTN_NEEDTEXTW, IDC_HELP_COUNT, &CTipDlg::OnTip)
ON_NOTIFY_EX(TTN_NEEDTEXTW, IDC_HELP_RATE, &CTipDlg::OnTip)
END_MESSAGE_MAP()

// A control that says it has no help.
class CNoHelp : public CWnd {
 public:
  // -1 ends the search for help at this window. The other edit gives no such answer, and its click
  // falls back to the help of the dialog.
  LRESULT OnHitTest(WPARAM, LPARAM) { return -1; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNoHelp, CWnd)
ON_MESSAGE(WM_HELPHITTEST, &CNoHelp::OnHitTest)
END_MESSAGE_MAP()

// A window's loop as the application runs it: each message is offered to
// the windows' PreTranslateMessage first.
void pump_through(CWnd& root) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) break;
    // A message claimed by the walk is neither translated nor dispatched, so no window handles it
    // twice.
    if (!CWnd::WalkPreTranslateTree(root.m_hWnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  pump_until_idle();
}

// In screen coordinates, which is what the injected mouse input is given. Edges at 10 and 30 give
// 20.
POINT centre_of(HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class AroundDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_help_clear();
    plat_reset_input_state();
  }
  void TearDown() override { plat_responder_clear_rules(); }
};

TEST_F(AroundDialogs, CommandsGoOnToTheApplicationUnlessDisabled) {
  // Has to exist before commands are sent: the dialog is never told about it and finds it as the
  // current application.
  CTestApp app;
  CDialog dlg(200);
  ASSERT_TRUE(dlg.Create(200));
  dlg.SendMessage(WM_COMMAND, ID_APP_COMMAND, 0);
  dlg.SendMessage(WM_COMMAND, ID_APP_BLOCKED, 0);  // its update handler disables it
  dlg.SendMessage(WM_COMMAND, IDC_HELP_COUNT, 0);       // a control's id stays the dialog's
  EXPECT_EQ(app.calls, std::vector<std::string>{"app command"});
  dlg.DestroyWindow();
}

TEST_F(AroundDialogs, HelpForTheActiveDialog) {
  CTestApp app;
  app.SetHelpFilePath(u"/help/HelpTest.hlp");
  CDialog dlg(200);
  ASSERT_TRUE(dlg.Create(200));
  dlg.ShowWindow(SW_SHOW);
  SetActiveWindow(dlg.m_hWnd);
  HWND edit = GetDlgItem(dlg.m_hWnd, IDC_HELP_COUNT);
  // The key goes to the window with the focus, so help starts from the control and not from the
  // dialog itself.
  SetFocus(edit);

  // F1 in a control: WM_HELP up to the dialog, its ID_HELP, the
  // application's help for the dialog's template.
  plat_inject_keypress(VK_F1);
  // The key must be handled before HTML Help is switched on below; otherwise the first recorded
  // call would be of the new kind too.
  pump_through(dlg);
  // The same as HTML Help.
  app.EnableHtmlHelp();
  // Sent straight to the dialog, so it is finished on return and needs no pumping.
  dlg.SendMessage(WM_COMMAND, ID_HELP, 0);
  const auto calls = plat_help_calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].html);
  EXPECT_EQ(calls[0].command, HELP_CONTEXT);
  EXPECT_EQ(calls[0].data, HID_BASE_RESOURCE + 200);
  EXPECT_EQ(calls[0].file, u"/help/HelpTest.hlp");
  EXPECT_TRUE(calls[1].html);
  EXPECT_EQ(calls[1].command, HH_HELP_CONTEXT);
  EXPECT_EQ(calls[1].data, HID_BASE_RESOURCE + 200);
  dlg.DestroyWindow();
}

TEST_F(AroundDialogs, ContextHelpAsksTheWindowsUnderTheClick) {
  CTestApp app;
  CDialog dlg(200);
  ASSERT_TRUE(dlg.Create(200));
  dlg.ShowWindow(SW_SHOW);
  app.m_pMainWnd = &dlg;
  CNoHelp rate;
  // Puts the class's message map in front of the existing edit, so that the hit test reaches
  // OnHitTest.
  ASSERT_TRUE(rate.SubclassDlgItem(IDC_HELP_RATE, &dlg));

  struct click_case {
    int control;  // 0: no click (Esc)
    bool help;
  };
  for (const click_case c : {click_case{IDC_HELP_COUNT, true}, click_case{IDC_HELP_RATE, false}, click_case{0, false}}) {
    SCOPED_TRACE(c.control);
    plat_help_clear();
    // Drops the rule of the previous round, which would click on the old target.
    plat_responder_clear_rules();
    HWND target = c.control ? GetDlgItem(dlg.m_hWnd, c.control) : nullptr;
    // The click has to come from inside the help mode: the command below returns once the mode is
    // over, and the calls are checked without pumping. The rule therefore runs the lambda while
    // the mode waits. It holds the target by value, null standing for Esc.
    plat_responder_add(delvo_test::rule(PLAT_UI_CONTEXT_HELP, {delvo_test::run([target](HWND) {
                                          if (target)
                                            plat_inject_click(centre_of(target));
                                          else
                                            plat_inject_keypress(VK_ESCAPE);
                                        })}));
    dlg.SendMessage(WM_COMMAND, ID_CONTEXT_HELP, 0);
    const auto calls = plat_help_calls();
    ASSERT_EQ(calls.size(), c.help ? 1u : 0u);
    if (c.help) {
      // The edit has no help of its own: the dialog's.
      EXPECT_EQ(calls[0].command, HELP_CONTEXT);
      EXPECT_EQ(calls[0].data, HID_BASE_RESOURCE + 200);
      EXPECT_EQ(calls[0].owner, dlg.m_hWnd);
    }
  }
  // The main window is a local of this test, so the application lets go of it before it is
  // destroyed.
  app.m_pMainWnd = nullptr;
  dlg.DestroyWindow();
}

TEST_F(AroundDialogs, ToolTipsAskTheDialogForEachControlsText) {
  // Time moves only through advance(), so the delay of a tip passes without waiting.
  delvo_test::scoped_manual_clock clock;
  CTipDlg dlg;
  ASSERT_TRUE(dlg.Create(200));
  dlg.ShowWindow(SW_SHOW);
  ASSERT_TRUE(dlg.EnableToolTips());
  HWND tip = dlg.GetToolTipWindow();
  ASSERT_NE(tip, nullptr);
  auto tip_text = [tip] {
    char16_t buffer[32] = {};
    GetWindowTextW(tip, buffer, 32);
    return std::u16string(buffer);
  };

  plat_inject_mouse_move(centre_of(GetDlgItem(dlg.m_hWnd, IDC_HELP_COUNT)));
  pump_through(dlg);
  advance(600);
  ASSERT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(tip_text(), u"How many");
  // Moving to another control hides the tip at once, and the next one appears only after a delay
  // of its own.
  plat_inject_mouse_move(centre_of(GetDlgItem(dlg.m_hWnd, IDC_HELP_RATE)));
  pump_through(dlg);
  EXPECT_FALSE(IsWindowVisible(tip));
  advance(600);
  ASSERT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(tip_text(), u"How fast");
  // One request per tip shown, each naming its control by window handle.
  EXPECT_EQ(dlg.asked, (std::vector<std::string>{"1001 by window", "1002 by window"}));
  // Off the controls, and with the tips turned off, nothing shows.
  RECT r;
  dlg.GetWindowRect(&r);
  // 5 inside the right edge and 40 below the top: still over the dialog, but over no control.
  plat_inject_mouse_move(POINT{r.right - 5, r.top + 40});
  pump_through(dlg);
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_TRUE(dlg.EnableToolTips(FALSE));
  EXPECT_EQ(dlg.GetToolTipWindow(), nullptr);
  // Turning the tips off destroys their window, so the handle kept from before is dead.
  EXPECT_FALSE(IsWindow(tip));
  dlg.DestroyWindow();
}

}  // namespace
