// CFileFind: a folder search through FindFirstFileW/FindNextFileW.
#include "platform/framework/afx_file.h"

// Walks a folder's entries one read ahead of the caller: m_next holds the entry already fetched
// from the system, m_found the one the getters describe. FindFile opens the search and fills only
// m_next, so FindNextFile must run once before a name, size or attribute can be read. Before that,
// and after Close, the entry getters answer empty, zero or FALSE.
IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::~CFileFind() { Close(); }

void CFileFind::Close() {
  if (m_search && m_search != INVALID_HANDLE_VALUE) FindClose(m_search);
  m_search = nullptr;
  m_has_found = m_has_next = false;
  m_root.Empty();
}

BOOL CFileFind::FindFile(const char16_t* pattern, DWORD) {
  Close();
  const CString wanted = pattern && *pattern ? CString(pattern) : CString(u"*.*");
  // The folder part, made full, is the root that paths are built on.
  char16_t full[4096];
  char16_t* file_part = nullptr;
  const DWORD n = GetFullPathNameW(wanted, 4096, full, &file_part);
  if (n == 0 || n >= 4096) return FALSE;
  m_root = file_part ? CString(full, static_cast<int>(file_part - full)) : CString(full);
  if (!m_root.IsEmpty() && m_root[m_root.GetLength() - 1] != u'/') m_root += u'/';
  m_search = FindFirstFileW(wanted, &m_next);
  if (m_search == INVALID_HANDLE_VALUE) {
    m_search = nullptr;
    m_root.Empty();
    return FALSE;
  }
  m_has_next = true;
  return TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (!m_has_next) return FALSE;
  // With three entries the calls answer TRUE, TRUE, FALSE; a fourth call stops above and leaves
  // the third entry current.
  m_found = m_next;
  m_has_found = true;
  m_has_next = FindNextFileW(m_search, &m_next) != 0;
  return m_has_next ? TRUE : FALSE;
}

CString CFileFind::GetFileName() const { return m_has_found ? CString(m_found.cFileName) : CString(); }

CString CFileFind::GetFilePath() const { return m_has_found ? m_root + GetFileName() : CString(); }

CString CFileFind::GetFileTitle() const {
  CString name = GetFileName();
  const int dot = name.ReverseFind(u'.');
  // A dot at position 0 does not count as the start of an extension: ".cfg" stays whole, while
  // "a.b.txt" gives "a.b".
  return dot > 0 ? name.Left(dot) : name;
}

ULONGLONG CFileFind::GetLength() const {
  return m_has_found ? (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow : 0;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* time) const {
  if (!m_has_found || !time) return FALSE;
  *time = m_found.ftLastWriteTime;
  return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& time) const {
  if (!m_has_found) return FALSE;
  time = CTime(m_found.ftLastWriteTime);
  return TRUE;
}

BOOL CFileFind::IsDots() const {
  if (!m_has_found || !IsDirectory()) return FALSE;
  const std::u16string_view name = plat_wview(m_found.cFileName);
  return name == u"." || name == u"..";
}

BOOL CFileFind::MatchesMask(DWORD mask) const {
  return m_has_found && (m_found.dwFileAttributes & mask) ? TRUE : FALSE;
}
