#pragma once
// CString: the framework's text, UTF-16 in char16_t units. Positions and
// lengths count units, as everywhere in the user interface. Narrow text
// (const char*) is the engine's UTF-8; code page 1252 and the others convert
// explicitly (FromCodePage / ToCodePage). Comparisons ignoring case use the
// layer's simple case folding, the same in every locale.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/unicode.h"
#include "platform/win32/types.h"

class CString;

// One argument of CString::Format, taken by type so that a format that
// names the wrong kind of argument can never read a wrong one.
struct CFormatArg {
  enum Kind { Int, UInt, Float, Wide, Narrow, Pointer };
  Kind kind;
  int64_t i = 0;
  double d = 0;
  const char16_t* ws = nullptr;
  const char* ns = nullptr;
  const void* p = nullptr;

  CFormatArg(bool v) : kind(Int), i(v) {}
  CFormatArg(char v) : kind(Int), i(v) {}
  CFormatArg(signed char v) : kind(Int), i(v) {}
  CFormatArg(unsigned char v) : kind(UInt), i(v) {}
  CFormatArg(char16_t v) : kind(UInt), i(v) {}
  CFormatArg(short v) : kind(Int), i(v) {}
  CFormatArg(unsigned short v) : kind(UInt), i(v) {}
  CFormatArg(int v) : kind(Int), i(v) {}
  CFormatArg(unsigned v) : kind(UInt), i(v) {}
  CFormatArg(long v) : kind(Int), i(v) {}
  CFormatArg(unsigned long v) : kind(UInt), i(static_cast<int64_t>(v)) {}
  CFormatArg(long long v) : kind(Int), i(v) {}
  CFormatArg(unsigned long long v) : kind(UInt), i(static_cast<int64_t>(v)) {}
  CFormatArg(float v) : kind(Float), d(v) {}
  CFormatArg(double v) : kind(Float), d(v) {}
  CFormatArg(const char16_t* v) : kind(Wide), ws(v) {}
  CFormatArg(char16_t* v) : kind(Wide), ws(v) {}
  CFormatArg(const char* v) : kind(Narrow), ns(v) {}
  CFormatArg(char* v) : kind(Narrow), ns(v) {}
  CFormatArg(const CString& v);
  template <class T>
  CFormatArg(T* v) : kind(Pointer), p(v) {}
  template <class T>
  CFormatArg(const T* v) : kind(Pointer), p(v) {}
  CFormatArg(std::nullptr_t) : kind(Pointer) {}
};

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(const char16_t* text) { if (text) m_str = text; }
  CString(const char16_t* text, int length);
  explicit CString(char16_t ch, int repeat = 1);
  CString(std::u16string_view text) : m_str(text) {}
  CString(const std::u16string& text) : m_str(text) {}
  CString(std::u16string&& text) : m_str(std::move(text)) {}
  // Narrow text is UTF-8.
  CString(const char* utf8);
  CString(const std::string& utf8);
  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const char16_t* text);
  CString& operator=(char16_t ch);
  CString& operator=(const char* utf8);

  // Conversions.
  static CString FromUtf8(std::string_view utf8);
  std::string ToUtf8() const;
  // Text in a Windows code page (1252, 437, 65001, ...): characters the code
  // page cannot hold become '?'. An unknown code page gives an empty result.
  static CString FromCodePage(UINT codepage, std::string_view bytes);
  std::string ToCodePage(UINT codepage) const;

  // Access.
  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }
  const char16_t* GetString() const { return m_str.c_str(); }
  operator const char16_t*() const { return m_str.c_str(); }
  std::u16string_view view() const { return m_str; }
  const std::u16string& str() const { return m_str; }
  // Index errors throw CInvalidArgException.
  char16_t GetAt(int index) const;
  void SetAt(int index, char16_t ch);
  char16_t operator[](int index) const { return GetAt(index); }

  // Concatenation.
  CString& operator+=(const CString& text) { m_str += text.m_str; return *this; }
  CString& operator+=(const char16_t* text) { if (text) m_str += text; return *this; }
  CString& operator+=(char16_t ch) { m_str += ch; return *this; }
  CString& operator+=(const char* utf8) { return *this += CString(utf8); }
  void Append(const CString& text) { *this += text; }
  void AppendChar(char16_t ch) { m_str += ch; }
  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, const char16_t* b);
  friend CString operator+(const char16_t* a, const CString& b);
  friend CString operator+(const CString& a, char16_t b);
  friend CString operator+(char16_t a, const CString& b);

  // Comparison: ordinal by code unit, or ignoring case by folded units.
  int Compare(const char16_t* text) const;
  int CompareNoCase(const char16_t* text) const;
  int Collate(const char16_t* text) const { return Compare(text); }
  int CollateNoCase(const char16_t* text) const { return CompareNoCase(text); }
  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator==(const CString& a, const char16_t* b) { return a.Compare(b) == 0; }
  friend bool operator==(const char16_t* a, const CString& b) { return b.Compare(a) == 0; }
  friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
  friend bool operator!=(const CString& a, const char16_t* b) { return !(a == b); }
  friend bool operator!=(const char16_t* a, const CString& b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }
  friend bool operator>(const CString& a, const CString& b) { return b.m_str < a.m_str; }
  friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
  friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }

  // Slices, clamped to the string: a start below 0 counts as 0, a count
  // below 0 gives an empty text, a count past the end takes what is there.
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char16_t* set) const;
  CString SpanExcluding(const char16_t* set) const;

  // Case (simple folding; characters without a case stay).
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  // White space (or the given characters) off the ends.
  CString& Trim();
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim(char16_t ch);
  CString& TrimLeft(char16_t ch);
  CString& TrimRight(char16_t ch);
  CString& Trim(const char16_t* set);
  CString& TrimLeft(const char16_t* set);
  CString& TrimRight(const char16_t* set);

  // Searching: positions from 0, -1 when absent. A start past the end finds
  // nothing.
  int Find(char16_t ch, int start = 0) const;
  int Find(const char16_t* sub, int start = 0) const;
  int ReverseFind(char16_t ch) const;
  int FindOneOf(const char16_t* set) const;
  // Changes: each returns the count replaced/removed or the new length.
  int Replace(char16_t old_ch, char16_t new_ch);
  int Replace(const char16_t* old_text, const char16_t* new_text);
  int Remove(char16_t ch);
  int Insert(int index, char16_t ch);
  int Insert(int index, const char16_t* text);
  int Delete(int index, int count = 1);
  // The next token after `start` separated by any of `tokens`; at the end
  // an empty string and `start` = -1.
  CString Tokenize(const char16_t* tokens, int& start) const;

  // Direct writing: GetBuffer gives room for at least `min_length` units
  // plus a terminator; ReleaseBuffer(-1) takes the text up to the first NUL.
  char16_t* GetBuffer(int min_length = 0);
  char16_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int new_length = -1);
  void ReleaseBufferSetLength(int new_length) { ReleaseBuffer(new_length); }
  void Preallocate(int length) { m_str.reserve(length > 0 ? length : 0); }
  void Truncate(int length);
  void SetString(const char16_t* text, int length) { *this = CString(text, length); }

  // printf-style formatting with the Windows rules: %s and %c take wide
  // text, %S and %C narrow (UTF-8) text; %d, %i, %u, %x, %X, %o and %c are
  // 32 bits (also with "l"), "ll"/"I64" 64 bits, "h" 16 bits; %e, %f, %g,
  // %a with their flags, "*" widths and precisions; numbers always in the C
  // locale. A conversion without its argument, or text given to a number
  // conversion (or the reverse), throws CInvalidArgException; never a read
  // of a wrong argument.
  template <class... A>
  void Format(const char16_t* format, const A&... args) {
    const CFormatArg list[] = {CFormatArg(args)..., CFormatArg(0)};
    FormatArgs(format, list, sizeof...(A));
  }
  template <class... A>
  void AppendFormat(const char16_t* format, const A&... args) {
    CString more;
    more.Format(format, args...);
    *this += more;
  }
  void FormatArgs(const char16_t* format, const CFormatArg* args, size_t count);
  // A number pattern from a file or a user ("%.2f"): only patterns with
  // exactly one floating conversion are used; FALSE (text unchanged)
  // for any other.
  BOOL FormatNumber(const char16_t* pattern, double value);

  // The string resource `id` of the current module; FALSE (text empty) when
  // it has none.
  BOOL LoadString(UINT id);

 private:
  std::u16string m_str;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char16_t* b);
CString operator+(const char16_t* a, const CString& b);
CString operator+(const CString& a, char16_t b);
CString operator+(char16_t a, const CString& b);

inline CFormatArg::CFormatArg(const CString& v) : kind(Wide), ws(v.GetString()) {}

// Upper/lower case of one unit by simple folding (surrogates stay).
char16_t AfxCharUpper(char16_t ch);
char16_t AfxCharLower(char16_t ch);

// "%1" ... "%9" in `format` replaced by the texts given; any other "%" is
// kept as written ("%1% of %2"). A missing text replaces by nothing.
void AfxFormatStrings(CString& result, const char16_t* format, const char16_t* const* texts, int count);
// The same on the string resource `id` of the current module.
void AfxFormatString1(CString& result, UINT id, const char16_t* text1);
void AfxFormatString2(CString& result, UINT id, const char16_t* text1, const char16_t* text2);

template <>
struct std::hash<CString> {
  size_t operator()(const CString& s) const noexcept { return std::hash<std::u16string>()(s.str()); }
};
