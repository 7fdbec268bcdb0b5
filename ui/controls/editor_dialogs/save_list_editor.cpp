// The save-list editor (see save_list_editor.h).
#include "ui/controls/editor_dialogs/save_list_editor.h"

#include "common/grow_buffer.h"
#include "common/text_file.h"
#include "platform/framework/afx_commdlg.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"
#include "ui/controls/control_services.h"
#include "ui/controls/project_files.h"
#include "ui/controls/string_table.h"
#include "ui/core/parameter_dlg.h"

namespace {

// Gives the first separator of either kind, or -1 when there is none: 3 for "sub\a.lst", 0 for
// "\a.lst". LoadList needs the position, not just whether one exists.
int FindSeparator(const CString& name) {
  for (int i = 0; i < name.GetLength(); ++i)
    if (name[i] == u'\\' || name[i] == u'/') return i;
  return -1;
}

}  // namespace

CSaveListEditorDlg::CSaveListEditorDlg(CWnd* parent) : CDialog(IDD, parent) {}

// Marks the name as coming from a command, which limits LoadList to the project's folders until
// the user picks a file in ChooseFile.
CSaveListEditorDlg::CSaveListEditorDlg(const CString& file, CWnd* parent)
    : CDialog(IDD, parent), m_strFile(file), m_bFromCommand(TRUE) {}

CString CSaveListEditorDlg::FieldText(int id) {
  CString text;
  if (CWnd* w = GetDlgItem(id)) w->GetWindowText(text);
  return text;
}

BOOL CSaveListEditorDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* confirm = GetDlgItem(IDC_CONFIRM)) confirm->SendMessage(BM_SETCHECK, BST_CHECKED);
  // Must come before LoadList, which takes the name from this field and not from m_strFile.
  if (CWnd* file = GetDlgItem(IDC_FILE)) file->SetWindowText(m_strFile.GetString());
  if (!m_strFile.IsEmpty()) LoadList();
  return TRUE;
}

// Compares against each entry in turn, so with "Temp" in the list a later "TEMP" is dropped
// without a message. Loading, Add and Select-and-add all come through here, which keeps the list
// free of duplicates.
void CSaveListEditorDlg::AddName(const CString& name) {
  CWnd* list = GetDlgItem(IDC_LIST);
  if (!list) return;
  const int count = int(list->SendMessage(LB_GETCOUNT));
  for (int i = 0; i < count; ++i) {
    CString item;
    const int length = int(list->SendMessage(LB_GETTEXTLEN, WPARAM(i)));
    // One more than the reported length, because LB_GETTEXT also writes the terminating null.
    std::u16string buffer(size_t(length) + 1, u'\0');
    list->SendMessage(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer.data()));
    if (CString(buffer.c_str()).CompareNoCase(name) == 0) return;
  }
  list->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
}

// Empties `out` first, so a missing list box gives an empty array and not old names. The returned
// pointer is `out` itself; the caller keeps ownership.
CStringArray* CSaveListEditorDlg::GetNames(CStringArray* out) {
  out->RemoveAll();
  CWnd* list = GetDlgItem(IDC_LIST);
  if (!list) return out;
  const int count = int(list->SendMessage(LB_GETCOUNT));
  for (int i = 0; i < count; ++i) {
    const int length = int(list->SendMessage(LB_GETTEXTLEN, WPARAM(i)));
    std::u16string buffer(size_t(length) + 1, u'\0');
    list->SendMessage(LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(buffer.data()));
    out->Add(CString(buffer.c_str()));
  }
  return out;
}

// Adds to whatever the list already shows; a caller that wants only the file's names clears the
// list first, as ChooseFile does. When the file is refused or can't be opened, the list stays as
// it was.
void CSaveListEditorDlg::LoadList() {
  CString name = FieldText(IDC_FILE);
  // A name without a folder, or one starting with a backslash, lies in the
  // model folder; a path of this machine starting with "/" is whole.
  const int separator = FindSeparator(name);
  // "a.lst" and "\a.lst" both become the model folder plus "a.lst", while "sub\a.lst" and
  // "C:\runs\a.lst" are left as typed.
  if (separator < 0 || (separator == 0 && name[0] == u'\\')) {
    // A bare name lies in the model folder (the folder ends in a separator).
    CString folder = ModelFolder();
    name = folder + (separator == 0 ? name.Mid(1) : name);
    // The completed path goes back into the field because SaveList reads its target from there.
    if (CWnd* file = GetDlgItem(IDC_FILE)) file->SetWindowText(name.GetString());
  }
  CString message;
  message.Format(u"Unable to open file %s for reading.", name.GetString());
  // A name from a command reaches only the project's own files.
  if (m_bFromCommand && !MayWrite(name)) {
    ControlServices().MessageBox(message, u"", MB_OK);
    return;
  }
  TextFile file;
  if (file.Open(name.GetString(), TEXTFILE_READ, 0) != 0) {
    ControlServices().MessageBox(message, u"", MB_OK);
    return;
  }
  // One line buffer for the whole file.
  char16_t* line = nullptr;
  try {
    while (file.ReadLine(nullptr, &line) == 0 && line) AddName(CString(line));
  } catch (...) {
    // The names read so far stay.
  }
  // Placed after the handler so that the buffer is released whether reading ended normally or by
  // an exception.
  FreeGrowBuffer(line);
  file.Close();
}

// Looks only at where the path lies; SaveList tests separately that the file exists. LoadList uses
// the same rule for reading a command's file.
BOOL CSaveListEditorDlg::MayWrite(const CString& path) {
  return !path.IsEmpty() && IsInsideProjectFolders(path);
}

// Returns 0 to keep the dialog open, so the names on screen are not lost after a failed write. An
// empty file name counts as nothing to save and lets the dialog close.
int CSaveListEditorDlg::SaveList() {
  m_strEdit = FieldText(IDC_EDIT);
  m_strFile = FieldText(IDC_FILE);
  if (m_strFile.IsEmpty()) return 1;
  // Only an existing list is written over.
  if (::GetFileAttributesW(m_strFile.GetString()) == INVALID_FILE_ATTRIBUTES) return 0;
  if (!MayWrite(m_strFile)) {
    ControlServices().MessageBox(u"Unable to open file for Writing.", u"", MB_OK);
    return 0;
  }
  // The new list goes to a temporary name beside the old one, which it
  // replaces only once it is whole.
  const CString temporary = m_strFile + u".new~";
  CStringArray names;
  GetNames(&names);
  bool written = false;
  try {
    TextFile file;
    if (file.Open(temporary.GetString(), TEXTFILE_CREATE, TEXTFILE_UTF8 | TEXTFILE_RAW_LINE_FEEDS) == 0) {
      written = true;
      for (INT_PTR i = 0; i < names.GetSize() && written; ++i) {
        CString line = names[i] + u"\n";
        written = file.WriteText(nullptr, line.GetString()) == 0;
      }
      // Close stands first in the condition so that it runs even after a failed write. Its own
      // failure also counts, since the last data may reach the disk only then.
      written = file.Close() == 0 && written;
    }
  } catch (...) {
    written = false;
  }
  // The move is tried only for a complete file. If either step fails, the temporary file is
  // removed and the old list keeps its contents.
  if (!written || !::MoveFileExW(temporary.GetString(), m_strFile.GetString(), MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFileW(temporary.GetString());
    ControlServices().MessageBox(u"Unable to open file for Writing.", u"", MB_OK);
    return 0;
  }
  return 1;
}

void CSaveListEditorDlg::OnOK() {
  if (SaveList()) EndDialog(IDOK);
}

void CSaveListEditorDlg::ChooseFile() {
  CFileDialog dialog(TRUE, u"*.lst", nullptr, OFN_HIDEREADONLY, u"Savelist Files (*.lst)|*.lst|", this);
  const CString folder = ModelFolder();
  // The dialog structure holds only a pointer to this text, so `folder` has to live until DoModal
  // returns.
  dialog.m_ofn.lpstrInitialDir = folder.GetString();
  if (dialog.DoModal() != IDOK) return;
  // Cleared only after the user confirmed a file, so cancelling keeps the current list; without it
  // LoadList would merge the two files.
  if (CWnd* list = GetDlgItem(IDC_LIST)) list->SendMessage(LB_RESETCONTENT);
  if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->SetWindowText(u"");
  m_strFile = dialog.GetPathName();
  // The user chose this file: it is no longer the command's name.
  m_bFromCommand = FALSE;
  if (CWnd* file = GetDlgItem(IDC_FILE)) file->SetWindowText(m_strFile.GetString());
  // A name that does not exist yet leaves an empty list instead of an error about reading.
  if (::GetFileAttributesW(m_strFile.GetString()) != INVALID_FILE_ATTRIBUTES) LoadList();
}

void CSaveListEditorDlg::DeleteSelected() {
  CWnd* list = GetDlgItem(IDC_LIST);
  if (!list) return;
  const int selected = int(list->SendMessage(LB_GETCURSEL));
  if (selected < 0) return;
  // The question is asked only while the confirm box is ticked; unticked, the entry goes at once.
  CWnd* confirm = GetDlgItem(IDC_CONFIRM);
  if (confirm && confirm->SendMessage(BM_GETCHECK) == BST_CHECKED &&
      ControlServices().MessageBox(u"Are you sure you want to delete the string?", u"", MB_YESNO) != IDYES)
    return;
  list->SendMessage(LB_DELETESTRING, WPARAM(selected));
}

// Moves the selected name out of the list and into the edit field; Add puts the changed name back.
// As the old entry is gone by then, a change of case alone is not rejected as a duplicate.
void CSaveListEditorDlg::ModifySelected() {
  CWnd* list = GetDlgItem(IDC_LIST);
  if (!list) return;
  const int selected = int(list->SendMessage(LB_GETCURSEL));
  if (selected < 0) return;
  const int length = int(list->SendMessage(LB_GETTEXTLEN, WPARAM(selected)));
  std::u16string buffer(size_t(length) + 1, u'\0');
  list->SendMessage(LB_GETTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(buffer.data()));
  if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->SetWindowText(buffer.c_str());
  list->SendMessage(LB_DELETESTRING, WPARAM(selected));
}

CString CSaveListEditorDlg::ChooseVariable() {
  CParameterDlg chooser(this);
  if (chooser.DoModal() != IDOK) return CString();
  return chooser.m_strParameter;
}

BOOL CSaveListEditorDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  // Other notifications, such as those of the edit fields, go to the base class, as do clicks on
  // buttons not handled below. OK takes that route to OnOK.
  if (HIWORD(wparam) != BN_CLICKED) return CDialog::OnCommand(wparam, lparam);
  switch (LOWORD(wparam)) {
    case IDC_CHOOSE: ChooseFile(); return TRUE;
    case IDC_CLEAR: return TRUE;
    case IDC_DELETE: DeleteSelected(); return TRUE;
    case IDC_MODIFY: ModifySelected(); return TRUE;
    case IDC_ADD: {
      const CString name = FieldText(IDC_EDIT);
      if (!name.IsEmpty()) AddName(name);
      // Emptied even when AddName found the name in the list already.
      if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->SetWindowText(u"");
      return TRUE;
    }
    // Puts the chosen variable into the edit field, where it can be changed before Add;
    // IDC_SELECT_ADD puts it straight into the list.
    case IDC_SELECT: {
      const CString chosen = ChooseVariable();
      if (!chosen.IsEmpty())
        if (CWnd* edit = GetDlgItem(IDC_EDIT)) edit->SetWindowText(chosen.GetString());
      return TRUE;
    }
    case IDC_SELECT_ADD: {
      const CString chosen = ChooseVariable();
      if (!chosen.IsEmpty()) AddName(chosen);
      return TRUE;
    }
    default: return CDialog::OnCommand(wparam, lparam);
  }
}
