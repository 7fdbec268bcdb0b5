// The publish settings dialog (see dlg_package_config.h).
#include "ui/projects/dlg_package_config.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "ui/core/command_proc.h"

// Lets the user pick what goes into a package and how it is installed. OnInitDialog loads the
// controls from m_settings, which the caller fills beforehand, and OnOK writes them back and
// gathers the checked paths for GetCheckedPaths.
CDlgPackageConfig::CDlgPackageConfig(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CDlgPackageConfig::OnInitDialog() {
  CDialog::OnInitDialog();
  CString folder;
  DelvoCommandProc(104, 20, &folder);
  if (m_tree.SubclassDlgItem(IDC_TREE, this)) {
    m_tree.AttachImages();
    if (!folder.IsEmpty()) m_tree.SetRootFolder(folder);
  }
  // Value 1 selects the library button and 2 the temporary one; 0 and any other value fall to
  // letting the user choose. OnOK maps the buttons back to the same numbers.
  const int radio = m_settings.nPackageInstallSettings == 1   ? IDC_FORCE_LIBRARY
                    : m_settings.nPackageInstallSettings == 2 ? IDC_FORCE_TEMPORARY
                                                              : IDC_LET_USER_CHOOSE;
  ::CheckRadioButton(m_hWnd, IDC_FORCE_LIBRARY, IDC_FORCE_TEMPORARY, radio);
  ::CheckDlgButton(m_hWnd, IDC_SPECIFY_PASSWORD, m_settings.bSpecifyPassword ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(IDC_PASSWORD, m_settings.strPassword.GetString());
  return TRUE;
}

void CDlgPackageConfig::OnOK() {
  // The paths are copied out of the tree here, while its window still exists, so GetCheckedPaths
  // can be called after the dialog has closed. Clearing first keeps a second OK from doubling
  // them.
  m_arrPaths.RemoveAll();
  if (m_tree.GetSafeHwnd()) m_tree.CollectCheckedPaths(TVI_ROOT, m_arrPaths);
  if (::IsDlgButtonChecked(m_hWnd, IDC_LET_USER_CHOOSE) == BST_CHECKED) m_settings.nPackageInstallSettings = 0;
  else if (::IsDlgButtonChecked(m_hWnd, IDC_FORCE_LIBRARY) == BST_CHECKED) m_settings.nPackageInstallSettings = 1;
  else if (::IsDlgButtonChecked(m_hWnd, IDC_FORCE_TEMPORARY) == BST_CHECKED) m_settings.nPackageInstallSettings = 2;
  m_settings.bSpecifyPassword = ::IsDlgButtonChecked(m_hWnd, IDC_SPECIFY_PASSWORD) == BST_CHECKED ? 1 : 0;
  CString password;
  if (CWnd* edit = GetDlgItem(IDC_PASSWORD)) edit->GetWindowText(password);
  m_settings.strPassword = password;
  EndDialog(IDOK);
}

INT_PTR CDlgPackageConfig::GetCheckedPaths(CStringArray& out) const {
  for (INT_PTR i = 0; i < m_arrPaths.GetSize(); ++i) out.Add(m_arrPaths[i]);
  return out.GetSize();
}
