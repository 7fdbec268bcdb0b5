// UTF-8 <-> UTF-16, malformed input, and simple case folding.
#include <gtest/gtest.h>

#include "platform/text/casefold.h"
#include "platform/text/unicode.h"

namespace {

// Compares the conversions with fixed tables, sweeps the code points through both directions, and
// checks comparison without case. One row type serves both conversion tables, but each direction
// has its own rows, because malformed input does not survive a round trip: it turns into U+FFFD,
// which goes back as EF BF BD. The case tests then run on UTF-8 and UTF-16 text, malformed bytes
// included.
struct utf8_case {
  const char* label;
  std::string utf8;
  std::u16string utf16;
};

TEST(Unicode, Utf8ToUtf16Table) {
  // A sequence that is right so far but cut short gives one U+FFFD; one whose second byte is
  // already impossible gives one for each byte. So E2 82 gives one, while E0 80 AF gives three, as
  // 80 may not follow E0. The row with a NUL passes its length, since a plain literal would end at
  // the NUL.
  const utf8_case cases[] = {
      {"empty", "", u""},
      {"ascii", "Screens", u"Screens"},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes make a surrogate pair", "\xF0\x9D\x84\x9E", u"\xD834\xDD1E"},
      {"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      {"embedded NUL", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"stray continuation byte", "\x80", u"\xFFFD"},
      {"lead byte at the end", "a\xC3", u"a\xFFFD"},
      {"lead byte before ASCII", "\xC3(", u"\xFFFD("},
      {"cut three-byte sequence is one U+FFFD", "\xE2\x82", u"\xFFFD"},
      {"cut three-byte sequence before ASCII", "\xE2\x82\x41", u"\xFFFD\x41"},
      {"cut four-byte sequence is one U+FFFD", "\xF0\x9F\x98", u"\xFFFD"},
      {"overlong two bytes", "\xC0\xAF", u"\xFFFD\xFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xFFFD\xFFFD\xFFFD"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},
      {"FF byte", "\xFF", u"\xFFFD"},
      {"FE FF bytes", "\xFE\xFF", u"\xFFFD\xFFFD"},
      {"good after bad", "\xFF\xC3\xA9", u"\xFFFD\u00E9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat_utf8_to_utf16(c.utf8), c.utf16) << c.label;
    // Validity is worked out, not listed: a row is valid when its UTF-16 converts back to the same
    // bytes. The byte 80 becomes U+FFFD and returns as EF BF BD, so plat_utf8_valid must refuse
    // it.
    bool valid = plat_utf16_to_utf8(c.utf16) == c.utf8;
    EXPECT_EQ(plat_utf8_valid(c.utf8), valid) << c.label;
  }
}

TEST(Unicode, Utf16ToUtf8Table) {
  // Each surrogate without a partner becomes one U+FFFD, EF BF BD in UTF-8. In high, high, low the
  // first is alone and the second pairs with the low one; the reversed pair gives two
  // replacements.
  const utf8_case cases[] = {
      {"pair", "\xF0\x9D\x84\x9E", u"\xD834\xDD1E"},
      {"lone high surrogate", "\xEF\xBF\xBD", u"\xD800"},
      {"lone low surrogate", "\xEF\xBF\xBDx", u"\xDC00x"},
      {"high surrogate at the end", "a\xEF\xBF\xBD", u"a\xD834"},
      {"pair the wrong way round", "\xEF\xBF\xBD\xEF\xBF\xBD", u"\xDD1E\xD834"},
      {"high, high, low", "\xEF\xBF\xBD\xF0\x9D\x84\x9E", u"\xD834\xD834\xDD1E"},
      {"latin and cyrillic", "\xC3\xA9\xD0\x96", u"\u00E9\u0416"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat_utf16_to_utf8(c.utf16), c.utf8) << c.label;
}

TEST(Unicode, EveryCodePointRoundTrips) {
  // Takes each code point below 0x20000, then steps by 97, so the higher ones are sampled.
  for (char32_t c = 1; c <= 0x10FFFF; c += (c < 0x20000 ? 1 : 97)) {
    // Surrogates are not characters, and their three-byte form is malformed UTF-8, so they cannot
    // round trip.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string utf8;
    plat_utf8_append(utf8, c);
    ASSERT_TRUE(plat_utf8_valid(utf8)) << std::hex << static_cast<uint32_t>(c);
    std::u16string wide = plat_utf8_to_utf16(utf8);
    ASSERT_EQ(wide.size(), c >= 0x10000 ? 2u : 1u);
    ASSERT_EQ(plat_utf16_to_utf8(wide), utf8) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(Unicode, WcsLen) {
  EXPECT_EQ(plat_wcslen(u"abc"), 3u);
  EXPECT_EQ(plat_wcslen(u""), 0u);
  // A null pointer counts as an empty string.
  EXPECT_EQ(plat_wcslen(nullptr), 0u);
  EXPECT_EQ(plat_wview(u"xy"), u"xy");
}

TEST(CaseFold, EqualWithoutCaseTable) {
  struct row {
    const char* a;
    const char* b;
    bool equal;
  };
  // Equal texts may differ in byte length: long s takes two bytes and S one, so sizes cannot be
  // compared up front. Some literals are split because a following D or e would be read as part of
  // the hex escape.
  const row rows[] = {
      {"SCREENS", "Screens", true},
      {"screens", "SCREENS", true},
      {"Screens", "Screen", false},
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true},                  // ÉTÉ / été
      {"\xC3\x96KONOMIE", "\xC3\xB6konomie", true},                       // Ö / ö
      {"\xC5\x81\xC3\x93" "D\xC5\xB9", "\xC5\x82\xC3\xB3" "d\xC5\xBA", true},  // ŁÓDŹ / łódź
      {"\xC5\xB8", "\xC3\xBF", true},                                     // Ÿ / ÿ
      {"\xD0\x94\xD0\x90\xD0\x9D\xD0\x9D\xD0\xAB\xD0\x95", "\xD0\xB4\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5",
       true},                                                             // ДАННЫЕ / данные
      {"\xD0\x81", "\xD1\x91", true},                                     // Ё / ё
      {"\xCE\xA3\xCE\x99\xCE\xA3", "\xCF\x83\xCE\xB9\xCF\x82", true},     // ΣΙΣ / σις (final sigma)
      {"\xCE\x86", "\xCE\xAC", true},                                     // Ά / ά
      {"\xC5\xBF", "S", true},                                            // long s
      {"\xC2\xB5", "\xCE\x9C", true},                                     // micro sign / Μ
      {"\xE1\xBA\xA0", "\xE1\xBA\xA1", true},                             // Ạ / ạ (Vietnamese)
      {"Stra\xC3\x9F" "e", "STRASSE", false},                             // simple folding only
      {"\xC4\xB0", "i", false},                                           // dotted capital I: no simple fold
      {"\xFF", "\xFE", false},                                            // malformed bytes stay distinct
      {"a\xFF", "A\xFF", true},
      {"Control Panel", "CONTROL PANEL", true},                           // all ASCII
      {"Control Panel", "Control Pane", false},
      {"", "", true},
      {"", "a", false},
      {"cla\xC5\xBF", "CLAS", true},                                   // ASCII, then a long s
      {"cla\xC5\xBF", "CLA", false},
      {"ab\xC3\x89", "AC\xC3\xA9", false},                             // differs before the first non-ASCII
  };
  for (const auto& r : rows) EXPECT_EQ(plat_equal_nocase(r.a, r.b), r.equal) << r.a << " / " << r.b;
}

TEST(CaseFold, Utf16AndOrder) {
  // The explicit views choose the UTF-16 form of the comparison.
  EXPECT_TRUE(plat_equal_nocase(std::u16string_view(u"Control Panel"), std::u16string_view(u"CONTROL PANEL")));
  EXPECT_TRUE(plat_equal_nocase(std::u16string_view(u"\u0416"), std::u16string_view(u"\u0436")));
  EXPECT_FALSE(plat_equal_nocase(std::u16string_view(u"ab"), std::u16string_view(u"abc")));
  // Order follows the folded text. By raw bytes "BANANA" would come first, as B is 0x42 and a is
  // 0x61.
  EXPECT_LT(plat_compare_nocase("apple", "BANANA"), 0);
  EXPECT_GT(plat_compare_nocase("Cherry", "banana"), 0);
  EXPECT_EQ(plat_compare_nocase("MiXeD", "mixed"), 0);
  // Folding goes to the small letters.
  EXPECT_EQ(plat_fold_utf8("\xC3\x89T\xC3\x89"), "\xC3\xA9t\xC3\xA9");
}

}  // namespace
