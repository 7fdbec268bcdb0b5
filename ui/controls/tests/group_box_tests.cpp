// The group box and the radio button: their records at every version
// pair, XML descriptions, the group box's drawing and selection, and radio
// buttons choosing a value through their shared variable.
#include "platform/window/pump.h"
#include "ui/controls/group_box/group_box.h"
#include "ui/controls/group_box/radio_button.h"
#include "ui/controls/tests/record_builder.h"

namespace {

// Both empty fixtures exist to give the two controls their own suite names over the same
// controls_test setup. Record tests get their bytes from a filled control or write them by hand
// through old_record, then load them and compare fields. Behaviour tests call a control directly
// or place it on a test_screen, and read and write variables through the services values, which
// the controls use too.
class group_box : public controls_test {};
class radio_button : public controls_test {};

void FillBox(CGroupBox& g) {
  g.nControlID = 670;
  g.nLeft = 5;
  g.nTop = 6;
  g.nWidth = 200;
  g.nHeight = 150;
  // The ampersand and angle brackets have a special meaning in XML, so the golden description also
  // covers their escaping.
  g.m_prop.strWindowText = u"Policies & <options>";
  g.m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  for (int i = 0; i < 3; ++i) {
    // The fills run 0x808080, 0x808081, 0x808082, so looks stored or loaded in the wrong order
    // change the result.
    g.m_fill[i].clrFill = 0x808080 + i;
    g.m_font[i].lf = MakeFont(u"DejaVu Sans", -12, 700);
  }
}

void FillRadio(CRadioButton& r) {
  r.nControlID = 680;
  r.nLeft = 15;
  r.nTop = 40;
  r.nWidth = 90;
  r.nHeight = 17;
  r.m_prop.strWindowText = u"Policy 2";
  r.m_radio.fValue = 2.0f;
  r.m_radio.strVariable = u"Policy";
  // The two variable names differ, so a record that swapped them would not pass unnoticed.
  r.m_radio.strGameVariable = u"Game policy";
  for (int i = 0; i < 3; ++i) r.m_font[i].lf = MakeFont(u"DejaVu Sans", -11, 400);
}

TEST_F(group_box, saved_and_loaded_it_equals_itself_and_describes_itself_as_the_golden) {
  CGroupBox box;
  FillBox(box);
  std::vector<BYTE> bytes = Store(&box);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* g = dynamic_cast<CGroupBox*>(loaded.get());
  ASSERT_NE(g, nullptr);
  // Storing the loaded control again and comparing bytes covers the stored fields that have no
  // expectation of their own.
  EXPECT_EQ(Store(g), bytes);
  EXPECT_EQ(g->m_prop.strWindowText, box.m_prop.strWindowText);
  EXPECT_TRUE(MatchesXmlGolden(*g, "ui/controls/tests/golden/group_box.xml"));
}

TEST_F(radio_button, saved_and_loaded_it_equals_itself_and_describes_itself_as_the_golden) {
  CRadioButton radio;
  FillRadio(radio);
  std::vector<BYTE> bytes = Store(&radio);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* r = dynamic_cast<CRadioButton*>(loaded.get());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Store(r), bytes);
  EXPECT_EQ(r->m_radio.strGameVariable, CString(u"Game policy"));
  // The type data pointer must lead to the loaded object's own m_radio, not to that of the control
  // that was stored.
  EXPECT_EQ(r->m_prop.pTypeData, &r->m_radio);
  EXPECT_TRUE(MatchesXmlGolden(*r, "ui/controls/tests/golden/radio_button.xml"));
}

TEST_F(group_box, records_of_each_version_pair_load_and_end_where_they_should) {
  for (int build : {0, 331, 332, 468}) {
    // Build 0 is paired with version 20 and the others with version 51. Builds 331 and 332 lie on
    // either side of the point where the reserved part is added to the record.
    old_record r(build ? 51 : 20, build);
    r.Base("CGroupBox");
    r.Fill();
    r.Font(false);
    if (r.at(332)) r.Reserved();
    auto box = LoadEndingRecord<CGroupBox>(r);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->m_font[0].colour, 0xAAu);
  }
}

TEST_F(radio_button, records_of_each_version_pair_load_their_own_fields) {
  struct row {
    int version, build;
    bool game;  // the writer stored a game variable
  } rows[] = {{20, 5, false}, {51, 171, false}, {51, 172, true}, {51, 331, true}, {51, 332, true}, {52, 0, true}};
  // Neighbouring rows differ at one format change: 171 to 172 adds the game variable, 331 to 332
  // adds the reserved part. The last row has build 0 but version 52 and still stores the game
  // variable, so the build alone does not decide.
  for (const row& w : rows) {
    SCOPED_TRACE(testing::Message() << w.version << "/" << w.build);
    old_record r(w.version, w.build);
    r.Base("CRadioButton");
    r.Fill();
    r.Font(false);
    // The stream carries no field names, so this order must match the loader's: variable, game
    // variable if present, value, then the reserved part.
    r.ar << CString(u"Policy");
    if (w.game) r.ar << CString(u"Game policy");
    r.ar << 3.0f;
    if (r.at(332)) r.Reserved();
    auto radio = LoadEndingRecord<CRadioButton>(r);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(radio->m_radio.strVariable, CString(u"Policy"));
    // A record without a game variable must load with that name empty, not with the value bytes
    // that follow read as text.
    EXPECT_EQ(radio->m_radio.strGameVariable, CString(w.game ? u"Game policy" : u""));
    EXPECT_EQ(radio->m_radio.fValue, 3.0f);
  }
}

TEST_F(group_box, the_oldest_record_takes_colours_and_font_for_every_look) {
  old_record r(5, 0);
  r.Base("CGroupBox");
  // This layout holds one text colour and one fill colour rather than three. The checks below
  // sample different looks, colour in look 2, fill in look 0 and font face in look 1, to show that
  // the single values were spread.
  r.ar << 671 << 1 << 2 << 180 << 120 << CString(u"Old box") << static_cast<DWORD>(0x0000FF)
       << static_cast<DWORD>(0x707070) << 99;
  WriteLogFont(r.ar, MakeFont(u"Old", -10, 400));
  std::unique_ptr<CControl> loaded = LoadControl(r.Bytes());
  auto* g = dynamic_cast<CGroupBox*>(loaded.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->nControlID, 671);
  EXPECT_EQ(g->nHeight, 120);
  EXPECT_EQ(g->m_prop.strWindowText, CString(u"Old box"));
  EXPECT_EQ(g->m_font[2].colour, 0x0000FFu);
  EXPECT_EQ(g->m_fill[0].clrFill, 0x707070u);
  EXPECT_EQ(CString(g->m_font[1].lf.lfFaceName), CString(u"Old"));
  EXPECT_EQ(g->m_prop.dwStyleEx, DWORD(WS_EX_TRANSPARENT));
}

TEST_F(radio_button, the_oldest_records_carry_value_variable_and_tooltip) {
  for (int version : {1, 2}) {
    old_record r(version, 0);
    r.Base("CRadioButton");
    // The leading 42 is a number here but comes back as the help string "42". The colour
    // 0xFF00FF00 loads as 0x0000FF00, since flipping the top byte 0xFF gives 0x00 and leaves the
    // other three alone.
    r.ar << 42 << 681 << 0 << CString(u"Old radio") << 1 << static_cast<DWORD>(0xFF00FF00)
         << static_cast<DWORD>(0x0000FF) << 3 << 4 << 80 << 16 << 2.5f << CString(u"Policy")
         << CString(u"old tip");
    WriteLogFont(r.ar, MakeFont(u"Old", -10, 400));
    // Version 2 ends with one more integer, which sets bWIPT to 1. A version 1 record stops at the
    // font, and bWIPT must then be 0.
    if (version >= 2) r.ar << 1;
    std::unique_ptr<CControl> loaded = LoadControl(r.Bytes());
    auto* radio = dynamic_cast<CRadioButton*>(loaded.get());
    ASSERT_NE(radio, nullptr) << version;
    EXPECT_EQ(radio->m_prop.strHelpString, CString(u"42"));
    EXPECT_EQ(radio->nControlID, 681);
    EXPECT_EQ(radio->m_nChecked, 1);
    EXPECT_EQ(radio->m_fill[1].clrFill, 0x0000FF00u);  // the top byte flipped
    EXPECT_EQ(radio->m_fill[1].fDefaultClr, 1);
    EXPECT_EQ(radio->m_radio.fValue, 2.5f);
    EXPECT_EQ(radio->m_radio.strVariable, CString(u"Policy"));
    EXPECT_EQ(radio->m_prop.cstrToolTip, CString(u"old tip"));
    EXPECT_EQ(radio->m_prop.bWIPT, version >= 2 ? 1 : 0);
  }
}

TEST_F(group_box, damaged_records_are_refused_whole) {
  auto* box = new CGroupBox;
  // Filling the controls first puts text into their strings, so a record can also be cut in the
  // middle of a string.
  FillBox(*box);
  EXPECT_TRUE(EveryTruncationFails(ListBytes(box)));
  auto* radio = new CRadioButton;
  FillRadio(*radio);
  EXPECT_TRUE(EveryTruncationFails(ListBytes(radio)));
}

TEST_F(group_box, in_design_mode_it_is_selected_only_near_its_edge) {
  CGroupBox g;
  // The box placed here is 200 by 150. The point 15 units in from the left edge is refused, while
  // points 5 units from the left and from the bottom are accepted.
  g.PlaceAt(CPoint(0, 0));
  EXPECT_FALSE(g.IsSelectableAt(CPoint(15, 75)));
  EXPECT_TRUE(g.IsSelectableAt(CPoint(5, 75)));
  EXPECT_TRUE(g.IsSelectableAt(CPoint(100, 145)));
  EXPECT_EQ(g.m_prop.strWindowText, CString(u"Group Box"));
  EXPECT_EQ(g.nWidth, 200);
}

TEST_F(group_box, at_run_time_its_window_is_hidden_and_the_screen_draws_the_frame) {
  test_screen screen;
  auto* g = new CGroupBox;
  g->PlaceAt(CPoint(10, 10));
  // Without a caption, the frame is all there is to draw.
  g->m_prop.strWindowText.Empty();
  g->m_fill[0].clrFill = RGB(10, 20, 30);
  screen.doc()->AddControl(g);
  screen.view->CreateScreenControls(FALSE);
  screen.frame.ShowWindow(SW_SHOW);
  // Painting is driven by queued messages, so they must be handled before pixels are read.
  pump_until_idle();
  EXPECT_FALSE(g->IsWindowVisible());
  // The pixels are taken from the view's window, as the box's own window is hidden and draws
  // nothing itself.
  HDC dc = GetDC(screen.view->GetSafeHwnd());
  EXPECT_EQ(GetPixel(dc, 10, 10), RGB(10, 20, 30));   // the dark outer line, top left
  EXPECT_EQ(GetPixel(dc, 11, 11), COLORREF(0xE7E3E7));  // the light inner line
  // Placed at (10, 10) with a size of 200 by 150, the box ends at pixel (209, 159). The dark frame
  // runs from (10, 10) to (208, 158) and the light one is shifted by one pixel, so at this corner
  // the light line is the outer one.
  EXPECT_EQ(GetPixel(dc, 209, 159), COLORREF(0xE7E3E7));
  EXPECT_EQ(GetPixel(dc, 208, 158), RGB(10, 20, 30));
  ReleaseDC(screen.view->GetSafeHwnd(), dc);
}

// Three buttons with the values 1, 2 and 3 share the variable Policy, which starts at 1, so the
// first is checked once they have been refreshed.
class radio_group : public controls_test {
 protected:
  test_screen screen;
  CRadioButton* buttons[3] = {};
  void SetUp() override {
    // The test framework calls only this override, so the base setup has to be called by hand, and
    // before services is used.
    controls_test::SetUp();
    services.values[u"Policy"] = 1.0f;
    for (int i = 0; i < 3; ++i) {
      buttons[i] = new CRadioButton;
      buttons[i]->PlaceAt(CPoint(10, 10 + 25 * i));
      buttons[i]->m_radio.strVariable = u"Policy";
      buttons[i]->m_radio.fValue = float(i + 1);
      buttons[i]->m_radio.strGameVariable = u"Game policy";
      screen.doc()->AddControl(buttons[i]);
    }
    screen.view->CreateScreenControls(FALSE);
    // UpdateOthers makes a button compare its value with the variable again. It runs after the
    // loop above has given all three their values and variable names.
    for (CRadioButton* b : buttons) b->UpdateOthers(102);
  }
  std::vector<int> Checked() {
    std::vector<int> c;
    for (CRadioButton* b : buttons) c.push_back(b->m_nChecked);
    return c;
  }
};

TEST_F(radio_group, clicking_one_sets_the_variable_and_the_others_uncheck) {
  for (int update_others : {1, 0}) {
    SCOPED_TRACE(update_others);
    // The first pass leaves the variable at 2, so it is set back for the second pass to start from
    // the same state.
    services.values[u"Policy"] = 1.0f;
    for (CRadioButton* b : buttons) {
      b->m_prop.bUpdateOthers = update_others;
      b->UpdateOthers(102);
    }
    EXPECT_EQ(Checked(), (std::vector<int>{1, 0, 0}));
    // A release inside the second button (its own mouse input).
    screen.show();
    // No UpdateOthers call follows, so the click alone must write 2 and uncheck the first button,
    // whichever way bUpdateOthers is set.
    click_at(buttons[1], {5, 5});
    EXPECT_EQ(services.values[u"Policy"], 2.0f);
    EXPECT_EQ(Checked(), (std::vector<int>{0, 1, 0}));
  }
}

TEST_F(radio_group, selection_follows_the_variable_and_the_game) {
  struct row {
    int status;
    float policy, game;
    std::vector<int> checked;
  } rows[] = {
      {0, 3.0f, 1.0f, {0, 0, 1}},
      {0, 0.5f, 1.0f, {0, 0, 0}},
      {5, 3.0f, 1.0f, {1, 0, 0}},  // in a game the game variable counts
  };
  for (const row& r : rows) {
    services.status = r.status;
    services.values[u"Policy"] = r.policy;
    services.values[u"Game policy"] = r.game;
    for (CRadioButton* b : buttons) b->UpdateOthers(102);
    EXPECT_EQ(Checked(), r.checked) << r.status << " " << r.policy;
  }
  // Unreadable: the state stays.
  services.values.clear();
  // The values have been cleared, so neither variable can be read, and the buttons keep the 1, 0,
  // 0 of the last row instead of being unchecked.
  for (CRadioButton* b : buttons) b->UpdateOthers(102);
  EXPECT_EQ(Checked(), rows[2].checked);
  // A game click writes the game variable.
  services.status = 5;
  buttons[2]->Select();
  EXPECT_EQ(services.values[u"Game policy"], 3.0f);
  // Policy was removed by the clear above, so a count of 0 shows that the selection wrote to the
  // game variable alone.
  EXPECT_EQ(services.values.count(u"Policy"), 0u);
}

TEST_F(radio_button, a_value_of_one_tenth_is_checked_when_the_variable_reads_one_tenth) {
  // One tenth has no exact binary form, and 0.1f widened to double differs from the double 0.1.
  // The comparison must therefore be made at one precision, or allow a tolerance, for the button
  // to be checked.
  services.values[u"Rate"] = 0.1f;
  CRadioButton r;
  r.m_radio.strVariable = u"Rate";
  r.m_radio.fValue = 0.1f;
  r.m_prop.bUpdateOthers = 0;
  r.UpdateOthers(102);
  EXPECT_EQ(r.m_nChecked, 1);
}

TEST_F(radio_button, a_disabled_button_at_run_time_sets_nothing) {
  CRadioButton r;
  r.m_radio.strVariable = u"Policy";
  r.bDisabled = 1;
  r.Select();
  EXPECT_EQ(r.m_nChecked, 0);
  // An empty map shows that not even a zero was written.
  EXPECT_TRUE(services.values.empty());
}

TEST_F(radio_button, keys_select_and_a_copy_keeps_value_and_variables) {
  test_screen screen;
  auto* r = new CRadioButton;
  r->PlaceAt(CPoint(0, 0));
  r->m_radio.strVariable = u"Policy";
  r->m_radio.fValue = 4.0f;
  r->m_prop.strScriptFunc = u"OnPolicy";
  screen.doc()->AddControl(r);
  screen.view->CreateScreenControls(FALSE);
  // The key press goes to the window that has the focus, and the message pump has to run before
  // its effect can be checked.
  r->SetFocus();
  plat_inject_keypress(VK_SPACE);
  pump_until_idle();
  EXPECT_EQ(services.values[u"Policy"], 4.0f);
  // One key press must run the script function exactly once.
  EXPECT_EQ(services.scripts, (std::vector<std::string>{"OnPolicy"}));
  CRadioButton copy;
  r->CopyProperties(&copy, FALSE, 0, 0);
  EXPECT_EQ(copy.m_radio.strVariable, CString(u"Policy"));
  EXPECT_EQ(copy.m_radio.fValue, 4.0f);
  // The setting must be in the profile before the next button is constructed, as the constructor
  // takes its default for bUpdateOthers from there.
  services.profile[u"radiobtnbUpdateOthers"] = 0;
  CRadioButton quiet;
  EXPECT_EQ(quiet.m_prop.bUpdateOthers, 0);
  EXPECT_EQ(quiet.m_prop.strWindowText, CString(u"Radio Button"));
}

}  // namespace
