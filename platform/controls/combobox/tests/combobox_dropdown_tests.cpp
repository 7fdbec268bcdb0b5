// The dropped list with injected input: the order of the notifications on a
// pick, a pick of the current entry, cancelling, the keyboard on a closed
// and a dropped list, and where the list goes.
#include "platform/controls/combobox/tests/combobox_test_support.h"
#include "platform/win32/input.h"

namespace {

using namespace combo_test;
using notes_t = std::vector<std::string>;

class ComboDropDown : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    combo = make_combo(CBS_DROPDOWNLIST);
    ASSERT_TRUE(combo);
    add(combo, {u"apple", u"banana", u"cherry", u"cranberry", u"date"});
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    pump_until_idle();
    window_test::clear();
  }
  void click(POINT p) {
    plat_inject_click(p);
    pump_until_idle();
  }
  void keys(std::initializer_list<UINT> vks) {
    for (UINT vk : vks) {
      plat_inject_keypress(vk);
      pump_until_idle();
    }
  }
  HWND combo{};
};

TEST_F(ComboDropDown, APressOnTheFieldDropsTheListAndTakesTheCapture) {
  click(centre(combo));
  EXPECT_EQ(notes(combo), (notes_t{"SETFOCUS", "DROPDOWN"}));
  EXPECT_TRUE(dropped(combo));
  EXPECT_EQ(GetCapture(), combo);
  EXPECT_EQ(GetFocus(), combo);
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  EXPECT_TRUE(IsWindowVisible(info.hwndList));
  EXPECT_EQ(GetAncestor(info.hwndList, GA_PARENT), GetDesktopWindow()) << "a pop-up";
  EXPECT_EQ(GetWindow(info.hwndList, GW_OWNER), top);
}

TEST_F(ComboDropDown, APickAndEveryWayOfClosingNotifyInOneOrder) {
  struct close_case {
    const char* what;
    int row;          // entry clicked in the list; -1: the point below
    POINT elsewhere;  // used when row is -1 ({0,0}: on the combo itself)
    int selection;
    notes_t expected;
  };
  const close_case cases[] = {
      {"pick another entry", 3, {}, 3, {"SELENDOK", "CLOSEUP", "SELCHANGE"}},
      {"pick the current entry", 1, {}, 1, {"SELENDOK", "CLOSEUP"}},
      {"click outside", -1, {390, 290}, 1, {"SELENDCANCEL", "CLOSEUP"}},
      {"click on the combo again", -1, {0, 0}, 1, {"SELENDCANCEL", "CLOSEUP"}},
  };
  for (const close_case& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    click(centre(combo));
    ASSERT_TRUE(dropped(combo));
    window_test::clear();
    int seen_at_selendok = -2;
    window_test::hook() = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      if (m == WM_COMMAND && HIWORD(w) == CBN_SELENDOK) seen_at_selendok = cursel(combo);
      return std::nullopt;
    };
    POINT at = c.row >= 0 ? row_point(combo, c.row) : c.elsewhere.x ? c.elsewhere : centre(combo);
    click(at);
    window_test::hook() = nullptr;
    EXPECT_EQ(notes(combo), c.expected);
    EXPECT_EQ(cursel(combo), c.selection);
    if (c.row >= 0) {
      EXPECT_EQ(seen_at_selendok, c.row) << "the selection is made before CBN_SELENDOK";
    }
    EXPECT_FALSE(dropped(combo));
    EXPECT_EQ(GetCapture(), nullptr);
    advance(1000);  // no double click into the next case
  }
}

TEST_F(ComboDropDown, DraggingFromTheFieldToAnEntryPicksIt) {
  POINT field = centre(combo);
  plat_inject_mouse_button(plat_mouse_button::left, true, field);
  pump_until_idle();
  ASSERT_TRUE(dropped(combo));
  POINT entry = row_point(combo, 4);
  plat_inject_mouse_move(entry);
  plat_inject_mouse_button(plat_mouse_button::left, false, entry);
  pump_until_idle();
  EXPECT_EQ(cursel(combo), 4);
  EXPECT_EQ(notes(combo), (notes_t{"SETFOCUS", "DROPDOWN", "SELENDOK", "CLOSEUP", "SELCHANGE"}));
}

TEST_F(ComboDropDown, KeysOnAClosedList) {
  struct key_case {
    const char* what;
    std::vector<UINT> keys;
    int selection;
    bool dropped;
    notes_t expected;
  };
  const key_case cases[] = {
      {"down", {VK_DOWN}, 2, false, {"SELENDOK", "SELCHANGE"}},
      {"up", {VK_UP}, 0, false, {"SELENDOK", "SELCHANGE"}},
      {"end", {VK_END}, 4, false, {"SELENDOK", "SELCHANGE"}},
      {"home twice: the second changes nothing", {VK_HOME, VK_HOME}, 0, false, {"SELENDOK", "SELCHANGE"}},
      {"F4 drops", {VK_F4}, 1, true, {"DROPDOWN"}},
      {"down, enter in the dropped list", {VK_F4, VK_DOWN, VK_DOWN, VK_RETURN}, 3, false,
       {"DROPDOWN", "SELENDOK", "CLOSEUP", "SELCHANGE"}},
      {"escape cancels", {VK_F4, VK_DOWN, VK_ESCAPE}, 1, false, {"DROPDOWN", "SELENDCANCEL", "CLOSEUP"}},
      {"F4 again closes keeping the highlight", {VK_F4, VK_UP, VK_F4}, 0, false,
       {"DROPDOWN", "SELENDOK", "CLOSEUP", "SELCHANGE"}},
  };
  SetFocus(combo);
  pump_until_idle();
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.what);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    pump_until_idle();
    window_test::clear();
    for (UINT vk : c.keys) keys({vk});
    EXPECT_EQ(cursel(combo), c.selection);
    EXPECT_EQ(dropped(combo), c.dropped);
    EXPECT_EQ(notes(combo), c.expected);
  }
}

TEST_F(ComboDropDown, AltDownDropsAndTypingFindsByPrefix) {
  SetFocus(combo);
  pump_until_idle();
  plat_inject_key(VK_MENU, true);
  plat_inject_keypress(VK_DOWN);
  plat_inject_key(VK_MENU, false);
  pump_until_idle();
  EXPECT_TRUE(dropped(combo));
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);

  struct typing_case {
    const char* what;
    std::u16string typed;
    uint64_t pause_ms;  // before typing
    int selection;
  };
  const typing_case cases[] = {
      {"a letter", u"c", 2000, 2},
      {"the same letter steps on", u"c", 2000, 3},
      {"a prefix typed quickly", u"che", 2000, 2},
      {"no match keeps the selection", u"x", 2000, 2},
  };
  for (const typing_case& c : cases) {
    SCOPED_TRACE(c.what);
    advance(c.pause_ms);
    plat_inject_text(c.typed);
    pump_until_idle();
    EXPECT_EQ(cursel(combo), c.selection);
  }
}

TEST_F(ComboDropDown, TheWheelOnAClosedListMovesTheSelection) {
  SetFocus(combo);
  pump_until_idle();
  window_test::clear();
  plat_inject_wheel(-WHEEL_DELTA, centre(combo));
  pump_until_idle();
  EXPECT_EQ(cursel(combo), 2);
  plat_inject_wheel(2 * WHEEL_DELTA, centre(combo));
  pump_until_idle();
  EXPECT_EQ(cursel(combo), 0);
  EXPECT_EQ(notes(combo), (notes_t{"SELENDOK", "SELCHANGE", "SELENDOK", "SELCHANGE"}));
  EXPECT_FALSE(dropped(combo));
}

TEST_F(ComboDropDown, TheListScrollsWhenItsEntriesDoNotFit) {
  for (int i = 0; i < 30; ++i) {
    std::u16string s = u"item";
    s += char16_t(u'A' + i % 26);
    s += char16_t(u'0' + i / 26);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  SetFocus(combo);
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  keys({VK_F4});
  ASSERT_TRUE(dropped(combo));
  EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), 0);
  plat_inject_wheel(-WHEEL_DELTA, row_point(combo, 1));
  pump_until_idle();
  EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), 3) << "three entries a notch";
  RECT r = list_rect(combo);
  int rows = (r.bottom - r.top - 2) / int(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  // The bar at the list's right: arrows step one entry, the track a page;
  // pressing on it picks nothing.
  int bar_x = r.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  struct bar_case {
    const char* what;
    POINT at;
    int top_index;
  };
  const bar_case bar_cases[] = {
      {"down arrow", {bar_x, r.bottom - 6}, 4},
      {"up arrow", {bar_x, r.top + 6}, 3},
      {"track below the thumb", {bar_x, r.bottom - 20}, 3 + rows - 1},
  };
  for (const bar_case& b : bar_cases) {
    SCOPED_TRACE(b.what);
    advance(1000);
    plat_inject_click(b.at);
    pump_until_idle();
    EXPECT_EQ(SendMessageW(combo, CB_GETTOPINDEX, 0, 0), b.top_index);
    EXPECT_TRUE(dropped(combo));
    EXPECT_EQ(cursel(combo), 0);
  }
  keys({VK_END});
  int top_index = int(SendMessageW(combo, CB_GETTOPINDEX, 0, 0));
  EXPECT_EQ(top_index, 35 - rows) << "the last entry is in view";
  keys({VK_RETURN});
  EXPECT_EQ(cursel(combo), 34);
}

TEST_F(ComboDropDown, TheListGoesBelowOrAboveAndIsCutToWholeEntries) {
  int item = int(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0));
  struct place_case {
    const char* what;
    int y;
    DWORD extra_style;
    bool above;
  };
  const place_case cases[] = {
      {"room below", 10, 0, false},
      {"no room below", 1024 - 40, 0, true},
      {"without integral height", 10, CBS_NOINTEGRALHEIGHT, false},
  };
  for (const place_case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND host = window_test::make("host", WS_POPUP | WS_VISIBLE, RECT{100, c.y, 300, c.y + 30});
    HWND cb = make_combo(CBS_DROPDOWNLIST | c.extra_style, RECT{0, 0, 120, 150}, 9, host);
    ASSERT_TRUE(cb);
    RECT wr{};
    GetWindowRect(cb, &wr);
    int field = wr.bottom - wr.top;
    EXPECT_LT(field, 150) << "the field's own height";
    RECT d = dropped_rect(cb);
    EXPECT_EQ(d.top, wr.top) << "the combo as dropped, from its top";
    EXPECT_EQ(d.bottom - d.top, 150);
    EXPECT_EQ(SendMessageW(cb, CB_SETDROPPEDWIDTH, 200, 0), 200);
    EXPECT_EQ(SendMessageW(cb, CB_SETDROPPEDWIDTH, 50, 0), 120) << "never narrower than the combo";
    SendMessageW(cb, CB_SETDROPPEDWIDTH, 200, 0);
    d = dropped_rect(cb);
    EXPECT_EQ(d.right - d.left, 200);
    SendMessageW(cb, CB_SHOWDROPDOWN, TRUE, 0);
    RECT r = list_rect(cb);
    EXPECT_EQ(r.left, wr.left);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(c.above ? r.bottom : r.top, c.above ? wr.top : wr.bottom);
    int inner = r.bottom - r.top - 2;
    if (c.extra_style & CBS_NOINTEGRALHEIGHT) {
      EXPECT_EQ(inner, 150 - field - 2);
    } else {
      EXPECT_EQ(inner % item, 0);
      EXPECT_GT(inner + item, 150 - field - 2);
    }
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(cb, &info);
    DestroyWindow(host);
    EXPECT_FALSE(IsWindow(info.hwndList));
  }
}

TEST_F(ComboDropDown, AHeightGivenLaterIsTheDroppedHeight) {
  RECT before{};
  GetWindowRect(combo, &before);
  RECT d = dropped_rect(combo);
  // Moving the combo box to its dropped rectangle changes nothing.
  MoveWindow(combo, d.left, d.top, d.right - d.left, d.bottom - d.top, TRUE);
  RECT after{};
  GetWindowRect(combo, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
  RECT again = dropped_rect(combo);
  EXPECT_TRUE(EqualRect(&again, &d));
  MoveWindow(combo, d.left, d.top, d.right - d.left, 300, TRUE);
  GetWindowRect(combo, &after);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top) << "the field keeps its height";
  EXPECT_EQ(dropped_rect(combo).bottom - dropped_rect(combo).top, 300);
}

TEST_F(ComboDropDown, InfoNamesTheParts) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetComboBoxInfo(combo, &info));
  RECT cl{};
  GetClientRect(combo, &cl);
  EXPECT_EQ(info.hwndCombo, combo);
  EXPECT_EQ(info.hwndItem, combo) << "a drop-down list has no edit";
  WCHAR cls[32] = {};
  GetClassNameW(info.hwndList, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"ComboLBox");
  EXPECT_LE(info.rcItem.right, info.rcButton.left);
  EXPECT_EQ(info.rcButton.right, cl.right - 2);
  EXPECT_EQ(info.rcButton.right - info.rcButton.left, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GT(info.rcItem.bottom - info.rcItem.top, 0);
}

TEST_F(ComboDropDown, LosingTheFocusCancels) {
  HWND other = window_test::make("other", WS_CHILD | WS_VISIBLE, RECT{300, 10, 350, 40}, top, 2);
  click(centre(combo));
  window_test::clear();
  SetFocus(other);
  pump_until_idle();
  EXPECT_EQ(notes(combo), (notes_t{"SELENDCANCEL", "CLOSEUP", "KILLFOCUS"}));
  EXPECT_FALSE(dropped(combo));
}

TEST_F(ComboDropDown, AParentThatDestroysTheComboMidPickIsSurvived) {
  click(centre(combo));
  window_test::hook() = [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_COMMAND && HIWORD(w) == CBN_SELENDOK) DestroyWindow(combo);
    return std::nullopt;
  };
  click(row_point(combo, 2));
  EXPECT_FALSE(IsWindow(combo));
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
