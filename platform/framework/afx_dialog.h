#pragma once
// CDialog: a dialog made from a template of the current module's resources.
// DoModal runs it through the dialog manager's modal loop (so the responder
// sees it by template number and module); Create makes it modeless. The
// object is attached to the dialog window before its first message, so its
// message map sees everything; the dialog procedure only answers
// WM_INITDIALOG, which first fills combo and list boxes from the template's
// DLGINIT resource, then calls OnInitDialog. A top-level dialog that did not
// place itself during OnInitDialog is centred on its owner afterwards.
//
// Commands the dialog does not handle go on to its owner's object and then
// to the application, for command ids (0x8000 to 0xEFFF) only: control ids
// belong to the dialog alone.
#include "platform/framework/afx_wnd.h"
#include "platform/resources/resource_table.h"

class CDataExchange;

class CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT template_id, CWnd* parent = nullptr);
  explicit CDialog(const char16_t* template_name, CWnd* parent = nullptr);
  ~CDialog() override;

  // Runs the dialog modally: its result (EndDialog's value), IDCANCEL when
  // nothing answered, -1 when the template is missing or bad.
  virtual INT_PTR DoModal();
  // Makes the dialog modeless, owned by `parent`; FALSE when it could not be
  // made. The owner's loop runs it (PreTranslateMessage does the keys).
  virtual BOOL Create(UINT template_id, CWnd* parent = nullptr);
  virtual BOOL Create(const char16_t* template_name, CWnd* parent = nullptr);

  // From template bytes in memory (the framework's own sheets and pages): a
  // modeless dialog whose parent (a child template) or owner is `parent`;
  // and a modal one whose loop the responder knows as `kind`.
  BOOL CreateIndirect(const void* tmpl, size_t size, HWND parent);
  INT_PTR DoModalIndirect(const void* tmpl, size_t size, const char* kind, HWND owner);

  // Fills the controls from the members (UpdateData(FALSE)); TRUE gives the
  // focus to the first tab stop.
  virtual BOOL OnInitDialog();
  // Takes the controls into the members and ends with IDOK; a field that
  // fails its check keeps the dialog open.
  virtual void OnOK();
  virtual void OnCancel();
  // Ends a modal dialog with `result` (hides a modeless one).
  void EndDialog(int result);

  void NextDlgCtrl() const;
  void PrevDlgCtrl() const;
  void GotoDlgCtrl(CWnd* control);
  void SetDefID(UINT id);
  DWORD GetDefID() const;

  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  // Fills the dialog's combo and list boxes from its DLGINIT resource (the
  // template's name in the module its template came from, else the current
  // one); FALSE when the resource is damaged. A missing resource is nothing
  // to do.
  BOOL ExecuteDlgInit(const char16_t* template_name);
  // WM_HELPHITTEST: the dialog's help context (its template number above
  // HID_BASE_RESOURCE), 0 without one.
  LRESULT OnHelpHitTest(WPARAM, LPARAM);

  const char16_t* m_lpszTemplateName = nullptr;  // a name, or MAKEINTRESOURCE of a number
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;
  BOOL m_bModal = FALSE;  // while DoModal runs
  CString m_strTemplateName;  // the name m_lpszTemplateName points to, when it is one
  HINSTANCE m_hTemplateModule = nullptr;  // where the window's template was found

  // The template's bytes: in the current resource module, else in the
  // module that holds the dialog's class; false (last error set) when
  // neither has it.
  bool find_template(const char16_t* name, HINSTANCE* instance, plat_resource_bytes* bytes) const;

  DECLARE_MESSAGE_MAP()

 private:
  HWND owner_window() const;
  friend INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// The framework's dialog procedure: WM_INITDIALOG to CDialog::OnInitDialog.
INT_PTR AfxDlgProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
