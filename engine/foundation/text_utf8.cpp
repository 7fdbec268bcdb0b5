// Classes, decoding, encoding and case of UTF-8 characters.
#include "engine/foundation/text_utf8.h"

#include <cstring>

#include "engine/foundation/lang_file.h"

namespace {

// Decodes, encodes and case-maps UTF-8 held in NUL-terminated byte texts. decode_sequence checks
// one sequence from its lead byte; utf8_decode_at first backs up to that lead, so callers may ask
// at a byte inside a character. A length of 0 marks a malformed byte throughout, and callers then
// handle that byte by itself. Case mapping goes through the language file's tables and keeps the
// encoded length, which is what lets texts be changed in place.
bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the sequence a lead byte announces; 0 for a byte that cannot lead.
int lead_length(unsigned char b) {
  // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so they are
  // refused here along with continuation bytes.
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Decodes a whole sequence starting at `s`; 0 length when it is malformed
// (short, overlong, a surrogate or beyond U+10FFFF).
int32_t decode_sequence(const unsigned char* s, int* length) {
  int n = lead_length(s[0]);
  *length = 0;
  if (n == 0) return s[0];
  if (n == 1) {
    *length = 1;
    return s[0];
  }
  // The shift leaves the lead byte's payload bits: 5 for two bytes, 4 for three, 3 for four. C3 A9
  // gives 3, then 3 * 64 + 0x29 = 0xE9.
  int32_t cp = s[0] & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    if (!is_continuation(s[i])) return s[0];  // also stops at the terminator
    cp = (cp << 6) | (s[i] & 0x3F);
  }
  static constexpr int32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Indexed by sequence length. E0 80 80 has the right shape but decodes to 0, below 0x800, and is
  // refused as overlong.
  if (cp < smallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return s[0];
  *length = n;
  return cp;
}

int32_t map_through(const uint16_t* table, int32_t cp) {
  if (cp < 0 || cp >= LANG_CHAR_COUNT) return cp;
  int32_t mapped = table[cp];
  if (mapped == 0 && cp != 0) return cp;  // a missing entry never turns into a terminator
  return mapped;
}

int encoded_length(int32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

// The mapped code point when it encodes in as many bytes as the original.
int32_t map_same_length(const uint16_t* table, int32_t cp) {
  int32_t mapped = map_through(table, cp);
  // If the table maps U+0131 (two bytes) to "I" (one byte), the character stays as it is; U+00E9
  // to U+00C9 is two bytes both ways and is applied.
  return encoded_length(mapped) == encoded_length(cp) ? mapped : cp;
}

void map_in_place(char* text, const uint16_t* table) {
  int i = 0;
  while (text[i] != 0) {
    int length = 0;
    int32_t cp = utf8_decode_at(text, i, &length);
    if (length == 0) {  // malformed byte: left alone
      ++i;
      continue;
    }
    // The decoder's length runs from i to the character's end, so it equals the full encoded
    // length only when i is the first byte. Encoding from a later byte would overwrite what
    // follows.
    if (length == encoded_length(cp)) {  // a whole character starts here
      int32_t mapped = map_same_length(table, cp);
      if (mapped != cp) utf8_encode(mapped, text + i);
    }
    i += length;
  }
}

int char_copy(const char* text, char* out, const uint16_t* table) {
  if (text[0] == 0) return 0;
  int length = 0;
  int32_t cp = decode_sequence(reinterpret_cast<const unsigned char*>(text), &length);
  if (length == 0) {
    out[0] = text[0];
    return 1;
  }
  // The output needs room for up to 4 bytes. As the mapping keeps the length, the count returned
  // also tells the caller how far to advance in the text.
  return utf8_encode(map_same_length(table, cp), out);
}

}  // namespace

int char_class(int32_t code_point) {
  if (code_point < 0 || code_point >= LANG_CHAR_COUNT) return 0;
  return lang_class_table()[code_point];
}

int utf8_char_start(const char* text, int position) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  if (position <= 0 || !is_continuation(s[position])) return position;
  for (int back = 1; back <= 3 && position - back >= 0; ++back) {
    unsigned char b = s[position - back];
    if (is_continuation(b)) continue;
    // The lead must announce more bytes than were backed over; otherwise this continuation byte is
    // stray and stands for itself. The sequence as a whole is not checked here, which is left to
    // decode_sequence.
    return lead_length(b) > back ? position - back : position;
  }
  return position;
}

int32_t utf8_decode_at(const char* text, int position, int* out_length) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  int start = utf8_char_start(text, position);
  int length = 0;
  int32_t cp = decode_sequence(s + start, &length);
  if (length == 0 || start + length <= position) {
    *out_length = 0;
    return s[position];
  }
  *out_length = start + length - position;
  return cp;
}

int utf8_encode(int32_t cp, char* out) {
  // The replacement takes 3 bytes, whatever the value refused.
  if (cp < 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  unsigned char* o = reinterpret_cast<unsigned char*>(out);
  if (cp < 0x80) {
    o[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    o[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    o[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    o[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    o[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  o[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
  o[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
  o[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  o[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

int32_t utf8_upper_code_point(int32_t cp) { return map_same_length(lang_upper_table(), cp); }
int32_t utf8_lower_code_point(int32_t cp) { return map_same_length(lang_lower_table(), cp); }

void utf8_upper_in_place(char* text) { map_in_place(text, lang_upper_table()); }
void utf8_lower_in_place(char* text) { map_in_place(text, lang_lower_table()); }

int utf8_char_upper_copy(const char* text, char* out) { return char_copy(text, out, lang_upper_table()); }
int utf8_char_lower_copy(const char* text, char* out) { return char_copy(text, out, lang_lower_table()); }

int utf8_char_matches(const char* text, int position, const char* other, int other_position) {
  if (text[position] == 0 || other[other_position] == 0) return 0;
  int length = 0, other_length = 0;
  int32_t cp = utf8_decode_at(text, position, &length);
  int32_t other_cp = utf8_decode_at(other, other_position, &other_length);
  if (length == 0 || other_length == 0)  // malformed: only the same byte matches
    return text[position] == other[other_position] ? 1 : 0;
  // Only the character of text is mapped, so other must already hold the upper-case form: "a"
  // matches "A", but "A" in text does not match "a" in other.
  return utf8_upper_code_point(cp) == other_cp ? length : 0;
}
