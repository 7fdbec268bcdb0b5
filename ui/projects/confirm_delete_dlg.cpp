// "Confirm delete" (see confirm_delete_dlg.h).
#include "ui/projects/confirm_delete_dlg.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "ui/core/command_proc.h"
#include "ui/core/online_library.h"
#include "ui/core/shell_file_ops.h"

// Asks how a screen or mini screen leaves the project and carries the answer out. Clicks on the
// radio buttons keep m_bDeleteFromDisk current, and OnOK first has the project drop the name, then
// recycles the file if that was chosen.
CDlgConfirmDelete::CDlgConfirmDelete(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CDlgConfirmDelete::OnInitDialog() {
  CDialog::OnInitDialog();
  ::CheckRadioButton(m_hWnd, IDC_REMOVE, IDC_DELETE, IDC_REMOVE);
  m_bDeleteFromDisk = 0;
  return TRUE;
}

BOOL CDlgConfirmDelete::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (HIWORD(wparam) == BN_CLICKED) {
    if (LOWORD(wparam) == IDC_REMOVE) m_bDeleteFromDisk = 0;
    if (LOWORD(wparam) == IDC_DELETE) m_bDeleteFromDisk = 1;
  }
  return CDialog::OnCommand(wparam, lparam);
}

void CDlgConfirmDelete::OnOK() {
  const CString name = m_pszFileName ? CString(m_pszFileName) : CString();
  CString folder;
  // The folder query and the removal go in pairs: 13 with 30 for a mini screen, 23 with 31 for a
  // screen. Changing one without the other would look in the wrong folder.
  DelvoCommandProc(104, m_nKind == KIND_MINI_SCREEN ? 13 : 23, &folder);
  CString copy = name;
  const int removed = DelvoCommandProc(104, m_nKind == KIND_MINI_SCREEN ? 30 : 31, const_cast<char16_t*>(copy.GetString()));
  // Only a plain file name of the project's own folder is ever deleted.
  if (removed == 1 && m_bDeleteFromDisk == 1 && IsSinglePathComponent(name) && !folder.IsEmpty())
    ShellRecycleFile(folder + name);
  EndDialog(IDOK);
}
