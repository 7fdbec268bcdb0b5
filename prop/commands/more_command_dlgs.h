#pragma once
// The dialogs of the Link, Multimedia, Network and Table commands, and the
// table that sends the remaining types to theirs.
#include <utility>
#include <vector>

#include "prop/pages/base_page.h"

// The dialog of one of the types built outside the basic family; null for
// any other.
CBaseCmdDlg* MakeMoreCommandDialog(const COMMAND& command, CWnd* parent);

class CLinkDlg : public CBaseCmdDlg {
 public:
  CLinkDlg(const COMMAND& command, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  int m_nType = 0;  // 0 screen, 1 mini screen, 2 external-link library
  CString m_strName;
  int m_bModal = 0;
  // Set only by the XCommand dialog.
  CString m_strCaption;
  int m_bLockType = 0;
  int m_bLockModal = 0;
  std::vector<std::pair<CString, int>> m_extra;

 private:
  void FillList();
  void UpdateModal();
};

class CMultiMediaDlg : public CBaseCmdDlg {
 public:
  CMultiMediaDlg(const COMMAND& command, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  int m_nFunction = 0;
  int m_nPlayerId = 0;
  CString m_strFile;
  CString m_strText;

 private:
  void UpdateEnabling();
};

class CNetworkCommandDialog : public CBaseCmdDlg {
 public:
  CNetworkCommandDialog(const COMMAND& command, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  int m_nAction = 0;
  CString m_strText;

 private:
  void FillElements(const CString& range);
  void UpdateEnabling();
};

class CDlgTableCommand : public CBaseCmdDlg {
 public:
  CDlgTableCommand(const COMMAND& command, CWnd* parent);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  int m_nAction = 0;
  CString m_strText;

 private:
  void UpdateEnabling();
};
