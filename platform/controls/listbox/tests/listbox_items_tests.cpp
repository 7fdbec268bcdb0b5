// The entries of a list box: sorted and positional insertion, deletion, the
// searches, text lengths in UTF-16 units, item data, and the LB_ERR answers
// to bad indexes.
#include "platform/controls/listbox/tests/listbox_fixture.h"

namespace {

using listbox_test::fixture;

// Adds, finds, reads and removes entries by message and checks both the direct answer and the
// state left behind. Indexes are positions, not identities, so an insertion or deletion renumbers
// the entries after it, and the selection and item data are expected to move along with their
// entries. Refused requests answer LB_ERR and have to leave the list as it was.
class ListBoxItems : public fixture {};

TEST_F(ListBoxItems, SortedListsInsertByFoldedTextAndInsertStringKeepsItsPlace) {
  HWND lb = list("lb", LBS_SORT, RECT{10, 10, 150, 200});
  struct add_case {
    const char16_t* text;
    LRESULT index;
  };
  // Each index is the place at the moment of adding. Case matters only between equal words, where
  // the capital goes first whatever the order of arrival: apple lands after Apple at 1, while
  // Banana lands before the older banana at 2. The accented capital sorts after pear, not among
  // the plain letters.
  const add_case adds[] = {{u"pear", 0}, {u"banana", 0}, {u"Apple", 0}, {u"apple", 1},
                           {u"Banana", 2}, {u"cherry", 4}, {u"\u00c9clair", 6}};
  for (const add_case& a : adds) EXPECT_EQ(send_text(lb, LB_ADDSTRING, 0, a.text), a.index) << "adding";
  EXPECT_EQ(texts(lb), (std::vector<std::u16string>{u"Apple", u"apple", u"Banana", u"banana", u"cherry", u"pear",
                                                   u"\u00c9clair"}));
  // LB_INSERTSTRING never sorts; -1 is the end.
  EXPECT_EQ(send_text(lb, LB_INSERTSTRING, 1, u"zebra"), 1);
  // Seven sorted entries and zebra make eight, so the entry put at the end gets index 8.
  EXPECT_EQ(send_text(lb, LB_INSERTSTRING, WPARAM(-1), u"aardvark"), 8);
  EXPECT_EQ(text_of(lb, 1), u"zebra");
  EXPECT_EQ(text_of(lb, 8), u"aardvark");
}

TEST_F(ListBoxItems, FindStringSearchesPrefixesWithoutCaseFromAStartWithWrap) {
  HWND lb = list("lb", 0, RECT{10, 10, 150, 200}, {u"Alpha", u"beta", u"alphabet", u"Gamma", u"BETA"});
  struct find_case {
    UINT message;
    // The item before the first one searched; -1 starts at the top.
    int start;
    const char16_t* text;
    LRESULT expected;
  };
  // The search runs from start + 1, wraps, and looks at start itself last. From 2, AL passes 3 and
  // 4 and finds 0; from 3, ga goes all the way round and finds 3 again. A start past the end, such
  // as 99, searches from the first item.
  const find_case cases[] = {
      {LB_FINDSTRING, -1, u"al", 0},         {LB_FINDSTRING, 0, u"al", 2},
      {LB_FINDSTRING, 2, u"AL", 0},          {LB_FINDSTRING, 4, u"ga", 3},
      {LB_FINDSTRING, 3, u"ga", 3},          {LB_FINDSTRING, -1, u"zeta", LB_ERR},
      {LB_FINDSTRING, 99, u"be", 1},         {LB_FINDSTRING, -1, u"", 0},
      {LB_FINDSTRING, -1, u"alphabets", LB_ERR},
      {LB_FINDSTRINGEXACT, -1, u"beta", 1},  {LB_FINDSTRINGEXACT, 1, u"beta", 4},
      {LB_FINDSTRINGEXACT, -1, u"alph", LB_ERR},
  };
  for (const find_case& c : cases)
    EXPECT_EQ(send_text(lb, c.message, WPARAM(c.start), c.text), c.expected)
        << (c.message == LB_FINDSTRING ? "prefix " : "exact ") << c.start;
  // Selecting by text matches prefixes too: the search begins after 0, so it reaches alphabet at 2
  // before it could come back to the exact Alpha.
  EXPECT_EQ(send_text(lb, LB_SELECTSTRING, 0, u"ALPHA"), 2);
  EXPECT_EQ(send(lb, LB_GETCURSEL), 2);
  EXPECT_EQ(send_text(lb, LB_SELECTSTRING, WPARAM(-1), u"omega"), LB_ERR);
  EXPECT_EQ(send(lb, LB_GETCURSEL), 2) << "a failed search keeps the selection";
}

TEST_F(ListBoxItems, DeletingMovesTheSelectionAndCaretWithTheirItems) {
  HWND lb = list("lb", 0, RECT{10, 10, 150, 200}, ten());
  send(lb, LB_SETCURSEL, 5);
  EXPECT_EQ(send(lb, LB_DELETESTRING, 2), 9) << "answers the remaining count";
  // Removing 2 shifts the selected entry from 5 to 4; the text check below shows it is still the
  // same entry.
  EXPECT_EQ(send(lb, LB_GETCURSEL), 4);
  EXPECT_EQ(text_of(lb, 4), u"item 5");
  EXPECT_EQ(send(lb, LB_DELETESTRING, 4), 8);
  // When the selected entry itself goes, the selection goes with it and is not handed to a
  // neighbour.
  EXPECT_EQ(send(lb, LB_GETCURSEL), LB_ERR);
  send(lb, LB_RESETCONTENT);
  EXPECT_EQ(send(lb, LB_GETCOUNT), 0);
  EXPECT_EQ(send(lb, LB_GETTOPINDEX), 0);
}

TEST_F(ListBoxItems, TextIsCountedInUtf16UnitsAndCopiedWhole) {
  // The character outside the basic plane takes a surrogate pair, so the length is 1 + 2 + 1 = 4
  // units.
  const std::u16string face = u"a\U0001F600b";
  // Long enough to show up any fixed-size buffer or 16-bit length on the way.
  const std::u16string long_text(100000, u'x');
  HWND lb = list("lb", 0, RECT{10, 10, 150, 200}, {face, u"", long_text});
  EXPECT_EQ(send(lb, LB_GETTEXTLEN, 0), 4);
  EXPECT_EQ(text_of(lb, 0), face);
  EXPECT_EQ(send(lb, LB_GETTEXTLEN, 1), 0);
  EXPECT_EQ(send(lb, LB_GETTEXTLEN, 2), 100000);
  EXPECT_EQ(text_of(lb, 2), long_text);
  EXPECT_EQ(send(lb, LB_ADDSTRING, 0, 0), 3) << "no text is an empty entry";
  EXPECT_EQ(send(lb, LB_GETTEXT, 0, 0), LB_ERR) << "no buffer";
}

TEST_F(ListBoxItems, ItemDataIsPointerSizedAndTravelsWithItsItem) {
  HWND lb = list("lb", LBS_SORT, RECT{10, 10, 150, 200}, {u"m"});
  // Uses the upper 32 bits as well, so storing the value in an int would lose part of it.
  const LPARAM big = LPARAM(0x1234567890ABCDEFll);
  EXPECT_EQ(send(lb, LB_SETITEMDATA, 0, big), TRUE);
  send_text(lb, LB_ADDSTRING, 0, u"a");
  // Adding a sorts it before m, which moves to 1 and takes its data along; the new entry starts
  // with 0.
  EXPECT_EQ(send(lb, LB_GETITEMDATA, 1), big);
  EXPECT_EQ(send(lb, LB_GETITEMDATA, 0), 0);
}

TEST_F(ListBoxItems, BadIndexesAndWrongKindsAnswerLbErr) {
  HWND single = list("single", 0, RECT{10, 10, 150, 200}, ten());
  HWND multi = list("multi", LBS_MULTIPLESEL, RECT{160, 10, 300, 200}, ten());
  RECT r{};
  int room[4];
  struct err_case {
    const char* what;
    HWND h;
    UINT message;
    WPARAM w;
    LPARAM l;
  };
  // The list holds indexes 0 to 9, so 10 is the first bad one, except for insertion, where 10
  // would still append and 11 is the first refused. Setting the selection to -1 is not here
  // because it is a valid way to clear it. Item heights are accepted from 1 to 255, and LB_SETSEL
  // carries its index in l, not in w.
  const err_case cases[] = {
      {"GETTEXT past the end", single, LB_GETTEXT, 10, LPARAM(room)},
      {"GETTEXTLEN -1", single, LB_GETTEXTLEN, WPARAM(-1), 0},
      {"DELETESTRING past the end", single, LB_DELETESTRING, 10, 0},
      {"INSERTSTRING beyond the end", single, LB_INSERTSTRING, 11, LPARAM(u"x")},
      {"SETITEMDATA past the end", single, LB_SETITEMDATA, 10, 1},
      {"GETITEMDATA -1", single, LB_GETITEMDATA, WPARAM(-1), 0},
      {"GETSEL past the end", single, LB_GETSEL, 10, 0},
      {"SETCURSEL past the end", single, LB_SETCURSEL, 10, 0},
      {"SETTOPINDEX past the end", single, LB_SETTOPINDEX, 10, 0},
      {"GETITEMRECT past the end", single, LB_GETITEMRECT, 10, LPARAM(&r)},
      {"SETCARETINDEX past the end", single, LB_SETCARETINDEX, 10, 0},
      {"SETITEMHEIGHT 0", single, LB_SETITEMHEIGHT, 0, 0},
      {"SETITEMHEIGHT 256", single, LB_SETITEMHEIGHT, 0, 256},
      {"GETSELCOUNT of a single list", single, LB_GETSELCOUNT, 0, 0},
      {"GETSELITEMS of a single list", single, LB_GETSELITEMS, 4, LPARAM(room)},
      {"SETSEL on a single list", single, LB_SETSEL, TRUE, 1},
      {"SELITEMRANGE on a single list", single, LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 2)},
      {"SETCURSEL on a multiple list", multi, LB_SETCURSEL, 1, 0},
      {"SETSEL past the end", multi, LB_SETSEL, TRUE, 10},
  };
  for (const err_case& c : cases) EXPECT_EQ(SendMessageW(c.h, c.message, c.w, c.l), LB_ERR) << c.what;
  // A refusal must have no side effect: both lists started without a selection and still have
  // none.
  EXPECT_EQ(send(single, LB_GETCOUNT), 10) << "nothing was added or removed";
  EXPECT_EQ(selected(single), std::vector<int>{});
  EXPECT_EQ(selected(multi), std::vector<int>{});
}

TEST_F(ListBoxItems, ADestroyedListAnswersNothing) {
  HWND lb = list("lb", 0, RECT{10, 10, 150, 200}, ten());
  DestroyWindow(lb);
  // The answer is 0, not LB_ERR, because the handle no longer names a window and no list box
  // handles the message.
  EXPECT_EQ(send_text(lb, LB_ADDSTRING, 0, u"x"), 0);
  EXPECT_EQ(send(lb, LB_GETCOUNT), 0);
}

TEST_F(ListBoxItems, MultipleSelectionMessagesReadBackTheSelection) {
  HWND lb = list("lb", LBS_EXTENDEDSEL, RECT{10, 10, 150, 200}, ten());
  // The ends are given backwards, and 2 to 6 are selected all the same. Taking out 4 leaves 2, 3,
  // 5 and 6, hence the count of 4.
  send(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(6, 2));
  send(lb, LB_SETSEL, FALSE, 4);
  EXPECT_EQ(send(lb, LB_GETSELCOUNT), 4);
  int got[8] = {};
  // The count passed in is 3, fewer than the four selected, so the lowest three come back in
  // ascending order.
  ASSERT_EQ(send(lb, LB_GETSELITEMS, 3, LPARAM(got)), 3) << "only as many as there is room for";
  EXPECT_EQ(std::vector<int>(got, got + 3), (std::vector<int>{2, 3, 5}));
  // An index of -1 applies to all the items, both for selecting and for clearing.
  send(lb, LB_SETSEL, TRUE, LPARAM(-1));
  EXPECT_EQ(send(lb, LB_GETSELCOUNT), 10);
  send(lb, LB_SETSEL, FALSE, LPARAM(-1));
  EXPECT_EQ(send(lb, LB_GETSELCOUNT), 0);
  EXPECT_EQ(send(lb, LB_SETCARETINDEX, 7), LB_OKAY);
  EXPECT_EQ(send(lb, LB_GETCARETINDEX), 7);
  // Nothing is selected at this point, so the 7 can come only from the caret.
  EXPECT_EQ(send(lb, LB_GETCURSEL), 7) << "a multiple list answers its caret";
}

}  // namespace
