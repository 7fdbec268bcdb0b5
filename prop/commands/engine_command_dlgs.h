#pragma once
// The command dialogs with the most structure: the Graph command (32
// actions on a graph of the screen), the engine application command (engine
// command text put together from the group and template lists) and the
// engine tool command.
#include "prop/pages/base_page.h"

class CTrvappDlg : public CBaseCmdDlg {
 public:
  CTrvappDlg(const COMMAND& command, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  CString m_strText;
  int m_bApplyProcessing = 0;
  int m_nNameKind = 8;

 private:
  void ReadValues();
  void FillNames();
};

class CGraphDlg : public CBaseCmdDlg {
 public:
  CGraphDlg(const COMMAND& command, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  // The text the dialog writes for its values.
  CString Text() const;
  static const char16_t* const Actions[32];

  CString m_strParameter;
  int m_nAction = 0;
  int m_nGraphId = 0;
  int m_nValue = 0;
  int m_bUseSavelist = 0;
  int m_bRhsAxis = 0;
  CString m_strSavelist;
  CString m_strFormat = u"%.2f";
  int m_bFullName = 0;
  CString m_strRowTitle;
  int m_nTableWidth = 590;
  int m_nTableHeight = 344;
  int m_bUseTimeRange = 0;
  float m_fTimeFrom = -1.0f, m_fTimeTo = -1.0f;
  int m_bUseExportRange = 0;
  float m_fExportFrom = -1.0f, m_fExportTo = -1.0f;
  int m_bTranspose = 0;
  CString m_strTitle;

 private:
  void Show();
  void Read();
  void UpdateEnabling();
};

class CTrevikToolCmdDlg : public CBaseCmdDlg {
 public:
  CTrevikToolCmdDlg(const COMMAND& command, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  int m_nToolId = 0;
  int m_nAction = 0;
  int m_bUseWorkbench = 0;
  CString m_strTool;
  CString m_strParameter;

 private:
  void FillTools();
  void UpdateEnabling();
};
