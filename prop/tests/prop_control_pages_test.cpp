// The pages of the combo box, list box, edit box, static frame, tab
// control, media player and animation: the page set of each type, and
// edits on each page landing in the control's own record.
#include <gtest/gtest.h>

#include "common/custom_base.h"
#include "common/display_control_records.h"
#include "common/tab_control_record.h"
#include "common/value_control_records.h"
#include "platform/colour_picker/colour_picker.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"

namespace prop_test {
namespace {

using captions = std::vector<std::u16string>;

class PropControls : public PropHost {
 protected:
  template <class T>
  T* record(int type) {
    return static_cast<T*>(block(type)->pTypeData);
  }
  void press(int id) {
    click_item(id);
    advance(1000);  // the next press is no double click
  }
  void select_row(int id, int row) {
    HWND list = page_item(id);
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
    click_at(list, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    advance(1000);
  }
  std::vector<std::u16string> names(const PROP_LIST& list) {
    std::vector<std::u16string> out;
    for (INT_PTR i = 0; i < list.GetCount(); ++i) out.emplace_back(list.arrItems[i]->strName.GetString());
    return out;
  }
};

// Each type's own pages after the common ones; frames, media players,
// animations and tool views cannot be given a look of their own.
TEST_F(PropControls, EachTypeShowsItsOwnPages) {
  open_designer();
  const struct {
    int type;
    captions own;
    bool appearance;
  } rows[] = {
      {4, {u"Combo Box", u"Advanced"}, true},  {18, {u"List Box"}, true},  {5, {u"Edit Box", u"Advanced"}, true},
      {11, {u"Static Frame"}, false},           {16, {u"Tabs", u"Advanced", u"Disabled"}, true},
      {17, {u"Media"}, false},                  {14, {u"Animation"}, false},
      {13, {u"Trevik Tool"}, false},           {15, {u"Custom Control"}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    properties_of(row.type);
    captions expected = {u"_none_", u"General", u"Appearance", u"Extended Styles"};
    expected.insert(expected.end(), row.own.begin(), row.own.end());
    EXPECT_EQ(tab_captions(), expected);
    click_tab(4);
    EXPECT_EQ(tab_captions()[size_t(active_tab())], row.own[0]);
    click_tab(2);
    EXPECT_EQ(active_tab() == 2, row.appearance);
  }
}

// A new item goes to the top with value 0; a value typed is the selected
// item's once the box is left; an item moved from the top goes to the end
// with its own look; a deleted item takes its look with it.
TEST_F(PropControls, TheComboBoxPageEditsItsItems) {
  open_designer();
  properties_of(4);
  click_tab(4);
  auto* list = record<PROP_DROPLIST>(4);
  ASSERT_EQ(names(*list), (std::vector<std::u16string>{u"Low", u"High"}));
  press(1187);
  ASSERT_EQ(names(*list), (std::vector<std::u16string>{u"new item", u"Low", u"High"}));
  EXPECT_FLOAT_EQ(list->arrItems[0]->fValue, 0.0f);
  EXPECT_EQ(list->arrFonts[0]->bDefaultFont, 1);
  type_into(1037, u"2.5");
  click_item(1225);  // leaving the value box
  click_item(1225);
  EXPECT_FLOAT_EQ(list->arrItems[0]->fValue, 2.5f);
  // "Low" carries the red look: moving it from the top to the end keeps it.
  select_row(1034, 1);
  press(1188);
  press(1188);
  ASSERT_EQ(names(*list), (std::vector<std::u16string>{u"new item", u"High", u"Low"}));
  EXPECT_EQ(list->arrFonts[2]->colour, RGB(200, 0, 0));
  EXPECT_EQ(list->arrFonts[1]->colour, RGB(0, 0, 200));
  press(1186);
  EXPECT_EQ(names(*list), (std::vector<std::u16string>{u"new item", u"High"}));
  EXPECT_EQ(list->arrFonts.GetSize(), 2);
  // View mode: the value box holds the view's number.
  click_item(1039);
  EXPECT_EQ(list->bSelectView, 1);
  EXPECT_EQ(item_text(page_item(1282)), u"View ID:");
  EXPECT_FALSE(IsWindowEnabled(page_item(1034)));
}

// Switching the value's type relabels and swaps the boxes; the spin button
// makes the value a whole number.
TEST_F(PropControls, TheEditBoxPagesFollowTheValuesType) {
  open_designer();
  properties_of(5);
  click_tab(4);
  auto* edit = record<PROP_EDITBOX>(5);
  choose(1453, 3);  // "Delvo String"
  EXPECT_EQ(edit->nVarType, 4);
  EXPECT_EQ(item_text(page_item(1083)), u"Max Len:");
  EXPECT_TRUE(IsWindowVisible(page_item(1053)));
  EXPECT_FALSE(IsWindowVisible(page_item(1046)));
  EXPECT_TRUE(IsWindowVisible(page_item(1288)));
  EXPECT_FALSE(IsWindowVisible(page_item(1285)));
  choose(1453, 1);  // "Float"
  EXPECT_EQ(item_text(page_item(1083)), u"Decimal places:");
  // "QDF Value" resets a custom time.
  edit->nTimeSource = 3;
  edit->bUseSpecialTime = 1;
  choose(1057, 8);
  EXPECT_EQ(edit->nEditStyle, 15);
  EXPECT_EQ(edit->nTimeSource, 0);
  EXPECT_EQ(edit->bUseSpecialTime, 0);
  click_tab(5);
  click_item(1068);
  EXPECT_EQ(edit->bUseSpin, 1);
  EXPECT_EQ(edit->nVarType, 1);
  type_into(1073, u"x");
  click_item(1231);  // leaving the minimum box: not a number, nothing stored
  EXPECT_FLOAT_EQ(edit->MinValue, 0.0f);
  type_into(1073, u"-5");
  click_item(1231);
  EXPECT_FLOAT_EQ(edit->MinValue, -5.0f);
}

// The control inserts, deletes and renames its own tabs as the page tells
// it, and stays in the sheet when a tab's page goes; the last tab cannot go.
TEST_F(PropControls, TheTabsPageTellsTheControl) {
  open_designer();
  properties_of(16);
  click_tab(4);
  auto* tabs = record<PROP_TABCONTROL>(16);
  ASSERT_EQ(tabs->arrTabNames.GetSize(), 2);
  press(1187);  // no selection: a new first tab
  ASSERT_EQ(tabs->arrTabNames.GetSize(), 3);
  EXPECT_EQ(tabs->arrTabNames[0], CString(u"New Tab"));
  EXPECT_EQ(tabs->arrPages.GetSize(), 3);
  // The third renamed in place.
  select_row(1266, 2);
  double_click_row(1266, 2);
  select_all();
  type_text(u"Outputs");
  press_key(VK_RETURN);
  EXPECT_EQ(tabs->arrTabNames[2], CString(u"Outputs"));
  // The second moved up becomes the first.
  select_row(1266, 1);
  press(1188);
  EXPECT_EQ(tabs->arrTabNames[0], CString(u"One"));
  EXPECT_EQ(tabs->arrTabNames[1], CString(u"New Tab"));
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDYES)}, u"", 1));
  press(1186);
  EXPECT_EQ(tabs->arrTabNames.GetSize(), 2);
  EXPECT_EQ(tabs->arrTabNames[0], CString(u"New Tab"));
  // The deleted tab's view went, the control stays in the sheet.
  EXPECT_EQ(active_tab(), 4);
  EXPECT_EQ(SendMessageW(page_item(1266), LB_GETCOUNT, 0, 0), 2);
  // Advanced: the start-up list offers one entry a tab.
  click_tab(5);
  EXPECT_EQ(SendMessageW(page_item(1557), CB_GETCOUNT, 0, 0), 2);
  // The screen read again: its old controls go, and the sheet lets go of
  // the one it showed.
  ASSERT_TRUE(save_and_reopen_screen());
  EXPECT_EQ(tab_captions().size(), 1u);
}

// "+" puts the new tab's name into its editor at once: what is typed next
// names the tab, without a double click first.
TEST_F(PropControls, ANewTabsNameIsTypedAtOnce) {
  open_designer();
  properties_of(16);
  click_tab(4);
  auto* tabs = record<PROP_TABCONTROL>(16);
  press(1187);
  type_text(u"Inputs");
  press_key(VK_RETURN);
  ASSERT_EQ(tabs->arrTabNames.GetSize(), 3);
  EXPECT_EQ(tabs->arrTabNames[0], CString(u"Inputs"));
}

// Deleting a tab asks first and a No keeps it; the last tab cannot go,
// which the page says. A colour picked in a picker of "Advanced" (its own
// colours used) is the tab control's.
TEST_F(PropControls, TheTabsPageAsksBeforeATabGoesAndKeepsTheLast) {
  open_designer();
  properties_of(16);
  click_tab(4);
  auto* tabs = record<PROP_TABCONTROL>(16);
  ASSERT_EQ(tabs->arrTabNames.GetSize(), 2);
  // The first box a press on "delete" raises, answered with `answer`
  // (the tab's page then closes as the control's own screens close).
  auto delete_answering = [&](int answer) {
    plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, answer)}, u"", 1));
    const size_t mark = plat_responder_log().size();
    press(1186);
    std::u16string said;
    const std::vector<plat_ui_event> log = plat_responder_log();
    for (size_t k = mark; k < log.size() && said.empty(); ++k)
      if (log[k].kind == PLAT_UI_MESSAGE_BOX) said = log[k].text;
    return said;
  };
  select_row(1266, 0);
  EXPECT_EQ(delete_answering(IDNO), u"Are you sure you want to delete this tab?");
  EXPECT_EQ(tabs->arrTabNames.GetSize(), 2);
  EXPECT_EQ(SendMessageW(page_item(1266), LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(delete_answering(IDYES), u"Are you sure you want to delete this tab?");
  ASSERT_EQ(tabs->arrTabNames.GetSize(), 1);
  EXPECT_EQ(tabs->arrTabNames[0], CString(u"Two"));
  EXPECT_EQ(delete_answering(IDOK), u"Must have at least one tab");
  EXPECT_EQ(tabs->arrTabNames.GetSize(), 1);

  click_tab(5);
  if (SendMessageW(page_item(1455), BM_GETCHECK, 0, 0) == BST_CHECKED) press(1455);
  plat_ui_action pick = delvo_test::act(plat_ui_action::choose_item);
  pick.index = 5;
  plat_responder_add(delvo_test::rule(PLAT_UI_DROPDOWN, {pick}, {}, 1));
  press(1454);
  EXPECT_EQ(tabs->clrBackSelected, CColourPicker::palette[5]);
}

// "Image" makes the frame a picture (the sunken bit cleared); "Frame"
// forgets the picture and draws a frame again.
TEST_F(PropControls, TheStaticFramePageSwitchesKinds) {
  open_designer();
  properties_of(11);
  click_tab(4);
  auto* frame = record<PROP_STATICFRAME>(11);
  frame->dwStaticStyle |= 0x1000;  // sunken
  choose(1177, 1);
  EXPECT_EQ(frame->dwStaticStyle, 14u);
  EXPECT_EQ(frame->nAdditionalFrameType, 1);
  EXPECT_TRUE(IsWindowEnabled(page_item(1178)));
  frame->strAdditionalInfo = u"picture.bmp";
  choose(1177, 0);
  EXPECT_EQ(frame->dwStaticStyle & 0xFF, 8u);
  EXPECT_TRUE(frame->strAdditionalInfo.IsEmpty());
  // "Sunken" sets and clears its bit.
  const bool shown = IsDlgButtonChecked(page(), 1176) == BST_CHECKED;
  click_item(1176);
  EXPECT_EQ((frame->dwStaticStyle & 0x1000) != 0, !shown);
  advance(1000);
  click_item(1176);
  EXPECT_EQ((frame->dwStaticStyle & 0x1000) != 0, shown);
  click_item(1179);
  EXPECT_EQ(frame->bFillFrame, 1);
  EXPECT_TRUE(IsWindowEnabled(page_item(1479)));
}

// The media player offers its one kind; its settings open nothing.
TEST_F(PropControls, TheMediaPageOffersItsOneKind) {
  open_designer();
  properties_of(17);
  click_tab(4);
  char16_t text[64] = {};
  SendMessageW(page_item(1277), CB_GETLBTEXT, 0, LPARAM(text));
  EXPECT_EQ(std::u16string(text), u"Windows Media Player");
  EXPECT_EQ(SendMessageW(page_item(1277), CB_GETCURSEL, 0, 0), 0);
  EXPECT_FALSE(IsWindowEnabled(page_item(1276)));
}

// The customer library's kinds to choose from; "Settings.." opens the
// object's own settings over the sheet (the stand-in asks whether to show
// its other variable); the kind already set keeps its object, another
// kind replaces it.
TEST_F(PropControls, TheCustomControlPageOpensTheObjectsSettings) {
  open_designer();
  properties_of(15);
  click_tab(4);
  HWND kinds = page_item(1184);
  ASSERT_EQ(SendMessageW(kinds, CB_GETCOUNT, 0, 0), 2);
  char16_t text[64] = {};
  SendMessageW(kinds, CB_GETLBTEXT, WPARAM(SendMessageW(kinds, CB_GETCURSEL, 0, 0)), LPARAM(text));
  EXPECT_EQ(std::u16string(text), u"Bar");
  auto* custom = record<PROP_CUSTOM>(15);
  auto* object = static_cast<CCustomBase*>(custom->pCustom);
  ASSERT_NE(object, nullptr);
  auto variable = [&] {
    CStringArray names;
    static_cast<CCustomBase*>(custom->pCustom)->ListVariables(&names);
    return names.GetSize() ? std::u16string(names[0].GetString()) : std::u16string();
  };
  const struct {
    int answer;
    const char16_t* asked;
    const char16_t* after;
  } rows[] = {
      {IDNO, u"Show \"Growth target\" instead of \"Birth rate\"?", u"Birth rate"},
      {IDYES, u"Show \"Growth target\" instead of \"Birth rate\"?", u"Growth target"},
      {IDYES, u"Show \"Birth rate\" instead of \"Growth target\"?", u"Birth rate"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.answer);
    plat_responder_clear_log();
    plat_responder_add(
        delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, row.answer)}, u"", 1));
    press(1185);
    ASSERT_EQ(plat_responder_log().size(), 1u);
    EXPECT_EQ(plat_responder_log()[0].text, row.asked);
    EXPECT_EQ(plat_responder_log()[0].owner, sheet());
    EXPECT_EQ(variable(), row.after);
    EXPECT_TRUE(IsWindowVisible(sheet()));
  }
  choose(1184, 0);  // "Bar" again: the same object
  EXPECT_EQ(custom->pCustom, object);
  choose(1184, 1);
  EXPECT_EQ(custom->strKind, CString(u"Sink"));
  EXPECT_NE(custom->pCustom, nullptr);
  EXPECT_EQ(variable(), u"Birth rate");  // a new object, with its defaults
}

// A page left open while another control is selected writes nothing when
// it hears from one of its own controls.
TEST_F(PropControls, APageIgnoresNotificationsForAnotherType) {
  open_designer();
  const struct {
    int type, tab, button;
    int (*field)(PROP_CONTROL*);  // the value the button would change
  } rows[] = {
      {4, 4, 1031, [](PROP_CONTROL* p) { return static_cast<PROP_DROPLIST*>(p->pTypeData)->bReadOnly; }},
      {5, 5, 1068, [](PROP_CONTROL* p) { return static_cast<PROP_EDITBOX*>(p->pTypeData)->bUseSpin; }},
      {11, 4, 1176, [](PROP_CONTROL* p) { return int(static_cast<PROP_STATICFRAME*>(p->pTypeData)->dwStaticStyle); }},
      {16, 6, 1551, [](PROP_CONTROL* p) { return static_cast<PROP_TABCONTROL*>(p->pTypeData)->bDefaultDisabledFill; }},
      {13, 4, 1167, [](PROP_CONTROL* p) { return static_cast<PROP_TOOLVIEW*>(p->pTypeData)->bUseWorkbenchVariable; }},
      {13, 4, 1168, [](PROP_CONTROL* p) { return int(static_cast<PROP_TOOLVIEW*>(p->pTypeData)->strTool.GetLength()); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.type);
    properties_of(row.type);
    click_tab(row.tab);
    HWND stale = page();
    PROP_CONTROL* props = block(row.type);
    const int before = row.field(props);
    properties_of(2);
    HWND button = GetDlgItem(stale, row.button);
    SendMessageW(button, BM_SETCHECK, IsDlgButtonChecked(stale, row.button) ? BST_UNCHECKED : BST_CHECKED, 0);
    // direct: a page no longer shown takes no clicks; this is the guard against what its own controls still send
    SendMessageW(stale, WM_COMMAND, MAKEWPARAM(row.button, BN_CLICKED), LPARAM(button));
    pump();
    EXPECT_EQ(row.field(props), before);
  }
}

}  // namespace
}  // namespace prop_test
