// The scripts' dialogs as a user meets them: the input box answered through
// its own edit field and buttons, the please-wait notice as it stands on the
// screen, the file checks' messages; then the line language's built-ins for
// dialogs and system names, one table of functions with the user's answers.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <functional>

#include "platform/framework/afxwin.h"
#include "platform/text/unicode.h"
#include "platform/win32/message_box.h"
#include "script/dialogs/script_dialogs.h"
#include "script/manager/file_checks.h"
#include "script/tests/script_fixture.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace {

using delvo_test::act;
using script_test::script_fixture;

// Gives the text of one dialog item, cut at 511 characters. The buffer starts zeroed, so a call
// that writes nothing leaves an empty text.
std::u16string item_text(HWND dialog, int id) {
  char16_t text[512] = {};
  ::GetWindowTextW(::GetDlgItem(dialog, id), text, 512);
  return text;
}

// The notices on the screen: shown top-level windows without a caption
// whose item 1000 says something, each with what it says.
struct notice {
  HWND window;
  std::u16string says;
};
// Works in two passes: first it gathers the visible top-level windows, then it keeps those that
// look like a notice. The text of item 1000 is not tested, so a notice with an empty message is
// listed too.
std::vector<notice> notices() {
  std::vector<HWND> shown;
  // The callback has to be a plain function, so the lambda captures nothing and the list travels
  // through the LPARAM. Returning TRUE keeps the enumeration going.
  EnumWindows(
      [](HWND h, LPARAM list) -> BOOL {
        if (IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(h);
        return TRUE;
      },
      LPARAM(&shown));
  std::vector<notice> found;
  for (HWND h : shown) {
    char16_t caption[64] = {};
    ::GetWindowTextW(h, caption, 64);
    HWND item = ::GetDlgItem(h, 1000);
    // An empty caption alone is not enough, since other windows may have none; item 1000 must
    // exist and be visible as well.
    if (!caption[0] && item && IsWindowVisible(item)) found.push_back({h, item_text(h, 1000)});
  }
  return found;
}

// A strict responder for the test's length: what no rule answers fails.
struct strict_responder {
  // Rules and log are cleared before the strict mode starts, so nothing left by an earlier test
  // can answer a dialog or be counted here.
  strict_responder() {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_set_strict(true);
  }
  // As a destructor this also runs when an ASSERT leaves the test early, so the strict mode and
  // the rules do not reach the next test.
  ~strict_responder() {
    plat_responder_set_strict(false);
    plat_responder_clear_rules();
    plat_responder_clear_log();
  }
};

// Cancel must give back the value passed in, even after typing: with Anne passed in and Bert
// typed, OK gives Bert and Cancel gives Anne.
TEST(ScriptDialogs, TheInputBoxGivesWhatWasTypedOrKeepsItsValue) {
  strict_responder responder;
  const struct {
    const char* what;
    std::u16string prompt, caption, value;
    std::u16string typed;  // empty: nothing typed
    int button;
    std::u16string result;
  } rows[] = {
      {"OK after typing", u"Your name?", u"Name", u"Anne", u"Bert", IDOK, u"Bert"},
      {"Cancel after typing", u"Your name?", u"Name", u"Anne", u"Bert", IDCANCEL, u"Anne"},
      {"OK on the value", u"Which run?", u"Run", u"base", u"", IDOK, u"base"},
      {"an empty prompt and value", u"", u"Empty", u"", u"", IDOK, u""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The rule of the previous row holds references to that row's local variables, so it has to go
    // before the next box opens.
    plat_responder_clear_rules();
    // The dash marks a text that was never read. Without it, the row with the empty prompt and
    // value would pass even if the box had not been looked at.
    std::u16string shown_prompt = u"-", shown_value = u"-", shown_caption = u"-";
    // Reading the box is the first action, ahead of the typing, so shown_value is what the box
    // opened with and not the typed text.
    std::vector<plat_ui_action> actions{delvo_test::run([&](HWND box) {
      shown_prompt = item_text(box, 3001);
      shown_value = item_text(box, 3000);
      char16_t caption[64] = {};
      ::GetWindowTextW(box, caption, 64);
      shown_caption = caption;
    })};
    // A row with nothing typed leaves the edit field alone, so OK must return the value it was
    // opened with, such as "base".
    if (!r.typed.empty()) actions.push_back(act(plat_ui_action::set_text, 3000, r.typed));
    // The button comes last because it closes the box; actions after it would have no dialog to
    // work on.
    actions.push_back(act(plat_ui_action::press, r.button));
    plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, actions, r.caption));
    EXPECT_EQ(ScriptInputBox(nullptr, CString(r.prompt), CString(r.caption), CString(r.value)).str(), r.result);
    // What the box showed: the prompt (never the template's "Message"), the
    // value in the edit field and the caption as its title.
    EXPECT_EQ(shown_prompt, r.prompt);
    EXPECT_EQ(shown_value, r.value);
    EXPECT_EQ(shown_caption, r.caption);
  }
  // Enter takes the typed text as OK does.
  plat_responder_clear_rules();
  // No button is pressed in this rule. The box closes through the Enter key alone, and the result
  // Carl shows that it counted as OK.
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG,
                                      {act(plat_ui_action::set_text, 3000, u"Carl"), delvo_test::run([](HWND) {
                                         delvo_test::press_key(VK_RETURN);
                                       })},
                                      u"Name"));
  EXPECT_EQ(ScriptInputBox(nullptr, u"Your name?", u"Name", u"Anne").str(), u"Carl");
}

TEST(ScriptDialogs, ThePleaseWaitNoticeShowsItsMessage) {
  strict_responder responder;
  // The counts below mean something only if no notice is left on the screen from before.
  ASSERT_TRUE(notices().empty());
  CWnd* first = ScriptPleaseWaitShow(u"Loading the runs");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0].says, u"Loading the runs");
  // A new message goes into the same window.
  ScriptPleaseWaitSetText(first, u"Saving the runs");
  ASSERT_EQ(notices().size(), 1u);
  EXPECT_EQ(notices()[0].window, first->GetSafeHwnd());
  EXPECT_EQ(notices()[0].says, u"Saving the runs");
  // The caller owns the returned window, and deleting the object must also take the notice off the
  // screen.
  delete first;
  EXPECT_TRUE(notices().empty());
  // An empty message shows an empty notice, not the template's text.
  CWnd* empty = ScriptPleaseWaitShow(u"");
  ASSERT_NE(empty, nullptr);
  // The handle is used directly here, because the text to be checked is the empty one and the
  // window itself must still be visible.
  HWND window = empty->GetSafeHwnd();
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(item_text(window, 1000), u"");
  delete empty;
}

TEST(ScriptDialogs, FileChecksSayWhichFileIsMissing) {
  strict_responder responder;
  script_fixture f;
  // This is the file that both the plain path and the pattern *.txt have to find; gone.txt is
  // never written.
  const std::string here = f.write("table.txt", "a table\n");
  const std::u16string file = plat_utf8_to_utf16(here);
  const std::u16string pattern = plat_utf8_to_utf16(f.folder() + "*.txt");
  const std::u16string missing = plat_utf8_to_utf16(f.folder() + "gone.txt");
  // The show flag governs only the message, not the result: the missing file gives 0 with it and
  // without it. A null path counts as missing too, and its message ends after the dash.
  const struct {
    const char* what;
    const char16_t* path;
    int show;
    int found;
    std::u16string shown;  // the message box, empty for none
  } rows[] = {
      {"a file", file.c_str(), 1, 1, u""},
      {"a pattern that matches", pattern.c_str(), 1, 1, u""},
      {"a missing file, told", missing.c_str(), 1, 0, u"Invalid File - " + missing},
      {"a missing file, not told", missing.c_str(), 0, 0, u""},
      {"no path", nullptr, 1, 0, u"Invalid File - "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The log is emptied for each row, so a single entry means one box from this call.
    plat_responder_clear_log();
    EXPECT_EQ(FindFileExists(r.path, r.show), r.found);
    const std::vector<plat_ui_event> log = plat_responder_log();
    if (r.shown.empty()) {
      EXPECT_TRUE(log.empty());
    } else {
      // This has to be an ASSERT, because the lines after it read the first entry of the log.
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].kind, PLAT_UI_MESSAGE_BOX);
      EXPECT_EQ(log[0].text, r.shown);
      EXPECT_EQ(log[0].icon, UINT(MB_ICONERROR));
      EXPECT_EQ(log[0].buttons, std::vector<int>{IDOK});
    }
  }
  // The status check does not search: a pattern is no file.
  plat_responder_clear_log();
  // The same pattern that FindFileExists accepted gives 0 here, and the message has its own form,
  // with a colon and the path in quotes.
  EXPECT_EQ(CheckFileExists(CString(pattern), 1), 0);
  ASSERT_EQ(plat_responder_log().size(), 1u);
  EXPECT_EQ(plat_responder_log()[0].text, u"Invalid File : '" + pattern + u"'");
  EXPECT_EQ(CheckFileExists(CString(file), 1), 1);
}

// The expected value for GetUserName, taken from the system's user database. A user id without an
// entry gives an empty text.
std::u16string user_name() {
  const passwd* entry = getpwuid(getuid());
  return plat_utf8_to_utf16(entry && entry->pw_name ? entry->pw_name : "");
}

std::u16string computer_name() {
  // The zeroed buffer and the size less one keep a closing zero in place even when the host name
  // is cut.
  char name[256] = {};
  gethostname(name, sizeof name - 1);
  return plat_utf8_to_utf16(name);
}

std::u16string domain_name() {
  char name[261] = {};
  // Three cases count as no domain: the call fails, the name is empty, or it is "(none)", which
  // Linux reports when none is set. The text for them is the one the built-in must return.
  const bool none = getdomainname(name, 260) != 0 || !name[0] || std::string(name) == "(none)";
  return none ? u"FAILED TO GET DOMAIN NAME" : plat_utf8_to_utf16(name);
}

// One script holds all the functions, and the rows call them in turn. The please-wait rows build
// on each other: show, show again in the same window, hide, hide with nothing there, show anew.
// They must keep this order.
TEST(ScriptDialogs, TheLineLanguagesDialogAndSystemBuiltins) {
  strict_responder responder;
  script_fixture f;
  const std::string table = f.write("model/table.txt", "a table\n");
  // This file is never created, since a save dialog may name a new file.
  const std::string chosen = f.folder() + "model/chosen.txt";
  ASSERT_EQ(f.load("sub Ask() as string\n"
                   "return InputBox(\"Your name?\", \"Name\", \"Anne\")\n"
                   "end sub\n"
                   "sub Open() as string\n"
                   "return FileOpenDlg(\"Open a table\", \"txt\", \"\", \"Text files|*.txt||\")\n"
                   "end sub\n"
                   "sub OpenName() as string\n"
                   "return FileOpenDlgNoDirName(\"Open a table\", \"txt\", \"\", \"Text files|*.txt||\")\n"
                   "end sub\n"
                   "sub Save() as string\n"
                   "return FileSaveDlg(\"Save a table\", \"txt\", \"\", \"Text files|*.txt||\")\n"
                   "end sub\n"
                   "sub SaveAs() as string\n"
                   "return FileSaveDlg(\"Save as\", \"txt\", \"\", \"Text files|*.txt||\")\n"
                   "end sub\n"
                   "sub Wait(input text as string)\n"
                   "call ShowPleaseWaitDialog(text)\n"
                   "end sub\n"
                   "sub Done()\n"
                   "call HidePleaseWaitDialog()\n"
                   "end sub\n"
                   "sub Computer() as string\n"
                   "return GetComputerName()\n"
                   "end sub\n"
                   "sub User() as string\n"
                   "return GetUserName()\n"
                   "end sub\n"
                   "sub Domain() as string\n"
                   "return GetDomainName()\n"
                   "end sub\n"),
            1);
  // Declared outside the table because one row stores the window here and later rows compare with
  // it.
  HWND first_notice = nullptr;
  const struct {
    const char* what;
    const char* function;
    // Written as in a script call, so a text argument carries its own quotes.
    const char* args;
    std::vector<plat_ui_rule> rules;
    std::u16string result;
    // The empty default lets a row leave this out; the loop calls it only when it is set.
    std::function<void()> then = {};  // what the screen shows afterwards
  } rows[] = {
      {"InputBox answered with OK", "Ask", "",
       {delvo_test::rule(PLAT_UI_DIALOG,
                         {act(plat_ui_action::set_text, 3000, u"Bert"), act(plat_ui_action::press, IDOK)}, u"Name")},
       u"Bert"},
      {"InputBox cancelled after typing", "Ask", "",
       {delvo_test::rule(PLAT_UI_DIALOG,
                         {act(plat_ui_action::set_text, 3000, u"Bert"), act(plat_ui_action::press, IDCANCEL)},
                         u"Name")},
       u"Anne"},
      {"FileOpenDlg", "Open", "",
       {delvo_test::rule(PLAT_UI_FILE_OPEN, {act(plat_ui_action::pick_path, 0, plat_utf8_to_utf16(table))})},
       plat_utf8_to_utf16(table)},
      {"FileOpenDlgNoDirName", "OpenName", "",
       {delvo_test::rule(PLAT_UI_FILE_OPEN, {act(plat_ui_action::pick_path, 0, plat_utf8_to_utf16(table))})},
       u"table.txt"},
      {"FileSaveDlg", "SaveAs", "",
       {delvo_test::rule(PLAT_UI_FILE_SAVE, {act(plat_ui_action::pick_path, 0, plat_utf8_to_utf16(chosen))})},
       plat_utf8_to_utf16(chosen)},
      {"FileSaveDlg cancelled", "Save", "",
       {delvo_test::rule(PLAT_UI_FILE_SAVE, {act(plat_ui_action::answer, IDCANCEL)})}, u""},
      {"ShowPleaseWaitDialog", "Wait", "\"Loading the runs\"", {}, u"",
       [&] {
         // A failed ASSERT leaves only this lambda, not the test, but it still guards the index in
         // the next line.
         ASSERT_EQ(notices().size(), 1u);
         EXPECT_EQ(notices()[0].says, u"Loading the runs");
         first_notice = notices()[0].window;
       }},
      {"ShowPleaseWaitDialog again", "Wait", "\"Saving the runs\"", {}, u"",
       [&] {
         ASSERT_EQ(notices().size(), 1u);
         // The same handle as before shows that the second message went into the standing notice
         // and did not open another.
         EXPECT_EQ(notices()[0].window, first_notice);
         EXPECT_EQ(notices()[0].says, u"Saving the runs");
       }},
      {"HidePleaseWaitDialog", "Done", "", {}, u"",
       [&] {
         EXPECT_TRUE(notices().empty());
         // The window must be destroyed and not merely hidden, which an empty list of visible
         // notices would not tell.
         EXPECT_FALSE(IsWindow(first_notice));
       }},
      {"HidePleaseWaitDialog with no notice", "Done", "", {}, u"", [&] { EXPECT_TRUE(notices().empty()); }},
      {"ShowPleaseWaitDialog after Hide", "Wait", "\"Loading again\"", {}, u"",
       [&] {
         ASSERT_EQ(notices().size(), 1u);
         EXPECT_EQ(notices()[0].says, u"Loading again");
       }},
      {"GetComputerName", "Computer", "", {}, computer_name()},
      {"GetUserName", "User", "", {}, user_name()},
      {"GetDomainName", "Domain", "", {}, domain_name()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Rules are dropped for each row, so an answer meant for an earlier dialog cannot serve a
    // later one.
    plat_responder_clear_rules();
    for (const plat_ui_rule& rule : r.rules) plat_responder_add(rule);
    EXPECT_EQ(f.run(r.function, r.args), r.result);
    if (r.then) r.then();
  }
  // The last row leaves its notice standing; this takes it down, so that a later test starts with
  // a clear screen.
  f.run("Done");
}

}  // namespace
