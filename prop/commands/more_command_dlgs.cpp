/*
 * Converts a stored command into an editable dialog and back again. Each dialog class here takes
 * the command's subtype and text in its constructor, shows them in OnInitDialog, and uses
 * OnCommand to keep dependent controls in step. OnOK reads the controls back into members, and
 * GetCommand copies those members out without touching a window, so it sees the user's edits only
 * once OnOK has accepted them. Lists of files, libraries, ranges and elements are requested
 * through PropRequest. For multimedia, network and table commands the combo index is the stored
 * subtype, so the order of the string tables is part of the saved format.
 */
#include "prop/commands/more_command_dlgs.h"

#include "common/general_container.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "prop/commands/basic_command_dlgs.h"
#include "prop/commands/command_types.h"
#include "prop/commands/dialog_text.h"
#include "prop/commands/engine_command_dlgs.h"
#include "prop/commands/xcommand_dlg.h"
#include "prop/pages/page_services.h"

namespace {

// An id that the dialog does not contain is skipped, so callers can pass ranges of ids.
void enable(HWND dialog, int id, bool on) {
  if (HWND item = ::GetDlgItem(dialog, id)) ::EnableWindow(item, on);
}
// TRUE makes Windows treat the value as signed, so -1 appears as "-1" despite the cast to UINT.
void set_int(HWND dialog, int id, int value) { ::SetDlgItemInt(dialog, id, UINT(value), TRUE); }

// The read-write files of `folder` matching `pattern` into a combo box.
void add_folder_files(HWND dialog, int id, const CString& folder, const char16_t* pattern) {
  // With an empty folder the bare pattern would be searched for in the current directory.
  if (folder.IsEmpty()) return;
  WIN32_FIND_DATAW found;
  // Folder and pattern are joined without a separator, so a pattern such as "*.*" needs a folder
  // that already ends in a backslash.
  HANDLE h = ::FindFirstFileW((folder + pattern).GetString(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  // FindFirstFileW has already delivered the first entry, hence the test at the end of the loop.
  do {
    if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
      ComboAdd(dialog, id, found.cFileName);
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
}

}  // namespace

// The type numbers match the ones the dialogs write back in GetCommand. The dialog is allocated
// with new and no pointer to it is kept here, so it belongs to the caller. Types without a case go
// on to MakeLinkedControlDialog, which may return null, so the result must be checked.
CBaseCmdDlg* MakeMoreCommandDialog(const COMMAND& command, CWnd* parent) {
  switch (command.Type) {
    case 1: return new CGraphDlg(command, parent);
    case 2: return new CLinkDlg(command, parent);
    case 3: return new CMultiMediaDlg(command, parent);
    case 7: return new CTrvappDlg(command, parent);
    case 8: return new CTrevikToolCmdDlg(command, parent);
    case 10: return new CXCommandDlg(command.strCmd, parent);
    case 121: return new CNetworkCommandDialog(command, parent);
    case 128: return new CDlgTableCommand(command, parent);
    default: return MakeLinkedControlDialog(command, parent);
  }
}

// ---- Link ---------------------------------------------------------------------

CLinkDlg::CLinkDlg(const COMMAND& command, CWnd* parent) : CBaseCmdDlg(165, parent), m_strName(command.strCmd) {
  // Subtype 6 packs two facts into one number: a mini screen (type 1) that is shown modal.
  // Subtypes 0 to 2 are the type itself, and anything else, such as 4 or -1, opens as type 0.
  if (command.nSubType == 6) {
    m_nType = 1;
    m_bModal = 1;
  } else {
    m_nType = command.nSubType >= 0 && command.nSubType <= 2 ? command.nSubType : 0;
  }
}

// Rebuilds the list for the current m_nType, then restores the selection by name. It runs at
// start-up and again after each change of type, so everything the list needs, including the
// m_extra rows, has to be added here.
void CLinkDlg::FillList() {
  HWND list = ::GetDlgItem(m_hWnd, 1205);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  // Stays 0 for the two screen types, so the fallback to the first row at the end applies to
  // libraries alone.
  int libraries = 0;
  if (m_nType == 0 || m_nType == 1) {
    CStringArray names;
    CString pattern(u"\\*.QNN");
    GENERALCONTAINER request;
    request.pList = &names;
    request.pData = &pattern;
    PropRequest(104, m_nType == 0 ? 80 : 81, &request);
    // Directory entries "." and ".." may come back among the names and are not screens.
    for (INT_PTR i = 0; i < names.GetSize(); ++i)
      if (names[i] != u"." && names[i] != u"..") ::SendMessageW(list, LB_ADDSTRING, 0, LPARAM(names[i].GetString()));
    // Request 77 gets the list box as a window pointer in nCode, while the dialogs that fill a
    // combo box with the same request pass theirs in pName.
    GENERALCONTAINER package;
    package.nCode = reinterpret_cast<intptr_t>(CWnd::FromHandle(list));
    package.pData = &pattern;
    PropRequest(104, 77, &package);
  } else {
    CStringArray names;
    libraries = PropRequest(104, 7, &names);
    for (INT_PTR i = 0; i < names.GetSize(); ++i) ::SendMessageW(list, LB_ADDSTRING, 0, LPARAM(names[i].GetString()));
  }
  // LB_INSERTSTRING puts a row at the given index even in a sorted list box. The extra rows
  // therefore go in last, and in ascending order of position, so that later insertions do not push
  // them from their places.
  for (const auto& [name, at] : m_extra) ::SendMessageW(list, LB_INSERTSTRING, WPARAM(at), LPARAM(name.GetString()));
  // Starting at -1 searches the whole list. The match ignores case but needs the full text, and a
  // miss gives a negative result, which leaves a screen list without a selection.
  const LRESULT found = ::SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(m_strName.GetString()));
  if (found >= 0) {
    ::SendMessageW(list, LB_SETCURSEL, WPARAM(found), 0);
  } else if (m_nType == 2 && libraries > 0) {
    ::SendMessageW(list, LB_SETCURSEL, 0, 0);
  }
}

void CLinkDlg::UpdateModal() {
  // A locked box was already disabled in OnInitDialog, and skipping it here keeps a change of type
  // from enabling it again.
  if (!m_bLockModal) enable(m_hWnd, 1560, m_nType == 1);
}

BOOL CLinkDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  // The order of these entries gives the index its meaning: 0, 1 and 2 are the values of m_nType.
  // "Dll" comes last so that leaving it out, when no library is reported, does not shift the
  // others.
  ComboAdd(m_hWnd, 1206, u"Main");
  ComboAdd(m_hWnd, 1206, u"Mini");
  if (PropRequest(104, 7, nullptr) > 0) ComboAdd(m_hWnd, 1206, u"Dll");
  ComboSelect(m_hWnd, 1206, m_nType);
  // FillList reads m_nType and m_extra, so a caller that wants extra rows or locks must set them
  // before DoModal.
  FillList();
  ::CheckDlgButton(m_hWnd, 1560, m_bModal ? BST_CHECKED : BST_UNCHECKED);
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
  if (m_bLockType) enable(m_hWnd, 1206, false);
  if (m_bLockModal) enable(m_hWnd, 1560, false);
  UpdateModal();
  return TRUE;
}

BOOL CLinkDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (LOWORD(wparam) == 1206 && HIWORD(wparam) == CBN_SELCHANGE) {
    m_nType = ComboSelection(m_hWnd, 1206);
    FillList();
    UpdateModal();
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CLinkDlg::OnOK() {
  m_nType = ComboSelection(m_hWnd, 1206);
  m_bModal = ::IsDlgButtonChecked(m_hWnd, 1560) ? 1 : 0;
  HWND list = ::GetDlgItem(m_hWnd, 1205);
  const int index = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
  // With no row selected the name stays empty, and the dialog still closes with IDOK.
  m_strName.Empty();
  if (index >= 0) {
    // LB_GETTEXTLEN does not count the terminator, hence the extra character in the buffer.
    // ReleaseBuffer then sets the string's length from the terminator that LB_GETTEXT wrote.
    const int length = int(::SendMessageW(list, LB_GETTEXTLEN, WPARAM(index), 0));
    ::SendMessageW(list, LB_GETTEXT, WPARAM(index), LPARAM(m_strName.GetBuffer(length + 1)));
    m_strName.ReleaseBuffer();
  }
  EndDialog(IDOK);
}

void CLinkDlg::GetCommand(COMMAND* command) {
  command->nSubType = m_bModal ? 6 : m_nType;
  command->strCmd = m_strName;
  command->Type = 2;
}

// ---- Multimedia ---------------------------------------------------------------

namespace {
// The index is stored as the command's nSubType, so moving an entry would change the meaning of
// commands already saved. UpdateEnabling and OnOK also test for fixed positions in this table.
const char16_t* const media_functions[26] = {
    u"Sound : Play Sound",           u"Video : Open Video",           u"Video : Play Video",
    u"Video : Stop Video",           u"Video : Pause Video",          u"Video : Rewind Video",
    u"Video : Fast Forward Video",   u"Video : Fast Forward Video",   u"Video : Enable Context Menu",
    u"Video : Disable Context Menu", u"Video : Enable Position Controls", u"Video : Disable Position Controls",
    u"Video : Show Audio Controls",  u"Video : Hide Audio Controls",  u"Video : Show Captioning",
    u"Video : Hide Captioning",      u"Video : Show Controls",        u"Video : Hide Controls",
    u"Video : Show Display",         u"Video : Hide Display",         u"Video : Show Goto Bar",
    u"Video : Hide Goto Bar",        u"Video : Show Position Controls", u"Video : Hide Position Controls",
    u"Video : Show Status Bar",      u"Video : Hide Status Bar"};
// Each pattern starts with a backslash, unlike the "*.*" given to add_folder_files, and is sent in
// a request of its own.
const char16_t* const media_patterns[] = {
    u"\\*.avi", u"\\*.MP3", u"\\*.MP2", u"\\*.MP1", u"\\*.WMA", u"\\*.MPG", u"\\*.wal", u"\\*.m3u", u"\\*.bpl",
    u"\\*.b4s", u"\\*.wav", u"\\*.aiff", u"\\*.aif", u"\\*.au", u"\\*.snd", u"\\*.voc", u"\\*.cda", u"\\*.mid",
    u"\\*.miz", u"\\*.mod", u"\\*.mdz", u"\\*.stm", u"\\*.stz", u"\\*.s3m", u"\\*.s3z", u"\\*.it", u"\\*.itz",
    u"\\*.xm", u"\\*.xmz", u"\\*.mtm", u"\\*.ult", u"\\*.669", u"\\*.umx", u"\\*.ogg", u"\\*.mpeg", u"\\*.asf",
    u"\\*.nsv", u"\\*.wmv"};
}  // namespace

CMultiMediaDlg::CMultiMediaDlg(const COMMAND& command, CWnd* parent)
    : CBaseCmdDlg(529, parent), m_nFunction(command.nSubType), m_strText(command.strCmd) {
  // The text is the player id, a comma and the file: "12,clip.avi" gives id 12 and file
  // "clip.avi". Splitting at the first comma keeps later commas in the file name. Without a comma
  // the id stays 0 and the file empty.
  const int comma = command.strCmd.Find(u',');
  if (comma >= 0) {
    m_nPlayerId = LeadingInt(command.strCmd.Left(comma));
    m_strFile = command.strCmd.Mid(comma + 1);
  }
}

void CMultiMediaDlg::UpdateEnabling() {
  // The selection is copied into m_nFunction here, so the combo must be filled and selected before
  // the first call; otherwise the function loaded from the command would be lost.
  m_nFunction = ComboSelection(m_hWnd, 1272);
  // A file applies to playing a sound (0) and opening a video (1). The button that picks a control
  // id applies to the video functions, 1 to 25.
  enable(m_hWnd, 1273, m_nFunction == 0 || m_nFunction == 1);
  enable(m_hWnd, 1275, m_nFunction >= 1 && m_nFunction <= 25);
}

BOOL CMultiMediaDlg::OnInitDialog() {
  // Placed by the framework, not over the sheet.
  CDialog::OnInitDialog();
  for (const char16_t* f : media_functions) ComboAdd(m_hWnd, 1272, f);
  CString folder;
  if (PropRequest(104, 66, &folder) > 0) add_folder_files(m_hWnd, 1273, folder, u"*.*");
  for (const char16_t* pattern : media_patterns) {
    CString p(pattern);
    GENERALCONTAINER request;
    request.pName = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1273));
    request.pData = &p;
    PropRequest(104, 77, &request);
  }
  // The stored file is selected only after both sources have filled the combo, since it may have
  // come from either.
  if (m_nFunction == 0 || m_nFunction == 1) ComboSelectText(m_hWnd, 1273, m_strFile);
  ComboSelect(m_hWnd, 1272, m_nFunction);
  set_int(m_hWnd, 1274, m_nPlayerId);
  UpdateEnabling();
  return TRUE;
}

BOOL CMultiMediaDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == 1272 && code == CBN_SELCHANGE) {
    UpdateEnabling();
    return TRUE;
  }
  if (id == 1275 && code == BN_CLICKED) {
    // The chooser works on a copy, so a cancelled choice leaves m_nPlayerId as it was.
    int chosen = m_nPlayerId;
    if (ChooseControlId(2, this, &chosen)) {
      m_nPlayerId = chosen;
      set_int(m_hWnd, 1274, chosen);
    }
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CMultiMediaDlg::OnOK() {
  m_nFunction = ComboSelection(m_hWnd, 1272);
  // The id is taken from the edit box, so a number typed there replaces one picked earlier with
  // the chooser.
  m_nPlayerId = LeadingInt(DlgText(m_hWnd, 1274));
  m_strFile = ComboSelectedText(m_hWnd, 1273);
  // Functions 1 to 6 are refused with id 0, and the dialog stays open with m_strText unchanged.
  // Playing a sound passes without an id and is saved as, for instance, "0,ding.wav".
  if (m_nPlayerId == 0 && m_nFunction >= 1 && m_nFunction <= 6) {
    AfxMessageBox(u"You must select a valid Video control ID", MB_OK);
    return;
  }
  m_strText.Format(u"%d,%s", m_nPlayerId, m_strFile.GetString());
  EndDialog(IDOK);
}

void CMultiMediaDlg::GetCommand(COMMAND* command) {
  command->nSubType = m_nFunction;
  command->strCmd = m_strText;
  command->Type = 3;
}

// ---- Network ------------------------------------------------------------------

namespace {
// The index is the command's nSubType, and the entry is also saved as its text. Entry 8 is 13
// characters long, and OnInitDialog counts on that length when it takes the saved text apart.
const char16_t* const network_actions[9] = {u"No command",
                                            u"Show server settings",
                                            u"Start network server",
                                            u"Stop network server",
                                            u"Show server status",
                                            u"Client connect using saved settings",
                                            u"Client connect using new settings",
                                            u"Client disconnect",
                                            u"Map subscript"};
}  // namespace

CNetworkCommandDialog::CNetworkCommandDialog(const COMMAND& command, CWnd* parent)
    : CBaseCmdDlg(189, parent), m_nAction(command.nSubType), m_strText(command.strCmd) {}

// Lists the elements of one range, replacing those of the range shown before.
void CNetworkCommandDialog::FillElements(const CString& range) {
  ::SendDlgItemMessageW(m_hWnd, 1466, CB_RESETCONTENT, 0, 0);
  // The request holds a plain pointer to the name, so it is given a local copy instead of the
  // caller's const string.
  CString name = range;
  GENERALCONTAINER request;
  request.nCode = 1;
  request.pName = &name;
  request.pData = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1466));
  PropRequest(103, 12, &request);
}

void CNetworkCommandDialog::UpdateEnabling() {
  const bool map = ComboSelection(m_hWnd, 1460) == 8;
  // The controls of the subscript mapping have consecutive ids and serve action 8 alone.
  for (int id = 1465; id <= 1469; ++id) enable(m_hWnd, id, map);
}

BOOL CNetworkCommandDialog::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  for (const char16_t* a : network_actions) ComboAdd(m_hWnd, 1460, a);
  ComboSelect(m_hWnd, 1460, m_nAction);
  GENERALCONTAINER request;
  request.pData = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1465));
  // The ranges are requested whatever the action, because the user may switch to action 8 later
  // and UpdateEnabling does not fill the list.
  PropRequest(103, 11, &request);
  UpdateEnabling();
  const int arrow = m_strText.Find(u"->");
  // "Map subscript:" takes 14 characters, so the range starts at index 14. In "Map
  // subscript:R1->E2" the arrow is at 16, which gives the range "R1" from Mid(14, 2) and the
  // element "E2" from Mid(18). The test for 14 also keeps the length from going negative.
  if (m_nAction == 8 && arrow >= 14) {
    const CString range = m_strText.Mid(14, arrow - 14);
    const CString element = m_strText.Mid(arrow + 2);
    ComboSelectText(m_hWnd, 1465, range);
    // Selecting a combo entry from code sends no CBN_SELCHANGE, so the elements must be filled by
    // hand before one of them can be selected.
    FillElements(range);
    ComboSelectText(m_hWnd, 1466, element);
  }
  return TRUE;
}

BOOL CNetworkCommandDialog::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == 1460 && code == CBN_SELCHANGE) {
    UpdateEnabling();
    return TRUE;
  }
  if (id == 1465 && code == CBN_SELCHANGE) {
    FillElements(ComboSelectedText(m_hWnd, 1465));
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CNetworkCommandDialog::OnOK() {
  const int action = ComboSelection(m_hWnd, 1460);
  // Without a selection there is no entry to index, so the dialog simply stays open.
  if (action < 0) return;
  CString text = network_actions[action];
  if (action == 8) {
    const CString range = ComboSelectedText(m_hWnd, 1465);
    const CString element = ComboSelectedText(m_hWnd, 1466);
    if (range.IsEmpty() || element.IsEmpty()) {
      AfxMessageBox(u"Error. You need to select a range and a subscript element!", MB_OK);
      return;
    }
    text.Format(u"%s:%s->%s", network_actions[8], range.GetString(), element.GetString());
  }
  // Members change only after the checks, so a refused OK leaves the earlier action and text in
  // place.
  m_nAction = action;
  m_strText = text;
  EndDialog(IDOK);
}

void CNetworkCommandDialog::GetCommand(COMMAND* command) {
  command->nSubType = m_nAction;
  command->strCmd = m_strText;
  command->Type = 121;
}

// ---- Table --------------------------------------------------------------------

namespace {
// The index is the command's nSubType. Entries 3, 4 and 5 each take one value, and entry 6 takes
// all three in the order start, end, interval.
const char16_t* const table_actions[7] = {u"Export",    u"Copy to clipboard", u"Print",
                                          u"Set start", u"Set end",           u"Set interval",
                                          u"Set range/interval"};
}  // namespace

CDlgTableCommand::CDlgTableCommand(const COMMAND& command, CWnd* parent)
    : CBaseCmdDlg(223, parent), m_nAction(command.nSubType), m_strText(command.strCmd) {}

void CDlgTableCommand::UpdateEnabling() {
  // Each value has a pair of controls, enabled for its own action and for the combined action 6.
  const int a = ComboSelection(m_hWnd, 1829);
  for (int id : {1832, 1833}) enable(m_hWnd, id, a == 3 || a == 6);
  for (int id : {1480, 1481}) enable(m_hWnd, id, a == 4 || a == 6);
  for (int id : {1479, 1482}) enable(m_hWnd, id, a == 5 || a == 6);
}

BOOL CDlgTableCommand::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  for (const char16_t* a : table_actions) ComboAdd(m_hWnd, 1829, a);
  ComboSelect(m_hWnd, 1829, m_nAction);
  CStringArray f;
  // The fields are the action name, the table id and then the values. The third field goes to the
  // box of the stored action: "Set end:5:200" puts 5 in 1835 and 200 in 1481. For action 6, "Set
  // range/interval:5:0:100:10" puts 0 in 1833, 100 in 1481 and 10 in 1482.
  SplitUnquoted(m_strText, u':', &f);
  if (f.GetSize() >= 2) SetDlgText(m_hWnd, 1835, f[1]);
  if (f.GetSize() >= 3) SetDlgText(m_hWnd, m_nAction == 4 ? 1481 : m_nAction == 5 ? 1482 : 1833, f[2]);
  if (m_nAction == 6) {
    if (f.GetSize() >= 4) SetDlgText(m_hWnd, 1481, f[3]);
    if (f.GetSize() >= 5) SetDlgText(m_hWnd, 1482, f[4]);
  }
  UpdateEnabling();
  return TRUE;
}

BOOL CDlgTableCommand::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == 1829 && code == CBN_SELCHANGE) {
    UpdateEnabling();
    return TRUE;
  }
  if (id == 1239 && code == BN_CLICKED) {
    // The table id has no member of its own; the edit box holds it, and its number is the
    // chooser's starting value.
    int chosen = LeadingInt(DlgText(m_hWnd, 1835));
    if (ChooseControlId(9, this, &chosen)) set_int(m_hWnd, 1835, chosen);
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CDlgTableCommand::OnOK() {
  const CString id = DlgText(m_hWnd, 1835);
  if (id.IsEmpty()) {
    AfxMessageBox(u"No table ID number selected. Please select one before proceeding", MB_OK);
    return;
  }
  const int action = ComboSelection(m_hWnd, 1829);
  if (action < 0) return;
  CString text = CString(table_actions[action]) + u":" + id;
  // Values are appended in the order OnInitDialog reads them. A disabled box may still hold text
  // from another action, so the action decides what is written, not the content of the boxes.
  if (action == 3 || action == 6) text += u":" + DlgText(m_hWnd, 1833);
  if (action == 4 || action == 6) text += u":" + DlgText(m_hWnd, 1481);
  if (action == 5 || action == 6) text += u":" + DlgText(m_hWnd, 1482);
  m_nAction = action;
  m_strText = text;
  EndDialog(IDOK);
}

void CDlgTableCommand::GetCommand(COMMAND* command) {
  command->nSubType = m_nAction;
  command->strCmd = m_strText;
  command->Type = 128;
}
