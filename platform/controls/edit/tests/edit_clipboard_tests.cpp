// Cut, copy, paste and clear, by message and by key, through the process's
// clipboard text.
#include <functional>

#include "platform/controls/edit/tests/edit_test_fixture.h"

using namespace edit_test;

namespace {

// Puts an edit control and the clipboard into a known state, runs one operation and compares both
// with what should remain. Most of the work is a table whose rows share one loop: it fills or
// clears the clipboard, creates and focuses a control, sets the selection, acts, then reads both
// texts back. Rows with keys reach the control through the focus, rows with messages through its
// handle. A second test carries text from one control to another.
class EditClipboard : public edit_fixture {};

TEST_F(EditClipboard, OperationsAgainstTextAndClipboard) {
  struct clip_case {
    const char* what;
    DWORD style;
    const char16_t* initial;
    std::pair<DWORD, DWORD> sel;
    const char16_t* clipboard;  // before (nullptr: empty)
    std::function<void(HWND)> act;
    std::u16string text;
    std::u16string clipboard_after;
  };
  // The message is captured by value, because the returned function runs later, in the loop, when
  // this parameter is gone.
  auto msg = [](UINT m) { return [m](HWND e) { SendMessageW(e, m, 0, 0); }; };
  // The window is ignored: injected keys go to the control with the focus, so these rows depend on
  // the loop's SetFocus.
  auto keys = [](std::vector<step> s) { return [s](HWND) { edit_fixture::run(s); }; };
  const clip_case cases[] = {
      {"WM_COPY", 0, u"hello world", {0, 5}, nullptr, msg(WM_COPY), u"hello world", u"hello"},
      {"WM_CUT", 0, u"hello world", {0, 5}, nullptr, msg(WM_CUT), u" world", u"hello"},
      {"WM_PASTE over the selection", 0, u"hello world", {6, 11}, u"there", msg(WM_PASTE), u"hello there", u"there"},
      {"WM_CLEAR", 0, u"hello world", {5, 11}, u"keep", msg(WM_CLEAR), u"hello", u"keep"},
      {"WM_COPY without a selection", 0, u"hello", {2, 2}, u"keep", msg(WM_COPY), u"hello", u"keep"},
      {"Ctrl+C then Ctrl+V at the end", 0, u"ab", {0, 2}, nullptr,
       keys({ctrl_key('C'), key(VK_END), ctrl_key('V')}), u"abab", u"ab"},
      {"Ctrl+X", 0, u"abc", {1, 2}, nullptr, keys({ctrl_key('X')}), u"ac", u"b"},
      {"Shift+Delete cuts, Shift+Insert pastes", 0, u"abc", {0, 1}, nullptr,
       keys({shift_key(VK_DELETE), key(VK_END), shift_key(VK_INSERT)}), u"bca", u"a"},
      {"Ctrl+Insert copies", 0, u"abc", {0, 3}, nullptr, keys({ctrl_key(VK_INSERT)}), u"abc", u"abc"},
      {"a single line pastes up to the line break", 0, u"", {0, 0}, u"one\r\ntwo", msg(WM_PASTE), u"one",
       u"one\r\ntwo"},
      {"a multiline control pastes it all", ES_MULTILINE, u"", {0, 0}, u"one\r\ntwo", msg(WM_PASTE), u"one\r\ntwo",
       u"one\r\ntwo"},
      {"a password is not copied", ES_PASSWORD, u"secret", {0, 6}, u"keep", msg(WM_COPY), u"secret", u"keep"},
      {"nor cut", ES_PASSWORD, u"secret", {0, 6}, u"keep", msg(WM_CUT), u"secret", u"keep"},
      {"read-only copies", ES_READONLY, u"fixed", {0, 5}, nullptr, msg(WM_COPY), u"fixed", u"fixed"},
      {"read-only refuses cut, paste and clear", ES_READONLY, u"fixed", {0, 5}, u"new",
       [](HWND e) {
         // The selection covers the whole text and the clipboard holds something else, so a cut
         // that got through would show in the clipboard, and a paste or clear in the text.
         SendMessageW(e, WM_CUT, 0, 0);
         SendMessageW(e, WM_PASTE, 0, 0);
         SendMessageW(e, WM_CLEAR, 0, 0);
       },
       u"fixed", u"new"},
      {"ES_UPPERCASE pastes in capitals", ES_UPPERCASE, u"", {0, 0}, u"mixed Case", msg(WM_PASTE), u"MIXED CASE",
       u"mixed Case"},
      {"a paste is cut at the limit", 0, u"", {0, 0}, u"abcdefgh",
       [](HWND e) {
         SendMessageW(e, EM_LIMITTEXT, 5, 0);
         SendMessageW(e, WM_PASTE, 0, 0);
       },
       u"abcde", u"abcdefgh"},
      {"WM_UNDO after a cut", 0, u"abc", {0, 1}, nullptr,
       [](HWND e) {
         SendMessageW(e, WM_CUT, 0, 0);
         // Undo brings back the text only; the cut "a" stays on the clipboard.
         SendMessageW(e, WM_UNDO, 0, 0);
       },
       u"abc", u"a"},
  };
  for (const clip_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The clipboard outlives each control, so without this a row would start with what the row
    // before left there.
    if (c.clipboard)
      plat_clipboard_set_text(c.clipboard);
    else
      plat_clipboard_clear();
    RECT r = (c.style & ES_MULTILINE) ? RECT{10, 10, 210, 110} : RECT{10, 10, 210, 34};
    // ES_AUTOHSCROLL keeps the width from limiting a single line or wrapping a multiline one, so
    // only the operation shapes the text.
    HWND e = make_edit(c.style | ES_AUTOHSCROLL, c.initial, r);
    SetFocus(e);
    SendMessageW(e, EM_SETSEL, c.sel.first, c.sel.second);
    pump_until_idle();
    c.act(e);
    pump_until_idle();
    EXPECT_EQ(text_of(e), c.text);
    EXPECT_EQ(plat_clipboard_text(), c.clipboard_after);
    DestroyWindow(e);
  }
}

TEST_F(EditClipboard, ARoundTripBetweenTwoControls) {
  HWND from = make_edit(ES_AUTOHSCROLL, u"caf\u00e9 \U0001F600 end");
  HWND to = make_edit(ES_MULTILINE, u"", RECT{10, 50, 210, 150});
  // Positions count UTF-16 units: four for the word, one for the blank and two for the surrogate
  // pair, so 7 ends right behind the pair.
  SendMessageW(from, EM_SETSEL, 0, 7);
  SendMessageW(from, WM_CUT, 0, 0);
  SendMessageW(to, WM_PASTE, 0, 0);
  // The second paste lands behind the first, at the caret, and shows that pasting does not use the
  // clipboard up.
  SendMessageW(to, WM_PASTE, 0, 0);
  EXPECT_EQ(text_of(from), u" end");
  EXPECT_EQ(text_of(to), u"caf\u00e9 \U0001F600caf\u00e9 \U0001F600");
  // Drops what the first two pastes sent, so that the list below belongs to the third alone.
  clear();
  SendMessageW(to, WM_PASTE, 0, 0);
  EXPECT_EQ(notes(to), (std::vector<std::string>{"EN_UPDATE", "EN_CHANGE"}));
}

}  // namespace
