// Control records in the screen file: a full command button round trip
// and its XML description, hand-made records of every older version pair,
// and damaged records.
#include "ui/controls/controls_array.h"
#include "ui/controls/tests/record_builder.h"

// Drives controls through CArchive in both directions and compares what comes out. Current records
// are written by Store and read back by Load; older ones are put together by old_record, whose
// parts must be written in the order the reader takes them, since one field too many or too few
// shifts everything behind it. Damaged lists go through CScreenDoc or CControlsArray and must end
// in a CArchiveException. The slider is registered with the serial macro because an archive
// creates objects from the class name in the record.
IMPLEMENT_SERIAL(CTestSlider, CControlText, VERSIONABLE_SCHEMA | 20)

namespace {

// A command button with every field away from its default.
void FillButton(CCommandBtn& b) {
  // The loaded copy must report this number as nSourceID.
  b.nControlID = 612;
  b.nLeft = 15;
  b.nTop = 30;
  b.nWidth = 90;
  b.nHeight = 25;
  PROP_CONTROL& p = b.m_prop;
  // Neighbouring flags differ, so a reader that copies the caption flag into the tooltip flag, as
  // it does for some older builds, is caught.
  p.bStringTable_caption = 1;
  p.bStringTable_tooltip = 0;
  p.bStringTable_other = 1;
  p.bWIPT = 1;
  p.dwStyle = 0x50810000;
  p.dwStyleEx = 0x20;
  p.strHelpString = u"help-7";
  // The angle brackets and the ampersand have to be escaped in the XML description.
  p.cstrToolTip = u"Runs <the> model & more";
  p.strScriptFunc = u"OnRun";
  p.strWindowText = u"12";
  p.nClipboardIndex = 4;
  p.arrSumGroup.Add(601);
  p.arrSumGroup.Add(602);
  p.fSumLimit = 2.5f;
  p.nSumMode = 2;
  p.nSumOwnerID = 599;
  p.bUpdateOthers = 0;
  // Read back twice: as the property and as the loaded control's bDisabled.
  p.bStartDisabled = 1;
  p.nToolTipMode = 1;
  p.bActOnConditions = 1;
  p.nGroupKey = 7;
  p.bInGroup = 1;
  // The three looks differ from each other, so a copied or swapped look changes the stored bytes.
  // Font heights run -12, -13, -14, weights 400, 400, 700, and only the middle fill has its
  // default flag set.
  for (int i = 0; i < 3; ++i) {
    b.m_fill[i].clrFill = 0x102030 + i;
    b.m_fill[i].fDefaultClr = i == 1;
    b.m_font[i].colour = 0x0000FF + i;
    b.m_font[i].lf = MakeFont(i == 0 ? u"DejaVu Sans" : u"DejaVu Serif", -12 - i, 400 + 300 * (i == 2));
  }
  PROP_COMMANDBTN& c = b.m_cmd;
  c.bContinueIfFalse = 1;
  c.bHideFrame = 1;
  c.bFlat = 1;
  c.clrOverrideText = 0x00FF00;
  c.strHoverSound = u"hover.wav";
  c.strOnClickSound = u"click.wav";
  c.clrOverrideBack = 0x00FFFF;
  c.bOverRideText = 1;
  c.bOverRideBackCol = 1;
  c.bUseBitmaps = 1;
  c.bRounded = 1;
  c.nBitmapBtnPressedStyle = 1;
  c.nBitmapBtnAlignment = 2;
  c.strBitmapDefault = u"up.bmp";
  c.strBitmapHover = u"over.bmp";
  c.strBitmapExtra = u"extra.bmp";
  c.clrExtra1 = 1;
  c.clrExtra2 = 2;
  c.strExtra1 = u"x1";
  c.strExtra2 = u"x2";
  c.strExtra3 = u"x3";
  c.bStretchBitmaps = 0;
  c.bShowFailureMessage = 0;
  c.nCornerSize = 9;
  c.nTextAlignH = 2;
  c.nTextAlignV = 1;
  // One entry has empty text and two have filled text, so both kinds of string pass through the
  // counted list.
  c.commands.Add({5, u"", 5});
  c.commands.Add({0, u"SPECIAL>SETWBITEM|Stock", 7});
  c.commands.Add({0, u"URL:https://example.org/@Run@", 10});
}

class control_records : public controls_test {};

// Comparing bytes covers what is stored and loaded, but a field left out of both directions would
// leave the bytes equal. The direct checks and the XML text look at the object from another side.
TEST_F(control_records, a_button_with_every_field_set_loads_back_equal_and_describes_itself_as_the_golden_text) {
  CCommandBtn button;
  FillButton(button);
  std::vector<BYTE> bytes = Store(&button);
  std::unique_ptr<CObject> object(Load(bytes));
  auto* loaded = dynamic_cast<CCommandBtn*>(object.get());
  ASSERT_NE(loaded, nullptr);
  // Storing the loaded button again gives the same bytes: every field came
  // back (the version pair is written as the current one both times).
  EXPECT_EQ(Store(loaded), bytes);
  EXPECT_EQ(loaded->nSourceID, 612);
  EXPECT_EQ(loaded->bDisabled, 1);
  EXPECT_EQ(loaded->m_cmd.commands.GetSize(), 3);
  EXPECT_EQ(loaded->m_cmd.commands[2].strCmd, CString(u"URL:https://example.org/@Run@"));
  // This pointer leads into the control itself, so after loading it must point at the new object's
  // m_cmd and not at anything from the button that was stored.
  EXPECT_EQ(loaded->m_prop.pTypeData, &loaded->m_cmd);

  const std::string xml = Xml(*loaded);
  const std::string path = golden_path("ui/controls/tests/golden/command_button.xml");
  // With the variable set to any value, even an empty one, the golden file is rewritten before it
  // is read, and the comparison below can no longer find a difference. Look through the changed
  // file by hand after such a run.
  if (std::getenv("DELVO_UPDATE_GOLDENS")) std::ofstream(path, std::ios::binary) << xml;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << path;
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(xml, golden);
}

TEST_F(control_records, runtime_players_save_the_designed_positions_of_a_scaled_screen) {
  for (int app : {2, 5}) {
    services.app_type = app;
    CCommandBtn button;
    button.nLeft = 10;
    button.nTop = 20;
    button.nWidth = 30;
    button.nHeight = 40;
    button.ScaleControl(2.0f, 1.0f);
    std::vector<BYTE> bytes = Store(&button);
    std::unique_ptr<CControl> loaded(static_cast<CControl*>(Load(bytes)));
    // The horizontal factor 2 turns left 10 into 20 and width 30 into 60. App type 5 writes the
    // designed 10 and 30, type 2 the scaled figures. The vertical factor is 1, so top and height
    // could not tell the two apart.
    EXPECT_EQ(loaded->nLeft, app == 5 ? 10 : 20) << app;
    EXPECT_EQ(loaded->nWidth, app == 5 ? 30 : 60) << app;
  }
}

// Completes a record that has only its version pair, in reading order: base, fill, font, then the
// button's own part. The type is used only for the older button part; the caller owns the result.
std::unique_ptr<CCommandBtn> LoadButton(old_record& r, int type = 5) {
  r.Base("CCommandBtn");
  r.Fill();
  r.Font(false);
  // The button part changed its layout at 51/433: 51/440 and 51/446 take the first branch, 23/10
  // and 51/332 the second.
  if (r.version >= 51 && r.build >= 433) {
    r.ButtonLook(0);
  } else {
    r.ButtonOld(type);
  }
  std::vector<BYTE> bytes = r.Bytes();
  std::unique_ptr<CObject> object(Load(bytes));
  // The fatal ASSERT macros return without a value and so cannot stand in a function that returns
  // a pointer.
  EXPECT_NE(object, nullptr);
  return std::unique_ptr<CCommandBtn>(static_cast<CCommandBtn*>(object.release()));
}

// The rows sit on either side of the builds where the base layout changed. The ID and the caption
// are expected to be the same for every pair, so a read that slips out of step shows there too.
TEST_F(control_records, base_fields_follow_the_version_pair_that_wrote_them) {
  struct row {
    int version, build;
    const char16_t* help;
    int caption_flag, tooltip_flag, clipboard, act, start_disabled;
  } rows[] = {
      {21, 2, u"37", 0, 0, 0, 0, 0},   // help ID stored as a number
      {21, 3, u"H", 0, 0, 0, 0, 0},    // and as a string
      {22, 0, u"H", 0, 0, 0, 0, 0},    // no caption flag yet
      {22, 1, u"H", 1, 1, 0, 0, 0},    // the other flags copy it
      {51, 99, u"H", 1, 1, 0, 0, 0},   // no sequence number: 0, not 1000
      {51, 100, u"H", 1, 1, 9, 0, 0},
      {51, 202, u"H", 1, 1, 9, 1, 0},  // act-on-conditions without start-disabled
      {51, 203, u"H", 1, 1, 9, 1, 1},
      {51, 292, u"H", 1, 1, 9, 1, 1},
      {51, 293, u"H", 1, 0, 9, 1, 1},  // the tooltip flag read on its own
  };
  for (const row& r : rows) {
    old_record rec(r.version, r.build);
    auto b = LoadButton(rec);
    // All rows share the same expectations, so the pair is added to each failure message.
    SCOPED_TRACE(testing::Message() << r.version << "/" << r.build);
    EXPECT_EQ(b->m_prop.strHelpString, CString(r.help));
    EXPECT_EQ(b->m_prop.bStringTable_caption, r.caption_flag);
    EXPECT_EQ(b->m_prop.bStringTable_tooltip, r.tooltip_flag);
    EXPECT_EQ(b->m_prop.nClipboardIndex, r.clipboard);
    EXPECT_EQ(b->m_prop.bActOnConditions, r.act);
    EXPECT_EQ(b->m_prop.bStartDisabled, r.start_disabled);
    // The running state is taken from the stored start state on loading.
    EXPECT_EQ(b->bDisabled, r.start_disabled);
    EXPECT_EQ(b->nControlID, 733);
    EXPECT_EQ(b->m_prop.strWindowText, CString(u"caption"));
  }
}

TEST_F(control_records, looks_and_reserved_lists_follow_their_builds) {
  // 51/200 copies the normal look into the others; 51/201 reads them.
  for (int build : {200, 201}) {
    old_record rec(51, build);
    auto b = LoadButton(rec);
    // The normal fill is 0x111111: build 200 repeats it in look 1, while build 201 brings that
    // look's own 0x222222.
    EXPECT_EQ(b->m_fill[1].clrFill, build == 200 ? 0x111111u : 0x222222u) << build;
    EXPECT_EQ(b->m_fill[1].fDefaultClr, build == 200 ? 0 : 1) << build;
    EXPECT_EQ(CString(b->m_font[2].lf.lfFaceName), CString(build == 200 ? u"Normal" : u"Clicked")) << build;
    EXPECT_EQ(b->m_font[1].colour, build == 200 ? 0xAAu : 0xBBu) << build;
  }
  // 51/331 holds no reserved lists; 51/332 holds them (with two floats
  // that are dropped), and the record still ends where it should.
  for (int build : {331, 332}) {
    old_record rec(51, build);
    auto b = LoadButton(rec);
    EXPECT_EQ(b->m_prop.nGroupKey, 5) << build;
    // The button part lies behind the base part that holds the lists, so miscounted list bytes
    // would spoil this value.
    EXPECT_EQ(b->m_cmd.nTextAlignV, 2) << build;
  }
}

TEST_F(control_records, old_command_lists_are_renumbered_and_the_failure_message_returns) {
  {
    old_record rec(23, 10);
    auto b = LoadButton(rec, 8);
    // Fatal, because the next line indexes the list.
    ASSERT_EQ(b->m_cmd.commands.GetSize(), 1);
    EXPECT_EQ(b->m_cmd.commands[0].Type, 10);  // 8 became 9, then moved up one
    EXPECT_EQ(b->m_cmd.bOverRideText, 1);      // an override colour was stored
    EXPECT_EQ(b->m_cmd.bFlat, 1);              // a hidden frame means flat
  }
  // Both builds get the same button part. Build 440 must come back with the message on, build 446
  // with 0.
  for (int build : {440, 446}) {
    old_record rec(51, build);
    auto b = LoadButton(rec);
    EXPECT_EQ(b->m_cmd.bShowFailureMessage, build == 440 ? 1 : 0) << build;
  }
}

TEST_F(control_records, a_slider_record_has_a_font_part_from_build_349) {
  for (int build : {348, 349}) {
    old_record rec(51, build);
    rec.Base("CTestSlider");
    rec.Fill();
    rec.Font(true);
    rec.ar << 0x5A5A5A5A;  // the slider's own part would follow
    std::vector<BYTE> bytes = rec.Bytes();
    // The archive is opened here and not through Load, because reading has to go on after the
    // object.
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> object(ar.ReadObject(RUNTIME_CLASS(CControl)));
    auto* slider = static_cast<CTestSlider*>(object.get());
    int next = 0;
    ar >> next;
    // The marker directly follows the object. Expecting a font part in build 348, or missing it in
    // 349, would leave the archive at another place and give another number.
    EXPECT_EQ(next, 0x5A5A5A5A) << build;
    EXPECT_EQ(slider->m_font[0].colour, build == 348 ? 0u : 0xAAu) << build;
  }
}

// Old records hold one command as a code and a text, which become a type, a subtype and a cleaned
// text. Code 27 with "NextPage, 4" gives type 1, subtype 5 and the text after the comma, "4"; code
// 29 trims its text and turns the equals sign into a bar. The unknown code 99 still yields an
// entry, with type -1 and its text unchanged.
TEST_F(control_records, legacy_buttons_convert_their_single_command) {
  struct row {
    int code;
    const char16_t* text;
    int mini;
    int type, sub;
    const char16_t* result;
  } rows[] = {
      {1, u"MENU>RUN", 0, 7, 0, u"MENU>RUN"},
      {2, u"screen.qns", 1, 2, 1, u"screen.qns"},
      {4, u"", 0, 5, 1, u""},
      {6, u"", 0, 5, 3, u""},
      {27, u"NextPage, 4", 0, 1, 5, u"4"},
      {27, u"Set Graph Runs, 4", 0, 7, 0, u"SPECIAL>LOADRUN|?"},
      {37, u"prefix:Export, 7", 0, 1, 0, u"7"},
      {28, u"View=Overview, 1", 0, 9, 3, u"Overview"},
      {28, u"Zoom In, 1", 0, 9, 4, u"1"},
      {29, u"  Region = North  ", 0, 7, 0, u"SPECIAL>SUBSCRIPT|Region | North"},
      {31, u"Hide Control:5", 0, 10, 0, u"Hide Control:5"},
      {99, u"x", 0, -1, 0, u"x"},
  };
  for (const row& r : rows) {
    old_record rec(3, 0);
    rec.Base("CCommandBtn");
    rec.ar << 12 << 733 << 0 << static_cast<DWORD>(0xFF00FF00) << static_cast<DWORD>(0x77) << 1 << 2 << 3 << 4;
    // The row's code, text and mini flag stand between the caption and the tooltip.
    rec.ar << CString(u"Old") << r.code << CString(r.text) << r.mini << CString(u"tip");
    WriteLogFont(rec.ar, MakeFont(u"Old", -10, 400));
    rec.ar << 1 << 1;
    std::vector<BYTE> bytes = rec.Bytes();
    std::unique_ptr<CObject> object(Load(bytes));
    auto* b = static_cast<CCommandBtn*>(object.get());
    SCOPED_TRACE(r.code);
    ASSERT_EQ(b->m_cmd.commands.GetSize(), 1);
    EXPECT_EQ(b->m_cmd.commands[0].Type, r.type);
    EXPECT_EQ(b->m_cmd.commands[0].nSubType, r.sub);
    EXPECT_EQ(b->m_cmd.commands[0].strCmd, CString(r.result));
    // 0xFF00FF00 went in: the top byte 0xFF becomes 0, the lower three bytes stay.
    EXPECT_EQ(b->m_fill[0].clrFill, 0x0000FF00u);  // the top byte flipped
    EXPECT_EQ(b->m_fill[2].fDefaultClr, 1);
    // For these records the disabled state is looked for in the window style.
    EXPECT_NE(b->m_prop.dwStyle & WS_DISABLED, 0u);
  }
}

// --- damaged records

TEST_F(control_records, damaged_records_raise_the_archive_exception_and_add_no_control) {
  CCommandBtn good;
  FillButton(good);
  CControlsArray list;
  // The list owns the button, so it is filled in place through the list.
  list.Add(new CCommandBtn);
  FillButton(*static_cast<CCommandBtn*>(list[0]));
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
    // Closing flushes the archive's buffer; the file length taken below would otherwise miss the
    // tail of the record.
    ar.Close();
  }
  std::vector<BYTE> whole(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(whole.data(), static_cast<UINT>(whole.size()));

  auto load_fails = [](std::vector<BYTE> bytes) {
    CScreenDoc doc;
    // The memory file works directly on this buffer, so the lambda takes its bytes by value and
    // leaves the caller's intact.
    CMemFile in(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&in, CArchive::load);
    bool thrown = false;
    try {
      doc.SerializeControls(ar);
    } catch (const CArchiveException&) {
      thrown = true;
    }
    // Both halves count: a load that throws but leaves a control in the document fails the check.
    // Another kind of exception is not caught here and fails the test as well.
    return thrown && doc.Controls().IsEmpty();
  };
  // Short: the record ends halfway.
  EXPECT_TRUE(load_fails(std::vector<BYTE>(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2))));
  // A list count past the end.
  std::vector<BYTE> count = whole;
  // The list begins with its count, 1. Changing the low byte to 9 makes the reader look for eight
  // more objects where the data has ended.
  count[0] = 9;
  EXPECT_TRUE(load_fails(count));
  // A sum-group count larger than the data.
  {
    old_record rec(51, 468);
    // Written by hand so that the bad number lands in an exact place: list count, class, version
    // pair, then the base fields up to the count under test.
    rec.ar.WriteCount(1);
    rec.ar.WriteClass(RUNTIME_CLASS(CCommandBtn));
    rec.ar << static_cast<DWORD>(51) << static_cast<DWORD>(468) << 1 << 0 << static_cast<DWORD>(0)
           << static_cast<DWORD>(0) << 0 << 0 << 0;
    rec.ar << CString(u"") << CString(u"") << CString(u"") << CString(u"") << 0 << 0 << 0 << 0;
    // The last number claims 2147483647 entries. It has to be refused by the archive exception; an
    // allocation that fails would raise a different one and not pass.
    rec.ar << 0 << 1.0f << 1 << 0x7FFFFFFF;
    EXPECT_TRUE(load_fails(rec.Bytes()));
  }
  // A reserved-list count larger than the data.
  {
    old_record rec(51, 468);
    rec.ar.WriteCount(1);
    rec.ar.WriteClass(RUNTIME_CLASS(CCommandBtn));
    rec.ar << static_cast<DWORD>(51) << static_cast<DWORD>(468) << 1 << 0 << static_cast<DWORD>(0)
           << static_cast<DWORD>(0) << 0 << 0 << 0;
    rec.ar << CString(u"") << CString(u"") << CString(u"") << CString(u"") << 0 << 0 << 0 << 0;
    // The sum-group count is 0 this time, so the reader gets past it to the reserved lists.
    rec.ar << 0 << 1.0f << 1 << 0 << 0 << 0 << 0 << 0 << 0 << 0 << 0;
    rec.ar << 0 << 0 << 0 << 0 << 0 << 0 << 1000000;  // the byte-block list
    EXPECT_TRUE(load_fails(rec.Bytes()));
  }
  // An unknown class.
  {
    old_record rec(51, 468);
    rec.ar.WriteCount(1);
    // WriteClass needs a class that exists, so the new-class tag, schema, name length and name are
    // written separately. The length must match the 12 letters that follow.
    rec.ar << static_cast<WORD>(0xFFFF) << static_cast<WORD>(20) << static_cast<WORD>(12);
    rec.ar.Write("CNoSuchThing", 12);
    rec.ar << static_cast<DWORD>(51);
    EXPECT_TRUE(load_fails(rec.Bytes()));
  }
}

TEST_F(control_records, skipping_typed_values) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    EXPECT_EQ(SkipArchiveValues(ar, 0, 1, 0), -1);  // storing: nothing
    // Two blocks, each a count followed by its bytes: 3 with 1, 2, 3, then 1 with 9. The 77 behind
    // them shows where skipping stopped.
    ar << 3 << static_cast<BYTE>(1) << static_cast<BYTE>(2) << static_cast<BYTE>(3) << 1 << static_cast<BYTE>(9)
       << 77;
    ar.Close();
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  // A count of zero must also leave the position alone, or the next call would start inside the
  // first block.
  EXPECT_EQ(SkipArchiveValues(ar, 0, 0, 6), -1);  // nothing to read
  EXPECT_EQ(SkipArchiveValues(ar, 0, 2, 6), 1);   // two counted blocks
  int after = 0;
  ar >> after;
  EXPECT_EQ(after, 77);
}

TEST_F(control_records, temporary_controls_stay_out_of_the_screen_file) {
  CControlsArray list;
  for (int i = 0; i < 10; ++i) {
    auto* b = new CCommandBtn;
    b->SetTemporary(i == 3 || i == 7);
    list.Add(b);
  }
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    list.Serialize(ar);
    ar.Close();
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  // Ten controls less the two temporary ones, 3 and 7. The count must leave them out as well,
  // because a reader takes as many objects as it announces.
  EXPECT_EQ(ar.ReadCount(), 8u);
}

TEST_F(control_records, fonts_scale_by_height_and_width_apart) {
  CCommandBtn b;
  b.m_font[0].lf.lfHeight = -12;
  b.m_font[0].lf.lfWidth = 5;
  // The first factor acts on the height, -12 * 2 = -24, the second on the width, 5 * 1 = 5. The
  // unscaled copy keeps -12.
  b.ScaleFonts(2, 1);
  EXPECT_EQ(b.m_font[0].lf.lfHeight, -24);
  EXPECT_EQ(b.m_font[0].lf.lfWidth, 5);
  EXPECT_EQ(b.m_unscaled[0].lf.lfHeight, -12);
  // One zero factor cancels the whole call: the height stays at -24 although its own factor, 1, is
  // valid.
  b.ScaleFonts(1, 0);
  EXPECT_EQ(b.m_font[0].lf.lfHeight, -24);
}

TEST_F(control_records, a_list_naming_one_control_twice_is_refused) {
  // The second entry refers back to the first object: the list would own
  // it twice.
  CCommandBtn button;
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar.WriteCount(2);
    ar.WriteObject(&button);
    // The archive already knows this object, so it writes only a reference to the first one.
    ar.WriteObject(&button);
    ar.Close();
  }
  file.SeekToBegin();
  CArchive ar(&file, CArchive::load);
  CControlsArray list;
  try {
    list.Serialize(ar);
    ADD_FAILURE() << "the list was read";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
  }
  // The entry read before the failure stays in the list, which owns it. Loading through the
  // document, as in the damaged-record test, must leave none.
  EXPECT_EQ(list.GetSize(), 1);
}

}  // namespace
