/*
 * Lets the user pick a parameter name in a modal dialog whose combo box is filled through request
 * 103/5. ChooseParameter passes the caller's name in and takes the box's text back only after OK.
 * ShowParameterButtons gives each edit box and its button opposite visibility, skipping controls
 * the page lacks.
 */
#include "anim/select_parameter.h"

#include "anim/animkit_app.h"
#include "common/control_records.h"

CSelectParameterDlg::CSelectParameterDlg(const CString& name, CWnd* parent)
    : CDialog(IDD_ANIM_SELECT_PARAMETER, parent), m_strName(name) {}

BOOL CSelectParameterDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CWnd* combo = GetDlgItem(IDC_SELECT_PARAMETER_COMBO);
  if (!combo) return TRUE;
  GENERALCONTAINER request;
  request.pData = combo;
  AnimSendCommand(103, 5, &request);
  // The first entry that begins with the name; none leaves the edit empty.
  const LRESULT found =
      m_strName.IsEmpty() ? CB_ERR
                          : combo->SendMessage(CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(m_strName.GetString()));
  combo->SendMessage(CB_SETCURSEL, found == CB_ERR ? WPARAM(-1) : WPARAM(found), 0);
  return TRUE;
}

void CSelectParameterDlg::OnOK() {
  // Read before CDialog::OnOK ends the dialog. The box's text is taken, not the selected entry, so
  // a typed name counts too.
  if (CWnd* combo = GetDlgItem(IDC_SELECT_PARAMETER_COMBO)) combo->GetWindowText(m_strName);
  CDialog::OnOK();
}

void ShowParameterButtons(CWnd* page, BOOL use, std::initializer_list<anim_param_pair> pairs) {
  for (const anim_param_pair& p : pairs) {
    if (HWND edit = ::GetDlgItem(page->GetSafeHwnd(), p.first)) ::ShowWindow(edit, use ? SW_HIDE : SW_SHOW);
    if (HWND button = ::GetDlgItem(page->GetSafeHwnd(), p.second)) ::ShowWindow(button, use ? SW_SHOW : SW_HIDE);
  }
}

void ChooseParameter(CWnd* parent, CString& name) {
  CSelectParameterDlg dialog(name, parent);
  if (dialog.DoModal() == IDOK) name = dialog.m_strName;
}
