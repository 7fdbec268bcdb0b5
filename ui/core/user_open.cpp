#include "ui/core/user_open.h"

#include <string>

#include "platform/files/paths.h"

namespace {

// Empty when no open the user asked for is under way, or it was taken.
CString& marked() {
  static CString path;
  return path;
}

std::string real_form(const CString& path) { return plat_real_path(plat_native_path(path.ToUtf8())); }

}  // namespace

DelvoUserOpen::DelvoUserOpen(const CString& path) : m_previous(marked()) { marked() = path; }

DelvoUserOpen::~DelvoUserOpen() { marked() = m_previous; }

bool DelvoTakeUserOpen(const CString& path) {
  CString& mark = marked();
  if (mark.IsEmpty() || path.IsEmpty()) return false;
  bool same = mark == path;
  if (!same) {
    const std::string a = real_form(mark);
    same = !a.empty() && a == real_form(path);
  }
  if (same) mark.Empty();
  return same;
}
