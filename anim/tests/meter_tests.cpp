// The Meter: its records of every version, its range that widens, its
// drawing at two values, and its property sheet answered by the responder.
#include <gtest/gtest.h>

#include "anim/kinds/meter.h"
#include "anim/kinds/meter_pages.h"
#include "anim/tests/anim_test_support.h"
#include "tests/support/golden_image.h"
#include "tests/support/responder_rules.h"

namespace {

using anim_test::record;

// A Meter record of `version` with every field the version holds.
record meter_record(int version) {
  // The chain writes the fields in the order the archive reads them, so this order is the record's
  // layout. Each `if` adds what its version brought in, and a version keeps everything of those
  // below it.
  record r;
  r.i32(version).f64(-5).f64(50).str(u"Speed").i32(0x112233).i32(0x445566).i32(0x778899).i32(0).i32(1).f64(30);
  if (version >= 2) r.i32(0xEEDDCC);
  if (version >= 3) r.i32(3).i32(2);
  if (version >= 4) r.str(u"low").str(u"high").i32(1);
  // The version 6 string stands before the version 5 block, so these two lines must not be sorted
  // by number: a version 5 record goes from the last version 4 field straight to the base fields.
  if (version >= 6) r.str(u"%.1f");
  if (version >= 5) r.base(1, 0, 7.5f, 1);
  return r;
}

TEST(AnimMeter, RecordsOfEveryVersionLoadWhatTheyHoldAndKeepTheRestAtDefaults) {
  for (int version = 1; version <= 6; ++version) {
    SCOPED_TRACE(version);
    CAnimMeter m;
    bool whole = false;
    ASSERT_TRUE(anim_test::Load(&m, meter_record(version).bytes, &whole));
    EXPECT_TRUE(whole);
    EXPECT_EQ(m.m_dLower, -5.0);
    EXPECT_EQ(m.m_dUpper, 50.0);
    EXPECT_EQ(m.m_strTitle, CString(u"Speed"));
    EXPECT_EQ(m.m_crGrid, COLORREF(0x112233));
    EXPECT_EQ(m.m_crValue, COLORREF(0x445566));
    EXPECT_EQ(m.m_crNeedle, COLORREF(0x778899));
    EXPECT_EQ(m.m_bShowMinMax, 0);
    EXPECT_EQ(m.m_bShowValue, 1);
    EXPECT_EQ(m.m_dAngle, 30.0);
    EXPECT_EQ(m.m_crBackground, version >= 2 ? COLORREF(0xEEDDCC) : RGB(255, 255, 255));
    EXPECT_EQ(m.m_nNeedleThickness, version >= 3 ? 3 : 1);
    EXPECT_EQ(m.m_nGridThickness, version >= 3 ? 2 : 1);
    EXPECT_EQ(m.m_strLowerParam, CString(version >= 4 ? u"low" : u""));
    EXPECT_EQ(m.m_bUseParams, version >= 4 ? 1 : 0);
    EXPECT_EQ(m.m_strFormat, CString(version >= 6 ? u"%.1f" : u""));
    EXPECT_EQ(m.m_bUseRunValue, version >= 5 ? 1 : 0);
    EXPECT_EQ(m.m_fDisplayTime, version >= 5 ? 7.5f : 0.0f);
    // Written again it is the newest version, and reads back equal.
    const std::vector<uint8_t> saved = anim_test::Store(&m);
    CAnimMeter again;
    ASSERT_TRUE(anim_test::Load(&again, saved));
    // Comparing the stored bytes also covers fields not checked by name above, such as the upper
    // parameter.
    EXPECT_EQ(anim_test::Store(&again), saved);
  }
  // The 22 bytes are the characters of "low", "high" and "%.1f", 3 + 4 + 4 = 11 of two bytes each,
  // which a default Meter stores as empty strings. The sum works only while the default title
  // takes as many bytes as "Speed".
  EXPECT_EQ(anim_test::Store(&*std::make_unique<CAnimMeter>()).size(), meter_record(6).bytes.size() - 22);
}

TEST(AnimMeter, DamagedRecordsAreRefusedByTheArchive) {
  const std::vector<uint8_t> bytes = meter_record(6).bytes;
  // Every proper prefix is tried, from the empty record to one byte short. The full length is left
  // out because that one loads.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    CAnimMeter m;
    EXPECT_FALSE(anim_test::Load(&m, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)))) << cut;
  }
  // A string whose length runs past the end.
  record bad;
  bad.i32(6).f64(0).f64(1).i32(0);
  bad.bytes.insert(bad.bytes.end(), {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x7F});
  CAnimMeter m;
  EXPECT_FALSE(anim_test::Load(&m, bad.bytes));
}

TEST(AnimMeter, ValuesOutsideTheRangeWidenItAndNAShowsZero) {
  struct row {
    float value;
    double lower, upper;
    float shown;
  };
  // One Meter takes all the rows in turn, so their order matters: 25 raises the upper bound to 25,
  // -5 then lowers the lower one, and 10 finds both already wide enough.
  CAnimMeter m;
  CString name = u"x";
  const row rows[] = {{25, 0, 25, 25}, {-5, -5, 25, -5}, {10, -5, 25, 10}, {AnimNA(), -5, 25, 0}};
  for (const row& r : rows) {
    m.SetValue(r.value, &name);
    EXPECT_EQ(m.m_dLower, r.lower) << r.value;
    EXPECT_EQ(m.m_dUpper, r.upper) << r.value;
    EXPECT_EQ(m.m_fCurrent, r.shown) << r.value;
  }
  // Kept in the record.
  CAnimMeter loaded;
  ASSERT_TRUE(anim_test::Load(&loaded, anim_test::Store(&m)));
  EXPECT_EQ(loaded.m_dLower, -5.0);
  EXPECT_EQ(loaded.m_dUpper, 25.0);
  // Values that cannot widen a range leave it alone.
  for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    // Only the bounds are checked for these values. An infinite bound would leave no usable scale,
    // and NaN compares false with everything.
    m.SetValue(v, &name);
    EXPECT_EQ(m.m_dLower, -5.0);
    EXPECT_EQ(m.m_dUpper, 25.0);
  }
}

TEST(AnimMeter, WithParametersAWideningValueStoresTheParametersBounds) {
  anim_test::fake_main main;
  main.parameters = {{u"lo", 2.0f}, {u"hi", 8.0f}};
  // Declared after `main`, so it is destroyed first and the fake outlives its use.
  anim_test::scoped_main scope(&main);
  CAnimMeter m;
  m.m_bUseParams = 1;
  m.m_strLowerParam = u"lo";
  m.m_strUpperParam = u"hi";
  CString name = u"x";
  m.SetValue(1.0f, &name);  // below the parameter's lower bound
  // Only the lower bound was passed, yet the upper one is stored too: it becomes 8 from "hi" and
  // no longer the Meter's own default of 20.
  EXPECT_EQ(m.m_dLower, 1.0);
  EXPECT_EQ(m.m_dUpper, 8.0);
  m.SetValue(30.0f, &name);
  // The lower bound is 2 again, not the 1 stored a moment ago: each widening starts from the
  // parameters' bounds, so earlier widenings do not add up.
  EXPECT_EQ(m.m_dLower, 2.0);
  EXPECT_EQ(m.m_dUpper, 30.0);
}

TEST(AnimMeter, DrawsALargestSquareDialAndReportsItsSize) {
  CAnimMeter m;
  // Starting at -1 shows that GetSize really writes its zeros before the first drawing.
  int w = -1, h = -1;
  m.GetSize(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  HBITMAP picture = anim_test::DrawKind(&m, 300, 200);
  ASSERT_NE(picture, nullptr);
  DeleteObject(picture);
  m.GetSize(&w, &h);
  // The dial is square, so its side is the smaller of 300 and 200.
  EXPECT_EQ(w, 200);
  EXPECT_EQ(h, 200);
}

TEST(AnimMeter, DrawsItsNeedleAtTwoValues) {
  CAnimMeter m;
  m.m_strTitle = u"Flow";
  // 5 lies inside the default range of 0 to 20, while 150000 is far above it.
  HBITMAP picture = anim_test::DrawAtTwoValues(&m, 120, 120, 5.0f, 150000.0f);
  EXPECT_TRUE(delvo_test::matches_golden(picture, "anim_meter"));
  DeleteObject(picture);
  // Equal bounds (through parameters that agree) draw without a scale.
  CAnimMeter flat;
  flat.m_dLower = flat.m_dUpper = 3.0;
  // The value equals both bounds, so it does not widen the range and the span stays zero while
  // drawing.
  picture = anim_test::DrawAtTwoValues(&flat, 60, 60, 3.0f, 3.0f);
  EXPECT_NE(picture, nullptr);
  DeleteObject(picture);
}

TEST(AnimMeter, ItsSheetChangesTheMeterOnOkAndApplyAndNotOnCancel) {
  // The responder's mode and rules outlive a single test, so both are put back at the end.
  plat_responder_set_strict(true);
  struct row {
    const char16_t* from;
    const char16_t* to;
    std::vector<int> buttons;  // pressed in order
    INT_PTR result;
    double lower, upper;
  } rows[] = {
      {u"30", u"10", {IDOK}, IDOK, 10, 30},
      {u"30", u"10", {IDCANCEL}, IDCANCEL, 0, 20},
      {u"5", u"5", {ID_APPLY_NOW, IDCANCEL}, IDCANCEL, 4, 6},
  };
  // The rows show three rules: bounds entered the wrong way round are swapped (30 and 10 give 10
  // to 30), equal bounds are spread by one each way (5 and 5 give 4 to 6), and Cancel does not
  // take back what Apply has already stored.
  for (const row& r : rows) {
    CAnimMeter m;
    // Drops the previous row's rule, whose lambda holds a reference to that row.
    plat_responder_clear_rules();
    plat_responder_add(delvo_test::rule(PLAT_UI_PROPERTY_SHEET, {delvo_test::run([&](HWND sheet) {
                                          anim_test::SetItemText(sheet, IDC_METER_FROM, r.from);
                                          anim_test::SetItemText(sheet, IDC_METER_TO, r.to);
                                          for (int id : r.buttons) anim_test::Click(sheet, id);
                                        })},
                                        u"Meter Control"));
    EXPECT_EQ(m.EditProperties(nullptr), r.result);
    EXPECT_EQ(m.m_dLower, r.lower);
    EXPECT_EQ(m.m_dUpper, r.upper);
  }
  // A colour chosen on the colours page.
  CAnimMeter m;
  plat_responder_clear_rules();
  plat_ui_action pick = delvo_test::act(plat_ui_action::pick_colour);
  pick.value = RGB(1, 2, 3);
  // Both rules must be in place before EditProperties: the click on the colour button inside the
  // sheet's rule opens the colour dialog, which this one answers.
  plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR, {pick}));
  plat_responder_add(delvo_test::rule(PLAT_UI_PROPERTY_SHEET, {delvo_test::run([&](HWND sheet) {
                                        anim_test::ShowPage(sheet, 1);
                                        anim_test::Click(sheet, IDC_METER_NEEDLE_COLOUR);
                                        anim_test::Click(sheet, IDOK);
                                      })}));
  EXPECT_EQ(m.EditProperties(nullptr), IDOK);
  EXPECT_EQ(m.m_crNeedle, RGB(1, 2, 3));
  plat_responder_clear_rules();
  plat_responder_set_strict(false);
}

}  // namespace
