// The sensitivity tornado page (see tornado_settings_dlg.h).
#include "ui/projects/tornado_settings_dlg.h"

#include <cstdlib>

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "ui/core/command_proc.h"

namespace {

int query(int sub, void* data = nullptr) { return DelvoCommandProc(104, sub, data); }
// Passes the number itself cast to a pointer, so there is no storage behind it to dereference.
int set_value(int sub, int value) { return query(sub, reinterpret_cast<void*>(intptr_t(value))); }

// The four boxes of the mini screen's place: the query that reads each.
struct box_row {
  int id, get, set;
};
constexpr box_row BOXES[] = {{CDlgTrvInfoSensTornado::IDC_X, 145, 146},
                             {CDlgTrvInfoSensTornado::IDC_Y, 147, 148},
                             {CDlgTrvInfoSensTornado::IDC_WIDTH, 149, 150},
                             {CDlgTrvInfoSensTornado::IDC_HEIGHT, 151, 152}};

}  // namespace

BOOL CDlgTrvInfoSensTornado::OnInitDialog() {
  CDialog::OnInitDialog();
  // SetDlgItemText raises EN_CHANGE for each box; unguarded, the first one would store the boxes
  // not yet filled.
  m_bLoading = 1;
  ::CheckDlgButton(m_hWnd, IDC_LOAD, query(142) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_CENTRE, query(143) ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, IDC_AS_MINI, query(154) ? BST_CHECKED : BST_UNCHECKED);
  for (const box_row& b : BOXES) {
    CString number;
    number.Format(u"%d", query(b.get));
    SetDlgItemText(b.id, number.GetString());
  }
  m_bLoading = 0;
  // Runs after the check boxes are filled, because it decides from their state.
  EnableControls();
  return TRUE;
}

// With load unchecked and mini checked, the mini box and all four number boxes are disabled, but
// the mini check mark stays and is still stored.
void CDlgTrvInfoSensTornado::EnableControls() {
  const bool load = ::IsDlgButtonChecked(m_hWnd, IDC_LOAD) == BST_CHECKED;
  const bool mini = ::IsDlgButtonChecked(m_hWnd, IDC_AS_MINI) == BST_CHECKED;
  GetDlgItem(IDC_AS_MINI)->EnableWindow(load);
  for (const box_row& b : BOXES) GetDlgItem(b.id)->EnableWindow(load && mini);
  // The stored centring is shown, not changed here.
  GetDlgItem(IDC_CENTRE)->EnableWindow(FALSE);
}

BOOL CDlgTrvInfoSensTornado::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  // BN_CLICKED is 0, the code a menu command also carries, so the lparam test below is what tells
  // a real click apart.
  const bool click = code == BN_CLICKED && (id == IDC_LOAD || id == IDC_AS_MINI || id == IDC_CENTRE);
  // Relies on the four ids being consecutive, 1171 to 1174; an id placed between them would be
  // taken for a number box.
  const bool typed = code == EN_CHANGE && id >= IDC_X && id <= IDC_HEIGHT;
  if (lparam != 0 && (click || typed)) {
    if (m_bLoading != 1) {
      auto checked = [&](int box) { return ::IsDlgButtonChecked(m_hWnd, box) == BST_CHECKED ? 1 : 0; };
      auto number = [&](int box) {
        CString text;
        GetDlgItem(box)->GetWindowText(text);
        return std::atoi(text.ToUtf8().c_str());
      };
      // One change writes all seven values, read afresh from the controls; an emptied number box
      // is stored as 0.
      set_value(141, checked(IDC_LOAD));
      set_value(153, checked(IDC_AS_MINI));
      set_value(144, checked(IDC_CENTRE));
      set_value(150, number(IDC_WIDTH));
      set_value(152, number(IDC_HEIGHT));
      set_value(146, number(IDC_X));
      set_value(148, number(IDC_Y));
      // A click on load or mini changes which boxes may be edited.
      EnableControls();
    }
    // Also reached while loading, so the notification is consumed without storing anything.
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}
