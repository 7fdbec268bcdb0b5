/*
 * Keeps two list boxes working as one table. Filling, deleting and selecting send the same message
 * to both lists, and a click in one is copied to the other. InsertRow and DeleteRow leave
 * m_nCurrent alone, so code that changes rows has to call SelectRow afterwards to keep the current
 * row and the highlight right.
 */
#include "prop/pages/commands/base_cmd_page.h"

#include "platform/win32/controls.h"

COMMAND CBaseCmdPage::GetCurrentCommand() {
  COMMAND c;
  c.Type = -1;
  return c;
}

BOOL CBaseCmdPage::OnInitDialog() {
  CBaseListPage::OnInitDialog();
  m_nCurrent = -1;
  const LRESULT height = ::SendMessageW(List(type_list), LB_GETITEMHEIGHT, 0, 0);
  // Both lists get the type list's height plus 9, so that their rows line up.
  for (int id : {type_list, text_list}) ::SendMessageW(List(id), LB_SETITEMHEIGHT, 0, height + 9);
  return TRUE;
}

void CBaseCmdPage::ClearLists() {
  for (int id : {type_list, text_list}) ::SendMessageW(List(id), LB_RESETCONTENT, 0, 0);
}

void CBaseCmdPage::InsertRow(int index, const CString& label, const CString& text) {
  ::SendMessageW(List(type_list), LB_INSERTSTRING, WPARAM(index), LPARAM(label.GetString()));
  ::SendMessageW(List(text_list), LB_INSERTSTRING, WPARAM(index), LPARAM(text.GetString()));
}

void CBaseCmdPage::DeleteRow(int index) {
  for (int id : {type_list, text_list}) ::SendMessageW(List(id), LB_DELETESTRING, WPARAM(index), 0);
}

int CBaseCmdPage::RowCount() const { return int(::SendMessageW(List(text_list), LB_GETCOUNT, 0, 0)); }

void CBaseCmdPage::SelectRow(int index) {
  m_nCurrent = index;
  for (int id : {type_list, text_list}) ::SendMessageW(List(id), LB_SETCURSEL, WPARAM(index), 0);
}

RECT CBaseCmdPage::RowRect(int list, int index) const {
  RECT r{};
  ::SendMessageW(List(list), LB_GETITEMRECT, WPARAM(index), LPARAM(&r));
  ::InflateRect(&r, -2, -2);
  return r;
}

BOOL CBaseCmdPage::OnControlCommand(int id, int code, HWND) {
  if ((id == type_list || id == text_list) && code == LBN_SELCHANGE) {
    const int row = int(::SendMessageW(List(id), LB_GETCURSEL, 0, 0));
    m_nCurrent = row;
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the two lists do not keep answering each other.
    const int other = id == type_list ? text_list : type_list;
    ::SendMessageW(List(other), LB_SETCURSEL, WPARAM(row), 0);
    return TRUE;
  }
  return FALSE;
}
