#pragma once
// The viewer's main dialog (template 102): binds an external-link library
// from the program's folder, gives its embedded object a child window
// ("DllWnd") that fills the dialog and tells the library every new size.
// The About box (template 100) is on the system menu.
#include "common/external_link.h"
#include "infoview/resource.h"
#include "platform/framework/afx_dialog.h"
#include "platform/framework/afxwin.h"

class CTrvInfoExeDlg : public CDialog {
 public:
  explicit CTrvInfoExeDlg(CWnd* parent = nullptr);
  ~CTrvInfoExeDlg() override;

  BOOL OnInitDialog() override;

  // The library's file, looked for in the program's folder only.
  CString m_strLibraryName = u"TrvInfoU.dll";
  HMODULE m_hLibrary = nullptr;  // null when not loaded or released
  CWnd* m_pChild = nullptr;      // hosts the embedded object; owned
  external_link_entries m_entries;
  HICON m_hIcon = nullptr;

 protected:
  void OnSysCommand(UINT id, LPARAM lparam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnClose();
  void OnSize(UINT type, int cx, int cy);
  DECLARE_MESSAGE_MAP()

 private:
  void bind_library();
  void release_library();
};

// The About box (template 100): nothing of its own.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
};
