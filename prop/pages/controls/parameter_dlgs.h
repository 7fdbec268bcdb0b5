#pragma once
// The dialogs with which the control pages pick a model name: a parameter
// or a subscript range (CParameterDlg), a variable
// with its description (CDlgDescription), a settable parameter by name,
// typed or chosen (CSelectParameterDlg).
#include "prop/pages/base_page.h"

class CParameterDlg : public CBaseCmdDlg {
 public:
  // The general form.
  CParameterDlg(UINT template_id, CWnd* parent, int kind, const CString& name, int subscripts);
  // The form the graph pages use (template 172, the name starting empty).
  // No page ever gave the list file this form could read its list from,
  // so the dialog has no list-file reading.
  CParameterDlg(CWnd* parent, int kind, int subscripts);
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  void GetCommand(COMMAND* command) override;

  CString m_strName;
  int m_bSubscripts = 0;
  int m_nKind = 5;

 protected:
  void FillList();
};

class CDlgDescription : public CParameterDlg {
 public:
  explicit CDlgDescription(CWnd* parent) : CParameterDlg(177, parent, 5, CString(), 0) {}
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  CString m_strDescription;

 private:
  void Describe();
};

class CSelectParameterDlg : public CDialog {
 public:
  explicit CSelectParameterDlg(const CString& name) : CDialog(526, nullptr), m_strName(name) {}
  BOOL OnInitDialog() override;
  void OnOK() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  INT_PTR DoModal() override;
  CString m_strName;
};
