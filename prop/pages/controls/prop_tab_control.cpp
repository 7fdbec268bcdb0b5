/*
 * Edits a tab control on three pages that share one PROP_TABCONTROL record. The first manages the
 * list of tabs: it changes its own list box and uses Send to give the control an operation and a
 * tab number, and the control does the matching work on its tabs. The second sets layout, colours,
 * height and the tab shown first, and the third the message and fill of the disabled state; these
 * two write the record and then call ApplyToControl. m_nSelected is the first page's current row,
 * counted from 0, while tab numbers sent to the control count from 1.
 */
#include "prop/pages/controls/prop_tab_control.h"

#include "common/tab_control_record.h"
#include "platform/win32/controls.h"
#include "platform/win32/message_box.h"
#include "platform/win32/metrics.h"
#include "platform/win32/updown.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/page_services.h"
#include "prop/widgets/list_box_edit.h"

namespace {

PROP_TABCONTROL* tab_record() { return GetTypedProps<PROP_TABCONTROL>(16); }

constexpr int use_string_table = 1499, refresh_button = 1191;

COLORREF* colour_field(PROP_TABCONTROL* r, int index) {
  // The order here must match colour_ids: index 0 pairs clrBackSelected with picker 1454, index 6
  // pairs clrTextDisabled with picker 1028. The index has to lie in 0 to 6.
  COLORREF* fields[7] = {&r->clrBackSelected, &r->clrBack,         &r->clrTextSelected, &r->clrText,
                         &r->clrNonTabArea,   &r->clrBackDisabled, &r->clrTextDisabled};
  return fields[index];
}

COLORREF picked(WPARAM wparam) {
  // A value above 0xFFFFFF is no plain RGB colour, so the button face colour is used in its place.
  const COLORREF colour = COLORREF(wparam);
  return colour > 0xFFFFFF ? ::GetSysColor(COLOR_BTNFACE) : colour;
}

}  // namespace

// ---- Tabs -----------------------------------------------------------------------

void CPropTabControl::Send(int operation, int tab_number) {
  // Both numbers travel in one LPARAM, the operation in the low word and the tab in the high word:
  // insert (100) for tab 3 gives 0x00030064.
  ApplyToControl(LPARAM(DWORD(operation & 0xFFFF) | (DWORD(tab_number & 0xFFFF) << 16)));
}

void CPropTabControl::LoadFromRecord() {
  PROP_TABCONTROL* record = tab_record();
  PROP_CONTROL* props = GetControlProps();
  if (!m_hWnd) return;
  ::SendMessageW(List(), LB_RESETCONTENT, 0, 0);
  // Emptying the list box drops its selection, so the row is forgotten too, even when there is no
  // record to load.
  m_nSelected = -1;
  if (!record || !props) return;
  for (INT_PTR i = 0; i < record->arrTabNames.GetSize(); ++i)
    ::SendMessageW(List(), LB_ADDSTRING, 0, LPARAM(record->arrTabNames[i].GetString()));
  SetCheck(use_string_table, props->bStringTable_other);
}

// A list box has no message to change an item's text, so the row is deleted and inserted again.
// That loses the selection, which the caller has to set again.
void CPropTabControl::SetRow(int row, const CString& text) {
  ::SendMessageW(List(), LB_DELETESTRING, WPARAM(row), 0);
  ::SendMessageW(List(), LB_INSERTSTRING, WPARAM(row), LPARAM(text.GetString()));
}

void CPropTabControl::OnAdd() {
  // The new tab goes in front of the selected one, or first when nothing is selected: with row 2
  // selected it takes row 2 and is sent as tab 3.
  const int position = m_nSelected >= 0 ? m_nSelected : 0;
  ::SendMessageW(List(), LB_INSERTSTRING, WPARAM(position), LPARAM(u"New Tab"));
  ::SendMessageW(List(), LB_SETCURSEL, WPARAM(position), 0);
  m_nSelected = position;
  ApplyToControl();
  // Sent before the name is edited, because OnCommand drops a committed name whose row has no
  // entry in arrTabNames.
  Send(insert, position + 1);
  // The new tab's name is typed at once.
  EditName(position);
}

void CPropTabControl::OnDelete() {
  const int count = int(::SendMessageW(List(), LB_GETCOUNT, 0, 0));
  CKeepSheetShown keep;
  if (count == 1) {
    ::MessageBoxW(m_hWnd, u"Must have at least one tab", u"", MB_OK);
    return;
  }
  if (m_nSelected < 0 || m_nSelected >= count) return;
  if (::MessageBoxW(m_hWnd, u"Are you sure you want to delete this tab?", u"", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Kept in a local because m_nSelected changes below; the selection goes to the row above, or
  // stays at 0 for the first row.
  const int row = m_nSelected;
  Send(remove, row + 1);
  ::SendMessageW(List(), LB_DELETESTRING, WPARAM(row), 0);
  m_nSelected = row > 0 ? row - 1 : 0;
  ::SendMessageW(List(), LB_SETCURSEL, WPARAM(m_nSelected), 0);
  ApplyToControl();
}

void CPropTabControl::OnMove(int step) {
  const int count = int(::SendMessageW(List(), LB_GETCOUNT, 0, 0));
  const int row = m_nSelected;
  const int to = row + step;
  if (row < 0 || row >= count || to < 0 || to >= count) return;
  // The text is read before the row is deleted, as it is inserted again at the new place. With
  // rows A, B, C, moving A down deletes it, leaving B, C, and inserting at 1 gives B, A, C.
  const int length = int(::SendMessageW(List(), LB_GETTEXTLEN, WPARAM(row), 0));
  CString text;
  ::SendMessageW(List(), LB_GETTEXT, WPARAM(row), LPARAM(text.GetBuffer(length + 1)));
  text.ReleaseBuffer();
  ::SendMessageW(List(), LB_DELETESTRING, WPARAM(row), 0);
  ::SendMessageW(List(), LB_INSERTSTRING, WPARAM(to), LPARAM(text.GetString()));
  ::SendMessageW(List(), LB_SETCURSEL, WPARAM(to), 0);
  m_nSelected = to;
  // The number sent is the place the tab moves to: row 2 moved up sends move_up with tab 2.
  Send(step < 0 ? move_up : move_down, to + 1);
  ApplyToControl();
}

BOOL CPropTabControl::OnCommand(WPARAM wparam, LPARAM lparam) {
  // The name edited in place.
  if (wparam == LBE_COMMITTED && lparam) {
    PROP_TABCONTROL* record = tab_record();
    const int row = m_nSelected;
    if (!record || row < 0 || row >= record->arrTabNames.GetSize()) return TRUE;
    const CString name = reinterpret_cast<const COMMAND*>(lparam)->strCmd;
    SetRow(row, name);
    ::SendMessageW(List(), LB_SETCURSEL, WPARAM(row), 0);
    // The record gets the name before rename is sent, so the new name is already there when the
    // control carries out the operation.
    record->arrTabNames[row] = name;
    ApplyToControl();
    Send(rename, row + 1);
    return TRUE;
  }
  return CBaseTabControl::OnCommand(wparam, lparam);
}

BOOL CPropTabControl::OnControlCommand(int id, int code, HWND control) {
  PROP_TABCONTROL* record = tab_record();
  // A quick second press can arrive as BN_DOUBLECLICKED; taking it as a click lets fast presses on
  // add, delete and move count one by one.
  if (code == BN_DOUBLECLICKED && id >= 1186 && id <= 1189) code = BN_CLICKED;
  if (code == BN_CLICKED) {
    if ((id >= 1186 && id <= 1189) || id == use_string_table || id == refresh_button) {
      if (!record) return TRUE;
      switch (id) {
        case 1187: OnAdd(); break;
        case 1186: OnDelete(); break;
        case 1188: OnMove(-1); break;
        case 1189: OnMove(1); break;
        case use_string_table:
          if (PROP_CONTROL* props = GetControlProps()) props->bStringTable_other = IsChecked(use_string_table);
          Send(string_table, 0);
          break;
        // Refresh is the one id left. With no row selected m_nSelected is -1 and tab 0 is sent.
        default: Send(refresh, m_nSelected + 1); break;
      }
      return TRUE;
    }
  }
  // Without a record a double click on a row stops here and does not reach the base class.
  if (id == 1266 && code == LBN_DBLCLK && !record) return TRUE;
  return CBaseTabControl::OnControlCommand(id, code, control);
}

// ---- Advanced -------------------------------------------------------------------

namespace {
constexpr int alignment_list = 1444, height_box = 1400, height_spin = 1456, startup_list = 1557, default_colours = 1455;
// The tab heights the page takes: the file keeps none below 10 pixels.
constexpr int lowest_tab = 10, highest_tab = 100;
constexpr int layout_boxes[4] = {1267, 1268, 1269, 1270};
}  // namespace

BOOL CPropTabAdvanced::OnInitDialog() {
  CBasePage::OnInitDialog();
  // A picker missing from the dialog is left unattached, which is why later uses test GetSafeHwnd.
  for (int i = 0; i < 7; ++i)
    if (HWND picker = ::GetDlgItem(m_hWnd, colour_ids[i])) m_pickers[i].SubclassWindow(picker);
  for (const char16_t* a : {u"Top", u"Bottom", u"Left", u"Right"}) ComboAdd(m_hWnd, alignment_list, a);
  if (HWND spin = ::GetDlgItem(m_hWnd, height_spin)) {
    ::SendMessageW(spin, UDM_SETBUDDY, WPARAM(::GetDlgItem(m_hWnd, height_box)), 0);
    ::SendMessageW(spin, UDM_SETRANGE32, lowest_tab, highest_tab);
  }
  return TRUE;
}

void CPropTabAdvanced::LoadFromRecord() {
  PROP_TABCONTROL* record = tab_record();
  if (!m_hWnd || !record || !GetControlProps()) return;
  SetCheck(1267, record->bFixedWidthTabs);
  SetCheck(1268, record->bFourButtons);
  SetCheck(1269, record->bAutoHideButtons);
  SetCheck(1270, record->bButtonsAfter);
  ComboSelect(m_hWnd, alignment_list, record->nAlignment);
  SetCheck(default_colours, record->bDefaultTabColours);
  for (int i = 0; i < 7; ++i)
    if (m_pickers[i].GetSafeHwnd()) m_pickers[i].SetColour(*colour_field(record, i));
  SetItemInt(height_box, record->nTabHeight);
  if (HWND spin = ::GetDlgItem(m_hWnd, height_spin)) ::SendMessageW(spin, UDM_SETPOS32, 0, record->nTabHeight);
  ::SendMessageW(::GetDlgItem(m_hWnd, startup_list), CB_RESETCONTENT, 0, 0);
  // The entries read from 1 while the list counts from 0, so nStartupTab 0 selects "1".
  for (INT_PTR i = 1; i <= record->arrPages.GetSize(); ++i) {
    CString number;
    number.Format(u"%d", int(i));
    ComboAdd(m_hWnd, startup_list, number);
  }
  ComboSelect(m_hWnd, startup_list, record->nStartupTab);
  ApplyEnabling();
}

void CPropTabAdvanced::ApplyEnabling() {
  const BOOL own = !IsChecked(default_colours);
  for (int id : colour_ids) EnableItem(id, own);
}

BOOL CPropTabAdvanced::OnControlCommand(int id, int code, HWND) {
  PROP_TABCONTROL* record = tab_record();
  const bool layout = id == 1267 || id == 1268 || id == 1269 || id == 1270 || id == default_colours;
  if (layout && code == BN_CLICKED) {
    if (!record) return TRUE;
    // One click on any of the five boxes stores all five, so the record matches the dialog as a
    // whole.
    record->bFixedWidthTabs = IsChecked(1267);
    record->bFourButtons = IsChecked(1268);
    record->bAutoHideButtons = IsChecked(1269);
    record->bButtonsAfter = IsChecked(1270);
    record->bDefaultTabColours = IsChecked(default_colours);
    ApplyToControl();
    ApplyEnabling();
    return TRUE;
  }
  if (id == height_box && code == EN_CHANGE) {
    // Typed digit by digit the height passes through smaller numbers
    // ("2" on the way to "25"): only one in range is taken, and leaving the
    // box puts the height taken back.
    const int height = ItemInt(height_box);
    if (record && height >= lowest_tab && height <= highest_tab && height != record->nTabHeight) {
      record->nTabHeight = height;
      ApplyToControl();
    }
    return TRUE;
  }
  if (id == height_box && code == EN_KILLFOCUS) {
    // Leaving the box with 5 in it while the record holds 25 writes 25 back; the count marks the
    // resulting EN_CHANGE as the page's own.
    if (record && ItemInt(height_box) != record->nTabHeight) {
      ++m_nLoading;
      SetItemInt(height_box, record->nTabHeight);
      --m_nLoading;
    }
    return TRUE;
  }
  if ((id == alignment_list || id == startup_list) && code == CBN_SELCHANGE) {
    if (!record) return TRUE;
    const int at = ComboSelection(m_hWnd, id);
    if (at < 0) return TRUE;
    (id == alignment_list ? record->nAlignment : record->nStartupTab) = at;
    ApplyToControl();
    return TRUE;
  }
  return FALSE;
}

LRESULT CPropTabAdvanced::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
    case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
    case WM_PICKER_CHOSEN:
      if (!Loading())
        if (PROP_TABCONTROL* record = tab_record()) {
          // lparam is the id of the picker that reports. That picker's field takes the colour from
          // wparam, and the others are written again from what their pickers hold.
          for (int i = 0; i < 7; ++i)
            if (m_pickers[i].GetSafeHwnd())
              *colour_field(record, i) =
                  colour_ids[i] == int(lparam) ? picked(wparam) : m_pickers[i].GetColour();
          ApplyToControl();
        }
      return 0;
    default: break;
  }
  return CBasePage::WindowProc(message, wparam, lparam);
}

// ---- Disabled -------------------------------------------------------------------

namespace {
constexpr int message_box_id = 1548, message_table = 1550, disabled_picker = 1542, default_fill = 1551;
}  // namespace

BOOL CPropTabAdvanced02::OnInitDialog() {
  CBasePage::OnInitDialog();
  if (HWND picker = ::GetDlgItem(m_hWnd, disabled_picker)) m_picker.SubclassWindow(picker);
  return TRUE;
}

void CPropTabAdvanced02::LoadFromRecord() {
  PROP_TABCONTROL* record = tab_record();
  PROP_CONTROL* props = GetControlProps();
  if (!m_hWnd || !record || !props) return;
  SetItemText(message_box_id, record->strDisabledMessage);
  // The same flag as on the Tabs page, so a change on either page counts for both.
  SetCheck(message_table, props->bStringTable_other);
  if (m_picker.GetSafeHwnd()) m_picker.SetColour(record->clrDisabledFill);
  SetCheck(default_fill, record->bDefaultDisabledFill);
  EnableItem(disabled_picker, !record->bDefaultDisabledFill);
}

BOOL CPropTabAdvanced02::OnControlCommand(int id, int code, HWND) {
  PROP_TABCONTROL* record = tab_record();
  PROP_CONTROL* props = GetControlProps();
  if (id == message_box_id && code == EN_CHANGE) {
    if (!record) return TRUE;
    record->strDisabledMessage = ItemText(message_box_id);
    ApplyToControl();
    return TRUE;
  }
  if (code != BN_CLICKED || (id != message_table && id != default_fill)) return FALSE;
  if (!record || !props) return TRUE;
  if (id == message_table) {
    props->bStringTable_other = IsChecked(message_table);
  } else {
    record->bDefaultDisabledFill = IsChecked(default_fill);
    EnableItem(disabled_picker, !record->bDefaultDisabledFill);
  }
  ApplyToControl();
  return TRUE;
}

LRESULT CPropTabAdvanced02::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
    case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
    case WM_PICKER_CHOSEN:
      // A colour reported while the page is loading is answered but not stored.
      if (!Loading())
        if (PROP_TABCONTROL* record = tab_record()) {
          record->clrDisabledFill = picked(wparam);
          ApplyToControl();
        }
      return 0;
    default: break;
  }
  return CBasePage::WindowProc(message, wparam, lparam);
}
