/*
 * Runs two pages: one edits a screen's list of linked controls, the other groups sliders under a
 * master. The first keeps two parallel record arrays and two list boxes in step, with m_nCurrent
 * as the shared row; its in-place editors hand their text back through OnCommand, which updates
 * the record, the row and the screen. The second keeps the group in the selected slider's own
 * record and uses request 120 to read and set the link state of the other sliders by id.
 */
#include "prop/pages/screen/prop_linked_controls.h"

#include <cstdlib>

#include "common/general_container.h"
#include "common/screen_settings.h"
#include "platform/win32/controls.h"
#include "platform/win32/message_box.h"
#include "prop/commands/command_types.h"
#include "prop/pages/page_services.h"
#include "prop/widgets/list_box_edit.h"

// ---- a screen's linked controls -------------------------------------------------

namespace {

// Base 10 is given so that leading zeros do not mean octal: "0012" gives 12. Reading stops at the
// first character that is no digit, and text without a number gives 0.
int id_number(const CString& text) {
  const std::string narrow = text.ToUtf8();
  return int(std::strtol(narrow.c_str(), nullptr, 10));
}

}  // namespace

void CPropScreenLinkedCtrls::LoadFromRecord() {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (!m_hWnd || !record) return;
  ClearLists();
  m_nCurrent = -1;
  // The shorter array sets the number of rows, so a screen without an id, or an id without a
  // screen, gets no row.
  const INT_PTR count = std::min(record->arrLinkedScreens.GetSize(), record->arrLinkedIds.GetSize());
  for (INT_PTR i = 0; i < count; ++i) InsertRow(-1, record->arrLinkedScreens[i], record->arrLinkedIds[i]);
  if (count > 0) m_nCurrent = 0;
}

COMMAND CPropScreenLinkedCtrls::GetCurrentCommand() {
  COMMAND command;
  command.Type = 13;
  command.nSubType = -1;
  PROP_SCREEN* record = GetTypedScreenProps();
  // Both arrays are tested because the command takes its id from one and its screen from the
  // other. Without a current entry the command goes back with nSubType -1.
  if (!record || m_nCurrent < 0 || m_nCurrent >= record->arrLinkedIds.GetSize() ||
      m_nCurrent >= record->arrLinkedScreens.GetSize())
    return command;
  command.nSubType = id_number(record->arrLinkedIds[m_nCurrent]);
  command.strCmd = record->arrLinkedScreens[m_nCurrent];
  return command;
}

void CPropScreenLinkedCtrls::Changed() { NotifyScreen(3); }

// The row must exist in both arrays. It is removed and inserted again at the same index, so the
// rows after it keep their places; OnCommand selects it again afterwards.
void CPropScreenLinkedCtrls::RewriteRow(int row) {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (!record) return;
  DeleteRow(row);
  InsertRow(row, record->arrLinkedScreens[row], record->arrLinkedIds[row]);
}

void CPropScreenLinkedCtrls::OnNew() {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (!record) return;
  record->arrLinkedScreens.Add(u"<screen>.QNN");
  record->arrLinkedIds.Add(u"0000");
  InsertRow(-1, u"<screen>.QNN", u"0000");
  SelectRow(RowCount() - 1);
  Changed();
}

void CPropScreenLinkedCtrls::OnDelete() {
  PROP_SCREEN* record = GetTypedScreenProps();
  if (!record || m_nCurrent < 0 || m_nCurrent >= RowCount()) return;
  const int row = m_nCurrent;
  record->arrLinkedScreens.RemoveAt(row);
  record->arrLinkedIds.RemoveAt(row);
  DeleteRow(row);
  const int left = RowCount();
  // The selection moves to the row above: deleting row 2 of 4 selects row 1. Deleting row 0
  // selects the new row 0, or gives -1 when the list is now empty.
  const int next = row > 0 ? row - 1 : (left > 0 ? 0 : -1);
  m_nCurrent = next;
  if (next >= 0) SelectRow(next);
  Changed();
}

void CPropScreenLinkedCtrls::OnMove(int step) {
  PROP_SCREEN* record = GetTypedScreenProps();
  const int count = RowCount();
  if (!record || m_nCurrent < 0 || m_nCurrent >= count) return;
  const int from = m_nCurrent;
  // Moves wrap round. With 3 rows, up from row 0 gives (0 - 1 + 3) % 3 = 2 and down from row 2
  // gives (2 + 1 + 3) % 3 = 0. Adding count keeps the dividend from going negative, since % keeps
  // its sign.
  const int to = (from + step + count) % count;
  // The screen and its id travel together.
  const CString screen = record->arrLinkedScreens[from];
  const CString id = record->arrLinkedIds[from];
  record->arrLinkedScreens.RemoveAt(from);
  record->arrLinkedIds.RemoveAt(from);
  // The target index counts rows after the removal, so it needs no correction: moving row 0 of 3
  // to 2 leaves two entries, and inserting at 2 appends.
  record->arrLinkedScreens.InsertAt(to, screen);
  record->arrLinkedIds.InsertAt(to, id);
  DeleteRow(from);
  InsertRow(to, screen, id);
  SelectRow(to);
  Changed();
}

void CPropScreenLinkedCtrls::EditScreen() {
  PROP_SCREEN* record = GetTypedScreenProps();
  const int row = int(::SendMessageW(List(type_list), LB_GETCURSEL, 0, 0));
  if (!record || row < 0 || row >= record->arrLinkedScreens.GetSize()) return;
  // Set before the editor opens, because OnCommand writes the committed text to row m_nCurrent.
  m_nCurrent = row;
  RECT item{};
  ::SendMessageW(List(type_list), LB_GETITEMRECT, WPARAM(row), LPARAM(&item));
  RECT client{};
  ::GetClientRect(List(type_list), &client);
  // The rectangle given to a drop-down combo box includes its opened list, so the bottom reaches
  // 160 pixels below the client area.
  const RECT place{0, item.top, client.right, client.bottom + 160};
  auto* combo = new CListBoxCombo(2);
  if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | CBS_DROPDOWNLIST, place,
                     CWnd::FromHandle(List(type_list)), 1))
    return;
  combo->FillScreenFiles();
  combo->SelectString(-1, record->arrLinkedScreens[row]);
  combo->SetFocus();
  Changed();
}

void CPropScreenLinkedCtrls::EditId() {
  PROP_SCREEN* record = GetTypedScreenProps();
  const int row = int(::SendMessageW(List(text_list), LB_GETCURSEL, 0, 0));
  if (!record || row < 0 || row >= record->arrLinkedIds.GetSize()) return;
  m_nCurrent = row;
  // GetCurrentCommand reads m_nCurrent, so the row has to be made current first or the editor
  // would start with another entry's command.
  auto* edit = new CListBoxEdit(GetCurrentCommand(), this, 3);
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, RowRect(text_list, row),
                    CWnd::FromHandle(List(text_list)), 1))
    return;
  edit->SetWindowText(record->arrLinkedIds[row]);
  edit->SetFocus();
  edit->SetLimitText(256);
  Changed();
}

BOOL CPropScreenLinkedCtrls::OnCommand(WPARAM wparam, LPARAM lparam) {
  PROP_SCREEN* record = GetTypedScreenProps();
  const bool screen_back = wparam == LBC_COMMITTED, id_back = wparam == LBE_COMMITTED;
  if ((screen_back || id_back) && lparam) {
    if (!record || m_nCurrent < 0 || m_nCurrent >= record->arrLinkedIds.GetSize()) return TRUE;
    // lparam points to a string of the sender, so the text is copied before the record and the
    // lists are touched.
    const CString text = *reinterpret_cast<const CString*>(lparam);
    (screen_back ? record->arrLinkedScreens : record->arrLinkedIds)[m_nCurrent] = text;
    const int row = m_nCurrent;
    RewriteRow(row);
    SelectRow(row);
    Changed();
    return TRUE;
  }
  return CBaseCmdPage::OnCommand(wparam, lparam);
}

BOOL CPropScreenLinkedCtrls::OnControlCommand(int id, int code, HWND control) {
  // A quick second press arrives as a double click and counts as another press, so fast clicking
  // moves a row each time. The id test is needed because the same value, 5, means LBN_KILLFOCUS
  // when it comes from a list box.
  if (code == BN_DOUBLECLICKED && id >= 1186 && id <= 1189) code = BN_CLICKED;
  if (code == BN_CLICKED) {
    switch (id) {
      case 1187: OnNew(); return TRUE;
      case 1186: OnDelete(); return TRUE;
      case 1188: OnMove(-1); return TRUE;
      case 1189: OnMove(1); return TRUE;
      default: break;
    }
  }
  if (code == LBN_DBLCLK && id == type_list) {
    EditScreen();
    return TRUE;
  }
  if (code == LBN_DBLCLK && id == text_list) {
    EditId();
    return TRUE;
  }
  return CBaseCmdPage::OnControlCommand(id, code, control);
}

// ---- a slider's linked sliders ----------------------------------------------------

namespace {

constexpr int limit_box = 1333, remove_all = 1458, select_master = 1459;
// The same values are used for nSumMode, for the state that sub-request 0 sends and for the result
// of sub-request 1.
constexpr int not_linked = 1, master = 2, linked = 3;

// Small numbers travel in the container's pointer fields and go through intptr_t to match the
// pointer's size. The outputs are read from the same container after the call, so without an
// application they return the values passed in.
int link_request(int sub, int id, int list = 0, int data = 0, int* list_out = nullptr, int* data_out = nullptr) {
  GENERALCONTAINER request;
  request.nCode = id;
  request.pList = reinterpret_cast<void*>(intptr_t(list));
  request.pData = reinterpret_cast<void*>(intptr_t(data));
  const int result = PropRequest(120, sub, &request);
  if (list_out) *list_out = int(reinterpret_cast<intptr_t>(request.pList));
  if (data_out) *data_out = int(reinterpret_cast<intptr_t>(request.pData));
  return result;
}

// %g drops trailing zeros and keeps six significant digits: 100.0 shows as "100" and 0.5 as "0.5".
CString limit_text(float value) {
  CString text;
  text.Format(u"%g", double(value));
  return text;
}

}  // namespace

// The slider's id is kept as the row's item data, so it stays with the row when LoadFromRecord
// deletes others.
int CPropControlLink::RowId(int row) const { return int(::SendMessageW(List(), LB_GETITEMDATA, WPARAM(row), 0)); }

// Marks the other slider as linked, with the selected control as its owner.
void CPropControlLink::Link(int id) { link_request(0, id, linked, GetControlId()); }

// The answer to sub-request 2 decides the new state: -1 leaves the slider alone, 1 or more sends
// master with the owner value just returned, and 0 sends not_linked with owner 0.
void CPropControlLink::Unlink(int id) {
  int count = 0, owner = 0;
  const int answer = link_request(2, id, 0, 0, &count, &owner);
  if (answer == -1) return;
  if (answer >= 1) {
    link_request(0, id, master, owner);
  } else {
    link_request(0, id, not_linked, 0);
  }
}

void CPropControlLink::LoadFromRecord() {
  PROP_CONTROL* props = GetControlProps();
  if (!m_hWnd || !props || GetObjectType() != 10) return;
  HWND list = List();
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  GENERALCONTAINER request;
  request.pName = CWnd::FromHandle(list);
  request.pData = static_cast<CWnd*>(GetParent());
  PropRequest(112, 6, &request);
  const int own = GetControlId();
  // Runs from the bottom up because deleting a row shifts the ones below it; the rows still to be
  // visited keep their index.
  for (int row = int(::SendMessageW(list, LB_GETCOUNT, 0, 0)) - 1; row >= 0; --row) {
    const int id = RowId(row);
    int state = 0, owner = 0;
    // The assignment happens after the call has written its outputs, so state ends up as the
    // request's result and only owner comes from the container. A result of -1 matches neither
    // state below, so the row stays.
    if (id != own) state = link_request(1, id, 0, 0, &state, &owner);
    // Masters, sliders of another master and the slider itself are no
    // candidates.
    if (id == own || state == master || (state == linked && owner != own))
      ::SendMessageW(list, LB_DELETESTRING, WPARAM(row), 0);
  }
  ::SendMessageW(list, LB_SETSEL, FALSE, -1);
  const int rows = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    const int id = RowId(row);
    for (INT_PTR k = 0; k < props->arrSumGroup.GetSize(); ++k) {
      if (props->arrSumGroup[k] != id) continue;
      ::SendMessageW(list, LB_SETSEL, TRUE, row);
      // The link is sent again on each load, which brings the other slider in line with this
      // record. An id of the group that has no row is skipped but stays in the array.
      Link(id);
      break;
    }
  }
  SetItemText(limit_box, limit_text(props->fSumLimit));
  EnableControls();
}

void CPropControlLink::EnableControls() {
  PROP_CONTROL* props = GetControlProps();
  if (!props) return;
  // A linked slider can only go to its master; the list of sliders and the sum limit are for one
  // that is not linked itself.
  const bool is_linked = props->nSumMode == linked;
  EnableItem(select_master, is_linked);
  EnableItem(1332, !is_linked);
  EnableItem(limit_box, !is_linked);
}

void CPropControlLink::OnSelectionChanged() {
  PROP_CONTROL* props = GetControlProps();
  if (!props) return;
  // The group is rebuilt in list order. With ids 7, 8 and 9 in the list and 7 and 9 selected, it
  // becomes 7, 9; those two are linked and 8 is unlinked.
  props->arrSumGroup.RemoveAll();
  HWND list = List();
  const int rows = int(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    const int id = RowId(row);
    // LB_GETSEL gives a positive value for a selected row, 0 for an unselected one and -1 on
    // error, so an error counts as unselected.
    if (::SendMessageW(list, LB_GETSEL, WPARAM(row), 0) > 0) {
      props->arrSumGroup.Add(id);
      props->nSumMode = master;
      Link(id);
    } else {
      Unlink(id);
    }
  }
  // The control is told, so that its screen is saved with the links.
  ApplyToControl();
}

void CPropControlLink::OnRemoveAll() {
  PROP_CONTROL* props = GetControlProps();
  if (!props) return;
  int answer = IDNO;
  {
    // The message box takes the activation from the sheet, which would otherwise hide. The scope
    // ends with the box, before any link is changed.
    CKeepSheetShown keep;
    answer = ::MessageBoxW(m_hWnd, u"Are you sure you want to remove all links from/to this control?", u"",
                           MB_YESNO | MB_ICONQUESTION);
  }
  if (answer != IDYES) return;
  // An owner means this slider hangs on a master, so the request names that master and this
  // control. Without one, the sliders of its own group are released one by one.
  if (props->nSumOwnerID != 0) {
    link_request(3, props->nSumOwnerID, GetControlId());
  } else {
    for (INT_PTR k = 0; k < props->arrSumGroup.GetSize(); ++k) Unlink(props->arrSumGroup[k]);
    ::SendMessageW(List(), LB_SETSEL, FALSE, -1);
  }
  // Cleared only after the loop above, which reads the ids from this array.
  props->arrSumGroup.RemoveAll();
  props->nSumMode = not_linked;
  props->nSumOwnerID = 0;
  EnableControls();
  ApplyToControl();
}

BOOL CPropControlLink::OnControlCommand(int id, int code, HWND) {
  // With another kind of object selected the page's notifications are still consumed, but nothing
  // is written.
  PROP_CONTROL* props = GetObjectType() == 10 ? GetControlProps() : nullptr;
  if (id == 1332 && code == LBN_SELCHANGE) {
    if (props) OnSelectionChanged();
    return TRUE;
  }
  if (id == limit_box && code == EN_CHANGE) {
    if (!props) return TRUE;
    // Text that is no number keeps the limit as it was.
    const std::string text = ItemText(limit_box).ToUtf8();
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // strtof leaves end at the start when it could convert nothing, as with an empty box. A
    // leading number is enough: "12abc" gives 12.
    if (end == text.c_str()) return TRUE;
    props->fSumLimit = value;
    ApplyToControl();
    return TRUE;
  }
  if (id == remove_all && code == BN_CLICKED) {
    if (props) OnRemoveAll();
    return TRUE;
  }
  if (id == select_master && code == BN_CLICKED) {
    if (!props) return TRUE;
    if (props->nSumOwnerID != 0) link_request(4, props->nSumOwnerID);
    EnableControls();
    return TRUE;
  }
  return FALSE;
}
