#pragma once
// Running the dialog that edits a command of a given type, and the
// "Select Command Type" dialog.
#include "common/control_records.h"
#include "platform/framework/afxwin.h"
#include "prop/pages/base_page.h"

// The dialog of `command->Type` on a copy of the command; on IDOK the
// dialog's result is written into `command`. A type without a dialog shows
// "Invalid command." and answers IDCANCEL with the command unchanged.
INT_PTR RunCommandDialog(COMMAND* command, CWnd* parent);
// The dialog object of a type (null for a type without one).
CBaseCmdDlg* MakeCommandDialog(const COMMAND& command, CWnd* parent);
// "Select Command Type" preset to *type; on IDOK *type is the choice.
INT_PTR RunSelectCommandType(int* type, CWnd* parent);

class CSelCommandDlg : public CDialog {
 public:
  CSelCommandDlg(int type, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  int m_nType;
  // The answer to request 102/0, asked once per library load.
  static int s_nExternalAnswer;

 private:
  void Correct();
};
