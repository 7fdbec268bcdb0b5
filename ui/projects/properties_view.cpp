// The "Properties" pane (see properties_view.h).
#include "ui/projects/properties_view.h"

#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "ui/core/command_proc.h"
#include "ui/core/project.h"
#include "ui/core/screen_view_base.h"
#include "ui/core/set_cur_dir.h"
#include "ui/projects/model_options_dlg.h"
#include "ui/projects/project_adv_dlg.h"

// Shows the project's properties in a form and writes each edit back through numbered queries; it
// keeps no copy of them. Two tables tie most controls to the query that reads and the one that
// writes them, and UpdateFromProject refills the whole pane. Text fields are committed when the
// focus leaves them, check boxes at the click, and the initial model entry when a choice is
// confirmed. OnCommand finds the control's table row and passes its query numbers on.
IMPLEMENT_DYNCREATE(CPropertiesView, CObject)

CPropertiesView* CPropertiesView::s_pView = nullptr;

namespace {

// The {index, name} record of the indexed project queries (22).
struct indexed_name {
  // The caller sets the index and the query fills in the name. The record is passed as a bare
  // pointer, so the order of the two members must not change.
  int index;
  CString name;
};

int query(int sub, void* data = nullptr) { return DelvoCommandProc(104, sub, data); }
int set_flag(int sub, int value) { return query(sub, reinterpret_cast<void*>(intptr_t(value))); }

// The check boxes: the query that reads and the one that writes each;
// "Disable Navigation" shows the opposite of the stored flag.
struct check_row {
  int id, get, set;
  bool inverse;
};
// For "Disable Navigation" a stored 1 shows an empty box, and ticking the box writes 0 through
// query 48. A read query of 0 means there is none: UpdateFromProject skips that row and takes
// IDC_CIN_STRINGS from the project object, while its write query 140 works as usual.
constexpr check_row CHECKS[] = {
    {CPropertiesView::IDC_INCLUDE_NAME, 11, 37, false},       {CPropertiesView::IDC_HTML_HELP, 28, 47, false},
    {CPropertiesView::IDC_DISABLE_NAVIGATION, 29, 48, true},  {CPropertiesView::IDC_DISABLE_REPLAY, 50, 49, false},
    {CPropertiesView::IDC_STARTUP_WIP, 54, 53, false},        {CPropertiesView::IDC_TOOLBARS, 58, 57, false},
    {CPropertiesView::IDC_MENUBAR, 107, 106, false},          {CPropertiesView::IDC_START_EXCEL, 133, 134, false},
    {CPropertiesView::IDC_RESET_STRINGS, 139, 138, false},    {CPropertiesView::IDC_CIN_STRINGS, 0, 140, false},
};

// The fields that commit when the focus leaves them.
struct text_row {
  int id, get, set;
};
constexpr text_row TEXTS[] = {
    {CPropertiesView::IDC_TITLE, 26, 45},        {CPropertiesView::IDC_SUBJECT, 25, 44},
    {CPropertiesView::IDC_AUTHOR, 3, 32},        {CPropertiesView::IDC_ORGANISATION, 5, 34},
    {CPropertiesView::IDC_EXIT_MESSAGE, 51, 52}, {CPropertiesView::IDC_COMMENTS, 4, 33},
    {CPropertiesView::IDC_SPLASH, 24, 43},       {CPropertiesView::IDC_ICON_FILE, 101, 100},
    {CPropertiesView::IDC_HELP_FILE, 9, 35},
};

}  // namespace

CPropertiesView::CPropertiesView() : CFormView(IDD) { s_pView = this; }

CPropertiesView::~CPropertiesView() {
  // A newer view may have taken over the pointer, and destroying an older one must not clear it.
  if (s_pView == this) s_pView = nullptr;
}

BOOL CPropertiesView::Create(const char16_t*, const char16_t*, DWORD, const RECT& rect, CWnd* parent, UINT id, void*) {
  // Makes this module's state current until the function returns, so that the form template is
  // looked up in its own resources and not in the calling program's.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  if (!CFormView::Create(parent, rect, id)) return FALSE;
  OnInitialUpdate();
  return TRUE;
}

void CPropertiesView::OnInitialUpdate() { UpdateFromProject(); }

LRESULT CPropertiesView::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return CFormView::WindowProc(message, wparam, lparam);
}

void CPropertiesView::SetText(int id, const CString& text) {
  if (CWnd* w = GetDlgItem(id)) w->SetWindowText(text.GetString());
}

CString CPropertiesView::GetText(int id) const {
  CString text;
  if (CWnd* w = GetDlgItem(id)) w->GetWindowText(text);
  return text;
}

void CPropertiesView::SetCheck(int id, int value) { ::CheckDlgButton(m_hWnd, id, value ? BST_CHECKED : BST_UNCHECKED); }

// The files of the project folder matching `pattern`, by name.
void CPropertiesView::FillFileCombo(int id, const CString& pattern) {
  CWnd* combo = GetDlgItem(id);
  if (!combo) return;
  // Resetting a combo box also clears its edit field, so callers set the text after filling the
  // list. The reset comes before the folder is asked for, so without a project folder the list
  // ends up empty.
  combo->SendMessage(CB_RESETCONTENT);
  CString folder;
  query(20, &folder);
  if (folder.IsEmpty()) return;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((folder + pattern).GetString(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(data.cFileName));
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

void CPropertiesView::UpdateFromProject() {
  if (!m_hWnd) return;
  // The listings below move the current folder.
  char16_t here[1024] = {};
  // The result is 0 on failure and the size needed when the path does not fit, so only a value
  // from 1 to 1023 means that the buffer holds a folder to go back to at the end.
  const DWORD n = GetCurrentDirectoryW(1024, here);
  CString text;
  for (auto [id, sub] : {std::pair{IDC_AUTHOR, 3}, {IDC_EXIT_MESSAGE, 51}, {IDC_COMMENTS, 4}, {IDC_ORGANISATION, 5}})
    if (query(sub, &text) == 1) SetText(id, text);
  if (query(9, &text) == 1) {
    // Query 28 is also the one behind the HTML help check box. OnCheck refills the pane after a
    // click, so this list changes between the two file types at once.
    FillFileCombo(IDC_HELP_FILE, query(28) ? u"*.chm" : u"*.hlp");
    SetText(IDC_HELP_FILE, text);
  }
  if (query(101, &text) == 1) {
    FillFileCombo(IDC_ICON_FILE, u"*.*");
    SetText(IDC_ICON_FILE, text);
  }
  for (const check_row& c : CHECKS)
    if (c.get) SetCheck(c.id, c.inverse ? !query(c.get) : query(c.get));
  if (query(12, &text) == 1) {
    if (CWnd* list = GetDlgItem(IDC_INITIAL)) {
      list->SendMessage(CB_RESETCONTENT);
      const int count = query(18);
      for (int i = 0; i < count; ++i) {
        indexed_name pair{i, CString()};
        if (query(22, &pair) == 1 && !pair.name.IsEmpty())
          list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(pair.name.GetString()));
      }
      // A start index of -1 makes the search begin at the first entry. It must follow the filling,
      // as there is nothing to select before.
      list->SendMessage(CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text.GetString()));
    }
  }
  if (query(131) != 1) {
    if (CWnd* combo = GetDlgItem(IDC_SPLASH)) {
      // The list is emptied once for both patterns; a reset inside the loop would throw away what
      // the first request had added.
      combo->SendMessage(CB_RESETCONTENT);
      for (const char16_t* pattern : {u"\\*.jpg", u"\\*.bmp"}) {
        CString p = pattern;
        GENERALCONTAINER request;
        request.pName = combo;
        request.pData = &p;
        query(83, &request);
      }
    }
  }
  if (query(24, &text) == 1) SetText(IDC_SPLASH, text);
  if (query(25, &text) == 1) SetText(IDC_SUBJECT, text);
  if (query(26, &text) == 1) SetText(IDC_TITLE, text);
  if (query(15, &text) == 1) SetText(IDC_MODEL, text);
  SetCheck(IDC_CIN_STRINGS, CProject::Instance()->bSaveStringsInCin);
  // Every path that reaches the listings comes through here, so an early return added above would
  // leave the process in another folder.
  if (n > 0 && n < 1024) SetCurrentDirectoryW(here);
}

void CPropertiesView::CommitField(int get, int set, int id) {
  UpdateData(TRUE);
  CString stored;
  // When the project does not answer the read query, nothing is written: the pane's text cannot be
  // compared with a stored one.
  if (query(get, &stored) != 1) return;
  CString text = GetText(id);
  // Exactly: a change of case alone is a change.
  if (text == stored) return;
  query(set, const_cast<char16_t*>(text.GetString()));
  if (id == IDC_TITLE)
    if (CScreenViewBase* view = DelvoScreenView()) view->SetFrameTitle(text);
}

void CPropertiesView::OnCheck(int id) {
  for (const check_row& c : CHECKS) {
    if (c.id != id) continue;
    const int checked = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED ? 1 : 0;
    set_flag(c.set, c.inverse ? !checked : checked);
    // One flag can affect other controls, as the HTML help one does with the help file list, so
    // the whole pane is read again.
    UpdateFromProject();
    return;
  }
}

BOOL CPropertiesView::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  if (lparam != 0) {
    if ((code == EN_KILLFOCUS || code == CBN_KILLFOCUS))
      for (const text_row& t : TEXTS)
        if (t.id == id) {
          CommitField(t.get, t.set, t.id);
          return TRUE;
        }
    // CBN_SELENDOK comes only when the choice is confirmed, so moving through the open list does
    // not change the project.
    if (id == IDC_INITIAL && code == CBN_SELENDOK) {
      CWnd* list = GetDlgItem(IDC_INITIAL);
      const int at = int(list->SendMessage(CB_GETCURSEL));
      if (at >= 0) {
        // The length leaves out the closing null that CB_GETLBTEXT writes; it falls on the
        // string's own terminator.
        std::u16string name(size_t(list->SendMessage(CB_GETLBTEXTLEN, WPARAM(at))), u'\0');
        list->SendMessage(CB_GETLBTEXT, WPARAM(at), reinterpret_cast<LPARAM>(name.data()));
        query(38, name.data());
      }
      return TRUE;
    }
    if (code == BN_CLICKED) {
      if (id == IDC_ADVANCED) {
        // The result is not looked at, because the pages write their changes to the project
        // themselves.
        CProjectAdvPropTabDlg dialog(this);
        dialog.DoModal();
        return TRUE;
      }
      if (id == IDC_MODEL_OPTIONS) {
        // The "..." beside the model: the model folder's models to choose
        // from; the pane then shows the one loaded.
        CModelOptionsDlg dialog(this);
        if (dialog.DoModal() == IDOK) UpdateFromProject();
        return TRUE;
      }
      // OnCheck ignores an id that is not in its table, so any other button passes through it
      // unchanged to the base class.
      OnCheck(id);
    }
  }
  return CFormView::OnCommand(wparam, lparam);
}
