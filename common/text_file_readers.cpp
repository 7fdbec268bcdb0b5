// The readers of TextFile: bytes through one buffer, lines by encoding.
#include "common/error_text.h"
#include "common/grow_buffer.h"
#include "common/text_file.h"
#include "platform/text/codepage.h"
#include "platform/win32/error.h"

namespace {

// Copies `text` into the caller's growable line buffer, terminated.
int hand_out(const char16_t* text, size_t count, char16_t** line) {
  // The size is in bytes and includes the terminator, so 3 units ask for 8 bytes. *line changes
  // only after the call succeeds, and an empty line still gets a buffer holding just the
  // terminator.
  void* grown = GrowBuffer(*line, int((count + 1) * sizeof(char16_t)));
  if (!grown) return -2;
  *line = static_cast<char16_t*>(grown);
  std::copy(text, text + count, *line);
  (*line)[count] = 0;
  return 0;
}

// UTF-8 by lead byte: one byte below 0x80, two for 0x80-0xDF, three for
// 0xE0-0xEF, four for 0xF0-0xF7; 0xF8-0xFF give U+FFFD. Continuation bytes
// count with their low six bits, unchecked.
int sequence_length(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 0;
}

// Strips the length marker from a lead byte: 0xE2 with length 3 leaves 0x02. Length 0 would fall
// into the four-byte mask, so callers deal with it first.
uint32_t lead_bits(uint8_t lead, int length) {
  return length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
}

}  // namespace

TextFileReader::TextFileReader(const char16_t* path, HANDLE handle, int capacity) : path_(path), handle_(handle) {
  // The buffer holds at least one byte in every case, because a zero-length read would look like
  // the end of the file.
  buffer_.resize(capacity == 0 ? 4096 : capacity < 0 ? 1 : size_t(capacity));
}

TextFileReader::~TextFileReader() = default;

int TextFileReader::Fill() {
  // Unread bytes lie from position_ up to count_. Refilling before they are used up would
  // overwrite them.
  if (position_ < count_) return 0;
  if (at_end_) return -1;
  DWORD got = 0;
  if (!ReadFile(handle_, buffer_.data(), DWORD(buffer_.size()), &got, nullptr)) {
    // Fetched before the calls below, which could change the thread's last error.
    DWORD e = GetLastError();
    RecordError(MSG_TEXTFILE_READ, int(e), path_, SystemErrorText(e));
    // A failure is reported once as -2; after that at_end_ makes each further call return -1
    // without touching the file.
    at_end_ = true;
    return -2;
  }
  position_ = 0;
  count_ = got;
  if (got == 0) {
    at_end_ = true;
    return -1;
  }
  return 0;
}

int TextFileReader::GetByte() {
  if (position_ >= count_) {
    int r = Fill();
    if (r) return r;
  }
  return buffer_[position_++];
}

bool TextFileReader::ReadByteLine(std::string& bytes) {
  bytes.clear();
  // Tells an empty line from the end: "a\r\n\r\nb" gives "a", "" and "b", and only the fourth call
  // returns false.
  bool any = false;
  for (;;) {
    int b = GetByte();
    if (b < 0) break;  // a failure ends the line as the end does
    any = true;
    if (b == '\n') {
      if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
      return true;
    }
    bytes += char(b);
  }
  if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
  return any;
}

int TextFileReader::GetUnit() {
  int lo = GetByte();
  if (lo < 0) return lo;
  int hi = GetByte();
  // A lone last byte is no unit: the file simply ends there.
  if (hi < 0) return hi;
  return lo | (hi << 8);
}

bool TextFileReader::ReadUnitLine(std::u16string& units, bool swapped) {
  units.clear();
  bool any = false;
  // Units are compared in file order, before any swap. A big-endian LF is stored as 00 0A, which
  // GetUnit returns as 0x0A00.
  const char16_t lf = swapped ? 0x0A00 : 0x000A, cr = swapped ? 0x0D00 : 0x000D;
  for (;;) {
    int u = GetUnit();
    if (u < 0) break;
    any = true;
    if (char16_t(u) == lf) {
      if (!units.empty() && units.back() == cr) units.pop_back();
      return true;
    }
    units += char16_t(u);
  }
  if (!units.empty() && units.back() == cr) units.pop_back();
  return any;
}

// ---- ANSI ---------------------------------------------------------------------

int ANSI_TextFileReader::ReadChar() {
  for (;;) {
    int b = GetByte();
    // Each CR is skipped, so CR LF arrives as a single LF. The negative end and failure codes also
    // leave the loop here.
    if (b != '\r') return b;
  }
}

int ANSI_TextFileReader::ReadLine(char16_t** line) {
  std::string bytes;
  if (!ReadByteLine(bytes)) return -1;
  // Asked again for each line, so the setting can change in mid-file. The caller must then treat
  // *line as char text.
  if (owner_ && owner_->GetNarrowLines()) {
    // The bytes themselves, terminated, in the same growable buffer.
    void* grown = GrowBuffer(*line, int(bytes.size() + 1));
    if (!grown) return -2;
    *line = static_cast<char16_t*>(grown);
    char* out = reinterpret_cast<char*>(*line);
    std::copy(bytes.begin(), bytes.end(), out);
    out[bytes.size()] = 0;
    return 0;
  }
  std::u16string wide;
  plat_codepage_to_utf16(1252, bytes, wide);
  return hand_out(wide.data(), wide.size(), line);
}

// ---- UTF-16 -------------------------------------------------------------------

int UTF16LE_TextFileReader::ReadChar() {
  for (;;) {
    int u = GetUnit();
    if (u != 0x0D) return u;
  }
}

int UTF16LE_TextFileReader::ReadLine(char16_t** line) {
  std::u16string units;
  if (!ReadUnitLine(units, false)) return -1;
  return hand_out(units.data(), units.size(), line);
}

int UTF16BE_TextFileReader::ReadChar() {
  for (;;) {
    int u = GetUnit();
    // Must come before the swap, which would turn -2 into -1 and report a failure as the end.
    if (u < 0) return u;
    u = ((u & 0xFF) << 8) | (u >> 8);
    if (u != 0x0D) return u;
  }
}

int UTF16BE_TextFileReader::ReadLine(char16_t** line) {
  std::u16string units;
  if (!ReadUnitLine(units, true)) return -1;
  // Swapped only now, since ReadUnitLine has already matched LF and CR in file order; 0x4100
  // becomes 0x0041.
  for (char16_t& u : units) u = char16_t((u << 8) | (u >> 8));
  return hand_out(units.data(), units.size(), line);
}

// ---- UTF-8 --------------------------------------------------------------------

int UTF8_TextFileReader::ReadChar() {
  int b;
  do b = GetByte();
  while (b == '\r');
  if (b < 0) return b;
  int length = sequence_length(uint8_t(b));
  if (length == 0) return 0xFFFD;
  uint32_t v = lead_bits(uint8_t(b), length);
  for (int i = 1; i < length; ++i) {
    int c = GetByte();
    if (c < 0) return c;
    // Each continuation byte adds six bits: E2 82 AC goes 0x02, 0x82, 0x20AC.
    v = (v << 6) | (uint32_t(c) & 0x3F);
  }
  // A code above 0xFFFF is returned whole, whereas ReadLine splits it into two surrogates.
  return int(v);
}

int UTF8_TextFileReader::ReadLine(char16_t** line) {
  std::string bytes;
  // Splitting at LF before decoding works because no byte of a multi-byte UTF-8 sequence is below
  // 0x80.
  if (!ReadByteLine(bytes)) return -1;
  std::u16string out;
  for (size_t i = 0; i < bytes.size();) {
    uint8_t lead = uint8_t(bytes[i]);
    int length = sequence_length(lead);
    if (length == 0) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    if (i + size_t(length) > bytes.size()) {  // cut short by the line's end
      out += u'\xFFFD';
      break;
    }
    uint32_t v = lead_bits(lead, length);
    for (int k = 1; k < length; ++k) v = (v << 6) | (uint8_t(bytes[i + k]) & 0x3F);
    i += size_t(length);
    // Four bytes can carry up to 0x1FFFFF; without this limit the high surrogate below would leave
    // its range.
    if (v > 0x10FFFF) v = 0x10FFFF;
    if (v > 0xFFFF) {
      // U+1F600 gives 0xD800 + 0x3D = 0xD83D, then 0xDC00 + 0x200 = 0xDE00. Taking off 0x10000
      // does not alter the low ten bits, so the second line can use v directly.
      out += char16_t(0xD800 + ((v - 0x10000) >> 10));
      out += char16_t(0xDC00 + (v & 0x3FF));
    } else {
      out += char16_t(v);
    }
  }
  return hand_out(out.data(), out.size(), line);
}
