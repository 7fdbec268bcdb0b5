/*
 * Edits an array of COMMANDs through the two-column list. An action that changes rows fetches the
 * list again with GetCommandList, changes the array, repeats the change in the rows and ends in
 * Changed. A double click puts an edit or combo box over the row, and its result comes back
 * through OnCommand to TextEdited or TypeChosen. SetListMode picks both the template and the
 * record, so it belongs before the window is created.
 */
#include "prop/pages/commands/prop_command_btn.h"

#include "platform/win32/controls.h"
#include "prop/commands/command_types.h"
#include "prop/pages/page_services.h"
#include "prop/widgets/list_box_edit.h"

void CPropCommandBtn::SetListMode(int mode) {
  m_nMode = mode;
  m_strListCaption = mode == 1 ? u"Activation" : mode == 2 ? u"Deactivation" : u"Commands";
  // The screen's lists have their own templates, without "Alert on command
  // fail".
  const UINT template_id = mode == 1 ? 156 : mode == 2 ? 157 : 141;
  // A numeric template id is carried in the pointer itself, so comparing the pointers compares the
  // ids. A window built from another template cannot be reused and is destroyed.
  if (m_lpszTemplateName != MAKEINTRESOURCEW(template_id)) {
    if (m_hWnd) DestroyWindow();
    m_lpszTemplateName = MAKEINTRESOURCEW(template_id);
    m_bFirstSetActive = TRUE;
  }
  m_strCaption = m_strListCaption;
}

// Mode 0 addresses the command button's own record, the other modes a list inside the screen's
// record, and that only for object types 1 and 22. Callers have to expect null.
PROP_COMMANDBTN* CPropCommandBtn::GetCommandList() {
  if (m_nMode == 0) return GetTypedProps<PROP_COMMANDBTN>(3);
  const int type = GetObjectType();
  PROP_SCREEN* screen = type == 1 || type == 22 ? GetScreenProps() : nullptr;
  if (!screen) return nullptr;
  return m_nMode == 1 ? &screen->cmdActivation : &screen->cmdDeactivation;
}

COMMAND CPropCommandBtn::GetCurrentCommand() {
  PROP_COMMANDBTN* list = GetCommandList();
  if (list && m_nCurrent >= 0 && m_nCurrent < list->commands.GetSize()) return list->commands[m_nCurrent];
  return CBaseCmdPage::GetCurrentCommand();
}

int CPropCommandBtn::OnAddedToSheet(int index) {
  SetTabCaption(index, m_strListCaption);
  return 1;
}

BOOL CPropCommandBtn::OnInitDialog() {
  CBaseCmdPage::OnInitDialog();
  SetWindowText(m_strListCaption);
  return TRUE;
}

void CPropCommandBtn::LoadFromRecord() {
  if (!m_hWnd) return;
  ClearLists();
  // Reset before the record is looked up, so that a missing one leaves empty lists and no current
  // row.
  m_nCurrent = -1;
  PROP_COMMANDBTN* list = GetCommandList();
  if (!list) return;
  // Every command is listed, one row each, so that a row's index is its
  // command's index (a command whose type is not chosen shows no label).
  for (INT_PTR i = 0; i < list->commands.GetSize(); ++i)
    InsertRow(-1, CommandTypeLabel(list->commands[i].Type), list->commands[i].strCmd);
  if (RowCount() > 0) m_nCurrent = 0;
  SetCheck(1131, list->bContinueIfFalse);
  if (m_nMode == 0) SetCheck(1133, list->bShowFailureMessage);
}

void CPropCommandBtn::Changed() {
  MarkScreenModified();
  ApplyToControl();
}

void CPropCommandBtn::OnNew() {
  PROP_COMMANDBTN* list = GetCommandList();
  if (!list) return;
  COMMAND fresh;
  fresh.Type = 7;
  list->commands.InsertAt(0, fresh);
  InsertRow(0, CommandTypeLabel(7), CString());
  SelectRow(0);
  Changed();
}

void CPropCommandBtn::OnDelete() {
  PROP_COMMANDBTN* list = GetCommandList();
  if (!list || m_nCurrent < 0 || m_nCurrent >= list->commands.GetSize()) return;
  const int row = m_nCurrent;
  list->commands.RemoveAt(row);
  DeleteRow(row);
  const int count = int(list->commands.GetSize());
  // The row above becomes current, or else the new first row: deleting row 3 selects 2, deleting
  // row 0 selects 0, and an emptied list selects -1.
  SelectRow(count == 0 ? -1 : row > 0 ? row - 1 : 0);
  Changed();
}

void CPropCommandBtn::OnMove(int step) {
  PROP_COMMANDBTN* list = GetCommandList();
  const int count = list ? int(list->commands.GetSize()) : 0;
  if (!list || count == 0 || m_nCurrent < 0 || m_nCurrent >= count) return;
  const int from = m_nCurrent;
  // Wraps at both ends: with 4 commands, row 0 moved up gives (0 - 1 + 4) % 4 = 3, and row 3 moved
  // down gives (3 + 1 + 4) % 4 = 0. Adding count keeps the sum from going negative.
  const int to = (from + step + count) % count;
  const COMMAND moved = list->commands[from];
  list->commands.RemoveAt(from);
  // The index now counts in the shortened array, whose size is count - 1, so a move to the last
  // place appends.
  list->commands.InsertAt(to, moved);
  DeleteRow(from);
  InsertRow(to, CommandTypeLabel(moved.Type), moved.strCmd);
  SelectRow(to);
  Changed();
}

void CPropCommandBtn::EditText() {
  PROP_COMMANDBTN* list = GetCommandList();
  if (!list || m_nCurrent < 0 || m_nCurrent >= list->commands.GetSize()) return;
  const RECT r = RowRect(text_list, m_nCurrent);
  auto* edit = new CListBoxEdit(GetCurrentCommand(), this, 1);
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, CWnd::FromHandle(List(text_list)), 1))
    return;
  edit->SetWindowText(list->commands[m_nCurrent].strCmd);
  edit->SetFocus();
  edit->SetLimitText(256);
}

void CPropCommandBtn::EditType() {
  PROP_COMMANDBTN* list = GetCommandList();
  if (!list || m_nCurrent < 0 || m_nCurrent >= list->commands.GetSize()) return;
  RECT item{};
  ::SendMessageW(List(type_list), LB_GETITEMRECT, WPARAM(m_nCurrent), LPARAM(&item));
  RECT client{};
  ::GetClientRect(List(type_list), &client);
  // The height of a drop-down combo box includes its opened list, so the bottom lies 160 below the
  // client area to leave room for the names.
  const RECT place{0, item.top, client.right, client.bottom + 160};
  auto* combo = new CListBoxCombo(1);
  if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, place,
                     CWnd::FromHandle(List(type_list)), 1))
    return;
  // The names go in by table order, because TypeChosen uses the chosen line's number as an index
  // into CommandTypeNumbers.
  for (const char16_t* name : CommandTypeNames) combo->AddString(name);
  const CString label = CommandTypeLabel(list->commands[m_nCurrent].Type);
  for (int i = 0; i < COMMAND_TYPE_COUNT; ++i)
    if (label == CommandTypeNames[i]) combo->SetCurSel(i);
  combo->SetFocus();
}

void CPropCommandBtn::TextEdited(const COMMAND& command) {
  PROP_COMMANDBTN* list = GetCommandList();
  if (!list || m_nCurrent < 0 || m_nCurrent >= list->commands.GetSize()) return;
  const int row = m_nCurrent;
  list->commands[row] = command;
  // A list box has no message to change a row's text, so the row is deleted and inserted again.
  // That loses the selection, which SelectRow restores.
  DeleteRow(row);
  InsertRow(row, CommandTypeLabel(command.Type), command.strCmd);
  SelectRow(row);
  Changed();
}

void CPropCommandBtn::TypeChosen(int index) {
  PROP_COMMANDBTN* list = GetCommandList();
  if (!list || m_nCurrent < 0 || m_nCurrent >= list->commands.GetSize()) return;
  if (index < 0 || index >= COMMAND_TYPE_COUNT) return;
  const int row = m_nCurrent;
  list->commands[row].Type = CommandTypeNumbers[index];
  DeleteRow(row);
  InsertRow(row, CommandTypeNames[index], list->commands[row].strCmd);
  SelectRow(row);
  Changed();
}

// For these two reports lparam is a COMMAND pointer or a type index, not a control's window
// handle, so they are taken before the base class sees them.
BOOL CPropCommandBtn::OnCommand(WPARAM wparam, LPARAM lparam) {
  // The in-place editors report with their own command numbers.
  if (wparam == LBE_COMMITTED && lparam) {
    TextEdited(*reinterpret_cast<const COMMAND*>(lparam));
    return TRUE;
  }
  if (wparam == LBC_COMMITTED) {
    TypeChosen(int(lparam));
    return TRUE;
  }
  return CBaseCmdPage::OnCommand(wparam, lparam);
}

BOOL CPropCommandBtn::OnControlCommand(int id, int code, HWND control) {
  // The owner-drawn list buttons report a quick second press as a double
  // click: it is a second press all the same.
  if (code == BN_DOUBLECLICKED && id >= 1186 && id <= 1189) code = BN_CLICKED;
  if (code == BN_CLICKED) {
    switch (id) {
      case 1187: OnNew(); return TRUE;
      case 1186: OnDelete(); return TRUE;
      case 1188: OnMove(-1); return TRUE;
      case 1189: OnMove(1); return TRUE;
      case 1131:
        if (PROP_COMMANDBTN* list = GetCommandList()) {
          list->bContinueIfFalse = IsChecked(1131);
          MarkScreenModified();
        }
        return TRUE;
      case 1133:
        if (m_nMode != 0) return FALSE;
        if (PROP_COMMANDBTN* list = GetCommandList()) {
          list->bShowFailureMessage = IsChecked(1133);
          MarkScreenModified();
        }
        return TRUE;
      default: break;
    }
  }
  // The first click of the pair has already made this row current through LBN_SELCHANGE.
  if (code == LBN_DBLCLK && id == text_list) {
    EditText();
    return TRUE;
  }
  if (code == LBN_DBLCLK && id == type_list) {
    EditType();
    return TRUE;
  }
  return CBaseCmdPage::OnControlCommand(id, code, control);
}
