// Subscript name mapping (see subscript_name_map.h).
#include "ui/projects/subscript_name_map.h"

#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/general_container.h"
#include "common/text_file.h"
#include "platform/files/paths.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/profile.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"

namespace {

// Edits display names for subscript elements in memory and merges them into an ini file.
// FetchRanges builds one CSubscriptMapping per range, whose element, mapped text and action arrays
// share one row index; LoadFile must follow it, since it fills in rows that already exist. The
// control handlers change the selected row, redraw it and call Propagate so that other ranges
// holding the element agree, and SaveFile writes the result on OK. SubscriptMappingList does the
// same fetch and load without showing a window.
constexpr char16_t SECTION[] = u"Subscript Mappings";
constexpr char16_t SEPARATOR[] = u":^:S:^:M:^:";

struct file_entry {
  CString text;
  int action = SUBSCRIPT_CONSTANT;
};

// Element names compare without regard to case, as the profile functions
// find keys.
struct no_case {
  // "North" and "NORTH" are therefore one map key: assigning through the second spelling replaces
  // the value stored under the first.
  bool operator()(const CString& a, const CString& b) const { return a.CompareNoCase(b) < 0; }
};
using entry_map = std::map<CString, file_entry, no_case>;

// Every "key=value" of the section, in the file's order; false when the
// file is beyond the bound (it is then neither read nor rewritten).
bool read_section(const CString& path, std::vector<std::pair<CString, CString>>& out) {
  // A missing file counts as an empty one, so the first save can create it.
  if (GetFileAttributesW(path.GetString()) == INVALID_FILE_ATTRIBUTES) return true;
  std::vector<char16_t> buffer(4096);
  for (;;) {
    // A return of size minus 2 means the text was cut: 4094 with the first buffer of 4096 units.
    // The buffer then doubles, at most ten times, until it reaches MAX_FILE_UNITS (4194304).
    const DWORD n = GetPrivateProfileSectionW(SECTION, buffer.data(), DWORD(buffer.size()), path.GetString());
    if (n + 2 < buffer.size()) break;
    if (buffer.size() >= CDlgSubscriptNameMap::MAX_FILE_UNITS) return false;
    buffer.resize(buffer.size() * 2);
  }
  // The section arrives as null-terminated strings one after another, closed by an empty string,
  // which ends the loop.
  for (const char16_t* at = buffer.data(); *at; at += std::char_traits<char16_t>::length(at) + 1) {
    const CString line(at);
    const int eq = line.Find(u'=');
    // Skips lines without "=" or without a key. The first "=" separates, so "a=b=c" gives the key
    // "a" and the value "b=c".
    if (eq <= 0) continue;
    CString key = line.Left(eq), value = line.Mid(eq + 1);
    key.Trim();
    out.emplace_back(key, value);
  }
  return true;
}

// The file's mappings by element: a key and its "_ACTION" partner (3 when
// missing).
bool read_entries(const CString& path, entry_map& out) {
  std::vector<std::pair<CString, CString>> lines;
  if (!read_section(path, lines)) return false;
  std::map<CString, CString, no_case> values;
  // When a key is repeated, the later line wins.
  for (auto& [key, value] : lines) values[key] = value;
  for (auto& [key, value] : values) {
    // "North_ACTION" is passed over when "North" is a key too. Without that partner it is taken as
    // an element whose own name ends that way.
    if (key.GetLength() > 7 && key.Right(7).CompareNoCase(u"_ACTION") == 0 && values.count(key.Left(key.GetLength() - 7)))
      continue;
    if (value.IsEmpty()) continue;
    file_entry e;
    e.text = value;
    auto action = values.find(key + u"_ACTION");
    // Text that is no number gives 0, which ShowElement presents as "No Mapping" and SaveFile
    // removes for an element the dialog holds.
    if (action != values.end()) e.action = std::atoi(action->second.ToUtf8().c_str());
    out[key] = e;
  }
  return true;
}

// Reads a row's text from a combo box or a list box. The reported length leaves out the closing
// null, which lands on the string's own terminator; an invalid row reports a negative length and
// gives an empty text.
CString list_text(CWnd* list, int row, bool combo) {
  const UINT len_message = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
  const UINT text_message = combo ? CB_GETLBTEXT : LB_GETTEXT;
  const LRESULT n = list->SendMessage(len_message, WPARAM(row));
  if (n < 0) return CString();
  std::u16string text(size_t(n), u'\0');
  list->SendMessage(text_message, WPARAM(row), reinterpret_cast<LPARAM>(text.data()));
  return CString(text.c_str());
}

}  // namespace

CDlgSubscriptNameMap::CDlgSubscriptNameMap(CWnd* parent) : CDialog(IDD, parent) {}

// The pointer array does not delete what it points to, so the mappings made in FetchRanges are
// freed here.
CDlgSubscriptNameMap::~CDlgSubscriptNameMap() {
  for (INT_PTR i = 0; i < m_arrMappings.GetSize(); ++i) delete m_arrMappings[i];
  m_arrMappings.RemoveAll();
}

CString CDlgSubscriptNameMap::MappingFile() const {
  CString folder;
  DelvoCommandProc(104, 16, &folder);
  // The name is appended without a separator, so the folder has to end in one. An empty path tells
  // LoadFile and SaveFile that there is nothing to do.
  return folder.IsEmpty() ? CString() : folder + u"SubscriptMapping.ini";
}

// Run this once per dialog object: mappings are appended to m_arrMappings without clearing it
// first.
void CDlgSubscriptNameMap::FetchRanges() {
  GENERALCONTAINER request;
  request.pName = &m_arrRanges;
  try {
    DelvoCommandProc(103, 11, &request);
  } catch (...) {
    m_arrRanges.RemoveAll();  // no project: no ranges
  }
  for (INT_PTR i = 0; i < m_arrRanges.GetSize(); ++i) {
    auto* mapping = new CSubscriptMapping(m_arrRanges[i]);
    m_arrMappings.Add(mapping);
    mapping->m_nState = 2;
    // The same request fills both arrays, so an element's mapped text starts out as its own name.
    // A failed request is swallowed, and the remaining ranges are still fetched.
    for (CStringArray* into : {&mapping->m_arrMapped, &mapping->m_arrElements}) {
      GENERALCONTAINER elements;
      elements.nCode = 3;
      elements.pName = &m_arrRanges[i];
      elements.pData = into;
      try {
        DelvoCommandProc(103, 12, &elements);
      } catch (...) {
      }
    }
    // Keeps the arrays the same length even if the two requests gave different counts: with 3
    // mapped texts and 5 elements, two empty texts are added. Later code checks a row against one
    // array and indexes the others with it.
    mapping->m_arrMapped.SetSize(mapping->m_arrElements.GetSize());
    for (INT_PTR e = 0; e < mapping->m_arrElements.GetSize(); ++e) mapping->m_arrActions.Add(SUBSCRIPT_NO_MAPPING);
  }
}

void CDlgSubscriptNameMap::LoadFile() {
  const CString path = MappingFile();
  entry_map entries;
  if (path.IsEmpty() || !read_entries(path, entries)) return;
  for (INT_PTR m = 0; m < m_arrMappings.GetSize(); ++m) {
    CSubscriptMapping* mapping = m_arrMappings[m];
    for (INT_PTR e = 0; e < mapping->m_arrElements.GetSize(); ++e) {
      // Elements without an entry in the file keep their own name and SUBSCRIPT_NO_MAPPING from
      // FetchRanges.
      auto found = entries.find(mapping->m_arrElements[e]);
      if (found == entries.end()) continue;
      mapping->m_arrMapped[e] = found->second.text;
      mapping->m_arrActions[e] = found->second.action;
    }
  }
}

BOOL CDlgSubscriptNameMap::SaveFile() {
  // Without the model's ranges the dialog knows nothing to save: the file
  // stays as it is.
  if (m_arrMappings.GetSize() == 0) return TRUE;
  const CString path = MappingFile();
  if (path.IsEmpty()) return TRUE;
  // The file is read again instead of reusing what LoadFile saw, so entries written meanwhile for
  // elements outside the model's ranges survive.
  entry_map merged;
  if (!read_entries(path, merged)) {
    AfxMessageBox(u"The subscript mapping file is too large to be read; it was left as it is.", MB_OK);
    return FALSE;
  }
  for (INT_PTR m = 0; m < m_arrMappings.GetSize(); ++m) {
    const CSubscriptMapping* mapping = m_arrMappings[m];
    if (mapping->m_nState != 2) continue;
    for (INT_PTR e = 0; e < mapping->m_arrElements.GetSize(); ++e) {
      const int action = mapping->m_arrActions[e];
      // An element held by two ranges is handled twice and the later range decides; Propagate
      // copies edits across so that both say the same.
      if (action == SUBSCRIPT_STRING_VAR || action == SUBSCRIPT_CONSTANT) merged[mapping->m_arrElements[e]] = {mapping->m_arrMapped[e], action};
      else merged.erase(mapping->m_arrElements[e]);
    }
  }
  // A new file beside the old one, renamed over it when complete.
  CString temp;
  // The process id keeps two running programs from writing to the same temporary file; a leftover
  // of that name is deleted first.
  temp.Format(u"%s.tmp-%d", path.GetString(), int(getpid()));
  DeleteFileW(temp.GetString());
  {
    // Creating the file as UTF-16 beforehand matters: WritePrivateProfileStringW keeps Unicode
    // text in a file that is already Unicode, while one it creates itself uses the ANSI code page.
    // The file is closed before the profile calls open it.
    TextFile file;
    if (file.Open(temp.GetString(), TEXTFILE_CREATE, TEXTFILE_UTF16LE) != 0 || file.WriteText(nullptr, u" ") != 0 ||
        file.Close() != 0) {
      DeleteFileW(temp.GetString());
      AfxMessageBox(u"The subscript mapping file could not be written.", MB_OK);
      return FALSE;
    }
  }
  bool ok = true;
  // Each entry becomes two keys, such as "North=Nord" and "North_ACTION=3". After a failed write,
  // ok stays false and the remaining writes are skipped.
  for (const auto& [name, entry] : merged) {
    CString action;
    action.Format(u"%d", entry.action);
    ok = ok && WritePrivateProfileStringW(SECTION, name.GetString(), entry.text.GetString(), temp.GetString());
    ok = ok && WritePrivateProfileStringW(SECTION, (name + u"_ACTION").GetString(), action.GetString(), temp.GetString());
  }
  // The old file is replaced after every write has succeeded; on failure the temporary file goes
  // and the old one remains.
  if (!ok || !MoveFileExW(temp.GetString(), path.GetString(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temp.GetString());
    AfxMessageBox(u"The subscript mapping file could not be written.", MB_OK);
    return FALSE;
  }
  return TRUE;
}

// Gives null for an unknown range, including the empty name CurrentRange returns while nothing is
// selected. The mapping stays owned by m_arrMappings.
CSubscriptMapping* CDlgSubscriptNameMap::FindMapping(const CString& range) const {
  for (INT_PTR i = 0; i < m_arrMappings.GetSize(); ++i)
    if (m_arrMappings[i]->m_strRange.CompareNoCase(range) == 0) return m_arrMappings[i];
  return nullptr;
}

// Call this after the source row has been changed, because it copies that row's current text and
// action.
void CDlgSubscriptNameMap::Propagate(const CString& range, int row) {
  const CSubscriptMapping* from = FindMapping(range);
  if (!from || row < 0 || row >= from->m_arrElements.GetSize()) return;
  const CString element = from->m_arrElements[row];
  for (INT_PTR m = 0; m < m_arrMappings.GetSize(); ++m) {
    CSubscriptMapping* other = m_arrMappings[m];
    if (other->m_strRange.CompareNoCase(range) == 0) continue;
    // Rows are matched by name because an element's position differs between ranges: row 2 here
    // may be row 0 there.
    for (INT_PTR e = 0; e < other->m_arrElements.GetSize(); ++e) {
      if (other->m_arrElements[e].CompareNoCase(element) != 0) continue;
      other->m_arrMapped[e] = from->m_arrMapped[row];
      other->m_arrActions[e] = from->m_arrActions[row];
    }
  }
}

BOOL CDlgSubscriptNameMap::OnInitDialog() {
  CDialog::OnInitDialog();
  FetchRanges();
  LoadFile();
  // No range is selected at this point, so the editing handlers find no mapping and return until
  // the user picks one.
  CWnd* ranges = GetDlgItem(IDC_RANGES);
  for (INT_PTR i = 0; i < m_arrRanges.GetSize(); ++i)
    ranges->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_arrRanges[i].GetString()));
  return TRUE;
}

CString CDlgSubscriptNameMap::CurrentRange() const {
  CWnd* ranges = GetDlgItem(IDC_RANGES);
  const int at = int(ranges->SendMessage(CB_GETCURSEL));
  return at < 0 ? CString() : list_text(ranges, at, true);
}

// The result is -1 without a selection, which the callers test before using it as an index.
int CDlgSubscriptNameMap::CurrentRow() const { return int(GetDlgItem(IDC_MAPPING)->SendMessage(LB_GETCURSEL)); }

void CDlgSubscriptNameMap::OnRangeChosen() {
  const CString range = CurrentRange();
  CWnd* elements = GetDlgItem(IDC_ELEMENTS);
  elements->SendMessage(LB_RESETCONTENT);
  GENERALCONTAINER request;
  // Code 2 goes with a list box as the target in pData, where FetchRanges passes 3 with a string
  // array.
  request.nCode = 2;
  CString name = range;
  request.pName = &name;
  request.pData = elements;
  try {
    DelvoCommandProc(103, 12, &request);
  } catch (...) {
  }
  CSubscriptMapping* mapping = FindMapping(range);
  if (!mapping) return;
  const int count = int(elements->SendMessage(LB_GETCOUNT));
  if (mapping->m_nState == 1) {
    mapping->m_nState = 2;
    for (int i = 0; i < count; ++i) {
      mapping->m_arrElements.Add(list_text(elements, i, false));
      mapping->m_arrMapped.Add(list_text(elements, i, false));
      mapping->m_arrActions.Add(SUBSCRIPT_NO_MAPPING);
    }
  }
  CWnd* mapped = GetDlgItem(IDC_MAPPING);
  mapped->SendMessage(LB_RESETCONTENT);
  // Added in element order, so that a row number means the same element in both list boxes.
  for (INT_PTR i = 0; i < mapping->m_arrMapped.GetSize(); ++i)
    mapped->SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(mapping->m_arrMapped[i].GetString()));
  // Refilling the lists drops the selected row, so these controls have nothing to act on until
  // ShowElement enables them again.
  for (int id : {IDC_STRING_VAR, IDC_NO_MAPPING, IDC_CONSTANT_TYPE, IDC_CONSTANT, IDC_MORE})
    GetDlgItem(id)->EnableWindow(FALSE);
}

void CDlgSubscriptNameMap::ShowElement(int row) {
  CSubscriptMapping* mapping = FindMapping(CurrentRange());
  if (!mapping || row < 0 || row >= mapping->m_arrMapped.GetSize()) return;
  for (int id : {IDC_STRING_VAR, IDC_NO_MAPPING, IDC_CONSTANT_TYPE}) {
    GetDlgItem(id)->EnableWindow(TRUE);
    ::CheckDlgButton(m_hWnd, id, BST_UNCHECKED);
  }
  // Setting the text raises EN_CHANGE; without the flag OnConstantTyped would treat it as the
  // user's edit and propagate it.
  m_bUpdating = 1;
  SetDlgItemText(IDC_CONSTANT, mapping->m_arrMapped[row].GetString());
  m_bUpdating = 0;
  CWnd* constant = GetDlgItem(IDC_CONSTANT);
  CWnd* more = GetDlgItem(IDC_MORE);
  CWnd* variables = GetDlgItem(IDC_VARIABLES);
  switch (mapping->m_arrActions[row]) {
    case SUBSCRIPT_STRING_VAR: {
      ::CheckDlgButton(m_hWnd, IDC_STRING_VAR, BST_CHECKED);
      constant->EnableWindow(FALSE);
      more->EnableWindow(TRUE);
      variables->EnableWindow(TRUE);
      m_bUpdating = 1;
      variables->SendMessage(CB_RESETCONTENT);
      variables->SetWindowText(u"");
      GENERALCONTAINER request;
      request.pData = variables;
      if (CDelvoBase* core = DelvoCore()) {
        // An exception must not leave this block: m_bUpdating would stay 1, and OnConstantTyped
        // and OnVariableChosen would ignore later input.
        try {
          core->DispatchCommand(112, 7, &request);
        } catch (...) {
        }
      }
      m_bUpdating = 0;
      break;
    }
    case SUBSCRIPT_CONSTANT:
      ::CheckDlgButton(m_hWnd, IDC_CONSTANT_TYPE, BST_CHECKED);
      constant->EnableWindow(TRUE);
      more->EnableWindow(FALSE);
      variables->EnableWindow(FALSE);
      break;
    default:
      ::CheckDlgButton(m_hWnd, IDC_NO_MAPPING, BST_CHECKED);
      constant->EnableWindow(FALSE);
      more->EnableWindow(FALSE);
      variables->EnableWindow(FALSE);
      break;
  }
}

// Both lists are moved because CurrentRow reads the selection from IDC_MAPPING, even when the
// click was in IDC_ELEMENTS. LB_SETCURSEL sends no LBN_SELCHANGE, so this does not call itself
// again.
void CDlgSubscriptNameMap::OnElementChosen(int row) {
  GetDlgItem(IDC_ELEMENTS)->SendMessage(LB_SETCURSEL, WPARAM(row));
  GetDlgItem(IDC_MAPPING)->SendMessage(LB_SETCURSEL, WPARAM(row));
  ShowElement(row);
}

// A list box has no message to change a row's text. For row 2 the new text goes in at 2, the old
// one moves to 3 and is deleted there; the selection is then set again because CurrentRow depends
// on it.
void CDlgSubscriptNameMap::ReplaceMappingRow(int row, const CString& text) {
  CWnd* mapped = GetDlgItem(IDC_MAPPING);
  mapped->SendMessage(LB_INSERTSTRING, WPARAM(row), reinterpret_cast<LPARAM>(text.GetString()));
  mapped->SendMessage(LB_DELETESTRING, WPARAM(row + 1));
  mapped->SendMessage(LB_SETCURSEL, WPARAM(row));
}

void CDlgSubscriptNameMap::OnMappingType(int action) {
  const CString range = CurrentRange();
  CSubscriptMapping* mapping = FindMapping(range);
  const int row = CurrentRow();
  if (!mapping || row < 0 || row >= mapping->m_arrActions.GetSize()) return;
  // Stored before the calls below, since Propagate copies this action and ShowElement chooses the
  // controls by it.
  mapping->m_arrActions[row] = action;
  CWnd* variables = GetDlgItem(IDC_VARIABLES);
  if (action == SUBSCRIPT_NO_MAPPING) {
    variables->EnableWindow(FALSE);
    // Going back to no mapping restores the element's own name, while the other two types keep the
    // present text as a starting point.
    mapping->m_arrMapped[row] = mapping->m_arrElements[row];
    ReplaceMappingRow(row, mapping->m_arrMapped[row]);
  } else {
    variables->EnableWindow(action == SUBSCRIPT_STRING_VAR);
  }
  Propagate(range, row);
  ShowElement(row);
}

void CDlgSubscriptNameMap::OnConstantTyped() {
  if (m_bUpdating) return;
  const CString range = CurrentRange();
  CSubscriptMapping* mapping = FindMapping(range);
  const int row = CurrentRow();
  if (!mapping || row < 0 || row >= mapping->m_arrActions.GetSize()) return;
  // A row without a mapping must keep showing its element name, so typed text is not taken over.
  if (mapping->m_arrActions[row] == SUBSCRIPT_STRING_VAR || mapping->m_arrActions[row] == SUBSCRIPT_CONSTANT) {
    CString text;
    GetDlgItem(IDC_CONSTANT)->GetWindowText(text);
    mapping->m_arrMapped[row] = text;
    ReplaceMappingRow(row, text);
  }
  Propagate(range, row);
}

void CDlgSubscriptNameMap::OnVariableChosen(bool from_list) {
  if (m_bUpdating) return;
  const CString range = CurrentRange();
  CSubscriptMapping* mapping = FindMapping(range);
  const int row = CurrentRow();
  if (!mapping || row < 0 || row >= mapping->m_arrActions.GetSize()) return;
  CWnd* variables = GetDlgItem(IDC_VARIABLES);
  CString text;
  // At CBN_SELCHANGE the edit part still holds the previous text, so the choice is read from the
  // list; at CBN_EDITCHANGE the window text is already the new one.
  if (from_list) {
    const int at = int(variables->SendMessage(CB_GETCURSEL));
    if (at >= 0) text = list_text(variables, at, true);
  } else {
    variables->GetWindowText(text);
  }
  const int action = mapping->m_arrActions[row];
  if (action == SUBSCRIPT_STRING_VAR) {
    // Puts "@" on each side where it is missing: "Region" and "@Region" both become "@Region@".
    // The length test keeps a lone "@" from counting as both ends, so it becomes "@@".
    if (text.IsEmpty() || text[0] != u'@') text = u"@" + text;
    if (text.GetLength() < 2 || text[text.GetLength() - 1] != u'@') text += u"@";
  }
  if (action == SUBSCRIPT_STRING_VAR || action == SUBSCRIPT_CONSTANT) {
    mapping->m_arrMapped[row] = text;
    ReplaceMappingRow(row, text);
  }
  Propagate(range, row);
}

void CDlgSubscriptNameMap::OnOK() {
  // When saving fails the dialog stays open and the edits are still there to try again.
  if (SaveFile()) EndDialog(IDOK);
}

BOOL CDlgSubscriptNameMap::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  // Control notifications carry the control's window in lparam; menu and accelerator commands
  // carry 0 and go to the base class.
  if (lparam != 0) {
    switch (id) {
      case IDC_RANGES:
        if (code == CBN_SELENDOK) OnRangeChosen();
        return TRUE;
      case IDC_ELEMENTS:
      case IDC_MAPPING:
        if (code == LBN_SELCHANGE) OnElementChosen(int(GetDlgItem(id)->SendMessage(LB_GETCURSEL)));
        return TRUE;
      case IDC_STRING_VAR:
      case IDC_NO_MAPPING:
      case IDC_CONSTANT_TYPE:
        if (code == BN_CLICKED)
          OnMappingType(id == IDC_STRING_VAR ? SUBSCRIPT_STRING_VAR
                                             : id == IDC_NO_MAPPING ? SUBSCRIPT_NO_MAPPING : SUBSCRIPT_CONSTANT);
        return TRUE;
      case IDC_CONSTANT:
        if (code == EN_CHANGE) OnConstantTyped();
        return TRUE;
      case IDC_VARIABLES:
        if (code == CBN_EDITCHANGE) OnVariableChosen(false);
        if (code == CBN_SELCHANGE) OnVariableChosen(true);
        return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wparam, lparam);
}

int SubscriptMappingList(CStringArray* lines) {
  if (!lines) return -1;
  lines->RemoveAll();
  CDlgSubscriptNameMap map;
  map.FetchRanges();
  map.LoadFile();
  for (INT_PTR m = 0; m < map.m_arrMappings.GetSize(); ++m) {
    const CSubscriptMapping* mapping = map.m_arrMappings[m];
    for (INT_PTR e = 0; e < mapping->m_arrElements.GetSize(); ++e) {
      CString line;
      // An element "North" shown as the constant "Nord" gives "North:^:S:^:M:^:Nord:^:S:^:M:^:3".
      line.Format(u"%s%s%s%s%d", mapping->m_arrElements[e].GetString(), SEPARATOR, mapping->m_arrMapped[e].GetString(),
                  SEPARATOR, mapping->m_arrActions[e]);
      lines->Add(line);
    }
  }
  // Five lines give 4; an empty result gives -1, the same as a null array.
  return int(lines->GetSize()) - 1;
}

int RunSubscriptNameMap() {
  CDlgSubscriptNameMap dialog;
  // The dialog's result is dropped because OnOK has already saved; Cancel gives the caller 1 as
  // well.
  dialog.DoModal();
  return 1;
}
