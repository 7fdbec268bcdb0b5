#pragma once
// The application's recent-file list. The framework this layer stands in for
// keeps it inside the application object (AddToRecentFileList); here the
// program registers the list it keeps with its application object, and a
// library that was handed only that object adds to it through
// AfxAddToRecentFileList (nothing happens for an application without one).
#include <vector>

#include "platform/framework/afx_string.h"

class CWinApp;

class CRecentFileList {
 public:
  explicit CRecentFileList(int size) : m_nSize(size > 0 ? size : 1) {}
  // `path` becomes the first entry: the same file listed already (case
  // ignored) moves up, and the oldest entry drops off a full list.
  void Add(const char16_t* path);
  int GetSize() const { return int(m_arrNames.size()); }
  int GetMaxSize() const { return m_nSize; }
  const CString& operator[](int index) const { return m_arrNames[size_t(index)]; }

 private:
  int m_nSize;
  std::vector<CString> m_arrNames;
};

void AfxSetRecentFileList(CWinApp* app, CRecentFileList* list);
CRecentFileList* AfxGetRecentFileList(CWinApp* app);
void AfxAddToRecentFileList(CWinApp* app, const char16_t* path);
