// The edit box: how it shows values (separators, grouping, integers, the
// scientific form), what typing and leaving it commit (only a text the
// user edited), limits with their one warning, the kinds that only show,
// string variables, verbs, the spin button, and its record and description.
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/win32/updown.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/run_data.h"
#include "ui/controls/spin_button/spin_button.h"
#include "ui/controls/tests/value_control_support.h"

namespace {

using namespace value_tests;

// Fixture for the edit box. Add() puts a box bound to the variable "rate" into the document,
// Open() makes the windows, and the input helpers act on a box as a user would. The fields that
// shape the shown text have to be set before Open().
class edit_box : public controls_test {
 protected:
  test_screen screen;
  void SetUp() override {
    controls_test::SetUp();
    Separators(u".", u",");
    // The range check is one switch shared by all boxes. A ticked warning turns it off, so each
    // test starts by turning it on again.
    EditBoxRangeCheck() = true;
  }
  void TearDown() override {
    // The separators are global too and would otherwise carry over into later tests.
    Separators(u".", u",");
    controls_test::TearDown();
  }
  // The user's separators, as read from the settings: the first control made
  // reads them no more.
  static void Separators(const char16_t* decimal, const char16_t* thousands) {
    ControlGlobals().separators_read = true;
    ControlGlobals().decimal_separator = decimal;
    ControlGlobals().thousands_separator = thousands;
  }
  // Kind 7 is the editable box. The variable type 2 shows decimals, 1 rounds to whole numbers and
  // 4 holds a string.
  CEditBox* Add(int kind = 7, int var_type = 2, int width = 120) {
    auto* e = new CEditBox(CPoint(10, 10));
    e->nWidth = width;
    e->nHeight = 20;
    e->m_edit.nEditStyle = kind;
    e->m_edit.nVarType = var_type;
    e->m_edit.strParameter = u"rate";
    screen.doc()->AddControl(e);
    return e;
  }
  void Open() { screen.view->CreateScreenControls(FALSE); }
  static CString Text(CEditBox* e) {
    CString t;
    e->GetWindowText(t);
    return t;
  }
  // Typed where the box has the focus, as a user types.
  static void Focus(CEditBox* e) {
    if (::GetFocus() != e->GetSafeHwnd()) e->SetFocus();
  }
  static void Type(CEditBox* e, const char16_t* text) {
    Focus(e);
    plat_inject_text(text);
    // Injected input waits in the message queue; without pumping, the box would not have seen it
    // when the test looks.
    pump_until_idle();
  }
  static void Press(CEditBox* e, UINT vk) {
    Focus(e);
    plat_inject_keypress(vk);
    pump_until_idle();
  }
  // Sends only the message, so the box treats the focus as lost while the window really keeps it.
  // Typing can go on afterwards without a new SetFocus.
  static void Leave(CEditBox* e) { e->SendMessage(WM_KILLFOCUS, 0, 0); }
  // Replaces the text as a user would: everything selected, then typed.
  static void Retype(CEditBox* e, const char16_t* text) {
    e->SendMessage(EM_SETSEL, 0, -1);
    // Deleting by key instead of setting the text makes the change count as the user's edit, which
    // is what a commit depends on.
    Press(e, VK_BACK);
    Type(e, text);
  }
  // Counts the recorded calls with code -1, which stand for the values written to the model. The
  // comparison adds 1 for each match.
  int Sets() {
    int n = 0;
    for (const auto& c : services.calls) n += c.code == -1;
    return n;
  }
};

TEST_F(edit_box, values_are_shown_with_the_users_separators_and_grouping) {
  // A float cannot hold 1234567.891; the nearest one is 1234567.875, which prints with two
  // decimals as 1,234,567.88. The sign is no part of the grouping, so -123456 becomes -123,456.
  struct row {
    const char16_t *decimal, *thousands;
    int var_type, places, commas, width;
    float value;
    const char* text;
  } rows[] = {
      {u".", u",", 2, 2, 1, 200, 1234567.891f, "1,234,567.88"},
      {u".", u",", 2, 0, 1, 200, -123456.0f, "-123,456"},
      {u",", u".", 2, 1, 1, 200, 1234.5f, "1.234,5"},
      {u".", u",", 2, 2, 0, 200, 1234.5f, "1234.50"},
      {u".", u",", 1, 2, 1, 200, 2.6f, "3"},       // an integer box rounds
      {u".", u",", 2, 3, 1, 200, 0.0f, "0"},       // 0 has no decimals
      {u".", u",", 2, 2, 1, 30, 1234567.0f, "1.23e+06"},  // too wide: scientific
      {u",", u".", 2, 2, 1, 30, 1234567.0f, "1,23e+06"},  // with the user's separator
  };
  for (const row& r : rows) {
    // The separators have to be set before Open(), which writes the first text.
    Separators(r.decimal, r.thousands);
    screen.doc()->Controls().DeleteAll();
    CEditBox* e = Add(7, r.var_type, r.width);
    e->m_edit.nDecimalPlaces = r.places;
    e->m_edit.bShowCommas = r.commas;
    services.values[u"rate"] = r.value;
    Open();
    EXPECT_EQ(Text(e).ToUtf8(), r.text) << r.value;
    // The field keeps the full value whatever the text shows: 2.6 stays 2.6 although the box reads
    // "3".
    EXPECT_EQ(e->m_edit.value, r.value);
  }
}

TEST_F(edit_box, leaving_a_box_commits_only_a_text_the_user_edited) {
  // The shown text is the value rounded or grouped: leaving without typing
  // writes nothing, whatever it reads back as.
  struct row {
    // In the first row the box shows "3" for 2.6. Reading that text back would change the model by
    // merely visiting the box.
    int var_type, places;
    float value;
  } rows[] = {{1, 0, 2.6f}, {2, 2, 1234.567f}, {2, 0, 1234567.0f}};
  for (const row& r : rows) {
    screen.doc()->Controls().DeleteAll();
    services.calls.clear();
    services.scripts.clear();
    CEditBox* e = Add(7, r.var_type, 40);
    e->m_edit.nDecimalPlaces = r.places;
    services.values[u"rate"] = r.value;
    Open();
    Leave(e);
    // Enter without an edit has to be as harmless as leaving the box.
    Press(e, VK_RETURN);
    EXPECT_EQ(Sets(), 0) << r.value;
    EXPECT_EQ(services.values[u"rate"], r.value);
    EXPECT_TRUE(services.scripts.empty());
  }
}

TEST_F(edit_box, typed_numbers_are_read_with_the_users_separators_and_set_once) {
  // Input is read as far as it makes a number: "1-2" stops before the minus and gives 1, and a
  // lone "-" gives 0. In "1a2" the letter never reaches the box, so the text is "12".
  struct row {
    const char16_t *decimal, *thousands;
    const char16_t* typed;
    float value;
  } rows[] = {
      {u",", u".", u"3,5", 3.5f},
      {u",", u".", u"1.234,5", 1234.5f},  // the thousands separator is dropped
      {u".", u",", u"2.5e2", 250.0f},
      {u".", u",", u"1-2", 1.0f},          // the longest number in front
      {u".", u",", u"-", 0.0f},
      {u".", u",", u"1a2", 12.0f},         // letters are not typed at all
  };
  for (const row& r : rows) {
    Separators(r.decimal, r.thousands);
    screen.doc()->Controls().DeleteAll();
    services.calls.clear();
    // The starting value differs from all the typed ones, so each row has to cause exactly one
    // write.
    services.values[u"rate"] = 7.0f;
    CEditBox* e = Add();
    e->m_prop.strScriptFunc = u"OnRate";
    Open();
    Retype(e, r.typed);
    Leave(e);
    Leave(e);  // a second focus loss finds nothing new
    EXPECT_EQ(services.values[u"rate"], r.value) << CString(r.typed).ToUtf8();
    // A row that typed the starting value itself would have to write nothing; the condition allows
    // for such a row.
    EXPECT_EQ(Sets(), r.value == 7.0f ? 0 : 1) << CString(r.typed).ToUtf8();
  }
}

TEST_F(edit_box, enter_commits_in_an_editable_box_and_the_showing_kinds_take_nothing) {
  for (int kind : {7, 8, 11, 12, 13, 14, 15}) {
    screen.doc()->Controls().DeleteAll();
    services.calls.clear();
    services.values[u"rate"] = 1.0f;
    CEditBox* e = Add(kind);
    Open();
    // Of the kinds in this loop only 7 takes input. The others get the read-only style, and
    // neither typing, Enter nor leaving changes the value.
    const bool editable = kind == 7;
    EXPECT_EQ((e->GetStyle() & ES_READONLY) == 0, editable) << kind;
    Retype(e, u"42");
    Press(e, VK_RETURN);
    Leave(e);
    EXPECT_EQ(services.values[u"rate"], editable ? 42.0f : 1.0f) << kind;
  }
}

TEST_F(edit_box, a_value_outside_the_limits_is_limited_and_warned_about_once) {
  const std::string unticked = "|Do not show this warning again";
  // The limits are printed with one decimal, so -2.25 reads "-2.2" in the message, while the value
  // set is the exact -2.25. Equal limits mean no limit: with 5 and 5 the typed 150 goes through
  // unchanged and without a warning.
  struct row {
    float lo, hi;
    const char16_t* typed;
    bool tick;
    float value;
    std::vector<std::string> warnings;
  } rows[] = {
      {0, 100, u"150", false, 100.0f,
       {"Number out of range|Please enter a number between 0.0 and 100.0.|INFO: Variable to be changed : rate|" +
        unticked}},
      {-2.25f, 7.5f, u"-5", false, -2.25f,
       {"Number out of range|Please enter a number between -2.2 and 7.5.|INFO: Variable to be changed : rate|" +
        unticked}},
      {0, 100, u"50", false, 50.0f, {}},
      {5, 5, u"150", false, 150.0f, {}},
      // Ticked: this value is still limited, but no box limits or warns
      // again.
      {0, 100, u"150", true, 100.0f,
       {"Number out of range|Please enter a number between 0.0 and 100.0.|INFO: Variable to be changed : rate|" +
        unticked}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(CString(r.typed).ToUtf8());
    // Set again for each row, because a ticked row leaves the check off for all boxes.
    EditBoxRangeCheck() = true;
    screen.doc()->Controls().DeleteAll();
    services.warnings.clear();
    services.tick_warnings = r.tick;
    // This flag marks that the current pass has already warned. Left set from the row before, it
    // would suppress the warning expected here.
    ControlGlobals().range_warning = 0;
    services.values[u"rate"] = 1.0f;
    CEditBox* e = Add();
    e->m_edit.MinValue = r.lo;
    e->m_edit.MaxValue = r.hi;
    Open();
    Retype(e, r.typed);
    Leave(e);
    EXPECT_EQ(services.values[u"rate"], r.value);
    EXPECT_EQ(services.warnings, r.warnings);
    // The warning goes through the services' warning call with its tick box, not through an
    // ordinary message box.
    EXPECT_TRUE(services.boxes.empty());
    // A later pass (the flag of one pass cleared) limits and warns again
    // unless the box was ticked.
    ControlGlobals().range_warning = 0;
    services.warnings.clear();
    // 1000 is outside the limits of 0 and 100. With the check still on it is limited again; after
    // a tick it reaches the model as typed.
    Retype(e, u"1000");
    Leave(e);
    EXPECT_EQ(EditBoxRangeCheck(), !r.tick);
    if (r.tick) {
      EXPECT_EQ(services.values[u"rate"], 1000.0f);
      EXPECT_TRUE(services.warnings.empty());
    }
  }
}

// A value outside the limits that the user did not type (a button's or a
// command's) stays the model's: the box shows it, and the refreshes of a
// run warn about it once, not once a saved time. A new such value is
// warned about again.
TEST_F(edit_box, a_value_the_model_holds_outside_the_limits_is_shown_and_warned_about_once) {
  const std::string warning =
      "Number out of range|Please enter a number between 0.0 and 0.1.|INFO: Variable to be changed : rate|"
      "|Do not show this warning again";
  services.values[u"rate"] = 0.04f;
  CEditBox* e = Add();
  e->m_edit.MinValue = 0;
  e->m_edit.MaxValue = 0.1f;
  e->m_edit.nDecimalPlaces = 3;
  Open();
  // Opening happens with 0.04, inside the limits; clearing here makes the warnings counted below
  // come from the refreshes alone.
  services.warnings.clear();
  // The warnings add up over the steps. 0.2 warns once and stays silent while it repeats, 0.05 is
  // inside the limits, and 0.3 brings the second warning.
  const struct {
    float model;
    const char16_t* shown;
    std::vector<std::string> warnings;  // since the start
  } steps[] = {
      {0.2f, u"0.200", {warning}},
      {0.2f, u"0.200", {warning}},  // the next saved times of the run
      {0.2f, u"0.200", {warning}},
      {0.05f, u"0.050", {warning}},
      {0.3f, u"0.300", {warning, warning}},
  };
  for (const auto& step : steps) {
    services.values[u"rate"] = step.model;
    NotifyAllControls(nullptr, NOTIFY_REFRESH_ALL, 0, screen.doc(), screen.view);
    EXPECT_EQ(Text(e), CString(step.shown));
    EXPECT_EQ(e->m_edit.value, step.model);
    EXPECT_EQ(services.warnings, step.warnings);
  }
  // A refresh never writes the limited value back: the model still holds 0.3 although the maximum
  // is 0.1. Only a typed value is limited.
  EXPECT_EQ(services.values[u"rate"], 0.3f);
}

TEST_F(edit_box, limits_from_variables_keep_the_stored_limit_while_a_variable_has_no_value) {
  // A variable with a value replaces the stored limit; one that is NA or does not exist leaves it.
  // With the minimum NA and the maximum 20, the limits are the stored 0 and the variable's 20, so
  // a typed 150 becomes 20.
  struct row {
    const char* what;
    bool low_valued, high_valued;  // the variable exists; its value below
    float low, high;
    float min, max;  // the limits after a refresh and a typed 150
    float value;
  } rows[] = {
      {"both valued", true, true, 10, 20, 10, 20, 20},
      {"the minimum's variable is NA", true, true, CONTROL_NA, 20, 0, 20, 20},
      {"the maximum's variable is NA", true, true, 10, CONTROL_NA, 10, 100, 100},
      {"no such variables", false, false, 0, 0, 0, 100, 100},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    screen.doc()->Controls().DeleteAll();
    // Removes the variables of the row before, so that "no such variables" really finds none.
    services.values.clear();
    ControlGlobals().range_warning = 0;
    services.values[u"rate"] = 1.0f;
    if (r.low_valued) services.values[u"low"] = r.low;
    if (r.high_valued) services.values[u"high"] = r.high;
    CEditBox* e = Add();
    e->m_edit.MinValue = 0;
    e->m_edit.MaxValue = 100;
    e->m_edit.bUseParams = 1;
    e->m_edit.strMinParam = u"low";
    e->m_edit.strMaxParam = u"high";
    Open();
    // The refresh is what reads the two variables into MinValue and MaxValue.
    NotifyAllControls(nullptr, NOTIFY_REFRESH_ALL, 0, screen.doc(), screen.view);
    EXPECT_EQ(e->m_edit.MinValue, r.min);
    EXPECT_EQ(e->m_edit.MaxValue, r.max);
    Retype(e, u"150");
    Leave(e);
    // The limits are checked a second time because a commit must not disturb them either.
    EXPECT_EQ(e->m_edit.MinValue, r.min);
    EXPECT_EQ(e->m_edit.MaxValue, r.max);
    EXPECT_EQ(services.values[u"rate"], r.value);
  }
}

TEST_F(edit_box, one_notification_pass_warns_once_for_all_its_boxes) {
  // Both boxes show the same variable with the same limits, so the 150 below is out of range for
  // each of them in the same pass.
  for (int i = 0; i < 2; ++i) {
    CEditBox* e = Add();
    e->m_edit.MinValue = 0;
    e->m_edit.MaxValue = 100;
  }
  Open();
  services.warnings.clear();
  services.values[u"rate"] = 150.0f;
  NotifyAllControls(nullptr, NOTIFY_REFRESH_ALL, 0, screen.doc(), screen.view);
  EXPECT_EQ(services.warnings.size(), 1u);
  // Each box keeps the value the model holds.
  for (INT_PTR i = 0; i < screen.doc()->Controls().GetSize(); ++i)
    EXPECT_EQ(static_cast<CEditBox*>(screen.doc()->Controls()[i])->m_edit.value, 150.0f);
}

TEST_F(edit_box, the_special_kinds_set_their_pseudo_variables) {
  // These kinds write to a fixed name and ignore strParameter. The escapes are the guillemets that
  // enclose the names.
  struct row {
    int kind;
    const char16_t* name;
  } rows[] = {{9, u"\u00AB\u00ABDELVO\u00BBsim steps\u00BB"}, {17, u"\u00AB\u00ABDELVO\u00BBSPECIAL TIME\u00BB"}};
  for (const row& r : rows) {
    screen.doc()->Controls().DeleteAll();
    services.values.clear();
    CEditBox* e = Add(r.kind);
    Open();
    Retype(e, u"4");
    Leave(e);
    EXPECT_EQ(services.values[r.name], 4.0f) << r.kind;
    // count() looks the name up without creating it, which the index operator would do.
    EXPECT_EQ(services.values.count(u"rate"), 0u);
  }
}

TEST_F(edit_box, a_string_box_stores_every_keystroke_cut_to_its_length) {
  // Variable type 4 makes this a string box. The signs around @NAME@ are no part of the name: the
  // string is stored under NAME.
  CEditBox* e = Add(7, 4);
  e->m_edit.nMaxStringLen = 5;
  e->m_edit.strParameter = u"@NAME@";
  services.strings[u"NAME"] = u"";
  Open();
  Type(e, u"Nor");
  EXPECT_EQ(services.strings[u"NAME"], u"Nor");
  // "Nor" and "thern" would make "Northern"; the limit of 5 characters leaves "North" both in the
  // box and in the variable.
  Type(e, u"thern");
  EXPECT_EQ(services.strings[u"NAME"], u"North");
  EXPECT_EQ(Text(e).ToUtf8(), "North");
  // The variable already follows each keystroke; Enter also puts the text into the box's own
  // stored value.
  Press(e, VK_RETURN);
  EXPECT_EQ(e->m_edit.strValueText, CString(u"North"));
  EXPECT_EQ(e->m_edit.nValueKind, 4);
}

TEST_F(edit_box, a_stored_run_box_shows_the_runs_value_at_its_time) {
  services.runs = {u"base", u"policy"};
  // Each pair is a saved time and the value at that time.
  services.series[u"base.QDF|rate"] = {{0, 1}, {5, 2}, {10, 3}};
  services.series[u"policy.QDF|rate"] = {{0, 10}, {5, 20}, {10, 30}};
  // Source 0 picks the run by number and source 1 by name. Number 10 shows "policy", the last of
  // the two runs, while 5 finds no run and gives N/A. Time 7 lies between the saved times 5 and 10
  // and shows the value saved at 5, with no interpolation. With the special time on, time source 1
  // takes the last saved time and 0 the first, and the display time is ignored.
  struct row {
    int source, run;
    const char16_t* name;
    int special, time_source;
    float time;
    const char* text;
  } rows[] = {
      {0, 0, u"", 0, 1, 5, "2.0"},       {0, 10, u"", 0, 1, 5, "20.0"},     {1, 0, u"base", 0, 1, 7, "2.0"},
      {0, 1, u"", 1, 1, 0, "30.0"},      {0, 1, u"", 1, 0, 7, "10.0"},      {0, 5, u"", 0, 1, 5, "N/A"},
  };
  for (const row& r : rows) {
    screen.doc()->Controls().DeleteAll();
    CEditBox* e = Add(15);
    e->m_edit.nRunSource = r.source;
    e->m_edit.nRunToShow = r.run;
    e->m_edit.strRunName = r.name;
    e->m_edit.bUseSpecialTime = r.special;
    e->m_edit.nTimeSource = r.time_source;
    e->m_edit.fDisplayTime = r.time;
    Open();
    EXPECT_EQ(Text(e).ToUtf8(), r.text) << r.run << " " << r.time;
    EXPECT_NE(e->GetStyle() & ES_READONLY, 0u);
  }
}

TEST_F(edit_box, verbs_store_their_fields) {
  // The box has no window here: the verbs have to work on the stored fields alone.
  CEditBox e;
  // Verb names are matched without regard to case. ChangeParameter and ChangeSimParameter write
  // the same field, so the later "rate" replaces "birth rate".
  struct row {
    const char16_t *verb, *arg;
  } rows[] = {
      {u"ChangeParameter", u"birth rate"}, {u"changegameparameter", u"game rate"}, {u"ChangeMaxParameter", u"high"},
      {u"ChangeMinParameter", u"low"},     {u"SetMaxStringLen", u"12"},           {u"SetAllowTextWrap", u"1"},
      {u"SetMinValue", u"-2.5"},           {u"SetMaxValue", u"abc"},              {u"SetDecimalPlaces", u"3"},
      {u"SetSpinButtonIncrement", u"0.5"}, {u"SetLinkID", u"612"},                {u"SetShowCommas", u"0"},
      {u"SetShowTrevikSpecialTime", u"1"}, {u"SetDisplayTime", u"7.5"},           {u"SetQDFFileToShow", u"10"},
      {u"SetUseSpin", u"1"},               {u"SetUseParams", u"1"},               {u"ChangeSimParameter", u"rate"},
  };
  for (const row& r : rows) EXPECT_EQ(Verb(e, r.verb, r.arg), 1) << CString(r.verb).ToUtf8();
  const PROP_EDITBOX& p = e.m_edit;
  EXPECT_EQ(p.strParameter, CString(u"rate"));
  EXPECT_EQ(p.strGameParameter, CString(u"game rate"));
  EXPECT_EQ(p.strMaxParam, CString(u"high"));
  EXPECT_EQ(p.strMinParam, CString(u"low"));
  EXPECT_EQ(p.nMaxStringLen, 12);
  EXPECT_EQ(p.bAllowTextWrap, 1);
  EXPECT_EQ(p.MinValue, -2.5f);
  EXPECT_EQ(p.MaxValue, 0.0f);  // not a number: 0
  EXPECT_EQ(p.nDecimalPlaces, 3);
  EXPECT_EQ(p.fDelta, 0.5f);
  EXPECT_EQ(p.nLinkID, 612);
  EXPECT_EQ(p.bShowCommas, 0);
  EXPECT_EQ(p.bUseSpecialTime, 1);
  EXPECT_EQ(p.fDisplayTime, 7.5f);
  EXPECT_EQ(p.nRunToShow, 10);
  EXPECT_EQ(p.bUseSpin, 1);
  EXPECT_EQ(p.bUseParams, 1);
  // An unknown verb answers 0, where the known ones above answer 1.
  EXPECT_EQ(Verb(e, u"NoSuchVerb", u""), 0);
}

TEST_F(edit_box, the_spin_range_follows_the_limits) {
  // Equal limits mean no limit, so the range falls back to 0 to 32767. A range wider than 32767 is
  // cut at the top: from -30000 the maximum becomes -30000 + 32767 = 2767.
  struct row {
    float lo, hi;
    int min, max;
  } rows[] = {{0, 100, 0, 100}, {5, 5, 0, 32767}, {-30000, 30000, -30000, 2767}};
  for (const row& r : rows) {
    screen.doc()->Controls().DeleteAll();
    CEditBox* e = Add();
    e->m_edit.bUseSpin = 1;
    e->m_edit.MinValue = r.lo;
    e->m_edit.MaxValue = r.hi;
    Open();
    ASSERT_NE(e->SpinButton(), nullptr);
    EXPECT_EQ(e->SpinButton()->RangeMin(), r.min) << r.lo;
    EXPECT_EQ(e->SpinButton()->RangeMax(), r.max) << r.hi;
  }
}

TEST_F(edit_box, spin_steps_go_to_the_model_and_the_release_after_a_change_runs_the_script_once) {
  CEditBox* e = Add();
  e->m_edit.bUseSpin = 1;
  e->m_edit.MinValue = 0;
  e->m_edit.MaxValue = 100;
  e->m_edit.fDelta = 2.5f;
  e->m_prop.strScriptFunc = u"OnSpin";
  services.values[u"rate"] = 10.0f;
  Open();
  CSpinButton* spin = e->SpinButton();
  ASSERT_NE(spin, nullptr);
  RECT r{};
  ::GetClientRect(spin->GetSafeHwnd(), &r);
  // The window has to be visible before the mouse input, which is aimed at screen coordinates.
  screen.show();
  // Two pixels below the top edge, in the middle, lies on the upper of the two arrows.
  POINT up{r.right / 2, 2};
  ::ClientToScreen(spin->GetSafeHwnd(), &up);
  // A press steps at once; the script runs when the button is released.
  plat_inject_mouse_move(up);
  plat_inject_mouse_button(plat_mouse_button::left, true, up);
  pump_until_idle();
  // One step adds fDelta to the model's value: 10 + 2.5 = 12.5. The model has it while the button
  // is still down.
  EXPECT_EQ(services.values[u"rate"], 12.5f);
  EXPECT_TRUE(services.scripts.empty());
  plat_inject_mouse_button(plat_mouse_button::left, false, up);
  pump_until_idle();
  EXPECT_EQ(services.scripts, std::vector<std::string>{"OnSpin"});
  // A whole click is one more step, from 12.5 to 15.
  plat_inject_click(up);
  pump_until_idle();
  EXPECT_EQ(services.values[u"rate"], 15.0f);
  EXPECT_EQ(Text(e).ToUtf8(), "15.0");
}

TEST_F(edit_box, a_box_saved_and_loaded_equals_itself_and_its_description_is_the_golden) {
  CEditBox e;
  e.nControlID = 660;
  e.nLeft = 30;
  e.nTop = 50;
  // The fields get values that differ from one another where possible, so that two fields swapped
  // in the record would show up in the comparisons or in the description.
  PROP_EDITBOX& p = e.m_edit;
  p.nRunSource = 1;
  p.strRunName = u"base";
  p.MinValue = -1;
  p.MaxValue = 99.5f;
  p.nDecimalPlaces = 3;
  p.fDelta = 0.25f;
  p.nEditStyle = 15;
  p.nLinkID = 7;
  p.strMinParam = u"low";
  p.strMaxParam = u"high";
  p.strParameter = u"Population";
  p.value = 12.5f;
  p.nValueKind = 3;
  p.strGameParameter = u"game pop";
  p.bShowCommas = 0;
  p.bUseSpecialTime = 1;
  p.nTimeSource = 2;
  p.fDisplayTime = 4.5f;
  p.nVarType = 2;
  p.nRunToShow = 10;
  p.bUseSpin = 1;
  p.nGraphAction = 4;
  p.bUseParams = 1;
  p.nMaxStringLen = 40;
  p.bAllowTextWrap = 1;
  const std::vector<BYTE> bytes = StoreObject(&e);
  auto loaded = LoadObject<CEditBox>(bytes);
  ASSERT_TRUE(loaded);
  // A field lost or changed by loading would make the second record differ from the first.
  EXPECT_EQ(StoreObject(loaded.get()), bytes);
  EXPECT_EQ(loaded->m_edit.strRunName, CString(u"base"));
  EXPECT_EQ(loaded->m_edit.fDelta, 0.25f);
  ExpectXmlGolden(*loaded, "edit_box");
}

TEST_F(edit_box, damaged_records_raise_the_archive_exception_and_add_nothing) {
  auto* e = new CEditBox;
  const std::vector<BYTE> whole = StoredListBytes(e);
  // The stored bytes no longer need the box, which still belongs to the test.
  delete e;
  // Cuts near the end and in the middle make the reading fail at different points of the record;
  // each has to fail without leaving a control in the list.
  for (size_t cut : {whole.size() - 1, whole.size() - 40, whole.size() / 2})
    EXPECT_TRUE(LoadFailsCleanly(std::vector<BYTE>(whole.begin(), whole.begin() + long(cut)))) << cut;
}

}  // namespace
