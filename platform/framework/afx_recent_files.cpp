/*
 * Keeps newest-first lists of paths and a process-wide map from each application object to the
 * list registered for it. The map holds plain pointers, so a list must be unregistered, by setting
 * null, before it is destroyed. The mutex guards the map, not a list's contents.
 */
#include "platform/framework/afx_recent_files.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_lock;

std::map<CWinApp*, CRecentFileList*>& lists() {
  static std::map<CWinApp*, CRecentFileList*> map;
  return map;
}

}  // namespace

void CRecentFileList::Add(const char16_t* path) {
  if (!path || !*path) return;
  const CString name(path);
  // Removing the old entry first keeps a full list from losing another path.
  for (size_t k = 0; k < m_arrNames.size(); ++k)
    if (m_arrNames[k].CompareNoCase(name) == 0) {
      m_arrNames.erase(m_arrNames.begin() + std::ptrdiff_t(k));
      break;
    }
  m_arrNames.insert(m_arrNames.begin(), name);
  if (int(m_arrNames.size()) > m_nSize) m_arrNames.resize(size_t(m_nSize));
}

void AfxSetRecentFileList(CWinApp* app, CRecentFileList* list) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (list) lists()[app] = list;
  else lists().erase(app);
}

CRecentFileList* AfxGetRecentFileList(CWinApp* app) {
  std::lock_guard<std::mutex> hold(g_lock);
  const auto found = lists().find(app);
  return found == lists().end() ? nullptr : found->second;
}

void AfxAddToRecentFileList(CWinApp* app, const char16_t* path) {
  if (CRecentFileList* list = AfxGetRecentFileList(app)) list->Add(path);
}
