// The screen file: every version the reader takes, the newest written and
// read back equal, embedded items kept byte for byte, passwords kept only
// as salted hashes, and damaged files refused whole.
#include <algorithm>
#include <filesystem>

#include "platform/framework/afx_ole_item.h"
#include "ui/screens/tests/screen_fixture.h"

namespace {

// Fixture for tests that push records through the document's open and save. Read writes a
// hand-built record to disk and opens it, so the reader is entered the same way as for a saved
// file, and Commands turns a command list into something gtest can compare and print.
class screen_file : public screens_test {
 protected:
  // Reads a hand-built record through the document's open.
  bool Read(CScreenDoc& doc, const std::vector<uint8_t>& contents) {
    // The name is fixed because the damaged-file test expects this very path in the message box.
    const std::string file = dir.file("hand.QNN");
    EXPECT_TRUE(delvo_test::write_raw_screen_file(file, contents));
    return doc.OpenDocumentFile(CString::FromUtf8(file), 2) != FALSE;
  }
  // Puts the type first and drops the action, although Add takes action, text, type: {2,
  // u"SIMULATE>SETVAL|a=1", 7} comes out as {7, u"SIMULATE>SETVAL|a=1"}.
  static std::vector<std::pair<int, std::u16string>> Commands(const PROP_COMMANDBTN& list) {
    std::vector<std::pair<int, std::u16string>> out;
    for (INT_PTR i = 0; i < list.commands.GetSize(); ++i)
      out.push_back({list.commands[i].Type, list.commands[i].strCmd.GetString()});
    return out;
  }
};

TEST_F(screen_file, the_newest_version_reads_back_equal) {
  CScreenDoc doc;
  PROP_SCREEN& s = *doc.GetScreenSettings();
  // Each setting gets a recognisable value of its own where its type allows, so a field that is
  // skipped or read out of order shows up in the checks below.
  s.bmpType = 7;
  s.fDefaultClr = 0;
  s.FillColour = RGB(10, 20, 30);
  s.GradientColour = RGB(200, 100, 0);
  s.GradientType = 2;
  s.strBitmapFile = u"sky.bmp";
  s.cmdActivation.bContinueIfFalse = 1;
  s.cmdActivation.commands.Add({2, u"SIMULATE>SETVAL|a=1", 7});
  s.cmdDeactivation.commands.Add({0, u"bye()", 12});
  s.arrLinkedIds.Add(u"501");
  s.arrLinkedScreens.Add(u"Other.QNN");
  s.fUseTemplate = s.fCopyAll = s.fCopyBackgrounds = s.fCopyControls = s.fCopyActivation = 1;
  s.fCopyDeactivation = s.fCopyDrawObjects = s.fCopyEmbedded = 1;
  s.strTemplateScreen = u"Parent.QNN";
  s.strTitle = u"Title <&>";
  s.strOpenScript = u"open()";
  s.fOpenScriptFirst = 0;
  s.strCloseScript = u"close()";
  s.fCloseScriptFirst = 0;
  s.fOverrideClose = 1;
  s.strOverrideCloseScript = u"instead()";
  s.fStringTable = 1;
  s.xMiniPos = 12;
  s.yMiniPos = 34;
  s.fTabDisabled = 1;
  doc.m_rectWindow = CRect(1, 2, 303, 404);
  // The TRUE is what comes back below as m_fAskInPlayer. The accented letter takes the password
  // outside ASCII.
  doc.ChangePassword(u"s\u00e9same", TRUE);
  auto* button = new CCommandBtn;
  button->m_prop.strWindowText = u"Go";
  button->m_cmd.commands.Add({2, u"", 5});
  doc.AddControl(button);
  const CString file = path("round.QNN");
  ASSERT_TRUE(doc.OnSaveDocument(file));

  CScreenDoc back;
  ASSERT_TRUE(back.OpenDocumentFile(file, 2));
  const PROP_SCREEN& b = *back.GetScreenSettings();
  EXPECT_EQ(b.bmpType, 7);
  EXPECT_EQ(b.fDefaultClr, 0);
  EXPECT_EQ(b.FillColour, RGB(10, 20, 30));
  EXPECT_EQ(b.GradientColour, RGB(200, 100, 0));
  EXPECT_EQ(b.GradientType, 2);
  EXPECT_EQ(b.strBitmapFile, CString(u"sky.bmp"));
  EXPECT_EQ(b.cmdActivation.bContinueIfFalse, 1);
  EXPECT_EQ(Commands(b.cmdActivation), (std::vector<std::pair<int, std::u16string>>{{7, u"SIMULATE>SETVAL|a=1"}}));
  EXPECT_EQ(Commands(b.cmdDeactivation), (std::vector<std::pair<int, std::u16string>>{{12, u"bye()"}}));
  ASSERT_EQ(b.arrLinkedIds.GetSize(), 1);
  EXPECT_EQ(b.arrLinkedIds[0], CString(u"501"));
  EXPECT_EQ(b.arrLinkedScreens[0], CString(u"Other.QNN"));
  // Eight flags of 1 each were set above, so a single flag lost on the way gives 7.
  EXPECT_EQ(b.fUseTemplate + b.fCopyAll + b.fCopyBackgrounds + b.fCopyControls + b.fCopyActivation +
                b.fCopyDeactivation + b.fCopyDrawObjects + b.fCopyEmbedded,
            8);
  EXPECT_EQ(b.strTemplateScreen, CString(u"Parent.QNN"));
  EXPECT_EQ(b.strTitle, CString(u"Title <&>"));
  EXPECT_EQ(b.strOpenScript, CString(u"open()"));
  EXPECT_EQ(b.fOpenScriptFirst, 0);
  EXPECT_EQ(b.strCloseScript, CString(u"close()"));
  EXPECT_EQ(b.fCloseScriptFirst, 0);
  EXPECT_EQ(b.fOverrideClose, 1);
  EXPECT_EQ(b.strOverrideCloseScript, CString(u"instead()"));
  EXPECT_EQ(b.fStringTable, 1);
  EXPECT_EQ(b.fTabDisabled, 1);
  // Read into the player's pair and copied to the designer's.
  EXPECT_EQ(b.xMiniPosPlayer, 12);
  EXPECT_EQ(b.yMiniPosPlayer, 34);
  EXPECT_EQ(b.xMiniPos, 12);
  EXPECT_EQ(b.yMiniPos, 34);
  EXPECT_EQ(back.m_rectWindow, CRect(1, 2, 303, 404));
  // The record holds one window rectangle, and opening fills both the designer's and the player's
  // from it.
  EXPECT_EQ(back.m_rectPlayerWindow, CRect(1, 2, 303, 404));
  EXPECT_EQ(back.m_fAskInPlayer, 1);
  EXPECT_TRUE(back.GetPasswordRecord() == doc.GetPasswordRecord());
  ASSERT_EQ(back.Controls().GetSize(), 1);
  EXPECT_EQ(back.Controls()[0]->m_prop.strWindowText, CString(u"Go"));
  // Opening fills in settings and controls, but none of that may count as an edit.
  EXPECT_FALSE(back.IsModified());
}

// Builds one record for each layout, opens it and compares the result with the row's expectations.
// The versions sit on the points where old_screen::bytes changes its layout, so a wrong limit in
// the reader puts it out of step.
TEST_F(screen_file, every_older_version_reads) {
  // settings_of_142_on covers the linked ids (build 142), the title (176) and the mini position
  // (332) together. That holds only while no row lies between those builds: 51/150 would have
  // linked ids but no title and would need separate flags.
  struct row {
    const char* name;
    old_screen file;
    std::vector<std::pair<int, std::u16string>> activation, deactivation;
    bool password_read;
    int default_fill;
    bool settings_of_142_on;
  };
  // Types 8 and 9 are ones that older versions renumber, and 2 is one that stays, so each list
  // shows both cases.
  auto make = [](uint32_t major, uint32_t minor) {
    old_screen f;
    f.major = major;
    f.minor = minor;
    f.activation = {{0, 8, u"eight"}, {0, 9, u"nine"}, {0, 2, u"two"}};
    f.deactivation = {{0, 8, u"d-eight"}};
    f.password = u"open sesame";
    return f;
  };
  old_screen v19 = make(19, 0);
  v19.fill = int32_t(0xFFC0C0C0);  // a top byte set turns the default colour on (and is flipped)
  // Version 19 writes only the texts. The 7 expected in the row is supplied by the reader and not
  // taken from these entries.
  v19.activation = {{0, 7, u"SIMULATE>RUNNAME|a"}, {0, 7, u"MENU>RUN"}};
  // This list is written to the file but must not turn up as deactivation commands, so the row
  // expects none. The d-eight entry from make is not written for this version.
  v19.oldest_second_list = {u"ignored"};
  old_screen v20 = make(20, 1);
  old_screen v23 = make(23, 17);
  // 432 is the last build with counted command lists and 433 the first that stores them through
  // SerializeLook. Both must read to the same result.
  old_screen v432 = make(51, 432);
  old_screen v433 = make(51, 433);
  // 363 is the first build that stores each password character in two bytes instead of one.
  old_screen v363 = make(51, 363);
  row rows[] = {
      // Version 19: one string list of engine commands, no password, the
      // default colour only from the fill's top byte.
      {"19", v19, {{7, u"SIMULATE>RUNNAME|a"}, {7, u"MENU>RUN"}}, {}, false, 1, false},
      // 20/1: counted lists, still no password; types above 2 move up one.
      {"20/1", v20, {{9, u"eight"}, {10, u"nine"}, {2, u"two"}}, {{9, u"d-eight"}}, false, 0, false},
      // 23/17: 8 becomes 9 then 10, 9 becomes 10 then 11.
      {"23/17", v23, {{10, u"eight"}, {11, u"nine"}, {2, u"two"}}, {{10, u"d-eight"}}, true, 0, false},
      {"51/363", v363, {{8, u"eight"}, {9, u"nine"}, {2, u"two"}}, {{8, u"d-eight"}}, true, 0, true},
      {"51/432", v432, {{8, u"eight"}, {9, u"nine"}, {2, u"two"}}, {{8, u"d-eight"}}, true, 0, true},
      {"51/433", v433, {{8, u"eight"}, {9, u"nine"}, {2, u"two"}}, {{8, u"d-eight"}}, true, 0, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    services.boxes.clear();
    CScreenDoc doc;
    ASSERT_TRUE(Read(doc, r.file.bytes()));
    EXPECT_TRUE(services.boxes.empty());
    const PROP_SCREEN& s = *doc.GetScreenSettings();
    EXPECT_EQ(Commands(s.cmdActivation), r.activation);
    EXPECT_EQ(Commands(s.cmdDeactivation), r.deactivation);
    EXPECT_EQ(doc.HasPassword(), r.password_read);
    if (r.password_read) {
      // The text is never kept: it became a salted hash that matches it.
      EXPECT_TRUE(screen_password::IsHashedForm(doc.GetPasswordRecord().Stored()));
      screen_password probe = doc.GetPasswordRecord();
      EXPECT_TRUE(probe.Matches(u"open sesame"));
      EXPECT_FALSE(probe.Matches(u"open sesamE"));
      // The player's flag came with version 51 build 64.
      EXPECT_EQ(doc.m_fAskInPlayer, r.file.from(64) ? 1 : 0);
    }
    EXPECT_EQ(s.fDefaultClr, r.default_fill);
    // For version 19 this also shows the flipped top byte: 0xFFC0C0C0 in the file becomes
    // 0x00C0C0C0.
    EXPECT_EQ(s.FillColour, 0x00C0C0C0u);
    EXPECT_EQ(s.bmpType, 2);
    EXPECT_EQ(s.strBitmapFile, CString(u"back.bmp"));
    EXPECT_EQ(s.GradientType, 1);
    EXPECT_EQ(s.GradientColour, 0x00FF8000u);
    EXPECT_EQ(doc.m_rectWindow, CRect(10, 20, 330, 220));
    EXPECT_EQ(s.arrLinkedIds.GetSize(), r.settings_of_142_on ? 1 : 0);
    EXPECT_EQ(s.strTitle.IsEmpty(), !r.settings_of_142_on);
    // -9999 is what the field holds when the file brings no position; 33 is old_screen's mini_x.
    EXPECT_EQ(s.xMiniPos, r.settings_of_142_on ? 33 : -9999);
  }
}

TEST_F(screen_file, a_migrated_password_is_written_back_only_as_its_hash) {
  old_screen old;
  old.major = 51;
  // Build 400 is past 363, so the password is stored as two-byte units, the same width as the
  // scrambled needle searched for below.
  old.minor = 400;
  old.password = u"letmein";
  CScreenDoc doc;
  ASSERT_TRUE(Read(doc, old.bytes()));
  const CString file = path("saved.QNN");
  ASSERT_TRUE(doc.OnSaveDocument(file));
  const std::vector<uint8_t> contents = delvo_test::read_screen_contents(file.ToUtf8());
  // Neither the text nor its scrambled form is in the file.
  for (const std::u16string& form : {std::u16string(u"letmein"), [] {
         // Scrambles the text the way old_screen::bytes does: the addend is taken from each unit
         // and the result cut to 16 bits.
         std::u16string s = u"letmein";
         for (char16_t& c : s) c = char16_t(c - SCREEN_PASSWORD_ADDEND);
         return s;
       }()}) {
    const auto* units = reinterpret_cast<const uint8_t*>(form.data());
    // Two bytes per unit, so the seven letters give a needle of 14 bytes.
    const std::vector<uint8_t> needle(units, units + form.size() * 2);
    EXPECT_EQ(std::search(contents.begin(), contents.end(), needle.begin(), needle.end()), contents.end());
  }
  CScreenDoc back;
  ASSERT_TRUE(back.OpenDocumentFile(file, 2));
  // The absence of the text proves little unless the saved hash still accepts the password.
  EXPECT_TRUE(back.GetPasswordRecord().Matches(u"letmein"));
}

// The record stores a length of 0 and goes straight on to the next field. old_screen's ask is 1
// but is not written, so the flag must stay 0. A reader that took it anyway would run four bytes
// ahead from there on.
TEST_F(screen_file, an_empty_password_is_the_length_alone) {
  old_screen with_none;
  with_none.password.clear();
  CScreenDoc doc;
  ASSERT_TRUE(Read(doc, with_none.bytes()));
  EXPECT_FALSE(doc.HasPassword());
  EXPECT_EQ(doc.m_fAskInPlayer, 0);  // not read after a length of 0
  EXPECT_EQ(doc.GetScreenSettings()->fTabDisabled, 0);
}

TEST_F(screen_file, an_item_storage_round_trips_byte_for_byte) {
  CScreenDoc doc;
  // The constructor ties the item to the document, so no separate add call follows.
  auto* item = new COleClientItem(&doc);
  // A 2 x 2 packed DIB, 24 bits.
  std::vector<uint8_t> dib(40 + 16, 0);
  // The fields of a BITMAPINFOHEADER: size at 0, width at 4, height at 8, planes at 12, bits per
  // pixel at 14. A row of two pixels takes 6 bytes and is padded to 8, so two rows need the 16
  // bytes after the header.
  dib[0] = 40;
  dib[4] = 2;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 24;
  // Consecutive multiples of 7 give 16 different byte values, so moved or swapped pixel bytes
  // would show.
  for (size_t i = 40; i < dib.size(); ++i) dib[i] = uint8_t(i * 7);
  ASSERT_TRUE(item->CreateStaticFromDIB(dib.data(), UINT(dib.size()), SIZE{500, 500}));
  const CString first = path("items.QNN");
  ASSERT_TRUE(doc.OnSaveDocument(first));

  CScreenDoc back;
  ASSERT_TRUE(back.OpenDocumentFile(first, 2));
  EXPECT_EQ(back.GetItemCount(), 1);
  const CString second = path("items2.QNN");
  ASSERT_TRUE(back.OnSaveDocument(second));
  // Compares the files themselves, so writing has to be repeatable as well as complete.
  EXPECT_EQ(dir.read("items.QNN"), dir.read("items2.QNN"));
}

// The archive over the file must be closed first, or bytes still in its buffer are missing. The
// seek is needed because writing leaves the position at the end.
std::vector<uint8_t> memory_bytes(CMemFile& file) {
  std::vector<uint8_t> out(static_cast<size_t>(file.GetLength()));
  file.SeekToBegin();
  file.Read(out.data(), static_cast<UINT>(out.size()));
  return out;
}

TEST_F(screen_file, damaged_files_are_refused_whole) {
  old_screen counted;
  // The offset adds up as 4 + 4 for the version, 4 for the int added in build 119, 4 for the fill,
  // 16 for the rectangle, and 2 each for the shape and control counts.
  counted.minor = 400;  // counted command lists: the activation count at 36
  const std::vector<uint8_t> whole = counted.bytes();
  auto with_int_at = [&](size_t offset, int32_t value) {
    std::vector<uint8_t> b = whole;
    // Lowest byte first, as the archive stores integers: -5 becomes FB FF FF FF.
    for (int i = 0; i < 4; ++i) b[offset + size_t(i)] = uint8_t(uint32_t(value) >> (8 * i));
    return b;
  };
  std::vector<uint8_t> unknown_class;
  {
    CMemFile f;
    {
      CArchive ar(&f, CArchive::store);
      // Version, the int of build 119, the fill, then a window of 0, 0, 10, 10, which leads
      // straight to the shape count.
      ar << static_cast<DWORD>(51) << static_cast<DWORD>(468) << 5 << 0 << 0 << 0 << 10 << 10;
      ar.WriteCount(1);
      // A shape of a class no library registers.
      ar << static_cast<WORD>(0xFFFF) << static_cast<WORD>(1) << static_cast<WORD>(9);
      // The name follows its stored length of 9 with no terminating zero.
      ar.Write("CNoSuchOb", 9);
      ar.Close();
    }
    unknown_class = memory_bytes(f);
  }
  // An embedded item of a kind no item has.
  std::vector<uint8_t> bad_item;
  {
    CScreenDoc doc;
    auto* item = new COleClientItem(&doc);
    std::vector<uint8_t> dib(40 + 16, 0);
    dib[0] = 40;
    dib[4] = dib[8] = 2;
    dib[12] = 1;
    dib[14] = 24;
    ASSERT_TRUE(item->CreateStaticFromDIB(dib.data(), UINT(dib.size()), SIZE{500, 500}));
    const CString file = path("item.QNN");
    ASSERT_TRUE(doc.OnSaveDocument(file));
    bad_item = delvo_test::read_screen_contents(file.ToUtf8());
    const std::string name = "COleClientItem";
    // The class name is stored ahead of the first object of its class, which makes it a landmark
    // for finding the item's fields.
    auto at = std::search(bad_item.begin(), bad_item.end(), name.begin(), name.end());
    ASSERT_NE(at, bad_item.end());
    const size_t kind = size_t(at - bad_item.begin()) + name.size() + 4;  // after the item number
    bad_item[kind] = 9;
  }
  // Each row breaks the record at another stage of reading. The short one ends after 24 bytes,
  // halfway through the window rectangle; the cut one loses its last 40 bytes and stops inside the
  // value groups of build 332.
  struct row {
    const char* name;
    std::vector<uint8_t> bytes;
  } rows[] = {
      {"short", std::vector<uint8_t>(whole.begin(), whole.begin() + 24)},
      {"cut in the settings", std::vector<uint8_t>(whole.begin(), whole.end() - 40)},
      {"command count past the end", with_int_at(36, 0x10000000)},
      {"negative command count", with_int_at(36, -5)},
      {"control count past the end", [&] {
         std::vector<uint8_t> b = whole;
         // Offset 34 is the control count. FE FF reads as 65534, the largest count that fits the
         // two-byte form, since FFFF announces a longer one.
         b[34] = 0xFE;
         b[35] = 0xFF;
         return b;
       }()},
      {"unknown class", unknown_class},
      {"bad item storage", bad_item},
      {"not a record at all", std::vector<uint8_t>(3, 0xAB)},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.name);
    services.boxes.clear();
    CScreenDoc doc;
    // Something to lose: a failed read keeps neither it nor half a file.
    doc.AddControl(new CCommandBtn);
    EXPECT_FALSE(Read(doc, r.bytes));
    EXPECT_EQ(services.boxes, std::vector<std::string>{"Invalid file.\n" + dir.file("hand.QNN")});
    EXPECT_TRUE(doc.Controls().IsEmpty());
    // The hand-built records carry a type of 2, so 0 shows that the settings were reset and not
    // left half read.
    EXPECT_EQ(doc.GetScreenSettings()->bmpType, 0);
    EXPECT_TRUE(doc.GetScreenSettings()->cmdActivation.commands.IsEmpty());
    EXPECT_FALSE(doc.HasPassword());
    EXPECT_EQ(doc.GetItemCount(), 0);
  }
}

}  // namespace
