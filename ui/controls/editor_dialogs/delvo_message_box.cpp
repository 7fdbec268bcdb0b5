// The editor's message box (see delvo_message_box.h).
#include "ui/controls/editor_dialogs/delvo_message_box.h"

#include "platform/win32/controls.h"

// Stores the texts and options, puts them into the dialog's controls once the window exists, and
// keeps the check box's state when OK ends the dialog. The strings are copied into members first
// because no control exists before OnInitDialog. A caller runs the dialog and then asks
// GetCheckResult, which stays 0 unless OK was pressed with the box shown and ticked.
CDelvoMessageBox::CDelvoMessageBox(const CString& caption, const CString& line1, const CString& line2,
                                   const CString& line3, BOOL show_check, const CString& check_text,
                                   BOOL cancel_disabled, CWnd* parent)
    : CDialog(IDD, parent),
      m_strCaption(caption),
      m_strLine1(line1),
      m_strLine2(line2),
      m_strLine3(line3),
      m_bShowCheck(show_check ? 1 : 0),
      m_strCheckText(check_text),
      m_bCancelDisabled(cancel_disabled ? 1 : 0) {}

BOOL CDelvoMessageBox::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strCaption.GetString());
  const struct {
    int id;
    const CString* text;
  } lines[] = {{IDC_LINE1, &m_strLine1}, {IDC_LINE2, &m_strLine2}, {IDC_LINE3, &m_strLine3}};
  for (const auto& l : lines)
    if (CWnd* w = GetDlgItem(l.id)) w->SetWindowText(l.text->GetString());
  if (CWnd* check = GetDlgItem(IDC_CHECK)) {
    if (m_bShowCheck) {
      check->SetWindowText(m_strCheckText.GetString());
      check->SendMessage(BM_SETCHECK, BST_UNCHECKED);
      check->ShowWindow(SW_SHOW);
    } else {
      check->ShowWindow(SW_HIDE);
      check->EnableWindow(FALSE);
    }
  }
  if (m_bCancelDisabled)
    if (CWnd* cancel = GetDlgItem(IDCANCEL)) cancel->EnableWindow(FALSE);
  return TRUE;
}

// The state is read before EndDialog, while the check box's window still exists, so the caller can
// ask for it afterwards.
void CDelvoMessageBox::OnOK() {
  m_nCheckResult = 0;
  if (m_bShowCheck)
    if (CWnd* check = GetDlgItem(IDC_CHECK)) m_nCheckResult = check->SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0;
  EndDialog(IDOK);
}
