#pragma once
// CSetCurDir: the current folder switched for one scope and put back at its
// end. An empty folder changes nothing, and neither does the folder that is
// already current: a switch looks the folder up on the disk, and the engine
// calls that switch to the model's folder come by the thousand while a run
// updates a screen (the caller holds the folder once around them).
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/win32/files.h"

class CSetCurDir {
 public:
  explicit CSetCurDir(const std::u16string& folder) {
    if (folder.empty()) return;
    // Inside a scope of this thread that made this folder current, while
    // it still is: nothing to look up or convert.
    const CSetCurDir* outer = Innermost();
    if (outer && outer->m_folder == folder && plat_current_directory() == outer->m_native) return;
    std::vector<char16_t> old(MAX_PATH * 4);
    const DWORD n = GetCurrentDirectoryW(DWORD(old.size()), old.data());
    if (n == 0 || n >= old.size()) return;
    m_old.assign(old.data(), n);
    if (!SameFolder(m_old, folder)) {
      m_changed = SetCurrentDirectoryW(folder.c_str()) != FALSE;
      if (!m_changed) return;
    }
    m_folder = folder;
    m_native = plat_current_directory();
    m_outer = outer;
    m_held = true;
    Innermost() = this;
  }
  ~CSetCurDir() {
    if (m_held) Innermost() = m_outer;
    if (m_changed) SetCurrentDirectoryW(m_old.c_str());
  }
  CSetCurDir(const CSetCurDir&) = delete;
  CSetCurDir& operator=(const CSetCurDir&) = delete;
  bool Changed() const { return m_changed; }

 private:
  // The innermost scope of this thread that made its folder current. A
  // plain pointer: a thread-local with a destructor would keep the library
  // loaded after it is freed.
  static const CSetCurDir*& Innermost() {
    static thread_local const CSetCurDir* innermost = nullptr;
    return innermost;
  }

  // The same spelling, whichever separators, and with or without the last.
  static bool SameFolder(const std::u16string& a, const std::u16string& b) {
    const auto is_separator = [](char16_t c) { return c == u'/' || c == u'\\'; };
    size_t na = a.size(), nb = b.size();
    while (na > 1 && is_separator(a[na - 1])) --na;
    while (nb > 1 && is_separator(b[nb - 1])) --nb;
    if (na != nb) return false;
    for (size_t i = 0; i < na; ++i)
      if (a[i] != b[i] && !(is_separator(a[i]) && is_separator(b[i]))) return false;
    return true;
  }

  std::u16string m_old;
  bool m_changed = false;
  bool m_held = false;
  std::u16string m_folder;  // what this scope made current,
  std::string m_native;     // as the platform spells it
  const CSetCurDir* m_outer = nullptr;
};
