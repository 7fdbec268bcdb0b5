// "Model Options" (see model_options_dlg.h).
#include "ui/projects/model_options_dlg.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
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
