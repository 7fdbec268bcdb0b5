// The tooltips page (see tooltip_settings_dlg.h).
#include "ui/projects/tooltip_settings_dlg.h"

#include <cstdlib>

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "ui/core/command_proc.h"

namespace {

// Command 104 serves this page: 156 and 158 read the wrap flag and the length, 155 and 157 write
// them.
int query(int sub, void* data = nullptr) { return DelvoCommandProc(104, sub, data); }

}  // namespace

BOOL CDlgToolTipSettings::OnInitDialog() {
  CDialog::OnInitDialog();
  // Filling the length box raises EN_CHANGE, which reaches OnCommand; the flag keeps that from
  // writing values back during loading.
  m_bLoading = 1;
  ::CheckDlgButton(m_hWnd, IDC_WRAP, query(156) ? BST_CHECKED : BST_UNCHECKED);
  CString length;
  length.Format(u"%d", query(158));
  SetDlgItemText(IDC_LENGTH, length.GetString());
  GetDlgItem(IDC_LENGTH)->EnableWindow(::IsDlgButtonChecked(m_hWnd, IDC_WRAP) == BST_CHECKED);
  m_bLoading = 0;
  return TRUE;
}

BOOL CDlgToolTipSettings::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  // A nonzero lparam means that a control sent the notification, not a menu or accelerator.
  if (lparam != 0 && ((id == IDC_WRAP && code == BN_CLICKED) || (id == IDC_LENGTH && code == EN_CHANGE))) {
    if (!m_bLoading) {
      const bool wrap = ::IsDlgButtonChecked(m_hWnd, IDC_WRAP) == BST_CHECKED;
      query(155, reinterpret_cast<void*>(intptr_t(wrap ? 1 : 0)));
      CString text;
      GetDlgItem(IDC_LENGTH)->GetWindowText(text);
      // The number itself travels in the pointer argument. atoi gives 0 for an empty box and 12
      // for "12a".
      query(157, reinterpret_cast<void*>(intptr_t(std::atoi(text.ToUtf8().c_str()))));
      GetDlgItem(IDC_LENGTH)->EnableWindow(wrap);
    }
    return TRUE;
  }
  return CDialog::OnCommand(wparam, lparam);
}
