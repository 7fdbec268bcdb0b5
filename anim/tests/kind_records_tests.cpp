// The records of every kind but the Meter (which has its own tests): each
// version a kind ever wrote, built here byte by byte, reads what it holds
// and leaves the rest at the kind's defaults; the newest form written again
// is the same bytes; a copy writes what its source writes; and a record cut
// anywhere is refused by the archive.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "anim/kind_table.h"
#include "anim/kinds/bar.h"
#include "anim/kinds/compass.h"
#include "anim/kinds/digital_counter.h"
#include "anim/kinds/histogram.h"
#include "anim/kinds/jump_text.h"
#include "anim/kinds/meter_3d.h"
#include "anim/kinds/oscilloscope.h"
#include "anim/kinds/pie.h"
#include "anim/kinds/shaped_bar.h"
#include "anim/kinds/speedo.h"
#include "anim/kinds/triple_pics.h"
#include "anim/tests/anim_test_support.h"

namespace {

using anim_test::record;

using anim_test::anim_ptr;

// The cast gives null when a kind's name made an object of another class, and the expectation then
// reports it under the caller's trace of kind and version.
template <class T>
T& as(CAnimBase* a) {
  T* kind = dynamic_cast<T*>(a);
  EXPECT_NE(kind, nullptr);
  return *kind;
}

// The base record every kind ends with once its version carries one, and
// what a kind that read none keeps.
constexpr int32_t BASE_USE = 1, BASE_FROM_ENGINE = 0, BASE_CHOICE = 1;
// These values differ from the usual defaults (use 0, from engine 1, time 0, choice 2), so a base
// record that was skipped cannot pass for one that was read. 7.5 is exact in binary, which allows
// the plain equality check after a round trip.
constexpr float BASE_TIME = 7.5f;

// `read` tells whether the version under test carries a base record. If it does, the BASE_ values
// are expected; if not, the defaults, which a kind with its own starting values passes in as the
// last two arguments.
void expect_base(const CAnimBase& a, bool read, int default_choice = 2, int default_from_engine = 1) {
  EXPECT_EQ(a.m_bUseRunValue, read ? BASE_USE : 0);
  EXPECT_EQ(a.m_bTimeFromEngine, read ? BASE_FROM_ENGINE : default_from_engine);
  EXPECT_EQ(a.m_fDisplayTime, read ? BASE_TIME : 0.0f);
  EXPECT_EQ(a.m_nTimeChoice, read ? BASE_CHOICE : default_choice);
}

// Appends to the record it is given and returns that same record. In the builders it has to be the
// last call, since the base record closes the kind's bytes.
record& with_base(record& r) { return r.base(BASE_USE, BASE_FROM_ENGINE, BASE_TIME, BASE_CHOICE); }

// One font description in its stored form.
record& font(record& r, const std::u16string& face) {
  // Five int32 fields: height -17, then width, escapement and orientation at 0, and weight 700.
  // With the eight byte fields below, that makes 28 bytes before the face name.
  r.i32(-17).i32(0).i32(0).i32(0).i32(700);
  r.u8(1).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0x22);
  return r.str(face);
}

// One kind: the versions it has written, a record of each built by hand
// with every field off its default, and what a loaded object must hold.
struct kind_case {
  // The name given to CreateAnimationByName, so each case also depends on the kind's entry in the
  // factory.
  const char16_t* kind;
  std::vector<int> versions;  // the newest last: written again, the same bytes
  // Returns a complete record that begins with its version number. The tests pass in entries of
  // `versions` as they stand, so a case may pack more than one number into an entry, as Text does.
  std::function<record(int version)> build;
  // Receives the same number as `build`, and so can expect a default for each field that this
  // version does not hold.
  std::function<void(CAnimBase*, int version)> check;
};

// Makes a fresh list on each call. Text has to stay the last case, because the damage test takes
// it with back().
std::vector<kind_case> kind_cases() {
  std::vector<kind_case> cases;

  cases.push_back({u"Bar", {1, 2, 3},
                   [](int v) {
                     // The three colours share no byte value, so two colours read in the wrong
                     // order, or a colour read with its bytes swapped, would show up in the check.
                     record r;
                     r.i32(v).i32(2).f32(-4).f32(40).i32(0x010203).i32(0x040506).i32(0x070809);
                     r.str(u"Vertical hatch").i32(6);
                     // Later versions only append: version 2 adds the flag and the two names,
                     // version 3 the base record. Version 1 therefore ends right after the hatch
                     // number.
                     if (v > 1) r.i32(1).str(u"lo").str(u"hi");
                     if (v > 2) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& b = as<CAnimBar>(a);
                     EXPECT_EQ(b.m_nOrientation, 2);
                     EXPECT_EQ(b.m_fValue1, -4.0f);
                     EXPECT_EQ(b.m_fValue2, 40.0f);
                     EXPECT_EQ(b.m_crBack, COLORREF(0x010203));
                     EXPECT_EQ(b.m_crPattern, COLORREF(0x040506));
                     EXPECT_EQ(b.m_crBar, COLORREF(0x070809));
                     EXPECT_EQ(b.m_strHatch, CString(u"Vertical hatch"));
                     EXPECT_EQ(b.m_nHatch, 6);
                     EXPECT_EQ(b.m_bUseParams, v > 1 ? 1 : 0);
                     // The second of the two names is checked, which also proves that the first
                     // one was read with its right length.
                     EXPECT_EQ(b.m_strMaxParam, CString(v > 1 ? u"hi" : u""));
                     expect_base(b, v > 2);
                   }});

  cases.push_back({u"Multi-Coloured Bar", {1, 2, 3},
                   [](int v) {
                     record r;
                     r.i32(v).i32(3).f32(1).f32(60).i32(0x111111);
                     r.i32(0x210000).i32(0x220000).i32(0x230000);  // patterns low, middle, high
                     r.i32(0x310000).i32(0x320000).i32(0x330000);  // bars
                     r.str(u"Horizontal hatch").i32(5);
                     // Six doubles take 48 bytes. The check looks at the first and the last, so a
                     // bound dropped or read twice shifts the last one and is noticed.
                     for (double b : {-10.0, 5.0, 5.0, 20.0, 25.0, 90.0}) r.f64(b);
                     if (v > 1) {
                       r.i32(1);
                       // Each name is different, and the check reads the sixth, so the names must
                       // land in m_strParams in the order they are written.
                       for (const char16_t* p : {u"p1", u"p2", u"p3", u"p4", u"p5", u"p6"}) r.str(p);
                     }
                     if (v >= 3) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& b = as<CAnimStripeBar>(a);
                     EXPECT_EQ(b.m_nOrientation, 3);
                     EXPECT_EQ(b.m_fValue2, 60.0f);
                     EXPECT_EQ(b.m_crBack, COLORREF(0x111111));
                     EXPECT_EQ(b.m_crPatterns[2], COLORREF(0x230000));
                     EXPECT_EQ(b.m_crBars[0], COLORREF(0x310000));
                     EXPECT_EQ(b.m_crBars[2], COLORREF(0x330000));
                     EXPECT_EQ(b.m_nHatch, 5);
                     EXPECT_EQ(b.m_dBounds[0], -10.0);
                     EXPECT_EQ(b.m_dBounds[5], 90.0);
                     EXPECT_EQ(b.m_bUseParams, v > 1 ? 1 : 0);
                     EXPECT_EQ(b.m_strParams[5], CString(v > 1 ? u"p6" : u""));
                     expect_base(b, v >= 3);
                   }});

  cases.push_back({u"Speedo", {1, 2, 3, 4, 5},
                   [](int v) {
                     record r;
                     // Growth by version, in bytes: version 1 takes 4 + 16 + 16 = 36; the
                     // background makes 40, the two thicknesses 48, the flag with "lo" and "hi"
                     // 68, and the base record 88. A two-letter string takes 8 bytes: 4 for marker
                     // and length, 4 for its text.
                     r.i32(v).f64(-10).f64(90).i32(0x0000AA).i32(0x00BB00).i32(0xCC0000).i32(0);
                     if (v >= 2) r.i32(0x123456);
                     if (v >= 3) r.i32(3).i32(2);
                     if (v >= 4) r.i32(1).str(u"lo").str(u"hi");
                     if (v >= 5) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& s = as<CAnimSpeedo>(a);
                     EXPECT_EQ(s.m_dLower, -10.0);
                     EXPECT_EQ(s.m_dUpper, 90.0);
                     EXPECT_EQ(s.m_crValue, COLORREF(0x0000AA));
                     EXPECT_EQ(s.m_crNeedle, COLORREF(0x00BB00));
                     EXPECT_EQ(s.m_crGauge, COLORREF(0xCC0000));
                     // The record holds 0 here, so the value must come from the bytes: a loader
                     // that skipped the field would leave the next ones shifted too.
                     EXPECT_EQ(s.m_bShowValue, 0);
                     // A version 1 record has no background, and the object keeps the white it was
                     // made with.
                     EXPECT_EQ(s.m_crBackground, v >= 2 ? COLORREF(0x123456) : RGB(255, 255, 255));
                     EXPECT_EQ(s.m_nNeedleThickness, v >= 3 ? 3 : 1);
                     EXPECT_EQ(s.m_nGridThickness, v >= 3 ? 2 : 1);
                     EXPECT_EQ(s.m_bUseParams, v >= 4 ? 1 : 0);
                     EXPECT_EQ(s.m_strLowerParam, CString(v >= 4 ? u"lo" : u""));
                     expect_base(s, v >= 5);
                   }});

  cases.push_back({u"3D Meter", {1, 2, 3, 4},
                   [](int v) {
                     record r;
                     // The upper bound comes before the lower one in this kind: 80, then -20, then
                     // the current value 33. Speedo stores its bounds the other way round.
                     r.i32(v).f64(80).f64(-20).f64(33).i32(1).i32(3).str(u"Flow");
                     for (int32_t c : {0x000001, 0x000002, 0x000003, 0x000004, 0x000005, 0x000006, 0x000007}) r.i32(c);
                     if (v >= 2) r.i32(0).i32(0);
                     // Here the flag follows the two names, while Bar, Speedo and others put it in
                     // front. The loader must keep to this order, or it would take the string
                     // marker for a flag.
                     if (v >= 3) r.str(u"lo").str(u"hi").i32(1);
                     if (v >= 4) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& m = as<C3DMeterCtrl>(a);
                     EXPECT_EQ(m.m_dUpper, 80.0);
                     EXPECT_EQ(m.m_dLower, -20.0);
                     EXPECT_EQ(m.m_dCurrent, 33.0);
                     // The record holds the value once, as a double. Loading must also set this
                     // float, so that both members agree.
                     EXPECT_EQ(m.m_fValue4, 33.0f);
                     EXPECT_EQ(m.m_nScaleDecimals, 1);
                     EXPECT_EQ(m.m_nValueDecimals, 3);
                     EXPECT_EQ(m.m_strTitle, CString(u"Flow"));
                     // Face, background, shadow, highlight, text, needle, gauge.
                     EXPECT_EQ(m.m_crFace, COLORREF(1));
                     EXPECT_EQ(m.m_crBackground, COLORREF(2));
                     EXPECT_EQ(m.m_crShadow, COLORREF(3));
                     EXPECT_EQ(m.m_crHighlight, COLORREF(4));
                     EXPECT_EQ(m.m_crText, COLORREF(5));
                     EXPECT_EQ(m.m_crNeedle, COLORREF(6));
                     EXPECT_EQ(m.m_crGauge, COLORREF(7));
                     // Version 1 has neither switch, and both then stay on. The stored 0 differs
                     // from that default, so the check tells a value read from one left alone.
                     EXPECT_EQ(m.m_bShowMinMax, v >= 2 ? 0 : 1);
                     EXPECT_EQ(m.m_bShowValue, v >= 2 ? 0 : 1);
                     EXPECT_EQ(m.m_strUpperParam, CString(v >= 3 ? u"hi" : u""));
                     EXPECT_EQ(m.m_bUseParams, v >= 3 ? 1 : 0);
                     expect_base(m, v >= 4);
                   }});

  cases.push_back({u"Compass", {1, 2, 3},
                   [](int v) {
                     record r;
                     // The tick position is the only 16-bit field here. Reading four bytes for it
                     // would shift everything after it: the version 1 record is 4 + 4 + 2 + 4 + 12
                     // + 4 = 30 bytes long.
                     r.i32(v).f32(123).i16(2).i32(45).i32(0x0A0B0C).i32(0x0D0E0F).i32(0x101010).i32(0);
                     // The name stands before its flag, as in the 3D Meter's record.
                     if (v >= 2) r.str(u"view").i32(1);
                     if (v >= 3) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& c = as<CCompass>(a);
                     EXPECT_EQ(c.m_fHeading, 123.0f);
                     EXPECT_EQ(c.m_nTickPosition, 2);
                     EXPECT_EQ(c.m_nDegreesInView, 45);
                     EXPECT_EQ(c.m_crBackground, COLORREF(0x0A0B0C));
                     EXPECT_EQ(c.m_crValueLine, COLORREF(0x0D0E0F));
                     EXPECT_EQ(c.m_crReserved, COLORREF(0x101010));
                     EXPECT_EQ(c.m_bLetters, 0);
                     EXPECT_EQ(c.m_strParam, CString(v >= 2 ? u"view" : u""));
                     EXPECT_EQ(c.m_bUseParam, v >= 2 ? 1 : 0);
                     expect_base(c, v >= 3);
                   }});

  // Version 3 held no padding; version 4 (what is written now) holds it
  // again beside the base record.
  cases.push_back({u"Digital Counter", {1, 2, 3, 4},
                   [](int v) {
                     record r;
                     r.i32(v).i32(6).i32(416);
                     // A newer record is not always a superset of an older one. Version 2 takes 16
                     // bytes with the padding flag; version 3 drops the flag and adds the base
                     // record, 32 bytes; version 4 has both, 36 bytes.
                     if (v == 2 || v >= 4) r.i32(1);
                     if (v >= 3) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& d = as<CDigitST>(a);
                     EXPECT_EQ(d.m_nDigits, 6);
                     EXPECT_EQ(d.m_nStyle, 416);
                     // Version 3 lies between two versions that do hold the flag, so a plain "from
                     // version 2 on" test in the loader would misread it.
                     EXPECT_EQ(d.m_bZeroPadding, v == 2 || v >= 4 ? 1 : 0);
                     // The strip of "Small Style 1" is loaded: 13 x 17 cells.
                     int w = 0, h = 0;
                     d.GetSize(&w, &h);
                     // Six digits of 13 pixels make 78, so the size follows the digit count that
                     // was loaded.
                     EXPECT_EQ(w, 6 * 13);
                     EXPECT_EQ(h, 17);
                     expect_base(d, v >= 3);
                   }});

  cases.push_back({u"Histogram", {1, 2, 3},
                   [](int v) {
                     record r;
                     // The negative lower bound checks that the range is read as signed numbers.
                     r.i32(v).i32(0x050505).i32(0x060606).i32(0x070707).i32(-5).i32(500).i32(0);
                     if (v > 1) r.i32(1).str(u"lo").str(u"hi");
                     if (v > 2) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& h = as<CHistogramCtrl>(a);
                     EXPECT_EQ(h.m_crBackground, COLORREF(0x050505));
                     EXPECT_EQ(h.m_crBar, COLORREF(0x060606));
                     EXPECT_EQ(h.m_crGrid, COLORREF(0x070707));
                     EXPECT_EQ(h.m_nLower, -5);
                     EXPECT_EQ(h.m_nUpper, 500);
                     EXPECT_EQ(h.m_bShowGrid, 0);
                     EXPECT_EQ(h.m_bUseParams, v > 1 ? 1 : 0);
                     EXPECT_EQ(h.m_strUpperParam, CString(v > 1 ? u"hi" : u""));
                     expect_base(h, v > 2);
                   }});

  cases.push_back({u"Oscilloscope", {1, 2, 3},
                   [](int v) {
                     record r;
                     r.i32(v).str(u"Months").str(u"Litres").i32(0x080808).i32(0x090909).i32(0x0A0A0A);
                     // Two doubles between runs of int32 fields: a bound read at the wrong width
                     // would also spoil the two switches and the 7 behind it.
                     r.f64(-5).f64(5).i32(0).i32(0).i32(7);
                     if (v > 1) r.i32(1).str(u"lo").str(u"hi");
                     if (v > 2) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& o = as<COScopeCtrl>(a);
                     EXPECT_EQ(o.m_strXText, CString(u"Months"));
                     EXPECT_EQ(o.m_strYText, CString(u"Litres"));
                     EXPECT_EQ(o.m_crBackground, COLORREF(0x080808));
                     EXPECT_EQ(o.m_crGrid, COLORREF(0x090909));
                     EXPECT_EQ(o.m_crPlot, COLORREF(0x0A0A0A));
                     EXPECT_EQ(o.m_dLower, -5.0);
                     EXPECT_EQ(o.m_dUpper, 5.0);
                     EXPECT_EQ(o.m_bShowGrid, 0);
                     EXPECT_EQ(o.m_bShowText, 0);
                     // Loaded and kept although it is only a spare: the test of the newest form
                     // expects the same bytes back, so Serialize has to write this 7 again.
                     EXPECT_EQ(o.m_nSpare, 7);
                     EXPECT_EQ(o.m_bUseParams, v > 1 ? 1 : 0);
                     EXPECT_EQ(o.m_strLowerParam, CString(v > 1 ? u"lo" : u""));
                     expect_base(o, v > 2);
                   }});

  cases.push_back({u"Pie", {1, 2, 3},
                   [](int v) {
                     record r;
                     // The current value 4 is part of the record and comes before the bounds, so a
                     // loaded Pie holds a value before SetValue is called.
                     r.i32(v).i32(4).i32(-10).i32(90).i32(0).i32(2);
                     r.i32(0x0B0B0B).i32(0x0C0C0C).i32(0x0D0D0D).i32(0x0E0E0E);
                     if (v > 1) r.i32(1).str(u"lo").str(u"hi");
                     if (v > 2) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& p = as<CAnimPie>(a);
                     EXPECT_EQ(p.m_nCurrent, 4);
                     EXPECT_EQ(p.m_nMin, -10);
                     EXPECT_EQ(p.m_nMax, 90);
                     EXPECT_EQ(p.m_nSpare, 0);
                     EXPECT_EQ(p.m_nTextMode, 2);
                     // Text, background, pie, outline.
                     EXPECT_EQ(p.m_crText, COLORREF(0x0B0B0B));
                     EXPECT_EQ(p.m_crBackground, COLORREF(0x0C0C0C));
                     EXPECT_EQ(p.m_crPie, COLORREF(0x0D0D0D));
                     EXPECT_EQ(p.m_crOutline, COLORREF(0x0E0E0E));
                     EXPECT_EQ(p.m_bUseParams, v > 1 ? 1 : 0);
                     EXPECT_EQ(p.m_strMinParam, CString(v > 1 ? u"lo" : u""));
                     expect_base(p, v > 2);
                   }});

  cases.push_back({u"Custom Shaped Bar", {1, 2, 3},
                   [](int v) {
                     record r;
                     r.i32(v).i32(-50).i32(500).i32(0x0F0F0F).i32(0x101112).i32(0x131415).str(u"shape.bmp");
                     // After the picture name come the colour of the part not filled, the gradient
                     // switch, the fill style and the emboss switch. The name's length varies, so
                     // these four have no fixed offset.
                     r.i32(0x161718).i32(1).i32(7).i32(0);
                     if (v > 1) r.i32(1).str(u"lo").str(u"hi");
                     if (v > 2) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& s = as<CSuperProgressCtrl>(a);
                     EXPECT_EQ(s.m_nMin, -50);
                     EXPECT_EQ(s.m_nMax, 500);
                     EXPECT_EQ(s.m_crBackground, COLORREF(0x0F0F0F));
                     EXPECT_EQ(s.m_crStart, COLORREF(0x101112));
                     EXPECT_EQ(s.m_crEnd, COLORREF(0x131415));
                     EXPECT_EQ(s.m_strPictureName, CString(u"shape.bmp"));
                     // The name alone: the main library finds it in the project's folders.
                     EXPECT_EQ(s.m_strPicturePath, CString(u"shape.bmp"));
                     EXPECT_EQ(s.m_crNotFilled, COLORREF(0x161718));
                     EXPECT_EQ(s.m_bUseGradient, 1);
                     EXPECT_EQ(s.m_nFillStyle, 7);
                     EXPECT_EQ(s.m_bEmboss, 0);
                     // The record has no field for this flag. It must be 1 after loading, whatever
                     // the version.
                     EXPECT_EQ(s.m_bRebuild, 1);
                     EXPECT_EQ(s.m_bUseParams, v > 1 ? 1 : 0);
                     EXPECT_EQ(s.m_strMaxParam, CString(v > 1 ? u"hi" : u""));
                     expect_base(s, v > 2);
                   }});

  // Up to version 5 four minimums then four maximums; from 6 a counted
  // list of ranges (their parameter names from 7); picture names of three
  // ranges only in versions 4 and 5; the base record from 10.
  cases.push_back({u"Graphic Triple Trigger", {1, 2, 3, 4, 5, 6, 7, 9, 10, 11},
                   [](int v) {
                     record r;
                     r.i32(v).i32(409);
                     // The two layouts also differ in order. The old one groups all minimums
                     // before all maximums, 8 doubles or 64 bytes; the new one keeps the minimum
                     // and maximum of a range together and puts a count in front.
                     if (v > 5) {
                       // Three ranges up to version 10, four in version 11, so the loader has to
                       // go by the stored count.
                       const int n = v == 11 ? 4 : 3;
                       r.i32(n);
                       for (int i = 0; i < n; ++i) {
                         // For i = 1 this writes 10, 15 and "pic2.bmp", and from version 7 also
                         // "min2" and "max". The check finds the same numbers in range 1 for both
                         // layouts.
                         r.f64(10.0 * i).f64(10.0 * i + 5).str(u"pic" + std::u16string(1, char16_t(u'1' + i)) + u".bmp");
                         if (v > 6) r.str(u"min" + std::u16string(1, char16_t(u'1' + i))).str(u"max");
                       }
                     } else {
                       for (int i = 0; i < 4; ++i) r.f64(10.0 * i);
                       for (int i = 0; i < 4; ++i) r.f64(10.0 * i + 5);
                     }
                     // The flag sits directly behind the ranges whose parameter names it concerns.
                     // Versions 7 and 9 are built alike apart from the version number.
                     if (v >= 7) r.i32(1);
                     if (v > 1) r.i32(408);
                     if (v > 2) r.i32(9);
                     if (v == 4 || v == 5)
                       for (const char16_t* p : {u"pic1.bmp", u"pic2.bmp", u"pic3.bmp"}) r.str(p);
                     // In order: custom pictures on, transparency off, and the transparent colour.
                     // The first two are the opposite of what an older record leaves in the
                     // object.
                     if (v >= 4) r.i32(1).i32(0).i32(0x00FF00);
                     if (v > 4) r.i32(1);
                     if (v >= 10) with_base(r);
                     return r;
                   },
                   [](CAnimBase* a, int v) {
                     auto& p = as<CAnimPics>(a);
                     // The value 0 chosen after reading lies in the first range:
                     // the picture stays the first of its set.
                     EXPECT_EQ(p.m_nPicture, 409);
                     // ASSERT because the lines below index up to range 3. It leaves only this
                     // lambda; the test that called it goes on.
                     ASSERT_EQ(p.m_ranges.size(), 4u);
                     EXPECT_EQ(p.m_ranges[1].m_dMin, 10.0);
                     EXPECT_EQ(p.m_ranges[1].m_dMax, 15.0);
                     // The object has four ranges whatever the record holds. Versions 6 to 10 fill
                     // three of them and the last keeps 0; otherwise its maximum is 10 * 3 + 5 =
                     // 35.
                     const bool four = v <= 5 || v == 11;
                     EXPECT_EQ(p.m_ranges[3].m_dMax, four ? 35.0 : 0.0);
                     // The name arrives by two routes: from the separate list of three in versions
                     // 4 and 5, and from within each range after that. Both must end in the same
                     // member.
                     EXPECT_EQ(p.m_ranges[2].m_strPicture, CString(v >= 4 ? u"pic3.bmp" : u""));
                     EXPECT_EQ(p.m_ranges[3].m_strPicture, CString(v == 11 ? u"pic4.bmp" : u""));
                     EXPECT_EQ(p.m_ranges[1].m_strMinParam, CString(v > 6 ? u"min2" : u""));
                     EXPECT_EQ(p.m_bUseParams, v >= 7 ? 1 : 0);
                     EXPECT_EQ(p.m_nSpare, v > 2 ? 9 : 0);
                     EXPECT_EQ(p.m_bUseCustom, v >= 4 ? 1 : 0);
                     EXPECT_EQ(p.m_bUseTransparent, v >= 4 ? 0 : 1);
                     EXPECT_EQ(p.m_crTransparent, v >= 4 ? COLORREF(0x00FF00) : RGB(255, 255, 255));
                     EXPECT_EQ(p.m_bRefreshEachUpdate, v > 4 ? 1 : 0);
                     // Without custom pictures the choice for 0 makes the shown
                     // picture the previous one too.
                     EXPECT_EQ(p.m_nPreviousPicture, v >= 4 ? 408 : 409);
                     // This kind's own base defaults: time choice and time from engine 0.
                     expect_base(p, v >= 10, 0, 0);
                   }});

  // Entries in the class archive's object form: the first names its class,
  // the next refers to it (tag 0x8001).
  auto text_record = [](int v, int entry_version) {
    record r;
    // Nine 4-byte fields, 36 bytes: the record version, a 0, the reserved 77, the current index 1,
    // the value 12.5 and the rectangle 0, 0, 140, 30.
    r.i32(v).i32(0).i32(77).i32(1).f32(12.5f).i32(0).i32(0).i32(140).i32(30);
    r.i16(2);  // the count
    for (int i = 0; i < 2; ++i) {
      if (i == 0) {
        // FFFF announces a class not yet met in this archive. Its schema number 1 and the name's
        // length 9 follow, then the name in single-byte characters.
        r.i16(int16_t(0xFFFF)).i16(1).i16(9);
        for (char c : std::string("CJumpText")) r.u8(uint8_t(c));
      } else {
        // The high bit marks a class reference and the low bits hold the index. The archive
        // numbers classes and objects from 1 as they appear, so CJumpText is 1 and the first entry
        // itself is 2.
        r.i16(int16_t(0x8001));
      }
      // Adding i gives each entry its own colours and range: "Low" covers 0 to 10 and "High" 10 to
      // 20, so entries stored in the wrong order are noticed.
      r.i32(entry_version).i32(0x202020 + i).i32(0x303030 + i).str(i ? u"High" : u"Low").f64(10.0 * i).f64(10.0 * i + 10);
      if (entry_version > 3) font(r, u"Serif");
      // The alignments are 4 and 5. Each entry carries its own version, so these fields depend on
      // that and not on the version of the Text record around it.
      if (entry_version > 4) r.i32(4 + i);
    }
    if (v > 2) with_base(r);
    return r;
  };
  // Record versions 2 and 5, each with entries of version 3, 4 and 5.
  cases.push_back({u"Text", {23, 24, 25, 53, 54, 55},
                   [text_record](int v) { return text_record(v / 10, v % 10); },
                   [](CAnimBase* a, int v) {
                     // The case number packs two versions: 54 means a Text record of version 5
                     // whose entries have version 4. The tens decide about the base record, the
                     // units about font and alignment.
                     const int entry_version = v % 10;
                     auto& t = as<CAnimJumpText>(a);
                     EXPECT_EQ(t.m_nReserved, 77);
                     EXPECT_EQ(t.m_nCurrent, 1);
                     EXPECT_EQ(t.m_fValue, 12.5f);
                     EXPECT_EQ(t.m_rcSize.right, 140);
                     EXPECT_EQ(t.m_rcSize.bottom, 30);
                     // Checked before entry 1 is used below; with fewer entries that index would
                     // be out of range.
                     ASSERT_EQ(t.m_entries.GetSize(), 2);
                     const CJumpText& high = *t.m_entries[1];
                     EXPECT_EQ(high.m_crBackground, COLORREF(0x202021));
                     EXPECT_EQ(high.m_crText, COLORREF(0x303031));
                     EXPECT_EQ(high.m_strText, CString(u"High"));
                     EXPECT_EQ(high.m_dMin, 10.0);
                     EXPECT_EQ(high.m_dMax, 20.0);
                     // The expected font defaults come from a new entry and not from fixed
                     // numbers, so this check holds even if the default font changes.
                     const CJumpText fresh;
                     EXPECT_EQ(high.m_font.lfHeight, entry_version > 3 ? -17 : fresh.m_font.lfHeight);
                     EXPECT_EQ(high.m_font.lfWeight, entry_version > 3 ? 700 : fresh.m_font.lfWeight);
                     EXPECT_EQ(CString(high.m_font.lfFaceName), CString(entry_version > 3 ? u"Serif" : fresh.m_font.lfFaceName));
                     EXPECT_EQ(high.m_nAlignment, entry_version > 4 ? 5 : 0);
                     expect_base(t, v / 10 > 2);
                   }});
  return cases;
}

// Builds each old record, loads it into a new object, lets the case check the fields, then saves
// and loads the result once more to cover the upgrade to the newest form.
TEST(AnimKindRecords, EveryVersionReadsWhatItHoldsAndKeepsTheRestAtTheDefaults) {
  for (const kind_case& c : kind_cases()) {
    for (int version : c.versions) {
      SCOPED_TRACE(CString(c.kind).ToUtf8() + " version " + std::to_string(version));
      anim_ptr a(CreateAnimationByName(c.kind));
      ASSERT_NE(a, nullptr);
      bool whole = false;
      // Both results are needed. A loader that reads too much meets the end and the archive
      // throws, so Load returns false; one that reads too little leaves bytes over, and only
      // `whole` shows that.
      ASSERT_TRUE(anim_test::Load(a.get(), c.build(version).bytes, &whole));
      EXPECT_TRUE(whole);
      c.check(a.get(), version);
      // Written again (the newest version) and read back, it holds the same.
      const std::vector<uint8_t> saved = anim_test::Store(a.get());
      anim_ptr again(CreateAnimationByName(c.kind));
      ASSERT_TRUE(anim_test::Load(again.get(), saved));
      // Compares the second save with the first. A field lost or altered between writing and
      // reading would make the two differ, even one that the case's own check does not look at.
      EXPECT_EQ(anim_test::Store(again.get()), saved);
    }
  }
}

TEST(AnimKindRecords, TheNewestFormIsWrittenByteForByteAndACopyWritesTheSame) {
  for (const kind_case& c : kind_cases()) {
    SCOPED_TRACE(CString(c.kind).ToUtf8());
    // Relies on the newest version standing last in the list. Older forms cannot come back
    // unchanged, because Serialize writes only the newest one.
    const std::vector<uint8_t> bytes = c.build(c.versions.back()).bytes;
    anim_ptr a(CreateAnimationByName(c.kind));
    ASSERT_TRUE(anim_test::Load(a.get(), bytes));
    // The expected bytes were built by hand, so a field that Serialize writes and reads in the
    // same wrong place is still caught.
    EXPECT_EQ(anim_test::Store(a.get()), bytes);
    anim_ptr copy(a->Clone(nullptr));
    ASSERT_NE(copy, nullptr);
    // The copy is made from the loaded object, whose fields are off their defaults, so a member
    // that Clone forgets changes these bytes.
    EXPECT_EQ(anim_test::Store(copy.get()), bytes);
  }
}

TEST(AnimKindRecords, ARecordCutAnywhereIsRefusedAndAddsNoTextEntry) {
  for (const kind_case& c : kind_cases()) {
    SCOPED_TRACE(CString(c.kind).ToUtf8());
    const std::vector<uint8_t> bytes = c.build(c.versions.back()).bytes;
    // Runs from an empty record to one that lacks a single byte, which falls within the base
    // record's time choice. The full length is left out, as it must load.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      // A new object for each cut: a refused load may already have set some fields, and these must
      // not reach the next attempt.
      anim_ptr a(CreateAnimationByName(c.kind));
      EXPECT_FALSE(anim_test::Load(a.get(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)))) << cut;
      if (auto* text = dynamic_cast<CAnimJumpText*>(a.get())) {
        // This also holds for cuts inside the base record, when both entries have already been
        // read whole. Entries may therefore reach the object only once the entire record has been
        // read.
        EXPECT_EQ(text->m_entries.GetSize(), 0) << cut;
      }
    }
  }
  // A Text whose entries are damaged keeps the entries it had.
  CAnimJumpText text;
  // Gives the object an entry of its own before the load, so that the test can tell a list left
  // alone from one that was emptied or replaced.
  text.m_entries.Add(new CJumpText);
  std::vector<uint8_t> damaged = kind_cases().back().build(55).bytes;
  // Offset 45: 36 bytes of fields, 2 for the count and 6 for the class tag, schema and name length
  // put the "C" at 44 and the "J" right after it. A change to the fields in front moves this
  // offset.
  damaged[45] = 'X';  // the class name reads "CXumpText"
  EXPECT_FALSE(anim_test::Load(&text, damaged));
  ASSERT_EQ(text.m_entries.GetSize(), 1);
  // This is the text a new CJumpText starts with, so the entry added above is still there and
  // untouched.
  EXPECT_EQ(text.m_entries[0]->m_strText, CString(u"Enter Text Here"));
}

// A counted list of ranges far beyond the record is damage, not a request
// for memory.
TEST(AnimKindRecords, ATriggerRecordCountingMoreRangesThanItHoldsIsRefused) {
  // A negative count, a huge one, and 5, which is just one above the four ranges a CAnimPics
  // holds.
  for (int32_t count : {-1, 1000000, 5}) {
    record r;
    // After the count come only two doubles and an empty picture name. A version 11 range also has
    // two parameter names, so not even one range is complete.
    r.i32(11).i32(409).i32(count).f64(0).f64(1).str(u"");
    CAnimPics pics;
    EXPECT_FALSE(anim_test::Load(&pics, r.bytes)) << count;
  }
}

}  // namespace
