// Windows wildcard rules for file names.
#include "platform/files/wildcard.h"

#include <string>

#include "platform/text/casefold.h"

namespace {

// '*' any run, '?' one unit; both strings already folded.
bool glob(std::u16string_view p, std::u16string_view n) {
  size_t pi = 0, ni = 0, star = std::u16string_view::npos, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == u'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      resume = ni;
    } else if (star != std::u16string_view::npos) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

bool has_dot(std::u16string_view n) { return n.find(u'.') != std::u16string_view::npos; }

}  // namespace

bool plat_wildcard_match(std::u16string_view pattern, std::u16string_view name) {
  std::u16string p = plat_fold_utf16(pattern), n = plat_fold_utf16(name);
  if (glob(p, n)) return true;
  // "*.*" and "name.*": the dot and what follows may be absent.
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, u".*") == 0 && !has_dot(n) && glob(p.substr(0, p.size() - 2), n))
    return true;
  // "name." and "*.": a trailing dot asks for a name without an extension.
  if (!p.empty() && p.back() == u'.' && !has_dot(n) && glob(p.substr(0, p.size() - 1), n)) return true;
  return false;
}
