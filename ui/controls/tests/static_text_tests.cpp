// The static text: its record at every version pair, its XML description,
// the expansion of macros and equation terms after updates, its verbs and
// queries, and its painting (it grows to its text).
#include "platform/window/pump.h"
#include "ui/controls/static_text/static_text.h"
#include "ui/controls/tests/record_builder.h"

namespace {

// Checks CStaticText through the two strings it keeps: the window text as written, with its
// tokens, and m_strShown, the text after expansion. Both are followed through saving, loading of
// older records, copying, updates, verbs and painting. FillText gives the round-trip, truncation
// and copy tests a control with distinct values, and LoadWritten builds records from version 20
// on, while the earlier layouts are written out in their own test. Values and profile entries come
// from the fixture's services and must be in place before the control reads them.
class static_text : public controls_test {};

void FillText(CStaticText& t) {
  t.nControlID = 640;
  t.nLeft = 12;
  t.nTop = 24;
  t.nWidth = 150;
  t.nHeight = 20;
  t.m_prop.strWindowText = u"Population: @%.1f,Population@ <people> & more";
  t.m_prop.cstrToolTip = u"tip";
  t.m_prop.dwStyleEx = WS_EX_TRANSPARENT;
  t.m_dwTextAlign = 0x11;  // centred, word break
  // Set by hand and different from the window text, so a load or copy that mixed up the two
  // strings would show.
  t.m_strShown = u"Population: 1000.0 <people> & more";
  for (int i = 0; i < 3; ++i) {
    // Each of the three slots gets its own colours and font height (-12, -13, -14), so slots
    // stored in the wrong order cannot pass unnoticed.
    t.m_fill[i].clrFill = 0x204060 + i;
    t.m_font[i].colour = 0x0000C0 + i;
    t.m_font[i].lf = MakeFont(u"DejaVu Sans", -12 - i, 400);
  }
}

TEST_F(static_text, saved_and_loaded_it_equals_itself_and_describes_itself_as_the_golden) {
  CStaticText text;
  FillText(text);
  std::vector<BYTE> bytes = Store(&text);
  std::unique_ptr<CControl> loaded = LoadControl(bytes);
  auto* t = dynamic_cast<CStaticText*>(loaded.get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Store(t), bytes);
  EXPECT_EQ(t->m_dwTextAlign, 0x11u);
  EXPECT_EQ(t->m_strShown, text.m_strShown);
  // The type data of a static text starts at its alignment, and the pointer must lead to that
  // member of the loaded object.
  EXPECT_EQ(t->m_prop.pTypeData, &t->m_dwTextAlign);
  EXPECT_TRUE(MatchesXmlGolden(*t, "ui/controls/tests/golden/static_text.xml"));
}

// The static text's own part as a writer of (version, build) wrote it.
std::unique_ptr<CStaticText> LoadWritten(old_record& r, bool own_part) {
  // The order is part of the format: the shared part, the fill, the font and then the text's own
  // fields.
  r.Base("CStaticText");
  r.Fill();
  r.Font(false);
  if (own_part) {
    r.ar << static_cast<DWORD>(2) << CString(u"shown");
    if (r.at(332)) r.Reserved();
  }
  return LoadEndingRecord<CStaticText>(r);
}

TEST_F(static_text, records_of_each_version_pair_load_their_own_fields) {
  struct row {
    int version, build;
    DWORD align;
    const char16_t* shown;
  } rows[] = {
      {20, 0, 2, u"shown"},    // the first record with the text's own part
      {51, 331, 2, u"shown"},  // no reserved lists yet
      {51, 332, 2, u"shown"},  // reserved lists (with two floats) read and dropped
      {51, 468, 2, u"shown"},
  };
  for (const row& r : rows) {
    old_record rec(r.version, r.build);
    auto t = LoadWritten(rec, true);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_dwTextAlign, r.align) << r.version << "/" << r.build;
    EXPECT_EQ(t->m_strShown, CString(r.shown)) << r.version << "/" << r.build;
    // The caption is not written in this file but by the record builder, so this checks that the
    // shared part still loads correctly in front of the text's own.
    EXPECT_EQ(t->m_prop.strWindowText, CString(u"caption"));
  }
}

TEST_F(static_text, the_oldest_records_carry_colour_font_and_alignment_by_version) {
  struct row {
    int version;
    DWORD align;
    int wipt;
  } rows[] = {{1, 0, 0}, {2, 1, 0}, {3, 1, 1}};
  for (const row& r : rows) {
    old_record rec(r.version, 0);
    rec.Base("CStaticText");
    // The id, the colour, left 5, top 6, width 70, height 18 and the text, in the order these
    // versions stored them.
    rec.ar << 650 << static_cast<DWORD>(0x123456) << 5 << 6 << 70 << 18 << CString(u"Old text");
    // The alignment stands between the text and the font. A reader with the wrong version limit
    // would take the font's first bytes for it, or the alignment for the start of the font.
    if (r.version > 1) rec.ar << static_cast<DWORD>(1);
    WriteLogFont(rec.ar, MakeFont(u"Old", -10, 700));
    if (r.version >= 3) rec.ar << 1;
    std::unique_ptr<CControl> loaded = LoadControl(rec.Bytes());
    auto* t = dynamic_cast<CStaticText*>(loaded.get());
    ASSERT_NE(t, nullptr) << r.version;
    EXPECT_EQ(t->nControlID, 650);
    EXPECT_EQ(t->nWidth, 70);
    EXPECT_EQ(t->m_prop.strWindowText, CString(u"Old text"));
    EXPECT_EQ(t->m_dwTextAlign, r.align) << r.version;
    EXPECT_EQ(t->m_prop.bWIPT, r.wipt) << r.version;
    // The record has one colour and one font, yet the control keeps several. Looking at slot 2 for
    // the colour and slot 1 for the font shows that the values reach slots beyond the first.
    EXPECT_EQ(t->m_font[2].colour, 0x123456u);
    EXPECT_EQ(CString(t->m_font[1].lf.lfFaceName), CString(u"Old"));
    EXPECT_EQ(t->m_prop.dwStyle, DWORD(WS_CHILD | WS_VISIBLE));
  }
}

TEST_F(static_text, a_damaged_record_is_refused_whole) {
  auto* text = new CStaticText;
  FillText(*text);
  EXPECT_TRUE(EveryTruncationFails(ListBytes(text)));
}

TEST_F(static_text, updates_expand_macros_and_equation_terms) {
  // With "%.1f" this shows as 1234.6; a token without a format gets two decimals, 1234.56.
  services.values[u"Population"] = 1234.56f;
  services.values[u"Birth rate"] = 0.04f;
  struct row {
    const char16_t* text;
    bool disabled;
    const char16_t* shown;
  } rows[] = {
      {u"Population @%.1f,Population@", false, u"Population 1234.6"},
      {u"@Population@ people", false, u"1234.56 people"},
      // One "@" holds no token: the text stays as written.
      {u"mail me @ home", false, u"mail me @ home"},
      // A format with a text conversion, or two conversions, is refused:
      // the token stays as written.
      {u"@%s,Population@", false, u"@%s,Population@"},
      {u"@%n,Population@", false, u"@%n,Population@"},
      {u"@%f%f,Population@", false, u"@%f%f,Population@"},
      {u"EQUATION[2*3,%.0f] births", false, u"6 births"},
      // A disabled text at run time is not expanded.
      {u"Population @Population@", true, u"Population @Population@"},
  };
  for (const row& r : rows) {
    CStaticText t;
    t.m_prop.strWindowText = r.text;
    // UpdateOthers still expands the control's own text with this flag at 0. A new control is made
    // for each row, so no shown text carries over.
    t.m_prop.bUpdateOthers = 0;
    t.bDisabled = r.disabled;
    t.UpdateOthers(101);
    EXPECT_EQ(t.m_strShown, CString(r.shown)) << CString(r.text).ToUtf8();
  }
}

TEST_F(static_text, a_text_from_the_string_table_is_not_expanded) {
  CStaticText t;
  t.m_prop.strWindowText = u"@Population@";
  t.m_prop.bStringTable_other = 1;
  // A marker that is neither the raw token nor its value, so that both an expansion and a plain
  // copy of the window text would be noticed.
  t.m_strShown = u"as loaded";
  EXPECT_EQ(t.UpdateOthers(101), 1);
  EXPECT_EQ(t.m_strShown, CString(u"as loaded"));
}

TEST_F(static_text, verbs_and_queries) {
  services.runs = {u"Baseline"};
  services.values[u"Population"] = 5.0f;
  // One control serves all the rows, so their order matters: "plain" in the last two is what the
  // second row left behind.
  CStaticText t;
  t.m_prop.bUpdateOthers = 0;
  struct row {
    const char16_t* verb;
    const char16_t* arg;
    int result;
    const char16_t* shown;
  } rows[] = {
      {u"ChangeText", u"now @Population@", 1, u"now 5.00"},
      {u"changetext", u"plain", 1, u"plain"},
      {u"SetFillColour", u"255-0-0", 1, u"plain"},  // the fill's verbs still answer
      {u"NoSuchVerb", u"x", 0, u"plain"},
  };
  for (const row& r : rows) {
    CString verb = r.verb, arg = r.arg;
    GENERALCONTAINER c;
    // The verb travels in pData and its argument in pName.
    c.pData = &verb;
    c.pName = &arg;
    // A result of 1 means that the verb was recognised, in whatever case it was written, and 0
    // that it was not.
    EXPECT_EQ(t.SetControlProperty(&c), r.result) << verb.ToUtf8();
    EXPECT_EQ(t.m_strShown, CString(r.shown)) << verb.ToUtf8();
  }
  for (const char16_t* query : {u"GetText", u"gettext"}) {
    CString name = query, result = u"untouched";
    GENERALCONTAINER c;
    c.pData = &name;
    c.pName = &result;
    // The query is answered with 1 while the caller's string stays as it was, so the return value
    // alone does not mean that text was delivered.
    EXPECT_EQ(t.GetControlProperty(&c), 1);
    EXPECT_EQ(result, CString(u"untouched"));
  }
  CString other = u"Value";
  GENERALCONTAINER c;
  c.pData = &other;
  EXPECT_EQ(t.GetControlProperty(&c), 0);
}

TEST_F(static_text, a_copy_keeps_alignment_and_shown_text) {
  CStaticText t;
  FillText(t);
  CStaticText copy;
  t.CopyProperties(&copy, TRUE, 5, 5);
  EXPECT_EQ(copy.m_dwTextAlign, t.m_dwTextAlign);
  EXPECT_EQ(copy.m_strShown, t.m_strShown);
  // The last two arguments shift the copy: left 12 becomes 17.
  EXPECT_EQ(copy.nLeft, t.nLeft + 5);
}

TEST_F(static_text, defaults_come_from_the_profile) {
  // The key is the control's kind followed by the member's name. It must be set before the control
  // is made, because the constructor reads it; with no entry the default is 1.
  services.profile[u"statictextbUpdateOthers"] = 0;
  CStaticText off;
  EXPECT_EQ(off.m_prop.bUpdateOthers, 0);
  services.profile.clear();
  CStaticText on;
  on.PlaceAt(CPoint(30, 40));
  EXPECT_EQ(on.m_prop.bUpdateOthers, 1);
  EXPECT_EQ(on.m_prop.strWindowText, CString(u"Text"));
  EXPECT_EQ(on.m_prop.dwStyleEx, DWORD(WS_EX_TRANSPARENT));
  // The control starts one pixel wide and gets its real width when it is painted.
  EXPECT_EQ(on.nWidth, 1);
}

TEST_F(static_text, painting_grows_the_control_to_its_text_and_never_shrinks_it) {
  test_screen screen;
  auto* t = new CStaticText;
  t->PlaceAt(CPoint(10, 10));
  t->m_prop.strWindowText = u"A text wider than one pixel";
  screen.doc()->AddControl(t);
  screen.view->CreateScreenControls(FALSE);
  screen.frame.ShowWindow(SW_SHOW);
  // The growth happens while painting, so the window has to be shown and its messages handled
  // before the size is read.
  pump_until_idle();
  const int grown = t->nWidth;
  EXPECT_GT(grown, 100);
  EXPECT_GT(t->nHeight, 10);
  GENERALCONTAINER c;
  CString verb = u"ChangeText", arg = u"short";
  c.pData = &verb;
  c.pName = &arg;
  t->SetControlProperty(&c);
  // This asks for another paint with the shorter text; without one the unchanged width below would
  // prove nothing.
  t->Invalidate();
  pump_until_idle();
  EXPECT_EQ(t->m_strShown, CString(u"short"));
  EXPECT_EQ(t->nWidth, grown);
}

}  // namespace
