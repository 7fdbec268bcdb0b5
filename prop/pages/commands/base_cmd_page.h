#pragma once
// A page that shows a list as two list boxes side by side, a narrow "type"
// column (1135) and a wide "text" column (1132), row i of both standing
// for item i; the current row is kept in step in both.
#include "prop/pages/base_page.h"

class CBaseCmdPage : public CBaseListPage {
 public:
  explicit CBaseCmdPage(UINT template_id) : CBaseListPage(template_id) {}
  COMMAND GetCurrentCommand() override;
  BOOL OnInitDialog() override;

  static constexpr int type_list = 1135;
  static constexpr int text_list = 1132;
  int CurrentRow() const { return m_nCurrent; }

 protected:
  BOOL OnControlCommand(int id, int code, HWND control) override;
  // Both lists emptied.
  void ClearLists();
  // One row at `index` (-1 appends) in both lists.
  void InsertRow(int index, const CString& label, const CString& text);
  void DeleteRow(int index);
  int RowCount() const;
  // The row made current and selected in both lists (-1: none selected).
  void SelectRow(int index);
  // The row's rectangle in a list, shrunk by 2 pixels on each side.
  RECT RowRect(int list, int index) const;
  HWND List(int id) const { return ::GetDlgItem(m_hWnd, id); }

  int m_nCurrent = -1;
};
