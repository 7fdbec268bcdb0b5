// Selector patterns: '*' matches any run (also none), '?' one UTF-16 unit;
// letters compare folded, so "save*" matches "Save As".
#include "platform/responder/responder.h"
#include "platform/text/casefold.h"

bool plat_responder_pattern_match(std::u16string_view pattern, std::u16string_view text) {
  const std::u16string p = plat_fold_utf16(pattern);
  const std::u16string t = plat_fold_utf16(text);
  // Greedy matching with one back-track point: the last '*' seen.
  size_t pi = 0, ti = 0;
  size_t star = std::u16string::npos, star_ti = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi] == t[ti])) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      star_ti = ti;
    } else if (star != std::u16string::npos) {
      pi = star + 1;
      ti = ++star_ti;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}
