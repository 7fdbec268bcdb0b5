// CDialog and data exchange: modal dialogs through the responder, the
// template's combo box entries, centring, the exchange of every kind of
// field, and a bad field stopping the exchange where it is.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/framework/tests/print_module.h"
#include "platform/framework/afx_dataexchange.h"
#include "platform/framework/afx_dialog.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/metrics.h"
#include "platform/window/pump.h"
#include "tests/support/responder_rules.h"


namespace {

using delvo_test::act;
using delvo_test::run;

// Runs dialogs made from the test program's templates and checks how their fields travel between
// members and controls. One dialog class holds a field of nearly every kind, and its
// DoDataExchange serves both directions: filling the controls at the start, and reading them on OK
// or UpdateData(TRUE). Modal dialogs are worked by responder rules, which must be added before
// DoModal because it returns only when the dialog is closed. Other tests create the dialog without
// a modal loop and set its controls directly. The last ones cover placing, ownership and templates
// that cannot be used.
constexpr int IDC_COUNT = 1001, IDC_RATE = 1002, IDC_PERCENT = 1003, IDC_NAME = 1004, IDC_KIND = 1005,
              IDC_FIRST_RADIO = 1006, IDC_CHECK = 1009, IDC_LIST = 1010, IDC_COLOUR = 1011;

// The fields start as values no test types, so an untouched field shows.
class CFieldsDlg : public CDialog {
 public:
  CFieldsDlg() : CDialog(200) {}
  int m_count = -7;
  float m_rate = -7.0f;
  int m_percent = -7;
  CString m_name = u"untouched";
  CString m_kind = u"Beta";
  // Counts from the first button of the group, so 2 is the button with id IDC_FIRST_RADIO + 2.
  int m_radio = 2;
  int m_check = 1;
  // -1 means no entry is selected.
  int m_list = -1;
  // Not among the entries of its combo box, unlike m_kind; the two show both ways a combo takes a
  // text.
  CString m_colour = u"Blue";
  // Attached to the edit by DDX_Control and let go when the window is destroyed.
  CEdit m_nameEdit;
  std::vector<std::string> init_saw;

  // Runs before the first exchange, which the base class starts. The list box must have its
  // entries by then, or an index to select would find none.
  BOOL OnInitDialog() override {
    // The template's entries are there before the dialog's own start.
    init_saw.push_back("entries " + std::to_string(SendDlgItemMessageW(m_hWnd, IDC_KIND, CB_GETCOUNT, 0, 0)));
    ::SendDlgItemMessageW(m_hWnd, IDC_LIST, LB_ADDSTRING, 0, LPARAM(u"first"));
    ::SendDlgItemMessageW(m_hWnd, IDC_LIST, LB_ADDSTRING, 0, LPARAM(u"second"));
    return CDialog::OnInitDialog();
  }
  // The direction is in dx, so this one list both fills and reads the controls. Order matters: a
  // field that fails throws and skips all below it, and each DDV check follows the DDX of its own
  // field, because it reports on the control exchanged last.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, IDC_COUNT, m_count);
    DDX_Text(dx, IDC_RATE, m_rate);
    DDX_Text(dx, IDC_PERCENT, m_percent);
    DDV_MinMaxInt(dx, m_percent, 0, 100);
    DDX_Text(dx, IDC_NAME, m_name);
    DDV_MaxChars(dx, m_name, 8);
    DDX_CBString(dx, IDC_KIND, m_kind);
    DDX_Radio(dx, IDC_FIRST_RADIO, m_radio);
    DDX_Check(dx, IDC_CHECK, m_check);
    DDX_LBIndex(dx, IDC_LIST, m_list);
    DDX_CBString(dx, IDC_COLOUR, m_colour);
    DDX_Control(dx, IDC_NAME, m_nameEdit);
  }
};

// Holds up to 63 units and the closing null; longer texts are cut.
std::u16string item_text(HWND dialog, int id) {
  char16_t buffer[64] = {};
  GetDlgItemTextW(dialog, id, buffer, 64);
  return buffer;
}

// The log has the dialogs themselves too, so only the message boxes are picked out.
std::vector<plat_ui_event> boxes() {
  std::vector<plat_ui_event> out;
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX) out.push_back(e);
  return out;
}

class Dialogs : public ::testing::Test {
 protected:
  // The responder is shared by all tests, so rules and log of earlier ones are dropped. Strict
  // mode is switched off again in TearDown for the same reason.
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_set_strict(true);
  }
  void TearDown() override {
    plat_responder_clear_rules();
    plat_responder_set_strict(false);
  }
};

TEST_F(Dialogs, ModalDialogFillsItsFieldsAndTakesThemBackOnOk) {
  CFieldsDlg dlg;
  dlg.m_count = 42;
  dlg.m_rate = 1.0f / 3.0f;
  dlg.m_percent = 50;
  dlg.m_name = u"Ann";
  std::map<int, std::u16string> shown;
  // The actions run in order: the lambda sees the controls as the first exchange filled them, then
  // the texts and buttons are changed, and IDOK reads everything back.
  plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {run([&](HWND h) {
                                                       for (int id : {IDC_COUNT, IDC_RATE, IDC_PERCENT, IDC_NAME,
                                                                      IDC_KIND, IDC_COLOUR})
                                                         shown[id] = item_text(h, id);
                                                       EXPECT_EQ(IsDlgButtonChecked(h, IDC_FIRST_RADIO + 2), 1u);
                                                       EXPECT_EQ(IsDlgButtonChecked(h, IDC_CHECK), 1u);
                                                       // The edit accepts no more than its check allows.
                                                       EXPECT_EQ(SendDlgItemMessageW(h, IDC_NAME, EM_GETLIMITTEXT, 0, 0), 8);
                                                     }),
                                                     act(plat_ui_action::set_text, IDC_COUNT, u" 17 "),
                                                     act(plat_ui_action::set_text, IDC_NAME, u"Bob"),
                                                     act(plat_ui_action::press, IDC_FIRST_RADIO),
                                                     act(plat_ui_action::press, IDOK)});
  // Ties the rule to the dialog made from template 200.
  r.template_id = 200;
  plat_responder_add(r);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  // Written before the base class ran, so the three entries came from the template and not from
  // the exchange.
  EXPECT_EQ(dlg.init_saw, std::vector<std::string>{"entries 3"});
  EXPECT_EQ(shown[IDC_COUNT], u"42");
  EXPECT_EQ(shown[IDC_RATE], u"0.333333");  // six significant digits
  EXPECT_EQ(shown[IDC_PERCENT], u"50");
  EXPECT_EQ(shown[IDC_KIND], u"Beta");     // an entry of the template's list, selected
  EXPECT_EQ(shown[IDC_COLOUR], u"Blue");   // not an entry: in the edit part
  // The blanks around the typed 17 are skipped.
  EXPECT_EQ(dlg.m_count, 17);
  EXPECT_EQ(dlg.m_name, CString(u"Bob"));
  // The press moved the choice from the third button to the first.
  EXPECT_EQ(dlg.m_radio, 0);
  EXPECT_EQ(dlg.m_kind, CString(u"Beta"));
  EXPECT_EQ(dlg.m_hWnd, nullptr);
  EXPECT_EQ(dlg.m_nameEdit.m_hWnd, nullptr);  // went with its window
  const auto log = plat_responder_log();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().template_id, 200);
  EXPECT_EQ(log.front().caption, u"Fields");
  EXPECT_TRUE(boxes().empty());
}

// The first OK fails the range check on 500 and must leave the window up, which the lambda records
// between the two presses. The second OK, with 99, closes it. One box in the log shows that only
// the first complained.
TEST_F(Dialogs, BadTextOnOkKeepsTheDialogOpen) {
  CFieldsDlg dlg;
  dlg.m_percent = 5;
  dlg.m_name = u"Ann";
  bool open_after_bad = false;
  plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {act(plat_ui_action::set_text, IDC_PERCENT, u"500"),
                                                     act(plat_ui_action::press, IDOK),
                                                     run([&](HWND h) { open_after_bad = IsWindowVisible(h); }),
                                                     act(plat_ui_action::set_text, IDC_PERCENT, u"99"),
                                                     act(plat_ui_action::press, IDOK)});
  r.template_id = 200;
  plat_responder_add(r);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(open_after_bad);
  EXPECT_EQ(dlg.m_percent, 99);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, u"Enter a whole number from 0 to 100.");
}

// The exchange in field order: a bad field stops it there, with the prompt,
// the fields before it stored, the ones after it untouched and the focus
// (and an edit's selection) on it.
struct exchange_case {
  const char* name;
  const char16_t* count;
  const char16_t* rate;
  const char16_t* percent;
  const char16_t* text;
  int failing;  // 0: the exchange succeeds
  const char16_t* prompt;
};

// Takes its setup from Dialogs, so each case starts with an empty log and no rules.
class Exchange : public Dialogs, public ::testing::WithParamInterface<exchange_case> {};

TEST_P(Exchange, StopsAtTheFirstBadField) {
  const exchange_case& c = GetParam();
  CFieldsDlg dlg;
  // Creating the dialog runs the filling exchange, so the texts of the case have to be set
  // afterwards or they would be overwritten.
  ASSERT_TRUE(dlg.Create(200));
  dlg.ShowWindow(SW_SHOW);
  // The focus checked at the end can only move to a control if the dialog is active.
  SetActiveWindow(dlg.m_hWnd);
  SetDlgItemTextW(dlg.m_hWnd, IDC_COUNT, c.count);
  SetDlgItemTextW(dlg.m_hWnd, IDC_RATE, c.rate);
  SetDlgItemTextW(dlg.m_hWnd, IDC_PERCENT, c.percent);
  // The edit's limit of 8 holds for typing, not for text set by a program. That is how a name of
  // 10 characters gets in to be refused.
  SetDlgItemTextW(dlg.m_hWnd, IDC_NAME, c.text);
  // m_check starts as 1, so finding 0 later proves that the exchange got this far.
  SendDlgItemMessageW(dlg.m_hWnd, IDC_CHECK, BM_SETCHECK, BST_UNCHECKED, 0);
  plat_responder_clear_log();

  // Never gets a window; it only supplies the starting values to compare with.
  const CFieldsDlg fresh;
  EXPECT_EQ(dlg.UpdateData(TRUE), c.failing == 0);
  // Field order: count, rate, percent (0..100), name (8 characters), then
  // the rest, which only a complete exchange reaches.
  const int order[] = {IDC_COUNT, IDC_RATE, IDC_PERCENT, IDC_NAME, IDC_CHECK};
  // The index of the failing field, or 5 when none fails. For IDC_PERCENT it is 2: count and rate
  // were read, name and check were not.
  const int stop = c.failing ? int(std::find(std::begin(order), std::end(order), c.failing) - std::begin(order)) : 5;
  // A checked field has its value stored before the check refuses it.
  const bool count_read = stop > 0, rate_read = stop > 1;
  // 101 is a valid number, so it is already in m_percent when the range check refuses it. A text
  // that is no number at all, such as "4x2", never reaches its member.
  const bool percent_read = stop > 2 || c.failing == IDC_PERCENT, name_read = stop > 3 || c.failing == IDC_NAME;
  EXPECT_EQ(dlg.m_count != fresh.m_count, count_read);
  EXPECT_EQ(dlg.m_rate != fresh.m_rate, rate_read);
  EXPECT_EQ(dlg.m_percent != fresh.m_percent, percent_read);
  EXPECT_EQ(dlg.m_name != fresh.m_name, name_read);
  EXPECT_EQ(dlg.m_check, stop > 4 ? 0 : fresh.m_check);
  const auto shown = boxes();
  if (!c.failing) {
    EXPECT_TRUE(shown.empty());
  } else {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.prompt);
    EXPECT_EQ(shown[0].icon, UINT(MB_ICONEXCLAMATION));
    HWND bad = GetDlgItem(dlg.m_hWnd, c.failing);
    EXPECT_EQ(GetFocus(), bad);
    // Starts with from after to, so a control that did not fill them in fails the check.
    DWORD from = 1, to = 0;
    SendMessageW(bad, EM_GETSEL, WPARAM(&from), LPARAM(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, DWORD(GetWindowTextLengthW(bad)));
  }
  dlg.DestroyWindow();
}

// Most cases spoil one field and leave the others good, so the place of the stop is certain.
// 99999999999 is all digits but too large for an int, and 1e39 fits a double but not a float,
// whose largest value is about 3.4e38. The name of a case becomes part of the test's name and so
// may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, Exchange,
    ::testing::Values(
        exchange_case{"all_good", u"42", u" 2.5 ", u"100", u"Ann", 0, nullptr},
        exchange_case{"count_not_a_number", u"4x2", u"2.5", u"100", u"Ann", IDC_COUNT, AFX_PROMPT_WHOLE_NUMBER},
        exchange_case{"count_too_big", u"99999999999", u"2.5", u"100", u"Ann", IDC_COUNT, AFX_PROMPT_WHOLE_NUMBER},
        exchange_case{"rate_not_a_number", u"42", u"2,5", u"100", u"Ann", IDC_RATE, AFX_PROMPT_NUMBER},
        exchange_case{"rate_empty", u"42", u"  ", u"100", u"Ann", IDC_RATE, AFX_PROMPT_NUMBER},
        exchange_case{"rate_beyond_float", u"42", u"1e39", u"100", u"Ann", IDC_RATE, AFX_PROMPT_NUMBER},
        exchange_case{"percent_out_of_range", u"42", u"2.5", u"101", u"Ann", IDC_PERCENT,
                      u"Enter a whole number from 0 to 100."},
        exchange_case{"name_too_long", u"42", u"2.5", u"7", u"Alexandria", IDC_NAME,
                      u"Enter no more than 8 characters."}),
    [](const ::testing::TestParamInfo<exchange_case>& info) { return std::string(info.param.name); });

// Numbers as the fields read them: the C locale, blanks around allowed,
// nothing else after the number, each type's range.
TEST_F(Dialogs, NumberFieldsReadTheirWholeText) {
  struct number_case {
    const char16_t* text;
    bool as_int, as_uint, as_double;
    double value;
  };
  // Each text is read as three types. 2147483648 is one more than the largest int but fits a UINT,
  // 4294967296 fits neither, and -3 is refused for a UINT instead of wrapping round. A fraction or
  // an exponent is accepted for double only, even where the value is whole, as in 1e3.
  const number_case cases[] = {
      {u"12", true, true, true, 12},           {u" -3\t", true, false, true, -3},
      {u"+5", true, true, true, 5},            {u"+-5", false, false, false, 0},
      {u"2147483647", true, true, true, 2147483647.0}, {u"2147483648", false, true, true, 2147483648.0},
      {u"4294967296", false, false, true, 4294967296.0}, {u"1.5", false, false, true, 1.5},
      {u"1e3", false, false, true, 1000},      {u"0x10", false, false, false, 0},
      {u"nan", false, false, false, 0},        {u"12abc", false, false, false, 0},
      {u"", false, false, false, 0},
  };
  CFieldsDlg dlg;
  ASSERT_TRUE(dlg.Create(200));
  for (const number_case& c : cases) {
    // Narrows unit by unit, which is enough because the texts are plain ASCII.
    SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
    SetDlgItemTextW(dlg.m_hWnd, IDC_COUNT, c.text);
    int i = -1;
    UINT u = 7;
    double d = -1;
    // Made by hand instead of through UpdateData, so that the exception of a refused field arrives
    // here and can be counted.
    CDataExchange dx(&dlg, TRUE);
    bool ok = true;
    try { DDX_Text(&dx, IDC_COUNT, i); } catch (const CUserException&) { ok = false; }
    EXPECT_EQ(ok, c.as_int);
    if (ok) {
      EXPECT_EQ(i, int(c.value));
    }
    // Reset for each type; a refusal as int says nothing about the next reading.
    ok = true;
    try { DDX_Text(&dx, IDC_COUNT, u); } catch (const CUserException&) { ok = false; }
    EXPECT_EQ(ok, c.as_uint);
    if (ok) {
      EXPECT_EQ(u, UINT(c.value));
    }
    ok = true;
    try { DDX_Text(&dx, IDC_COUNT, d); } catch (const CUserException&) { ok = false; }
    EXPECT_EQ(ok, c.as_double);
    if (ok) {
      EXPECT_EQ(d, c.value);
    }
  }
  // Written back: 15 significant digits for double.
  double third = 1.0 / 3.0;
  CDataExchange load(&dlg, FALSE);
  DDX_Text(&load, IDC_COUNT, third);
  EXPECT_EQ(item_text(dlg.m_hWnd, IDC_COUNT), u"0.333333333333333");
  dlg.DestroyWindow();
}

TEST_F(Dialogs, ListsCombosAndRadiosExchangeBothWays) {
  CFieldsDlg dlg;
  ASSERT_TRUE(dlg.Create(200));
  HWND h = dlg.m_hWnd;
  // Two exchanges on one dialog: load writes members to the controls, save reads the controls
  // back.
  CDataExchange load(&dlg, FALSE), save(&dlg, TRUE);
  // Counted from 0, so this selects Gamma, the last of the three entries.
  int index = 2;
  DDX_CBIndex(&load, IDC_KIND, index);
  CString text;
  DDX_CBString(&save, IDC_KIND, text);
  EXPECT_EQ(text, CString(u"Gamma"));
  // Exact matching does not take a prefix; the drop-down list keeps no
  // selection for a text it lacks.
  text = u"Gam";
  DDX_CBString(&load, IDC_KIND, text);
  // "Gam" was matched as the beginning of Gamma, so the selection is still entry 2. The exact form
  // on the next line clears it.
  EXPECT_EQ(SendDlgItemMessageW(h, IDC_KIND, CB_GETCURSEL, 0, 0), 2);
  DDX_CBStringExact(&load, IDC_KIND, text);
  EXPECT_EQ(SendDlgItemMessageW(h, IDC_KIND, CB_GETCURSEL, 0, 0), CB_ERR);
  text = u"Alpha";
  DDX_CBStringExact(&load, IDC_KIND, text);
  EXPECT_EQ(SendDlgItemMessageW(h, IDC_KIND, CB_GETCURSEL, 0, 0), 0);
  // A radio group: only one checked, none gives -1.
  int radio = 1;
  DDX_Radio(&load, IDC_FIRST_RADIO, radio);
  EXPECT_EQ(IsDlgButtonChecked(h, IDC_FIRST_RADIO), 0u);
  EXPECT_EQ(IsDlgButtonChecked(h, IDC_FIRST_RADIO + 1), 1u);
  radio = -1;
  DDX_Radio(&load, IDC_FIRST_RADIO, radio);
  // No button has this index, so the -1 checked below must have been written by the reading
  // exchange.
  radio = 5;
  DDX_Radio(&save, IDC_FIRST_RADIO, radio);
  EXPECT_EQ(radio, -1);
  // A missing control is a fault of the program, not the user's.
  int missing = 0;
  // No control has this id. The exception is not a CUserException, the kind a wrongly filled field
  // raises.
  EXPECT_THROW(DDX_Text(&save, 4242, missing), CNotSupportedException);
  dlg.DestroyWindow();
}

TEST_F(Dialogs, CentredOnTheOwnerUnlessPlacedByThemselves) {
  // A fixed size, large enough that the edges of the screen do not push the centred dialog aside.
  plat_set_screen_size(1280, 1024);
  HWND owner = CreateWindowExW(0, u"Static", u"Owner", WS_POPUP | WS_VISIBLE, 100, 200, 600, 400, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  CWnd owner_wnd(owner);
  CFieldsDlg centred;
  ASSERT_TRUE(centred.Create(200, &owner_wnd));
  CRect r;
  centred.GetWindowRect(&r);
  // The owner spans 100 to 700, so its middle is 400. A dialog 300 wide would start at (800 - 300)
  // / 2 = 250.
  EXPECT_EQ(r.left, (100 + 700 - r.Width()) / 2);
  EXPECT_EQ(r.top, (200 + 600 - r.Height()) / 2);
  centred.DestroyWindow();

  class CPlacedDlg : public CDialog {
   public:
    CPlacedDlg() : CDialog(201) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      // Moves the window after the base class has run; the dialog must then stay at 5, 6 and not
      // be centred. The two zeros are a size that SWP_NOSIZE ignores.
      SetWindowPos(m_hWnd, nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return TRUE;
    }
  };
  CPlacedDlg placed;
  ASSERT_TRUE(placed.Create(201, &owner_wnd));
  placed.GetWindowRect(&r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
  placed.DestroyWindow();
  // The wrapper gives up the handle first, so it does not hold a window that is destroyed on the
  // next line.
  owner_wnd.Detach();
  DestroyWindow(owner);
}

// A child dialog (a page inside a pane) lies inside the window it is given;
// a pop-up one made from the same window is owned by its top-level window.
TEST_F(Dialogs, AChildDialogLiesInsideTheWindowGivenAndAPopUpIsOwnedByItsTopLevel) {
  HWND top = CreateWindowExW(0, u"Static", u"Top", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                             nullptr, nullptr);
  HWND pane = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 50, 40, 400, 300, top, nullptr, nullptr,
                              nullptr);
  ASSERT_TRUE(top && pane);
  CWnd pane_wnd(pane);
  CDialog page(210);
  // Template 210 makes a child window, so the pane given becomes its parent.
  ASSERT_TRUE(page.Create(210, &pane_wnd));
  EXPECT_EQ(::GetParent(page.m_hWnd), pane);
  CFieldsDlg popup;
  ASSERT_TRUE(popup.Create(200, &pane_wnd));
  // A child window cannot own a pop-up, so the owner is the top-level window above the pane.
  EXPECT_EQ(::GetWindow(popup.m_hWnd, GW_OWNER), top);
  popup.DestroyWindow();
  page.DestroyWindow();
  pane_wnd.Detach();
  // Takes the pane with it, which is why the pane is only detached and not destroyed by itself.
  DestroyWindow(top);
}

// A damaged entry list ends the dialog at once with -1, and a missing
// template makes no dialog.
TEST_F(Dialogs, DamagedOrMissingTemplatesAreRefused) {
  CDialog damaged(202);
  // -1 cannot be mistaken for a button's id such as IDOK. No rule is added here, so nothing would
  // work a dialog that did open.
  EXPECT_EQ(damaged.DoModal(), -1);
  CDialog none(4321);
  EXPECT_EQ(none.DoModal(), -1);
  EXPECT_FALSE(none.Create(4321));
  // Refusing a template is told by the return value alone; the user sees no message.
  EXPECT_TRUE(boxes().empty());
}

}  // namespace
