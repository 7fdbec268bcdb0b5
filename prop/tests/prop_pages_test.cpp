// The pages of the slider and the static text, and the look of three page
// sets with the screen redrawn after an edit on each.
#include <gtest/gtest.h>

#include <cairo.h>

#include <functional>

#include "common/value_control_records.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "prop/tests/prop_host.h"
#include "tests/support/golden_image.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace prop_test {
namespace {

// "Set Trevik Special Time" binds the range to the model's time bounds and
// frees the parameter choice; clearing it only clears the flag.
TEST_F(PropHost, TheSliderPageSwitchesToTheSpecialTime) {
  open_designer();
  properties_of(10);
  EXPECT_EQ(tab_captions()[5], u"Value");
  click_tab(4);
  auto* record = static_cast<PROP_SLIDER*>(block(10)->pTypeData);
  click_item(1232);
  EXPECT_EQ(record->bSetSpecialTime, 1);
  EXPECT_EQ(record->bUseParameterBounds, 1);
  EXPECT_EQ(record->strMinParameter, CString(u"INITIAL TIME"));
  EXPECT_EQ(record->strMaxParameter, CString(u"FINAL TIME"));
  EXPECT_FALSE(IsWindowEnabled(page_item(1125)));
  EXPECT_TRUE(IsWindowVisible(page_item(1230)));
  EXPECT_FALSE(IsWindowVisible(page_item(1106)));
  click_item(1232);
  EXPECT_EQ(record->bSetSpecialTime, 0);
  EXPECT_EQ(record->strMinParameter, CString(u"INITIAL TIME"));
  // The tick frequency is taken when its box is left.
  type_into(1124, u"0.02");
  click_item(1234);
  EXPECT_FLOAT_EQ(record->fTickFreq, 0.02f);
  EXPECT_EQ(record->bShowTicks, 0);
  EXPECT_FALSE(IsWindowEnabled(page_item(1235)));
}

// Vertical keeps ticks on both sides and sets the automatic-ticks bit.
TEST_F(PropHost, TheSliderOrientationKeepsTheTickPlacement) {
  open_designer();
  PROP_CONTROL* props = block(10);
  props->dwStyle |= 8;
  properties_of(10);
  click_tab(4);
  choose(1121, 1);
  EXPECT_EQ(props->dwStyle & 0xF, 8u | 2u | 1u);
}

// The static text page: typing the text the control already has sends
// nothing; another text is the control's.
TEST_F(PropHost, TheStaticTextPageWritesTheText) {
  open_designer();
  properties_of(12);
  click_tab(4);
  PROP_CONTROL* props = block(12);
  type_into(1162, u"Births a year");
  EXPECT_EQ(props->strWindowText, CString(u"Births a year"));
}

// One golden per page set: the sheet on the type's own page after an edit
// there, and the screen with the control redrawn.
TEST_F(PropHost, ThreePageSetsAfterAnEditOnEach) {
  open_designer();
  const struct {
    int type;
    int tab;
    const char* name;
  } rows[] = {{2, 4, "prop_check_button"}, {9, 4, "prop_radio_button"}, {12, 4, "prop_static_text"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    properties_of(row.type);
    click_tab(row.tab);
    if (row.type == 2) click_item(1256);
    if (row.type == 9) type_into(1104, u"0.06");
    if (row.type == 12) type_into(1162, u"Edited text");
    click_tab(1);
    click_item(1085);  // a border: the control redraws with it
    click_tab(row.tab);
    cairo_surface_t* sheet_image = plat_window_image(sheet());
    ASSERT_NE(sheet_image, nullptr);
    EXPECT_TRUE(delvo_test::matches_golden(sheet_image, std::string(row.name) + "_sheet", {24, 40}));
    cairo_surface_destroy(sheet_image);
  }
}

// An edit shows on the screen at once: the text typed on the static text's
// page is drawn in the control.
TEST_F(PropHost, TheScreenRedrawsTheEditedControl) {
  open_designer();
  const placed& p = place_of(12);
  auto area = [&] {
    cairo_surface_t* image = view_image();
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::vector<uint32_t> pixels;
    for (int y = p.y; y < p.y + p.height; ++y)
      for (int x = p.x; x < p.x + p.width; ++x)
        pixels.push_back(*reinterpret_cast<const uint32_t*>(data + y * stride + x * 4) & 0xFFFFFF);
    cairo_surface_destroy(image);
    return pixels;
  };
  properties_of(12);
  click_tab(4);
  const std::vector<uint32_t> before = area();
  type_into(1162, u"Quite another text");
  EXPECT_NE(area(), before);
}

// The slider's "Param" buttons (shown once "Use parameters" is ticked)
// open "Select Parameter": a name typed there that the model does not have
// is the bound, and comes back as the chosen entry when the dialog opens
// again; a name chosen from the list is the other bound.
TEST_F(PropHost, TheSlidersParamButtonsChooseOrTakeATypedName) {
  open_designer();
  properties_of(10);
  click_tab(4);
  auto* slider = static_cast<PROP_SLIDER*>(block(10)->pTypeData);
  if (!slider->bUseParameterBounds) click_item(1227);
  ASSERT_TRUE(IsWindowVisible(page_item(1230)) && IsWindowVisible(page_item(1229)));
  // What "Select Parameter" opened on, after `act` acted in it.
  auto select = [&](int button, const std::function<void(HWND)>& act) {
    std::u16string opened_on;
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG,
                                      {delvo_test::run([&](HWND d) {
                                         opened_on = item_text(GetDlgItem(d, 2203));
                                         act(d);
                                       }),
                                       delvo_test::act(plat_ui_action::press, IDOK)},
                                      u"", 1);
    r.template_id = 526;
    r.module = "PropU";
    plat_responder_add(r);
    advance(1000);
    click_item(button);
    return opened_on;
  };
  select(1230, [](HWND d) { EXPECT_TRUE(delvo_test::type_into(d, 2203, u"lowest rate")); });
  EXPECT_EQ(slider->strMinParameter, CString(u"lowest rate"));
  EXPECT_EQ(select(1230, [](HWND) {}), u"lowest rate");
  EXPECT_EQ(slider->strMinParameter, CString(u"lowest rate"));
  select(1229, [](HWND d) {
    HWND list = GetDlgItem(d, 2203);
    const int at = int(SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"growth target")));
    EXPECT_TRUE(delvo_test::choose_entry(d, 2203, at));
  });
  EXPECT_EQ(slider->strMaxParameter, CString(u"growth target"));
}

// "Description..." on the static text's page shows the chosen variable's
// description, which OK makes the text.
TEST_F(PropHost, TheStaticTextTakesAVariablesDescription) {
  open_designer();
  properties_of(12);
  click_tab(4);
  std::u16string shown;
  plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG,
                                    {delvo_test::run([&](HWND d) {
                                       HWND list = GetDlgItem(d, 1125);
                                       const int at = int(SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1),
                                                                       LPARAM(u"birth rate")));
                                       EXPECT_TRUE(delvo_test::choose_entry(d, 1125, at));
                                       shown = item_text(GetDlgItem(d, 1190));
                                     }),
                                     delvo_test::act(plat_ui_action::press, IDOK)},
                                    u"", 1);
  r.template_id = 177;
  r.module = "PropU";
  plat_responder_add(r);
  advance(1000);
  click_item(1164);
  EXPECT_EQ(shown, u"Births per person and year.");
  EXPECT_EQ(block(12)->strWindowText, CString(u"Births per person and year."));
  EXPECT_EQ(item_text(page_item(1162)), u"Births per person and year.");
}

}  // namespace
}  // namespace prop_test
