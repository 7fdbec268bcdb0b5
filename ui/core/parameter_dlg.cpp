// The "Select Parameter" dialog (see parameter_dlg.h).
#include "ui/core/parameter_dlg.h"

#include "common/general_container.h"
#include "platform/framework/afx_archive.h"
#include "platform/framework/afx_controls.h"
#include "platform/framework/afx_dataexchange.h"
#include "platform/framework/afx_file.h"
#include "platform/win32/controls.h"
#include "platform/win32/message_box.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"

CParameterDlg::CParameterDlg(CWnd* parent) : CDialog(IDD, parent) {}

CParameterDlg::CParameterDlg(const CString& file, CWnd* parent) : CDialog(IDD, parent), m_strFile(file) {}

BOOL CParameterDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CWnd* combo = GetDlgItem(IDC_PARAMETER);
  if (!combo) return TRUE;
  if (!m_strFile.IsEmpty()) {
    FillFromFile(combo);
  } else {
    GENERALCONTAINER request;
    request.pData = combo;
    try {
      DelvoCommandProc(103, m_nKind == 1 ? 5 : 8, &request);
    } catch (const CDelvoBase::CDelvoException&) {
      // No project: the list stays empty.
    }
  }
  combo->SetWindowText(m_strParameter.GetString());
  if (m_strParameter.IsEmpty() && combo->SendMessage(CB_GETCOUNT) > 0) combo->SendMessage(CB_SETCURSEL, 0);
  return TRUE;
}

void CParameterDlg::OnOK() {
  if (CWnd* combo = GetDlgItem(IDC_PARAMETER)) combo->GetWindowText(m_strParameter);
  EndDialog(IDOK);
}

// One name a line, 16-bit little-endian text; empty lines are passed over
// and a byte-order mark is not part of the first name.
void CParameterDlg::FillFromFile(CWnd* combo) {
  CString path = m_strFile;
  bool has_folder = false;
  for (int i = 1; i < path.GetLength(); ++i) has_folder = has_folder || path[i] == u'\\' || path[i] == u'/';
  if (!has_folder) {
    CString folder;
    if (DelvoCommandProc(104, 16, &folder) > 0) path = folder + path;
  }
  CFile file;
  if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyNone)) {
    AfxMessageBox(u"Unable to open file for reading", MB_OK);
    return;
  }
  try {
    CArchive in(&file, CArchive::load);
    CString line;
    bool first = true;
    while (in.ReadString(line)) {
      if (first && line.GetLength() > 0 && line[0] == u'\xFEFF') line = line.Mid(1);
      first = false;
      CString trimmed = line;
      trimmed.Trim();
      if (!trimmed.IsEmpty()) combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.GetString()));
    }
  } catch (const CException&) {
    // A file that ends inside a character: the names read so far stay.
  }
}
