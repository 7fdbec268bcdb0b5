#pragma once
// CDocument: the data behind one or more views, with its title, file path
// and modified flag. Opening reads the whole file through an archive into
// Serialize; saving writes it the same way through a temporary name.
#include <vector>

#include "platform/framework/afx_cmdtarget.h"
#include "platform/framework/afx_string.h"

class CArchive;
class CView;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument() = default;
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(const char16_t* title) { m_strTitle = title ? title : u""; }
  const CString& GetPathName() const { return m_strPathName; }
  // The path, and the title from its file name.
  virtual void SetPathName(const char16_t* path);
  BOOL IsModified() const { return m_bModified; }
  void SetModifiedFlag(BOOL modified = TRUE) { m_bModified = modified; }

  // Views: attached with AddView (which sets their document), in order.
  void AddView(CView* view);
  void RemoveView(CView* view);
  const std::vector<CView*>& GetViews() const { return m_views; }
  // OnUpdate on every view but `sender`.
  void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hint_object = nullptr);

  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(const char16_t* path);
  virtual BOOL OnSaveDocument(const char16_t* path);
  // The views' frames go; the document empties.
  virtual void OnCloseDocument();
  virtual void DeleteContents() {}
  // Commands the document's views did not take come here.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

 protected:
  CString m_strTitle;
  CString m_strPathName;
  BOOL m_bModified = FALSE;
  std::vector<CView*> m_views;
};
