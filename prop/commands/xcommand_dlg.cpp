/*
 * Edits commands whose whole meaning lies in one text: an action name, often followed by a colon
 * and an argument. CXCommandDlg derives the action from the text, and its More button opens a
 * smaller dialog for the argument and rebuilds the text from the answer. Those smaller dialogs
 * trade data through public members, set before DoModal and read after IDOK, which is why their
 * GetCommand does nothing. m_nCurrent and m_strText describe the same action and are changed
 * together. The linked-control dialog stands apart and returns a screen and a control id.
 */
#include "prop/commands/xcommand_dlg.h"

#include "common/general_container.h"
#include "platform/framework/afx_commdlg.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "prop/app/prop_app.h"
#include "prop/commands/basic_command_dlgs.h"
#include "prop/commands/command_types.h"
#include "prop/commands/dialog_text.h"
#include "prop/commands/more_command_dlgs.h"
#include "prop/pages/page_services.h"

// The index is used as a bare number in has_more, in the prefix table of EntryOfText and in the
// cases of OnMore, so an entry cannot be moved or inserted without changing all three. Picking an
// entry makes its name, as spelled here, the command text.
const char16_t* const XCommandActions[17] = {
    u"Close Mini Screen",       u"Reload",         u"No net simulate",      u"URL:",
    u"Close project",           u"Execute script", u"Display Savelist Control:", u"Open Sub-Project:",
    u"Open Parent Project",     u"Change Frame",   u"Copy From Clipboard",  u"Assign String Variable",
    u"Disable Control",         u"Enable Control", u"Hide Control",         u"Show Control",
    u"Release Run"};

namespace {

// Text shorter than the prefix does not match; text equal to it, with no argument, does.
bool starts_no_case(const CString& text, const char16_t* prefix) {
  const CString p(prefix);
  return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()).CompareNoCase(p) == 0;
}

// Lists the actions that have a case in OnMore. Entries 1, 2, 4, 8 and 10 take no argument, and
// -1, the value before anything is chosen, also gives false.
bool has_more(int index) {
  switch (index) {
    case 0: case 3: case 5: case 6: case 7: case 9: case 11: case 12: case 13: case 14: case 15: case 16: return true;
    default: return false;
  }
}

void enable(HWND dialog, int id, bool on) {
  if (HWND item = ::GetDlgItem(dialog, id)) ::EnableWindow(item, on);
}

}  // namespace

// ---- XCommand -----------------------------------------------------------------

int CXCommandDlg::EntryOfText(CString* text) {
  // "Change Frame" has no colon because saved texts continue with " Image:" or " Mini:", and
  // "Close Mini Screen" has none because it is also valid without an argument.
  static const struct {
    const char16_t* prefix;
    int entry;
  } prefixes[] = {{u"URL:", 3},
                  {u"Execute Script:", 5},
                  {u"Display Savelist Control:", 6},
                  {u"Open Sub-Project:", 7},
                  {u"Change Frame", 9},
                  {u"Close Mini Screen", 0},
                  {u"Copy From Clipboard", 10},
                  {u"Assign String Variable:", 11},
                  {u"Disable Control:", 12},
                  {u"Enable Control:", 13},
                  {u"Hide Control:", 14},
                  {u"Show Control:", 15},
                  {u"Release Run:", 16}};
  for (const auto& p : prefixes)
    if (starts_no_case(*text, p.prefix)) return p.entry;
  // Otherwise the text may be a whole action name or the beginning of one, compared with case, and
  // the lowest index wins: "Rel" gives 1 (Reload), not 16 (Release Run). An empty text would match
  // any entry, so it is kept out of the loop.
  if (!text->IsEmpty())
    for (int i = 0; i < 17; ++i)
      if (CString(XCommandActions[i]).Left(text->GetLength()) == *text) return i;
  *text = XCommandActions[0];
  // Unrecognised text is overwritten with the first action's name, so the string and the returned
  // index agree.
  return 0;
}

BOOL CXCommandDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  for (const char16_t* a : XCommandActions) ComboAdd(m_hWnd, 1209, a);
  // An empty text shows the first entry and stays empty until a choice.
  CString probe = m_strText;
  const int entry = EntryOfText(&probe);
  // Recognised text comes back unchanged. Unrecognised text is replaced here, so the stored text
  // matches the entry about to be selected.
  if (!m_strText.IsEmpty()) m_strText = probe;
  ComboSelect(m_hWnd, 1209, entry);
  m_nCurrent = entry;
  UpdateMore();
  return TRUE;
}

void CXCommandDlg::UpdateMore() { enable(m_hWnd, 1193, has_more(m_nCurrent)); }

// Works on a copy of the text and stores it after the switch. A cancelled dialog returns before
// that point, so the earlier argument survives.
void CXCommandDlg::OnMore() {
  CString text = m_strText;
  switch (m_nCurrent) {
    case 0: {
      COMMAND c;
      // Subtype 1 opens the link dialog on the mini screens, not modal.
      c.nSubType = 1;
      // A text without a name closes the parent screen: its entry shows
      // chosen, so that OK keeps the text as it was.
      c.strCmd = text.GetLength() > 17 ? text.Mid(18) : CString(u"Parent Screen (Default)");
      CLinkDlg link(c, this);
      link.m_strCaption = u"Select which mini screen to close";
      link.m_bLockType = link.m_bLockModal = 1;
      // Both rows are inserted at fixed positions above the screens found. "All mini screens" is
      // saved like a screen name, after the colon, while the parent entry becomes the bare action
      // text.
      link.m_extra = {{u"Parent Screen (Default)", 0}, {u"All mini screens", 1}};
      if (link.DoModal() != IDOK) return;
      if (link.m_strName.CompareNoCase(u"Parent Screen (Default)") == 0) {
        text = u"Close Mini Screen";
      } else {
        text.Format(u"Close Mini Screen:%s", link.m_strName.GetString());
      }
      break;
    }
    case 3: {
      // The whole text is passed on, since CDlgURL removes the "URL:" prefix itself; it has to be
      // put back afterwards.
      CDlgURL url(text, this);
      if (url.DoModal() != IDOK) return;
      text.Format(u"URL:%s", url.m_strText.GetString());
      break;
    }
    case 5: {
      // "Execute Script:" is 15 characters long. Straight after the action is picked the text is
      // one character shorter, with no colon, and Mid then yields an empty argument.
      CScriptDlg script(text.Mid(15), this);
      if (script.DoModal() != IDOK) return;
      text = u"Execute Script:" + script.m_strText;
      break;
    }
    case 6: {
      CString model;
      PropRequest(104, 16, &model);
      CFileDialog dialog(TRUE, u"*.lst", nullptr, OFN_HIDEREADONLY, u"Savelist Files (*.lst)|*.lst|", this);
      // The file dialog keeps a bare pointer into model, so model must live until DoModal returns.
      dialog.m_ofn.lpstrInitialDir = model.GetString();
      if (dialog.DoModal() != IDOK) return;
      // GetFileName gives the name without its folder, so just the name is saved.
      text.Format(u"Display Savelist Control:%s", dialog.GetFileName().GetString());
      break;
    }
    case 7: {
      // "Open Sub-Project:" is 17 characters long, so what follows is the project name.
      CSubProjectListDlg list(text.Mid(17), this);
      if (list.DoModal() != IDOK) return;
      text.Format(u"Open Sub-Project:%s", list.m_strName.GetString());
      break;
    }
    case 9: {
      CChangrFrameDlg frame(text, this);
      if (frame.DoModal() != IDOK) return;
      // The frame dialog returns the complete command text, prefix included, so nothing is added
      // here.
      text = frame.m_strText;
      break;
    }
    case 11: {
      CDlgAssignStringvar assign(this);
      // The first colon ends the action name and the second ends the variable name; the rest is
      // the value, further colons included. "Assign String Variable:s1:a:b" has them at 22 and 25,
      // which gives the name "s1" and the value "a:b". Without a second colon both fields start
      // empty.
      const int first = FindUnquoted(text, u':', 0);
      const int second = first >= 0 ? FindUnquoted(text, u':', first + 1) : -1;
      if (second >= 0) {
        assign.m_strName = text.Mid(first + 1, second - first - 1);
        assign.m_strValue = text.Mid(second + 1);
      }
      if (assign.DoModal() != IDOK) return;
      text = u"Assign String Variable:" + assign.m_strName + u":" + assign.m_strValue;
      break;
    }
    case 12:
    case 13:
    case 14:
    case 15: {
      static const char16_t* const prefix[] = {u"Disable Control:", u"Enable Control:", u"Hide Control:",
                                               u"Show Control:"};
      int id = 0;
      if (!ChooseControlId(8, this, &id)) return;
      // The four prefixes follow the order of entries 12 to 15, so entry 14 takes index 2, and
      // choosing control 7 gives "Hide Control:7".
      text.Format(u"%s%d", prefix[m_nCurrent - 12], id);
      break;
    }
    case 16: {
      // The URL dialog serves as a general one-line prompt here. Its caption and label must be set
      // before DoModal, because OnInitDialog copies them to the window.
      CDlgURL run(text.Mid(12), this);
      run.m_strCaption = u"Release Trevik run";
      run.m_strLabel = u"Enter runname (or ! for current run)";
      if (run.DoModal() != IDOK) return;
      text = u"Release Run:" + run.m_strText;
      break;
    }
    default: return;
  }
  m_strText = text;
}

BOOL CXCommandDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == 1209 && code == CBN_SELCHANGE) {
    const int index = ComboSelection(m_hWnd, 1209);
    // Choosing the current entry again changes nothing, so its argument is kept. A different entry
    // replaces the whole text with its bare name and drops the old argument.
    if (index >= 0 && index != m_nCurrent) {
      m_nCurrent = index;
      m_strText = XCommandActions[index];
      UpdateMore();
    }
    return TRUE;
  }
  if (id == 1193 && code == BN_CLICKED) {
    OnMore();
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

void CXCommandDlg::GetCommand(COMMAND* command) {
  // The subtype is fixed at 0, as the action can be recovered from the text.
  command->nSubType = 0;
  command->strCmd = m_strText;
  command->Type = 10;
}

// ---- URL ----------------------------------------------------------------------

BOOL CDlgURL::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  // The caller may pass the full command text, but the edit box shows the part after the prefix.
  if (m_strText.GetLength() >= 4 && m_strText.Left(4) == u"URL:") m_strText = m_strText.Mid(4);
  SetDlgText(m_hWnd, 1194, m_strText);
  SetWindowText(m_strCaption);
  SetDlgText(m_hWnd, 1818, m_strLabel);
  return TRUE;
}

void CDlgURL::OnOK() {
  m_strText = DlgText(m_hWnd, 1194);
  EndDialog(IDOK);
}

// ---- Change Static Frame ------------------------------------------------------

void CChangrFrameDlg::FillNames() {
  const bool image = ComboSelection(m_hWnd, 1321) == 0;
  CString folder;
  // A zero result leaves the existing list untouched, because the combo is cleared after this
  // test.
  if (!PropRequest(104, image ? 10 : 13, &folder)) return;
  ::SendDlgItemMessageW(m_hWnd, 1322, CB_RESETCONTENT, 0, 0);
  if (!folder.IsEmpty()) {
    WIN32_FIND_DATAW found;
    // The folder is joined directly to "*.*", so it must end in a backslash. Read-only files and
    // directories are left out, as in add_folder_files.
    HANDLE h = ::FindFirstFileW((folder + u"*.*").GetString(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
          ComboAdd(m_hWnd, 1322, found.cFileName);
      } while (::FindNextFileW(h, &found));
      ::FindClose(h);
    }
  }
  // The null entry ends each table, which lets one loop walk either of them despite their
  // different lengths.
  static const char16_t* const image_patterns[] = {u"\\*.jpg", u"\\*.bmp", nullptr};
  static const char16_t* const mini_patterns[] = {u"\\*.qnn", nullptr};
  for (const char16_t* const* pattern = image ? image_patterns : mini_patterns; *pattern; ++pattern) {
    CString p(*pattern);
    GENERALCONTAINER request;
    request.pName = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1322));
    request.pData = &p;
    PropRequest(104, 77, &request);
  }
  ComboSelectText(m_hWnd, 1322, m_strName);
}

BOOL CChangrFrameDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  ComboAdd(m_hWnd, 1321, u"Image");
  ComboAdd(m_hWnd, 1321, u"Mini Screen");
  if (!m_strText.IsEmpty()) {
    const int colon = m_strText.Find(u':');
    const int comma = m_strText.ReverseFind(u',');
    // In "Change Frame Image:12,door.bmp" the colon is at 18 and the last comma at 21, which gives
    // frame 12 and the name "door.bmp". A bare "Change Frame" has neither, so the frame stays 0
    // and the name empty.
    if (colon > 0 && comma > 0 && comma > colon) {
      m_strName = m_strText.Mid(comma + 1);
      m_nFrameId = LeadingInt(m_strText.Mid(colon + 1, comma - colon - 1));
    }
    // "Change Frame Image" is exactly 18 characters. Any other text selects the mini screen kind,
    // which must happen before FillNames because that reads the combo.
    const bool image = m_strText.Left(18).CompareNoCase(u"Change Frame Image") == 0;
    ComboSelect(m_hWnd, 1321, image ? 0 : 1);
    FillNames();
    ::SetDlgItemInt(m_hWnd, 1316, UINT(m_nFrameId), TRUE);
  }
  return TRUE;
}

BOOL CChangrFrameDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  if (id == 1321 && code == CBN_SELCHANGE) {
    FillNames();
    return TRUE;
  }
  if (id == 1318 && code == BN_CLICKED) {
    int chosen = m_nFrameId;
    if (ChooseControlId(5, this, &chosen)) {
      m_nFrameId = chosen;
      ::SetDlgItemInt(m_hWnd, 1316, UINT(chosen), TRUE);
    }
    return TRUE;
  }
  // This dialog is accepted and cancelled through its own buttons, 1319 and 1320. Accepting builds
  // the text from what the controls show, so an id typed into the box is used rather than
  // m_nFrameId.
  if (id == 1319 && code == BN_CLICKED) {
    const bool mini = ComboSelection(m_hWnd, 1321) == 1;
    m_strText.Format(mini ? u"Change Frame Mini:%s,%s" : u"Change Frame Image:%s,%s", DlgText(m_hWnd, 1316).GetString(),
                     DlgText(m_hWnd, 1322).GetString());
    EndDialog(IDOK);
    return TRUE;
  }
  if (id == 1320 && code == BN_CLICKED) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  return CBaseCmdDlg::OnCommand(wparam, lparam);
}

// ---- Assign String Variable ---------------------------------------------------

BOOL CDlgAssignStringvar::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  ::SendDlgItemMessageW(m_hWnd, 1365, CB_RESETCONTENT, 0, 0);
  GENERALCONTAINER request;
  request.pData = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1365));
  PropRequest(112, 7, &request);
  HWND list = ::GetDlgItem(m_hWnd, 1365);
  int found = -1;
  // The request is handed the combo itself, so the names are read back from it to look for the
  // stored one, ignoring case.
  const int count = int(::SendMessageW(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count && found < 0; ++i) {
    const int length = int(::SendMessageW(list, CB_GETLBTEXTLEN, WPARAM(i), 0));
    CString entry;
    ::SendMessageW(list, CB_GETLBTEXT, WPARAM(i), LPARAM(entry.GetBuffer(length + 1)));
    entry.ReleaseBuffer();
    if (entry.CompareNoCase(m_strName) == 0) found = i;
  }
  // A variable that is not listed is added as a row, so opening the dialog does not swap it for
  // another. CB_ADDSTRING returns the row's actual index, which holds for a sorted combo too.
  if (found < 0) found = int(::SendMessageW(list, CB_ADDSTRING, 0, LPARAM(m_strName.GetString())));
  ::SendMessageW(list, CB_SETCURSEL, WPARAM(found), 0);
  SetDlgText(m_hWnd, 1367, m_strValue);
  return TRUE;
}

void CDlgAssignStringvar::OnOK() {
  m_strName = DlgText(m_hWnd, 1365);
  m_strValue = DlgText(m_hWnd, 1367);
  EndDialog(IDOK);
}

// ---- Sub Projects -------------------------------------------------------------

BOOL CSubProjectListDlg::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  const int count = PropRequest(104, 72, nullptr);
  for (int i = 0; i < count; ++i) {
    // The request receives just an address, so the handler must assume the same layout: the index
    // going in first, then the name coming out. A new record for each pass starts with an empty
    // name.
    struct {
      int index;
      CString name;
    } record{i, CString()};
    PropRequest(104, 73, &record);
    ComboAdd(m_hWnd, 1307, record.name);
  }
  // ComboSelectText reports a missing name with a negative result, and the first project is then
  // selected instead.
  if (ComboSelectText(m_hWnd, 1307, m_strName) < 0) ComboSelect(m_hWnd, 1307, 0);
  return TRUE;
}

void CSubProjectListDlg::OnOK() {
  m_strName = DlgText(m_hWnd, 1307);
  EndDialog(IDOK);
}

// ---- Select Linked Control ----------------------------------------------------

BOOL CDlgLinkedControlSelect::OnInitDialog() {
  CBaseCmdDlg::OnInitDialog();
  SetDlgText(m_hWnd, 1340, m_strScreen);
  GENERALCONTAINER request;
  request.pName = CWnd::FromHandle(::GetDlgItem(m_hWnd, 1341));
  // The screen name goes in with the list box window, so the rows belong to the screen of this
  // command.
  request.pData = &m_strScreen;
  PropRequest(119, 0, &request);
  return TRUE;
}

void CDlgLinkedControlSelect::OnOK() {
  HWND list = ::GetDlgItem(m_hWnd, 1341);
  const int row = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
  // Reset first, so that closing without a selected row, or on a row without a comma, yields -1.
  m_nId = -1;
  if (row >= 0) {
    const int length = int(::SendMessageW(list, LB_GETTEXTLEN, WPARAM(row), 0));
    CString text;
    ::SendMessageW(list, LB_GETTEXT, WPARAM(row), LPARAM(text.GetBuffer(length + 1)));
    text.ReleaseBuffer();
    const int comma = text.Find(u',');
    // The number is read two characters past the first comma, which skips the comma and the
    // character after it: "Button, 12" has its comma at 6 and gives 12 from index 8.
    if (comma >= 0) m_nId = LeadingInt(text.Mid(comma + 2));
  }
  EndDialog(IDOK);
}

// Type is left as the caller had it, unlike in CXCommandDlg::GetCommand, so the caller's command
// must already carry the right one.
void CDlgLinkedControlSelect::GetCommand(COMMAND* command) {
  command->strCmd = m_strScreen;
  command->nSubType = m_nId;
}

// MakeMoreCommandDialog ends here for types it has no case for, so the null returned for anything
// but 13 is also its answer for an unknown type.
CBaseCmdDlg* MakeLinkedControlDialog(const COMMAND& command, CWnd* parent) {
  return command.Type == 13 ? new CDlgLinkedControlSelect(command, parent) : nullptr;
}
