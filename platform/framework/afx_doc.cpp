// CDocument: views, title and path, and the archive round trip of its file.
#include "platform/framework/afx_doc.h"

#include <algorithm>

#include "platform/framework/afx_archive.h"
#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_file.h"
#include "platform/framework/afx_view.h"
#include "platform/win32/files.h"

// Keeps a document and its views linked in both directions and moves the document's content to and
// from disk. Opening and saving both run Serialize over a CArchive on a CFile; path, title and
// modified flag are set only after the transfer has succeeded. Framework exceptions raised on the
// way become a FALSE return.
IMPLEMENT_DYNAMIC(CDocument, CObject)

CDocument::~CDocument() {
  for (CView* v : m_views) v->m_pDocument = nullptr;
}

void CDocument::SetPathName(const char16_t* path) {
  m_strPathName = path ? path : u"";
  const std::u16string p(static_cast<const char16_t*>(m_strPathName));
  const size_t slash = p.find_last_of(u"/\\");
  // For "C:\docs\a.txt" the last separator is at 7, so the title becomes "a.txt"; without a
  // separator the whole path is the title.
  SetTitle(p.substr(slash == std::u16string::npos ? 0 : slash + 1).c_str());
}

void CDocument::AddView(CView* view) {
  if (!view || std::find(m_views.begin(), m_views.end(), view) != m_views.end()) return;
  // Leaving the old document first keeps its list from holding a view that now points elsewhere.
  if (view->m_pDocument && view->m_pDocument != this) view->m_pDocument->RemoveView(view);
  m_views.push_back(view);
  view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
  auto it = std::find(m_views.begin(), m_views.end(), view);
  if (it == m_views.end()) return;
  m_views.erase(it);
  view->m_pDocument = nullptr;
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hint_object) {
  // OnUpdate may change m_views, so the loop runs over a copy. A view removed by an earlier call
  // is still in the copy, hence the second look-up; one added meanwhile gets no update this round.
  const std::vector<CView*> views = m_views;
  for (CView* v : views)
    if (v != sender && std::find(m_views.begin(), m_views.end(), v) != m_views.end()) v->OnUpdate(sender, hint, hint_object);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  m_bModified = FALSE;
  return TRUE;
}

BOOL CDocument::OnOpenDocument(const char16_t* path) {
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return FALSE;
  // Reached only once the file is open: a path that cannot be opened leaves the current contents
  // alone.
  DeleteContents();
  try {
    CArchive ar(&file, CArchive::load);
    ar.m_strFileName = path;
    Serialize(ar);
    ar.Close();
  } catch (const CException&) {
    DeleteContents();
    return FALSE;
  }
  SetPathName(path);
  m_bModified = FALSE;
  return TRUE;
}

BOOL CDocument::OnSaveDocument(const char16_t* path) {
  if (!path) return FALSE;
  // Written whole beside the old file, then put in its place.
  CString temporary(path);
  temporary += u".saving";
  CFile file;
  if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite)) return FALSE;
  try {
    CArchive ar(&file, CArchive::store);
    ar.m_strFileName = path;
    Serialize(ar);
    // Both closes stay inside the try, since an error while finishing the file must prevent the
    // rename and leave the old file in place.
    ar.Close();
    file.Close();
  } catch (const CException&) {
    file.Abort();
    DeleteFileW(temporary);
    return FALSE;
  }
  if (!MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temporary);
    return FALSE;
  }
  SetPathName(path);
  m_bModified = FALSE;
  return TRUE;
}

void CDocument::OnCloseDocument() {
  const std::vector<CView*> views = m_views;
  for (CView* v : views) {
    // Detached first, so the list no longer holds the view when its window goes and nothing here
    // touches it afterwards.
    RemoveView(v);
    if (v->m_hWnd) v->DestroyWindow();
  }
  DeleteContents();
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) {
  return CCmdTarget::OnCmdMsg(id, code, extra, info);
}
