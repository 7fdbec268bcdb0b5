#pragma once
// CParameterDlg: "Select Parameter" (template 153 of delvo.rc), the small dialog that
// lets the user choose one model variable from a sorted drop-down combo box.
// The list comes from the loaded model's name lists (CommandProc code 103:
// variables with their subscripts, or without them), or from a text file of
// one name a line when a file is given.
#include "platform/framework/afxwin.h"

class CParameterDlg : public CDialog {
 public:
  enum { IDD = 153 };
  static constexpr int IDC_PARAMETER = 1095;

  explicit CParameterDlg(CWnd* parent = nullptr);
  // The list from `file`: a path without a folder separator after its first
  // character is in the project's model folder.
  CParameterDlg(const CString& file, CWnd* parent = nullptr);

  // The chosen parameter: shown when the dialog opens, the combo box's text
  // after OK.
  CString m_strParameter;
  CString m_strFile;
  // 1: variables with their subscripts; 0: without them.
  int m_nKind = 1;

  BOOL OnInitDialog() override;
  void OnOK() override;

 private:
  void FillFromFile(CWnd* combo);
};
