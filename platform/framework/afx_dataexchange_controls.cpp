// Data exchange with buttons, list boxes and combo boxes, and subclassing
// a dialog's control into a member.
#include "platform/framework/afx_dataexchange.h"

#include "platform/framework/afx_controls.h"
#include "platform/framework/afx_exceptions.h"

namespace {

bool is_radio(HWND control) { return (::SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; }

CString combo_text(HWND combo) {
  // The edit part's text; a drop-down list shows the selected entry's.
  CString text = CWnd(combo).GetWindowText();
  if (!text.IsEmpty()) return text;
  const int index = int(::SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (index >= 0) {
    CComboBox box;
    box.m_hWnd = combo;
    box.GetLBText(index, text);
    box.m_hWnd = nullptr;
  }
  return text;
}

void load_combo_text(HWND combo, const CString& value, UINT find_message) {
  const LRESULT found = ::SendMessageW(combo, find_message, WPARAM(-1), LPARAM(value.GetString()));
  if (found >= 0) {
    ::SendMessageW(combo, CB_SETCURSEL, WPARAM(found), 0);
    return;
  }
  // Not an entry: the edit part shows it (a drop-down list has none and
  // keeps no selection).
  ::SendMessageW(combo, CB_SETCURSEL, WPARAM(-1), 0);
  if ((::GetWindowLongW(combo, GWL_STYLE) & 0x3) != CBS_DROPDOWNLIST) ::SetWindowTextW(combo, value);
}

}  // namespace

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = int(::SendMessageW(control, BM_GETCHECK, 0, 0));
  else
    ::SendMessageW(control, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate) value = -1;
  // The group: from the first button to the next control that starts a
  // group; only radio buttons count.
  int index = 0;
  for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    if (h != first && (::GetWindowLongW(h, GWL_STYLE) & WS_GROUP)) break;
    if (!is_radio(h)) continue;
    if (dx->m_bSaveAndValidate) {
      if (value < 0 && ::SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
    } else {
      ::SendMessageW(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    ++index;
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    index = int(::SendMessageW(control, CB_GETCURSEL, 0, 0));
  else
    ::SendMessageW(control, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = combo_text(control);
  else
    load_combo_text(control, value, CB_FINDSTRING);
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value) {
  HWND control = dx->PrepareEditCtrl(id);
  if (dx->m_bSaveAndValidate)
    value = combo_text(control);
  else
    load_combo_text(control, value, CB_FINDSTRINGEXACT);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND control = dx->PrepareCtrl(id);
  if (dx->m_bSaveAndValidate)
    index = int(::SendMessageW(control, LB_GETCURSEL, 0, 0));
  else
    ::SendMessageW(control, LB_SETCURSEL, WPARAM(index), 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  if (control.m_hWnd) return;
  HWND h = dx->PrepareCtrl(id);
  if (!control.SubclassWindow(h)) throw CNotSupportedException();
}
