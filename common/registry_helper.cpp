// CRegistryHelper over the platform registry.
#include "common/registry_helper.h"

#include "platform/win32/error.h"

#include <cstring>
#include <vector>

namespace {

// Reads and writes typed values under one registry key, given by a root and a path, with numbers
// and fonts held as little-endian bytes. SetKey keeps a non-empty path only after opening or
// creating it; the value methods then reopen that key through Open and close it before they
// return, so no handle is held between calls. Binary values pass through ReadBytes and WriteBytes.
// m_lastError is recorded only on some of these routes, and m_lazyWrite leaves out the flush after
// a change.
bool predefined(HKEY k) {
  return k == HKEY_CLASSES_ROOT || k == HKEY_CURRENT_USER || k == HKEY_LOCAL_MACHINE || k == HKEY_USERS;
}

// The stored LOGFONT: 92 bytes, little-endian, in field order.
void encode_font(const LOGFONTW& f, BYTE out[92]) {
  // The five LONGs fill bytes 0 to 19, the single-byte fields 20 to 27 and the 32 name units 28 to
  // 91, which makes 92. A weight of 700 (0x2BC) is stored at 16 as BC 02 00 00. decode_font uses
  // the same offsets, so both must change together.
  LONG v[5] = {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight};
  for (int i = 0; i < 5; ++i)
    for (int b = 0; b < 4; ++b) out[i * 4 + b] = BYTE(uint32_t(v[i]) >> (8 * b));
  BYTE bytes[8] = {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet,
                   f.lfOutPrecision, f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily};
  memcpy(out + 20, bytes, 8);
  for (int i = 0; i < LF_FACESIZE; ++i) out[28 + 2 * i] = BYTE(f.lfFaceName[i]), out[29 + 2 * i] = BYTE(f.lfFaceName[i] >> 8);
}

void decode_font(const BYTE in[92], LOGFONTW& f) {
  LONG v[5];
  for (int i = 0; i < 5; ++i)
    v[i] = LONG(uint32_t(in[i * 4]) | uint32_t(in[i * 4 + 1]) << 8 | uint32_t(in[i * 4 + 2]) << 16 |
                uint32_t(in[i * 4 + 3]) << 24);
  f.lfHeight = v[0], f.lfWidth = v[1], f.lfEscapement = v[2], f.lfOrientation = v[3], f.lfWeight = v[4];
  f.lfItalic = in[20], f.lfUnderline = in[21], f.lfStrikeOut = in[22], f.lfCharSet = in[23];
  f.lfOutPrecision = in[24], f.lfClipPrecision = in[25], f.lfQuality = in[26], f.lfPitchAndFamily = in[27];
  for (int i = 0; i < LF_FACESIZE; ++i) f.lfFaceName[i] = char16_t(in[28 + 2 * i] | in[29 + 2 * i] << 8);
  // A stored name may fill all 32 units, so the last one is forced to NUL to keep the name
  // terminated.
  f.lfFaceName[LF_FACESIZE - 1] = 0;
}

}  // namespace

// A refused root leaves the earlier one in place. The key path is not reset, so after a change it
// is looked up under the new root.
int CRegistryHelper::SetRootKey(HKEY root) {
  if (!predefined(root)) return 0;
  m_root = root;
  return 1;
}

// An empty or null path selects the root itself and leaves m_lastError alone. On failure the
// earlier path stays current. Since the key is opened with KEY_ALL_ACCESS, one that the user may
// only read is refused.
int CRegistryHelper::SetKey(const char16_t* path, BOOL create) {
  if (!path || !*path) {
    m_keyPath.Empty();
    return 1;
  }
  HKEY key = nullptr;
  LSTATUS rc = create ? RegCreateKeyExW(m_root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                        &key, nullptr)
                      : RegOpenKeyExW(m_root, path, 0, KEY_ALL_ACCESS, &key);
  m_lastError = rc;
  if (rc != ERROR_SUCCESS) return 0;
  if (create && !m_lazyWrite) RegFlushKey(key);
  RegCloseKey(key);
  m_keyPath = path;
  return 1;
}

// SetKey answers 1 for an empty path, though no key is made; the extra tests turn that into 0. The
// current path has been emptied by then all the same.
int CRegistryHelper::MakeKey(const char16_t* path) { return SetKey(path, TRUE) && path && *path; }

int CRegistryHelper::RemoveKey(const char16_t* path) {
  HKEY key = nullptr;
  if (!path || RegOpenKeyExW(m_root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 1;
  RegCloseKey(key);
  // RegDeleteTreeW takes the subkeys as well, so the key need not be empty.
  return RegDeleteTreeW(m_root, path) == ERROR_SUCCESS;
}

// The path is relative to `root`, or to m_root when that is null; the current key path plays no
// part.
int CRegistryHelper::HasKey(const char16_t* path, HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root ? root : m_root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  RegCloseKey(key);
  return 1;
}

// The caller must close the handle it gets. With `record` false, m_lastError keeps the result of
// an earlier call.
HKEY CRegistryHelper::Open(REGSAM access, bool record) {
  HKEY key = nullptr;
  LSTATUS rc = RegOpenKeyExW(m_root, m_keyPath, 0, access, &key);
  if (record) m_lastError = rc;
  return rc == ERROR_SUCCESS ? key : nullptr;
}

int CRegistryHelper::HasValue(const char16_t* name) {
  HKEY key = Open(KEY_ALL_ACCESS, false);
  if (!key) return 0;
  // With no type, data or size asked for, the query only tests that the value exists.
  bool found = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  RegCloseKey(key);
  return found;
}

int CRegistryHelper::RemoveValue(const char16_t* name) {
  HKEY key = Open(KEY_SET_VALUE, false);
  if (!key) return 0;
  bool done = RegDeleteValueW(key, name) == ERROR_SUCCESS;
  RegCloseKey(key);
  return done;
}

// 0 is also the number of REG_NONE, so m_lastError is what tells such a value from a failure.
DWORD CRegistryHelper::ValueType(const char16_t* name) {
  HKEY key = Open(KEY_QUERY_VALUE, true);
  if (!key) return 0;
  DWORD type = 0;
  m_lastError = RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr);
  RegCloseKey(key);
  return m_lastError == ERROR_SUCCESS ? type : 0;
}

// The size is in bytes, terminator included: "abc" stored by WriteText gives 8. Failure is -1
// because 0 is a possible size.
int CRegistryHelper::ValueSize(const char16_t* name) {
  HKEY key = Open(KEY_QUERY_VALUE, true);
  if (!key) return -1;
  DWORD size = 0;
  m_lastError = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size);
  RegCloseKey(key);
  return m_lastError == ERROR_SUCCESS ? int(size) : -1;
}

int CRegistryHelper::CountSubKeys() {
  HKEY key = Open(KEY_ALL_ACCESS, false);
  if (!key) return -1;
  DWORD n = 0;
  LSTATUS rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr, nullptr);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? int(n) : -1;
}

int CRegistryHelper::CountValues() {
  HKEY key = Open(KEY_ALL_ACCESS, false);
  if (!key) return -1;
  DWORD n = 0;
  LSTATUS rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n, nullptr, nullptr,
                                nullptr, nullptr);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? int(n) : -1;
}

// A value longer than `max` fails, while a shorter one succeeds with its real length in `got`, so
// callers that need an exact size must compare it. The value's type is not checked.
bool CRegistryHelper::ReadBytes(const char16_t* name, BYTE* out, DWORD max, DWORD* got) {
  HKEY key = Open(KEY_READ, false);
  if (!key) return false;
  DWORD size = max;
  LSTATUS rc = RegQueryValueExW(key, name, nullptr, nullptr, out, &size);
  RegCloseKey(key);
  if (got) *got = size;
  return rc == ERROR_SUCCESS;
}

CString CRegistryHelper::ReadString(const char16_t* name, const char16_t* def) {
  DWORD type = ValueType(name);
  // A missing value has type 0 and so also ends here. REG_EXPAND_SZ text is returned with its
  // variables unexpanded.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return CString(def);
  HKEY key = Open(KEY_READ, true);
  if (!key) return CString(def);
  BYTE data[256] = {};
  DWORD size = 255;
  m_lastError = RegQueryValueExW(key, name, nullptr, nullptr, data, &size);
  RegCloseKey(key);
  if (m_lastError != ERROR_SUCCESS) return CString(def);
  CString out;
  // Units are built from byte pairs, low byte first. The loop ends at a NUL or at the last whole
  // pair, as registry text may be stored without a terminator.
  for (DWORD i = 0; i + 1 < size; i += 2) {
    char16_t u = char16_t(data[i] | data[i + 1] << 8);
    if (!u) break;
    out += u;
  }
  return out;
}

// The zeroed buffer lets a shorter value count as its low bytes: a single byte 05 reads as 5. More
// than four bytes give `def`.
int CRegistryHelper::ReadInt(const char16_t* name, int def) {
  BYTE data[4] = {};
  if (!ReadBytes(name, data, 4, nullptr)) return def;
  return int(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
}

double CRegistryHelper::ReadReal(const char16_t* name, double def) {
  BYTE data[8] = {};
  DWORD got = 0;
  if (!ReadBytes(name, data, 8, &got) || got != 8) return def;
  uint64_t bits = 0;
  // Going from the last byte down puts byte 0 lowest, the reverse of the loop in WriteReal.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | data[i];
  double d;
  memcpy(&d, &bits, 8);
  return d;
}

// `font` is written only once exactly 92 bytes were read, so a failure leaves the caller's record
// unchanged.
int CRegistryHelper::ReadLogFont(const char16_t* name, LOGFONTW* font) {
  BYTE data[92];
  DWORD got = 0;
  if (!font || !ReadBytes(name, data, 92, &got) || got != 92) return 0;
  decode_font(data, *font);
  return 1;
}

int CRegistryHelper::WriteBytes(const char16_t* name, DWORD type, const BYTE* data, DWORD size) {
  HKEY key = Open(KEY_WRITE, false);
  if (!key) return 0;
  bool done = RegSetValueExW(key, name, 0, type, data, size) == ERROR_SUCCESS;
  if (done && !m_lazyWrite) RegFlushKey(key);
  RegCloseKey(key);
  return done;
}

// Stored as REG_BINARY, not REG_DWORD, so ValueType reports it as binary. 258 is written as 02 01
// 00 00.
int CRegistryHelper::WriteInt(const char16_t* name, int value) {
  BYTE data[4] = {BYTE(value), BYTE(uint32_t(value) >> 8), BYTE(uint32_t(value) >> 16), BYTE(uint32_t(value) >> 24)};
  return WriteBytes(name, REG_BINARY, data, 4);
}

int CRegistryHelper::WriteReal(const char16_t* name, double value) {
  uint64_t bits;
  memcpy(&bits, &value, 8);
  BYTE data[8];
  for (int i = 0; i < 8; ++i) data[i] = BYTE(bits >> (8 * i));
  return WriteBytes(name, REG_BINARY, data, 8);
}

int CRegistryHelper::WriteLogFont(const char16_t* name, const LOGFONTW& font) {
  BYTE data[92];
  encode_font(font, data);
  return WriteBytes(name, REG_BINARY, data, 92);
}

int CRegistryHelper::WriteText(const char16_t* name, const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  if (n >= 255) return 0;
  std::vector<BYTE> data;
  // Running up to and including n stores the terminator too: "ab" becomes 61 00 62 00 00 00, six
  // bytes.
  for (size_t i = 0; i <= n; ++i) data.push_back(BYTE(text[i])), data.push_back(BYTE(text[i] >> 8));
  return WriteBytes(name, REG_SZ, data.data(), DWORD(data.size()));
}
