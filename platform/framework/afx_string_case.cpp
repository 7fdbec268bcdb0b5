// CString's case changes and comparisons ignoring case, on the layer's simple
// case folding so that they are the same in every locale.
#include <algorithm>

#include "platform/framework/afx_string.h"
#include "platform/text/casefold.h"

namespace {

bool is_surrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

}  // namespace

char16_t AfxCharLower(char16_t ch) {
  if (is_surrogate(ch)) return ch;
  const char32_t f = plat_fold_case(ch);
  return f > 0xFFFF ? ch : static_cast<char16_t>(f);
}

char16_t AfxCharUpper(char16_t ch) {
  if (is_surrogate(ch)) return ch;
  return plat_upper_case(ch);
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
