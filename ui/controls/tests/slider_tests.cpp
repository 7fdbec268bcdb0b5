// The slider: positions and values both ways for each tick setting, what a
// moved thumb sends (constant, game constant, special time), reading the
// value back, its verbs, the value label with its format, and its record
// and description.
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/win32/trackbar.h"
#include "ui/controls/run_data.h"
#include "ui/controls/slider/slider.h"
#include "ui/controls/slider/slider_label.h"
#include "ui/controls/tests/value_control_support.h"

namespace {

using namespace value_tests;

// Fixture shared by the slider tests. A test adds sliders with Add, adjusts their properties, then
// calls Open to create the windows; Pos and RangeMax ask the trackbar window itself, so they need
// Open first. The document's control list holds what Add allocates, so a pointer from Add must not
// be used after DeleteAll.
class slider : public controls_test {
 protected:
  test_screen screen;
  CSlider* Add(float lo, float hi, float tick, int show_ticks, DWORD extra_style = 0) {
    auto* s = new CSlider(CPoint(10, 10));
    s->nWidth = 115;  // 100 pixels between the first and the last position
    s->m_slider.fMin = lo;
    s->m_slider.fMax = hi;
    s->m_slider.fTickFreq = tick;
    s->m_slider.bShowTicks = show_ticks;
    s->m_slider.strParameter = u"rate";
    // The style bits have to be in place before Open creates the window, as with TBS_VERT for the
    // vertical slider.
    s->m_prop.dwStyle |= extra_style;
    screen.doc()->AddControl(s);
    return s;
  }
  void Open() { screen.view->CreateScreenControls(FALSE); }
  int Pos(CSlider* s) { return int(s->SendMessage(TBM_GETPOS, 0, 0)); }
  int RangeMax(CSlider* s) { return int(s->SendMessage(TBM_GETRANGEMAX, 0, 0)); }
};

// With ticks shown, a position is one tick: 0 to 10 by 0.5 has 20 steps, so position 7 is 3.5.
// With ticks hidden, m_nSF is the number of steps per unit: a tick of 0.25 gives 10, hence 100
// steps, and position 37 is 3.7. A tick of 0 gives 10000 steps per unit even when shown. Positions
// count from the lower bound: -5 + 2 = -3.
TEST_F(slider, positions_and_values_follow_the_tick_setting) {
  struct row {
    float lo, hi, tick;
    int show;
    int sf, range;
    int pos;
    float value_of_pos;
    float value;
    int pos_of_value;
  } rows[] = {
      {0, 10, 1, 1, 1, 10, 3, 3.0f, 3.0f, 3},
      {0, 10, 0.25f, 0, 10, 100, 37, 3.7f, 3.75f, 37},
      {0, 10, 0.5f, 1, 1, 20, 7, 3.5f, 3.4f, 6},
      {0, 10, 0.05f, 0, 100, 1000, 250, 2.5f, 2.5f, 250},
      {0, 1, 0, 1, 10000, 10000, 2500, 0.25f, 0.25f, 2500},
      {-5, 5, 1, 1, 1, 10, 2, -3.0f, 4.0f, 9},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.lo << ".." << r.hi << " tick " << r.tick << " shown " << r.show);
    screen.doc()->Controls().DeleteAll();
    CSlider* s = Add(r.lo, r.hi, r.tick, r.show);
    Open();
    EXPECT_EQ(s->m_nSF, r.sf);
    EXPECT_EQ(RangeMax(s), r.range);
    // TBM_SETPOS moves the thumb without notifying the parent window, so the test calls
    // OnPositionChanged itself to have the value computed and sent.
    s->SendMessage(TBM_SETPOS, TRUE, r.pos);
    s->OnPositionChanged();
    EXPECT_FLOAT_EQ(s->m_slider.value, r.value_of_pos);
    EXPECT_FLOAT_EQ(services.values[u"rate"], r.value_of_pos);
    // The way back drops the fraction instead of rounding: 3.4 at ticks of 0.5 is 6.8 steps and
    // lands on 6, and 3.75 at 10 steps per unit is 37.5 and lands on 37.
    s->m_slider.value = r.value;
    s->SetPositionFromValue();
    EXPECT_EQ(Pos(s), r.pos_of_value);
  }
}

// Trackbar positions grow downwards, so the value is the upper bound less the position: position 2
// gives 10 - 2 = 8, and value 1 lies at position 9.
TEST_F(slider, a_vertical_slider_has_its_upper_bound_at_the_top) {
  CSlider* s = Add(0, 10, 1, 1, TBS_VERT);
  s->nWidth = 30;
  s->nHeight = 115;
  Open();
  s->SendMessage(TBM_SETPOS, TRUE, 2);  // near the top
  s->OnPositionChanged();
  EXPECT_FLOAT_EQ(s->m_slider.value, 8.0f);
  s->m_slider.value = 1.0f;
  s->SetPositionFromValue();
  EXPECT_EQ(Pos(s), 9);
}

// The game constant's name replaces the ordinary one only in the row where the status is 5 and the
// name is not empty. The special time flag sends the value under its own reserved name instead of
// the constant's.
TEST_F(slider, what_a_moved_thumb_sends) {
  struct row {
    int status;
    const char16_t* game;
    BOOL special;
    const char16_t* name;
  } rows[] = {
      {0, u"", 0, u"rate"},
      {5, u"game rate", 0, u"game rate"},
      {5, u"", 0, u"rate"},
      {0, u"game rate", 0, u"rate"},  // after the game
      {0, u"", 1, u"\u00AB\u00ABDELVO\u00BBSPECIAL TIME\u00BB"},
  };
  for (const row& r : rows) {
    screen.doc()->Controls().DeleteAll();
    services.values.clear();
    services.status = r.status;
    CSlider* s = Add(0, 10, 1, 1);
    s->m_slider.strGameParameter = r.game;
    s->m_slider.bSetSpecialTime = r.special;
    Open();
    s->SendMessage(TBM_SETPOS, TRUE, 4);
    s->OnPositionChanged();
    // The values were cleared for this row, so a size of 1 means one name was sent and no second
    // one beside it. The assertion also keeps begin() from being read on an empty map.
    ASSERT_EQ(services.values.size(), 1u) << CString(r.name).ToUtf8();
    EXPECT_EQ(services.values.begin()->first, std::u16string(r.name));
    EXPECT_EQ(services.values.begin()->second, 4.0f);
    // The same position again sends nothing.
    services.values.clear();
    s->OnPositionChanged();
    EXPECT_TRUE(services.values.empty());
  }
}

TEST_F(slider, dragging_the_thumb_sets_the_value_on_the_way_unless_a_run_is_going) {
  for (int status : {0, 9}) {
    for (int flexitune : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "status " << status << " flexitune " << flexitune);
      screen.doc()->Controls().DeleteAll();
      services.values.clear();
      services.scripts.clear();
      services.status = status;
      // The services outlive a pass of the loops, so the answer is set anew for both settings.
      services.answers[104] = flexitune;
      CSlider* s = Add(0, 10, 1, 1);
      s->m_prop.strScriptFunc = u"OnRate";
      Open();
      screen.show();
      RECT thumb{};
      s->SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
      // The press has to land on the thumb for a drag to begin, so its height is taken from the
      // thumb's own rectangle.
      const int y = (thumb.top + thumb.bottom) / 2;
      auto at = [&](int x) {
        POINT p{x, y};
        ::ClientToScreen(s->GetSafeHwnd(), &p);
        return p;
      };
      // Positions lie 10 pixels apart from x = 7.
      plat_inject_mouse_move(at((thumb.left + thumb.right) / 2));
      plat_inject_mouse_button(plat_mouse_button::left, true, at((thumb.left + thumb.right) / 2));
      pump_until_idle();
      plat_inject_mouse_move(at(7 + 60));
      pump_until_idle();
      // Half way, status 0 lets the value through whatever the answer to 104; status 9 does so
      // only when that answer is 1. When it goes through, 60 pixels from the first position is
      // position 6, value 6.
      const bool follows = status < 8 || flexitune == 1;
      EXPECT_EQ(services.values.count(u"rate"), follows ? 1u : 0u);
      if (follows) {
        EXPECT_EQ(services.values[u"rate"], 6.0f);
      }
      // Letting go sends the final value in all four combinations, even where nothing was sent on
      // the way.
      plat_inject_mouse_move(at(7 + 70));
      plat_inject_mouse_button(plat_mouse_button::left, false, at(7 + 70));
      pump_until_idle();
      EXPECT_EQ(services.values[u"rate"], 7.0f);
      // The script runs once for the whole drag, also when both 6 and 7 were sent.
      EXPECT_EQ(services.scripts, std::vector<std::string>{"OnRate"});
    }
  }
}

TEST_F(slider, the_wheel_moves_the_thumb_by_a_tick) {
  CSlider* s = Add(0, 10, 1, 1);
  Open();
  s->m_slider.value = 4;
  s->SetPositionFromValue();
  screen.show();
  // The wheel turns what has the focus.
  s->SetFocus();
  POINT on{5, 5};
  ::ClientToScreen(s->GetSafeHwnd(), &on);
  // A delta of 120 is one wheel notch, which here is one tick: 4 becomes 5, and the opposite notch
  // brings it back.
  plat_inject_wheel(120, on);
  pump_until_idle();
  EXPECT_EQ(services.values[u"rate"], 5.0f);
  plat_inject_wheel(-120, on);
  pump_until_idle();
  EXPECT_EQ(services.values[u"rate"], 4.0f);
}

TEST_F(slider, a_slider_that_tells_no_one_keeps_its_linked_group_at_the_total) {
  CSlider* owner = Add(0, 1, 0.1f, 1);
  CSlider* member = Add(0, 1, 0.1f, 1);
  owner->nControlID = 601;
  member->nControlID = 602;
  owner->m_slider.strParameter = u"a";
  member->m_slider.strParameter = u"b";
  // The link is set from both ends: the owner lists the member's ID and holds the limit, and the
  // member names its owner. Both values start at 0.5, so the group already stands at its total of
  // 1.
  owner->m_prop.nSumMode = 2;
  owner->m_prop.fSumLimit = 1.0f;
  owner->m_prop.arrSumGroup.Add(602);
  member->m_prop.nSumMode = 3;
  member->m_prop.nSumOwnerID = 601;
  owner->m_prop.bUpdateOthers = member->m_prop.bUpdateOthers = 0;
  services.values[u"a"] = 0.5f;
  services.values[u"b"] = 0.5f;
  Open();
  // Position 8 of ten steps is 0.8, which leaves 1 - 0.8 = 0.2 for the owner. This happens
  // although bUpdateOthers is 0 on both sliders.
  member->SendMessage(TBM_SETPOS, TRUE, 8);
  member->OnPositionChanged();
  EXPECT_FLOAT_EQ(services.values[u"b"], 0.8f);
  EXPECT_FLOAT_EQ(services.values[u"a"], 0.2f);
  EXPECT_FLOAT_EQ(owner->m_slider.value, 0.2f);  // the group was told
}

TEST_F(slider, it_reads_its_constant_back_and_keeps_its_place_on_a_missing_value) {
  CSlider* s = Add(0, 10, 1, 1);
  Open();
  services.values[u"rate"] = 6.0f;
  s->UpdateOthers(102);
  EXPECT_EQ(s->m_slider.value, 6.0f);
  EXPECT_EQ(Pos(s), 6);
  // A value marked as not available and a name that is absent altogether are separate cases; in
  // both the slider stays at 6.
  services.values[u"rate"] = CONTROL_NA;
  s->UpdateOthers(102);
  EXPECT_EQ(s->m_slider.value, 6.0f);
  services.values.erase(u"rate");
  s->UpdateOthers(102);
  EXPECT_EQ(Pos(s), 6);
}

// The variables take the place of the bounds given to Add: 2 to 12 is 10 steps, and 2 to 22 is 20
// after UpdateOthers. Position 5 then means 2 + 5 = 7, which shows that the lower bound is in use
// too.
TEST_F(slider, bounds_from_model_variables_are_applied_again_when_they_change) {
  CSlider* s = Add(0, 10, 1, 1);
  s->m_slider.bUseParameterBounds = 1;
  s->m_slider.strMinParameter = u"low";
  s->m_slider.strMaxParameter = u"high";
  services.values[u"low"] = 2;
  services.values[u"high"] = 12;
  Open();
  EXPECT_EQ(RangeMax(s), 10);
  services.values[u"high"] = 22;
  s->UpdateOthers(102);
  EXPECT_EQ(RangeMax(s), 20);
  s->SendMessage(TBM_SETPOS, TRUE, 5);
  s->OnPositionChanged();
  EXPECT_EQ(s->m_slider.value, 7.0f);
}

TEST_F(slider, bound_verbs) {
  CSlider* s = Add(0, 10, 1, 1);
  Open();
  struct row {
    const char16_t* verb;
    const char16_t* arg;
    int answer;
    int range;
  } rows[] = {
      {u"SetUBound", u"20", 1, 20}, {u"setlbound", u"5", 1, 15}, {u"SetUBound", u"abc", 1, 15},
      {u"SetLBound", u"", 1, 15},   {u"SetFillColour", u"255-0-0", 1, 15},
  };
  // The rows build on one another, so their order matters: the upper bound 20 gives 20 steps, then
  // the lower bound 5 leaves 15. Text that is no number and an empty argument are answered with 1
  // but change nothing. Verb names match in any case.
  for (const row& r : rows) {
    EXPECT_EQ(Verb(*s, r.verb, r.arg), r.answer) << CString(r.verb).ToUtf8();
    EXPECT_EQ(RangeMax(s), r.range) << CString(r.verb).ToUtf8();
  }
  EXPECT_EQ(s->m_fill[0].clrFill, RGB(255, 0, 0));
}

// The format is applied only when it is a single number conversion; otherwise it appears literally
// between prefix and suffix. A value that is not available replaces the whole text, prefix and
// suffix included. 3.25 lies exactly between two one-digit results, and the even one, 3.2, is
// expected.
TEST_F(slider, the_value_label_shows_the_value_in_its_format_or_the_format_as_written) {
  struct row {
    const char16_t* format;
    float value;
    const char* text;
  } rows[] = {
      {u"%.2f", 3.0f, "=3.00 units"},
      {u"%5.1f", 3.25f, "=  3.2 units"},
      {u"%s", 3.0f, "=%s units"},          // refused: shown as written
      {u"%n%f", 3.0f, "=%n%f units"},
      {u"%f and %f", 3.0f, "=%f and %f units"},
      {u"%.2f", CONTROL_NA, "Error!"},
  };
  for (const row& r : rows) {
    screen.doc()->Controls().DeleteAll();
    CSlider* s = Add(0, 10, 1, 1);
    s->m_slider.bDisplayValue = 1;
    s->m_slider.strFormat = r.format;
    s->m_slider.strSuffix = u" units";
    Open();
    s->m_slider.value = r.value;
    // The text is computed from the value alone; the label window gets it only through
    // UpdateValueLabel.
    EXPECT_EQ(s->ValueLabelText().ToUtf8(), r.text);
    s->UpdateValueLabel();
    ASSERT_NE(s->ValueLabel(), nullptr);
    EXPECT_EQ(s->ValueLabel()->Text().ToUtf8(), r.text);
    // The label stands at the slider's right edge.
    CRect label;
    // The window rectangle comes in screen coordinates, and only its left and top are converted to
    // the view's, so right and bottom must not be compared here.
    s->ValueLabel()->GetWindowRect(&label);
    ::ScreenToClient(screen.view->GetSafeHwnd(), reinterpret_cast<POINT*>(&label.left));
    EXPECT_EQ(label.left, s->nLeft + s->nWidth);
    EXPECT_EQ(label.top, s->nTop);
  }
}

TEST_F(slider, a_slider_saved_and_loaded_equals_itself_and_its_description_is_the_golden) {
  CSlider s;
  s.nControlID = 650;
  s.nLeft = 20;
  s.nTop = 40;
  s.nWidth = 120;
  s.nHeight = 30;
  PROP_SLIDER& r = s.m_slider;
  r.fMax = 0.1f;
  r.fMin = 0.0f;
  r.fTickFreq = 0.005f;
  r.bShowTicks = 0;
  r.bSnapToTicks = 1;
  r.value = 0.04f;
  r.strParameter = u"birth rate";
  r.bUseParameterBounds = 1;
  r.strMinParameter = u"low";
  r.strMaxParameter = u"high";
  r.strGameParameter = u"game rate";
  r.bSetSpecialTime = 0;
  r.strFormat = u"%.3f";
  r.strPrefix = u"rate ";
  // The angle brackets must be escaped in XML, so the golden text covers that as well.
  r.strSuffix = u" <1/Year>";
  r.bDisplayValue = 1;
  s.ApplyRange();
  const std::vector<BYTE> bytes = StoreObject(&s);
  auto loaded = LoadObject<CSlider>(bytes);
  ASSERT_TRUE(loaded);
  // The loaded slider is stored again before ApplyRange touches it, so equal bytes speak for the
  // record alone.
  EXPECT_EQ(StoreObject(loaded.get()), bytes);
  EXPECT_EQ(loaded->m_slider.strSuffix, CString(u" <1/Year>"));
  EXPECT_EQ(loaded->m_slider.bSnapToTicks, 1);
  loaded->ApplyRange();
  ExpectXmlGolden(*loaded, "slider");
}

TEST_F(slider, damaged_records_raise_the_archive_exception_and_add_nothing) {
  auto* s = new CSlider;
  s->m_slider.strParameter = u"rate";
  const std::vector<BYTE> whole = StoredListBytes(s);
  // StoredListBytes leaves the slider with its caller, unlike ListBytes, whose list deletes the
  // control.
  delete s;
  // The cuts fall at the last byte, near the end and in the middle. The stored list must be longer
  // than 20 bytes, or the unsigned subtraction would wrap.
  for (size_t cut : {whole.size() - 1, whole.size() - 20, whole.size() / 2})
    EXPECT_TRUE(LoadFailsCleanly(std::vector<BYTE>(whole.begin(), whole.begin() + long(cut)))) << cut;
}

}  // namespace
