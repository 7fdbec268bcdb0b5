// Offset and buffer conversions between UTF-8 and UTF-16.
#include "engine/windows/utf8_convert.h"

#include <cstring>

#include "platform/text/unicode.h"

namespace {

// The byte length of the UTF-8 sequence led by `lead` (1 for stray bytes, so
// that every byte is passed over once).
int sequence_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

// UTF-16 units of one UTF-8 sequence.
int sequence_units(unsigned char lead) { return sequence_length(lead) == 4 ? 2 : 1; }

}  // namespace

std::u16string utf8_counted_to_wide(const char* text, int bytes) {
  if (!text) return {};
  size_t length = bytes < 0 ? strlen(text) : static_cast<size_t>(bytes);
  return plat_utf8_to_utf16(std::string_view(text, length));
}

int wide_to_utf8_buffer(std::u16string_view text, char* buffer, int size) {
  if (!buffer || size < 1) return 0;
  std::string narrow = plat_utf16_to_utf8(text);
  size_t fit = narrow.size();
  if (fit > static_cast<size_t>(size - 1)) {
    fit = static_cast<size_t>(size - 1);
    // Step back to the start of the character that the cut would split.
    while (fit > 0 && (static_cast<unsigned char>(narrow[fit]) & 0xC0) == 0x80) --fit;
  }
  memcpy(buffer, narrow.data(), fit);
  buffer[fit] = 0;
  return static_cast<int>(fit);
}

int utf8_offset_to_wide(std::string_view utf8, int offset, bool round_up) {
  int units = 0;
  size_t pos = 0;
  while (pos < utf8.size()) {
    auto lead = static_cast<unsigned char>(utf8[pos]);
    size_t length = static_cast<size_t>(sequence_length(lead));
    if (pos + length > utf8.size()) length = utf8.size() - pos;
    size_t end = pos + length;
    bool counts = round_up ? pos < static_cast<size_t>(offset) : end <= static_cast<size_t>(offset);
    if (offset < 0 || !counts) break;
    units += sequence_units(lead);
    pos = end;
  }
  return units;
}

int wide_offset_to_utf8(std::u16string_view wide, int position) {
  int bytes = 0;
  size_t i = 0;
  while (i < wide.size() && static_cast<int>(i) < position) {
    char16_t c = wide[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
      bytes += 4;
      i += 2;
    } else {
      bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
      ++i;
    }
  }
  return bytes;
}
