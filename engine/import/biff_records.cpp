// The BIFF record cursor, strings and the shared string table. Counts read
// from the stream never size an allocation beyond what the stream can hold.
#include "engine/import/biff_records.h"

#include <cstring>

#include "engine/import/workbook_internal.h"
#include "platform/text/codepage.h"

// Walks a stream of records, each a 4-byte little-endian header (type, then length) and a body,
// and takes numbers, strings and the shared string table out of the bodies. After biff_start,
// biff_next must succeed before anything is read; the small readers then move an offset inside the
// record and leave it where it was on failure. Long strings cross into following records through
// biff_continue. The cursor points into the vector without owning it, so the stream must outlive
// it unchanged.
void biff_start(biff_cursor* c, const std::vector<uint8_t>& stream, size_t position) {
  *c = biff_cursor{};
  c->data = stream.data();
  c->size = stream.size();
  c->next = position;
}

// Goes to the next header however much of the current body was read: a header at 0 with length 8
// gives body 4 and next 12. False when fewer than 4 bytes remain.
bool biff_next(biff_cursor* c) {
  if (c->broken || c->next + 4 > c->size) return false;
  const uint8_t* p = c->data + c->next;
  c->raw_type = static_cast<uint16_t>(p[0] | (p[1] << 8));
  c->type = c->raw_type & BIFF_MASK;
  c->length = static_cast<size_t>(p[2] | (p[3] << 8));
  c->body = c->next + 4;
  c->at = 0;
  if (c->body + c->length > c->size) {
    // The length runs past the stream. The mark makes every later call fail too, and the body must
    // not be read after this false.
    c->broken = true;
    return false;
  }
  c->next = c->body + c->length;
  return true;
}

// Cannot wrap below zero, because each reader checks what is left before moving the offset.
size_t biff_left(const biff_cursor* c) { return c->length - c->at; }

bool biff_skip(biff_cursor* c, size_t count) {
  if (biff_left(c) < count) return false;
  c->at += count;
  return true;
}

bool biff_u8(biff_cursor* c, uint8_t* v) {
  if (biff_left(c) < 1) return false;
  *v = c->data[c->body + c->at++];
  return true;
}

bool biff_u16(biff_cursor* c, uint16_t* v) {
  if (biff_left(c) < 2) return false;
  const uint8_t* p = c->data + c->body + c->at;
  *v = static_cast<uint16_t>(p[0] | (p[1] << 8));
  c->at += 2;
  return true;
}

bool biff_u32(biff_cursor* c, uint32_t* v) {
  if (biff_left(c) < 4) return false;
  const uint8_t* p = c->data + c->body + c->at;
  *v = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
       (static_cast<uint32_t>(p[3]) << 24);
  c->at += 4;
  return true;
}

bool biff_f64(biff_cursor* c, double* v) {
  if (biff_left(c) < 8) return false;
  uint64_t bits = 0;
  // Built from the highest byte down, so the result does not depend on the machine's byte order.
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | c->data[c->body + c->at + static_cast<size_t>(i)];
  std::memcpy(v, &bits, sizeof bits);
  c->at += 8;
  return true;
}

// Looks at the next header before moving, so any other record type leaves the cursor where it is.
// Moving on drops unread bytes, which is why callers here first use up the record.
bool biff_continue(biff_cursor* c) {
  if (c->next + 4 > c->size) return false;
  const uint8_t* p = c->data + c->next;
  if ((static_cast<uint16_t>(p[0] | (p[1] << 8)) & BIFF_MASK) != BIFF_CONTINUE) return false;
  return biff_next(c);
}

namespace {

// Writes one code point as one to four UTF-8 bytes: 0xE9 becomes C3 A9.
void append_code_point(std::string* out, uint32_t code) {
  if (code < 0x80) {
    *out += static_cast<char>(code);
  } else if (code < 0x800) {
    *out += static_cast<char>(0xC0 | (code >> 6));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *out += static_cast<char>(0xE0 | (code >> 12));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (code >> 18));
    *out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Skips bytes that may go on in CONTINUE records (rich-text runs, phonetic
// blocks); continuations here carry no option byte.
bool skip_across(biff_cursor* c, uint64_t count) {
  while (count > 0) {
    // An empty CONTINUE record gives a step of 0, and the loop moves on to the next one.
    if (biff_left(c) == 0 && !biff_continue(c)) return false;
    size_t step = biff_left(c) < count ? biff_left(c) : static_cast<size_t>(count);
    c->at += step;
    count -= step;
  }
  return true;
}

}  // namespace

// Always gives some text: UTF-8 (65001) passes unchanged, then the given code page is tried, then
// 1252, and at last each byte is taken as a code point.
std::string codepage_to_utf8(int codepage, const char* text, size_t length) {
  std::string in(text, length), out;
  if (codepage == 65001) return in;
  if (codepage > 0 && plat_codepage_to_utf8(static_cast<UINT>(codepage), in, out)) return out;
  if (plat_codepage_to_utf8(1252, in, out)) return out;
  out.clear();
  for (unsigned char ch : in) append_code_point(&out, ch);
  return out;
}

// A negative count means the count stands in the stream, in two bytes or one as wide_count says.
// On false, the output may hold part of the string and the cursor may have moved.
bool biff_read_string(biff_cursor* c, const workbook_record* book, int32_t count, bool wide_count, std::string* out) {
  out->clear();
  if (count < 0) {
    // A string may begin at the start of a CONTINUE record (shared strings).
    if (biff_left(c) == 0 && !biff_continue(c)) return false;
    if (wide_count) {
      uint16_t n;
      if (!biff_u16(c, &n)) return false;
      count = n;
    } else {
      uint8_t n;
      if (!biff_u8(c, &n)) return false;
      count = n;
    }
  }
  // Before version 6 a string is plain code page bytes without an option byte, and must lie whole
  // in this record.
  if (book->biff_version < 6) {
    if (biff_left(c) < static_cast<size_t>(count)) return false;
    *out = codepage_to_utf8(book->codepage, reinterpret_cast<const char*>(c->data + c->body + c->at),
                            static_cast<size_t>(count));
    c->at += static_cast<size_t>(count);
    return true;
  }
  uint8_t options;
  if (!biff_u8(c, &options)) return false;
  uint16_t runs = 0;
  uint32_t phonetic = 0;
  // Both sizes stand before the characters, but the blocks they measure come after them, so they
  // are kept for the skip at the end.
  if ((options & 0x08) && !biff_u16(c, &runs)) return false;
  if ((options & 0x04) && !biff_u32(c, &phonetic)) return false;
  int32_t left = count;
  while (left > 0) {
    if (biff_left(c) == 0) {
      // The characters go on in a CONTINUE record, with their own width.
      if (!biff_continue(c) || !biff_u8(c, &options)) return false;
    }
    size_t width = (options & 0x01) ? 2 : 1;
    size_t n = biff_left(c) / width;
    // Half a wide character cannot be joined across records: with 5 bytes left for three of them,
    // two are read and the odd byte fails here.
    if (n == 0) return false;
    if (n > static_cast<size_t>(left)) n = static_cast<size_t>(left);
    const uint8_t* p = c->data + c->body + c->at;
    for (size_t i = 0; i < n; ++i) {
      uint32_t code = width == 2 ? static_cast<uint32_t>(p[2 * i] | (p[2 * i + 1] << 8)) : p[i];
      // A surrogate pair, when both halves are in this piece.
      if (width == 2 && code >= 0xD800 && code < 0xDC00 && i + 1 < n) {
        uint32_t low = static_cast<uint32_t>(p[2 * i + 2] | (p[2 * i + 3] << 8));
        if (low >= 0xDC00 && low < 0xE000) {
          // For example D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The pair still
          // counts as two characters of the string's length.
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
      append_code_point(out, code);
    }
    c->at += n * width;
    left -= static_cast<int32_t>(n);
  }
  // Each run takes 4 bytes; the 64-bit sum cannot overflow.
  return skip_across(c, uint64_t{runs} * 4 + phonetic);
}

bool biff_read_sst(biff_cursor* c, workbook_record* book) {
  uint32_t total, unique;
  if (!biff_u32(c, &total) || !biff_u32(c, &unique)) return false;
  std::vector<std::string> strings;
  // No more strings can follow than the rest of the stream has bytes for.
  size_t room = (c->size - c->body - c->at) / 3;
  // A version 6 string needs at least 3 bytes (count and options), so 300 bytes left reserve at
  // most 100 places, whatever count is claimed.
  strings.reserve(unique < room ? unique : room);
  std::string s;
  for (uint32_t i = 0; i < unique; ++i) {
    if (!biff_read_string(c, book, -1, true, &s)) return false;
    strings.push_back(s);
  }
  // Stored only once every string was read; a failure leaves the book's table as it was.
  book->shared_strings = std::move(strings);
  book->has_shared_strings = true;
  return true;
}

// Bit 1 chooses a signed 30-bit integer over the top 30 bits of a double, and bit 0 divides by
// 100: 0x134B is 1234 / 100 = 12.34, while 0x3FF00000 is 1.0.
double rk_to_number(uint32_t rk) {
  double value;
  if (rk & 2) {
    value = static_cast<double>(static_cast<int32_t>(rk) >> 2);
  } else {
    uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  if (rk & 1) value /= 100;
  return value;
}
