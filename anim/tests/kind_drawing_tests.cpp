// Every kind drawn in the plug-in at two values, against its golden; and
// the values and bounds a model can hand a kind (NA, infinities, negatives,
// bounds without a span) drawn without a crash and with a picture left.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "anim/kind_table.h"
#include "anim/kinds/bar.h"
#include "anim/kinds/compass.h"
#include "anim/kinds/digital_counter.h"
#include "anim/kinds/histogram.h"
#include "anim/kinds/jump_text.h"
#include "anim/kinds/meter.h"
#include "anim/kinds/meter_3d.h"
#include "anim/kinds/oscilloscope.h"
#include "anim/kinds/pie.h"
#include "anim/kinds/shaped_bar.h"
#include "anim/kinds/speedo.h"
#include "anim/kinds/triple_pics.h"
#include "anim/tests/anim_test_support.h"
#include "tests/support/golden_image.h"

namespace {

using anim_test::anim_ptr;

// Pixels of the picture that are not the grey the drawing starts from.
int painted_pixels(HBITMAP picture, int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, picture);
  int painted = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (GetPixel(dc, x, y) != RGB(200, 200, 200)) ++painted;
  SelectObject(dc, old);
  DeleteDC(dc);
  return painted;
}

CJumpText* text_entry(const char16_t* text, double lower, double upper, COLORREF back, int alignment) {
  auto* e = new CJumpText;
  e->m_strText = text;
  e->m_dMin = lower;
  e->m_dMax = upper;
  e->m_crBackground = back;
  e->m_nAlignment = alignment;
  return e;
}

struct drawing_case {
  const char16_t* kind;
  const char* golden;
  int width, height;
  float first, second;
  std::function<void(CAnimBase*)> setup;
};

const std::vector<drawing_case>& drawing_cases() {
  static const std::vector<drawing_case> cases = {
      {u"Bar", "anim_bar", 30, 60, 2.5f, 7.5f,
       [](CAnimBase* a) { static_cast<CAnimBar*>(a)->m_nOrientation = 2; }},
      {u"Multi-Coloured Bar", "anim_multi_coloured_bar", 100, 24, 10.0f, 40.0f,
       [](CAnimBase* a) {
         auto* b = static_cast<CAnimStripeBar*>(a);
         b->m_nOrientation = 3;
         b->m_nHatch = 3;
         b->m_strHatch = u"Crosshatch at 45 degrees";
       }},
      {u"Speedo", "anim_speedo", 90, 90, 50.0f, 150.0f, nullptr},
      {u"3D Meter", "anim_3d_meter", 110, 110, 2.5f, 7.5f, nullptr},
      {u"Compass", "anim_compass", 150, 40, 0.0f, 100.0f, nullptr},
      {u"Digital Counter", "anim_digital_counter", 104, 34, 42.0f, -5.0f, nullptr},
      {u"Histogram", "anim_histogram", 60, 50, 30.0f, 80.0f, nullptr},
      {u"Oscilloscope", "anim_oscilloscope", 120, 80, 50.0f, -50.0f, nullptr},
      {u"Pie", "anim_pie", 70, 70, 3.0f, 8.0f, nullptr},
      {u"Graphic Triple Trigger", "anim_graphic_triple_trigger", 30, 58, 5.0f, 25.0f,
       [](CAnimBase* a) {
         auto* p = static_cast<CAnimPics*>(a);
         p->m_nPicture = 407;  // the small traffic light
         for (int i = 0; i < 3; ++i) {
           p->m_ranges[size_t(i)].m_dMin = 10.0 * i;
           p->m_ranges[size_t(i)].m_dMax = 10.0 * i + 9;
         }
       }},
      {u"Text", "anim_text", 90, 40, 5.0f, 15.0f,
       [](CAnimBase* a) {
         auto* t = static_cast<CAnimJumpText*>(a);
         t->m_entries.Add(text_entry(u"Low", 0, 10, RGB(220, 240, 255), 1));
         t->m_entries.Add(text_entry(u"High\nand rising", 10, 20, RGB(255, 220, 200), 6));
       }},
  };
  return cases;
}

TEST(AnimKindDrawing, EveryKindAtTwoValuesEqualsItsGolden) {
  for (const drawing_case& c : drawing_cases()) {
    SCOPED_TRACE(c.golden);
    anim_ptr a(CreateAnimationByName(c.kind));
    ASSERT_NE(a, nullptr);
    if (c.setup) c.setup(a.get());
    HBITMAP picture = anim_test::DrawAtTwoValues(a.get(), c.width, c.height, c.first, c.second);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(delvo_test::matches_golden(picture, c.golden));
    DeleteObject(picture);
  }
}

// Bounds of no span, as parameters of equal value or a page can give them.
void equal_bounds(CAnimBase* a) {
  if (auto* m = dynamic_cast<CAnimMeter*>(a)) m->m_dLower = m->m_dUpper = 3;
  if (auto* b = dynamic_cast<CAnimBar*>(a)) b->m_fValue1 = b->m_fValue2 = 3;
  if (auto* s = dynamic_cast<CAnimStripeBar*>(a))
    for (double& bound : s->m_dBounds) bound = 3;
  if (auto* s = dynamic_cast<CAnimSpeedo*>(a)) s->m_dLower = s->m_dUpper = 3;
  if (auto* m = dynamic_cast<C3DMeterCtrl*>(a)) m->m_dLower = m->m_dUpper = 3;
  if (auto* c = dynamic_cast<CCompass*>(a)) c->m_nDegreesInView = 0;
  if (auto* h = dynamic_cast<CHistogramCtrl*>(a)) h->m_nLower = h->m_nUpper = 3;
  if (auto* o = dynamic_cast<COScopeCtrl*>(a)) o->m_dLower = o->m_dUpper = 3;
  if (auto* p = dynamic_cast<CAnimPie*>(a)) p->m_nMin = p->m_nMax = 3;
  if (auto* s = dynamic_cast<CSuperProgressCtrl*>(a)) s->m_nMin = s->m_nMax = 3;
  if (auto* p = dynamic_cast<CAnimPics*>(a))
    for (auto& r : p->m_ranges) r.m_dMin = r.m_dMax = 3;
  // Two entries: the one shown before any range holds the value is the second.
  if (auto* t = dynamic_cast<CAnimJumpText*>(a))
    for (const char16_t* text : {u"Three", u"Still three"}) t->m_entries.Add(text_entry(text, 3, 3, RGB(255, 255, 255), 0));
}

TEST(AnimKindDrawing, AwkwardValuesAndBoundsWithoutASpanDrawWithoutACrash) {
  const float inf = std::numeric_limits<float>::infinity();
  const float awkward[] = {AnimNA(), inf, -inf, std::numeric_limits<float>::quiet_NaN(), -5.0f, 0.0f, 3.0f, 1e30f,
                           -1e30f, 2.5e9f};
  int count = 0;
  const anim_kind* kinds = AnimKinds(&count);
  for (int k = 0; k < count; ++k) {
    for (bool flat : {false, true}) {
      SCOPED_TRACE(CString(kinds[k].name).ToUtf8() + (flat ? " without a span" : ""));
      anim_ptr a(kinds[k].make());
      if (flat) equal_bounds(a.get());
      CString name = u"x";
      for (float v : awkward) {
        a->SetValue(v, &name);
        HBITMAP picture = anim_test::DrawKind(a.get(), 60, 50);
        ASSERT_NE(picture, nullptr) << v;
        // Only a shaped bar without its picture draws nothing at all.
        if (CString(kinds[k].name) != u"Custom Shaped Bar") {
          EXPECT_GT(painted_pixels(picture, 60, 50), 0) << v;
        }
        DeleteObject(picture);
      }
      // Written and read again, whatever the values did to the bounds.
      anim_ptr again(kinds[k].make());
      EXPECT_TRUE(anim_test::Load(again.get(), anim_test::Store(a.get())));
    }
  }
}

// Bounds without a span draw the empty state: no needle sweep, no bar, no
// slice, a trace on the bottom line.
TEST(AnimKindDrawing, BoundsWithoutASpanDrawTheEmptyState) {
  CAnimBar bar;
  bar.m_fValue1 = bar.m_fValue2 = 3;
  EXPECT_EQ(CAnimBar::BarRect(0, 40, 40, 3, 3, 3).bottom, 0);
  CAnimPie pie;
  pie.m_nMin = pie.m_nMax = 3;
  CString name = u"x";
  pie.SetValue(3, &name);
  EXPECT_EQ(pie.Percentage(), 0);
  CHistogramCtrl histogram;
  histogram.SetRange(3, 3);
  histogram.SetValue(3, &name);
  EXPECT_EQ(histogram.BarHeight(50), 0);
}

}  // namespace
