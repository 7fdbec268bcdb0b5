/*
 * Runs small modal dialogs that let the user choose a name from a combo box and leave it in
 * m_strName for the caller to read after IDOK. CParameterDlg asks the host to fill the list
 * according to its kind; CDlgDescription builds on it and looks up a description at each choice.
 * CSelectParameterDlg stands apart, with its own combo and list request. In each, the list is
 * filled before the starting name is selected, since the selection needs the entries.
 */
#include "prop/pages/controls/parameter_dlgs.h"

#include "common/control_records.h"
#include "common/general_container.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/page_services.h"

CParameterDlg::CParameterDlg(UINT template_id, CWnd* parent, int kind, const CString& name, int subscripts)
    : CBaseCmdDlg(template_id, parent), m_strName(name), m_bSubscripts(subscripts), m_nKind(kind) {}

CParameterDlg::CParameterDlg(CWnd* parent, int kind, int subscripts)
    : CBaseCmdDlg(172, parent), m_bSubscripts(subscripts), m_nKind(kind) {}

void CParameterDlg::FillList() {
  ::SendDlgItemMessageW(m_hWnd, 1125, CB_RESETCONTENT, 0, 0);
  int sub = m_nKind;
  // Kind 14 is turned into list 6 or 11 by the subscripts flag; other kinds are passed on
  // unchanged, so kind 5 asks for list 5.
  if (sub == 14) sub = m_bSubscripts ? 6 : 11;
  GENERALCONTAINER request;
  request.pData = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1125));
  PropRequest(103, sub, &request);
}

BOOL CParameterDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  FillList();
  if (HWND box = ::GetDlgItem(m_hWnd, 1679)) ::ShowWindow(box, m_nKind == 14 ? SW_SHOW : SW_HIDE);
  ::CheckDlgButton(m_hWnd, 1679, m_bSubscripts ? BST_CHECKED : BST_UNCHECKED);
  // An empty name starts on the first entry. A name the list lacks is put in as text, so it is not
  // lost when the dialog opens.
  if (m_strName.IsEmpty()) {
    ComboSelect(m_hWnd, 1125, 0);
  } else if (ComboSelectText(m_hWnd, 1125, m_strName) < 0) {
    SetDlgText(m_hWnd, 1125, m_strName);
  }
  return TRUE;
}

BOOL CParameterDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == 1679 && HIWORD(wparam) == BN_CLICKED) {
    // The flag must be set before FillList, which reads it to pick the list.
    m_bSubscripts = ::IsDlgButtonChecked(m_hWnd, 1679) ? 1 : 0;
    FillList();
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CParameterDlg::OnOK() {
  m_strName = DlgText(m_hWnd, 1125);
  m_bSubscripts = ::IsDlgButtonChecked(m_hWnd, 1679) ? 1 : 0;
  EndDialog(IDOK);
}

void CParameterDlg::GetCommand(COMMAND* command) {
  command->nSubType = 0;
  command->strCmd = m_strName;
  command->Type = 6;
}

// ---- description ----------------------------------------------------------------

BOOL CDlgDescription::OnInitDialog() {
  // The base call fills the list and, as the name starts empty, selects the first entry, which
  // Describe then reads.
  CParameterDlg::OnInitDialog();
  Describe();
  return TRUE;
}

void CDlgDescription::Describe() {
  m_strName = ComboSelectedText(m_hWnd, 1125);
  const int bracket = m_strName.Find(u'[');
  // The lookup uses the name without its subscript: "Flow[North]" is looked up as "Flow". A name
  // without a bracket, or starting with one, is used whole.
  const CString variable = bracket > 0 ? m_strName.Left(bracket) : m_strName;
  CTrevikVarAttrib request(-1, variable, 2);
  // A result of 0 or less clears the description, so the text of the previous choice does not stay
  // on screen.
  m_strDescription = PropRequest(109, 12, &request) > 0 ? request.GetItem(0) : CString();
  SetDlgText(m_hWnd, 1190, m_strDescription);
}

BOOL CDlgDescription::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == 1125 && HIWORD(wparam) == CBN_SELCHANGE) {
    Describe();
    return TRUE;
  }
  return CParameterDlg::OnCommand(wparam, lparam);
}

// ---- Select Parameter ---------------------------------------------------------

BOOL CSelectParameterDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  PropRequest(103, 4, CWnd::FromHandle(::GetDlgItem(m_hWnd, 2203)));
  HWND combo = ::GetDlgItem(m_hWnd, 2203);
  const int found = int(::SendMessageW(combo, CB_FINDSTRING, WPARAM(-1), LPARAM(m_strName.GetString())));
  if (found >= 0) {
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(found), 0);
  } else if (!m_strName.IsEmpty()) {
    // A name not found is added to the list so that it can be selected; an empty name adds
    // nothing.
    const int added = int(::SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(m_strName.GetString())));
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(added), 0);
  }
  return TRUE;
}

void CSelectParameterDlg::OnOK() {
  m_strName = DlgText(m_hWnd, 2203);
  EndDialog(IDOK);
}

INT_PTR CSelectParameterDlg::DoModal() {
  // Makes this module's state current, so that MFC looks for the dialog template in this module's
  // resources.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CDialog::DoModal();
}

LRESULT CSelectParameterDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // Stops C++ exceptions here, before they can unwind into the Windows code that called the
  // procedure; the message then yields 0.
  try {
    return CDialog::WindowProc(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}
