// CString's case changes and comparisons ignoring case, on the layer's simple
// case folding so that they are the same in every locale.
#include <algorithm>
#include <array>
#include <memory>

#include "platform/framework/afx_string.h"
#include "platform/text/casefold.h"

namespace {

bool is_surrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

// The upper case of each folded unit: the first unit (in code order) that
// folds to it, except compatibility characters that fold into a letter of
// another block (MICRO SIGN to mu, the combining iota to iota) and the
// capital sharp s, which the small one does not take as its upper case.
const std::array<char16_t, 0x10000>& upper_table() {
  static const auto table = [] {
    auto t = std::make_unique<std::array<char16_t, 0x10000>>();
    for (uint32_t c = 0; c < 0x10000; ++c) (*t)[c] = static_cast<char16_t>(c);
    std::array<bool, 0x10000> taken{};
    for (uint32_t c = 0; c < 0x10000; ++c) {
      if (is_surrogate(static_cast<char16_t>(c)) || c == 0xB5 || c == 0x345 || c == 0x1E9E) continue;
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

char16_t AfxCharLower(char16_t ch) {
  if (is_surrogate(ch)) return ch;
  const char32_t f = plat_fold_case(ch);
  return f > 0xFFFF ? ch : static_cast<char16_t>(f);
}

char16_t AfxCharUpper(char16_t ch) {
  if (is_surrogate(ch)) return ch;
  return upper_table()[AfxCharLower(ch)];
}

CString& CString::MakeUpper() {
  for (auto& u : m_str) u = AfxCharUpper(u);
  return *this;
}

CString& CString::MakeLower() {
  for (auto& u : m_str) u = AfxCharLower(u);
  return *this;
}

int CString::CompareNoCase(const char16_t* text) const {
  const std::u16string_view other = plat_wview(text);
  const size_t n = std::min(m_str.size(), other.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t a = AfxCharLower(m_str[i]);
    const char16_t b = AfxCharLower(other[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (m_str.size() == other.size()) return 0;
  return m_str.size() < other.size() ? -1 : 1;
}
