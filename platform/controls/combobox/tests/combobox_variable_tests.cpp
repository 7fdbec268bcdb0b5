// CBS_OWNERDRAWVARIABLE: each entry is measured as it is added, and the
// dropped list lays the entries out by their own heights (drawing, hit
// testing, scrolling, and a dropped height cut to whole entries).
#include "platform/controls/combobox/tests/combobox_test_support.h"
#include "platform/window/input_injection.h"

namespace {

struct measure_call {
  UINT id;
  ULONG_PTR data;
  bool operator==(const measure_call& o) const { return id == o.id && data == o.data; }
};
void PrintTo(const measure_call& m, std::ostream* os) { *os << "{item " << int(m.id) << " data " << m.data << "}"; }

class ComboVariable : public combo_test::fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    // The field is 18 high; an entry is as high as its data says (text
    // entries: 10 per character).
    window_test::hook() = [this](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_MEASUREITEM) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        measured.push_back({mi->itemID, mi->itemData});
        if (mi->itemID == UINT(-1))
          mi->itemHeight = 18;
        else
          mi->itemHeight = UINT(mi->itemData);
        return TRUE;
      }
      if (m == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        if (!(d->itemState & ODS_COMBOBOXEDIT)) rows.push_back({d->itemID, d->rcItem});
        return TRUE;
      }
      return std::nullopt;
    };
  }

  // A drop-down list 200 high when dropped: the combo itself is 24 (the field
  // and its edges), which leaves 174 for the list inside its border.
  HWND make_variable(std::initializer_list<ULONG_PTR> heights) {
    HWND combo = make_combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE, RECT{10, 10, 160, 210});
    for (ULONG_PTR h : heights) SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(h));
    return combo;
  }

  std::vector<measure_call> measured;
  std::vector<std::pair<UINT, RECT>> rows;
};

TEST_F(ComboVariable, EachEntryIsMeasuredAsItIsAdded) {
  HWND combo = make_combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE);
  ASSERT_TRUE(combo);
  // At creation only the field: entries have no common height.
  EXPECT_EQ(measured, (std::vector<measure_call>{{UINT(-1), 0}}));
  measured.clear();
  SendMessageW(combo, CB_ADDSTRING, 0, 30);
  SendMessageW(combo, CB_ADDSTRING, 0, 45);
  SendMessageW(combo, CB_INSERTSTRING, 0, 25);
  EXPECT_EQ(measured, (std::vector<measure_call>{{0, 30}, {1, 45}, {0, 25}}));
  struct height_case {
    WPARAM index;
    LRESULT expected;
  };
  for (const height_case& h : {height_case{WPARAM(-1), 18}, {0, 25}, {1, 30}, {2, 45}, {3, CB_ERR}}) {
    SCOPED_TRACE(int(h.index));
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, h.index, 0), h.expected);
  }
  // Setting a height with an index sets that entry's only.
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 1, 12), CB_OKAY);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 1, 0), 12);
  EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 2, 0), 45);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 7, 12), CB_ERR);
  EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, 0, 0), CB_ERR);
}

TEST_F(ComboVariable, ASortedComboMeasuresTheEntryAtItsPlace) {
  HWND combo = make_combo(CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | CBS_SORT);
  measured.clear();
  add(combo, {u"pear", u"apple", u"fig"});
  ASSERT_EQ(measured.size(), 3u);
  EXPECT_EQ(measured[0].id, 0u);  // pear
  EXPECT_EQ(measured[1].id, 0u);  // apple, before pear
  EXPECT_EQ(measured[2].id, 1u);  // fig, between them
}

TEST_F(ComboVariable, TheDroppedListIsCutToWholeEntriesAndDrawsEachAtItsHeight) {
  HWND combo = make_variable({30, 40, 50, 60, 20});
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  pump_until_idle();
  RECT list = list_rect(combo);
  // 174 of room: 30 + 40 + 50 fit, the 60 does not; plus the list's border.
  EXPECT_EQ(list.bottom - list.top, 120 + 2);
  std::vector<std::pair<UINT, int>> drawn;  // entry, top and height
  for (auto& [id, rc] : rows) drawn.push_back({id, rc.top * 1000 + (rc.bottom - rc.top)});
  EXPECT_EQ(drawn, (std::vector<std::pair<UINT, int>>{{0, 1 * 1000 + 30}, {1, 31 * 1000 + 40}, {2, 71 * 1000 + 50}}));
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST_F(ComboVariable, AClickPicksTheEntryUnderItByTheirHeights) {
  HWND combo = make_variable({30, 40, 50, 60, 20});
  struct hit_case {
    int y;  // from the top of the entries, inside the list's border
    int expected;
  };
  const hit_case cases[] = {{0, 0}, {29, 0}, {30, 1}, {69, 1}, {70, 2}, {119, 2}};
  for (const hit_case& c : cases) {
    SCOPED_TRACE(c.y);
    SendMessageW(combo, CB_SETCURSEL, WPARAM(-1), 0);
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    pump_until_idle();
    RECT list = list_rect(combo);
    plat_inject_click(POINT{list.left + 5, list.top + 1 + c.y});
    pump_until_idle();
    EXPECT_FALSE(dropped(combo));
    EXPECT_EQ(cursel(combo), c.expected);
    advance(1000);  // no double click with the next case
  }
}

TEST_F(ComboVariable, ScrollingShowsWholeEntriesAtTheBottom) {
  HWND combo = make_variable({30, 40, 50, 60, 20});
  SetFocus(combo);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  pump_until_idle();
  struct scroll_case {
    const char* what;
    UINT vk;
    int top;
  };
  // The last entry (20) and the one before (60) fill 80 of the 120; the 50
  // before them would not fit, so the list stops at entry 3.
  const scroll_case cases[] = {{"End", VK_END, 3}, {"Up to entry 3", VK_UP, 3}, {"Up to entry 2", VK_UP, 2},
                               {"Home", VK_HOME, 0}};
  for (const scroll_case& c : cases) {
    SCOPED_TRACE(c.what);
    plat_inject_keypress(c.vk);
    pump_until_idle();
    EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), c.top);
  }
  // The top index can go no further than the last whole page.
  SendMessageW(combo, CB_SETTOPINDEX, 4, 0);
  EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), 3);
  // A click on the bottom entry of the scrolled list picks it.
  RECT list = list_rect(combo);
  plat_inject_click(POINT{list.left + 5, list.top + 1 + 60 + 5});
  pump_until_idle();
  EXPECT_EQ(cursel(combo), 4);
}

}  // namespace
