// The property sheet inside a designer host: the properties command on a
// control shows the pages of its type, and edits on the pages change the
// control's own record in place and the control re-applies it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "common/display_control_records.h"
#include "common/value_control_records.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/tab_control.h"
#include "platform/win32/toolbar.h"
#include "platform/window/input_injection.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"

namespace prop_test {
namespace {

using captions = std::vector<std::u16string>;

std::string utf8(const std::u16string& s) { return plat_utf16_to_utf8(s); }

// The designer host starts with the real editor: nothing says it failed to
// load, and the sheet exists only once properties are asked for.
TEST_F(PropHost, TheRealEditorLoadsInADesignerHost) {
  for (const plat_ui_event& e : plat_responder_log())
    EXPECT_EQ(e.text.find(u"Failed to load"), std::u16string::npos) << utf8(e.text);
  open_designer();
  EXPECT_EQ(sheet(), nullptr);
  properties_of(2);
  ASSERT_NE(sheet(), nullptr);
  EXPECT_TRUE(IsWindowVisible(sheet()));
}

// Each type's page set, in tab order, and the tab shown first.
TEST_F(PropHost, ThePropertiesCommandShowsThePageSetOfEachType) {
  open_designer();
  const captions common = {u"_none_", u"General", u"Appearance", u"Extended Styles"};
  const struct {
    int type;
    captions own;
  } rows[] = {
      {2, {u"Check Button"}},
      {9, {u"Radio Button"}},
      {8, {u"Model"}},
      {7, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    properties_of(row.type);
    captions expected = common;
    expected.insert(expected.end(), row.own.begin(), row.own.end());
    EXPECT_EQ(tab_captions(), expected);
    EXPECT_EQ(active_tab(), 1);
  }
}

// Toggling the border on the General page sets the style bit in the
// control's block and the control's window takes it at once.
TEST_F(PropHost, TheGeneralPageWritesTheBlockAndTheControlAppliesIt) {
  open_designer();
  properties_of(2);
  PROP_CONTROL* props = block(2);
  ASSERT_NE(props, nullptr);
  const DWORD before = props->dwStyle;
  ASSERT_EQ(before & WS_BORDER, 0u);
  click_item(1085);
  EXPECT_EQ(props->dwStyle, before | WS_BORDER);
  EXPECT_NE(GetWindowLongW(control_window(2), GWL_STYLE) & WS_BORDER, 0);
  click_item(1085);
  EXPECT_EQ(props->dwStyle, before);
  // The caption typed is the control's caption.
  type_into(1086, u"Toggle");
  EXPECT_EQ(props->strWindowText, CString(u"Toggle"));
}

// The check button's page: the parameter typed goes into the simulation
// variable, or into the game variable while "During Game" is chosen; the
// WIP switch swaps the parameter for the ID number.
TEST_F(PropHost, TheCheckButtonPageEditsItsOwnRecord) {
  open_designer();
  properties_of(2);
  click_tab(4);
  ASSERT_EQ(active_tab(), 4);
  auto* record = static_cast<PROP_CHECKBUTTON*>(block(2)->pTypeData);
  EXPECT_EQ(utf8(item_text(page_item(1125))), "birth rate");
  type_into(1125, u"growth target");
  EXPECT_EQ(record->strParameter, CString(u"growth target"));
  click_item(1384);
  type_into(1125, u"birth rate");
  EXPECT_EQ(record->strGameParameter, CString(u"birth rate"));
  EXPECT_EQ(record->strParameter, CString(u"growth target"));
  click_item(1256);
  EXPECT_EQ(record->bToggleWIP, 1);
  EXPECT_FALSE(IsWindowEnabled(page_item(1125)));
  EXPECT_TRUE(IsWindowEnabled(page_item(1250)));
}

// Going from a check button to a radio button replaces only the type's own
// page; the common pages stay as they are.
TEST_F(PropHost, AnotherTypeWithFivePagesReplacesOnlyTheLastPage) {
  open_designer();
  properties_of(2);
  click_tab(2);
  HWND appearance = page();
  properties_of(9);
  EXPECT_EQ(tab_captions().back(), u"Radio Button");
  EXPECT_EQ(active_tab(), 2);
  EXPECT_EQ(page(), appearance);
}

// A value typed on the radio button's page that is no number leaves the
// stored value and shows it again.
TEST_F(PropHost, TheRadioButtonPageKeepsItsValueForTextThatIsNoNumber) {
  open_designer();
  properties_of(9);
  click_tab(4);
  auto* record = static_cast<PROP_RADIOBTN*>(block(9)->pTypeData);
  type_into(1104, u"0.07");
  EXPECT_FLOAT_EQ(record->fValue, 0.07f);
  type_into(1104, u"x");
  EXPECT_FLOAT_EQ(record->fValue, 0.07f);
  EXPECT_EQ(utf8(item_text(page_item(1104))), "0.07");
}

// The keyboard moves between pages as a user expects wherever the pointer
// rests: a click on a greyed tab changes nothing, but the arrow keys on the
// tab row and Ctrl+Tab or Ctrl+Page Down (with Shift, or Page Up, back) go
// on to the next enabled tab, over the greyed ones, while the pointer rests
// on a greyed tab.
TEST_F(PropHost, KeysStepOverGreyedTabsWhereverThePointerRests) {
  open_designer();
  properties_of(8);  // a model view: its Appearance tab (2) is greyed, as tab 0 is
  ASSERT_EQ(tab_captions().size(), 5u);
  ASSERT_EQ(active_tab(), 1);
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet(), PSM_GETTABCONTROL, 0, 0));
  RECT greyed{};
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 2, LPARAM(&greyed)));
  const POINT on_greyed{(greyed.left + greyed.right) / 2, (greyed.top + greyed.bottom) / 2};
  click_at(tabs, on_greyed.x, on_greyed.y);
  EXPECT_EQ(active_tab(), 1);
  // The tab row focused by a click on the selected tab, then the pointer
  // back on the greyed one.
  click_tab(1);
  ASSERT_EQ(GetFocus(), tabs);
  POINT rest = on_greyed;
  ClientToScreen(tabs, &rest);
  plat_inject_mouse_move(rest);
  pump();
  const struct {
    const char* keys;
    UINT vk;
    std::vector<UINT> held;
    int tab;
  } steps[] = {
      {"Right", VK_RIGHT, {}, 3},
      {"Right", VK_RIGHT, {}, 4},
      {"Right at the end", VK_RIGHT, {}, 1},
      {"Left at the start", VK_LEFT, {}, 4},
      {"Left", VK_LEFT, {}, 3},
      {"Left", VK_LEFT, {}, 1},
      {"Ctrl+Tab", VK_TAB, {VK_CONTROL}, 3},
      {"Ctrl+Page Down", VK_NEXT, {VK_CONTROL}, 4},
      {"Ctrl+Tab at the end", VK_TAB, {VK_CONTROL}, 1},
      {"Ctrl+Shift+Tab at the start", VK_TAB, {VK_CONTROL, VK_SHIFT}, 4},
      {"Ctrl+Page Up", VK_PRIOR, {VK_CONTROL}, 3},
      {"Ctrl+Shift+Tab", VK_TAB, {VK_CONTROL, VK_SHIFT}, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys);
    HWND before = page();
    for (UINT m : step.held) plat_inject_key(m, true);
    plat_inject_keypress(step.vk);
    for (UINT m : step.held) plat_inject_key(m, false);
    pump();
    ASSERT_EQ(active_tab(), step.tab);
    EXPECT_NE(page(), before);
    EXPECT_TRUE(IsWindowVisible(page()));
  }
}

// A screen's tabs do not fit the sheet's row: once they scroll past tab 0,
// the first caption in sight starts right of the pin and help buttons
// (a caption under them showed cut, "?ral"), which stay in sight and still
// pin the sheet; clicks and the arrow keys reach the tabs in sight, and the
// arrows scroll tab 0 back under the buttons.
TEST_F(PropHost, ScrolledTabsStartRightOfThePinAndHelpButtons) {
  open_designer();
  properties_of_screen();
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet(), PSM_GETTABCONTROL, 0, 0));
  HWND toolbar = FindWindowExW(tabs, nullptr, TOOLBARCLASSNAMEW, nullptr);
  ASSERT_NE(toolbar, nullptr);
  RECT bar{};
  GetWindowRect(toolbar, &bar);
  MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&bar), 2);
  auto rect_of = [&](int index) {
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, WPARAM(index), LPARAM(&r));
    return r;
  };
  // The first tab a click at its centre reaches.
  auto first_in_sight = [&] {
    const int count = int(tab_captions().size());
    for (int i = 0; i < count; ++i) {
      const RECT r = rect_of(i);
      TCHITTESTINFO hit{};
      hit.pt = POINT{(std::max<int>(r.left, 0) + r.right) / 2, (r.top + r.bottom) / 2};
      if (r.right > 0 && SendMessageW(tabs, TCM_HITTEST, 0, LPARAM(&hit)) == i) return i;
    }
    return -1;
  };
  const int last = int(tab_captions().size()) - 1;
  click_tab(last);
  ASSERT_EQ(active_tab(), last);
  const int first = first_in_sight();
  ASSERT_GE(first, 1) << "the row did not scroll past tab 0";
  EXPECT_TRUE(IsWindowVisible(toolbar));
  EXPECT_GE(rect_of(first).left, bar.right) << utf8(tab_captions()[size_t(first)]);

  RECT pin{};
  SendMessageW(toolbar, TB_GETITEMRECT, 0, LPARAM(&pin));
  click_at(toolbar, (pin.left + pin.right) / 2, (pin.top + pin.bottom) / 2);
  EXPECT_TRUE(SendMessageW(toolbar, TB_ISBUTTONPRESSED, 500, 0));

  advance(1000);
  click_tab(first);
  EXPECT_EQ(active_tab(), first);
  for (int tab = first; tab > 1; --tab) {
    press_key(VK_LEFT);
    ASSERT_EQ(active_tab(), tab - 1);
    EXPECT_GE(rect_of(tab - 1).left, bar.right);
  }

  // The arrows back to the start: tab 0 under the buttons again, tab 1
  // beside them.
  HWND arrows = GetDlgItem(tabs, 1);
  ASSERT_NE(arrows, nullptr);
  RECT face{};
  GetClientRect(arrows, &face);
  for (int n = 0; n < 20 && first_in_sight() != 0; ++n) {
    advance(1000);
    click_at(arrows, face.right / 4, face.bottom / 2);
  }
  EXPECT_EQ(first_in_sight(), 0);
  EXPECT_GE(rect_of(1).left, bar.right);
}

// An error box raised by a change on the sheet is modal over the sheet and
// keeps it shown while it asks; once the user closes it, the sheet is back,
// active, on the page the user was editing. One box comes from the screen
// (the table of inputs asked for a variable that is no subscripted
// constant), one from the sheet itself (a menu that cannot be written).
class SheetBoxes : public PropHost {
 protected:
  SheetBoxes() { graph_controls = true; }
};

TEST_F(SheetBoxes, TheSheetIsActiveAgainOnceAnErrorBoxCloses) {
  open_designer();
  const struct {
    const char* name;
    int type;  // the object whose sheet is opened, 1 the screen
    const char16_t* page;
    std::function<void()> change;
    const char16_t* text;  // what the box says
  } rows[] = {
      {"the table's box", 20, u"Table", [&] { choose(1493, 1); }, u"The first constant is not subscripted!!!"},
      {"the menu page's box", 1, u"Menu",
       [&] {
         // The menu used, and a folder where its file goes.
         if (SendMessageW(page_item(1182), BM_GETCHECK, 0, 0) != BST_CHECKED) click_item(1182);
         const std::string menu = project + "SCREENS/custom.menu";
         std::filesystem::remove(menu);
         std::filesystem::create_directories(menu);
         advance(1000);
         type_into(1181, u"T");  // a category's title
       },
       u"Access to the file was denied.*"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.type == 1) properties_of_screen();
    else properties_of(row.type);
    const captions shown_captions = tab_captions();
    const auto at = std::find(shown_captions.begin(), shown_captions.end(), row.page);
    ASSERT_NE(at, shown_captions.end());
    const int tab = int(at - shown_captions.begin());
    click_tab(tab);
    ASSERT_EQ(active_tab(), tab);
    HWND shown = sheet();
    int boxes = 0;
    bool owned_by_sheet = true, sheet_shown_under_box = true;
    plat_responder_clear_rules();
    plat_ui_rule answer = delvo_test::rule(PLAT_UI_MESSAGE_BOX,
                                           {delvo_test::run([&](HWND box) {
                                              ++boxes;
                                              owned_by_sheet = owned_by_sheet && GetWindow(box, GW_OWNER) == shown;
                                              sheet_shown_under_box = sheet_shown_under_box && IsWindowVisible(shown);
                                            }),
                                            delvo_test::act(plat_ui_action::press, IDOK)});
    answer.text = row.text;
    plat_responder_add(answer);
    advance(1000);
    row.change();
    pump();
    plat_responder_clear_rules();
    ASSERT_GT(boxes, 0) << "no box";
    EXPECT_TRUE(owned_by_sheet) << "the box is modal over the sheet it came from";
    EXPECT_TRUE(sheet_shown_under_box);
    EXPECT_TRUE(IsWindowVisible(shown));
    EXPECT_EQ(GetActiveWindow(), shown);
    EXPECT_EQ(active_tab(), tab);
  }
}

// A pinned sheet stays shown while the user goes on designing: a control
// clicked on the screen takes the keys (the arrows move it), and the sheet
// shows that control's pages.
TEST_F(PropHost, APinnedSheetLeavesTheKeysToTheScreen) {
  open_designer();
  const placed& slider = place_of(10);
  double_click_at(view->GetSafeHwnd(), slider.x + slider.width / 2, slider.y + slider.height / 2);
  ASSERT_TRUE(sheet() != nullptr && IsWindowVisible(sheet()));
  const captions slider_pages = tab_captions();
  HWND tabs = reinterpret_cast<HWND>(SendMessageW(sheet(), PSM_GETTABCONTROL, 0, 0));
  HWND pins = FindWindowExW(tabs, nullptr, TOOLBARCLASSNAMEW, nullptr);
  ASSERT_TRUE(pins != nullptr);
  RECT pin{};
  ASSERT_TRUE(SendMessageW(pins, TB_GETITEMRECT, 0, LPARAM(&pin)));
  advance(1000);
  click_at(pins, (pin.left + pin.right) / 2, (pin.top + pin.bottom) / 2);
  // The edit box clicked on the screen.
  const placed& edit = place_of(5);
  HWND box = control_window(5);
  RECT before{};
  GetWindowRect(box, &before);
  advance(1000);
  click_at(view->GetSafeHwnd(), edit.x + edit.width / 2, edit.y + edit.height / 2);
  EXPECT_TRUE(IsWindowVisible(sheet()));
  EXPECT_FALSE(GetFocus() == sheet() || IsChild(sheet(), GetFocus())) << "the sheet took the focus";
  EXPECT_NE(tab_captions(), slider_pages) << "the sheet did not follow the selection";
  press_key(VK_RIGHT);
  RECT after{};
  GetWindowRect(box, &after);
  EXPECT_EQ(after.left, before.left + 1) << "the arrow key did not move the edit box";
}

// Edit > Properties edits the control that carries the selection handles,
// wherever the focus was left: a control just placed, and one caught by a
// rubber band, while another control (clicked before) keeps the focus. The
// Help ID typed on the sheet is the selected control's.
TEST_F(PropHost, EditPropertiesEditsTheSelectedControlNotTheFocusedOne) {
  open_designer();
  auto route = reinterpret_cast<int (*)(UINT, int, void*, AFX_CMDHANDLERINFO*)>(GetProcAddress(lib, "Dll_OnCmdMsg"));
  ASSERT_TRUE(route != nullptr);
  auto centre_click = [&](int type) {
    const placed& p = place_of(type);
    advance(1000);
    click_at(view->GetSafeHwnd(), p.x + p.width / 2, p.y + p.height / 2);
  };
  auto window_at = [&](int x, int y) { return ChildWindowFromPoint(view->GetSafeHwnd(), POINT{x, y}); };
  const placed& tab = place_of(16);
  const struct row {
    const char* name;
    int focused;                    // the control clicked first, which keeps the focus
    std::function<void()> select;   // what the user selects next
    std::function<HWND()> selected; // the window of what is selected
    const char16_t* help;           // the Help ID typed on the sheet's General page
  } rows[] = {
      {"an edit box placed",
       3,
       [&] {
         ASSERT_TRUE(route(32805, 0, nullptr, nullptr));  // Insert > Edit Box
         advance(1000);
         click_at(view->GetSafeHwnd(), 430, 400);
       },
       [&] { return window_at(432, 402); }, u"41"},
      {"the tab control in a rubber band",
       10,
       [&] {
         advance(1000);
         delvo_test::drag(view->GetSafeHwnd(), {POINT{tab.x - 10, tab.y - 8}, POINT{tab.x + 5, tab.y + 5},
                                                POINT{tab.x + 10, tab.y + 10}});
       },
       [&] { return control_window(16); }, u"42"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    centre_click(r.focused);
    pump();
    const HWND focused = control_window(r.focused);
    ASSERT_TRUE(GetFocus() == focused || IsChild(focused, GetFocus()));
    const CString before = block(r.focused)->strHelpString;
    r.select();
    pump();
    const HWND selected = r.selected();
    ASSERT_TRUE(selected != nullptr && selected != view->GetSafeHwnd() && selected != focused);
    ASSERT_TRUE(route(32771, 0, nullptr, nullptr));  // Edit > Properties
    pump();
    ASSERT_TRUE(sheet() != nullptr && IsWindowVisible(sheet()));
    type_into(1092, r.help);
    pump();
    // (A control may make its window again as it applies what was typed.)
    auto* shown = reinterpret_cast<PROP_CONTROL*>(SendMessageW(r.selected(), WM_USER + 50, 0, 0));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->strHelpString.ToUtf8(), utf8(r.help));
    EXPECT_EQ(block(r.focused)->strHelpString.ToUtf8(), before.ToUtf8()) << "the focused control was edited";
  }
}

}  // namespace
}  // namespace prop_test
