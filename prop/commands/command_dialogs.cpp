/*
 * Makes the edit dialog that fits a command's type number, runs it modally and copies the result
 * back only on IDOK. Types the switch does not list go on to MakeMoreCommandDialog; a null from
 * there ends in a message and IDCANCEL. The type chooser works the same way on a plain number,
 * with the position in its combo box taken as the type number itself.
 */
#include "prop/commands/command_dialogs.h"

#include <memory>

#include "platform/framework/afx_module_state.h"
#include "platform/win32/controls.h"
#include "prop/app/prop_app.h"
#include "prop/commands/basic_command_dlgs.h"
#include "prop/commands/command_types.h"
#include "prop/commands/dialog_text.h"
#include "prop/commands/more_command_dlgs.h"
#include "prop/pages/page_services.h"
#include "prop/sheet/prop_sheet.h"

// The caller owns the returned object; RunCommandDialog puts it in a unique_ptr at once.
CBaseCmdDlg* MakeCommandDialog(const COMMAND& command, CWnd* parent) {
  switch (command.Type) {
    case 0: return new CExternalDlg(command.strCmd, parent);
    case 4: return new CProcessDlg(command.strCmd, parent);
    case 5: return new CSimulationDlg(command.nSubType, parent);
    case 6: return new CSubscriptDlg(command.strCmd, parent);
    case 9: return new CViewDlg(command, parent);
    case 11: return new CMenuDlg(command.nSubType, parent);
    case 12: return new CScriptDlg(command.strCmd, parent);
    default: return MakeMoreCommandDialog(command, parent);
  }
}

INT_PTR RunCommandDialog(COMMAND* command, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CKeepSheetShown keep;
  std::unique_ptr<CBaseCmdDlg> dialog(MakeCommandDialog(*command, parent));
  if (!dialog) {
    AfxMessageBox(PropString(61001), MB_OK);
    return IDCANCEL;
  }
  const INT_PTR result = dialog->DoModal();
  // DoModal has already destroyed the window here, so GetCommand must work from the dialog's
  // members, not from its controls.
  if (result == IDOK) dialog->GetCommand(command);
  return result;
}

INT_PTR RunSelectCommandType(int* type, CWnd* parent) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CSelCommandDlg dialog(*type, parent);
  const INT_PTR result = dialog.DoModal();
  if (result == IDOK) *type = dialog.m_nType;
  return result;
}

// ---- Select Command Type ------------------------------------------------------

int CSelCommandDlg::s_nExternalAnswer = -1;

CSelCommandDlg::CSelCommandDlg(int type, CWnd* parent) : CDialog(175, parent), m_nType(type) {}

BOOL CSelCommandDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (const char16_t* name : SelectableTypeNames) ComboAdd(m_hWnd, 1196, name);
  // A negative value means not asked yet; later dialogs reuse the stored answer.
  if (s_nExternalAnswer < 0) s_nExternalAnswer = PropRequest(102, 0, nullptr);
  ComboSelect(m_hWnd, 1196, m_nType);
  // A preset outside the list, such as 128, leaves the combo box without a selection, and Correct
  // then falls back to index 11, Menu.
  Correct();
  if (CPropSheet* sheet = GetPropSheet()) CenterWindow(sheet);
  return TRUE;
}

void CSelCommandDlg::Correct() {
  const int selected = ComboSelection(m_hWnd, 1196);
  // External commands need the external function library: without it the
  // choice moves on to Graph.
  if (selected == 0 && s_nExternalAnswer != 1) ComboSelect(m_hWnd, 1196, 1);
  if (selected < 0) ComboSelect(m_hWnd, 1196, 11);
}

BOOL CSelCommandDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == 1196 && HIWORD(wparam) == CBN_CLOSEUP) {
    Correct();
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}

void CSelCommandDlg::OnOK() {
  m_nType = ComboSelection(m_hWnd, 1196);
  CDialog::OnOK();
}

LRESULT CSelCommandDlg::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  // An exception must not unwind into the system code that calls a window procedure, so it stops
  // here and the message is answered with 0.
  try {
    return CDialog::WindowProc(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}
