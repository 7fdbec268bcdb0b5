// UTF-8 <-> UTF-16 with the Unicode rules for ill-formed input: every maximal
// subpart of a bad sequence and every lone surrogate becomes U+FFFD.
#include "platform/text/unicode.h"

namespace {

// Moves text between UTF-8, UTF-16 and single code points. The whole-string conversions loop over
// one decoding step and one appending step, and other code can call those steps directly. Bad
// input does not stop a conversion: it turns into U+FFFD and the loop goes on. Nothing is kept
// between calls; the position and the malformed flag belong to the caller.
constexpr char32_t REPLACEMENT = 0xFFFD;

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// `pos` must lie inside `text`. Each call moves it forward by at least one byte, so loops over it
// end. `malformed` is only ever set to true, so a caller clears it once and can then check a whole
// text.
char32_t plat_utf8_decode(std::string_view text, size_t& pos, bool* malformed) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    ++pos;  // a stray continuation byte, C0, C1, F5..FF
    if (malformed) *malformed = true;
    return REPLACEMENT;
  }
  size_t i = pos + 1;
  for (int k = 0; k < extra; ++k, ++i) {
    if (i >= text.size()) {
      pos = i;
      if (malformed) *malformed = true;
      return REPLACEMENT;
    }
    unsigned char b = byte(i);
    // Only the second byte has a narrowed range, which is enough to refuse overlong forms,
    // surrogates and values past U+10FFFF. ED A0 80 fails at A0, and each of its three bytes then
    // gives its own U+FFFD.
    bool ok = k == 0 ? (b >= low && b <= high) : is_continuation(b);
    if (!ok) {
      pos = i;  // the bad byte starts the next sequence
      if (malformed) *malformed = true;
      return REPLACEMENT;
    }
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (b & 0x3F);
  }
  pos = i;
  return value;
}

void plat_utf8_append(std::string& out, char32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = REPLACEMENT;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool plat_utf8_valid(std::string_view text) {
  size_t pos = 0;
  bool bad = false;
  while (pos < text.size() && !bad) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {
      ++pos;
      continue;
    }
    plat_utf8_decode(text, pos, &bad);
  }
  return !bad;
}

std::u16string plat_utf8_to_utf16(std::string_view text) {
  std::u16string out;
  // Enough for the whole result, since no sequence gives more units than it has bytes: four bytes
  // give two units.
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t c = plat_utf8_decode(text, pos);
    plat_utf16_append(out, c);
  }
  return out;
}

// Expects at most U+10FFFF and does not check. U+1F600 less 0x10000 is 0xF600, whose top bits 0x3D
// give D83D and low ten bits 0x200 give DE00.
void plat_utf16_append(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

std::string plat_utf16_to_utf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    plat_utf8_append(out, c);  // a lone surrogate appends U+FFFD
  }
  return out;
}

size_t plat_wcslen(const char16_t* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}
