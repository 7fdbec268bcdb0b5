// CString::Format with the Windows rules, in the C locale.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/framework/afx.h"

namespace {

// Formats known values through CString::Format and FormatNumber and compares the resulting UTF-8
// text. One table covers sizes, widths, text kinds and mismatched numbers that convert; the other
// tests cover the process locale, rejected formats and number patterns. A rejected call is
// expected to leave the string as it was.
TEST(CStringFormat, ConversionTable) {
  struct row {
    const char* label;
    CString got;
    const char* want;
  };
  auto f = [](const char16_t* fmt, auto... args) {
    CString s;
    s.Format(fmt, args...);
    return s;
  };
  const CString name = u"Größe";
  // Bit 32 plus 5: a conversion that takes 32 bits prints 5 and a 64-bit one 4294967301, so the
  // rows tell the two sizes apart.
  const int64_t big = 0x100000005LL;
  // In the %hd row 70000 keeps its low 16 bits: 70000 - 65536 = 4464. A negative * width means
  // left alignment, so -5 with 42 gives 42 and three spaces.
  const row rows[] = {
      {"wide %s", f(u"[%s]", name), "[Größe]"},
      {"wide literal", f(u"%s", u"ab"), "ab"},
      {"narrow %S is UTF-8", f(u"%S", "\xC3\xA4x"), "äx"},
      {"%hs narrow", f(u"%hs", "n"), "n"},
      {"%ls wide", f(u"%ls", u"w"), "w"},
      {"width and precision of text", f(u"[%5.2s|%-4s]", u"abc", u"d"), "[   ab|d   ]"},
      {"null text", f(u"%s", static_cast<const char16_t*>(nullptr)), "(null)"},
      {"%d 32 bits", f(u"%d", big), "5"},
      {"%ld 32 bits", f(u"%ld", big), "5"},
      {"%lld 64 bits", f(u"%lld", big), "4294967301"},
      {"%I64d 64 bits", f(u"%I64d", big), "4294967301"},
      {"%u of -1", f(u"%u", -1), "4294967295"},
      {"%x %X %o", f(u"%x %X %o", 255, 255, 8), "ff FF 10"},
      {"%#06x", f(u"%#06x", 26), "0x001a"},
      {"%hd 16 bits", f(u"%hd", 70000), "4464"},
      {"%c wide", f(u"%c%c", u'Ω', 'a'), "Ωa"},
      {"%C narrow in 1252", f(u"%C", 0x80), "€"},
      {"%*d", f(u"[%*d]", 5, 42), "[   42]"},
      {"%-*d", f(u"[%*d]", -5, 42), "[42   ]"},
      {"%.*f", f(u"%.*f", 2, 3.14159), "3.14"},
      {"%+08.3f", f(u"%+08.3f", 2.5), "+002.500"},
      {"%e two-digit exponent", f(u"%e", 12345.678), "1.234568e+04"},
      {"%g", f(u"%g %g", 0.0001, 1e20), "0.0001 1e+20"},
      {"%f of a float", f(u"%f", 0.5f), "0.500000"},
      {"%d of a double converts", f(u"%d", 7.9), "7"},
      {"%f of an int converts", f(u"%.1f", 3), "3.0"},
      {"percent", f(u"100%%"), "100%"},
      {"CString argument", f(u"%s-%s", CString(u"a"), CString(u"b")), "a-b"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got.ToUtf8(), r.want) << r.label;
}

TEST(CStringFormat, AlwaysCLocale) {
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because the next setlocale call may overwrite the text the returned pointer refers to.
  const std::string saved = before ? before : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  CString s;
  s.Format(u"%.2f", 1.5);
  // Put back before the check, so that later tests run in the locale they expect.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(s.ToUtf8(), "1.50");
}

TEST(CStringFormat, MismatchedOrMissingArgumentsThrow) {
  CString s = u"kept";
  EXPECT_THROW(s.Format(u"%d %d", 1), CInvalidArgException);
  EXPECT_THROW(s.Format(u"%s", 5), CInvalidArgException);
  EXPECT_THROW(s.Format(u"%f", u"text"), CInvalidArgException);
  EXPECT_THROW(s.Format(u"%n", 0), CInvalidArgException);
  EXPECT_THROW(s.Format(u"%"), CInvalidArgException);
  EXPECT_THROW(s.Format(u"%99999999d", 1), CInvalidArgException);
  // Formats that fail at the first conversion and at the second both leave the old text, so no
  // partial result may reach the string.
  EXPECT_EQ(s.ToUtf8(), "kept");
}

TEST(CStringFormat, UserNumberPatternsGoThroughTheValidator) {
  // ok is the expected return and want the text afterwards. One floating-point conversion passes,
  // also with literal text and %% around it; none, two, another type or a * width is refused.
  struct { const char16_t* pattern; bool ok; const char* want; } cases[] = {
      {u"%.2f", true, "3.14"},
      {u"x=%8.3e%%", true, "x=3.142e+00%"},
      {u"%s", false, "before"},
      {u"%d", false, "before"},
      {u"%.2f %.2f", false, "before"},
      {u"%*f", false, "before"},
      {u"plain", false, "before"},
  };
  for (const auto& c : cases) {
    CString s = u"before";
    EXPECT_EQ(s.FormatNumber(c.pattern, 3.14159) == TRUE, c.ok) << CString(c.pattern).ToUtf8();
    EXPECT_EQ(s.ToUtf8(), c.want) << CString(c.pattern).ToUtf8();
  }
}

}  // namespace
