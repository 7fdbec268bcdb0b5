// Sorted owner-drawn combo boxes of data only: the parent orders the
// entries by WM_COMPAREITEM; equal entries keep the order they came in.
#include "platform/controls/combobox/tests/combobox_test_support.h"

namespace {

class ComboCompare : public combo_test::fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    window_test::hook() = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m != WM_COMPAREITEM) return std::nullopt;
      auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(l);
      asked.push_back(*c);
      EXPECT_EQ(w, WPARAM(c->CtlID));
      if (destroy_on_compare) DestroyWindow(c->hwndItem);
      // By tens: 21 and 25 are equal.
      long a = long(c->itemData1 / 10), b = long(c->itemData2 / 10);
      return a < b ? -1 : a > b ? 1 : 0;
    };
  }

  static std::vector<ULONG_PTR> data_of(HWND combo) {
    std::vector<ULONG_PTR> out;
    int n = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) out.push_back(ULONG_PTR(SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0)));
    return out;
  }

  std::vector<COMPAREITEMSTRUCT> asked;
  bool destroy_on_compare = false;
};

TEST_F(ComboCompare, TheParentsComparisonPlacesEachNewEntry) {
  const DWORD sorted_owner = CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT;
  struct order_case {
    const char* what;
    DWORD style;
    std::vector<ULONG_PTR> added;
    std::vector<ULONG_PTR> expected;
    bool parent_asked;
  };
  const order_case cases[] = {
      {"ascending by the parent's order", sorted_owner, {30, 10, 20}, {10, 20, 30}, true},
      {"equal entries keep the order they came in", sorted_owner, {21, 12, 25, 11, 30, 29},
       {12, 11, 21, 25, 29, 30}, true},
      {"a simple combo box too", CBS_SIMPLE | CBS_OWNERDRAWFIXED | CBS_SORT, {40, 20, 41}, {20, 40, 41}, true},
      {"variable heights sort the same way", CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_SORT, {33, 5, 31},
       {5, 33, 31}, true},
      {"without CBS_SORT entries stay in order", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED, {30, 10, 20}, {30, 10, 20},
       false},
  };
  for (const order_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND combo = make_combo(c.style);
    ASSERT_TRUE(combo);
    asked.clear();
    for (ULONG_PTR d : c.added) EXPECT_GE(SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(d)), 0);
    EXPECT_EQ(data_of(combo), c.expected);
    EXPECT_EQ(!asked.empty(), c.parent_asked);
    DestroyWindow(combo);
  }
}

TEST_F(ComboCompare, TheRequestNamesTheNewEntryAndAnExistingOne) {
  HWND combo = make_combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, RECT{10, 10, 160, 210}, 9);
  for (ULONG_PTR d : {10, 20, 30}) SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(d));
  asked.clear();
  EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 5), 0);
  ASSERT_FALSE(asked.empty());
  const std::vector<ULONG_PTR> before{10, 20, 30};
  for (const COMPAREITEMSTRUCT& c : asked) {
    EXPECT_EQ(c.CtlType, ODT_COMBOBOX);
    EXPECT_EQ(c.CtlID, 9u);
    EXPECT_EQ(c.hwndItem, combo);
    EXPECT_EQ(c.itemID1, UINT(-1));
    EXPECT_EQ(c.itemData1, 5u);
    ASSERT_LT(c.itemID2, before.size());
    EXPECT_EQ(c.itemData2, before[c.itemID2]);
    EXPECT_EQ(c.dwLocaleId, PLAT_SORT_LOCALE);
  }
}

TEST_F(ComboCompare, StringsInsertionsAndSearchesNeverAskTheParent) {
  HWND texts = make_combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_SORT);
  add(texts, {u"pear", u"apple"});
  HWND data = make_combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT, RECT{170, 10, 320, 210}, 8);
  for (ULONG_PTR d : {30, 10}) SendMessageW(data, CB_ADDSTRING, 0, LPARAM(d));
  asked.clear();
  // An insertion at an index goes there, sorted or not.
  EXPECT_EQ(SendMessageW(data, CB_INSERTSTRING, 0, 99), 0);
  EXPECT_EQ(data_of(data), (std::vector<ULONG_PTR>{99, 10, 30}));
  // Searching entries of data looks for the data.
  EXPECT_EQ(SendMessageW(data, CB_FINDSTRING, WPARAM(-1), 30), 2);
  EXPECT_EQ(SendMessageW(data, CB_FINDSTRINGEXACT, WPARAM(-1), 25), CB_ERR);
  EXPECT_EQ(SendMessageW(data, CB_SELECTSTRING, WPARAM(-1), 10), 1);
  EXPECT_TRUE(asked.empty());
  WCHAR first[16]{};
  SendMessageW(texts, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(std::u16string(first), u"apple");
}

TEST_F(ComboCompare, AComboDestroyedByTheComparisonFailsCleanly) {
  HWND combo = make_combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_SORT);
  SendMessageW(combo, CB_ADDSTRING, 0, 10);
  destroy_on_compare = true;
  EXPECT_EQ(SendMessageW(combo, CB_ADDSTRING, 0, 20), CB_ERR);
  EXPECT_FALSE(IsWindow(combo));
}

}  // namespace
