// The property sheet inside a designer host: the properties command on a
// control shows the pages of its type, and edits on the pages change the
// control's own record in place and the control re-applies it.
#include <gtest/gtest.h>

#include "common/display_control_records.h"
#include "common/value_control_records.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "prop/tests/prop_host.h"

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

}  // namespace
}  // namespace prop_test
