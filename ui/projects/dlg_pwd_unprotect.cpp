// "Unprotect screen" (see dlg_pwd_unprotect.h).
#include "ui/projects/dlg_pwd_unprotect.h"

#include "platform/framework/afx_dataexchange.h"
#include "ui/core/delvo_resources.h"

// Asks for one password and leaves it in m_strPassword without judging it, which is up to the
// caller.
CDlgPwdUnProtect::CDlgPwdUnProtect(int caption_id, CWnd* parent) : CDialog(IDD, parent), m_nCaptionId(caption_id) {}

BOOL CDlgPwdUnProtect::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  if (m_nCaptionId > 0) {
    const CString caption = DelvoResourceString(UINT(m_nCaptionId));
    // An empty string leaves the template's caption in place.
    if (!caption.IsEmpty()) SetWindowText(caption.GetString());
  }
  return result;
}

void CDlgPwdUnProtect::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_PASSWORD, m_strPassword);
}
