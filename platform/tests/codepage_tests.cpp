// Windows code pages through iconv, and the Win32 conversion pair.
#include <gtest/gtest.h>

#include "platform/text/codepage.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"

namespace {

TEST(CodePage, Cp1252RoundTripsEveryByte) {
  std::string all;
  // Byte 0 is left out, so 255 bytes are tried, among them the five that 1252 leaves undefined.
  // The counter is an int because an unsigned 8-bit one could never reach 256 and the loop would
  // not end.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  std::string utf8, back;
  ASSERT_TRUE(plat_codepage_to_utf8(1252, all, utf8));
  ASSERT_TRUE(plat_utf8_valid(utf8));
  ASSERT_TRUE(plat_utf8_to_codepage(1252, utf8, back));
  EXPECT_EQ(back, all);

  std::u16string wide;
  ASSERT_TRUE(plat_codepage_to_utf16(1252, "\x80\x81\x9F\xE9", wide));
  EXPECT_EQ(wide, u"\u20AC\u0081\u0178\u00E9");  // 0x81 is undefined: it stands for U+0081
}

TEST(CodePage, UnknownCodePage) {
  EXPECT_FALSE(plat_codepage_known(12345));
  EXPECT_EQ(plat_codepage_iconv_name(12345), nullptr);
  // The string starts non-empty so that the check for emptiness proves a failed conversion clears
  // its output.
  std::string out = "old";
  EXPECT_FALSE(plat_codepage_to_utf8(12345, "abc", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(plat_utf8_to_codepage(12345, "abc", out));

  char16_t wide[8];
  // The last error is zeroed first, so the code read afterwards must come from this call and not
  // from an earlier one.
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", -1, wide, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  char narrow[8];
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(12345, 0, u"abc", -1, narrow, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePage, DecodeTable) {
  struct row {
    UINT codepage;
    std::string bytes;
    std::u16string text;
  };
  // Each row is tried in both directions, so its bytes must be the ones the encoder picks for that
  // text. The two UTF-16 rows give a length of 4 because their bytes contain a zero, where a plain
  // literal would be cut short. 1200 stores the low byte first (A is 41 00), 1201 the high byte
  // first (00 41).
  const row rows[] = {
      {CP_ACP, "\x80", u"\u20AC"},            // CP_ACP is 1252
      {CP_OEMCP, "\x82", u"\u00E9"},          // CP_OEMCP is 437
      {437, "\xC9\xCD", u"\u2554\u2550"},     // box drawing
      {850, "\x9D", u"\u00D8"},
      {866, "\x80", u"\u0410"},
      {874, "\xA1", u"\u0E01"},
      {932, "\x82\xA0", u"\u3042"},           // Shift-JIS hiragana a
      {936, "\xC4\xE3", u"\u4F60"},
      {949, "\xB0\xA1", u"\uAC00"},
      {950, "\xA4\x40", u"\u4E00"},
      {1250, "\xA3\xB3", u"\u0141\u0142"},
      {1251, "\xC0\xFF", u"\u0410\u044F"},
      {1253, "\xC1", u"\u0391"},
      {1254, "\xD0", u"\u011E"},
      {1255, "\xE0", u"\u05D0"},
      {1256, "\xC7", u"\u0627"},
      {1257, "\xC0", u"\u0104"},
      {1258, "\xC3", u"\u0102"},
      {20866, "\xE1", u"\u0410"},             // KOI8-R
      {28591, "\xE9", u"\u00E9"},
      {28605, "\xA4", u"\u20AC"},             // ISO-8859-15
      {CP_UTF8, "\xC3\xA9", u"\u00E9"},
      {1200, std::string("A\0\xAC\x20", 4), u"A\u20AC"},
      {1201, std::string("\0A\x20\xAC", 4), u"A\u20AC"},
  };
  for (const auto& r : rows) {
    std::u16string wide;
    ASSERT_TRUE(plat_codepage_known(r.codepage)) << r.codepage;
    ASSERT_TRUE(plat_codepage_to_utf16(r.codepage, r.bytes, wide)) << r.codepage;
    EXPECT_EQ(wide, r.text) << r.codepage;
    std::string back;
    // Encoding starts from the expected text and not from the decoded one, so a decoding error
    // cannot carry over into this half.
    ASSERT_TRUE(plat_utf16_to_codepage(r.codepage, r.text, back)) << r.codepage;
    EXPECT_EQ(back, r.bytes) << r.codepage;
  }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
  std::string out;
  // One question mark stands for one character, not for one byte or UTF-16 unit: 2 + 3 + 4 bytes
  // go in and three come out, although the last character is a surrogate pair in UTF-16.
  ASSERT_TRUE(plat_utf8_to_codepage(1252, "\xC4\x80\xE2\x82\xAC\xF0\x9D\x84\x9E", out));  // Ā € 𝄞
  EXPECT_EQ(out, "?\x80?");
  ASSERT_TRUE(plat_utf8_to_codepage(1251, "\xC3\xA9", out));
  EXPECT_EQ(out, "?");
}

TEST(CodePage, MultiByteToWideCharSizes) {
  // -1 takes the terminator too, so the count includes it.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, nullptr, 0), 4);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 0), 3);
  // Four UTF-8 bytes make one surrogate pair, and the terminator brings the count to 3.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9D\x84\x9E", -1, nullptr, 0), 3);

  char16_t wide[8] = {};
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "caf\xE9", -1, wide, 8), 5);
  EXPECT_EQ(std::u16string(wide), u"caf\u00E9");

  SetLastError(0);
  // Seven units are needed, six letters and the terminator, and only three fit.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcdef", -1, wide, 3), 0);  // short buffer
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -1, wide, 4), 4);      // exactly enough

  SetLastError(0);
  // A length of 0 is an error, not an empty conversion; only the -1 form measures the string
  // itself.
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 0, wide, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, nullptr, -1, wide, 4), 0);

  // Malformed UTF-8 becomes U+FFFD, unless MB_ERR_INVALID_CHARS asks to fail.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 8), 2);
  EXPECT_EQ(wide[1], u'\xFFFD');
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePage, WideCharToMultiByteSizesAndDefaults) {
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20AC", -1, nullptr, 0, nullptr, nullptr), 4);
  // The single kana takes two bytes in Shift-JIS, and the explicit length of 1 leaves the
  // terminator out.
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u3042", 1, nullptr, 0, nullptr, nullptr), 2);

  char out[16] = {};
  // Starts as TRUE so that the FALSE checked below proves the call writes the flag even when
  // nothing was replaced.
  BOOL used = TRUE;
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u00E9\u20AC", -1, out, 16, nullptr, &used), 3);
  EXPECT_STREQ(out, "\xE9\x80");
  EXPECT_FALSE(used);

  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u0100b", -1, out, 16, nullptr, &used), 4);
  EXPECT_STREQ(out, "a?b");
  EXPECT_TRUE(used);
  // The caller's default character takes the place of the question mark.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u0100b", -1, out, 16, "#", &used), 4);
  EXPECT_STREQ(out, "a#b");

  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abcdef", -1, out, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

  // UTF-8 takes no default character; a lone surrogate becomes U+FFFD unless
  // WC_ERR_INVALID_CHARS asks to fail.
  SetLastError(0);
  // The flag pointer alone causes the refusal: the default character is null and the letter would
  // need no replacement.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", -1, out, 16, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The two surrogates are joined into U+1D11E, which takes four bytes. No terminator is written
  // for an explicit length, so the result is compared by its count.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xD834\xDD1E", 2, out, 16, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(out, 4), "\xF0\x9D\x84\x9E");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xD834", 1, out, 16, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(out, 3), "\xEF\xBF\xBD");
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD834", 1, out, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePage, AnsiAndOem) {
  // These are the same pages that CP_ACP and CP_OEMCP select in the decode table.
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
}

}  // namespace
