// The text conversions between Delvo's wide text and the engine's UTF-8,
// the narrow font record's conversion and the CommandProc forwarder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/core/delvo_base.h"
#include "ui/core/file_operation.h"
#include "ui/core/text_conversions.h"

namespace {

// Each row goes to UTF-8 and back, with the byte count from ToUtf8 fed to the calls that lead
// back.
TEST(TextConversions, WideAndUtf8BothWays) {
  struct row {
    const char16_t* wide;
    const char* utf8;
  };
  // The third row has 7 units and 11 bytes: the two letters outside ASCII take 2 bytes each and
  // the euro sign 3. Its literal is split after \x9F because the "e" that follows is a hex digit
  // and would be read as part of the escape.
  const row rows[] = {
      {u"", ""},
      {u"birth rate", "birth rate"},
      {u"Gr\u00F6\u00DFe \u20AC", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC"},
      {u"\U0001F600 x", "\xF0\x9F\x98\x80 x"},  // a surrogate pair: four bytes, two units
  };
  for (const row& r : rows) {
    // Filled beforehand, so that the empty row shows the old text is replaced, not kept or added
    // to.
    std::string narrow = "left over";
    const int bytes = ToUtf8(r.wide, narrow);
    EXPECT_EQ(narrow, r.utf8);
    EXPECT_EQ(bytes, int(std::strlen(r.utf8)));
    const int units = int(std::char_traits<char16_t>::length(r.wide));
    EXPECT_EQ(Utf8Length(r.utf8, bytes), units);
    char16_t buffer[16] = {};
    EXPECT_EQ(FromUtf8(r.utf8, bytes, buffer), units);
    // Built from the count, so this check does not rely on a zero after the text. The allocated
    // text below is read up to its zero, and the caller frees it with delete[].
    EXPECT_EQ(std::u16string(buffer, size_t(units)), r.wide);
    char16_t* allocated = nullptr;
    EXPECT_EQ(MultiByteToWideAlloc(r.utf8, bytes, &allocated), units);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::u16string(allocated), r.wide);
    delete[] allocated;
  }
  // Characters outside ASCII take more bytes than characters.
  std::string narrow;
  // Two letters of 2 bytes and one of 1 make 5 bytes for 3 characters.
  EXPECT_GT(ToUtf8(u"\u00E9t\u00E9", narrow), 3);
  EXPECT_EQ(ToUtf8(nullptr, narrow), 0);
  EXPECT_EQ(Utf8Length(nullptr, 4), 0);
  EXPECT_EQ(MultiByteToWideAlloc("x", 1, nullptr), -1);
}

TEST(FontRecord, TheNarrowRecordBecomesTheWideOne) {
  LOGFONTA narrow{};
  narrow.lfHeight = -13;
  narrow.lfWidth = 7;
  narrow.lfEscapement = 900;
  narrow.lfOrientation = 450;
  narrow.lfWeight = 700;
  narrow.lfItalic = 1;
  narrow.lfUnderline = 1;
  narrow.lfStrikeOut = 0;
  narrow.lfCharSet = 238;
  narrow.lfOutPrecision = 3;
  narrow.lfClipPrecision = 2;
  narrow.lfQuality = 5;
  narrow.lfPitchAndFamily = 0x22;
  std::strcpy(narrow.lfFaceName, "Caf\xC3\xA9 Sans");
  LOGFONTW wide{};
  EXPECT_EQ(ConvertFontRecord(&narrow, &wide), 1);
  EXPECT_EQ(wide.lfHeight, -13);
  EXPECT_EQ(wide.lfWidth, 7);
  EXPECT_EQ(wide.lfEscapement, 900);
  EXPECT_EQ(wide.lfOrientation, 450);
  EXPECT_EQ(wide.lfWeight, 700);
  EXPECT_EQ(wide.lfItalic, 1);
  EXPECT_EQ(wide.lfUnderline, 1);
  EXPECT_EQ(wide.lfCharSet, 238);
  EXPECT_EQ(wide.lfOutPrecision, 3);
  EXPECT_EQ(wide.lfClipPrecision, 2);
  EXPECT_EQ(wide.lfQuality, 5);
  EXPECT_EQ(wide.lfPitchAndFamily, 0x22);
  EXPECT_EQ(std::u16string(wide.lfFaceName), u"Caf\u00E9 Sans");
  // A face name that fills its field without a zero byte ends there.
  std::memset(narrow.lfFaceName, 'A', sizeof narrow.lfFaceName);
  // All 32 bytes of the narrow field are 'A' here; the last place of the wide field goes to the
  // zero, which leaves 31 letters.
  EXPECT_EQ(ConvertFontRecord(&narrow, &wide), 1);
  EXPECT_EQ(std::u16string(wide.lfFaceName), std::u16string(LF_FACESIZE - 1, u'A'));
}

TEST(CommandProcForwarder, TheObjectIsIgnored) {
  CDelvoBase core;
  SetDelvoCore(&core);
  int object = 0;
  EXPECT_EQ(CommandProcForwarder(&object, 6, 1, nullptr), 1);
  EXPECT_EQ(CommandProcForwarder(nullptr, 6, 7, nullptr), -1);
  EXPECT_EQ(CommandProcForwarder(&object, 129, 0, nullptr), -1);
  // Cleared before `core` goes out of scope, or the shared pointer would outlive the object.
  SetDelvoCore(nullptr);
}

}  // namespace
