#pragma once
// "String Table": the project's numbered texts edited in a grid, saved to
// "stringtable.txt" when the dialog is confirmed.
#include <memory>

#include "platform/grid/grid_ctrl.h"
#include "prop/pages/base_page.h"

class CIconButton;

class CDlgStringTable : public CDialog {
 public:
  CDlgStringTable();
  ~CDlgStringTable() override;
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  void OnOK() override;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  INT_PTR DoModal() override;

  CGridCtrl& Grid() { return m_grid; }

 private:
  void OnAdd();
  void OnDelete();
  void OnRemoveAll();
  CString m_strFolder;
  bool m_bMarked = false;  // the file read was in the escaped form: it stays so
  CGridCtrl m_grid;
  std::unique_ptr<CIconButton> m_add, m_delete;
};

// Runs the dialog with no parent; its result.
int RunStringTableEditor();
