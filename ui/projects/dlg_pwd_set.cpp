// "Protect screen" (see dlg_pwd_set.h).
#include "ui/projects/dlg_pwd_set.h"

#include "platform/framework/afx_dataexchange.h"
#include "ui/core/delvo_resources.h"

// Takes a new password typed twice. DoDataExchange copies and limits both entries, OnOK closes the
// dialog only when they are equal, and GetPassword repeats that comparison for the caller.
CDlgPwdSet::CDlgPwdSet(CWnd* parent) : CDialog(IDD, parent) {}

void CDlgPwdSet::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_NEW, m_strNew);
  DDV_MaxChars(dx, m_strNew, MAX_LENGTH);
  DDX_Text(dx, IDC_CONFIRM, m_strConfirm);
  DDV_MaxChars(dx, m_strConfirm, MAX_LENGTH);
  DDX_Check(dx, IDC_ASK, m_bAsk);
}

void CDlgPwdSet::OnOK() {
  if (UpdateData(TRUE) && m_strNew == m_strConfirm) {
    EndDialog(IDOK);
    return;
  }
  AfxMessageBox(DelvoResourceString(61518).GetString(), MB_OK);
}

// An empty result can also mean that both entries were left empty.
CString CDlgPwdSet::GetPassword() const { return m_strNew == m_strConfirm ? m_strNew : CString(); }
