// Small utilities and the stored font and name-and-value records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/delvo_utilities.h"
#include "platform/framework/afx_file.h"

namespace {

// Checks stored font and name-and-value records, then string searching, replacing, unique lists
// and bounded formatting. Record tests write through a storing archive into a memory file, take
// its bytes, and give them to a loading archive. This allows the layout to be compared byte by
// byte, and data to be cut short before it is read. The string tests work on values in memory and
// need no shared setup.
std::vector<BYTE> stored(const std::function<void(CArchive&)>& write) {
  CMemFile file;
  {
    // The archive lives in an inner scope and is closed there, so everything has reached the
    // memory file before its length is taken.
    CArchive ar(&file, CArchive::store);
    write(ar);
    ar.Close();
  }
  std::vector<BYTE> out(size_t(file.GetLength()));
  file.SeekToBegin();
  file.Read(out.data(), UINT(out.size()));
  return out;
}

// Takes the bytes by value: the memory file works on this private copy, which is declared first
// and so outlives both file and archive.
template <class F>
void load(std::vector<BYTE> bytes, F&& read) {
  CMemFile file(bytes.data(), UINT(bytes.size()));
  CArchive ar(&file, CArchive::load);
  read(ar);
}

// Most fields get values of their own, so a field skipped or stored in the wrong place shows up in
// the comparison.
LOGFONTW sample_font(const char16_t* face) {
  LOGFONTW f{};
  f.lfHeight = -13, f.lfWidth = 0, f.lfEscapement = 900, f.lfOrientation = -1, f.lfWeight = 700;
  f.lfItalic = 1, f.lfUnderline = 0, f.lfStrikeOut = 1, f.lfCharSet = 238, f.lfOutPrecision = 3;
  f.lfClipPrecision = 2, f.lfQuality = 5, f.lfPitchAndFamily = 0x22;
  // Stops after 31 units at the latest, so the last unit stays zero and the name is terminated.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) f.lfFaceName[i] = face[i];
  return f;
}

// The face is compared up to its terminator; units behind it carry no meaning and may differ.
bool same(const LOGFONTW& a, const LOGFONTW& b) {
  return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
         a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
         a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
         a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
         a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
         std::u16string(a.lfFaceName) == std::u16string(b.lfFaceName);
}

TEST(StoredRecords, FontRecordRoundTripsWithTheFaceAtItsOwnLength) {
  LOGFONTW font = sample_font(u"Arial");
  auto bytes = stored([&](CArchive& ar) {
    WriteLogFont(ar, font);
    WriteNamedValue(ar, u"Speed", 2.5f);
  });
  // Numbers are stored with the low byte first: -13 is F3 FF FF FF, 900 is 84 03 00 00 and 700 is
  // BC 02 00 00. Eight single bytes follow, then the string's prefix FF FE FF, its length 5 and
  // its UTF-16 units.
  std::vector<BYTE> head = {0xF3, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x84, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                            0xBC, 0x02, 0, 0, 1, 0, 1, 238, 3, 2, 5, 0x22, 0xFF, 0xFE, 0xFF, 5, 'A', 0};
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + long(head.size())), head);
  // The fixed part is 5 * 4 + 8 = 28 bytes; each string adds 4 bytes of prefix and length plus 10
  // for its five units. In all that is 60.
  EXPECT_EQ(bytes.size(), 28u + 4 + 10 + 4 + 10 + 4);  // face, then name and float
  load(bytes, [&](CArchive& ar) {
    LOGFONTW back{};
    ReadLogFont(ar, back);
    EXPECT_TRUE(same(back, font));
    CString name;
    float value = 0;
    ReadNamedValue(ar, name, value);
    EXPECT_EQ(name, u"Speed");
    EXPECT_EQ(value, 2.5f);
  });
}

TEST(StoredRecords, LongFaceNamesKeep31UnitsAndTheRecordAfterThem) {
  std::u16string long_face(40, u'F');
  auto bytes = stored([&](CArchive& ar) {
    LOGFONTW f = sample_font(u"x");
    // The record is written field by field, since a LOGFONTW cannot hold a face of 40 units.
    ar << int(f.lfHeight) << int(f.lfWidth) << int(f.lfEscapement) << int(f.lfOrientation) << int(f.lfWeight);
    for (int i = 0; i < 8; ++i) ar << BYTE(0);
    ar << CString(long_face);
    WriteNamedValue(ar, u"after", 1.0f);
  });
  load(bytes, [&](CArchive& ar) {
    LOGFONTW back;
    ReadLogFont(ar, back);
    EXPECT_EQ(std::u16string(back.lfFaceName), std::u16string(31, u'F'));
    CString name;
    float v;
    ReadNamedValue(ar, name, v);
    // The name is found only if all 40 stored units were consumed, though just 31 were kept.
    EXPECT_EQ(name, u"after");
  });
}

TEST(StoredRecords, WrongDirectionAndShortDataThrow) {
  auto bytes = stored([](CArchive& ar) { WriteNamedValue(ar, u"n", 1.0f); });
  // Turns a thrown archive exception into its cause, or -1 if nothing was thrown, so a missing
  // exception fails the comparison.
  auto cause = [](const std::function<void()>& f) {
    try {
      f();
    } catch (const CArchiveException& e) {
      return e.m_cause;
    }
    return -1;
  };
  load(bytes, [&](CArchive& ar) {
    EXPECT_EQ(cause([&] { WriteNamedValue(ar, u"x", 1); }), CArchiveException::readOnly);
    EXPECT_EQ(cause([&] { WriteLogFont(ar, LOGFONTW{}); }), CArchiveException::readOnly);
  });
  CMemFile file;
  CArchive out(&file, CArchive::store);
  CString n;
  float v;
  LOGFONTW f;
  EXPECT_EQ(cause([&] { ReadNamedValue(out, n, v); }), CArchiveException::writeOnly);
  EXPECT_EQ(cause([&] { ReadLogFont(out, f); }), CArchiveException::writeOnly);
  // Ends the storing archive without writing anything more to the file.
  out.Abort();
  // Cuts the final float in half: the name still reads, then the data runs out.
  bytes.resize(bytes.size() - 2);
  load(bytes, [&](CArchive& ar) { EXPECT_EQ(cause([&] { ReadNamedValue(ar, n, v); }), CArchiveException::endOfFile); });
}

TEST(StringHelpers, QuotesCaseAndUniqueEntries) {
  CString text(u"a,\"b,c\",d");
  // The commas are at 1, 4 and 7, and the one at 4 lies between quotes. A search from 2 therefore
  // passes it and finds 7.
  EXPECT_EQ(FindCharOutsideQuotes(&text, 0, u','), 1);
  EXPECT_EQ(FindCharOutsideQuotes(&text, 2, u','), 7);
  EXPECT_EQ(FindNarrowCharOutsideQuotes(u"a,\"b,c\",d", ',', 2), 7);
  EXPECT_EQ(FindNarrowCharOutsideQuotes(u"x\u00E9y", char(0xE9), 0), -1);  // 8-bit characters are never found
  EXPECT_EQ(FindCharOutsideQuotesA("\"x;\";y", ';', 0), 4);

  CString t(u"Time+TIME");
  ReplaceNoCase(&t, u"time", u"t");
  EXPECT_EQ(t, u"t+t");
  CString u(u"aaa");
  ReplaceNoCase(&u, u"a", u"aa");  // the replacement is not searched again
  EXPECT_EQ(u, u"aaaaaa");
  // An empty search text matches nothing, so the string stays as it is.
  ReplaceNoCase(&u, u"", u"x");
  EXPECT_EQ(u, u"aaaaaa");

  CDelvoStringArray list;
  // The result is the index of the new entry, or -1 if it is already there. AddUnique ignores
  // case, while AddUniqueCase takes "STOCK" as new beside "Stock".
  EXPECT_EQ(list.AddUnique(u"Stock"), 0);
  EXPECT_EQ(list.AddUnique(u"STOCK"), -1);
  EXPECT_EQ(list.AddUniqueCase(u"STOCK"), 1);
  EXPECT_EQ(list.AddUniqueCase(u"STOCK"), -1);
}

TEST(StringHelpers, FormatNeverPassesItsBuffer) {
  CString out;
  EXPECT_EQ(FormatToCString(&out, u"%d-%s", 7, u"x"), 3);
  EXPECT_EQ(out, u"7-x");
  std::u16string big(2000, u'q');
  // Text that does not fit is cut to 1023 units and reported with -1, not with the length.
  EXPECT_EQ(FormatToCString(&out, u"%s", big.c_str()), -1);
  EXPECT_EQ(out.GetLength(), 1023);
  // 1022 units and a pair make 1024, one too many; cutting at 1023 would leave half a pair.
  std::u16string pairs = std::u16string(1022, u'a') + u"\U0001F600";
  FormatToCString(&out, u"%s", pairs.c_str());
  EXPECT_EQ(out.GetLength(), 1022);  // the pair does not fit whole: it goes
}

}  // namespace
