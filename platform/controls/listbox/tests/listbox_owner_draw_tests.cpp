// Owner-drawn lists: WM_MEASUREITEM once at creation (fixed) or per item
// (variable), WM_DRAWITEM per visible item with its state, the immediate
// ODA_SELECT and ODA_FOCUS draws, WM_DELETEITEM for entries with data, and
// lists of data only.
#include <functional>

#include "platform/controls/listbox/tests/listbox_fixture.h"

namespace {

using listbox_test::fixture;

// Records the owner-draw messages a list sends its parent and compares them, in order, with the
// expected ones. The fixture's hook answers each message and stores a copy, and owner_list builds
// a list with known texts and data, then forgets the draws made so far. A deletion is stored in
// the same record as a draw, with action, state and rectangle left at zero. Rows that are 20 high
// in a client area 100 wide make the expected rectangles easy to work out.
struct drawn {
  UINT id, action, state;
  RECT rc;
  ULONG_PTR data;
  bool operator==(const drawn& o) const {
    return id == o.id && action == o.action && state == o.state && EqualRect(&rc, &o.rc) && data == o.data;
  }
};
// Found by the test framework through its name and argument type, so a failed comparison shows
// fields instead of raw bytes.
void PrintTo(const drawn& d, std::ostream* os) {
  *os << "{item " << int(d.id) << " action " << d.action << " state " << d.state << " rc " << d.rc.left << ","
      << d.rc.top << "," << d.rc.right << "," << d.rc.bottom << " data " << d.data << "}";
}

class ListBoxOwnerDraw : public fixture {
 public:
  // The hook is in place before any list is made, because a fixed list asks for its height while
  // it is being created.
  void SetUp() override {
    fixture::SetUp();
    window_test::hook() = [this](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
      if (m == WM_MEASUREITEM) {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        measured.push_back(*mi);
        EXPECT_EQ(w, WPARAM(mi->CtlID));
        // Fixed lists get 20. With fixed_height off, item 0 gets 20, item 1 gets 10 + 5 = 15 and
        // item 2 gets 10 + 10 = 20.
        mi->itemHeight = mi->itemID == 0 || fixed_height ? 20 : 10 + 5 * mi->itemID;
        return TRUE;
      }
      if (m == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(l);
        EXPECT_EQ(d->CtlType, ODT_LISTBOX);
        EXPECT_EQ(d->CtlID, 100u);
        EXPECT_TRUE(d->hDC);
        draws.push_back(drawn{d->itemID, d->itemAction, d->itemState, d->rcItem, d->itemData});
        return TRUE;
      }
      if (m == WM_DELETEITEM) {
        auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(l);
        deleted.push_back(drawn{d->itemID, 0, 0, RECT{}, d->itemData});
        return TRUE;
      }
      return std::nullopt;
    };
  }
  // Gives item i the text "row i" and the data 0x100 + i, so a record shows which item it came
  // from even after indexes shift. The digit is a single character, so count must not go above 10.
  HWND owner_list(DWORD style, int count) {
    HWND lb = list("lb", style | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 110, 110});
    for (int i = 0; i < count; ++i) {
      std::u16string t = u"row " + std::u16string(1, char16_t(u'0' + i));
      int index = int(send_text(lb, LB_ADDSTRING, 0, t.c_str()));
      send(lb, LB_SETITEMDATA, WPARAM(index), LPARAM(0x100 + i));
    }
    pump_until_idle();
    // Forgets the draws from creation and filling; measured and deleted keep what they have.
    draws.clear();
    return lb;
  }
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<drawn> draws, deleted;
  // Read when a measure message arrives, so a test has to change it before it makes the list.
  bool fixed_height = true;
};

TEST_F(ListBoxOwnerDraw, AFixedListIsMeasuredOnceAtCreation) {
  HWND lb = owner_list(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 3);
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].CtlType, ODT_LISTBOX);
  EXPECT_EQ(measured[0].CtlID, 100u);
  EXPECT_EQ(measured[0].itemID, 0u);
  // The width offered is that of the client area: 110 - 10, with no border.
  EXPECT_EQ(measured[0].itemWidth, 100u);
  EXPECT_EQ(send(lb, LB_GETITEMHEIGHT), 20);
  EXPECT_EQ(text_of(lb, 1), u"row 1") << "HASSTRINGS keeps the text";
}

TEST_F(ListBoxOwnerDraw, EachVisibleItemIsDrawnWithItsState) {
  const RECT r0{0, 0, 100, 20}, r1{0, 20, 100, 40}, r2{0, 40, 100, 60};
  struct state_case {
    const char* what;
    std::function<void(HWND)> setup;
    std::vector<drawn> expected;
  };
  // The selected row has no focus bit because that list does not have the focus. In the focused
  // case selecting item 2 also puts the caret there, so both bits fall on the same item.
  const state_case cases[] = {
      {"plain",
       [](HWND) {},
       {{0, ODA_DRAWENTIRE, 0, r0, 0x100}, {1, ODA_DRAWENTIRE, 0, r1, 0x101}, {2, ODA_DRAWENTIRE, 0, r2, 0x102}}},
      {"selected",
       [](HWND h) { SendMessageW(h, LB_SETCURSEL, 1, 0); },
       {{0, ODA_DRAWENTIRE, 0, r0, 0x100},
        {1, ODA_DRAWENTIRE, ODS_SELECTED, r1, 0x101},
        {2, ODA_DRAWENTIRE, 0, r2, 0x102}}},
      {"focused with the caret on the selection",
       [](HWND h) {
         SendMessageW(h, LB_SETCURSEL, 2, 0);
         SetFocus(h);
       },
       {{0, ODA_DRAWENTIRE, 0, r0, 0x100},
        {1, ODA_DRAWENTIRE, 0, r1, 0x101},
        {2, ODA_DRAWENTIRE, ODS_SELECTED | ODS_FOCUS, r2, 0x102}}},
      {"disabled",
       [](HWND h) { EnableWindow(h, FALSE); },
       {{0, ODA_DRAWENTIRE, ODS_DISABLED, r0, 0x100},
        {1, ODA_DRAWENTIRE, ODS_DISABLED, r1, 0x101},
        {2, ODA_DRAWENTIRE, ODS_DISABLED, r2, 0x102}}},
  };
  for (const state_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND lb = owner_list(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 3);
    c.setup(lb);
    pump_until_idle();
    // Drops the draws caused by the setup. The invalidation and forced update then give exactly
    // one full paint, made before UpdateWindow returns.
    draws.clear();
    InvalidateRect(lb, nullptr, TRUE);
    UpdateWindow(lb);
    EXPECT_EQ(draws, c.expected);
    // Takes the focus off the list before it is destroyed, so the next row starts with the focus
    // on the parent.
    SetFocus(parent);
    DestroyWindow(lb);
    pump_until_idle();
  }
}

TEST_F(ListBoxOwnerDraw, SelectionAndFocusChangesDrawTheItemsAtOnce) {
  HWND lb = owner_list(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 3);
  send(lb, LB_SETCURSEL, 0);
  draws.clear();
  send(lb, LB_SETCURSEL, 2);
  // There is no pump in between, so these draws happened inside the message itself: first the old
  // item without its selection, then the new one with it.
  EXPECT_EQ(draws, (std::vector<drawn>{{0, ODA_SELECT, 0, RECT{0, 0, 100, 20}, 0x100},
                                       {2, ODA_SELECT, ODS_SELECTED, RECT{0, 40, 100, 60}, 0x102}}));
  draws.clear();
  SetFocus(lb);
  EXPECT_EQ(draws, (std::vector<drawn>{{2, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS, RECT{0, 40, 100, 60}, 0x102}}));
}

TEST_F(ListBoxOwnerDraw, AVariableListMeasuresEachItemAsItComes) {
  // Must precede owner_list, since a variable list asks for each height as the item is added.
  fixed_height = false;
  HWND lb = owner_list(LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, 3);
  ASSERT_EQ(measured.size(), 3u) << "no measure at creation, one per item";
  EXPECT_EQ(measured[2].itemID, 2u);
  EXPECT_EQ(send(lb, LB_GETITEMHEIGHT, 2), 20);
  RECT r{};
  send(lb, LB_GETITEMRECT, 2, LPARAM(&r));
  // The heights before item 2 add up to 20 + 15 = 35, so it covers 35 to 55, and the hit test at y
  // 36 below finds it.
  EXPECT_EQ(r.top, 20 + 15);
  EXPECT_EQ(r.bottom, 20 + 15 + 20);
  EXPECT_EQ(LOWORD(send(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 36))), 2);
  EXPECT_EQ(send(lb, LB_SETITEMHEIGHT, 1, 30), LB_OKAY);
  send(lb, LB_GETITEMRECT, 2, LPARAM(&r));
  // Raising item 1 from 15 to 30 pushes item 2 down to 50.
  EXPECT_EQ(r.top, 20 + 30);
}

TEST_F(ListBoxOwnerDraw, DeletedItemsAreReportedWithTheirData) {
  HWND lb = owner_list(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 4);
  send(lb, LB_DELETESTRING, 1);
  EXPECT_EQ(deleted, (std::vector<drawn>{{1, 0, 0, RECT{}, 0x101}}));
  deleted.clear();
  send(lb, LB_RESETCONTENT);
  // Items are reported from the first on, with the indexes they have now: once 1 is gone, the data
  // 0x102 belongs to index 1 and 0x103 to index 2.
  EXPECT_EQ(deleted, (std::vector<drawn>{{0, 0, 0, RECT{}, 0x100}, {1, 0, 0, RECT{}, 0x102}, {2, 0, 0, RECT{}, 0x103}}));
  deleted.clear();
  DestroyWindow(lb);
  deleted.clear();
  DestroyWindow(owner_list(LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 1));
  EXPECT_EQ(deleted, (std::vector<drawn>{{0, 0, 0, RECT{}, 0x100}})) << "destroying the list deletes its items";
  deleted.clear();
  HWND plain = list("plain", 0, RECT{10, 10, 110, 110}, {u"none", u"some"});
  send(plain, LB_SETITEMDATA, 1, 0x55);
  send(plain, LB_RESETCONTENT);
  // This list is not owner-drawn, so what decides is the item data: entry 0 has none and goes
  // unreported.
  EXPECT_EQ(deleted, (std::vector<drawn>{{1, 0, 0, RECT{}, 0x55}})) << "any entry with data, none without";
}

TEST_F(ListBoxOwnerDraw, AListWithoutStringsKeepsDataAndFindsByIt) {
  HWND lb = list("lb", LBS_OWNERDRAWFIXED, RECT{10, 10, 110, 110});
  // Without LBS_HASSTRINGS the argument is itself the item data and not a pointer to text. The
  // list is not sorted, so the values keep the order of adding.
  for (LPARAM d : {LPARAM(0x30), LPARAM(0x10), LPARAM(0x20)}) send(lb, LB_ADDSTRING, 0, d);
  EXPECT_EQ(send(lb, LB_GETITEMDATA, 1), 0x10);
  // The search compares the data values, so 0x20 is found at index 2.
  EXPECT_EQ(send(lb, LB_FINDSTRING, WPARAM(-1), 0x20), 2);
  EXPECT_EQ(send(lb, LB_FINDSTRING, WPARAM(-1), 0x99), LB_ERR);
  ULONG_PTR copy = 0;
  // Asking for the text copies the data value into the buffer and answers its size in bytes, so
  // the buffer must hold a full pointer-sized value.
  EXPECT_EQ(send(lb, LB_GETTEXT, 0, LPARAM(&copy)), LRESULT(sizeof copy));
  EXPECT_EQ(copy, 0x30u);
}

}  // namespace
