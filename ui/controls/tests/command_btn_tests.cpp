// The command button running its list: what each command type asks for,
// the stop rules, the failure message, scripts and notifications, and its
// string properties and keys.
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "ui/controls/control_commands.h"
#include "ui/controls/tests/control_fixture.h"

namespace {

// Fixture with two controls on one screen: the button under test and a slider that counts the
// update notices it gets. Tests fill the button's command list with Add, run it by OnClicked or a
// key, and then read what the recording services logged. Codes gives the order of the requests.
class command_button : public controls_test {
 protected:
  test_screen screen;
  CCommandBtn* button = nullptr;
  CTestSlider* watcher = nullptr;

  void SetUp() override {
    // The base goes first, so that the services are installed and the control ids restarted before
    // any control is made.
    controls_test::SetUp();
    button = new CCommandBtn;
    button->nLeft = 10;
    button->nTop = 10;
    button->nWidth = 80;
    button->nHeight = 25;
    button->m_prop.strWindowText = u"Run";
    screen.doc()->AddControl(button);
    watcher = new CTestSlider;
    screen.doc()->AddControl(watcher);
    screen.view->CreateScreenControls(FALSE);
    watcher->refreshed = 0;  // the screen's opening notice
  }
  // The arguments come in the order type, sub, text, but the COMMAND initializer takes sub, text,
  // type.
  void Add(int type, int sub, const char16_t* text) { button->m_cmd.commands.Add({sub, text, type}); }
  // Lists logged requests only. Some queries are answered by the recorder without being logged,
  // such as the engine status (109 with 14), and do not show up here.
  std::vector<int> Codes() {
    std::vector<int> codes;
    for (const auto& c : services.calls) codes.push_back(c.code);
    return codes;
  }
};

TEST_F(command_button, each_command_type_goes_where_it_belongs) {
  struct row {
    int type, sub;
    const char16_t* text;
    // An empty list means the command was refused before any request went out, which goes with the
    // result -1.
    std::vector<int> codes;  // CommandProc codes asked, in order
    int result;
  } rows[] = {
      {0, 0, u"ext", {0}, 1},
      {2, 3, u"next.qns", {2}, 1},
      {4, 0, u"notes.txt", {4}, 1},
      {5, 2, u"", {5, 114}, 1},
      {6, 1, u"", {6}, 1},
      {7, 1, u"MENU>RUN", {7, 114}, 1},
      {11, 4, u"menu", {11}, 1},
      {13, 2, u"linked", {13}, 1},
      {121, 5, u"net", {121}, 1},
      {106, 1, u"title", {106}, 1},
      {109, 44, u"base", {109, 114}, 1},
      // Codes whose request would read the text as a record are refused.
      {103, 2, u"not a record", {}, -1},
      {107, 0, u"not a value record", {}, -1},
      {109, 12, u"not an attribute request", {}, -1},
      {117, 1, u"not a file operation", {}, -1},
  };
  for (const row& r : rows) {
    services.calls.clear();
    COMMAND c{r.sub, r.text, r.type};
    // Called directly, without the button's list, so the stop rules and the failure message play
    // no part here.
    EXPECT_EQ(CCommandBtn::DoCommand(c, button), r.result) << r.type;
    EXPECT_EQ(Codes(), r.codes) << r.type;
    if (!r.codes.empty() && r.type != 5 && r.type != 109) {
      // Types 0 and 4 pass the address of their text in place of a sub-code; the recorder logs
      // that text and puts 0 for the sub-code.
      EXPECT_EQ(services.calls[0].sub, r.type == 0 || r.type == 4 ? 0 : r.sub) << r.type;
      EXPECT_EQ(services.calls[0].text, CString(r.text).ToUtf8()) << r.type;
    }
  }
  // Handlers that are not there yet answer 0; scripts go to the manager.
  EXPECT_EQ(CCommandBtn::DoCommand({0, u"Export,7", 1}, button), -1);  // no graph 7
  EXPECT_EQ(CCommandBtn::DoCommand({0, u"hello()", 12}, button), 1);
  EXPECT_EQ(services.scripts.back(), "hello()");
  EXPECT_EQ(CommandTypeLabel(13), CString(u"Linked Control"));
  EXPECT_EQ(CommandTypeLabel(99), CString());
  EXPECT_EQ(CommandTypeLabel(5), CString(u"Simulation : "));
}

TEST_F(command_button, a_failing_command_ends_the_list_with_its_message_unless_the_list_goes_on) {
  button->m_prop.strScriptFunc = u"after()";
  button->m_prop.bUpdateOthers = 1;
  // Every other code still answers 1, so only the second of the three commands fails.
  services.answers[11] = 0;  // the menu command fails
  Add(7, 0, u"FIRST");
  Add(11, 0, u"broken");
  Add(7, 0, u"THIRD");
  button->OnClicked();
  // FIRST gives 7 and 114, the failing menu command gives 11, and THIRD is never asked.
  EXPECT_EQ(Codes(), (std::vector<int>{7, 114, 11}));
  ASSERT_EQ(services.failures.size(), 1u);
  // The last two parts are the label of the failing command's type and its own text.
  EXPECT_EQ(services.failures[0],
            "Error executing commands|One of the commands on the button failed to execute.|Menu : |broken");
  EXPECT_TRUE(services.scripts.empty());
  EXPECT_EQ(watcher->refreshed, 1);  // the others still hear of the click

  services.calls.clear();
  services.failures.clear();
  // With this flag the same list runs to its end: the failure shows no message, THIRD is asked and
  // the script runs.
  button->m_cmd.bContinueIfFalse = 1;
  button->OnClicked();
  EXPECT_EQ(Codes(), (std::vector<int>{7, 114, 11, 7, 114}));
  EXPECT_TRUE(services.failures.empty());
  EXPECT_EQ(services.scripts, std::vector<std::string>{"after()"});
}

TEST_F(command_button, commands_that_replace_the_screen_or_close_the_project_end_the_list) {
  struct row {
    int type, sub;
    const char16_t* text;
    bool continues;
    bool notifies;
  } rows[] = {
      {2, 0, u"other.qns", false, true},        // the main screen was replaced
      {2, 1, u"mini", true, false},             // a mini screen opened beside it
      {10, 0, u"Close Mini Screen", false, true},
      {10, 0, u"Close Mini Screen:other.QNN", true, false},
      {10, 0, u"close project", false, false},
      {10, 0, u"Open Parent Project", false, false},
      {10, 0, u"Open Sub-Project:Inner", false, false},
  };
  // Without this entry ProfileInt would answer with whatever fallback the caller passes.
  services.profile[u"SubProjectMessages"] = 0;
  for (const row& r : rows) {
    button->m_cmd.commands.RemoveAll();
    services.calls.clear();
    watcher->refreshed = 0;
    // Turns off the click's own notice, so any refresh the watcher counts comes from the command
    // itself.
    button->m_prop.bUpdateOthers = 0;
    Add(r.type, r.sub, r.text);
    // A marker command: its text appears in the log only if the list went on past the command
    // under test.
    Add(7, 0, u"AFTER");
    button->OnClicked();
    bool ran_after = false;
    for (const auto& c : services.calls) ran_after |= c.text == "AFTER";
    EXPECT_EQ(ran_after, r.continues) << CString(r.text).ToUtf8();
    EXPECT_EQ(watcher->refreshed > 0, r.notifies) << CString(r.text).ToUtf8();
  }
}

TEST_F(command_button, an_empty_list_runs_the_script_and_notifies_the_others) {
  button->m_prop.strScriptFunc = u"only()";
  button->m_prop.bUpdateOthers = 1;
  button->OnClicked();
  // With no commands nothing can fail, so the click ends as a successful run does.
  EXPECT_EQ(services.scripts, std::vector<std::string>{"only()"});
  EXPECT_EQ(watcher->refreshed, 1);
  // A disabled button does nothing outside design mode.
  button->bDisabled = TRUE;
  button->OnClicked();
  EXPECT_EQ(services.scripts.size(), 1u);
}

TEST_F(command_button, space_on_the_focused_button_runs_its_list_once) {
  Add(7, 0, u"ONCE");
  button->SetFocus();
  plat_inject_keypress(VK_SPACE);
  pump_until_idle();
  // One pair of codes means one run; acting on both the press and the release would give 7, 114,
  // 7, 114.
  EXPECT_EQ(Codes(), (std::vector<int>{7, 114}));
}

TEST_F(command_button, string_properties_set_the_look_and_pass_the_rest_on) {
  struct row {
    const char16_t* name;
    const char16_t* value;
  } rows[] = {{u"flat", u"1"}, {u"Rounded", u"1"}, {u"BitmapBtnAlignment", u"2"}, {u"HoverSound", u"ding.wav"}};
  for (const row& r : rows) {
    CString name = r.name, value = r.value;
    GENERALCONTAINER c;
    // The container carries the property's name in pData and its value in pName, the reverse of
    // what the fields suggest.
    c.pData = &name;
    c.pName = &value;
    EXPECT_EQ(button->SetControlProperty(&c), 1);
  }
  EXPECT_EQ(button->m_cmd.bFlat, 1);
  EXPECT_EQ(button->m_cmd.bRounded, 1);
  EXPECT_EQ(button->m_cmd.nBitmapBtnAlignment, 2);
  EXPECT_EQ(button->m_cmd.strHoverSound, CString(u"ding.wav"));
  CString verb = u"SetFillColour", colour = u"255-0-0";
  GENERALCONTAINER c;
  c.pData = &verb;
  c.pName = &colour;
  EXPECT_EQ(button->SetControlProperty(&c), 1);
  // The text gives red, green, blue, while a COLORREF keeps red in its lowest byte, so 255-0-0
  // becomes 0x0000FF.
  EXPECT_EQ(button->m_fill[0].clrFill, 0x0000FFu);
  colour = u"16711680";
  // The container still points at colour, so assigning a new text is enough to change the request.
  button->SetControlProperty(&c);
  // A single number is taken as the COLORREF itself: 16711680 is 0xFF0000, which is blue.
  EXPECT_EQ(button->m_fill[0].clrFill, 0xFF0000u);
  colour = u"-1";
  button->SetControlProperty(&c);
  // The value -1 is kept with all bits set and is not cut to 24 bits.
  EXPECT_EQ(button->m_fill[0].clrFill, 0xFFFFFFFFu);
  // The button's dialog code says whether it is the default one.
  button->SendMessage(BM_SETSTYLE, BS_DEFPUSHBUTTON, 0);
  EXPECT_NE(button->SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON, 0);
  EXPECT_NE(button->GetStyle() & BS_OWNERDRAW, 0u);
  EXPECT_EQ(button->SendMessage(BM_GETCHECK), 0);
}

TEST_F(command_button, a_copy_takes_the_list_and_the_source_id) {
  Add(7, 1, u"MENU>RUN");
  button->m_prop.nSumMode = 2;
  CCommandBtn copy;
  // The last two arguments shift the copy: the button stands at 10, 10, so the copy lands at 15,
  // 17.
  button->CopyProperties(&copy, TRUE, 5, 7);
  EXPECT_EQ(copy.m_cmd.commands.GetSize(), 1);
  EXPECT_EQ(copy.nSourceID, button->nControlID);
  EXPECT_EQ(copy.nLeft, 15);
  EXPECT_EQ(copy.nTop, 17);
  // The sum mode is not copied as it stands: the source has 2 and the copy gets 1.
  EXPECT_EQ(copy.m_prop.nSumMode, 1);
}

}  // namespace
