#pragma once
// The XCommand dialog (the further actions of the main library, each a
// name and for most a colon and an argument) and the small dialogs it
// opens; the linked-control selection, which is the dialog of the Linked
// Control commands.
#include "prop/pages/base_page.h"

// The 17 action names, in list order.
extern const char16_t* const XCommandActions[17];

class CXCommandDlg : public CBaseCmdDlg {
 public:
  CXCommandDlg(const CString& text, CWnd* parent) : CBaseCmdDlg(170, parent), m_strText(text) {}
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void GetCommand(COMMAND* command) override;
  // The entry a text opens on (-1 only for a text matching nothing, which
  // then becomes the first entry's name).
  static int EntryOfText(CString* text);
  CString m_strText;
  int m_nCurrent = -1;

 private:
  void OnMore();
  void UpdateMore();
};

class CDlgURL : public CBaseCmdDlg {
 public:
  CDlgURL(const CString& text, CWnd* parent) : CBaseCmdDlg(179, parent), m_strText(text) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  void GetCommand(COMMAND*) override {}
  CString m_strText;
  CString m_strLabel = u"URL:";
  CString m_strCaption = u"URL";
};

class CChangrFrameDlg : public CBaseCmdDlg {
 public:
  CChangrFrameDlg(const CString& text, CWnd* parent) : CBaseCmdDlg(534, parent), m_strText(text) {}
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void GetCommand(COMMAND*) override {}
  CString m_strText;
  CString m_strName;
  int m_nFrameId = 0;

 private:
  void FillNames();
};

class CDlgAssignStringvar : public CBaseCmdDlg {
 public:
  explicit CDlgAssignStringvar(CWnd* parent) : CBaseCmdDlg(186, parent) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  void GetCommand(COMMAND*) override {}
  CString m_strName;
  CString m_strValue;
};

class CSubProjectListDlg : public CBaseCmdDlg {
 public:
  CSubProjectListDlg(const CString& name, CWnd* parent) : CBaseCmdDlg(184, parent), m_strName(name) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  void GetCommand(COMMAND*) override {}
  CString m_strName;
};

class CDlgLinkedControlSelect : public CBaseCmdDlg {
 public:
  CDlgLinkedControlSelect(const COMMAND& command, CWnd* parent)
      : CBaseCmdDlg(185, parent), m_strScreen(command.strCmd) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;
  CString m_strScreen;
  int m_nId = -1;
};

// The dialog of a Linked Control command (type 13); null for any other.
CBaseCmdDlg* MakeLinkedControlDialog(const COMMAND& command, CWnd* parent);
