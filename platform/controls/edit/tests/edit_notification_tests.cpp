// What each programmatic operation and each kind of typing sends to the
// parent, and what it leaves in the control.
#include <functional>

#include "platform/controls/edit/tests/edit_test_fixture.h"

using namespace edit_test;

namespace {

// Checks which notifications the parent gets, in which order, and what state the control is in
// afterwards. The first table runs one operation per fresh control and compares the recorded
// notifications, the text and whether it beeped. The setup itself causes notifications, so the
// record is cleared just before the operation. Other tests follow the modify flag and undo, the
// length limit, and a parent that destroys the control in the middle of a change.
class EditNotifications : public edit_fixture {};

TEST_F(EditNotifications, EachOperationAgainstWhatItSends) {
  struct note_case {
    const char* what;
    DWORD style;
    const char16_t* initial;
    std::function<void(HWND)> act;
    std::vector<std::string> expected;
    std::u16string text_after;
    // Whether it beeped at all; the number of beeps is not checked.
    bool beeps;
  };
  // Only the pointer is captured, which is enough because the rows pass string literals; a
  // temporary string would be gone by the time the function runs.
  auto settext = [](const char16_t* s) { return [s](HWND e) { SendMessageW(e, WM_SETTEXT, 0, LPARAM(s)); }; };
  auto replace = [](const char16_t* s) { return [s](HWND e) { SendMessageW(e, EM_REPLACESEL, TRUE, LPARAM(s)); }; };
  // Typing goes to whichever window has the focus, so the handle is not used.
  auto typing = [](std::u16string s) { return [s](HWND) { plat_inject_text(s); }; };
  const std::vector<std::string> change{"EN_UPDATE", "EN_CHANGE"};
  const std::vector<std::string> none{};
  // The caret of a new control is at the start, so "X" goes in front of "ab" and "2" in front of
  // "1". ES_READONLY and ES_NUMBER hold back typing, with a beep, but not EM_REPLACESEL.
  const note_case cases[] = {
      {"WM_SETTEXT", 0, u"old", settext(u"new"), change, u"new", false},
      {"WM_SETTEXT with the same text", 0, u"same", settext(u"same"), change, u"same", false},
      {"WM_SETTEXT beyond the limit keeps it all",
       0, u"",
       [](HWND e) {
         // The limit binds typing, pasting and EM_REPLACESEL, but not WM_SETTEXT: all four
         // characters stay.
         SendMessageW(e, EM_LIMITTEXT, 2, 0);
         SendMessageW(e, WM_SETTEXT, 0, LPARAM(u"abcd"));
       },
       change, u"abcd", false},
      {"EM_REPLACESEL", 0, u"ab", replace(u"X"), change, u"Xab", false},
      {"EM_REPLACESEL of nothing with nothing", 0, u"ab", replace(u""), none, u"ab", false},
      {"EM_REPLACESEL over the limit",
       0, u"",
       [](HWND e) {
         SendMessageW(e, EM_LIMITTEXT, 3, 0);
         // What fits goes in, and EN_MAXTEXT comes before the notifications of the change.
         SendMessageW(e, EM_REPLACESEL, TRUE, LPARAM(u"abcd"));
       },
       {"EN_MAXTEXT", "EN_UPDATE", "EN_CHANGE"}, u"abc", false},
      {"EM_REPLACESEL in a read-only control", ES_READONLY, u"", replace(u"ro"), change, u"ro", false},
      {"EM_SETSEL", 0, u"abc", [](HWND e) { SendMessageW(e, EM_SETSEL, 0, -1); }, none, u"abc", false},
      {"EM_LIMITTEXT", 0, u"abc", [](HWND e) { SendMessageW(e, EM_LIMITTEXT, 1, 0); }, none, u"abc", false},
      {"typing one character", 0, u"", typing(u"a"), change, u"a", false},
      {"typing two characters", 0, u"", typing(u"ab"), {"EN_UPDATE", "EN_CHANGE", "EN_UPDATE", "EN_CHANGE"}, u"ab",
       false},
      {"typing a pair is one change", 0, u"", typing(u"\U0001F600"), change, u"\U0001F600", false},
      {"typing at the limit",
       0, u"ab",
       [](HWND e) {
         SendMessageW(e, EM_LIMITTEXT, 2, 0);
         SendMessageW(e, EM_SETSEL, 2, 2);
         plat_inject_text(u"c");
       },
       {"EN_MAXTEXT"}, u"ab", false},
      {"typing over a selection at the limit",
       0, u"ab",
       [](HWND e) {
         SendMessageW(e, EM_LIMITTEXT, 2, 0);
         // Replacing one of two characters leaves the length at 2, so the limit is not exceeded
         // and no EN_MAXTEXT comes.
         SendMessageW(e, EM_SETSEL, 0, 1);
         plat_inject_text(u"c");
       },
       change, u"cb", false},
      {"ES_NUMBER refuses a letter", ES_NUMBER, u"1", typing(u"a"), none, u"1", true},
      {"ES_NUMBER takes a digit", ES_NUMBER, u"1", typing(u"2"), change, u"21", false},
      {"ES_NUMBER still takes EM_REPLACESEL", ES_NUMBER, u"1", replace(u"x"), change, u"x1", false},
      {"typing in a read-only control", ES_READONLY, u"ro", typing(u"a"), none, u"ro", true},
      {"losing the focus", 0, u"", [this](HWND) { SetFocus(top); }, {"EN_KILLFOCUS"}, u"", false},
      {"gaining the focus",
       0, u"",
       [this](HWND e) {
         // The loop has already focused the control, so the focus has to leave first, and the
         // EN_KILLFOCUS this sends is dropped.
         SetFocus(top);
         clear();
         SetFocus(e);
       },
       {"EN_SETFOCUS"}, u"", false},
  };
  for (const note_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = make_edit(c.style, c.initial);
    // Ends the test at once, since the steps below mean nothing without a window.
    ASSERT_TRUE(e);
    SetFocus(e);
    pump_until_idle();
    // Must come after the pump, so that EN_SETFOCUS from the line above the pump is dropped as
    // well.
    clear();
    // The count is compared with this starting value, so beeps from earlier rows do not matter.
    size_t beeps_before = beeps();
    c.act(e);
    pump_until_idle();
    EXPECT_EQ(notes(e), c.expected);
    EXPECT_EQ(text_of(e), c.text_after);
    EXPECT_EQ(beeps() > beeps_before, c.beeps);
    DestroyWindow(e);
  }
}

TEST_F(EditNotifications, TheModifyFlagAndUndoFollowUserAndProgramChanges) {
  struct modify_case {
    const char* what;
    std::function<void(HWND)> act;
    bool modified;
    bool can_undo;
  };
  // Typing and EM_REPLACESEL both set the modify flag, but with FALSE in wParam the replacement
  // leaves nothing to undo. WM_SETTEXT resets both, even after typing.
  const modify_case cases[] = {
      {"nothing", [](HWND) {}, false, false},
      {"typing", [](HWND) { plat_inject_text(u"x"); }, true, true},
      {"EM_REPLACESEL that can be undone",
       [](HWND e) { SendMessageW(e, EM_REPLACESEL, TRUE, LPARAM(u"x")); }, true, true},
      {"EM_REPLACESEL that cannot", [](HWND e) { SendMessageW(e, EM_REPLACESEL, FALSE, LPARAM(u"x")); }, true, false},
      {"typing, then WM_SETTEXT",
       [](HWND e) {
         plat_inject_text(u"x");
         // The typed character has to arrive first; still queued, it would come after WM_SETTEXT
         // and set the flag and the undo state again.
         pump_until_idle();
         SendMessageW(e, WM_SETTEXT, 0, LPARAM(u"fresh"));
       },
       false, false},
      {"typing, then EM_SETMODIFY FALSE and EM_EMPTYUNDOBUFFER",
       [](HWND e) {
         plat_inject_text(u"x");
         // As above, the typing must be finished before the flag and the undo buffer are reset.
         pump_until_idle();
         SendMessageW(e, EM_SETMODIFY, FALSE, 0);
         SendMessageW(e, EM_EMPTYUNDOBUFFER, 0, 0);
       },
       false, false},
  };
  for (const modify_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = make_edit(0, u"start");
    SetFocus(e);
    pump_until_idle();
    c.act(e);
    pump_until_idle();
    EXPECT_EQ(SendMessageW(e, EM_GETMODIFY, 0, 0) != 0, c.modified);
    EXPECT_EQ(SendMessageW(e, EM_CANUNDO, 0, 0) != 0, c.can_undo);
    DestroyWindow(e);
  }
}

TEST_F(EditNotifications, AParentThatDestroysTheControlOnChangeStopsItCleanly) {
  HWND e = make_edit(0, u"");
  // Runs inside the control's own EN_UPDATE, while EM_REPLACESEL is still at work. Returning
  // nullopt leaves the message to its usual handling.
  hook() = [&](HWND h, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (h == top && m == WM_COMMAND && HIWORD(w) == EN_UPDATE) DestroyWindow(e);
    return std::nullopt;
  };
  SendMessageW(e, EM_REPLACESEL, TRUE, LPARAM(u"gone"));
  EXPECT_FALSE(IsWindow(e));
  // EN_CHANGE must not follow, because the control is gone by then. The dead handle only serves to
  // look up the record.
  EXPECT_EQ(notes(e), std::vector<std::string>{"EN_UPDATE"});
  // A message to a destroyed window is not delivered and gives 0.
  EXPECT_EQ(SendMessageW(e, WM_GETTEXTLENGTH, 0, 0), 0);
}

TEST_F(EditNotifications, TheLimitAndItsDefaults) {
  HWND single = make_edit(0);
  HWND multi = make_edit(ES_MULTILINE, u"", RECT{10, 50, 210, 150});
  EXPECT_EQ(SendMessageW(single, EM_GETLIMITTEXT, 0, 0), 30000);
  // Zero asks for the largest limit, which differs between single-line and multiline controls.
  SendMessageW(single, EM_SETLIMITTEXT, 0, 0);
  SendMessageW(multi, EM_SETLIMITTEXT, 0, 0);
  EXPECT_EQ(SendMessageW(single, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
  EXPECT_EQ(SendMessageW(multi, EM_GETLIMITTEXT, 0, 0), 0xFFFFFFFF);
  SendMessageW(single, EM_LIMITTEXT, 40, 0);
  EXPECT_EQ(SendMessageW(single, EM_GETLIMITTEXT, 0, 0), 40);
}

}  // namespace
