// The colour and font choosers the libraries share, answered by the
// responder: a colour taken only on OK, the sixteen custom colours kept in
// the registry between choosers, and the font chooser whose colour button
// may pick any colour.
#include <gtest/gtest.h>

#include "common/colour_dialogs.h"
#include "common/registry_helper.h"
#include "platform/responder/responder.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace {

// Runs the choosers against scripted answers. Each test adds rules that pair a dialog kind with a
// list of actions, opens the chooser modally, then checks its result, the colour or font it hands
// back and what reached the registry. Rules, log and the strict flag belong to the responder, not
// to the fixture object, so SetUp clears the rules and the log before a test adds its own. This
// helper builds the action for a picked colour, which travels in the action's value field.
plat_ui_action pick_colour(COLORREF colour) {
  plat_ui_action a = delvo_test::act(plat_ui_action::pick_colour);
  a.value = colour;
  return a;
}

class ColourDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
  }
  void TearDown() override { plat_responder_clear_rules(); }
  // gtest builds a new fixture for each test, so this scope opens before SetUp and closes after
  // TearDown. The white defaults expected below depend on starting with no stored colours.
  delvo_test::scoped_registry registry;
};

TEST_F(ColourDialogs, AColourIsTakenOnOkOnlyAndTheChooserStartsFromTheCurrentOne) {
  struct row {
    std::vector<plat_ui_action> actions;
    bool chosen;
    COLORREF after;
  } rows[] = {
      {{pick_colour(RGB(1, 2, 3))}, true, RGB(1, 2, 3)},
      {{delvo_test::act(plat_ui_action::answer, IDCANCEL)}, false, RGB(40, 50, 60)},
  };
  for (const row& r : rows) {
    // Cleared for each row, so the earlier row's rule cannot answer this chooser and the log must
    // hold exactly one event.
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR, r.actions));
    // Differs from the colour picked in the first row, so the cancelled row shows that the
    // caller's variable was left alone.
    COLORREF colour = RGB(40, 50, 60);
    EXPECT_EQ(ChooseDelvoColour(nullptr, colour), r.chosen);
    EXPECT_EQ(colour, r.after);
    const std::vector<plat_ui_event> log = plat_responder_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, PLAT_UI_COLOUR);
  }
}

TEST_F(ColourDialogs, CustomColoursLiveInTheRegistryAndMissingOnesReadWhite) {
  // The chooser is cancelled, yet the edited custom colour is expected in the registry afterwards:
  // keeping the custom colours does not depend on OK.
  plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR, {delvo_test::act(plat_ui_action::answer, IDCANCEL)}));
  {
    CDelvoColorDialog first;
    for (int i = 0; i < 16; ++i) EXPECT_EQ(first.m_cc.lpCustColors[i], RGB(255, 255, 255)) << i;
    first.m_cc.lpCustColors[3] = RGB(10, 20, 30);
    first.DoModal();
  }
  // Each colour as three values of its own.
  CRegistryHelper helper;
  helper.SetRootKey(HKEY_CURRENT_USER);
  helper.SetKey(CUSTOM_COLOURS_KEY, FALSE);
  // The fallback of -1 lies outside the 0 to 255 of a colour part, so a missing value cannot pass
  // for a stored one.
  EXPECT_EQ(helper.ReadInt(u"Custom Colour 3 (R)", -1), 10);
  EXPECT_EQ(helper.ReadInt(u"Custom Colour 3 (G)", -1), 20);
  EXPECT_EQ(helper.ReadInt(u"Custom Colour 3 (B)", -1), 30);
  // The next chooser, and the font chooser's colour button, start from them.
  CDelvoColorDialog second;
  EXPECT_EQ(second.m_cc.lpCustColors[3], RGB(10, 20, 30));
  CFontDialogEx font;
  // Constructing the font chooser is enough to fill this static array; the dialog is not shown
  // here.
  EXPECT_EQ(CColorBtn::custom_colours[3], RGB(10, 20, 30));
}

TEST_F(ColourDialogs, TheFontChooserTakesTheFaceAndAnyColourItsButtonPicks) {
  plat_responder_set_strict(true);
  plat_ui_action face = delvo_test::act(plat_ui_action::pick_font, 700, u"Serif");
  face.value = 20;
  struct row {
    bool click_colour;
    int end;
    INT_PTR result;
    COLORREF colour;
  } rows[] = {
      {true, IDOK, IDOK, RGB(12, 34, 56)},
      {false, IDOK, IDOK, RGB(200, 0, 0)},
      {true, IDCANCEL, IDCANCEL, RGB(200, 0, 0)},
  };
  for (const row& r : rows) {
    plat_responder_clear_rules();
    plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR, {pick_colour(RGB(12, 34, 56))}));
    // Actions run in order: this look inside the open dialog comes first, the closing answer is
    // appended after it. A click on the button opens a nested colour chooser, which the
    // PLAT_UI_COLOUR rule answers.
    std::vector<plat_ui_action> actions{delvo_test::run([&](HWND dialog) {
      // The colour list gives way to the button.
      HWND button = GetDlgItem(dialog, CFontDialogEx::colour_button_id);
      ASSERT_NE(button, nullptr);
      if (r.click_colour) delvo_test::click_item(dialog, CFontDialogEx::colour_button_id);
    })};
    // A face picked ends the chooser with OK.
    actions.push_back(r.end == IDOK ? face : delvo_test::act(plat_ui_action::answer, r.end));
    plat_responder_add(delvo_test::rule(PLAT_UI_FONT, actions));
    LOGFONTW initial{};
    initial.lfHeight = -12;
    CFontDialogEx dialog(&initial, CF_SCREENFONTS | CF_EFFECTS);
    dialog.m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    dialog.m_cf.rgbColors = RGB(200, 0, 0);
    EXPECT_EQ(dialog.DoModal(), r.result);
    // After a cancel only the result is checked, so the colour in that row is not read.
    if (r.result != IDOK) continue;
    EXPECT_EQ(dialog.GetColor(), r.colour);
    LOGFONTW chosen{};
    dialog.GetCurrentFont(&chosen);
    EXPECT_EQ(CString(chosen.lfFaceName), CString(u"Serif"));
    EXPECT_EQ(chosen.lfWeight, 700);
  }
  // The fixture does not touch the strict flag, so the test puts it back itself.
  plat_responder_set_strict(false);
}

}  // namespace
