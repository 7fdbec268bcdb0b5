#pragma once
// CDelvoMessageBox: the message box of the screen editor and the controls:
// up to three lines, an optional check box ("Do not show this warning
// again") and a Cancel button that can be disabled.
#include "platform/framework/afxwin.h"

class CDelvoMessageBox : public CDialog {
 public:
  enum { IDD = 194 };
  static constexpr int IDC_LINE1 = 1173;
  static constexpr int IDC_LINE2 = 1174;
  static constexpr int IDC_LINE3 = 1175;
  static constexpr int IDC_CHECK = 1138;

  CDelvoMessageBox(const CString& caption, const CString& line1, const CString& line2, const CString& line3,
                   BOOL show_check, const CString& check_text, BOOL cancel_disabled, CWnd* parent = nullptr);

  // The check box's state when OK was pressed (1 checked); 0 otherwise.
  int GetCheckResult() const { return m_nCheckResult; }

  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strCaption, m_strLine1, m_strLine2, m_strLine3;
  int m_bShowCheck = 0;
  CString m_strCheckText;
  int m_bCancelDisabled = 0;
  int m_nCheckResult = 0;
};
