// Lines of multiline controls: breaks, word wrap, the line messages and
// scrolling; and what a single line holds without horizontal scrolling.
#include <functional>

#include "platform/controls/edit/tests/edit_test_fixture.h"

using namespace edit_test;

namespace {

// Checks how edit controls lay text out in lines and columns, and how they scroll, place and
// hit-test it. Most tests build a control measured in characters of a fixed-pitch font, so that
// the expected wraps, scroll positions and x coordinates follow from counting columns. Results are
// read back through the control's own messages. In several tables the rows share one control and
// each starts from the scroll position the row before left, so their order matters.
class EditLines : public edit_fixture {
 protected:
  // A control `columns` fixed-pitch characters wide and `rows` lines high,
  // without margins.
  HWND make_sized(DWORD style, const char16_t* text, int columns, int rows) {
    int cw = 0;
    HFONT f = mono(&cw);
    // The control starts empty and gets its text only after the margins are gone, so the text is
    // set at the full width of `columns` characters.
    HWND e = make_edit(style, u"", RECT{10, 10, 10 + columns * cw, 10 + rows * line_height(f)}, f);
    SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    // This can notify the parent too, so tests that compare notifications call clear() first.
    SendMessageW(e, WM_SETTEXT, 0, LPARAM(text));
    return e;
  }
  static int line_height(HFONT f) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // The font has to leave the DC before the DC is deleted; the caller goes on using it.
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight;
  }
  // Start of each display line, wrapped ones included. The list has one entry per line, so
  // comparing it checks the line count as well.
  static std::vector<LRESULT> line_starts(HWND e) {
    std::vector<LRESULT> out;
    LRESULT n = SendMessageW(e, EM_GETLINECOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) out.push_back(SendMessageW(e, EM_LINEINDEX, WPARAM(i), 0));
    return out;
  }
};

TEST_F(EditLines, LineStartsWithBreaksAndWrapping) {
  struct lines_case {
    const char* what;
    DWORD style;
    const char16_t* text;
    std::vector<LRESULT> starts;
  };
  // The control is ten characters wide. "hello " takes six, "world " does not fit behind it, so
  // lines start at 6 and 12. In "abcdefghij   klm" the letters fill the line, the three blanks
  // hang over the edge and the next line starts at 13. A break at the very end opens an empty
  // line, hence the 8 after "ab\r\ncd\r\n".
  const lines_case cases[] = {
      {"empty", ES_MULTILINE, u"", {0}},
      {"words wrap after their blanks", ES_MULTILINE, u"hello world again", {0, 6, 12}},
      {"a long word breaks where the line ends", ES_MULTILINE, u"abcdefghijklmnop", {0, 10}},
      {"blanks beyond the edge stay on their line", ES_MULTILINE, u"abcdefghij   klm", {0, 13}},
      {"CR LF breaks, an empty last line", ES_MULTILINE, u"ab\r\ncd\r\n", {0, 4, 8}},
      {"a lone LF breaks too", ES_MULTILINE, u"a\nb", {0, 2}},
      {"a lone CR does not", ES_MULTILINE, u"a\rb", {0}},
      {"no wrapping with ES_AUTOHSCROLL", ES_MULTILINE | ES_AUTOHSCROLL, u"hello world again", {0}},
      {"a single line is one line", 0, u"ab\r\ncd", {0}},
  };
  for (const lines_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = make_sized(c.style, c.text, 10, 4);
    EXPECT_EQ(line_starts(e), c.starts);
    DestroyWindow(e);
  }
}

TEST_F(EditLines, TheLineMessages) {
  HWND e = make_sized(ES_MULTILINE, u"hello world again\r\nend", 10, 4);
  // Lines: "hello " 0, "world " 6, "again" 12, "end" 19.
  struct line_case {
    const char* what;
    UINT message;
    // A line number for EM_LINEINDEX, a character position for the other two messages; -1 stands
    // for the caret's line.
    WPARAM wparam;
    LRESULT expected;
  };
  SendMessageW(e, EM_SETSEL, 8, 8);
  const line_case cases[] = {
      {"EM_LINEINDEX beyond the last line", EM_LINEINDEX, 4, -1},
      {"EM_LINEINDEX -1 is the caret's line", EM_LINEINDEX, WPARAM(-1), 6},
      {"EM_LINEFROMCHAR", EM_LINEFROMCHAR, 13, 2},
      {"EM_LINEFROMCHAR at a wrapped line's start", EM_LINEFROMCHAR, 6, 1},
      {"EM_LINEFROMCHAR beyond the text", EM_LINEFROMCHAR, 500, 3},
      {"EM_LINEFROMCHAR -1", EM_LINEFROMCHAR, WPARAM(-1), 1},
      {"EM_LINELENGTH of a wrapped line keeps its blank", EM_LINELENGTH, 7, 6},
      {"EM_LINELENGTH of a line before a break", EM_LINELENGTH, 12, 5},
      {"EM_LINELENGTH -1 without a selection", EM_LINELENGTH, WPARAM(-1), 6},
  };
  for (const line_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendMessageW(e, c.message, c.wparam, 0), c.expected);
  }
  SendMessageW(e, EM_SETSEL, 8, 14);  // "rld " and "ag"
  // With a selection, -1 counts the characters left unselected on the lines it touches: "wo"
  // before it and "ain" after it.
  EXPECT_EQ(SendMessageW(e, EM_LINELENGTH, WPARAM(-1), 0), 2 + 3);

  char16_t buffer[16] = {};
  *reinterpret_cast<WORD*>(buffer) = 16;
  // The first WORD of the buffer tells the control how many characters fit. The text overwrites
  // it, so it is set again before the next line is read. The copy has no terminator, so the
  // returned length bounds the string.
  LRESULT n = SendMessageW(e, EM_GETLINE, 1, LPARAM(buffer));
  EXPECT_EQ(std::u16string(buffer, size_t(n)), u"world ");
  *reinterpret_cast<WORD*>(buffer) = 3;
  n = SendMessageW(e, EM_GETLINE, 2, LPARAM(buffer));
  EXPECT_EQ(std::u16string(buffer, size_t(n)), u"aga");
  EXPECT_EQ(SendMessageW(e, EM_GETLINE, 9, LPARAM(buffer)), 0);
}

TEST_F(EditLines, ScrollingKeepsTheCaretInView) {
  // Five lines with two in view: the first visible line can be 3 at most. The last line starts at
  // position 12.
  HWND e = make_sized(ES_MULTILINE | ES_AUTOVSCROLL, u"1\r\n2\r\n3\r\n4\r\n5", 10, 2);
  struct scroll_case {
    const char* what;
    std::function<void()> act;
    LRESULT first;
  };
  const scroll_case cases[] = {
      {"after WM_SETTEXT", [] {}, 0},
      {"EM_LINESCROLL down", [&] { SendMessageW(e, EM_LINESCROLL, 0, 2); }, 2},
      {"EM_LINESCROLL stops with the last line at the bottom", [&] { SendMessageW(e, EM_LINESCROLL, 0, 50); }, 3},
      {"EM_LINESCROLL up beyond the start", [&] { SendMessageW(e, EM_LINESCROLL, 0, -50); }, 0},
      {"the caret on the last line", [&] { SendMessageW(e, EM_SETSEL, 12, 12); }, 3},
      {"the caret back at the top", [&] { SendMessageW(e, EM_SETSEL, 0, 0); }, 0},
      {"typing at the end", [&] {
         SetFocus(e);
         SendMessageW(e, EM_SETSEL, 12, 12);
         // Scrolls the caret out of view on purpose, so that only the typing can bring the last
         // line back.
         SendMessageW(e, EM_LINESCROLL, 0, -50);
         plat_inject_text(u"x");
         pump_until_idle();
       }, 3},
  };
  for (const scroll_case& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), c.first);
  }
  clear();
  SendMessageW(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  EXPECT_EQ(notes(e), std::vector<std::string>{"EN_VSCROLL"});
}

TEST_F(EditLines, TheScrollBarsShowTheView) {
  HWND e = make_sized(ES_MULTILINE | WS_VSCROLL, u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7", 10, 2);
  auto bar = [&] {
    // GetScrollInfo needs the structure's size and the mask of wanted fields filled in beforehand.
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(e, SB_VERT, &si);
    return std::vector<int>{si.nMin, si.nMax, int(si.nPage), si.nPos};
  };
  struct bar_case {
    const char* what;
    std::function<void()> act;
    std::vector<int> bar;  // min, max, page, position
    std::vector<std::string> notes;
  };
  // Seven lines give a range of 0 to 6, and with a page of 2 the last position is 6 - 2 + 1 = 5.
  // The wheel goes from 3 and stops there. A page up moves by one line only, from 5 to 4, so one
  // line stays in view. Moving the caret scrolls without EN_VSCROLL; the bar and the wheel send
  // it.
  const bar_case cases[] = {
      {"at the top", [] {}, {0, 6, 2, 0}, {}},
      {"the caret at the end", [&] { SendMessageW(e, EM_SETSEL, 18, 18); }, {0, 6, 2, 5}, {}},
      {"the thumb dragged", [&] { SendMessageW(e, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 2), 0); }, {0, 6, 2, 2},
       {"EN_VSCROLL"}},
      {"a line down", [&] { SendMessageW(e, WM_VSCROLL, SB_LINEDOWN, 0); }, {0, 6, 2, 3}, {"EN_VSCROLL"}},
      {"the wheel turned towards the user",
       [&] { SendMessageW(e, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0); }, {0, 6, 2, 5}, {"EN_VSCROLL"}},
      {"a page up", [&] { SendMessageW(e, WM_VSCROLL, SB_PAGEUP, 0); }, {0, 6, 2, 4}, {"EN_VSCROLL"}},
      {"new text goes back to the top",
       [&] { SendMessageW(e, WM_SETTEXT, 0, LPARAM(u"a\r\nb\r\nc")); }, {0, 2, 2, 0}, {"EN_UPDATE", "EN_CHANGE"}},
  };
  for (const bar_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row compares only its own notifications, although the control and its position carry
    // over.
    clear();
    c.act();
    EXPECT_EQ(bar(), c.bar);
    EXPECT_EQ(notes(e), c.notes);
  }
}

TEST_F(EditLines, ASingleLineWithoutAutoScrollHoldsWhatFits) {
  struct fit_case {
    const char* what;
    DWORD style;
    std::u16string typed;
    std::u16string text;
    std::vector<std::string> notes;
  };
  // Ten columns take "a" to "j"; "k" and "l" are refused one by one, and each refusal sends its
  // own EN_MAXTEXT.
  const fit_case cases[] = {
      {"without ES_AUTOHSCROLL", 0, u"abcdefghijkl", u"abcdefghij", {"EN_MAXTEXT", "EN_MAXTEXT"}},
      {"with ES_AUTOHSCROLL", ES_AUTOHSCROLL, u"abcdefghijkl", u"abcdefghijkl", {}},
  };
  for (const fit_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = make_sized(c.style, u"", 10, 1);
    SetFocus(e);
    pump_until_idle();
    clear();
    plat_inject_text(c.typed);
    pump_until_idle();
    EXPECT_EQ(text_of(e), c.text);
    // The accepted characters send EN_UPDATE and EN_CHANGE as well; this test looks only at the
    // refusals.
    std::vector<std::string> maxed;
    for (const std::string& n : notes(e))
      if (n == "EN_MAXTEXT") maxed.push_back(n);
    EXPECT_EQ(maxed, c.notes);
    DestroyWindow(e);
  }
}

TEST_F(EditLines, AScrolledSingleLineShowsTheCaret) {
  int cw = 0;
  mono(&cw);
  HWND e = make_sized(ES_AUTOHSCROLL, u"", 10, 1);
  SetFocus(e);
  plat_inject_text(u"abcdefghijklmnop");
  pump_until_idle();
  LRESULT first = SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0);
  // For a single line this message gives the first visible character. Sixteen characters in ten
  // columns need a scroll of 6 just to put the caret on the right edge; the control has to go
  // further than that.
  EXPECT_GT(first, 6);
  // Position 16 is behind the last character, where the caret stands after typing.
  LRESULT caret = SendMessageW(e, EM_POSFROMCHAR, 16, 0);
  EXPECT_GE(GET_X_LPARAM(caret), 0);
  EXPECT_LE(GET_X_LPARAM(caret), 10 * cw);
  run({key(VK_HOME)});
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditLines, HorizontalScrollingByMessage) {
  int cw = 0;
  mono(&cw);
  HWND e = make_sized(ES_MULTILINE | ES_AUTOHSCROLL, u"abcdefghijklmnopqrstuvwxyz", 10, 2);
  struct h_case {
    const char* what;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    int x_of_first;  // where character 0 is drawn
    std::vector<std::string> notes;
  };
  // The offsets add up from row to row: one character by the bar, then three by EM_LINESCROLL,
  // make -4 * cw. EM_LINESCROLL sends nothing, while a bar message sends EN_HSCROLL even when the
  // view is already at the start.
  const h_case cases[] = {
      {"a line right", WM_HSCROLL, SB_LINERIGHT, 0, -cw, {"EN_HSCROLL"}},
      {"EM_LINESCROLL by characters", EM_LINESCROLL, 3, 0, -4 * cw, {}},
      {"back to the left", WM_HSCROLL, SB_LEFT, 0, 0, {"EN_HSCROLL"}},
      {"never before the start", WM_HSCROLL, SB_LINELEFT, 0, 0, {"EN_HSCROLL"}},
  };
  for (const h_case& c : cases) {
    SCOPED_TRACE(c.what);
    clear();
    SendMessageW(e, c.message, c.wparam, c.lparam);
    EXPECT_EQ(GET_X_LPARAM(SendMessageW(e, EM_POSFROMCHAR, 0, 0)), c.x_of_first);
    EXPECT_EQ(notes(e), c.notes);
  }
  EXPECT_EQ(SendMessageW(e, EM_SCROLL, SB_LINEDOWN, 0), MAKELRESULT(0, TRUE));  // one line: nothing to scroll
}

TEST_F(EditLines, TabsReachTheirStops) {
  int cw = 0;
  mono(&cw);
  HWND e = make_sized(ES_MULTILINE, u"a\tb\r\nabcdefghi\tc", 30, 3);
  struct tab_case {
    const char* what;
    int stops;  // dialog units; 0: the default
    size_t pos;
    int x;
  };
  // Position 2 is "b" and 15 is "c", behind nine letters. Default stops lie every 8 characters, so
  // the two land at 8 and 16. A dialog unit is a quarter of the average character width, so 16
  // units make 4 characters and the stops used are 4 and 12.
  const tab_case cases[] = {
      {"default stops, after a short text", 0, 2, 8 * cw},
      {"default stops, after a long text", 0, 15, 16 * cw},
      {"stops every 16 units", 16, 2, 4 * cw},
      {"stops every 16 units, long text", 16, 15, 12 * cw},
  };
  for (const tab_case& c : cases) {
    SCOPED_TRACE(c.what);
    // One stop is repeated at its own distance along the line; a count of 0 brings the defaults
    // back.
    EXPECT_TRUE(SendMessageW(e, EM_SETTABSTOPS, c.stops ? 1 : 0, c.stops ? LPARAM(&c.stops) : 0));
    EXPECT_EQ(GET_X_LPARAM(SendMessageW(e, EM_POSFROMCHAR, WPARAM(c.pos), 0)), c.x);
  }
}

TEST_F(EditLines, PointsAndPositionsMapBothWays) {
  int cw = 0;
  mono(&cw);
  HWND e = make_sized(ES_MULTILINE, u"abc\r\ndefg", 10, 4);
  LRESULT p = SendMessageW(e, EM_POSFROMCHAR, 7, 0);  // "de|fg"
  EXPECT_EQ(GET_X_LPARAM(p), 2 * cw);
  // The first line is at y 0, so the y of the second is the height of a line.
  int lh = GET_Y_LPARAM(p);
  EXPECT_GT(lh, 0);
  EXPECT_EQ(SendMessageW(e, EM_POSFROMCHAR, 50, 0), -1);
  struct point_case {
    POINT pt;
    LRESULT expected;
  };
  // The low word is the character, the high word the line. A point goes to the nearest boundary:
  // one pixel short of column 3 gives 3. Right of a line means its end, before the break, and
  // below the text means the last line.
  const point_case cases[] = {
      {{2 * cw + 1, lh + 1}, MAKELRESULT(7, 1)},
      {{2 * cw + cw - 1, 1}, MAKELRESULT(3, 0)},
      {{200, 1}, MAKELRESULT(3, 0)},
      {{1, 10 * lh}, MAKELRESULT(5, 1)},
  };
  for (const point_case& c : cases)
    EXPECT_EQ(SendMessageW(e, EM_CHARFROMPOS, 0, MAKELPARAM(c.pt.x, c.pt.y)), c.expected);
}

TEST_F(EditLines, MarginsAndTheFormattingRectangle) {
  int cw = 0;
  HFONT f = mono(&cw);
  HWND e = make_edit(0, u"x", RECT{10, 10, 110, 34}, f);
  SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 7));
  EXPECT_EQ(SendMessageW(e, EM_GETMARGINS, 0, 0), LRESULT(MAKELONG(5, 7)));
  RECT r{};
  SendMessageW(e, EM_GETRECT, 0, LPARAM(&r));
  EXPECT_EQ(r.left, 5);
  // The client area is 100 wide, from 10 to 110, and the right margin is taken off it.
  EXPECT_EQ(r.right, 100 - 7);
  EXPECT_EQ(GET_X_LPARAM(SendMessageW(e, EM_POSFROMCHAR, 0, 0)), 5);
  SendMessageW(e, EM_SETMARGINS, EC_USEFONTINFO, 0);
  EXPECT_EQ(SendMessageW(e, EM_GETMARGINS, 0, 0), LRESULT(MAKELONG(cw / 3, cw / 3)));
  // The rectangle replaces the margins as the place where text starts: character 0 moves to x 20.
  RECT custom{20, 2, 60, 20};
  SendMessageW(e, EM_SETRECT, 0, LPARAM(&custom));
  SendMessageW(e, EM_GETRECT, 0, LPARAM(&r));
  EXPECT_EQ(r.left, 20);
  EXPECT_EQ(r.right, 60);
  EXPECT_EQ(GET_X_LPARAM(SendMessageW(e, EM_POSFROMCHAR, 0, 0)), 20);
  EXPECT_EQ(SendMessageW(e, WM_GETFONT, 0, 0), LRESULT(f));
}

TEST_F(EditLines, AlignmentPlacesShortLines) {
  int cw = 0;
  HFONT f = mono(&cw);
  struct align_case {
    const char* what;
    DWORD style;
    int x;
  };
  // Four characters in ten columns leave six free: centred text starts after three of them,
  // right-aligned text after all six.
  const align_case cases[] = {
      {"left", ES_LEFT, 0},
      {"centre", ES_CENTER, (10 - 4) * cw / 2},
      {"right", ES_RIGHT, (10 - 4) * cw},
  };
  for (const align_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND e = make_edit(c.style | ES_MULTILINE, u"abcd", RECT{10, 10, 10 + 10 * cw, 60}, f);
    SendMessageW(e, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    EXPECT_EQ(GET_X_LPARAM(SendMessageW(e, EM_POSFROMCHAR, 0, 0)), c.x);
    DestroyWindow(e);
  }
}

}  // namespace
