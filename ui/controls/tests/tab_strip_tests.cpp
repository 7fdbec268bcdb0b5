// The tab strip: its operations and their answers, the labels of copied
// tabs, presses, held scroll buttons and keys driven by injected input,
// auto-hidden buttons, the turned strip, and its pictures; the features
// the tab control leaves off (tooltips, dragging tabs, editing labels,
// docking, the theme's reload) on a strip made directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/afxwin.h"
#include "platform/win32/icons.h"
#include "platform/win32/tooltips.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"
#include "tests/support/platform_scope.h"
#include "ui/controls/control_services.h"
#include "ui/controls/tab_strip/tab_strip.h"

namespace {

// A top-level window that records what the strip tells it.
struct strip_parent : CWnd {
  std::vector<std::string> heard;
  CPoint right_click{-1, -1};
  LRESULT refuse_label = 0;  // the answer to a label about to be taken
  std::function<void()> on_label;  // runs when a label is about to be taken
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_NOTIFY) {
      auto* block = reinterpret_cast<TABSTRIP_NOTIFY*>(lparam);
      heard.push_back(std::to_string(int(block->hdr.code)) + " " + std::to_string(block->nItem) + " " +
                      CString(block->szLabel).ToUtf8());
      if (int(block->hdr.code) == CTCN_LABELUPDATE) {
        if (on_label) on_label();
        return refuse_label;
      }
      return 0;
    }
    if (message == WM_RBUTTONDOWN) right_click = CPoint(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
    return CWnd::WindowProc(message, wparam, lparam);
  }
};

class tab_strip : public ::testing::Test {
 protected:
  delvo_test::scoped_manual_clock clock;
  strip_parent parent;
  CCustomTabCtrl strip;

  void SetUp() override {
    plat_reset_input_state();
    parent.CreateEx(0, AfxRegisterWndClass(0), u"parent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 120), nullptr, 0);
  }
  void TearDown() override {
    strip.DestroyWindow();
    parent.DestroyWindow();
  }
  void Make(DWORD style, const CRect& rect, std::initializer_list<const char16_t*> labels) {
    ASSERT_TRUE(strip.Create(WS_CHILD | WS_VISIBLE | style, rect, &parent, 7));
    int i = 0;
    for (const char16_t* label : labels) strip.InsertItem(i++, label);
  }
  // The middle of a tab's label, or of a button, in screen coordinates.
  POINT ScreenPoint(const CRect& client) {
    POINT p{client.CenterPoint().x, client.CenterPoint().y};
    ::ClientToScreen(strip.GetSafeHwnd(), &p);
    return p;
  }
  void Click(const CRect& client) {
    plat_inject_click(ScreenPoint(client));
    pump_until_idle();
  }
  CString Label(int i) {
    CString text;
    strip.GetItemText(i, text);
    return text;
  }
};

TEST_F(tab_strip, operations_answer_their_codes_and_keep_the_selected_tab) {
  Make(CTCS_TOP, CRect(0, 0, 300, 20), {u"One", u"Two", u"Three"});
  EXPECT_EQ(strip.GetCurSel(), -1);
  EXPECT_EQ(strip.SetCurSel(1), 0);
  // Inserting before the selected tab keeps the same tab selected.
  EXPECT_EQ(strip.InsertItem(0, u"Zero"), 0);
  EXPECT_EQ(strip.GetCurSel(), 2);
  EXPECT_EQ(Label(2), u"Two");
  EXPECT_EQ(strip.InsertItem(4, u"Four"), 4);  // at the count: appended
  EXPECT_EQ(strip.InsertItem(6, u"Six"), CTCERR_INDEXOUTOFRANGE);
  EXPECT_EQ(strip.InsertItem(-1, u"Minus"), CTCERR_INDEXOUTOFRANGE);
  EXPECT_EQ(strip.GetItemCount(), 5);

  // Deleting a tab before the selected one keeps it selected.
  EXPECT_EQ(strip.DeleteItem(0), 0);
  EXPECT_EQ(strip.GetCurSel(), 1);
  EXPECT_EQ(Label(1), u"Two");
  // The selected last tab deleted: the new last tab is selected.
  EXPECT_EQ(strip.SetCurSel(3), 0);
  EXPECT_EQ(strip.DeleteItem(3), 0);
  EXPECT_EQ(strip.GetCurSel(), 2);
  EXPECT_EQ(strip.GetItem(2)->bSelected, 1);
  EXPECT_EQ(strip.DeleteItem(5), CTCERR_INDEXOUTOFRANGE);

  // A disabled tab cannot be selected.
  strip.DisableItem(0);
  EXPECT_EQ(strip.SetCurSel(0), CTCERR_ITEMDISABLED);
  EXPECT_EQ(strip.GetCurSel(), 2);
  strip.EnableItem(0);
  EXPECT_EQ(strip.SetCurSel(0), 0);
  EXPECT_EQ(strip.SetCurSel(9), CTCERR_INDEXOUTOFRANGE);
  EXPECT_EQ(strip.HighlightItem(0, TRUE), CTCERR_NOMULTIHIGHLIGHTSTYLE);
  EXPECT_EQ(strip.EditLabel(0), CTCERR_NOEDITLABELSTYLE);

  // Deleting the only tab leaves no selection.
  while (strip.GetItemCount() > 1) strip.DeleteItem(1);
  EXPECT_EQ(strip.DeleteItem(0), 0);
  EXPECT_EQ(strip.GetCurSel(), -1);
}

TEST_F(tab_strip, long_labels_are_cut_and_string_table_numbers_below_one_show_hashes) {
  Make(CTCS_TOP, CRect(0, 0, 300, 20), {});
  strip.InsertItem(0, u"123456789012345678901234567890123456789012345");
  EXPECT_EQ(Label(0), u"123456789012345678901234567890123456789");
  strip.InsertItem(1, u"0", TRUE);
  strip.InsertItem(2, u"-4", TRUE);
  EXPECT_EQ(Label(1), u"##");
  EXPECT_EQ(Label(2), u"##");
}

TEST_F(tab_strip, copied_tabs_get_the_next_free_number) {
  Make(CTCS_TOP, CRect(0, 0, 300, 20), {u"Tab", u"Page(2)", u"Page(12)", u"Sheet(1)", u"Chart(3)"});
  const struct {
    const char16_t* source;
    const char16_t* copy;
  } cases[] = {
      {u"Tab", u"Tab (2)"},             // no number: a space and 2
      {u"Tab", u"Tab (3)"},             // a second copy: 3
      {u"Page(2)", u"Page(3)"},         // "(2)" to "(9)": the next free number
      {u"Page(12)", u"Page(4)"},        // two digits: restarts at the lowest free number
      {u"Sheet(1)", u"Sheet(1) (2)"},   // "(1)" is no number suffix
      {u"Chart(3)", u"Chart(2)"},
  };
  for (const auto& c : cases) {
    int from = -1;
    for (int i = 0; i < strip.GetItemCount(); ++i)
      if (Label(i) == c.source) from = i;
    ASSERT_GE(from, 0);
    const int copy = strip.CopyItem(from, strip.GetItemCount());
    ASSERT_GE(copy, 0);
    EXPECT_EQ(Label(copy), c.copy) << CString(c.copy).ToUtf8();
    EXPECT_EQ(strip.GetCurSel(), copy);
  }
  EXPECT_EQ(strip.CopyItem(0, strip.GetItemCount() + 1), CTCERR_INDEXOUTOFRANGE);
}

TEST_F(tab_strip, moving_a_tab_to_its_own_place_changes_nothing) {
  Make(CTCS_TOP, CRect(0, 0, 300, 20), {u"A", u"B", u"C", u"D"});
  EXPECT_EQ(strip.MoveItem(1, 1), 1);
  EXPECT_EQ(strip.MoveItem(1, 2), 1);
  EXPECT_EQ(Label(1), u"B");
  EXPECT_EQ(strip.MoveItem(0, 3), 2);  // before D: one less as A left its place
  EXPECT_EQ(Label(2), u"A");
  EXPECT_EQ(strip.GetCurSel(), 2);
  EXPECT_EQ(strip.MoveItem(3, 0), 0);
  EXPECT_EQ(Label(0), u"D");
  EXPECT_EQ(strip.MoveItem(4, 0), CTCERR_INDEXOUTOFRANGE);
  EXPECT_EQ(strip.MoveItem(0, 5), CTCERR_INDEXOUTOFRANGE);
}

TEST_F(tab_strip, a_click_selects_and_tells_the_parent_but_a_disabled_tab_stays_unchosen) {
  Make(CTCS_TOP, CRect(0, 0, 300, 20), {u"One", u"Two", u"Three"});
  strip.SetCurSel(0);
  strip.DisableItem(2);
  Click(strip.GetTabClientRect(1));
  EXPECT_EQ(strip.GetCurSel(), 1);
  EXPECT_EQ(parent.heard, (std::vector<std::string>{"-2 1 Two", "0 1 Two"}));
  EXPECT_EQ(::GetFocus(), strip.GetSafeHwnd());
  parent.heard.clear();
  Click(strip.GetTabClientRect(2));
  EXPECT_EQ(strip.GetCurSel(), 1);
  EXPECT_EQ(parent.heard, (std::vector<std::string>{"-2 2 Three"}));
  // A second click on the selected tab is no change.
  parent.heard.clear();
  Click(strip.GetTabClientRect(1));
  EXPECT_EQ(parent.heard, (std::vector<std::string>{"-2 1 Two"}));
}

TEST_F(tab_strip, arrow_keys_switch_to_the_next_enabled_tab) {
  Make(CTCS_TOP, CRect(0, 0, 300, 20), {u"One", u"Two", u"Three", u"Four"});
  strip.SetCurSel(0);
  strip.DisableItem(1);
  strip.SetFocus();
  const struct {
    UINT key;
    int selected;
  } steps[] = {{VK_RIGHT, 2}, {VK_RIGHT, 3}, {VK_RIGHT, 3}, {VK_LEFT, 2}, {VK_LEFT, 0},
               {VK_LEFT, 0},  {VK_END, 3},   {VK_HOME, 0},  {VK_DOWN, 2}, {VK_UP, 0}};
  for (const auto& s : steps) {
    plat_inject_keypress(s.key);
    pump_until_idle();
    EXPECT_EQ(strip.GetCurSel(), s.selected) << "key " << s.key;
  }
  // Each change was told as a selection change; the stays were not.
  std::vector<std::string> changes;
  for (const std::string& h : parent.heard)
    if (h.rfind("0 ", 0) == 0) changes.push_back(h);
  EXPECT_EQ(changes, (std::vector<std::string>{"0 2 Three", "0 3 Four", "0 2 Three", "0 0 One", "0 3 Four",
                                               "0 0 One", "0 2 Three", "0 0 One"}));
}

TEST_F(tab_strip, a_held_next_button_scrolls_at_once_then_every_quarter_second) {
  Make(CTCS_TOP, CRect(0, 0, 120, 20), {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon", u"Zeta"});
  ASSERT_NE(strip.GetButtonState(TSB_NEXT), 0);
  EXPECT_EQ(strip.GetButtonState(TSB_FIRST), 0);
  EXPECT_EQ(strip.GetFirstVisible(), 0);
  const POINT next = ScreenPoint(strip.GetButtonRect(TSB_NEXT));
  plat_inject_mouse_move(next);
  plat_inject_mouse_button(plat_mouse_button::left, true, next);
  pump_until_idle();
  EXPECT_EQ(strip.GetButtonState(TSB_NEXT), 3);
  EXPECT_EQ(strip.GetFirstVisible(), 1);
  advance(200);  // the timer looks every 100 ms; too early for a step
  EXPECT_EQ(strip.GetFirstVisible(), 1);
  advance(100);
  EXPECT_EQ(strip.GetFirstVisible(), 2);
  advance(300);
  EXPECT_EQ(strip.GetFirstVisible(), 3);
  advance(2000);  // it stops once the last tab fits
  const int stopped = strip.GetFirstVisible();
  EXPECT_LE(stopped, 5);
  const CCustomTabCtrlItem* last = strip.GetItem(5);
  EXPECT_EQ(last->nShape, 3);
  plat_inject_mouse_button(plat_mouse_button::left, false, next);
  pump_until_idle();
  EXPECT_EQ(strip.GetButtonState(TSB_NEXT), 1);  // released: normal again
  advance(1000);
  EXPECT_EQ(strip.GetFirstVisible(), stopped);
  // The previous button steps back one tab.
  Click(strip.GetButtonRect(TSB_PREV));
  EXPECT_EQ(strip.GetFirstVisible(), stopped - 1);
}

TEST_F(tab_strip, auto_hidden_buttons_appear_only_while_the_tabs_do_not_fit) {
  Make(CTCS_TOP | CTCS_AUTOHIDEBUTTONS | CTCS_FOURBUTTONS, CRect(0, 0, 160, 20), {u"One"});
  EXPECT_EQ(strip.GetButtonState(TSB_NEXT), 0);
  strip.InsertItem(1, u"Two");
  EXPECT_EQ(strip.GetButtonState(TSB_NEXT), 0);
  strip.InsertItem(2, u"A much longer label");
  EXPECT_EQ(strip.GetButtonState(TSB_NEXT), 1);
  EXPECT_EQ(strip.GetButtonState(TSB_FIRST), 1);
  strip.DeleteItem(2);
  EXPECT_EQ(strip.GetButtonState(TSB_NEXT), 0);
  EXPECT_EQ(strip.GetFirstVisible(), 0);
}

TEST_F(tab_strip, a_strip_docked_left_shows_its_first_tab_at_the_bottom) {
  Make(CTCS_LEFT | CTCS_AUTOHIDEBUTTONS, CRect(0, 0, 20, 110), {u"One", u"Two"});
  const CRect first = strip.GetTabClientRect(0), second = strip.GetTabClientRect(1);
  EXPECT_GT(first.top, second.top);
  EXPECT_LE(first.Width(), 20);
  Click(second);
  EXPECT_EQ(strip.GetCurSel(), 1);
  EXPECT_EQ(strip.HitTest(first.CenterPoint()), 0);
}

TEST_F(tab_strip, a_right_click_goes_to_the_parent_at_its_own_coordinates) {
  Make(CTCS_TOP, CRect(10, 30, 210, 50), {u"One"});
  plat_inject_click(ScreenPoint(CRect(40, 5, 42, 7)), plat_mouse_button::right);
  pump_until_idle();
  EXPECT_EQ(parent.right_click, CPoint(51, 36));
}

TEST_F(tab_strip, strips_along_each_edge_match_their_golden_images) {
  Make(CTCS_TOP | CTCS_FOURBUTTONS | CTCS_BUTTONSAFTER, CRect(0, 0, 200, 22), {u"Sales", u"Costs", u"Profit"});
  strip.SetCurSel(1);
  strip.DisableItem(2);
  CCustomTabCtrl bottom, left;
  ASSERT_TRUE(bottom.Create(WS_CHILD | WS_VISIBLE | CTCS_AUTOHIDEBUTTONS, CRect(0, 30, 200, 52), &parent, 8));
  bottom.InsertItem(0, u"First");
  bottom.InsertItem(1, u"Second");
  bottom.SetCurSel(0);
  ASSERT_TRUE(left.Create(WS_CHILD | WS_VISIBLE | CTCS_LEFT | CTCS_AUTOHIDEBUTTONS, CRect(210, 0, 232, 110), &parent, 9));
  left.InsertItem(0, u"Up");
  left.InsertItem(1, u"Down");
  left.SetCurSel(1);
  cairo_surface_t* image = plat_window_image(parent.GetSafeHwnd());
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(delvo_test::matches_golden(image, "tab_strip_edges", {24, 40}));
  cairo_surface_destroy(image);
}


// Every answer of EditLabel and SetItemTooltipText, each in the state
// that gives it.
TEST_F(tab_strip, edit_label_and_tooltip_text_answer_every_code) {
  Make(CTCS_TOP | CTCS_EDITLABELS | CTCS_TOOLTIPS, CRect(0, 0, 300, 20), {u"One", u"Two"});
  strip.SetCurSel(0);
  CCustomTabCtrl plain, turned;
  ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | CTCS_TOP, CRect(0, 30, 300, 50), &parent, 8));
  plain.InsertItem(0, u"One");
  plain.SetCurSel(0);
  ASSERT_TRUE(turned.Create(WS_CHILD | WS_VISIBLE | CTCS_LEFT | CTCS_EDITLABELS, CRect(0, 60, 20, 110), &parent, 9));
  turned.InsertItem(0, u"One");
  turned.SetCurSel(0);
  int nested = 1;
  parent.on_label = [&] { nested = strip.EditLabel(0); };
  const struct {
    const char* what;
    std::function<int()> call;
    int answer;
  } cases[] = {
      {"EditLabel: a tab past the last", [&] { return strip.EditLabel(2); }, CTCERR_INDEXOUTOFRANGE},
      {"EditLabel: below the first", [&] { return strip.EditLabel(-1); }, CTCERR_INDEXOUTOFRANGE},
      {"EditLabel: without the style", [&] { return plain.EditLabel(0); }, CTCERR_NOEDITLABELSTYLE},
      {"EditLabel: a tab not selected", [&] { return strip.EditLabel(1); }, CTCERR_ITEMNOTSELECTED},
      {"EditLabel: a turned strip", [&] { return turned.EditLabel(0); }, CTCERR_EDITNOTSUPPORTED},
      {"EditLabel: editing ended", [&] { return strip.EditLabel(0); }, CTCERR_NOERROR},
      {"EditLabel: while an editor is open", [&] { return nested; }, CTCERR_ALREADYINEDITMODE},
      {"SetItemTooltipText: without the style", [&] { return plain.SetItemTooltipText(0, u"Tip"); },
       CTCERR_NOTOOLTIPSSTYLE},
      {"SetItemTooltipText: a tab", [&] { return strip.SetItemTooltipText(1, u"Tip"); }, CTCERR_NOERROR},
      {"SetItemTooltipText: the close button's code",
       [&] { return strip.SetItemTooltipText(CTCHT_ONCLOSEBUTTON, u"Close"); }, CTCERR_NOERROR},
      {"SetItemTooltipText: the first button's code",
       [&] { return strip.SetItemTooltipText(CTCHT_ONFIRSTBUTTON, u"First"); }, CTCERR_NOERROR},
      {"SetItemTooltipText: below the close button",
       [&] { return strip.SetItemTooltipText(CTCHT_NOWHERE, u"Tip"); }, CTCERR_INDEXOUTOFRANGE},
      {"SetItemTooltipText: a tab past the last", [&] { return strip.SetItemTooltipText(2, u"Tip"); },
       CTCERR_INDEXOUTOFRANGE},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.answer) << c.what;
  // The tooltip control came with the first text, and goes with the style.
  ASSERT_NE(strip.GetTooltipWindow(), nullptr);
  EXPECT_EQ(::SendMessageW(strip.GetTooltipWindow(), TTM_GETTOOLCOUNT, 0, 0), 3);
  strip.ModifyStyle(CTCS_TOOLTIPS, 0);
  EXPECT_EQ(strip.GetTooltipWindow(), nullptr);
  plain.DestroyWindow();
  turned.DestroyWindow();
}

TEST_F(tab_strip, a_tab_s_tooltip_shows_while_the_mouse_rests_on_it) {
  Make(CTCS_TOP | CTCS_TOOLTIPS, CRect(0, 0, 300, 20), {u"One", u"Two"});
  ASSERT_EQ(strip.SetItemTooltipText(1, u"The second page"), 0);
  plat_inject_mouse_move(ScreenPoint(strip.GetTabClientRect(1)));
  pump_until_idle();
  HWND tip = strip.GetTooltipWindow();
  EXPECT_FALSE(::IsWindowVisible(tip));
  advance(1000);
  ASSERT_TRUE(::IsWindowVisible(tip));
  char16_t text[64] = {};
  ::GetWindowTextW(tip, text, 64);
  EXPECT_EQ(std::u16string(text), u"The second page");
  // A press hides it.
  Click(strip.GetTabClientRect(1));
  EXPECT_FALSE(::IsWindowVisible(tip));
}

// A tab pressed and held is dragged: without Ctrl moved, with Ctrl copied,
// each as its style and cursor allow; the parent hears where it went.
TEST_F(tab_strip, a_held_tab_drags_to_a_new_place_moved_or_with_ctrl_copied) {
  Make(CTCS_TOP | CTCS_DRAGMOVE | CTCS_DRAGCOPY, CRect(0, 0, 300, 20), {u"A", u"B", u"C", u"D"});
  strip.SetCurSel(0);
  struct drag_case {
    const char* what;
    bool cursors;
    bool ctrl;
    int from, past;  // the tab pressed, and the tab whose label the mouse goes past
    std::vector<const char16_t*> after;
    std::string heard;
  } cases[] = {
      {"no cursors: no drag", false, false, 0, 1, {u"A", u"B", u"C", u"D"}, ""},
      {"moved past B", true, false, 0, 1, {u"B", u"A", u"C", u"D"}, "2 1 A"},
      {"copied with Ctrl past C", true, true, 0, 2, {u"B", u"A", u"C", u"B (2)", u"D"}, "3 3 B (2)"},
  };
  for (const drag_case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cursors) strip.SetDragCursors(::LoadCursorW(nullptr, IDC_SIZEALL), ::LoadCursorW(nullptr, IDC_CROSS));
    parent.heard.clear();
    const POINT from = ScreenPoint(strip.GetTabClientRect(c.from));
    const CRect past = strip.GetTabClientRect(c.past);
    POINT to = ScreenPoint(past);
    to.x += past.Width() / 2 + 8;
    if (c.ctrl) plat_inject_key(VK_CONTROL, true);
    plat_inject_mouse_move(from);
    plat_inject_mouse_button(plat_mouse_button::left, true, from);
    pump_until_idle();
    advance(300);  // held long enough: the drag starts
    EXPECT_EQ(strip.GetDragSource(), c.cursors ? c.from : CTCHT_NOWHERE);
    for (int x = from.x; x <= to.x; x += 4) {
      plat_inject_mouse_move(POINT{x, from.y});
      pump_until_idle();
      advance(10);
    }
    plat_inject_mouse_button(plat_mouse_button::left, false, to);
    if (c.ctrl) plat_inject_key(VK_CONTROL, false);
    pump_until_idle();
    std::vector<std::u16string> labels;
    for (int i = 0; i < strip.GetItemCount(); ++i) labels.push_back(Label(i).GetString());
    EXPECT_EQ(labels, std::vector<std::u16string>(c.after.begin(), c.after.end()));
    std::string dropped;
    for (const std::string& h : parent.heard)
      if (h.rfind("2 ", 0) == 0 || h.rfind("3 ", 0) == 0) dropped = h;
    EXPECT_EQ(dropped, c.heard);
    EXPECT_EQ(strip.GetDragSource(), CTCHT_NOWHERE);
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

// A double click on the selected tab edits its label in place: the label
// follows the typing; Enter takes it (unless the parent refuses), Escape
// puts the old one back, a click in another window takes it.
TEST_F(tab_strip, a_double_click_edits_the_label_until_enter_escape_or_a_click_elsewhere) {
  Make(CTCS_TOP | CTCS_EDITLABELS, CRect(0, 0, 300, 20), {u"One", u"Two"});
  strip.SetCurSel(0);
  struct edit_case {
    const char* what;
    const char16_t* typed;  // over the whole label
    LRESULT refuse;
    std::function<void()> end;  // after the typing
    const char16_t* label;
    bool asked;  // the parent was asked before the label was taken
  } cases[] = {
      {"Enter takes the typing", u"Uno", 0, [] { plat_inject_keypress(VK_RETURN); }, u"Uno", true},
      {"Escape puts the old label back", u"Xyz", 0, [] { plat_inject_keypress(VK_ESCAPE); }, u"Uno", false},
      {"a click in another window takes it", u"Dos", 0,
       [this] {
         POINT elsewhere{150, 80};
         ::ClientToScreen(parent.GetSafeHwnd(), &elsewhere);
         plat_inject_click(elsewhere);
       },
       u"Dos", true},
      {"a refused Enter keeps editing; Escape then ends it", u"Tres", 1,
       [] {
         plat_inject_keypress(VK_RETURN);
         plat_inject_keypress(VK_ESCAPE);
       },
       u"Dos", true},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.what);
    parent.heard.clear();
    parent.refuse_label = c.refuse;
    const POINT at = ScreenPoint(strip.GetTabClientRect(0));
    plat_inject_click(at);
    plat_inject_click(at);
    plat_inject_text(c.typed);
    c.end();
    pump_until_idle();
    EXPECT_EQ(Label(0), c.label);
    EXPECT_EQ(strip.GetLabelEditor(), nullptr);
    const bool asked = std::find_if(parent.heard.begin(), parent.heard.end(), [](const std::string& h) {
                         return h.rfind("4 ", 0) == 0;
                       }) != parent.heard.end();
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(parent.heard.back().substr(0, 3), "-3 ");  // the double click, after the editing
    pump_until_idle();
  }
}

// Docked by the frame's layout, the strip keeps its thickness and takes
// the whole length of its edge; the free rectangle shrinks by it.
TEST_F(tab_strip, the_frame_s_layout_docks_it_along_its_edge) {
  const struct {
    const char* what;
    DWORD style;
    CRect start, placed;
    RECT left_free;
  } cases[] = {
      {"top", CTCS_TOP, CRect(5, 50, 100, 70), CRect(0, 0, 300, 20), {0, 20, 300, 120}},
      {"bottom", 0, CRect(5, 50, 100, 70), CRect(0, 100, 300, 120), {0, 0, 300, 100}},
      {"left", CTCS_LEFT, CRect(5, 5, 25, 60), CRect(0, 0, 20, 120), {20, 0, 300, 120}},
      {"right", CTCS_RIGHT, CRect(5, 5, 25, 60), CRect(280, 0, 300, 120), {0, 0, 280, 120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CCustomTabCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | c.style, c.start, &parent, 8));
    bar.InsertItem(0, u"One");
    AFX_SIZEPARENTPARAMS layout{};
    layout.rect = RECT{0, 0, 300, 120};
    bar.SendMessage(WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    CRect placed;
    bar.GetWindowRect(&placed);
    ::MapWindowPoints(nullptr, parent.GetSafeHwnd(), reinterpret_cast<POINT*>(&placed), 2);
    EXPECT_EQ(placed, c.placed);
    EXPECT_EQ(CRect(layout.rect), CRect(c.left_free));
    bar.DestroyWindow();
  }
}

// A theme change looks for the theme's button images again; with no theme
// the buttons stay plain push buttons, drawn as before.
TEST_F(tab_strip, a_theme_change_reloads_the_images_and_keeps_plain_buttons) {
  Make(CTCS_TOP | CTCS_FOURBUTTONS, CRect(0, 0, 200, 22), {u"Sales", u"Costs", u"Profit"});
  pump_until_idle();
  EXPECT_EQ(strip.GetThemeLoads(), 1);
  auto picture = [&] {
    cairo_surface_t* image = plat_window_image(parent.GetSafeHwnd());
    cairo_surface_flush(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::string bytes(reinterpret_cast<const char*>(cairo_image_surface_get_data(image)), size_t(stride) * 22);
    cairo_surface_destroy(image);
    return bytes;
  };
  const std::string before = picture();
  strip.SendMessage(WM_THEMECHANGED, 0, 0);
  pump_until_idle();
  EXPECT_EQ(strip.GetThemeLoads(), 2);
  EXPECT_FALSE(strip.HasThemeImages());
  EXPECT_EQ(picture(), before);
}

}  // namespace
