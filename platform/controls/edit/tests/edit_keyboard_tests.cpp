// Editing with injected keys: each sequence against the resulting text and
// selection.
#include "platform/controls/edit/tests/edit_test_fixture.h"

using namespace edit_test;

namespace {

// Drives edit controls with injected keys and mouse input and checks the text, the selection and
// the answer to WM_GETDLGCODE. The key sequences are rows of a table, each run on a fresh control
// that is focused and given a caret before its keys are sent. The dialog code test only sends
// messages and needs no focus. The mouse test is one continuous story on a single control, where
// each step starts from the selection, the button state and the clock the step before left.
class EditKeyboard : public edit_fixture {};

// One row: the control to build, the keys to send and the state they must leave. Positions count
// UTF-16 units, and a line break counts as two.
struct key_case {
  const char* what;
  DWORD style;
  const char16_t* initial;
  DWORD caret;
  std::vector<step> steps;
  std::u16string text;
  // Start and end, lower first, so it does not tell which end the caret is on: End then Shift+Home
  // on the second line of "ab\r\ncd" gives {4, 6} with the caret at 4.
  std::pair<DWORD, DWORD> sel;
};

TEST_F(EditKeyboard, SequencesAgainstTextAndSelection) {
  // Some rows rest on arithmetic. In the short line row the lines start at 0, 8 and 12: the caret
  // leaves column 6, stops at 10, the end of "ab", and still reaches 12 + 6 = 18. On a single line
  // Down, Down, Up goes 1, 2, 3, 2. The second Ctrl+Z undoes the first, so the typing comes back.
  const key_case cases[] = {
      {"typing", 0, u"", 0, {type(u"hello")}, u"hello", {5, 5}},
      {"typing in the middle", 0, u"hello", 5, {key(VK_LEFT), key(VK_LEFT), type(u"X")}, u"helXlo", {4, 4}},
      {"Home then Shift+End", 0, u"hello", 3, {key(VK_HOME), shift_key(VK_END)}, u"hello", {0, 5}},
      {"typing replaces the selection", 0, u"hello", 0, {shift_key(VK_END), type(u"bye")}, u"bye", {3, 3}},
      {"Ctrl+Left goes to word starts", 0, u"one two three", 13, {ctrl_key(VK_LEFT)}, u"one two three", {8, 8}},
      {"Ctrl+A selects the whole text", 0, u"one two", 3, {ctrl_key('A')}, u"one two", {0, 7}},
      {"Ctrl+A, then typing replaces it all", 0, u"one two", 3, {ctrl_key('A'), type(u"x")}, u"x", {1, 1}},
      {"Ctrl+Left twice", 0, u"one two three", 13, {ctrl_key(VK_LEFT), ctrl_key(VK_LEFT)}, u"one two three",
       {4, 4}},
      {"Ctrl+Right passes the word and its blanks", 0, u"one two three", 0, {ctrl_key(VK_RIGHT)}, u"one two three",
       {4, 4}},
      {"Ctrl+Shift+Right selects a word", 0, u"one two three", 4, {ctrl_shift_key(VK_RIGHT)}, u"one two three",
       {4, 8}},
      {"Left collapses a selection to its start", 0, u"hello", 1, {shift_key(VK_RIGHT), shift_key(VK_RIGHT),
       key(VK_LEFT)}, u"hello", {1, 1}},
      {"Right collapses a selection to its end", 0, u"hello", 1, {shift_key(VK_RIGHT), key(VK_RIGHT)}, u"hello",
       {2, 2}},
      {"Shift+Left twice then Delete", 0, u"hello", 5, {shift_key(VK_LEFT), shift_key(VK_LEFT), key(VK_DELETE)},
       u"hel", {3, 3}},
      {"Backspace removes the selection", 0, u"hello", 0, {shift_key(VK_RIGHT), key(VK_BACK)}, u"ello", {0, 0}},
      {"Backspace at the start does nothing", 0, u"hello", 0, {key(VK_BACK)}, u"hello", {0, 0}},
      {"Delete at the end does nothing", 0, u"hello", 5, {key(VK_DELETE)}, u"hello", {5, 5}},
      {"Up and Down move along a single line", 0, u"abc", 1, {key(VK_DOWN), key(VK_DOWN), key(VK_UP)}, u"abc",
       {2, 2}},
      {"ES_UPPERCASE", ES_UPPERCASE, u"", 0, {type(u"abC\u00e9")}, u"ABC\u00c9", {4, 4}},
      {"ES_LOWERCASE", ES_LOWERCASE, u"", 0, {type(u"AbC\u00c9")}, u"abc\u00e9", {4, 4}},
      {"ES_NUMBER keeps the digits", ES_NUMBER, u"", 0, {type(u"1a2-3")}, u"123", {3, 3}},
      {"read-only: arrows move, keys change nothing", ES_READONLY, u"fixed", 0,
       {key(VK_RIGHT), type(u"x"), key(VK_DELETE), key(VK_BACK)}, u"fixed", {1, 1}},
      {"Ctrl+Z undoes a run of typing", 0, u"", 0, {type(u"abc"), ctrl_key('Z')}, u"", {0, 0}},
      {"Ctrl+Z twice brings it back", 0, u"", 0, {type(u"abc"), ctrl_key('Z'), ctrl_key('Z')}, u"abc", {3, 3}},
      {"Enter in a single line is refused", 0, u"ab", 1, {key(VK_RETURN)}, u"ab", {1, 1}},
      {"Enter in a multiline control breaks the line", ES_MULTILINE, u"ab", 1, {key(VK_RETURN)}, u"a\r\nb", {3, 3}},
      {"Backspace joins lines", ES_MULTILINE, u"a\r\nb", 3, {key(VK_BACK)}, u"ab", {1, 1}},
      {"Left steps over a line break", ES_MULTILINE, u"a\r\nb", 3, {key(VK_LEFT)}, u"a\r\nb", {1, 1}},
      {"Home and End stay on the line", ES_MULTILINE, u"ab\r\ncd", 4, {key(VK_END), shift_key(VK_HOME)}, u"ab\r\ncd",
       {4, 6}},
      {"Ctrl+End goes to the end of the text", ES_MULTILINE, u"ab\r\ncd", 0, {ctrl_key(VK_END)}, u"ab\r\ncd", {6, 6}},
      {"Down keeps the column across a short line", ES_MULTILINE, u"abcdef\r\nab\r\nabcdefgh", 6,
       {key(VK_DOWN), key(VK_DOWN)}, u"abcdef\r\nab\r\nabcdefgh", {18, 18}},
      {"Down on the last line goes to its end", ES_MULTILINE, u"ab\r\ncd", 4, {key(VK_DOWN)}, u"ab\r\ncd", {6, 6}},
      {"Up on the first line goes to its start", ES_MULTILINE, u"ab\r\ncd", 1, {key(VK_UP)}, u"ab\r\ncd", {0, 0}},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    RECT r = (c.style & ES_MULTILINE) ? RECT{10, 10, 210, 110} : RECT{10, 10, 210, 34};
    HWND e = make_edit(c.style | ES_AUTOHSCROLL, c.initial, r);
    SetFocus(e);
    // An empty selection is the caret; it is set after the focus so that the keys start from
    // exactly this place.
    SendMessageW(e, EM_SETSEL, c.caret, c.caret);
    pump_until_idle();
    // The checks follow without a pump, so they depend on run having the keys handled before it
    // returns.
    run(c.steps);
    EXPECT_EQ(text_of(e), c.text);
    EXPECT_EQ(sel_of(e), c.sel);
    DestroyWindow(e);
  }
}

TEST_F(EditKeyboard, TheDialogCodeSaysWhichKeysTheControlWants) {
  struct code_case {
    const char* what;
    DWORD style;
    UINT vk;
    LRESULT code;
  };
  // What the control asks for in each row. DLGC_WANTALLKEYS comes on top only for multiline
  // controls, and is held back for Tab, Escape and, without ES_WANTRETURN, Enter, so that a dialog
  // can use those keys itself.
  const LRESULT base = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
  const code_case cases[] = {
      {"single line", 0, 0, base},
      {"single line, Enter", 0, VK_RETURN, base},
      {"multiline", ES_MULTILINE, 0, base | DLGC_WANTALLKEYS},
      {"multiline, a letter", ES_MULTILINE, 'A', base | DLGC_WANTALLKEYS},
      {"multiline, Enter", ES_MULTILINE, VK_RETURN, base},
      {"multiline with ES_WANTRETURN, Enter", ES_MULTILINE | ES_WANTRETURN, VK_RETURN, base | DLGC_WANTALLKEYS},
      {"multiline, Tab", ES_MULTILINE | ES_WANTRETURN, VK_TAB, base},
      {"multiline, Escape", ES_MULTILINE, VK_ESCAPE, base},
  };
  for (const code_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = make_edit(c.style);
    // A dialog asks with the pending key message in lParam and its key in wParam. Rows with key 0
    // pass no message, which is the general question about the control.
    MSG m{e, WM_KEYDOWN, c.vk, 0, 0, {}};
    EXPECT_EQ(SendMessageW(e, WM_GETDLGCODE, c.vk, c.vk ? LPARAM(&m) : 0), c.code);
    DestroyWindow(e);
  }
}

TEST_F(EditKeyboard, TheMouseSelects) {
  int cw = 0;
  HFONT f = mono(&cw);
  HWND e = make_edit(0, u"alpha beta gamma", RECT{10, 10, 210, 34}, f);
  // With no margins, column 0 starts at client x 0, which the column arithmetic in at() relies on.
  SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  // Edit client (0, 0) is screen (10, 10); characters are cw wide.
  auto at = [&](int column) { return POINT{10 + column * cw, 15}; };
  plat_inject_click(at(2));
  pump_until_idle();
  EXPECT_EQ(GetFocus(), e);
  EXPECT_EQ(sel_of(e), std::make_pair(DWORD(2), DWORD(2)));

  plat_inject_mouse_button(plat_mouse_button::left, true, at(1));
  plat_inject_mouse_move(at(4));
  // A quarter of a character past column 8 is still nearest to that boundary, so the selection
  // must end at 8 and not at 9.
  plat_inject_mouse_move(POINT{at(8).x + cw / 4, 15});
  plat_inject_mouse_button(plat_mouse_button::left, false, at(8));
  pump_until_idle();
  EXPECT_EQ(sel_of(e), std::make_pair(DWORD(1), DWORD(8)));
  // The drag captures the mouse; releasing the button has to give it back.
  EXPECT_EQ(GetCapture(), nullptr);

  advance(1000);  // not a double click with the drag before
  plat_inject_click(at(7));
  // Short enough for the two clicks to count as a double click, which selects the word around
  // column 7.
  advance(100);
  plat_inject_click(at(7));
  pump_until_idle();
  EXPECT_EQ(sel_of(e), std::make_pair(DWORD(6), DWORD(11)));  // "beta " with its blank

  // Keeps the next click from being joined to the double click before it.
  advance(1000);
  // Shift has to be down while the click is handled. The click then moves only the far end of the
  // selection, from 11 to 16, and the start stays at 6.
  plat_inject_key(VK_SHIFT, true);
  plat_inject_click(at(16));
  plat_inject_key(VK_SHIFT, false);
  pump_until_idle();
  EXPECT_EQ(sel_of(e), std::make_pair(DWORD(6), DWORD(16)));
}

}  // namespace
