// "Model Options" (see model_options_dlg.h).
#include "ui/projects/model_options_dlg.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/host_folder.h"
#include "ui/core/open_file.h"
#include "ui/core/screen_view_base.h"

namespace {

int query(int sub, void* data = nullptr) { return DelvoCommandProc(104, sub, data); }

CString item_text(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  const int length = item ? ::GetWindowTextLengthW(item) : 0;
  std::u16string text(size_t(length) + 1, u'\0');
  if (item) ::GetWindowTextW(item, text.data(), length + 1);
  return CString(text.c_str());
}

// The read-write files of `folder` matching `pattern`, listed by the
// folder's full path: the current folder is not moved for it.
void fill_with_files(HWND combo, const CString& folder, const char16_t* pattern) {
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileW((folder + pattern).GetString(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
      ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(found.cFileName));
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
}

CString full_path(const CString& path) {
  char16_t whole[1024] = {};
  const DWORD n = ::GetFullPathNameW(path.GetString(), 1024, whole, nullptr);
  return n > 0 && n < 1024 ? CString(whole) : path;
}

// A model typed with its folder (a relative one means the folder the host
// was started in) is a user's model from elsewhere: it is copied into the
// project's model folder, which a project's model lives in (packages carry
// that folder), and the project names it there. False, having said why,
// when it is missing, the user keeps another file of its name, or the copy
// failed.
bool take_into_model_folder(CString& model, const CString& folder) {
  const int sep = std::max(model.ReverseFind(u'\\'), model.ReverseFind(u'/'));
  if (sep < 0) return true;
  const CString source = DelvoHostPath(model);
  const CString name = model.Mid(sep + 1);
  CDelvoBase* core = DelvoCore();
  auto say = [&](const CString& text, UINT type) {
    return core ? core->ShowMessageBox(text.GetString(), type) : AfxMessageBox(text, type);
  };
  CString text;
  if (name.IsEmpty() || GetFileAttributesW(source.GetString()) == INVALID_FILE_ATTRIBUTES) {
    text.Format(u"The model file %s was not found.", DelvoShownPath(source).GetString());
    say(text, MB_OK | MB_ICONSTOP);
    return false;
  }
  const CString target = folder + name;
  if (GetFileAttributesW(target.GetString()) != INVALID_FILE_ATTRIBUTES) {
    if (full_path(source).CompareNoCase(full_path(target)) == 0) {
      model = name;
      return true;
    }
    text.Format(u"The model folder already holds %s.\nDo you want to replace it with %s?", name.GetString(),
                DelvoShownPath(source).GetString());
    if (say(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
  }
  if (!CopyFileW(source.GetString(), target.GetString(), FALSE)) {
    text.Format(u"The model %s could not be copied to %s.", DelvoShownPath(source).GetString(),
                DelvoShownPath(target).GetString());
    say(text, MB_OK | MB_ICONSTOP);
    return false;
  }
  // The Files pane lists the model folder's files: the copy shows there.
  DelvoCommandProc(106, 0, nullptr);
  model = name;
  return true;
}

}  // namespace

CModelOptionsDlg::CModelOptionsDlg(CWnd* parent) : CDialog(IDD, parent) {}

BOOL CModelOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CString folder, model, toolset;
  query(16, &folder);
  if (!folder.IsEmpty()) {
    fill_with_files(::GetDlgItem(m_hWnd, IDC_MODEL_FILE), folder, u"*.qpm");
    fill_with_files(::GetDlgItem(m_hWnd, IDC_TOOLSET), folder, u"*.qts");
  }
  query(15, &model);
  query(27, &toolset);
  ::SetDlgItemTextW(m_hWnd, IDC_MODEL_FILE, model.GetString());
  ::SetDlgItemTextW(m_hWnd, IDC_TOOLSET, toolset.GetString());
  return TRUE;
}

void CModelOptionsDlg::OnOK() {
  m_strModel = item_text(m_hWnd, IDC_MODEL_FILE);
  m_strToolset = item_text(m_hWnd, IDC_TOOLSET);
  CString folder;
  query(16, &folder);
  // The dialog stays open when the model could not be taken.
  if (!take_into_model_folder(m_strModel, folder)) return;
  CScreenViewBase* view = DelvoScreenView();
  const CString screen = view->GetDocTitle();
  view->CloseMiniScreens();
  if (view->PromptSaveChanges() == IDCANCEL) return;
  view->SetHidden(TRUE);
  view->CloseScreen();
  if (HWND main = DelvoHostWindow()) ::RedrawWindow(main, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  query(39, const_cast<char16_t*>(m_strModel.GetString()));
  query(46, const_cast<char16_t*>(m_strToolset.GetString()));
  // The screen shown before opens again on the new model.
  if (!screen.IsEmpty()) Dll_OpenFileImpl(screen.GetString(), 0, 0, 0);
  view->SetHidden(FALSE);
  EndDialog(IDOK);
}
