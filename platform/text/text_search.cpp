// The two-way search: the part is cut at a critical place into a left and a
// right half; the right half is compared left to right and the left half,
// once the right matched, right to left. A mismatch in the right half moves
// the part past it, a match moves it by the part's period (remembering what
// is known to match when the part is periodic), so no character of the text
// is compared more than a few times.
#include "platform/text/text_search.h"

#include <algorithm>

namespace {

// The start of the lexicographically greatest suffix of `part` (with the
// order of the characters reversed when `reversed`), and its period.
struct suffix {
  ptrdiff_t start;
  ptrdiff_t period;
};

suffix greatest_suffix(std::u16string_view part, bool reversed) {
  const ptrdiff_t n = static_cast<ptrdiff_t>(part.size());
  ptrdiff_t start = -1, j = 0, k = 1, period = 1;
  while (j + k < n) {
    const char16_t a = part[size_t(j + k)], b = part[size_t(start + k)];
    if (a == b) {
      if (k == period) {
        j += period;
        k = 1;
      } else {
        ++k;
      }
    } else if ((a < b) != reversed) {
      j += k;
      k = 1;
      period = j - start;
    } else {
      start = j;
      ++j;
      k = period = 1;
    }
  }
  return {start, period};
}

}  // namespace

size_t plat_find_text(std::u16string_view text, std::u16string_view part, size_t start) {
  if (start > text.size()) return std::u16string_view::npos;
  if (part.empty()) return start;
  if (part.size() > text.size() - start) return std::u16string_view::npos;
  const ptrdiff_t m = static_cast<ptrdiff_t>(part.size());
  const char16_t* y = text.data() + start;
  const ptrdiff_t last = static_cast<ptrdiff_t>(text.size() - start) - m;  // last place the part fits
  const suffix less = greatest_suffix(part, false), more = greatest_suffix(part, true);
  const suffix cut = less.start > more.start ? less : more;
  const ptrdiff_t ell = cut.start;  // the left half is part[0..ell]
  const auto found = [&](ptrdiff_t at) { return start + static_cast<size_t>(at); };
  if (part.substr(0, size_t(ell + 1)) == part.substr(size_t(cut.period), size_t(ell + 1))) {
    // Periodic: after a shift by the period, the part's first m - period
    // characters are known to match.
    const ptrdiff_t period = cut.period;
    ptrdiff_t memory = -1;
    for (ptrdiff_t j = 0; j <= last;) {
      ptrdiff_t i = std::max(ell, memory) + 1;
      while (i < m && part[size_t(i)] == y[j + i]) ++i;
      if (i < m) {
        j += i - ell;
        memory = -1;
        continue;
      }
      i = ell;
      while (i > memory && part[size_t(i)] == y[j + i]) --i;
      if (i <= memory) return found(j);
      j += period;
      memory = m - period - 1;
    }
    return std::u16string_view::npos;
  }
  const ptrdiff_t shift = std::max(ell + 1, m - ell - 1) + 1;
  for (ptrdiff_t j = 0; j <= last;) {
    ptrdiff_t i = ell + 1;
    while (i < m && part[size_t(i)] == y[j + i]) ++i;
    if (i < m) {
      j += i - ell;
      continue;
    }
    i = ell;
    while (i >= 0 && part[size_t(i)] == y[j + i]) --i;
    if (i < 0) return found(j);
    j += shift;
  }
  return std::u16string_view::npos;
}
