#pragma once
// The dialogs of the External, Process, Simulation, Subscript grid, Menu,
// Script and View commands, and the control chooser several dialogs share.
#include "prop/pages/base_page.h"

class CIDChooserDlg : public CBaseCmdDlg {
 public:
  CIDChooserDlg(int kind, CWnd* parent) : CBaseCmdDlg(182, parent), m_nKind(kind) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  void GetCommand(COMMAND*) override {}
  // The number after the last comma of the chosen entry (0 when none).
  int ChosenId() const;
  int m_nKind;
  CString m_strChosen;
};
// Opens the chooser of `kind`; on OK *id becomes the chosen control's ID.
bool ChooseControlId(int kind, CWnd* parent, int* id);
// The number after the last comma of `text`, 0 when there is none.
int IdAfterLastComma(const CString& text);

class CExternalDlg : public CBaseCmdDlg {
 public:
  CExternalDlg(const CString& text, CWnd* parent) : CBaseCmdDlg(171, parent), m_strText(text) {}
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void GetCommand(COMMAND* command) override;
  CString m_strText;
};

class CProcessDlg : public CBaseCmdDlg {
 public:
  CProcessDlg(const CString& text, CWnd* parent) : CBaseCmdDlg(166, parent), m_strText(text) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  CString m_strText;
};

class CSimulationDlg : public CBaseCmdDlg {
 public:
  CSimulationDlg(int action, CWnd* parent) : CBaseCmdDlg(164, parent), m_nAction(action) {}
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void GetCommand(COMMAND* command) override;
  // The text of an action (1-6).
  static const char16_t* ActionText(int action);
  int m_nAction;
};

class CSubscriptDlg : public CBaseCmdDlg {
 public:
  CSubscriptDlg(const CString& text, CWnd* parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  CString Text() const;
  CString m_strName;
  int m_nWidth = 400;
  int m_nHeight = 250;
  int m_nDecimals = 1;
};

class CMenuDlg : public CBaseCmdDlg {
 public:
  CMenuDlg(int action, CWnd* parent) : CBaseCmdDlg(174, parent), m_nAction(action) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  // The entry of a menu command number ("SEPARATOR" for any other).
  static int EntryOf(int action);
  static int ActionOf(int entry);
  int m_nAction;
};

class CScriptDlg : public CBaseCmdDlg {
 public:
  CScriptDlg(const CString& text, CWnd* parent) : CBaseCmdDlg(173, parent), m_strText(text) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  CString m_strText;
};

class CViewDlg : public CBaseCmdDlg {
 public:
  CViewDlg(const COMMAND& command, CWnd* parent);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  int m_nEntry = 0;
  int m_nView = 1;
  int m_nViewId = 0;
};
