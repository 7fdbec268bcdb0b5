// CIni and reading one key from an INI-style text file.
#include "common/ini_file.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>

#include "common/grow_buffer.h"
#include "common/text_file.h"
#include "platform/text/casefold.h"
#include "platform/win32/profile.h"

void CIni::SetFile(const char16_t* path) { m_path = path ? CString(path) : CString(); }

int CIni::GetFile(char16_t* buffer, int size) const {
  if (!buffer || size <= 0) return 0;
  int n = std::min(m_path.GetLength(), size - 1);
  std::copy(m_path.GetString(), m_path.GetString() + n, buffer);
  buffer[n] = 0;
  return n;
}

CString CIni::ReadText(const char16_t* section, const char16_t* key, const char16_t* def) const {
  // A null section or key would make the profile call list names instead of reading a value, so it
  // is answered with the default here.
  if (!section || !key) return CString(def);
  std::vector<char16_t> buf(512);
  for (;;) {
    DWORD n = GetPrivateProfileStringW(section, key, def ? def : u"", buf.data(), DWORD(buf.size()), m_path);
    // The call returns the buffer size less one when it had to cut the text. At 512, a result of
    // 511 therefore means trying again with 1024, while 510 is known to be complete.
    if (n + 1 < buf.size()) return CString(buf.data(), int(n));
    buf.resize(buf.size() + 512);
  }
}

int CIni::ReadTextInto(const char16_t* section, const char16_t* key, char16_t* buffer, int size,
                       const char16_t* def) const {
  if (!buffer || size <= 0) return 0;
  CString v = ReadText(section, key, def);
  int n = std::min(v.GetLength(), size);
  std::copy(v.GetString(), v.GetString() + n, buffer);
  buffer[n] = 0;
  return n;
}

BOOL CIni::WriteText(const char16_t* section, const char16_t* key, const char16_t* value) const {
  if (!section || !key) return FALSE;
  // Null is turned into an empty text because the profile call takes a null value as an order to
  // delete the key; RemoveKey relies on exactly that.
  return WritePrivateProfileStringW(section, key, value ? value : u"", m_path);
}

BOOL CIni::AppendText(const char16_t* section, const char16_t* key, const char16_t* more) const {
  if (!section || !key) return FALSE;
  return WriteText(section, key, ReadText(section, key) + CString(more));
}

namespace {

int base_of(int base) { return base == 2 || base == 8 || base == 16 ? base : 10; }

CString number_text(unsigned long long value, bool negative, int base) {
  if (base == 2) {
    CString out;
    // The lowest bit is put in front each time, so 6 grows as 0, 10, 110. Testing at the end of
    // the loop lets 0 give one digit.
    do {
      out.Insert(0, char16_t(u'0' + (value & 1)));
      value >>= 1;
    } while (value);
    return out;
  }
  CString out;
  if (base == 8) out.Format(u"%o", unsigned(value));
  else if (base == 16) out.Format(u"%X", unsigned(value));
  else if (negative) out.Format(u"%d", int(value));
  else out.Format(u"%u", unsigned(value));
  return out;
}

}  // namespace

UINT CIni::ReadUnsigned(const char16_t* section, const char16_t* key, UINT def, int base) const {
  CString v = ReadText(section, key);
  if (v.IsEmpty()) return def;
  if (v.GetLength() > 64) v.Truncate(64);
  std::string narrow = v.ToUtf8();
  // strtoul gives 0 when the text does not start with a number, so def stands in only for an empty
  // or missing value. A minus sign is accepted and wraps: -5 becomes 4294967291, which ReadSigned
  // casts back to -5.
  return UINT(strtoul(narrow.c_str(), nullptr, base_of(base)));
}

int CIni::ReadSigned(const char16_t* section, const char16_t* key, int def, int base) const {
  return int(ReadUnsigned(section, key, UINT(def), base));
}

BOOL CIni::WriteSigned(const char16_t* section, const char16_t* key, int value, int base) const {
  base = base_of(base);
  // Only base 10 writes a sign. In the other bases the 32-bit pattern is written, so -1 in base 16
  // becomes FFFFFFFF, and ReadSigned gets -1 back from it.
  return WriteText(section, key, number_text(base == 10 ? (unsigned long long)(unsigned)value : unsigned(value),
                                             base == 10, base));
}

BOOL CIni::WriteUnsigned(const char16_t* section, const char16_t* key, UINT value, int base) const {
  return WriteText(section, key, number_text(value, false, base_of(base)));
}

BOOL CIni::AddToSigned(const char16_t* section, const char16_t* key, int increment, int base) const {
  // The sum is done in unsigned arithmetic, where overflow wraps instead of being undefined.
  return WriteSigned(section, key, int(UINT(ReadSigned(section, key, 0, base)) + UINT(increment)), base);
}

BOOL CIni::AddToUnsigned(const char16_t* section, const char16_t* key, UINT increment, int base) const {
  return WriteUnsigned(section, key, ReadUnsigned(section, key, 0, base) + increment, base);
}

BOOL CIni::ReadFlag(const char16_t* section, const char16_t* key, BOOL def) const {
  CString v = ReadText(section, key);
  if (v.IsEmpty()) return def;
  if (v.CompareNoCase(u"true") == 0 || v.CompareNoCase(u"yes") == 0) return TRUE;
  // Other text is read as a decimal number, so 2 is true, while "on" and "no" both give 0 and so
  // false.
  return strtol(v.ToUtf8().c_str(), nullptr, 10) != 0;
}

BOOL CIni::WriteFlag(const char16_t* section, const char16_t* key, BOOL value) const {
  return WriteText(section, key, value ? u"1" : u"0");
}

BOOL CIni::ToggleFlag(const char16_t* section, const char16_t* key) const {
  return WriteFlag(section, key, !ReadFlag(section, key, FALSE));
}

double CIni::ReadReal(const char16_t* section, const char16_t* key, double def) const {
  CString v = ReadText(section, key);
  if (v.IsEmpty()) return def;
  // The C locale's decimal point, whatever the user interface set.
  std::string narrow = v.ToUtf8();
  char* end = nullptr;
  double d = strtod(narrow.c_str(), &end);
  return d;
}

BOOL CIni::WriteReal(const char16_t* section, const char16_t* key, double value, int precision) const {
  CString text;
  if (precision > 0) {
    CString format;
    // Builds the format first: the doubled percent sign gives a single one and the precision
    // follows, so 3 makes %.3f. A precision of 0 or less uses plain %f with its six decimals.
    format.Format(u"%%.%df", precision);
    text.Format(format, value);
  } else {
    text.Format(u"%f", value);
  }
  if (text.GetLength() > 63) text.Truncate(63);
  return WriteText(section, key, text);
}

BOOL CIni::AddToReal(const char16_t* section, const char16_t* key, double increment, int precision) const {
  return WriteReal(section, key, ReadReal(section, key, 0) + increment, precision);
}

char16_t CIni::ReadCharacter(const char16_t* section, const char16_t* key, char16_t def) const {
  CString v = ReadText(section, key);
  return v.IsEmpty() ? def : v[0];
}

BOOL CIni::WriteCharacter(const char16_t* section, const char16_t* key, char16_t ch) const {
  return WriteText(section, key, CString(ch));
}

int CIni::ReadList(const char16_t* section, const char16_t* key, CStringArray* out, const char16_t* delimiter,
                   BOOL trim) const {
  if (!out) return 0;
  out->RemoveAll();
  CString value = ReadText(section, key);
  if (value.IsEmpty()) return 0;
  std::u16string_view delim = delimiter ? std::u16string_view(delimiter) : std::u16string_view();
  std::u16string_view rest = value.view();
  // rest is a view into value, which has to outlive the loop; each part is copied out. With a
  // comma as delimiter, "a,,b" gives three entries, the middle one empty, and a trailing comma
  // gives an empty last entry. A null or empty delimiter leaves the text as one entry.
  for (;;) {
    size_t cut = delim.empty() ? std::u16string_view::npos : rest.find(delim);
    CString part(rest.substr(0, cut));
    if (trim) part.Trim(u" \t\r\n");
    out->Add(part);
    if (cut == std::u16string_view::npos) break;
    rest.remove_prefix(cut + delim.size());
  }
  return int(out->GetSize());
}

BOOL CIni::WriteList(const char16_t* section, const char16_t* key, const CStringArray* list, int count,
                     const char16_t* delimiter) const {
  if (!list) return FALSE;
  // A negative count, or one above the list's size, stands for the whole list; 0 writes an empty
  // text.
  INT_PTR n = count < 0 || count > list->GetSize() ? list->GetSize() : count;
  CString joined;
  for (INT_PTR i = 0; i < n; ++i) {
    if (i) joined += delimiter ? delimiter : u"";
    joined += list->GetAt(i);
  }
  return WriteText(section, key, joined);
}

namespace {

// A double-NUL list from one of the profile list reads, grown until it fits.
std::vector<CString> read_list(const std::function<DWORD(char16_t*, DWORD)>& read) {
  std::vector<char16_t> buf(512);
  // These calls report a cut list by returning the size less two, the room of the two closing
  // NULs. At 512, a result of 510 means growing to 1024 and asking again.
  DWORD n;
  while ((n = read(buf.data(), DWORD(buf.size()))) + 2 >= buf.size()) buf.resize(buf.size() + 512);
  std::vector<CString> out;
  // The items stand one after another, each ended by a NUL, and an empty item ends the list. The
  // step of length plus one jumps over the NUL.
  for (const char16_t* p = buf.data(); *p;) {
    CString item(p);
    p += item.GetLength() + 1;
    out.push_back(item);
  }
  return out;
}

}  // namespace

void CIni::ListLines(const char16_t* section, CStringArray* out) const {
  if (!out) return;
  out->RemoveAll();
  if (!section) return;
  for (const CString& line :
       read_list([&](char16_t* b, DWORD s) { return GetPrivateProfileSectionW(section, b, s, m_path); }))
    out->Add(line);
}

void CIni::ListKeys(const char16_t* section, CStringArray* out) const {
  if (!out) return;
  CStringArray lines;
  ListLines(section, &lines);
  out->RemoveAll();
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    int eq = lines[i].Find(u'=');
    if (eq <= 0) continue;
    CString name = lines[i].Left(eq);
    name.Trim(u"\t\n\r ");
    out->Add(name);
  }
}

void CIni::ListSections(CStringArray* out) const {
  if (!out) return;
  out->RemoveAll();
  for (const CString& name :
       read_list([&](char16_t* b, DWORD s) { return GetPrivateProfileSectionNamesW(b, s, m_path); }))
    out->Add(name);
}

BOOL CIni::HasSection(const char16_t* section) const {
  if (!section) return FALSE;
  CStringArray names;
  ListSections(&names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(section) == 0) return TRUE;
  return FALSE;
}

BOOL CIni::HasKey(const char16_t* section, const char16_t* key) const {
  static const char16_t* const probe = u"{63788286-AE30-4D6B-95DF-3B451C1C79F9}";
  if (!section || !key) return FALSE;
  // The probe is passed as the default, so getting it back means the key was not found. A key with
  // an empty value still counts as present.
  return ReadText(section, key, probe) != probe;
}

BOOL CIni::RemoveSection(const char16_t* section) const {
  if (!section) return FALSE;
  return WritePrivateProfileStringW(section, nullptr, nullptr, m_path);
}

BOOL CIni::RemoveKey(const char16_t* section, const char16_t* key) const {
  if (!section || !key) return FALSE;
  return WritePrivateProfileStringW(section, key, nullptr, m_path);
}

// ---- one key from a text file -------------------------------------------------

int ReadProfileStringFromTextFile(const char16_t* section, const char16_t* key, const char16_t* def,
                                  char16_t* buffer, int size, const char16_t* path) {
  if (!buffer || size < 0) return 0;
  auto put = [&](std::u16string_view text) {
    size_t n = std::min(text.size(), size_t(size));
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return int(n);
  };
  // The default goes into the buffer first, so the early returns and a search without a match
  // already have their answer in place; a match overwrites it.
  int result = put(def ? std::u16string_view(def) : std::u16string_view());
  if (!section || !key || !path) return result;
  TextFile file;
  if (file.Open(path, TEXTFILE_READ, TEXTFILE_AUTO) != 0) return result;
  auto trimmed = [](const char16_t* line) {
    std::u16string_view v(line);
    size_t a = v.find_first_not_of(u" \t");
    if (a == std::u16string_view::npos) return std::u16string_view();
    size_t b = v.find_last_not_of(u" \t");
    return v.substr(a, b - a + 1);
  };
  auto is_header = [](std::u16string_view v) { return v.size() >= 2 && v.front() == u'[' && v.back() == u']'; };
  char16_t* line = nullptr;
  bool in_section = false;
  while (file.ReadLine(nullptr, &line) == 0) {
    std::u16string_view v = trimmed(line);
    if (!in_section) {
      // is_header has to be tested first, as the substr counts on both brackets being there. Names
      // are compared without regard to case or to blanks at either end, so "[ Main ]" matches
      // "main".
      in_section = is_header(v) && plat_equal_nocase(trimmed(std::u16string(v.substr(1, v.size() - 2)).c_str()),
                                                     trimmed(section));
      continue;
    }
    // The next header ends the search, so a second section of the same name further down is not
    // looked at.
    if (is_header(v)) break;
    size_t eq = v.find(u'=');
    if (eq == std::u16string_view::npos) continue;
    std::u16string name(v.substr(0, eq));
    if (!plat_equal_nocase(trimmed(name.c_str()), trimmed(key))) continue;
    // The value starts right after the equals sign and blanks there stay: "Name = x" gives " x".
    // Trailing blanks went when the line was trimmed. The first matching key wins, as the loop
    // ends here.
    result = put(v.substr(eq + 1));
    break;
  }
  // The value has to be copied out before this, since v is a view into the line buffer.
  FreeGrowBuffer(line);
  file.Close();
  return result;
}
