/*
 * Cuts argument texts at commas outside quotes, compares texts without case and turns numbers into
 * text and back. Splitting counts the commas first and then finds them again with the same forward
 * scan, taking only the last piece from the end. Number reading narrows the text to bytes and
 * leaves the parsing to the C library. Nothing is remembered between calls; the strip routines
 * change the caller's text in place.
 */
#include "script/language/script_text.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/text/casefold.h"

// The scan assumes that `start` lies outside quotes, since the state begins there afresh. An
// unclosed quote hides everything after it.
int FindUnquoted(const CString& text, char16_t ch, int start) {
  if (start < 0) start = 0;
  bool inside = false;
  for (int i = start; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c == u'"') {
      // A quote that is itself the character looked for still switches.
      if (ch == u'"' && !inside) return i;
      inside = !inside;
      continue;
    }
    if (c == ch && !inside) return i;
  }
  return -1;
}

// Quotes are paired from the end, so this agrees with the forward scan only when they are
// balanced: in `a,"b` the forward scan finds the comma at 1, this one returns -1.
int ReverseFindUnquoted(const CString& text, char16_t ch) {
  bool inside = false;
  for (int i = text.GetLength() - 1; i >= 0; --i) {
    const char16_t c = text[i];
    if (c == u'"') {
      if (ch == u'"' && !inside) return i;
      inside = !inside;
      continue;
    }
    if (c == ch && !inside) return i;
  }
  return -1;
}

// Empty places count too: "a,,b" gives 3 and "a," gives 2.
int CountArguments(const CString& text) {
  if (text.IsEmpty()) return 0;
  int count = 1;
  for (int i = FindUnquoted(text, u','); i >= 0; i = FindUnquoted(text, u',', i + 1)) ++count;
  return count;
}

void StripQuotes(CString& text) {
  const int n = text.GetLength();
  if (n == 0 || text[0] != u'"' || text[n - 1] != u'"') return;
  // A lone quote is both first and last character; it becomes empty here, since Mid would be given
  // a length of -1.
  text = n == 1 ? CString() : text.Mid(1, n - 2);
}

// Taking the last ")" keeps nested calls whole: "f(g(1),2)" becomes "g(1),2". A missing
// parenthesis leaves its side uncut, and quotes are not considered.
void StripOuterParentheses(CString& text) {
  const int open = text.Find(u'(');
  if (open >= 0) text = text.Mid(open + 1);
  const int close = text.ReverseFind(u')');
  if (close >= 0) text = text.Left(close);
}

int SplitArguments(const CString& source, CStringArray& list, int inner) {
  CString text = source;
  if (inner == 1) {
    text.Trim();
    const int open = FindUnquoted(text, u'(');
    const int close = FindUnquoted(text, u')');
    if (open >= 0 && close > open)
      text = text.Mid(open + 1, close - open - 1);
    else if (open >= 0)
      text = text.Mid(open + 1);
    else if (close >= 0)
      text = text.Left(close);
  }
  // Parentheses do not group: "f(1,2),3" makes three pieces. An empty text adds nothing, while one
  // of blanks adds one empty entry.
  const int n = CountArguments(text);
  auto add = [&list](CString part) {
    // Trimming comes first so that the quotes stand at the ends; blanks inside them survive.
    part.Trim();
    StripQuotes(part);
    list.Add(part);
  };
  if (n == 1) {
    add(text);
  } else if (n > 1) {
    int from = 0;
    for (int i = 0; i < n - 1; ++i) {
      // This cannot miss: n - 1 commas were counted by the same scan, and each search resumes just
      // after one, outside quotes.
      const int comma = FindUnquoted(text, u',', from);
      add(text.Mid(from, comma - from));
      from = comma + 1;
    }
    add(text.Mid(ReverseFindUnquoted(text, u',') + 1));
  }
  return int(list.GetSize());
}

bool SameNoCase(const CString& a, const char16_t* b) { return plat_equal_nocase(a.view(), plat_wview(b)); }

bool StartsNoCase(const CString& text, const char16_t* prefix) {
  const std::u16string_view p = plat_wview(prefix);
  // The size test comes first, so a text shorter than the prefix is simply no match.
  return text.view().size() >= p.size() && plat_equal_nocase(text.view().substr(0, p.size()), p);
}

bool ContainsNoCase(const CString& text, const char16_t* word) {
  const std::u16string folded = plat_fold_utf16(text.view());
  return folded.find(plat_fold_utf16(plat_wview(word))) != std::u16string::npos;
}

namespace {

// The narrow form a C scan reads; characters outside ASCII end a number
// anyway.
std::string narrow(const CString& text) {
  std::string out;
  out.reserve(size_t(text.GetLength()));
  for (char16_t c : text.view()) out += c < 128 ? char(c) : '\x7f';
  return out;
}

}  // namespace

// "12abc" gives 12 and "3.7" gives 3. Values beyond int are clamped, so "3000000000" gives
// 2147483647.
std::optional<int> ScanInt(const CString& text) {
  const std::string s = narrow(text);
  char* end = nullptr;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (end == s.c_str()) return std::nullopt;
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
}

// Exponents are read as well: "1e3" gives 1000.
std::optional<float> ScanFloat(const CString& text) {
  const std::string s = narrow(text);
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (end == s.c_str()) return std::nullopt;
  return v;
}

std::optional<double> ScanDouble(const CString& text) {
  const std::string s = narrow(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end == s.c_str()) return std::nullopt;
  return v;
}

// Clamps like ScanInt but cannot tell "0" from a text without a number; use ScanInt where that
// matters.
int ConvertInt(const CString& text) {
  const std::string s = narrow(text);
  const long v = std::strtol(s.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return int(v);
}

double ConvertDouble(const CString& text) { return std::strtod(narrow(text).c_str(), nullptr); }

CString IntText(long long value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%lld", value);
  return CString(buffer);
}

CString FloatText(double value) {
  // The largest double prints 309 digits before the point, so with sign, point and six decimals it
  // still fits.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%f", value);
  return CString(buffer);
}
