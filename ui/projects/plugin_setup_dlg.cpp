// The browser plug-in's settings (see plugin_setup_dlg.h).
#include "ui/projects/plugin_setup_dlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/files/paths.h"
#include "platform/win32/common_dialogs.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "ui/core/command_proc.h"
#include "ui/core/online_library.h"
#include "ui/projects/plugin_command.h"

namespace {

// Keeps the plug-in's settings in one profile section and runs the dialog that edits them. The
// free functions read the profile afresh at each call, so the dialog and the version check see the
// same stored values. The dialog lists the packages found below the stored library folder, and a
// deletion goes through DeleteLibraryPackage, which checks the path again before it removes a
// file. Browsing only fills the location field; the location and the check box are stored on OK.
constexpr char16_t SECTION[] = u"Browser Plugin";

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// The folder with a closing separator: the kind it already uses (a
// backslash only when it has no slash).
CString with_separator(CString folder) {
  // "C:\lib" becomes "C:\lib\", while "/home/lib" and a bare "lib" get a slash. An empty folder
  // stays empty, because adding a separator would turn it into the root.
  if (!folder.IsEmpty() && !is_separator(folder[folder.GetLength() - 1]))
    folder += folder.Find(u'/') < 0 && folder.Find(u'\\') >= 0 ? u"\\" : u"/";
  return folder;
}

int box(const CString& text, UINT type) { return AfxMessageBox(text.GetString(), type); }

// Every ".dpk" below `folder`, through all its sub-folders (links are not
// followed out of the library).
void find_packages(const CString& folder, std::vector<CString>& out, int depth) {
  // The first call passes 0, so the folder itself and up to 32 levels below it are read; deeper
  // ones are left out without a message.
  if (depth > 32) return;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((with_separator(folder) + u"*").GetString(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const CString name = data.cFileName;
    if (name == u"." || name == u"..") continue;
    const CString path = with_separator(folder) + name;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // lstat looks at the entry itself where stat would follow it, so a link to a folder is seen
      // as a link and skipped. This also keeps a link to a parent folder from sending the search
      // round in circles.
      struct stat st {};
      const std::string native = plat_native_path(path.ToUtf8());
      if (!native.empty() && lstat(native.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) find_packages(path, out, depth + 1);
    } else if (path.GetLength() >= 3 && path.Right(3).CompareNoCase(u"dpk") == 0) {
      out.push_back(path);
    }
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

}  // namespace

CString PluginLibraryLocation() {
  CWinApp* app = AfxGetApp();
  return app ? app->GetProfileString(SECTION, u"Library Location", u"") : CString();
}

CString PluginUpdateLocation() {
  CWinApp* app = AfxGetApp();
  CString location = app ? app->GetProfileString(SECTION, u"Update Location", u"") : CString();
  if (location.IsEmpty()) return PLUGIN_DOWNLOAD_FOLDER;
  // PluginVersionCheck appends the file name directly to this address, so the closing slash has to
  // be there.
  if (location[location.GetLength() - 1] != u'/') location += u"/";
  return location;
}

int PluginStartupVersionCheck() {
  CWinApp* app = AfxGetApp();
  return app ? int(app->GetProfileInt(SECTION, u"Startup new version check", 1)) : 1;
}

int DeleteLibraryPackage(const CString& path, const CString& library) {
  if (!IsValidLibraryLocation(library) || path.GetLength() < 4 || path.Right(4).CompareNoCase(u".dpk") != 0) return 0;
  // Judged on the real paths: a name with ".." or a link must not reach
  // a file outside the library.
  const std::string file = plat_real_path(plat_native_path(path.ToUtf8()));
  const std::string folder = plat_real_path(plat_native_path(library.ToUtf8()));
  if (file.empty() || folder.empty() || !plat_path_inside(file, folder)) return 0;
  struct stat st {};
  // A folder can also be named "x.dpk"; only a regular file goes on to the removal.
  if (lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return plat_remove_file(file) ? 1 : 0;
}

CDlgPluginSetup::CDlgPluginSetup(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CDlgPluginSetup::OnInitDialog() {
  CDialog::OnInitDialog();
  ::CheckDlgButton(m_hWnd, IDC_CHECK_VERSION, PluginStartupVersionCheck() ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(IDC_LOCATION, PluginLibraryLocation().GetString());
  FillPackages();
  return TRUE;
}

void CDlgPluginSetup::FillPackages() {
  CWnd* list = GetDlgItem(IDC_PACKAGES);
  list->SendMessage(LB_RESETCONTENT);
  // The list follows the stored location, not the text in the field, and OnDelete passes the same
  // stored location on as the library.
  const CString location = PluginLibraryLocation();
  const bool valid = IsValidLibraryLocation(location);
  if (valid) {
    std::vector<CString> packages;
    find_packages(location, packages, 0);
    // The full path is the list entry's text, and OnDelete reads it back as the file to delete, so
    // a shortened display text would break deletion.
    for (const CString& p : packages) list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.GetString()));
  }
  list->EnableWindow(valid);
  GetDlgItem(IDC_DELETE)->EnableWindow(valid);
}

void CDlgPluginSetup::OnBrowse() {
  char16_t name[MAX_PATH] = {};
  BROWSEINFOW info{};
  info.hwndOwner = m_hWnd;
  info.pszDisplayName = name;
  info.lpszTitle = u"Directory &Name";
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_RETURNFSANCESTORS;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return;
  char16_t path[MAX_PATH * 4] = {};
  if (SHGetPathFromIDListW(chosen, path)) SetDlgItemText(IDC_LOCATION, with_separator(CString(path)).GetString());
  // The shell allocated the item list and the caller owns it, so it is freed even when it yields
  // no path.
  ILFree(chosen);
}

void CDlgPluginSetup::OnDelete() {
  CWnd* list = GetDlgItem(IDC_PACKAGES);
  const int at = int(list->SendMessage(LB_GETCURSEL));
  if (at < 0) {
    box(u"No package selected!", MB_OK);
    return;
  }
  // LB_GETTEXTLEN does not count the closing null, but LB_GETTEXT writes one; it lands on the
  // terminator that the string keeps behind its last character.
  std::u16string text(size_t(list->SendMessage(LB_GETTEXTLEN, WPARAM(at))), u'\0');
  list->SendMessage(LB_GETTEXT, WPARAM(at), reinterpret_cast<LPARAM>(text.data()));
  const CString path(text.c_str());
  CString question;
  question.Format(u"Do you really want to delete the following package?\n%s\n", path.GetString());
  if (box(question, MB_YESNO) != IDYES) return;
  CString in_use;
  DelvoCommandProc(104, 125, &in_use);
  // The whole path is compared without regard to case, so a package of the same name in another
  // sub-folder does not count as the one in use.
  if (in_use.CompareNoCase(path) == 0) {
    box(u"Cannot delete package, it is currently in use.", MB_OK);
    return;
  }
  if (!DeleteLibraryPackage(path, PluginLibraryLocation())) {
    CString failed;
    failed.Format(u"The package could not be deleted:\n%s", path.GetString());
    box(failed, MB_OK);
  }
  FillPackages();
}

void CDlgPluginSetup::OnOK() {
  CString location;
  GetDlgItem(IDC_LOCATION)->GetWindowText(location);
  // Returning before EndDialog keeps the dialog open with the entry as typed, and nothing has been
  // written to the profile yet.
  if (!IsValidLibraryLocation(location)) {
    box(u"Please select a valid directory!", MB_OK);
    return;
  }
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileString(SECTION, u"Library Location", with_separator(location).GetString());
    app->WriteProfileInt(SECTION, u"Startup new version check",
                         ::IsDlgButtonChecked(m_hWnd, IDC_CHECK_VERSION) == BST_CHECKED ? 1 : 0);
  }
  EndDialog(IDOK);
}

BOOL CDlgPluginSetup::OnCommand(WPARAM wparam, LPARAM lparam) {
  // lparam is the control's window and is 0 for menus and accelerators. The other commands, OK and
  // Cancel among them, go to the base class.
  if (lparam != 0 && HIWORD(wparam) == BN_CLICKED) {
    if (LOWORD(wparam) == IDC_BROWSE) {
      OnBrowse();
      return TRUE;
    }
    if (LOWORD(wparam) == IDC_DELETE) {
      OnDelete();
      return TRUE;
    }
  }
  return CDialog::OnCommand(wparam, lparam);
}
