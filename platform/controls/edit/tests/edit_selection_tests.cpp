// Selections and lengths count UTF-16 units and never split a surrogate
// pair.
#include "platform/controls/edit/tests/edit_test_fixture.h"

using namespace edit_test;

namespace {

// Checks that selection, copying, typing and caret movement treat a surrogate pair as one
// character although positions count UTF-16 units. Most tests start from the four-unit text below
// and read the result back through the fixture's sel_of and text_of. Keystrokes go through run,
// which needs the control to have the focus first.
class EditSelection : public edit_fixture {};

// "a", a pair (units 1 and 2), "b": four units.
const char16_t* const with_pair = u"a\U0001F600b";

// The start rounds down and the end rounds up, but an empty range stays empty. With the pair at
// units 1 and 2, (2, 3) becomes (1, 3) and (0, 2) becomes (0, 3), while the caret (2, 2) becomes
// (1, 1). Reversed positions are put in order in the answer, so (4, 2) reads back as (1, 4).
TEST_F(EditSelection, SetSelRoundsSoPairsStayWhole) {
  struct sel_case {
    const char* what;
    long long start, end;
    DWORD lo, hi;
  };
  const sel_case cases[] = {
      {"before the pair", 0, 1, 0, 1},
      {"end inside the pair grows over it", 0, 2, 0, 3},
      {"start inside the pair moves to its start", 2, 4, 1, 4},
      {"both inside the pair", 2, 3, 1, 3},
      {"the reported case (1, 2)", 1, 2, 1, 3},
      {"a caret inside the pair moves to its start", 2, 2, 1, 1},
      {"end -1 is the end", 2, -1, 1, 4},
      {"end beyond the text is the end", 0, 100, 0, 4},
      {"start after end", 4, 0, 0, 4},
      {"start after end, inside the pair", 4, 2, 1, 4},
  };
  HWND e = make_edit(0, with_pair);
  EXPECT_EQ(SendMessageW(e, WM_GETTEXTLENGTH, 0, 0), 4);
  for (const sel_case& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessageW(e, EM_SETSEL, WPARAM(c.start), LPARAM(c.end));
    EXPECT_EQ(sel_of(e), std::make_pair(c.lo, c.hi));
    // The return value packs the start in the low word and the end in the high word: (1, 3) gives
    // 0x00030001.
    EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), LRESULT(MAKELONG(int(c.lo), int(c.hi))));
  }
}

TEST_F(EditSelection, StartMinusOneOnlyTakesTheSelectionAway) {
  HWND e = make_edit(0, u"hello");
  SendMessageW(e, EM_SETSEL, 1, 4);
  SendMessageW(e, EM_SETSEL, WPARAM(-1), 0);
  // The selection 1 to 4 collapses to its end, 4, not to its start.
  EXPECT_EQ(sel_of(e), std::make_pair(DWORD(4), DWORD(4)));
  EXPECT_EQ(text_of(e), u"hello");
}

TEST_F(EditSelection, TheCaretFollowsTheSecondPosition) {
  HWND e = make_edit(0, u"hello");
  SetFocus(e);
  SendMessageW(e, EM_SETSEL, 4, 1);  // the caret at 1: Shift+Left grows the selection
  run({shift_key(VK_LEFT)});
  // Had the caret been at 4, Shift+Left would have given 1 to 3 instead.
  EXPECT_EQ(sel_of(e), std::make_pair(DWORD(0), DWORD(4)));
}

TEST_F(EditSelection, CopiesAndCutsNeverEndInsideAPair) {
  HWND e = make_edit(0, with_pair);
  char16_t buffer[8] = {};
  // Room for two units: "a" and the pair's first half would split it.
  EXPECT_EQ(SendMessageW(e, WM_GETTEXT, 3, LPARAM(buffer)), 1);
  EXPECT_EQ(std::u16string(buffer), u"a");
  *reinterpret_cast<WORD*>(buffer) = 2;
  // EM_GETLINE takes its capacity from the buffer's first WORD and writes no terminator, so only
  // the count and the first unit are checked.
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 0, LPARAM(buffer)), 1);
  EXPECT_EQ(buffer[0], u'a');

  HWND limited = make_edit(0, u"", RECT{10, 40, 210, 64});
  SendMessageW(limited, EM_LIMITTEXT, 2, 0);
  // The new text is three units against a limit of two. Cutting at two would leave half a pair, so
  // only "a" goes in.
  SendMessageW(limited, EM_REPLACESEL, TRUE, LPARAM(u"a\U0001F600"));
  EXPECT_EQ(text_of(limited), u"a");
}

TEST_F(EditSelection, KeysStepOverPairsWhole) {
  struct key_case {
    const char* what;
    DWORD caret;
    std::vector<step> steps;
    std::u16string text;
    std::pair<DWORD, DWORD> sel;
  };
  const key_case cases[] = {
      {"Left over the pair", 3, {key(VK_LEFT)}, with_pair, {1, 1}},
      {"Right over the pair", 1, {key(VK_RIGHT)}, with_pair, {3, 3}},
      {"Shift+Right selects it", 1, {shift_key(VK_RIGHT)}, with_pair, {1, 3}},
      {"Backspace removes it", 3, {key(VK_BACK)}, u"ab", {1, 1}},
      {"Delete removes it", 1, {key(VK_DELETE)}, u"ab", {1, 1}},
      {"a typed pair goes in whole", 4, {type(u"\U0001F601")}, u"a\U0001F600b\U0001F601", {6, 6}},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = make_edit(0, with_pair);
    SetFocus(e);
    SendMessageW(e, EM_SETSEL, c.caret, c.caret);
    run(c.steps);
    EXPECT_EQ(text_of(e), c.text);
    EXPECT_EQ(sel_of(e), c.sel);
    // Each case gets a fresh control, because the deleting and typing cases change the text.
    DestroyWindow(e);
  }
}

TEST_F(EditSelection, PositionsBeyondSixteenBitsAreReportedThroughThePointers) {
  HWND e = make_edit(ES_AUTOHSCROLL);
  std::u16string big(70000, u'x');
  SendMessageW(e, WM_SETTEXT, 0, LPARAM(big.c_str()));
  EXPECT_EQ(SendMessageW(e, WM_GETTEXTLENGTH, 0, 0), 70000);
  SendMessageW(e, EM_SETSEL, 0, -1);
  SetFocus(e);
  pump_until_idle();  // painted with the selection over the whole text
  // 70000 does not fit in a 16-bit word, so the packed answer gives up with -1 and only the two
  // DWORDs behind the pointers carry the real end.
  EXPECT_EQ(SendMessageW(e, EM_GETSEL, 0, 0), -1);
  EXPECT_EQ(sel_of(e), std::make_pair(DWORD(0), DWORD(70000)));
}

TEST_F(EditSelection, AStrayHalfIsDropped) {
  HWND e = make_edit(0, u"");
  SetFocus(e);
  SendMessageW(e, WM_CHAR, 0xD83D, 0);  // a first half, then a plain character
  SendMessageW(e, WM_CHAR, u'x', 0);
  SendMessageW(e, WM_CHAR, 0xDE00, 0);  // a second half alone
  // Neither half finds its partner: the first is followed by x and the second has nothing before
  // it, so x alone stays.
  EXPECT_EQ(text_of(e), u"x");
}

}  // namespace
