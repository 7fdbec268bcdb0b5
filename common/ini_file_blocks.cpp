// CIni: data blocks in hexadecimal, and copying or moving sections and keys.
#include "common/ini_file.h"
#include "platform/win32/profile.h"

namespace {

// Keeps raw bytes as hexadecimal text under an INI key, and copies or moves whole sections and
// keys. Points and rectangles are packed by put_long, written as text through WriteHexBytes, and
// come back through ReadHexBytes and get_long. The copying methods read everything they need
// before they write, and a rename removes its source only after the copy has succeeded. Null data
// encodes as empty text.
CString hex_of(const BYTE* data, int size) {
  static const char16_t digits[] = u"0123456789ABCDEF";
  CString out;
  for (int i = 0; data && i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

int nibble(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Low byte first, the order get_long expects: 258 becomes 02 01 00 00, stored as "02010000". The
// unsigned cast lets negative values keep their bit pattern.
void put_long(BYTE* out, LONG v) {
  for (int b = 0; b < 4; ++b) out[b] = BYTE(uint32_t(v) >> (8 * b));
}
LONG get_long(const BYTE* in) {
  return LONG(uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24);
}

}  // namespace

BOOL CIni::WriteHexBytes(const char16_t* section, const char16_t* key, const BYTE* data, int size) const {
  return WriteText(section, key, hex_of(data, size));
}

BOOL CIni::AppendHexBytes(const char16_t* section, const char16_t* key, const BYTE* data, int size) const {
  return AppendText(section, key, hex_of(data, size));
}

// The result counts the bytes available past `offset`, not those copied, so a null buffer asks for
// the length alone. For "0A0B0C" with offset 1 and size 1 it returns 2 and stores only 0B. An odd
// last digit is not counted.
int CIni::ReadHexBytes(const char16_t* section, const char16_t* key, BYTE* buffer, int size, int offset) const {
  CString v = ReadText(section, key);
  for (int i = 0; i < v.GetLength(); ++i)
    if (nibble(v[i]) < 0) return 0;
  int total = v.GetLength() / 2;
  if (offset < 0 || offset >= total) return 0;
  int count = total - offset;
  if (buffer) {
    int n = count < size ? count : size;
    for (int i = 0; i < n; ++i)
      buffer[i] = BYTE(nibble(v[2 * (offset + i)]) << 4 | nibble(v[2 * (offset + i) + 1]));
  }
  return count;
}

POINT CIni::ReadPointValue(const char16_t* section, const char16_t* key, POINT def) const {
  BYTE b[8];
  // The exact length is checked before decoding because ReadHexBytes would also fill the block
  // from a longer value, and a shorter one would leave part of it unset.
  if (ReadHexBytes(section, key, nullptr, 0) != 8) return def;
  ReadHexBytes(section, key, b, 8);
  return POINT{get_long(b), get_long(b + 4)};
}

RECT CIni::ReadRectValue(const char16_t* section, const char16_t* key, RECT def) const {
  BYTE b[16];
  if (ReadHexBytes(section, key, nullptr, 0) != 16) return def;
  ReadHexBytes(section, key, b, 16);
  return RECT{get_long(b), get_long(b + 4), get_long(b + 8), get_long(b + 12)};
}

BOOL CIni::WritePointValue(const char16_t* section, const char16_t* key, POINT value) const {
  BYTE b[8];
  put_long(b, value.x), put_long(b + 4, value.y);
  return WriteHexBytes(section, key, b, 8);
}

BOOL CIni::WriteRectValue(const char16_t* section, const char16_t* key, RECT value) const {
  BYTE b[16];
  put_long(b, value.left), put_long(b + 4, value.top), put_long(b + 8, value.right), put_long(b + 12, value.bottom);
  return WriteHexBytes(section, key, b, 16);
}

BOOL CIni::DuplicateSection(const char16_t* from, const char16_t* to, BOOL fail_if_exists) const {
  if (!from || !to || CString(from).CompareNoCase(to) == 0 || !HasSection(from)) return FALSE;
  if (fail_if_exists && HasSection(to)) return FALSE;
  CStringArray lines;
  ListLines(from, &lines);
  // The section's lines as one double-NUL list.
  std::u16string data;
  // Each line keeps its own NUL and one more ends the list: "a=1" and "b=2" become a=1, NUL, b=2,
  // NUL, NUL.
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) data += lines[i].str() + u'\0';
  data += u'\0';
  RemoveSection(to);
  return WritePrivateProfileSectionW(to, data.c_str(), m_path);
}

BOOL CIni::RenameSection(const char16_t* from, const char16_t* to, BOOL fail_if_exists) const {
  // If the copy succeeds but the removal fails, the result is FALSE and both sections remain.
  return DuplicateSection(from, to, fail_if_exists) && RemoveSection(from);
}

BOOL CIni::DuplicateKey(const char16_t* from_section, const char16_t* from_key, const char16_t* to_section,
                        const char16_t* to_key, BOOL fail_if_exists) const {
  if (!from_section || !from_key || !to_section || !to_key) return FALSE;
  // The same key name in another section is allowed. Without this test, RenameKey on identical
  // names would write the value and then delete it.
  if (CString(from_section).CompareNoCase(to_section) == 0 && CString(from_key).CompareNoCase(to_key) == 0)
    return FALSE;
  if (!HasKey(from_section, from_key)) return FALSE;
  if (fail_if_exists && HasKey(to_section, to_key)) return FALSE;
  return WriteText(to_section, to_key, ReadText(from_section, from_key));
}

BOOL CIni::RenameKey(const char16_t* from_section, const char16_t* from_key, const char16_t* to_section,
                     const char16_t* to_key, BOOL fail_if_exists) const {
  return DuplicateKey(from_section, from_key, to_section, to_key, fail_if_exists) && RemoveKey(from_section, from_key);
}
