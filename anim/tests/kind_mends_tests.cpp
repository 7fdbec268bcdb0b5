// Behaviour the kinds keep where the first description lost data or drew
// plainly wrong results: the counter's overflow and sign, signed histogram
// values, bar bounds from parameters neither truncated nor stored, the
// oscilloscope's scale following its bounds, and a shaped bar's picture
// never hiding behind an older one of the same name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "anim/kinds/bar.h"
#include "anim/kinds/digital_counter.h"
#include "anim/kinds/histogram.h"
#include "anim/kinds/oscilloscope.h"
#include "anim/kinds/shaped_bar.h"
#include "anim/tests/anim_test_support.h"
#include "platform/text/unicode.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int BLANK = 10, MINUS = 11;

TEST(AnimKindMends, TheCounterMarksOverflowAndKeepsTheSign) {
  struct row {
    int digits, padding;
    float value;
    std::vector<int> cells;
  } rows[] = {
      {4, 0, 42, {BLANK, BLANK, 4, 2}},
      {4, 1, 42, {0, 0, 4, 2}},
      {4, 0, -5, {BLANK, BLANK, MINUS, 5}},
      {4, 1, -5, {BLANK, BLANK, MINUS, 5}},
      {4, 0, 7.9f, {BLANK, BLANK, BLANK, 7}},
      {4, 0, -7.9f, {BLANK, BLANK, MINUS, 7}},
      {4, 0, 9999, {9, 9, 9, 9}},
      // More digits than cells (a minus sign counts): no low digits passed
      // off as the value.
      {4, 0, 12345, {MINUS, MINUS, MINUS, MINUS}},
      {4, 1, -999, {MINUS, 9, 9, 9}},
      {4, 1, -9999, {MINUS, MINUS, MINUS, MINUS}},
      {4, 0, AnimNA(), {BLANK, BLANK, BLANK, 0}},
  };
  for (const row& r : rows) {
    CDigitST counter;
    counter.m_nDigits = r.digits;
    counter.m_bZeroPadding = r.padding;
    CString name = u"x";
    counter.SetValue(r.value, &name);
    EXPECT_EQ(counter.Cells(), r.cells) << r.value << " padding " << r.padding;
  }
}

TEST(AnimKindMends, HistogramValuesAndBoundsKeepTheirSigns) {
  struct row {
    int lower, upper;
    float value;
    int height;  // of a bar in a drawing 80 high
  } rows[] = {
      {0, 100, 50, 40},  {0, 100, 150, 80}, {0, 100, 3.7f, 2},    {0, 100, -5, 0},
      {-10, 10, -5, 20}, {-10, 10, 0, 40},  {-10, 10, -20, 0},    {0, 100, AnimNA(), 0},
  };
  for (const row& r : rows) {
    CHistogramCtrl h;
    h.SetRange(r.lower, r.upper);
    CString name = u"x";
    h.SetValue(r.value, &name);
    EXPECT_EQ(h.BarHeight(80), r.height) << r.lower << ".." << r.upper << " value " << r.value;
  }
}

TEST(AnimKindMends, ABarsParameterBoundsAreUsedWholeAndNotStored) {
  anim_test::fake_main main;
  main.parameters = {{u"lo", 2.7f}, {u"hi", 9.9f}};
  anim_test::scoped_main scope(&main);
  struct row {
    float value, shown;
  } rows[] = {{1, 2.7f}, {5, 5}, {9.95f, 9.9f}, {20, 9.9f}};
  for (const row& r : rows) {
    CAnimBar bar;
    bar.m_bUseParams = 1;
    bar.m_strMinParam = u"lo";
    bar.m_strMaxParam = u"hi";
    CString name = u"x";
    bar.SetValue(r.value, &name);
    EXPECT_FLOAT_EQ(bar.m_fCurrent, r.shown) << r.value;
    // The stored bounds stay the bar's own (the fallbacks).
    EXPECT_EQ(bar.m_fValue1, 0.0f);
    EXPECT_EQ(bar.m_fValue2, 10.0f);
    float lower = 0, upper = 0;
    bar.Bounds(&lower, &upper);
    EXPECT_FLOAT_EQ(lower, 2.7f);
    EXPECT_FLOAT_EQ(upper, 9.9f);
  }
}

TEST(AnimKindMends, TheOscilloscopesScaleFollowsBoundsFromParameters) {
  anim_test::fake_main main;
  main.parameters = {{u"lo", -50.0f}, {u"hi", 50.0f}};
  anim_test::scoped_main scope(&main);
  COScopeCtrl scope_kind;
  HBITMAP picture = anim_test::DrawKind(&scope_kind, 160, 100);
  ASSERT_NE(picture, nullptr);
  DeleteObject(picture);
  const CRect plot = scope_kind.m_rcPlot;
  ASSERT_GT(plot.Height(), 0);
  EXPECT_EQ(scope_kind.PlotY(100), plot.bottom - plot.Height());
  scope_kind.m_bUseParams = 1;
  scope_kind.m_strLowerParam = u"lo";
  scope_kind.m_strUpperParam = u"hi";
  CString name = u"x";
  scope_kind.SetValue(0, &name);
  // The parameters' bounds: 50 is the top now, -50 the bottom.
  EXPECT_EQ(scope_kind.PlotY(50), plot.bottom - plot.Height());
  EXPECT_EQ(scope_kind.PlotY(-50), plot.bottom);
}

// "Select" on the shaped bar's page copies the chosen picture into the
// project's images folder; a different picture of the same name already
// there is kept, and the chosen one gets a free name.
TEST(AnimKindMends, ASelectedPictureNeverHidesBehindAnOlderOneOfItsName) {
  delvo_test::temp_dir dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.file("images"));
  fs::create_directories(dir.file("chosen"));
  dir.write("chosen/shape.bmp", "BM the chosen picture");
  dir.write("chosen/shape.png", "not a bitmap");
  const std::u16string images = plat_utf8_to_utf16(dir.file("images/"));
  anim_test::fake_main main;
  main.other = [&](int code, intptr_t sub, void* data) {
    if (code != 104 || sub != 10) return -1;
    *static_cast<CString*>(data) = images.c_str();
    return 1;
  };
  anim_test::scoped_main scope(&main);
  struct row {
    const char* already;  // the images folder's shape.bmp before, or null
    const char* chosen;
    const char16_t* name;
    const char* copied;  // the file the chosen picture is copied to, or null
  } rows[] = {
      {nullptr, "chosen/shape.bmp", u"shape.bmp", "images/shape.bmp"},
      {"BM another picture", "chosen/shape.bmp", u"shape_1.bmp", "images/shape_1.bmp"},
      {"BM the chosen picture", "chosen/shape.bmp", u"shape.bmp", "images/shape.bmp"},
      {nullptr, "chosen/shape.png", u"No File Selected", nullptr},
  };
  plat_responder_set_strict(true);
  for (const row& r : rows) {
    SCOPED_TRACE(r.chosen);
    fs::remove_all(dir.file("images"));
    fs::create_directories(dir.file("images"));
    if (r.already) dir.write("images/shape.bmp", r.already);
    plat_responder_clear_rules();
    plat_responder_clear_log();
    plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, IDOK)}));
    plat_responder_add(delvo_test::rule(
        PLAT_UI_FILE_OPEN, {delvo_test::act(plat_ui_action::pick_path, 0, plat_utf8_to_utf16(dir.file(r.chosen)))}));
    plat_responder_add(delvo_test::rule(PLAT_UI_PROPERTY_SHEET, {delvo_test::run([&](HWND sheet) {
                                          anim_test::ShowPage(sheet, 1);
                                          anim_test::Click(sheet, 2131);  // "Select"
                                          anim_test::Click(sheet, IDOK);
                                        })}));
    CSuperProgressCtrl bar;
    EXPECT_EQ(bar.EditProperties(nullptr), IDOK);
    EXPECT_EQ(bar.m_strPictureName, CString(r.name));
    if (r.copied) {
      EXPECT_EQ(bar.m_strPicturePath, CString(plat_utf8_to_utf16(dir.file(r.copied)).c_str()));
      EXPECT_EQ(dir.read(r.copied), "BM the chosen picture");
    } else {
      EXPECT_TRUE(bar.m_strPicturePath.IsEmpty());
      bool told = false;
      for (const plat_ui_event& e : plat_responder_log())
        if (e.kind == PLAT_UI_MESSAGE_BOX && e.caption == u"Try Again") told = true;
      EXPECT_TRUE(told);
    }
    // The older picture of that name stays as it was.
    if (r.already) {
      EXPECT_EQ(dir.read("images/shape.bmp"), r.already);
    }
  }
  plat_responder_clear_rules();
  plat_responder_set_strict(false);
}

}  // namespace
