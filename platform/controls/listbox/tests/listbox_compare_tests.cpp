// Sorted owner-drawn lists of data only: the parent orders the entries by
// WM_COMPAREITEM, the new entry goes after those the parent calls equal,
// and searches still look for the data itself.
#include "platform/controls/listbox/tests/listbox_fixture.h"

namespace {

using listbox_test::fixture;

// The parent's order: by tens, so 21 and 25 are equal.
int by_tens(ULONG_PTR a, ULONG_PTR b) {
  long x = long(a / 10), y = long(b / 10);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Stands in for a parent that sorts: a hook on the test windows answers WM_COMPAREITEM with
// by_tens and keeps a copy of each request. The tests add data to sorted owner-drawn lists, then
// check the resulting order, the contents of the requests, and the cases where none may be sent.
// With destroy_on_compare set, the hook destroys the list in the middle of an insertion.
class ListBoxCompare : public fixture {
 public:
  void SetUp() override {
    fixture::SetUp();
    window_test::hook() = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m != WM_COMPAREITEM) return std::nullopt;
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
      // Copied, because the structure belongs to the sender and need not outlive the message.
      asked.push_back(*c);
      EXPECT_EQ(w, WPARAM(c->CtlID));
      if (destroy_on_compare) DestroyWindow(c->hwndItem);
      return by_tens(c->itemData1, c->itemData2);
    };
  }

  static std::vector<ULONG_PTR> data_of(HWND lb) {
    std::vector<ULONG_PTR> out;
    int n = int(send(lb, LB_GETCOUNT));
    for (int i = 0; i < n; ++i) out.push_back(ULONG_PTR(send(lb, LB_GETITEMDATA, WPARAM(i))));
    return out;
  }

  std::vector<COMPAREITEMSTRUCT> asked;
  bool destroy_on_compare = false;
};

TEST_F(ListBoxCompare, TheParentsComparisonPlacesEachNewEntry) {
  const DWORD sorted_owner = LBS_OWNERDRAWFIXED | LBS_SORT;
  struct order_case {
    const char* what;
    DWORD style;
    std::vector<ULONG_PTR> added;
    std::vector<ULONG_PTR> expected;
    bool parent_asked;
  };
  // In the second row 25 goes behind its equal 21, and 11 behind 12. Finally 29 ties with 21 and
  // 25 and lands after them but before 30, giving 12, 11, 21, 25, 29, 30.
  const order_case cases[] = {
      {"ascending by the parent's order", sorted_owner, {30, 10, 20}, {10, 20, 30}, true},
      {"equal entries keep the order they came in", sorted_owner, {21, 12, 25, 11, 30, 29},
       {12, 11, 21, 25, 29, 30}, true},
      {"a new smallest entry goes first", sorted_owner, {50, 40, 30, 20, 10}, {10, 20, 30, 40, 50}, true},
      {"variable heights sort the same way", LBS_OWNERDRAWVARIABLE | LBS_SORT, {33, 5, 31}, {5, 33, 31}, true},
      {"without LBS_SORT entries stay in order", LBS_OWNERDRAWFIXED, {30, 10, 20}, {30, 10, 20}, false},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND lb = list("lb", c.style, RECT{10, 10, 150, 200});
    // The hook adds to one vector for the whole test, so requests from an earlier row would spoil
    // the last row, which expects none.
    asked.clear();
    for (ULONG_PTR d : c.added) EXPECT_GE(send(lb, LB_ADDSTRING, 0, LPARAM(d)), 0);
    EXPECT_EQ(data_of(lb), c.expected);
    // Checks whether the parent was asked, not how often, so the list is free in how it searches
    // for the place.
    EXPECT_EQ(!asked.empty(), c.parent_asked);
    DestroyWindow(lb);
  }
}

TEST_F(ListBoxCompare, TheRequestNamesTheNewEntryAndAnExistingOne) {
  HWND lb = list("lb", LBS_OWNERDRAWFIXED | LBS_SORT, RECT{10, 10, 150, 200}, {}, 42);
  for (ULONG_PTR d : {10, 20, 30}) send(lb, LB_ADDSTRING, 0, LPARAM(d));
  asked.clear();
  // 25 ties with 20 under by_tens and so goes right after it, at index 2.
  EXPECT_EQ(send(lb, LB_ADDSTRING, 0, 25), 2);
  ASSERT_FALSE(asked.empty());
  // The list as it stood during the insertion. itemID2 must be an index into it, while the new
  // entry has no place yet and is named by -1.
  std::vector<ULONG_PTR> before{10, 20, 30};
  for (const COMPAREITEMSTRUCT& c : asked) {
    EXPECT_EQ(c.CtlType, ODT_LISTBOX);
    EXPECT_EQ(c.CtlID, 42u);
    EXPECT_EQ(c.hwndItem, lb);
    EXPECT_EQ(c.itemID1, UINT(-1));
    EXPECT_EQ(c.itemData1, 25u);
    ASSERT_LT(c.itemID2, before.size());
    EXPECT_EQ(c.itemData2, before[c.itemID2]);
    EXPECT_EQ(c.dwLocaleId, PLAT_SORT_LOCALE);
  }
}

TEST_F(ListBoxCompare, StringsAndSearchesNeverAskTheParent) {
  // With LBS_HASSTRINGS the list sorts its texts itself.
  HWND texts = list("texts", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_SORT, RECT{10, 10, 150, 100},
                    {u"pear", u"apple"});
  EXPECT_EQ(text_of(texts, 0), u"apple");
  // Searching a list of data looks for the data.
  HWND data = list("data", LBS_OWNERDRAWFIXED | LBS_SORT, RECT{10, 110, 150, 200});
  for (ULONG_PTR d : {30, 10, 20}) send(data, LB_ADDSTRING, 0, LPARAM(d));
  // The insertions above did ask the parent; from here on no request may come.
  asked.clear();
  EXPECT_EQ(send(data, LB_FINDSTRING, WPARAM(-1), 20), 1);
  // by_tens calls 25 equal to 20, yet the search must fail, since it compares the data itself.
  EXPECT_EQ(send(data, LB_FINDSTRINGEXACT, WPARAM(-1), 25), LB_ERR);
  EXPECT_EQ(send(data, LB_SELECTSTRING, WPARAM(-1), 30), 2);
  EXPECT_TRUE(asked.empty());
}

TEST_F(ListBoxCompare, AListDestroyedByTheComparisonFailsCleanly) {
  HWND lb = list("lb", LBS_OWNERDRAWFIXED | LBS_SORT, RECT{10, 10, 150, 200});
  send(lb, LB_ADDSTRING, 0, 10);
  // Set after the first entry is in, so that adding 20 has something to be compared with. The
  // window is destroyed before the comparison returns, and the insertion must then answer LB_ERR.
  destroy_on_compare = true;
  EXPECT_EQ(send(lb, LB_ADDSTRING, 0, 20), LB_ERR);
  EXPECT_FALSE(IsWindow(lb));
}

}  // namespace
