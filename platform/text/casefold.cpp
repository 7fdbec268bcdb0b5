// Simple case folding (the "C" and "S" mappings of CaseFolding.txt) for the
// scripts the Windows code pages carry.
#include "platform/text/casefold.h"

#include <algorithm>
#include <array>
#include <memory>

#include "platform/text/unicode.h"

namespace {

// Pairs where the capital is the even (or odd) member and the small letter follows it.
bool even_pair(char32_t c, char32_t first, char32_t last) {
  return c >= first && c <= last && ((c - first) % 2 == 0);
}

}  // namespace

char32_t plat_fold_case(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c < 0x100) {
    if (c == 0xB5) return 0x3BC;  // MICRO SIGN folds to Greek mu
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    return c;
  }
  if (c < 0x250) {  // Latin Extended-A and the common part of Extended-B
    if (even_pair(c, 0x100, 0x12E) || even_pair(c, 0x132, 0x136) || even_pair(c, 0x139, 0x147) ||
        even_pair(c, 0x14A, 0x176) || even_pair(c, 0x179, 0x17D))
      return c + 1;
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return 's';
    if (c == 0x1C4 || c == 0x1C5) return 0x1C6;
    if (c == 0x1C7 || c == 0x1C8) return 0x1C9;
    if (c == 0x1CA || c == 0x1CB) return 0x1CC;
    if (c == 0x1F1 || c == 0x1F2) return 0x1F3;
    if (even_pair(c, 0x1CD, 0x1DB) || even_pair(c, 0x1DE, 0x1EE) || even_pair(c, 0x1F8, 0x21E) ||
        even_pair(c, 0x222, 0x232) || even_pair(c, 0x246, 0x24E))
      return c + 1;
    if (c == 0x1F4) return 0x1F5;
    return c;
  }
  if (c >= 0x345 && c < 0x400) {  // Greek
    if (c == 0x345) return 0x3B9;
    if (even_pair(c, 0x370, 0x372) || c == 0x376) return c + 1;
    if (c == 0x37F) return 0x3F3;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 32;
    switch (c) {
      case 0x3C2: return 0x3C3;
      case 0x3CF: return 0x3D7;
      case 0x3D0: return 0x3B2;
      case 0x3D1: return 0x3B8;
      case 0x3D5: return 0x3C6;
      case 0x3D6: return 0x3C0;
      case 0x3F0: return 0x3BA;
      case 0x3F1: return 0x3C1;
      case 0x3F4: return 0x3B8;
      case 0x3F5: return 0x3B5;
      case 0x3F7: return 0x3F8;
      case 0x3F9: return 0x3F2;
      case 0x3FA: return 0x3FB;
      case 0x3FD: return 0x37B;
      case 0x3FE: return 0x37C;
      case 0x3FF: return 0x37D;
      default: break;
    }
    if (even_pair(c, 0x3D8, 0x3EE)) return c + 1;
    return c;
  }
  if (c >= 0x400 && c < 0x530) {  // Cyrillic
    if (c <= 0x40F) return c + 80;
    if (c <= 0x42F) return c + 32;
    if (even_pair(c, 0x460, 0x480) || even_pair(c, 0x48A, 0x4BE) || even_pair(c, 0x4D0, 0x52E))
      return c + 1;
    if (c == 0x4C0) return 0x4CF;
    if (even_pair(c, 0x4C1, 0x4CD)) return c + 1;
    return c;
  }
  if (c >= 0x531 && c <= 0x556) return c + 48;  // Armenian
  if (c >= 0x1E00 && c <= 0x1EFF) {              // Latin Extended Additional
    if (c == 0x1E9B) return 0x1E61;
    if (c == 0x1E9E) return 0xDF;
    if (even_pair(c, 0x1E00, 0x1E94) || even_pair(c, 0x1EA0, 0x1EFE)) return c + 1;
    return c;
  }
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;  // full-width Latin capitals
  return c;
}

std::string plat_fold_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (pos < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) {
      out += static_cast<char>((b >= 'A' && b <= 'Z') ? b + 32 : b);
      ++pos;
      continue;
    }
    size_t start = pos;
    bool bad = false;
    char32_t c = plat_utf8_decode(text, pos, &bad);
    if (bad)
      out.append(text.substr(start, pos - start));
    else
      plat_utf8_append(out, plat_fold_case(c));
  }
  return out;
}

std::u16string plat_fold_utf16(std::u16string_view text) {
  std::u16string out(text);
  for (auto& u : out)
    if (u < 0xD800 || u > 0xDFFF) u = static_cast<char16_t>(plat_fold_case(u));
  return out;
}

bool plat_equal_nocase(std::string_view a, std::string_view b) {
  // Names are mostly ASCII: while both sides are, their foldings are equal
  // exactly when the bytes fold alike, without making either folding. A
  // character past ASCII may fold to ASCII in fewer bytes (the long s), so
  // from the first one the rest is compared folded.
  size_t i = 0;
  const size_t n = std::min(a.size(), b.size());
  for (; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if ((x | y) >= 0x80) break;
    if (x != y && plat_fold_case(x) != plat_fold_case(y)) return false;
  }
  // What is left on the longer side folds to at least one byte.
  if (i == n) return a.size() == b.size();
  return plat_fold_utf8(a.substr(i)) == plat_fold_utf8(b.substr(i));
}

bool plat_equal_nocase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;  // BMP folding keeps the length
  for (size_t i = 0; i < a.size(); ++i) {
    char32_t x = a[i], y = b[i];
    if (x == y) continue;
    if (x >= 0xD800 && x <= 0xDFFF) return false;
    if (y >= 0xD800 && y <= 0xDFFF) return false;
    if (plat_fold_case(x) != plat_fold_case(y)) return false;
  }
  return true;
}

int plat_compare_nocase(std::string_view a, std::string_view b) {
  int r = plat_fold_utf8(a).compare(plat_fold_utf8(b));
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

namespace {

bool is_surrogate_unit(char16_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

const std::array<char16_t, 0x10000>& upper_table() {
  static const auto table = [] {
    auto t = std::make_unique<std::array<char16_t, 0x10000>>();
    for (uint32_t c = 0; c < 0x10000; ++c) (*t)[c] = static_cast<char16_t>(c);
    std::array<bool, 0x10000> taken{};
    for (uint32_t c = 0; c < 0x10000; ++c) {
      if (is_surrogate_unit(static_cast<char16_t>(c)) || c == 0xB5 || c == 0x345 || c == 0x1E9E) continue;
      const char32_t f = plat_fold_case(c);
      if (f == c || f > 0xFFFF || taken[f]) continue;
      taken[f] = true;
      (*t)[f] = static_cast<char16_t>(c);
    }
    return t;
  }();
  return *table;
}

}  // namespace

char16_t plat_upper_case(char16_t c) {
  if (is_surrogate_unit(c)) return c;
  const char32_t f = plat_fold_case(c);
  return upper_table()[f > 0xFFFF ? c : static_cast<char16_t>(f)];
}
