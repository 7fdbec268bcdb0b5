// The value controls' records written by hand as writers of older version
// pairs wrote them: each field appears at its threshold and not before,
// and the oldest records (version 19 and below) load in their own layout.
#include "ui/controls/check_button/check_button.h"
#include "ui/controls/drop_list/drop_list.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/list_box/list_box.h"
#include "ui/controls/slider/slider.h"
#include "ui/controls/tests/record_builder.h"

namespace {

// A test writes a record field by field through r.ar and loads it with Read. The archive keeps
// neither names nor types, so the order and the C++ type of each written value are part of the
// layout: 5 and 5.0f both take four bytes but load as different numbers, and one field too many
// shifts all that follow.
class value_records : public controls_test {
 protected:
  template <class T>
  std::unique_ptr<T> Read(old_record& r) {
    std::unique_ptr<CControl> c = LoadControl(r.Bytes());
    // ASSERT_TRUE cannot be used in a function that returns a value. A failed load is only
    // recorded here, and the caller has to stop on the null result.
    EXPECT_TRUE(c) << r.version << "/" << r.build;
    return std::unique_ptr<T>(dynamic_cast<T*>(c.release()));
  }
  // Base, fill and font parts of a record of this version pair.
  static void Head(old_record& r, const char* cls, bool slider = false) {
    r.Base(cls);
    r.Fill();
    r.Font(slider);
  }
};

TEST_F(value_records, check_button_fields_follow_their_thresholds) {
  struct row {
    int version, build;
    int id, wip;
    const char16_t* game;
  } rows[] = {
      {21, 5, 0, 0, u""},  {22, 0, 0, 0, u""}, {22, 1, 4, 0, u""}, {51, 173, 4, 0, u""}, {51, 174, 4, 0, u"g"},
      {51, 331, 4, 0, u"g"}, {51, 332, 4, 0, u"g"},
  };
  for (const row& x : rows) {
    old_record r(x.version, x.build);
    Head(r, "CCheckButton");
    r.ar << CString(u"switch") << 7;
    // Pair 22/0 lacks these two integers and 22/1 has them, so nID goes from its default 0 to the
    // stored 4 between those rows. Above version 22 the build no longer matters.
    if (x.version > 22 || (x.version == 22 && x.build != 0)) r.ar << 4 << 0;
    if (x.version >= 51 && x.build >= 174) r.ar << CString(u"g");
    if (x.version >= 51 && x.build >= 332) r.Reserved();
    auto b = Read<CCheckButton>(r);
    ASSERT_TRUE(b);
    SCOPED_TRACE(testing::Message() << x.version << "/" << x.build);
    EXPECT_EQ(b->m_check.strParameter, CString(u"switch"));
    EXPECT_EQ(b->m_check.nCheck, 7);
    EXPECT_EQ(b->m_check.nID, x.id);
    EXPECT_EQ(b->m_check.strGameParameter, CString(x.game));
  }
  // The work-in-progress button shows the project's flag, not its record.
  services.answers[104] = 1;
  old_record r(51, 468);
  Head(r, "CCheckButton");
  r.ar << CString(u"") << 0 << 0 << 1 << CString(u"");
  r.Reserved();
  auto b = Read<CCheckButton>(r);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->m_check.bToggleWIP, 1);
  // The record stores 0 for the check, so this 1 comes from the answer set in services.
  EXPECT_EQ(b->m_check.nCheck, 1);
}

TEST_F(value_records, the_oldest_check_button_record) {
  old_record r(3, 0);
  r.Base("CCheckButton");
  // The first integer, 12, has to come back as the help string "12"; the string "tip" further on
  // does not fill it. The 90 is the stored width, which loads as 90 + 5 = 95.
  r.ar << 12 << 733 << 0 << static_cast<DWORD>(0xFF00FF00) << static_cast<DWORD>(0x77) << 1 << 2 << 90 << 17;
  r.ar << CString(u"Old") << 1 << CString(u"switch") << CString(u"tip");
  WriteLogFont(r.ar, MakeFont(u"Old", -10, 400));
  r.ar << 1 << 1;
  auto b = Read<CCheckButton>(r);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->m_prop.strHelpString, CString(u"12"));
  EXPECT_EQ(b->nWidth, 95);  // five wider than stored
  EXPECT_EQ(b->m_check.nCheck, 1);
  EXPECT_EQ(b->m_check.strParameter, CString(u"switch"));
  EXPECT_EQ(b->m_font[2].colour, 0x77u);
  EXPECT_NE(b->m_prop.dwStyle & WS_DISABLED, 0u);
  EXPECT_EQ(b->m_prop.bWIPT, 1);
}

TEST_F(value_records, slider_fields_follow_their_thresholds) {
  struct row {
    int version, build;
    bool params, game, special;
    int show_ticks;
    bool groups;
  } rows[] = {
      {50, 4, false, false, false, 1, false},   {50, 5, true, false, false, 1, false},
      {51, 171, true, false, false, 1, false},  {51, 172, true, true, false, 1, false},
      {51, 226, true, true, true, 1, false},    {51, 267, true, true, true, 1, false},
      {51, 268, true, true, true, 0, false},    {51, 349, true, true, true, 0, true},
  };
  for (const row& x : rows) {
    old_record r(x.version, x.build);
    Head(r, "CSlider", true);
    r.ar << 5.0f << 1.0f << 0.5f << CString(u"rate") << 2.5f;
    // The name for the maximum comes before the one for the minimum, so "low" must land in
    // strMinParameter. Testing the build alone is enough here, since 50/4 is the only row without
    // these fields.
    if (x.build > 4) r.ar << CString(u"high") << CString(u"low") << 1;
    if (x.game) r.ar << CString(u"g");
    if (x.special) r.ar << 1;
    // Older rows expect the default 1, so a stored 0 proves that the field was really read from
    // build 268 on.
    if (x.version >= 51 && x.build >= 268) r.ar << 0;
    if (x.groups) {
      // Four strings (a newer writer's fourth is skipped), no integers,
      // three flags (the third skipped), one float, nothing else.
      r.ar << 4 << CString(u"%.1f") << CString(u"v=") << CString(u" u") << CString(u"new");
      // Each group starts with its count: 0 integers, then 3 flags (1, 1, 9), then 1 float (7.0),
      // then three empty groups. The counts let a reader step over entries it does not know and
      // stay aligned.
      r.ar << 0 << 3 << 1 << 1 << 9 << 1 << 7.0f << 0 << 0 << 0;
    }
    auto s = Read<CSlider>(r);
    ASSERT_TRUE(s);
    SCOPED_TRACE(testing::Message() << x.version << "/" << x.build);
    EXPECT_EQ(s->m_slider.fMax, 5.0f);
    EXPECT_EQ(s->m_slider.value, 2.5f);
    EXPECT_EQ(s->m_slider.bUseParameterBounds, x.params ? 1 : 0);
    EXPECT_EQ(s->m_slider.strMinParameter, CString(x.params ? u"low" : u""));
    EXPECT_EQ(s->m_slider.strGameParameter, CString(x.game ? u"g" : u""));
    EXPECT_EQ(s->m_slider.bSetSpecialTime, x.special ? 1 : 0);
    EXPECT_EQ(s->m_slider.bShowTicks, x.show_ticks);
    EXPECT_EQ(s->m_slider.strFormat, CString(x.groups ? u"%.1f" : u"%.2f"));
    EXPECT_EQ(s->m_slider.strSuffix, CString(x.groups ? u" u" : u""));
    EXPECT_EQ(s->m_slider.bDisplayValue, x.groups ? 1 : 0);
    EXPECT_EQ(s->m_slider.bSnapToTicks, x.groups ? 1 : 0);
  }
}

TEST_F(value_records, the_oldest_slider_records) {
  for (int version : {1, 3, 4}) {
    old_record r(version, 0);
    r.Base("CSlider");
    r.ar << 733 << static_cast<DWORD>(0) << 12;
    if (version < 2) {
      // Version 1 holds the maximum 20 and the minimum 5 as integers. The later versions hold the
      // minimum as a float and then the distance to the maximum, so 5.0 and 15 must also give 5
      // and 20.
      r.ar << 20 << 5;
    } else {
      r.ar << 5.0f << 15 << 0.0f;
    }
    r.ar << 1 << 2 << 100 << 30 << 2 << 7.5f << CString(u"rate") << CString(u"tip");
    // Version 3 has the script function but not the flag after it, and version 4 has both, which
    // is why the loop covers these versions.
    if (version > 2) r.ar << CString(u"OnRate");
    if (version >= 4) r.ar << 1;
    auto s = Read<CSlider>(r);
    ASSERT_TRUE(s);
    SCOPED_TRACE(version);
    EXPECT_EQ(s->m_slider.fMin, 5.0f);
    EXPECT_EQ(s->m_slider.fMax, 20.0f);
    EXPECT_EQ(s->m_slider.fTickFreq, 2.0f);
    EXPECT_EQ(s->m_slider.value, 0.0f);  // the stored value is not used
    EXPECT_EQ(s->m_prop.strScriptFunc, CString(version > 2 ? u"OnRate" : u""));
    EXPECT_EQ(s->m_prop.bWIPT, version >= 4 ? 1 : 0);
    EXPECT_EQ(s->m_prop.dwStyle & (WS_CHILD | WS_VISIBLE), DWORD(WS_CHILD | WS_VISIBLE));
  }
}

TEST_F(value_records, edit_box_fields_follow_their_thresholds) {
  struct row {
    int version, build;
  } rows[] = {{50, 8}, {50, 9}, {51, 81}, {51, 82}, {51, 83}, {51, 95}, {51, 96},
              {51, 155}, {51, 156}, {51, 166}, {51, 171}, {51, 172}, {51, 299}, {51, 300}, {51, 332}};
  for (const row& x : rows) {
    const int v = x.version, b = x.build;
    // True from build t of version 51 on, and for any later version whatever its build. The
    // conditions that look at b alone hold for these rows because the version 50 builds, 8 and 9,
    // are so small.
    auto at = [&](int t) { return v > 51 || (v == 51 && b >= t); };
    old_record r(v, b);
    Head(r, "CEditBox");
    if (v > 51 || b > 171) {
      r.ar << CString(u"rate") << CString(u"g") << 3;
    } else {
      // Up to build 171 a float stands where the game parameter and the value kind are written
      // later. No kind is stored then, and the loaded one must be 2.
      r.ar << CString(u"rate") << 9.0f;
    }
    r.ar << 100.0f << 1.0f << 3 << 0 << 7 << 12 << CString(u"high") << CString(u"low");
    if (!at(96)) r.ar << static_cast<WORD>(0x0101);  // floating point, a spin, limits from variables
    // The stored 0 differs from the default 1, so row 50/8, which lacks the field, and row 50/9
    // expect different values.
    if (b > 8) r.ar << 0;
    if (at(82)) r.ar << 1 << 4.5f;
    if (at(83)) r.ar << 2;
    // These four integers replace the packed word but do not take its place: they follow the time
    // fields. Both forms must load the same variable type, spin and limit settings, so the checks
    // below do not depend on the build for them.
    if (at(96)) r.ar << 2 << 1 << 1 << 1;  // the link flag makes it kind 16
    if (v >= 51 && b >= 156) r.ar << 5;
    if (v >= 51 && b >= 166) r.ar << 10;
    if (v >= 51 && b >= 300) r.ar << 40 << 1;
    // Counted groups as in the slider's record: one string "base", one integer 1, no flags, one
    // float 0.25 that becomes fDelta, and three empty groups.
    if (v >= 51 && b >= 332) r.ar << 1 << CString(u"base") << 1 << 1 << 0 << 1 << 0.25f << 0 << 0 << 0;
    auto e = Read<CEditBox>(r);
    ASSERT_TRUE(e);
    SCOPED_TRACE(testing::Message() << v << "/" << b);
    const PROP_EDITBOX& p = e->m_edit;
    EXPECT_EQ(p.strParameter, CString(u"rate"));
    EXPECT_EQ(p.strGameParameter, CString(b > 171 ? u"g" : u""));
    EXPECT_EQ(p.nValueKind, b > 171 ? 3 : 2);
    EXPECT_EQ(p.MaxValue, 100.0f);
    EXPECT_EQ(p.nDecimalPlaces, 3);
    EXPECT_EQ(p.nVarType, 2);
    EXPECT_EQ(p.bUseSpin, 1);
    EXPECT_EQ(p.bUseParams, 1);
    EXPECT_EQ(p.nEditStyle, at(96) ? 16 : 7);
    EXPECT_EQ(p.bShowCommas, b > 8 ? 0 : 1);
    EXPECT_EQ(p.bUseSpecialTime, at(82) ? 1 : 0);
    EXPECT_EQ(p.fDisplayTime, at(82) ? 4.5f : 0.0f);
    EXPECT_EQ(p.nTimeSource, at(83) ? 2 : 1);
    EXPECT_EQ(p.nGraphAction, b >= 156 ? 5 : 0);
    EXPECT_EQ(p.nRunToShow, b >= 166 ? 10 : 0);
    EXPECT_EQ(p.nMaxStringLen, b >= 300 ? 40 : 255);
    EXPECT_EQ(p.strRunName, CString(b >= 332 ? u"base" : u""));
    EXPECT_EQ(p.fDelta, b >= 332 ? 0.25f : 1.0f);
  }
}

TEST_F(value_records, the_oldest_edit_box_records) {
  for (int version : {5, 6}) {
    old_record r(version, 0);
    r.Base("CEditBox");
    r.ar << 12 << 733 << 1 << 2 << static_cast<DWORD>(0xFF00FF00) << static_cast<DWORD>(0x77);
    r.ar << 1 << 2 << 60 << 15 << 8 << 3.5f << CString(u"rate") << CString(u"tip");
    WriteLogFont(r.ar, MakeFont(u"Old", -10, 400));
    // The 50 becomes the maximum, and of the two names the second, "high", belongs to it. The
    // slider's later layout has the names the other way round.
    r.ar << 1 << 0 << 44 << 50 << 5 << 1 << CString(u"low") << CString(u"high");
    if (version > 5) r.ar << 3;
    auto e = Read<CEditBox>(r);
    ASSERT_TRUE(e);
    SCOPED_TRACE(version);
    EXPECT_EQ(e->m_edit.nVarType, 2);
    EXPECT_EQ(e->m_edit.nEditStyle, 8);
    EXPECT_NE(e->m_prop.dwStyle & ES_READONLY, 0u);
    EXPECT_EQ(e->m_edit.value, 3.5f);
    EXPECT_EQ(e->m_edit.MaxValue, 50.0f);
    EXPECT_EQ(e->m_edit.bUseSpin, 1);
    EXPECT_EQ(e->m_edit.bUseParams, 1);
    EXPECT_EQ(e->m_edit.strMaxParam, CString(u"high"));
    EXPECT_EQ(e->m_fill[0].fDefaultClr, 1);
    // The record holds 0xFF00FF00; its top byte must not remain in the loaded colour.
    EXPECT_EQ(e->m_fill[0].clrFill, 0x0000FF00u);
    EXPECT_EQ(e->m_edit.fDelta, version > 5 ? 3.0f : 1.0f);
  }
}

TEST_F(value_records, drop_list_older_layouts_follow_their_thresholds) {
  struct row {
    int version, build;
  } rows[] = {{22, 0}, {50, 500}, {51, 59}, {51, 60}, {51, 86}, {51, 128}, {51, 171}, {51, 322}, {51, 329}, {51, 332}, {51, 431}};
  for (const row& x : rows) {
    const int v = x.version, b = x.build;
    // The build counts only together with the version: row 50/500 has a build above each threshold
    // here and still must have none of these fields.
    auto at = [&](int t) { return v >= 51 && b >= t; };
    old_record r(v, b);
    Head(r, "CDropList");
    r.ar << 0 << CString(u"policy") << 2 << CString(u"One") << 1.0f << CString(u"Two") << 2.0f;
    if (at(60)) r.ar << 9 << 1;
    if (at(86)) {
      // One colour, flag and font per item, with no count of their own, so the loop has to run
      // exactly as often as the two items above. The second colour is 0x10 + 1 = 0x11.
      for (int i = 0; i < 2; ++i) {
        r.ar << static_cast<DWORD>(0x10 + i) << 0;
        WriteLogFont(r.ar, MakeFont(u"Entry", -9, 400));
      }
    }
    if (at(128)) r.ar << 1 << CString(u"region");
    if (at(171)) r.ar << CString(u"g");
    if (at(322)) {
      r.ar << CString(u"none");
      // The appearance block sits between the text for no selection and the three strings. At
      // build 322 the strings follow the text directly, so moving this block would misalign one of
      // the two layouts.
      if (at(329)) {
        r.ar << 1 << 0 << 0 << static_cast<DWORD>(0x0000FF);
        WriteLogFont(r.ar, MakeFont(u"NoSel", -9, 700));
        r.ar << static_cast<DWORD>(0x00FF00);
      }
      r.ar << CString(u"a") << CString(u"b") << CString(u"c") << 1 << 2 << 3;
    }
    if (at(332)) r.Reserved();
    auto d = Read<CDropList>(r);
    ASSERT_TRUE(d);
    SCOPED_TRACE(testing::Message() << v << "/" << b);
    const PROP_DROPLIST& p = d->m_list;
    ASSERT_EQ(p.arrItems.GetSize(), 2);
    // Before build 86 no fonts are stored, yet the list must still hold one per item, marked as
    // default with colour 0, so that items and fonts share an index.
    ASSERT_EQ(p.arrFonts.GetSize(), 2);
    EXPECT_EQ(p.arrItems[1]->fValue, 2.0f);
    EXPECT_EQ(p.arrFonts[1]->colour, at(86) ? 0x11u : 0u);
    EXPECT_EQ(p.arrFonts[1]->bDefaultFont, at(86) ? 0 : 1);
    EXPECT_EQ(p.nModelViewId, at(60) ? 9 : 0);
    EXPECT_EQ(p.bSelectSubscript, at(128) ? 1 : 0);
    EXPECT_EQ(p.strGameParameter, CString(at(171) ? u"g" : u""));
    EXPECT_EQ(p.strNoSelectionText, CString(at(322) ? u"none" : u"ERROR!"));
    EXPECT_EQ(p.bOverrideAppearance, at(329) ? 1 : 0);
    EXPECT_EQ(p.clrNoSelectionFill, at(329) ? 0x00FF00u : 0u);
    // Only the 22/0 row lies below version 23 and expects the sunken edge style.
    EXPECT_EQ((d->m_prop.dwStyleEx & WS_EX_CLIENTEDGE) != 0, v < 23);
  }
}

TEST_F(value_records, the_drop_list_current_layout_from_build_432_and_the_oldest_record) {
  {
    CDropList written;
    written.m_list.AddItem(4.0f, u"Four", new PROP_FONT{0x22, 1, MakeFont(u"E", -9, 400)});
    written.m_list.strParameter = u"policy";
    // This half uses the current writer instead of a handmade record, so it checks that writer and
    // reader agree with each other.
    std::vector<BYTE> bytes = Store(&written);
    std::unique_ptr<CObject> loaded(Load(bytes));
    auto* d = dynamic_cast<CDropList*>(loaded.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->m_list.arrItems[0]->strName, CString(u"Four"));
    EXPECT_EQ(d->m_list.arrFonts[0]->colour, 0x22u);
  }
  old_record r(3, 0);
  r.Base("CDropList");
  r.ar << 0 << 12 << 733 << 1 << 2 << 60 << 60 << CString(u"policy") << 1 << CString(u"Pick");
  // The value lies in the record as a bit pattern. Converting the integer as a number would give
  // 1056964608 instead of 0.5.
  r.ar << CString(u"Half") << 0x3F000000;  // the bits of 0.5
  WriteLogFont(r.ar, MakeFont(u"Old", -10, 400));
  r.ar << 1;
  auto d = Read<CDropList>(r);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->m_list.arrItems[0]->fValue, 0.5f);
  EXPECT_EQ(d->m_prop.strWindowText, CString(u"Pick"));
  EXPECT_NE(d->m_prop.dwStyle & CBS_DROPDOWNLIST, 0u);
  // No fill part is written in this record, so white has to come from the loader.
  EXPECT_EQ(d->m_fill[0].clrFill, 0xFFFFFFu);
  EXPECT_EQ(d->m_prop.bWIPT, 1);
}

TEST_F(value_records, list_box_older_layouts) {
  for (int build : {172, 173, 332}) {
    old_record r(51, build);
    Head(r, "CDelvoListBox");
    r.ar << 0 << CString(u"policy") << 1 << CString(u"One") << 1.0f << 9 << 1;
    r.ar << static_cast<DWORD>(0x10) << 0;
    WriteLogFont(r.ar, MakeFont(u"Entry", -9, 400));
    r.ar << 1 << CString(u"region");
    // The game parameter's threshold differs by control: build 171 for the drop list, 172 for the
    // slider and the edit box, 173 here and 174 for the check button.
    if (build > 172) r.ar << CString(u"g");
    // One string "saved", one integer, one flag, then no floats and three empty groups. The
    // integer and the flag are both 1, against the 0 expected for the older builds.
    if (build >= 332) r.ar << 1 << CString(u"saved") << 1 << 1 << 1 << 1 << 0 << 0 << 0 << 0;
    auto b = Read<CDelvoListBox>(r);
    ASSERT_TRUE(b);
    SCOPED_TRACE(build);
    EXPECT_EQ(b->m_list.arrFonts[0]->colour, 0x10u);
    EXPECT_EQ(b->m_list.nModelViewId, 9);
    EXPECT_EQ(b->m_list.strGameParameter, CString(build > 172 ? u"g" : u""));
    EXPECT_EQ(b->m_list.strListText, CString(build >= 332 ? u"saved" : u""));
    EXPECT_EQ(b->m_list.bAllCombinations, build >= 332 ? 1 : 0);
    EXPECT_EQ(b->m_list.bSelectToolVar, build >= 332 ? 1 : 0);
  }
}

}  // namespace
