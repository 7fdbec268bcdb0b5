#pragma once
// UTF-8 <-> UTF-16 conversion. Surrogate pairs are produced and consumed;
// malformed input becomes U+FFFD, never a crash.
#include <cstdint>
#include <string>
#include <string_view>

std::u16string plat_utf8_to_utf16(std::string_view text);
std::string plat_utf16_to_utf8(std::u16string_view text);
// Length of a NUL-terminated UTF-16 text.
size_t plat_wcslen(const char16_t* text);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, no
// value past U+10FFFF, no cut sequence).
bool plat_utf8_valid(std::string_view text);
// Decodes the code point that starts at `pos` and moves `pos` past it. Each
// maximal ill-formed subpart (the Unicode rule, also Windows') decodes to
// U+FFFD and sets *malformed. `pos` must be below text.size().
char32_t plat_utf8_decode(std::string_view text, size_t& pos, bool* malformed = nullptr);
// Appends `c` in UTF-8; surrogates and values past U+10FFFF append U+FFFD.
void plat_utf8_append(std::string& out, char32_t c);
// Appends one code point as UTF-16 (a surrogate pair from U+10000).
void plat_utf16_append(std::u16string& out, char32_t c);
// A NUL-terminated UTF-16 text as a view (empty for nullptr).
inline std::u16string_view plat_wview(const char16_t* text) {
  return text ? std::u16string_view(text, plat_wcslen(text)) : std::u16string_view();
}
