// CString: construction, conversion, slices, searching and editing.
#include "platform/framework/afx_string.h"

#include <algorithm>

#include "platform/framework/afx_exceptions.h"
#include "platform/text/codepage.h"
#include "platform/text/text_search.h"
#include "platform/text/unicode.h"

namespace {

std::u16string_view set_of(const char16_t* set) { return plat_wview(set); }

bool in_set(std::u16string_view set, char16_t ch) { return set.find(ch) != std::u16string_view::npos; }

// White space as the C library's wide classification has it for our texts.
bool is_space(char16_t ch) { return ch == u' ' || (ch >= 0x09 && ch <= 0x0D); }

}  // namespace

CString::CString(const char16_t* text, int length) {
  // The length decides, not a terminator, so null characters inside the text are kept. A null
  // pointer or a length of zero or less leaves the string empty.
  if (text && length > 0) m_str.assign(text, static_cast<size_t>(length));
}

CString::CString(char16_t ch, int repeat) {
  if (repeat > 0) m_str.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(const char* utf8) {
  if (utf8) m_str = plat_utf8_to_utf16(utf8);
}

CString::CString(const std::string& utf8) : m_str(plat_utf8_to_utf16(utf8)) {}

CString& CString::operator=(const char16_t* text) {
  if (text) {
    std::u16string copy(text);  // text may point into this string
    m_str.swap(copy);
  } else {
    m_str.clear();
  }
  return *this;
}

CString& CString::operator=(char16_t ch) {
  m_str.assign(1, ch);
  return *this;
}

CString& CString::operator=(const char* utf8) {
  m_str = utf8 ? plat_utf8_to_utf16(utf8) : std::u16string();
  return *this;
}

CString CString::FromUtf8(std::string_view utf8) { return CString(plat_utf8_to_utf16(utf8)); }

std::string CString::ToUtf8() const { return plat_utf16_to_utf8(m_str); }

CString CString::FromCodePage(UINT codepage, std::string_view bytes) {
  std::u16string out;
  // A failed conversion gives an empty string rather than a partial one; ToCodePage does the same.
  if (!plat_codepage_to_utf16(codepage, bytes, out)) out.clear();
  return CString(std::move(out));
}

std::string CString::ToCodePage(UINT codepage) const {
  std::string out;
  if (!plat_utf16_to_codepage(codepage, m_str, out)) out.clear();
  return out;
}

char16_t CString::GetAt(int index) const {
  // The index equal to the length is refused too, so the terminator cannot be read or, through
  // SetAt, overwritten.
  if (index < 0 || index >= GetLength()) throw CInvalidArgException(u"String index out of range.");
  return m_str[static_cast<size_t>(index)];
}

void CString::SetAt(int index, char16_t ch) {
  if (index < 0 || index >= GetLength()) throw CInvalidArgException(u"String index out of range.");
  m_str[static_cast<size_t>(index)] = ch;
}

CString operator+(const CString& a, const CString& b) { return CString(a.m_str + b.m_str); }
CString operator+(const CString& a, const char16_t* b) { return a + CString(b); }
CString operator+(const char16_t* a, const CString& b) { return CString(a) + b; }
CString operator+(const CString& a, char16_t b) { return CString(a.m_str + b); }
CString operator+(char16_t a, const CString& b) { return CString(a) + b; }

int CString::Compare(const char16_t* text) const {
  const int r = m_str.compare(set_of(text));
  // Callers get exactly -1, 0 or 1, whatever size of difference the library reports. The order is
  // by code unit, not by language.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// The whole length is more than can remain after `first`; the other overload cuts it down.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  const int length = GetLength();
  if (first >= length) return CString();
  // Comparing with length - first avoids the overflow that first + count could cause. Mid(4, 10)
  // of "abcdef" takes min(10, 2) = 2 units, "ef".
  count = std::min(count, length - first);
  return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  if (count < 0) count = 0;
  // Without this limit the start would go negative: Right(5) of "abc" becomes Mid(0, 3).
  count = std::min(count, GetLength());
  return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const char16_t* set) const {
  const auto s = set_of(set);
  size_t n = 0;
  while (n < m_str.size() && in_set(s, m_str[n])) ++n;
  return CString(m_str.substr(0, n));
}

CString CString::SpanExcluding(const char16_t* set) const {
  const auto s = set_of(set);
  size_t n = 0;
  while (n < m_str.size() && !in_set(s, m_str[n])) ++n;
  return CString(m_str.substr(0, n));
}

CString& CString::MakeReverse() {
  std::reverse(m_str.begin(), m_str.end());
  return *this;
}

// Trimming the right end first leaves fewer characters to move when the left end is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft() {
  size_t n = 0;
  while (n < m_str.size() && is_space(m_str[n])) ++n;
  m_str.erase(0, n);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_str.size();
  while (n > 0 && is_space(m_str[n - 1])) --n;
  m_str.resize(n);
  return *this;
}

CString& CString::Trim(char16_t ch) { return TrimRight(ch).TrimLeft(ch); }

CString& CString::TrimLeft(char16_t ch) {
  // The one character becomes a terminated set, so the set overload does the work.
  const char16_t set[2] = {ch, 0};
  return TrimLeft(set);
}

CString& CString::TrimRight(char16_t ch) {
  const char16_t set[2] = {ch, 0};
  return TrimRight(set);
}

CString& CString::Trim(const char16_t* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft(const char16_t* set) {
  const auto s = set_of(set);
  size_t n = 0;
  while (n < m_str.size() && in_set(s, m_str[n])) ++n;
  m_str.erase(0, n);
  return *this;
}

CString& CString::TrimRight(const char16_t* set) {
  const auto s = set_of(set);
  size_t n = m_str.size();
  while (n > 0 && in_set(s, m_str[n - 1])) --n;
  m_str.resize(n);
  return *this;
}

int CString::Find(char16_t ch, int start) const {
  if (start < 0) start = 0;
  // A start at the length has no character left to match. The substring overload lets that start
  // through to the search.
  if (start >= GetLength()) return -1;
  const size_t at = m_str.find(ch, static_cast<size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const char16_t* sub, int start) const {
  if (!sub) return -1;
  if (start < 0) start = 0;
  if (start > GetLength()) return -1;
  const size_t at = plat_find_text(m_str, set_of(sub), static_cast<size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char16_t ch) const {
  const size_t at = m_str.rfind(ch);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char16_t* set) const {
  const auto s = set_of(set);
  // An empty set can match nothing.
  if (s.empty()) return -1;
  const size_t at = m_str.find_first_of(s);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(char16_t old_ch, char16_t new_ch) {
  int count = 0;
  for (auto& u : m_str)
    if (u == old_ch) {
      u = new_ch;
      ++count;
    }
  return count;
}

// Builds the result aside and swaps it in at the end, so both arguments may point into this
// string. Inserted text is not searched again: replacing "a" with "aa" in "aaa" gives six
// characters and a count of 3.
int CString::Replace(const char16_t* old_text, const char16_t* new_text) {
  const auto from = set_of(old_text);
  // An empty search text would not move `pos` forward, and the loop might not end.
  if (from.empty()) return 0;
  const auto to = set_of(new_text);
  std::u16string out;
  int count = 0;
  size_t pos = 0;
  for (;;) {
    const size_t at = plat_find_text(m_str, from, pos);
    if (at == std::u16string::npos) break;
    out.append(m_str, pos, at - pos);
    out.append(to);
    pos = at + from.size();
    ++count;
  }
  // Nothing matched, so the string keeps its buffer.
  if (count == 0) return 0;
  out.append(m_str, pos, std::u16string::npos);
  m_str.swap(out);
  return count;
}

int CString::Remove(char16_t ch) {
  const size_t before = m_str.size();
  // std::remove only packs the kept characters to the front; erase cuts off the leftover tail.
  m_str.erase(std::remove(m_str.begin(), m_str.end(), ch), m_str.end());
  return static_cast<int>(before - m_str.size());
}

int CString::Insert(int index, char16_t ch) {
  const char16_t text[2] = {ch, 0};
  return Insert(index, text);
}

int CString::Insert(int index, const char16_t* text) {
  // A negative index inserts at the front and one past the end appends.
  index = std::clamp(index, 0, GetLength());
  const std::u16string copy(set_of(text));  // text may point into this string
  m_str.insert(static_cast<size_t>(index), copy);
  return GetLength();
}

int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  // The count is limited to what follows the index, so an oversized count deletes to the end. The
  // new length is returned in each case.
  if (count > 0 && index < GetLength())
    m_str.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
  return GetLength();
}

// `start` carries the position between calls and becomes -1 when no token is left. For "a,,b"
// split at ",", the first call gives "a" and start 2, the second skips the empty field and gives
// "b" with start 4, and the third gives an empty string with start -1.
CString CString::Tokenize(const char16_t* tokens, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  const auto set = set_of(tokens);
  if (set.empty()) {  // no separators: the rest is one token
    CString rest = Mid(start);
    start = GetLength();
    return rest;
  }
  size_t from = m_str.find_first_not_of(set, static_cast<size_t>(start));
  // Only separators remained, so this is the end and not an empty token.
  if (from == std::u16string::npos) {
    start = -1;
    return CString();
  }
  size_t to = m_str.find_first_of(set, from);
  if (to == std::u16string::npos) to = m_str.size();
  // One separator is stepped over, but not past the length. The last token thus still returns with
  // a start of 0 or more, and callers should test for -1 after each call.
  start = static_cast<int>(std::min(to + 1, m_str.size()));
  return CString(m_str.substr(from, to - from));
}

char16_t* CString::GetBuffer(int min_length) {
  // The string only grows here. The added units are zero, so ReleaseBuffer with a negative length
  // can find where the caller's text stops. The pointer holds until the string is next changed.
  if (min_length > GetLength()) m_str.resize(static_cast<size_t>(min_length));
  return m_str.data();
}

char16_t* CString::GetBufferSetLength(int length) {
  // Unlike GetBuffer, this also shortens the string to the length asked for.
  m_str.resize(static_cast<size_t>(std::max(length, 0)));
  return m_str.data();
}

void CString::ReleaseBuffer(int new_length) {
  // A negative length means the text ends at its first null; with no null the whole buffer is
  // kept.
  if (new_length < 0) {
    const size_t nul = m_str.find(u'\0');
    if (nul != std::u16string::npos) m_str.resize(nul);
  } else if (static_cast<size_t>(new_length) <= m_str.size()) {
    m_str.resize(static_cast<size_t>(new_length));
  } else {
    // Units beyond the buffer were not available to the caller, so a longer length is an error
    // instead of a reason to grow.
    throw CInvalidArgException(u"Buffer length past the buffer.");
  }
}

void CString::Truncate(int length) {
  if (length < 0) throw CInvalidArgException(u"Negative string length.");
  // Never lengthens: a length at or past the end leaves the text as it is.
  if (length < GetLength()) m_str.resize(static_cast<size_t>(length));
}
