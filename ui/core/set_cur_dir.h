#pragma once
// CSetCurDir: the current folder switched for one scope and put back at its
// end. An empty folder changes nothing.
#include <string>
#include <vector>

#include "platform/win32/files.h"

class CSetCurDir {
 public:
  explicit CSetCurDir(const std::u16string& folder) {
    if (folder.empty()) return;
    std::vector<char16_t> old(MAX_PATH * 4);
    const DWORD n = GetCurrentDirectoryW(DWORD(old.size()), old.data());
    if (n == 0 || n >= old.size()) return;
    m_old.assign(old.data(), n);
    m_changed = SetCurrentDirectoryW(folder.c_str()) != FALSE;
  }
  ~CSetCurDir() {
    if (m_changed) SetCurrentDirectoryW(m_old.c_str());
  }
  CSetCurDir(const CSetCurDir&) = delete;
  CSetCurDir& operator=(const CSetCurDir&) = delete;
  bool Changed() const { return m_changed; }

 private:
  std::u16string m_old;
  bool m_changed = false;
};
