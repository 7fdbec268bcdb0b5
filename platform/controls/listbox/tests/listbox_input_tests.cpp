// The user's input: clicks with Shift and Ctrl in extended lists, the
// keys of single, multiple and extended lists, type-ahead, the wheel, the
// scroll bar's messages, and WM_VKEYTOITEM for lists that ask the parent.
#include <functional>

#include "platform/controls/listbox/tests/listbox_fixture.h"

namespace {

using listbox_test::fixture;

// Drives lists with injected keys, clicks, wheel turns and mouse moves, then reads the outcome
// back through list box messages. Each table runs against a single list that is not reset between
// rows, so a row starts from the state the one before it left, and reordering rows changes what
// they should expect. Input is followed by a pump before the result is read. The test clock is
// moved by hand, which keeps clicks from pairing up and drives the scrolling of a held drag.
class ListBoxInput : public fixture {
 public:
  // A click on item `index` with the given modifier keys held.
  void click_with(HWND lb, int index, std::vector<UINT> keys = {}) {
    for (UINT k : keys) plat_inject_key(k, true);
    // The modifiers are handled before the click arrives and released only after it has been, so
    // the list sees them held and the next step starts with none.
    pump_until_idle();
    plat_inject_click(at_item(lb, index));
    pump_until_idle();
    for (UINT k : keys) plat_inject_key(k, false);
    pump_until_idle();
  }
  // Presses vk between the downs and ups of the modifiers, all queued in order and handled by one
  // pump. An empty keys gives a plain key press.
  void press(std::vector<UINT> keys, UINT vk) {
    for (UINT k : keys) plat_inject_key(k, true);
    plat_inject_keypress(vk);
    for (UINT k : keys) plat_inject_key(k, false);
    pump_until_idle();
  }
};

TEST_F(ListBoxInput, ExtendedSelectionFollowsShiftAndCtrlClicksAndKeys) {
  HWND lb = list("lb", LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 150, 230}, ten());
  struct step {
    const char* what;
    std::function<void()> act;
    std::vector<int> selection;
    // Checked apart from the selection, because Ctrl with an arrow moves the caret and leaves the
    // selection alone.
    int caret;
  };
  // The anchor explains the results. Clicking 1 sets it there, so Shift+click on 4 gives 1 to 4.
  // Ctrl+click on 2 takes 2 out and moves the anchor to 2, so Shift+click on 0 gives 0 to 2 and
  // drops 3 and 4. From the anchor at 6, Shift+Up twice takes the caret from 7 to 5, which leaves
  // 5 and 6.
  const step steps[] = {
      {"a click selects one", [&] { click_with(lb, 1); }, {1}, 1},
      {"Shift+click selects from the anchor", [&] { click_with(lb, 4, {VK_SHIFT}); }, {1, 2, 3, 4}, 4},
      {"Ctrl+click toggles one", [&] { click_with(lb, 2, {VK_CONTROL}); }, {1, 3, 4}, 2},
      {"Shift+click from the new anchor", [&] { click_with(lb, 0, {VK_SHIFT}); }, {0, 1, 2}, 0},
      {"a plain click starts again", [&] { click_with(lb, 6); }, {6}, 6},
      {"Shift+Down stretches", [&] { press({VK_SHIFT}, VK_DOWN); }, {6, 7}, 7},
      {"Shift+Up past the anchor turns round", [&] { press({VK_SHIFT}, VK_UP); press({VK_SHIFT}, VK_UP); },
       {5, 6}, 5},
      {"Ctrl+Down moves the caret only", [&] { press({VK_CONTROL}, VK_DOWN); }, {5, 6}, 6},
      {"Ctrl+Space toggles the caret item", [&] { press({VK_CONTROL}, VK_SPACE); }, {5}, 6},
      {"Down selects the next alone", [&] { press({}, VK_DOWN); }, {7}, 7},
      {"End", [&] { press({}, VK_END); }, {9}, 9},
      {"Shift+Home", [&] { press({VK_SHIFT}, VK_HOME); }, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
  };
  SetFocus(lb);
  pump_until_idle();
  for (const step& s : steps) {
    SCOPED_TRACE(s.what);
    advance(1000);  // never a double click
    s.act();
    EXPECT_EQ(selected(lb), s.selection);
    EXPECT_EQ(send(lb, LB_GETCARETINDEX), s.caret);
  }
}

TEST_F(ListBoxInput, MultipleListsToggleByClickAndSpaceAndMoveTheCaretByKeys) {
  HWND lb = list("lb", LBS_MULTIPLESEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, RECT{10, 10, 150, 230}, ten());
  SetFocus(lb);
  click_with(lb, 2);
  advance(1000);
  click_with(lb, 5);
  EXPECT_EQ(selected(lb), (std::vector<int>{2, 5}));
  // Drops what the focus change and the two clicks reported, so that the checks below count only
  // the keys.
  window_test::clear();
  press({}, VK_DOWN);
  press({}, VK_DOWN);
  EXPECT_EQ(selected(lb), (std::vector<int>{2, 5})) << "arrows move only the caret";
  // The click on 5 left the caret there, and two arrows take it to 7.
  EXPECT_EQ(send(lb, LB_GETCARETINDEX), 7);
  EXPECT_EQ(notifications(), std::vector<std::string>{});
  press({}, VK_SPACE);
  EXPECT_EQ(selected(lb), (std::vector<int>{2, 5, 7}));
  press({}, VK_SPACE);
  EXPECT_EQ(selected(lb), (std::vector<int>{2, 5}));
  // One notification for each Space, whether it selects or deselects; the arrows added none.
  EXPECT_EQ(notifications(), (std::vector<std::string>{"lb:LBN_SELCHANGE", "lb:LBN_SELCHANGE"}));
}

TEST_F(ListBoxInput, KeysOfASingleListMoveTheSelection) {
  // Four whole items are visible, so a page moves three.
  HWND lb = list("lb", LBS_NOTIFY, RECT{10, 10, 150, 10 + 4 * 16}, ten());
  // The item height is known only once the list exists, so the list is made with a guessed size
  // and then resized to exactly four items. Without a border the window height is the client
  // height.
  int h = int(send(lb, LB_GETITEMHEIGHT));
  SetWindowPos(lb, nullptr, 0, 0, 140, 4 * h, SWP_NOMOVE | SWP_NOZORDER);
  SetFocus(lb);
  pump_until_idle();
  struct key_case {
    UINT vk;
    int selection;
    int top;
  };
  // A page down from 1 selects 1 + 3 = 4, and the top becomes 1 so that 4 is the last visible row.
  // End selects 9 with the top at 10 - 4 = 6. A page up then lands on 6, which is still in view,
  // so the top stays.
  const key_case cases[] = {
      {VK_DOWN, 0, 0},   // nothing selected: the caret item first
      {VK_DOWN, 1, 0},  {VK_NEXT, 4, 1},  {VK_NEXT, 7, 4}, {VK_END, 9, 6},
      {VK_PRIOR, 6, 6}, {VK_HOME, 0, 0},  {VK_UP, 0, 0},   {VK_RIGHT, 1, 0},
      {VK_LEFT, 0, 0},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.vk);
    press({}, c.vk);
    EXPECT_EQ(send(lb, LB_GETCURSEL), c.selection);
    EXPECT_EQ(send(lb, LB_GETTOPINDEX), c.top);
  }
}

TEST_F(ListBoxInput, TypingAFirstLetterGoesToTheNextItemWithIt) {
  HWND lb = list("lb", LBS_NOTIFY, RECT{10, 10, 150, 230}, {u"apple", u"Banana", u"blueberry", u"cherry", u"beet"});
  SetFocus(lb);
  pump_until_idle();
  struct type_case {
    const char16_t* text;
    int selection;
  };
  // The search starts after the selected item and wraps: b finds 1, then 2, then 4, then 1 again.
  // Case is ignored, and a letter that no item starts with leaves the selection where it was.
  const type_case cases[] = {{u"b", 1}, {u"B", 2}, {u"b", 4}, {u"b", 1}, {u"c", 3}, {u"z", 3}, {u"A", 0}};
  for (const type_case& c : cases) {
    plat_inject_text(c.text);
    pump_until_idle();
    EXPECT_EQ(send(lb, LB_GETCURSEL), c.selection) << "typing " << char(c.text[0]);
  }
}

TEST_F(ListBoxInput, TheWheelScrollsThreeLinesANotchAndTheScrollMessagesMoveTheTop) {
  HWND lb = list("lb", WS_VSCROLL, RECT{10, 10, 150, 74}, {});
  for (int i = 0; i < 40; ++i) send_text(lb, LB_ADDSTRING, 0, u"x");
  int h = int(send(lb, LB_GETITEMHEIGHT));
  SetWindowPos(lb, nullptr, 0, 0, 140, 4 * h, SWP_NOMOVE | SWP_NOZORDER);  // a page of 4
  SetFocus(lb);
  pump_until_idle();
  struct scroll_case {
    const char* what;
    std::function<void()> act;
    int top;
  };
  // Taken once, before anything scrolls; the wheel only needs a point over the list, whichever
  // item is there later.
  POINT inside = at_item(lb, 0);
  auto vscroll = [&](WORD code, WORD pos = 0) {
    // Captures by value, since code and pos are gone by the time the table runs the action.
    return [=] { SendMessageW(lb, WM_VSCROLL, MAKEWPARAM(code, pos), 0); };
  };
  // Half notches add up: the first leaves the top at 3 and the second completes three lines,
  // giving 6. A page by scroll bar is the full four lines, 3 to 7, unlike the three of the page
  // keys. The largest top is 40 - 4 = 36, and twenty notches up, 60 lines, stop at 0.
  const scroll_case cases[] = {
      {"a notch down", [&] { plat_inject_wheel(-WHEEL_DELTA, inside); }, 3},
      {"half a notch does nothing yet", [&] { plat_inject_wheel(-WHEEL_DELTA / 2, inside); }, 3},
      {"the other half", [&] { plat_inject_wheel(-WHEEL_DELTA / 2, inside); }, 6},
      {"a notch up", [&] { plat_inject_wheel(WHEEL_DELTA, inside); }, 3},
      {"line down", vscroll(SB_LINEDOWN), 4},
      {"line up", vscroll(SB_LINEUP), 3},
      {"page down", vscroll(SB_PAGEDOWN), 7},
      {"page up", vscroll(SB_PAGEUP), 3},
      {"bottom: the last page stays full", vscroll(SB_BOTTOM), 36},
      {"top", vscroll(SB_TOP), 0},
      {"thumb position", vscroll(SB_THUMBPOSITION, 20), 20},
      {"thumb track", vscroll(SB_THUMBTRACK, 11), 11},
      {"far up stops at the first", [&] { plat_inject_wheel(20 * WHEEL_DELTA, inside); }, 0},
  };
  for (const scroll_case& c : cases) {
    c.act();
    pump_until_idle();
    EXPECT_EQ(send(lb, LB_GETTOPINDEX), c.top) << c.what;
  }
}

TEST_F(ListBoxInput, ListsThatWantKeyboardInputAskTheParentFirst) {
  HWND lb = list("lb", LBS_WANTKEYBOARDINPUT | LBS_NOTIFY, RECT{10, 10, 150, 230}, ten());
  LRESULT answer = -1;
  std::vector<WPARAM> asked;
  window_test::hook() = [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    // Other messages are left to the normal handling; only this question is answered by the test.
    if (m != WM_VKEYTOITEM) return std::nullopt;
    EXPECT_EQ(reinterpret_cast<HWND>(l), lb);
    asked.push_back(w);
    // Read through a reference, so each row sets its reply by assigning to answer before the key
    // press.
    return answer;
  };
  send(lb, LB_SETCURSEL, 2);
  SetFocus(lb);
  pump_until_idle();
  struct ask_case {
    LRESULT answer;
    int selection;
  };
  // An answer of -1 lets the list do its usual move, 2 to 3. An answer of -2 means the parent
  // dealt with the key, so 3 stays. Zero or more is the index to select, here 7.
  const ask_case cases[] = {{-1, 3}, {-2, 3}, {7, 7}};
  for (const ask_case& c : cases) {
    answer = c.answer;
    press({}, VK_DOWN);
    EXPECT_EQ(send(lb, LB_GETCURSEL), c.selection) << "answer " << c.answer;
  }
  // The caret in the high word is the one before the key acts: 2, then 3 twice, since the second
  // answer moved nothing.
  EXPECT_EQ(asked, (std::vector<WPARAM>{MAKEWPARAM(VK_DOWN, 2), MAKEWPARAM(VK_DOWN, 3), MAKEWPARAM(VK_DOWN, 3)}))
      << "each carries the key and the caret";
  EXPECT_EQ(send(lb, WM_GETDLGCODE), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ListBoxInput, ADragInASingleListMovesTheSelectionAndScrollsPastTheEdgeOnTheClock) {
  HWND lb = list("lb", LBS_NOTIFY, RECT{10, 10, 150, 74}, ten());
  int h = int(send(lb, LB_GETITEMHEIGHT));
  SetWindowPos(lb, nullptr, 0, 0, 140, 4 * h, SWP_NOMOVE | SWP_NOZORDER);
  pump_until_idle();
  plat_inject_mouse_button(plat_mouse_button::left, true, at_item(lb, 1));
  pump_until_idle();
  // The capture keeps the moves coming to the list after the pointer has left it.
  EXPECT_EQ(GetCapture(), lb);
  POINT below = at_item(lb, 3);
  below.y += 2 * h;
  // Each move below the edge goes on by one item even though the point is the same: 4, 5, 6, with
  // the top at 6 - 3 = 3.
  for (int i = 0; i < 3; ++i) {
    plat_inject_mouse_move(below);
    pump_until_idle();
  }
  EXPECT_EQ(send(lb, LB_GETCURSEL), 6);
  EXPECT_EQ(send(lb, LB_GETTOPINDEX), 3);
  // Held still below the list, it goes on scrolling with the clock.
  advance(100);
  EXPECT_EQ(send(lb, LB_GETCURSEL), 8);
  advance(1000);
  // The scrolling ends at the last item, with the top at 10 - 4 = 6.
  EXPECT_EQ(send(lb, LB_GETCURSEL), 9);
  EXPECT_EQ(send(lb, LB_GETTOPINDEX), 6);
  plat_inject_mouse_button(plat_mouse_button::left, false, below);
  pump_until_idle();
  EXPECT_EQ(GetCapture(), nullptr);
  // Back inside, or released, the scrolling stops.
  send(lb, LB_SETTOPINDEX, 0);
  // Enough time to scroll to the end if the drag's timer were still running.
  advance(1000);
  EXPECT_EQ(send(lb, LB_GETTOPINDEX), 0);
}

}  // namespace
