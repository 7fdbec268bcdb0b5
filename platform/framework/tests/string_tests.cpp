// CString: slices, searching, editing, case, conversions and buffers.
#include <gtest/gtest.h>

#include "platform/framework/afx.h"

namespace {

// Runs CString through slicing, searching, editing, trimming, case changes and conversions, and
// compares results as UTF-8 text. Many cases sit at or past the ends of the string, where slices
// and edits clamp but single-character access throws. The last tests fill numbered places in a
// text, given directly or loaded from the module's string resources.
std::string u8(const CString& s) { return s.ToUtf8(); }

TEST(CString, SlicesClampToTheString) {
  const CString s = u"abcdef";
  // A negative start becomes 0 and the count stays whole: (-3, 2) gives "ab", not an empty text. A
  // negative count gives an empty text.
  struct { int first, count; const char* want; } mids[] = {
      {0, 3, "abc"}, {2, 2, "cd"}, {-3, 2, "ab"}, {4, 99, "ef"}, {6, 1, ""}, {9, 1, ""}, {1, -1, ""}, {0, 0, ""},
  };
  for (const auto& c : mids) EXPECT_EQ(u8(s.Mid(c.first, c.count)), c.want) << c.first << "," << c.count;
  EXPECT_EQ(u8(s.Mid(3)), "def");
  EXPECT_EQ(u8(s.Mid(-1)), "abcdef");
  EXPECT_EQ(u8(s.Left(2)), "ab");
  EXPECT_EQ(u8(s.Left(-2)), "");
  EXPECT_EQ(u8(s.Left(10)), "abcdef");
  EXPECT_EQ(u8(s.Right(2)), "ef");
  EXPECT_EQ(u8(s.Right(10)), "abcdef");
  EXPECT_EQ(u8(s.Right(-1)), "");
}

TEST(CString, IndexErrorsThrowInvalidArgument) {
  CString s = u"ab";
  EXPECT_EQ(s[1], u'b');
  // An index equal to the length is already out of range, so GetAt does not give the terminator.
  EXPECT_THROW(s.GetAt(2), CInvalidArgException);
  EXPECT_THROW(s.GetAt(-1), CInvalidArgException);
  EXPECT_THROW(s.SetAt(2, u'x'), CInvalidArgException);
  // The framework's exceptions are std::exceptions with a text.
  try {
    s.GetAt(5);
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("invalid argument"), std::string::npos);
  }
}

TEST(CString, SearchAndEdit) {
  CString s = u"a/b/c";
  EXPECT_EQ(s.Find(u'/'), 1);
  EXPECT_EQ(s.Find(u'/', 2), 3);
  EXPECT_EQ(s.Find(u'/', 9), -1);
  EXPECT_EQ(s.Find(u"b/c"), 2);
  EXPECT_EQ(s.Find(u""), 0);
  EXPECT_EQ(s.ReverseFind(u'/'), 3);
  EXPECT_EQ(s.ReverseFind(u'x'), -1);
  // The result is the first place in the string that holds either character: b at 2 comes before c
  // at 4, whatever their order in the set.
  EXPECT_EQ(s.FindOneOf(u"cb"), 2);

  // Replace and Remove return how many matches they changed, while Insert and Delete return the
  // new length.
  EXPECT_EQ(s.Replace(u"/", u"::"), 2);
  EXPECT_EQ(u8(s), "a::b::c");
  EXPECT_EQ(s.Replace(u"", u"x"), 0);
  EXPECT_EQ(s.Remove(u':'), 4);
  EXPECT_EQ(u8(s), "abc");
  EXPECT_EQ(s.Insert(1, u"XY"), 5);
  // An index past the end appends: the length goes from 5 to 6.
  EXPECT_EQ(s.Insert(99, u'!'), 6);
  EXPECT_EQ(u8(s), "aXYbc!");
  EXPECT_EQ(s.Delete(1, 2), 4);
  // The count is cut to what is left: from "abc!" only the last character goes. A start past the
  // end, as in the next call, deletes nothing.
  EXPECT_EQ(s.Delete(3, 99), 3);
  EXPECT_EQ(s.Delete(9, 1), 3);
  EXPECT_EQ(u8(s), "abc");
  // A text that points into the string itself.
  s.Insert(0, s.GetString());
  EXPECT_EQ(u8(s), "abcabc");
}

TEST(CString, Tokenize) {
  const CString s = u";;one; two;;three;";
  std::vector<std::string> tokens;
  int pos = 0;
  // pos is both the read position and the end signal. The call that finds no further token sets it
  // to -1, which stops the loop before its empty result is stored.
  for (CString t = s.Tokenize(u"; ", pos); pos != -1; t = s.Tokenize(u"; ", pos)) tokens.push_back(u8(t));
  EXPECT_EQ(tokens, (std::vector<std::string>{"one", "two", "three"}));
  pos = 0;
  EXPECT_EQ(u8(CString(u"").Tokenize(u";", pos)), "");
  EXPECT_EQ(pos, -1);
}

TEST(CString, TrimWhiteSpaceAndGivenCharacters) {
  CString s = u" \t x y \r\n";
  EXPECT_EQ(u8(CString(s).Trim()), "x y");
  EXPECT_EQ(u8(CString(s).TrimLeft()), "x y \r\n");
  EXPECT_EQ(u8(CString(s).TrimRight()), " \t x y");
  EXPECT_EQ(u8(CString(u"\"q\"").Trim(u'"')), "q");
  // The argument is a set of characters, not a prefix: x and y go in either order until a stops
  // the trim.
  EXPECT_EQ(u8(CString(u"xyaxy").TrimLeft(u"yx")), "axy");
}

TEST(CString, CaseByFoldingInEveryLocale) {
  CString s = u"Straße ÉTÉ Ωμ ǅ";
  // ß has no single upper-case character and stays, so the length does not change. The title-case
  // ǅ changes in both directions.
  EXPECT_EQ(u8(CString(s).MakeUpper()), "STRAßE ÉTÉ ΩΜ Ǆ");
  EXPECT_EQ(u8(CString(s).MakeLower()), "straße été ωμ ǆ");
  EXPECT_EQ(CString(u"ÄBC").CompareNoCase(u"äbc"), 0);
  EXPECT_LT(CString(u"abc").CompareNoCase(u"ABD"), 0);
  EXPECT_GT(CString(u"abcd").CompareNoCase(u"ABC"), 0);
  EXPECT_GT(CString(u"b").Compare(u"B"), 0);  // ordinal by code unit
  EXPECT_EQ(CString(u"a").Compare(u"a"), 0);
  // Characters outside the folding and surrogate pairs stay.
  EXPECT_EQ(u8(CString(u"中\xD83D\xDE00").MakeUpper()), "中😀");
}

TEST(CString, ConversionsUtf8AndCodePage1252) {
  const CString s = u"€ äß";
  EXPECT_EQ(s.ToUtf8(), "\xE2\x82\xAC \xC3\xA4\xC3\x9F");
  EXPECT_EQ(CString("\xE2\x82\xAC \xC3\xA4\xC3\x9F"), s);
  EXPECT_EQ(s.ToCodePage(1252), "\x80 \xE4\xDF");
  EXPECT_EQ(CString::FromCodePage(1252, "\x80 \xE4\xDF"), s);
  // A character the code page lacks becomes a question mark; an unknown code page, as in the next
  // check, gives an empty string.
  EXPECT_EQ(CString(u"中").ToCodePage(1252), "?");
  EXPECT_EQ(CString::FromCodePage(99999, "abc"), CString());
}

TEST(CString, GetBufferAndReleaseBuffer) {
  CString s = u"ab";
  char16_t* p = s.GetBuffer(10);
  // Index 2 is past the old length and usable only because GetBuffer was asked for 10 characters.
  // ReleaseBuffer without a length then finds the new end by the terminator.
  p[2] = u'c';
  p[3] = 0;
  s.ReleaseBuffer();
  EXPECT_EQ(u8(s), "abc");
  p = s.GetBuffer(4);
  p[0] = u'x';
  // A given length wins over the terminator: "xbc" is cut to "xb".
  s.ReleaseBuffer(2);
  EXPECT_EQ(u8(s), "xb");
  EXPECT_THROW(s.ReleaseBuffer(50), CInvalidArgException);
  s.GetBufferSetLength(5);
  EXPECT_EQ(s.GetLength(), 5);
}

TEST(AfxFormatStrings, ReplacesNumberedPlacesAndKeepsOtherPercents) {
  CString out;
  const char16_t* texts[] = {u"40", u"x.txt"};
  AfxFormatStrings(out, u"%1% of %2 (%d %)", texts, 2);
  EXPECT_EQ(u8(out), "40% of x.txt (%d %)");
  // %3 has no text among the two given and is replaced by nothing.
  AfxFormatStrings(out, u"%2-%1-%3", texts, 2);
  EXPECT_EQ(u8(out), "x.txt-40-");
}

}  // namespace

namespace {

TEST(CString, LoadStringAndFormatStringFromTheModule) {
  CString s = u"old";
  EXPECT_TRUE(s.LoadString(102));
  EXPECT_EQ(s.ToUtf8(), "Saved %1.");
  // A failed load empties the string instead of keeping the text loaded before.
  EXPECT_FALSE(s.LoadString(999));
  EXPECT_TRUE(s.IsEmpty());
  CString out;
  AfxFormatString2(out, 101, u"40", u"x.txt");
  EXPECT_EQ(out.ToUtf8(), "40% of x.txt");
  AfxFormatString1(out, 102, u"Menu");
  EXPECT_EQ(out.ToUtf8(), "Saved Menu.");
}

}  // namespace
