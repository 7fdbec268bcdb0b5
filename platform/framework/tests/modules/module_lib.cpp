// The module-state tests' libraries: one source built twice (FwModuleA,
// FwModuleB), each with its own resource table (string 1 differs) and its
// own application object. Every export selects the library's module state.
#include <algorithm>

#include "platform/framework/afxwin.h"

namespace {

CWinApp the_app;  // the library's application, named after its file

int copy_out(const CString& text, char16_t* out, int size) {
  if (!out || size <= 0) return 0;
  const int n = std::min(text.GetLength(), size - 1);
  std::copy(text.GetString(), text.GetString() + n, out);
  out[n] = u'\0';
  return n;
}

// A dialog class of the library's own; its template is in the library's table.
class CLibraryDialog : public CDialog {
 public:
  CLibraryDialog() : CDialog(300) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    char16_t text[64] = {};
    if (::SendMessageW(::GetDlgItem(m_hWnd, 1005), CB_GETCOUNT, 0, 0) > 0)
      ::SendMessageW(::GetDlgItem(m_hWnd, 1005), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
    m_first = text;
    return TRUE;
  }
  CString m_first;
};

}  // namespace

extern "C" {

// The library's dialog opened without the guard, as a message from the
// program's window to one of the library's would open it; its list's first
// entry is copied out.
__attribute__((visibility("default"))) int module_lib_dialog_unguarded(char16_t* out, int size) {
  CLibraryDialog dialog;
  const INT_PTR result = dialog.DoModal();
  copy_out(dialog.m_first, out, size);
  return int(result);
}

// String `id` of the library's own table, through the current module.
__attribute__((visibility("default"))) int module_lib_string(UINT id, char16_t* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CString text;
  if (!text.LoadString(id)) return 0;
  return copy_out(text, out, size);
}

// The name of the application the current module state gives.
__attribute__((visibility("default"))) int module_lib_app_name(char16_t* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxGetApp() == &the_app ? copy_out(AfxGetApp()->m_pszAppName, out, size) : 0;
}

// A message box of the library's own.
__attribute__((visibility("default"))) int module_lib_message(const char16_t* text) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return AfxMessageBox(text, MB_OKCANCEL);
}

// Without the guard: whatever the caller's state is.
__attribute__((visibility("default"))) int module_lib_string_unguarded(UINT id, char16_t* out, int size) {
  CString text;
  if (!text.LoadString(id)) return 0;
  return copy_out(text, out, size);
}
}
