// The entries of a combo box: sorted insertion, searches, text and data,
// and the rule that programmatic changes notify nobody.
#include "platform/controls/combobox/tests/combobox_test_support.h"

namespace {

using namespace combo_test;

class ComboItems : public fixture {};


// CB_GETLBTEXTLEN leaves out the terminator but CB_GETLBTEXT writes it, so the buffer has one
// character more than the length and is cut back afterwards. A bad index answers a negative
// length, which must be caught before it becomes a size; "<err>" then shows up in the failed
// comparison.
std::u16string lb_text(HWND combo, int index) {
  LRESULT n = SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(index), 0);
  if (n < 0) return u"<err>";
  std::u16string s(size_t(n) + 1, u'\0');
  SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), reinterpret_cast<LPARAM>(s.data()));
  s.resize(size_t(n));
  return s;
}

TEST_F(ComboItems, SortedCombosInsertWithoutRegardToCase) {
  HWND combo = make_combo(CBS_DROPDOWNLIST | CBS_SORT);
  ASSERT_TRUE(combo);
  // "Apple" goes before "pear" and "banana" between them. The later "apple" compares equal to
  // "Apple" and lands after it, so equal entries keep the order in which they were added.
  add(combo, {u"pear", u"Apple", u"banana", u"apple"});
  std::vector<std::u16string> got;
  for (int i = 0; i < 4; ++i) got.push_back(lb_text(combo, i));
  EXPECT_EQ(got, (std::vector<std::u16string>{u"Apple", u"apple", u"banana", u"pear"}));
  // CB_INSERTSTRING puts the entry where it is told, sorted or not.
  EXPECT_EQ(SendMessageW(combo, CB_INSERTSTRING, 0, text(u"zebra")), 0);
  EXPECT_EQ(lb_text(combo, 0), u"zebra");
}

TEST_F(ComboItems, MessagesAnswerAsWindowsDoes) {
  HWND combo = make_combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo);
  // The table counts on these places: alpha 0, Beta 1, beta 2, gamma 3, alphabet 4. Index 5 is
  // therefore the first bad one.
  add(combo, {u"alpha", u"Beta", u"beta", u"gamma", u"alphabet"});
  struct message_case {
    const char* what;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT expected;
  };
  // A search begins with the entry after the given index, and -1 means from the top. So "alp" from
  // 0 finds alphabet at 4, and from 4 it wraps round to alpha at 0. "BETA" from the top stops at
  // Beta (1), while "beta" from 1 goes on to 2. The cases share one combo, so none may add, remove
  // or reorder entries.
  const message_case cases[] = {
      {"prefix search from the start", CB_FINDSTRING, WPARAM(-1), text(u"ALP"), 0},
      {"prefix search after a start index", CB_FINDSTRING, 0, text(u"alp"), 4},
      {"prefix search wraps round", CB_FINDSTRING, 4, text(u"alp"), 0},
      {"exact search ignores case", CB_FINDSTRINGEXACT, WPARAM(-1), text(u"BETA"), 1},
      {"exact search skips prefixes", CB_FINDSTRINGEXACT, WPARAM(-1), text(u"alph"), CB_ERR},
      {"exact search from an index", CB_FINDSTRINGEXACT, 1, text(u"beta"), 2},
      {"nothing found", CB_FINDSTRING, WPARAM(-1), text(u"delta"), CB_ERR},
      {"out-of-range start searches all", CB_FINDSTRING, 99, text(u"gam"), 3},
      {"text length", CB_GETLBTEXTLEN, 3, 0, 5},
      {"text length of a bad index", CB_GETLBTEXTLEN, 5, 0, CB_ERR},
      {"text into no buffer", CB_GETLBTEXT, 0, 0, CB_ERR},
      {"data of a bad index", CB_GETITEMDATA, WPARAM(-1), 0, CB_ERR},
      {"data set on a bad index", CB_SETITEMDATA, 9, 5, CB_ERR},
      {"delete a bad index", CB_DELETESTRING, 5, 0, CB_ERR},
      {"insert beyond the end", CB_INSERTSTRING, 9, text(u"x"), CB_ERR},
      {"select by a bad index", CB_SETCURSEL, 17, 0, CB_ERR},
      {"select a missing prefix", CB_SELECTSTRING, WPARAM(-1), text(u"zz"), CB_ERR},
      {"top index beyond the end", CB_SETTOPINDEX, 9, 0, CB_ERR},
      {"item height out of range", CB_SETITEMHEIGHT, 0, 256, CB_ERR},
      {"edit selection without an edit", CB_GETEDITSEL, 0, 0, CB_ERR},
      {"set text that is no entry", WM_SETTEXT, 0, text(u"omega"), CB_ERR},
  };
  for (const message_case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SendMessageW(combo, c.message, c.wparam, c.lparam), c.expected);
  }
  // The refused insertion and deletions have left the five entries in place.
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 5);
}

TEST_F(ComboItems, SelectionFollowsInsertionsAndDeletions) {
  HWND combo = make_combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo);
  add(combo, {u"a", u"b", u"c"});
  // Selects "b". The insertion in front moves it to 2, and deleting that new entry brings it back
  // to 1. Deleting index 1 then removes "b" itself and leaves "a" and "c", hence the answer 2.
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  SendMessageW(combo, CB_INSERTSTRING, 0, text(u"first"));
  EXPECT_EQ(cursel(combo), 2) << "moves down with its entry";
  SendMessageW(combo, CB_DELETESTRING, 0, 0);
  EXPECT_EQ(cursel(combo), 1);
  EXPECT_EQ(SendMessageW(combo, CB_DELETESTRING, 1, 0), 2) << "answers the entries left";
  EXPECT_EQ(cursel(combo), CB_ERR) << "deleting the selection clears it";
  // Selects again so that the reset has a selection to clear.
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(cursel(combo), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboItems, ItemDataIsPointerSized) {
  HWND combo = make_combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo);
  add(combo, {u"a"});
  // Needs all 64 bits: keeping only the low 32 would return 0x9ABCDEF0 and fail the comparison.
  auto big = LPARAM(0x123456789ABCDEF0ull);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMDATA, 0, big), TRUE);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 0, 0), big);
}

TEST_F(ComboItems, TextOfADropDownListIsItsSelection) {
  HWND combo = make_combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo);
  add(combo, {u"red", u"green", u"blue"});
  WCHAR buffer[16] = {};
  // Nothing is selected yet, so the text is empty although there are entries.
  EXPECT_EQ(GetWindowTextLengthW(combo), 0);
  // The match ignores case, but the text read back below is the entry's own spelling, "green".
  EXPECT_EQ(SendMessageW(combo, WM_SETTEXT, 0, text(u"GREEN")), TRUE) << "an exact entry selects it";
  EXPECT_EQ(cursel(combo), 1);
  EXPECT_EQ(SendMessageW(combo, WM_GETTEXT, 16, reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_EQ(std::u16string(buffer), u"green");
  // The size counts the terminator, so a buffer of 3 takes two characters, and the answer is the
  // number copied.
  EXPECT_EQ(SendMessageW(combo, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 2) << "cut by the buffer";
  EXPECT_EQ(std::u16string(buffer), u"gr");
}

TEST_F(ComboItems, ProgrammaticChangesNotifyNobody) {
  HWND combo = make_combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo);
  struct op {
    const char* what;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  // The operations build on each other. After the insertion the entries are zero, one, two; the
  // selection then goes to 1, by prefix to 2, and by text back to 1, so these three steps really
  // change it. The deletion and the reset come last because they take entries away.
  const op ops[] = {
      {"add", CB_ADDSTRING, 0, text(u"one")},
      {"add", CB_ADDSTRING, 0, text(u"two")},
      {"insert", CB_INSERTSTRING, 0, text(u"zero")},
      {"set the selection", CB_SETCURSEL, 1, 0},
      {"select by prefix", CB_SELECTSTRING, WPARAM(-1), text(u"tw")},
      {"set the text", WM_SETTEXT, 0, text(u"one")},
      {"set data", CB_SETITEMDATA, 0, 42},
      {"set the top index", CB_SETTOPINDEX, 1, 0},
      {"delete", CB_DELETESTRING, 0, 0},
      {"reset", CB_RESETCONTENT, 0, 0},
  };
  // Cleared once, before the loop: the log then gathers over the whole run, so a notification that
  // arrives late still fails a following case.
  window_test::clear();
  for (const op& o : ops) {
    SCOPED_TRACE(o.what);
    SendMessageW(combo, o.message, o.wparam, o.lparam);
    pump_until_idle();
    EXPECT_EQ(notes(combo), std::vector<std::string>{});
  }
}

TEST_F(ComboItems, BadHandlesAndRecordsFailCleanly) {
  HWND combo = make_combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  EXPECT_FALSE(GetComboBoxInfo(nullptr, &info));
  EXPECT_FALSE(GetComboBoxInfo(top, &info)) << "not a combo box";
  COMBOBOXINFO wrong{};
  // The size member has to match the structure, so a wrong one is refused even for a good combo
  // box.
  wrong.cbSize = 3;
  EXPECT_FALSE(GetComboBoxInfo(combo, &wrong));
  DestroyWindow(combo);
  EXPECT_FALSE(GetComboBoxInfo(combo, &info));
  // A destroyed window has nobody to answer, so the result is the plain 0 of a failed SendMessageW
  // and not CB_ERR.
  EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 0);
}

TEST_F(ComboItems, ANullStringIsAnEmptyEntry) {
  HWND combo = make_combo(CBS_DROPDOWNLIST);
  ASSERT_TRUE(combo);
  // The answer is the new entry's index, 0, and not an error. The length below shows that the
  // entry has no characters.
  EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 0), 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETLBTEXTLEN, 0, 0), 0);
}

}  // namespace
