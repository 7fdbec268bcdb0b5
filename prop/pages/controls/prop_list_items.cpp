/*
 * Edits the items of a combo box or list box record through a dialog page, and the combo box's
 * look without a valid choice on a second page. The window's rows, arrItems and arrFonts run in
 * parallel, so one index, m_nSelected, names an item in all three. Loading fills the window from
 * the record and then selects the first row. User actions come in through OnControlCommand, change
 * the record, bring the window into line and in most cases end with ApplyToControl. A change to
 * the rows must finish with SelectItem, which renews the selected index and the font pointer taken
 * from the record.
 */
#include "prop/pages/controls/prop_list_items.h"

#include <cstdlib>

#include "common/value_control_records.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message_box.h"
#include "platform/win32/metrics.h"
#include "prop/app/prop_app.h"
#include "prop/commands/basic_command_dlgs.h"
#include "prop/pages/controls/parameter_binding.h"
#include "prop/pages/controls/parameter_dlgs.h"
#include "prop/pages/page_services.h"
#include "prop/widgets/list_box_edit.h"

namespace {

constexpr int string_table = 1225, read_only = 1031, change_colour = 1323, colour_more = 1284;
constexpr int select_view = 1039, view_more = 1281, select_subscript = 1044, subscript_more = 1283;
constexpr int value_caption = 1282, value_box = 1037, select_save_list = 1049, save_list_more = 1286;
constexpr int list_buttons[] = {1187, 1186, 1188, 1189};

// %g gives at most six significant digits and drops trailing zeros: 2.50 becomes "2.5", and
// 1234567 becomes "1.23457e+06".
CString number_text(float v) {
  CString t;
  t.Format(u"%g", double(v));
  return t;
}

// The number a box holds; false when it holds none.
bool read_number(const CString& text, float* value) {
  // The whole text must be a number, apart from spaces after it: "12 " gives 12, while "12x" and
  // an empty box fail. On failure *value is left as it was.
  const std::string narrow = text.ToUtf8();
  char* end = nullptr;
  const float v = std::strtof(narrow.c_str(), &end);
  if (end == narrow.c_str()) return false;
  while (*end == ' ') ++end;
  if (*end) return false;
  *value = v;
  return true;
}

}  // namespace

// Both control types keep the same record struct, so m_nType is all that separates them here. The
// callers test the result for null before using it.
PROP_DROPLIST* CPropListItems::Record() { return GetTypedProps<PROP_DROPLIST>(m_nType); }

BOOL CPropListItems::OnInitDialog() {
  CBaseListPage::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, item_list);
  // Rows are made 9 pixels taller than the list box reports. EditName lays its box over a row less
  // 2 pixels on each side, so a 16 pixel row becomes 25 and leaves 21 for the box.
  const LRESULT height = ::SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  ::SendMessageW(list, LB_SETITEMHEIGHT, 0, height + 9);
  ::CheckDlgButton(m_hWnd, CParameterBinding::simulation_id, BST_CHECKED);
  if (PROP_DROPLIST* record = Record()) EnableItem(change_colour, record->bReadOnly);
  return TRUE;
}

// bReadOnly decides what the combo offers, variables or parameters, so this must run again
// whenever that flag is switched by its check box.
void CPropListItems::FillParameters(PROP_DROPLIST* record) {
  CComboBox* combo = Combo(CParameterBinding::combo_id);
  if (!combo) return;
  // The list is refilled under the name shown: emptying the list empties
  // the box, which would show no parameter while the control keeps one.
  const CString shown = ItemText(CParameterBinding::combo_id);
  if (record->bReadOnly) {
    FillVariableCombo(this, combo, 0);
  } else {
    FillParameterCombo(this, combo, 0);
  }
  // The count is raised around the write so that the text put back counts as loading and not as
  // the user's typing. It must be lowered again on the same path.
  ++m_nLoading;
  SetItemText(CParameterBinding::combo_id, shown);
  --m_nLoading;
}

// The order matters. The mode rule runs before SelectItem, because UpdateItemControls then narrows
// the colour controls to what the selected item allows. The view's id is written after SelectItem,
// which has just put the item's value in the same box.
void CPropListItems::LoadFromRecord() {
  PROP_DROPLIST* record = Record();
  if (!m_hWnd || !record) return;
  HWND list = ::GetDlgItem(m_hWnd, item_list);
  ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
  m_nSelected = -1;
  // This pointer is borrowed from arrFonts and may belong to another record's item by now, so it
  // is dropped before the list is built again.
  m_pSelectedFont = nullptr;
  if (IsCombo()) SetCheck(read_only, record->bReadOnly);
  if (!IsCombo()) SetCheck(select_save_list, record->bSelectToolVar);
  SetCheck(select_view, record->bSelectView);
  SetCheck(select_subscript, record->bSelectSubscript);
  ApplyModeRule();
  for (INT_PTR i = 0; i < record->GetCount(); ++i)
    ::SendMessageW(list, LB_ADDSTRING, 0, LPARAM(record->arrItems[i]->strName.GetString()));
  // With no items nothing is selected: m_nSelected stays -1, and the handlers for items do
  // nothing.
  if (record->GetCount() > 0) SelectItem(0);
  // In view mode the box holds the view's id, not the item's value: the
  // item's would be shown, and stored over the item when the box is left.
  if (record->bSelectView) ShowValue(float(record->nModelViewId));
  FillParameters(record);
  SetCheck(string_table, GetControlProps() ? GetControlProps()->bStringTable_other : 0);
  CParameterBinding::Load(this, record->strParameter);
}

void CPropListItems::ShowValue(float value) { SetItemText(value_box, number_text(value)); }

// Makes a row current in the window, the value box and the colour controls. An index outside the
// record, such as the -1 that OnDelete passes for an emptied list, is still kept in m_nSelected,
// so the other methods check the range themselves before they use it.
void CPropListItems::SelectItem(int index) {
  PROP_DROPLIST* record = Record();
  m_nSelected = index;
  ::SendMessageW(::GetDlgItem(m_hWnd, item_list), LB_SETCURSEL, WPARAM(index), 0);
  if (!record || index < 0 || index >= record->GetCount()) {
    m_pSelectedFont = nullptr;
    return;
  }
  ShowValue(record->arrItems[index]->fValue);
  // arrFonts may be shorter than arrItems. An item without a font gets a null pointer, which shows
  // as unchecked and keeps the colour button disabled.
  m_pSelectedFont = index < record->arrFonts.GetSize() ? record->arrFonts[index] : nullptr;
  SetCheck(change_colour, m_pSelectedFont && !m_pSelectedFont->bDefaultFont);
  UpdateItemControls();
}

// Item colours can be changed only while the control is read only, and the button for choosing
// them also needs an item whose own look is switched on.
void CPropListItems::UpdateItemControls() {
  PROP_DROPLIST* record = Record();
  if (!record || m_nSelected < 0) return;
  EnableItem(change_colour, record->bReadOnly);
  EnableItem(colour_more, record->bReadOnly && m_pSelectedFont && !m_pSelectedFont->bDefaultFont);
}

// Enables the controls for one of four modes. The flags are tested in a fixed order, view,
// subscript, then save list, so if two are set the earlier one wins. In each special mode its own
// check box stays enabled, or the user could not leave the mode again.
void CPropListItems::ApplyModeRule() {
  PROP_DROPLIST* record = Record();
  if (!record) return;
  auto set = [&](std::initializer_list<int> ids, BOOL on) {
    for (int id : ids) EnableItem(id, on);
  };
  // The read-only box is touched only for the combo box, the two radio buttons and the save list
  // controls only for the list box.
  const bool combo = IsCombo();
  const int radios[] = {CParameterBinding::simulation_id, CParameterBinding::game_id};
  auto list_part = [&](BOOL on) {
    EnableItem(item_list, on);
    for (int id : list_buttons) EnableItem(id, on);
    EnableItem(CParameterBinding::combo_id, on);
  };
  // The value box stays enabled here although the items are not, because in this mode it edits the
  // view's id.
  if (record->bSelectView) {
    SetItemText(value_caption, u"View ID:");
    list_part(FALSE);
    set({select_subscript, subscript_more}, FALSE);
    set({view_more, value_box, select_view}, TRUE);
    if (combo) EnableItem(read_only, FALSE);
    if (!combo) set({radios[0], radios[1], select_save_list, save_list_more}, FALSE);
  } else if (record->bSelectSubscript) {
    SetItemText(value_caption, u"Subscript Range:");
    list_part(FALSE);
    set({select_view, view_more, string_table, colour_more, value_box}, FALSE);
    set({subscript_more, select_subscript}, TRUE);
    if (combo) EnableItem(read_only, FALSE);
    if (!combo) set({radios[0], radios[1], select_save_list, save_list_more}, FALSE);
  } else if (!combo && record->bSelectToolVar) {
    SetItemText(value_caption, u"Save list:");
    list_part(FALSE);
    set({view_more, subscript_more, select_view, string_table, colour_more, value_box, select_subscript, radios[0],
         radios[1]},
        FALSE);
    set({select_save_list, save_list_more}, TRUE);
  } else {
    SetItemText(value_caption, u"Value:");
    list_part(TRUE);
    set({select_view, select_subscript, string_table, colour_more, value_box}, TRUE);
    set({view_more, subscript_more}, FALSE);
    if (combo) EnableItem(read_only, TRUE);
    if (!combo) set({radios[0], radios[1], select_save_list, save_list_more}, TRUE);
  }
}

// Stores the typed number when the focus leaves the box. The view mode is tested first, since the
// box then holds a view's id and must not reach the selected item. Text that is not a number
// changes nothing.
void CPropListItems::OnValueLeft() {
  PROP_DROPLIST* record = Record();
  if (!record) return;
  float value = 0;
  if (!read_number(ItemText(value_box), &value)) return;
  if (record->bSelectView) {
    // The id is a whole number, so a fraction is cut off: "3.7" stores 3.
    record->nModelViewId = int(value);
  } else if (m_nSelected >= 0 && record->GetCount() > 0) {
    if (m_nSelected >= record->GetCount()) {
      // The record changed under the page (another control's edit).
      if (IsCombo()) {
        CKeepSheetShown keep;
        ::MessageBoxW(m_hWnd, u"Error. Please re-select the control you were editing.", u"", MB_OK);
      }
      return;
    }
    record->arrItems[m_nSelected]->fValue = value;
  } else {
    return;
  }
  ApplyToControl();
}

// Puts a new item with value 0 at the top of the list and selects it, which moves the existing
// rows down by one.
void CPropListItems::OnNew() {
  PROP_DROPLIST* record = Record();
  if (!record) return;
  auto* item = new UDPARAM;
  item->fValue = 0;
  item->strName = PropString(61003);
  auto* font = new PROP_FONT;
  // A new item starts with the control's own font and text colour.
  PROP_FILL* looks = GetControlAppearance();
  if (looks && looks[0].pFont) {
    font->colour = looks[0].pFont->colour;
    font->lf = looks[0].pFont->lf;
  }
  // The look is copied but still marked as default, so the item's colour check box starts clear
  // until the user switches it on.
  font->bDefaultFont = 1;
  // Item and font go in at the same index. Inserting only one of them would give the later items
  // their neighbour's look.
  record->arrItems.InsertAt(0, item);
  record->arrFonts.InsertAt(0, font);
  ::SendMessageW(::GetDlgItem(m_hWnd, item_list), LB_INSERTSTRING, 0, LPARAM(item->strName.GetString()));
  SelectItem(0);
  ApplyToControl();
}

void CPropListItems::OnDelete() {
  PROP_DROPLIST* record = Record();
  if (!record || m_nSelected < 0 || m_nSelected >= record->GetCount()) return;
  // The row is kept in a local because SelectItem overwrites m_nSelected.
  const int row = m_nSelected;
  record->RemoveItem(row);
  ::SendMessageW(::GetDlgItem(m_hWnd, item_list), LB_DELETESTRING, WPARAM(row), 0);
  const int left = int(record->GetCount());
  // The row above becomes current: deleting row 2 selects row 1, deleting row 0 selects the new
  // row 0, and deleting the last item left selects -1. The call also replaces m_pSelectedFont,
  // which was still set for the removed row.
  SelectItem(row > 0 ? row - 1 : (left > 0 ? 0 : -1));
  ApplyToControl();
}

// Moves the selected item one place up (-1) or down (1), going round at the ends.
void CPropListItems::OnMove(int step) {
  PROP_DROPLIST* record = Record();
  const int count = record ? int(record->GetCount()) : 0;
  if (!record || m_nSelected < 0 || m_nSelected >= count) return;
  if (step > 0 && count < 2) return;
  const int from = m_nSelected;
  // Adding count keeps the sum from going negative. With three items, moving row 0 up gives (0 - 1
  // + 3) % 3 = 2, and moving row 2 down gives (2 + 1 + 3) % 3 = 0.
  const int to = (from + step + count) % count;
  // The item's look moves with it.
  record->MoveItem(from, to);
  // The window repeats the record's move by taking the row out and putting it in at its final
  // index. For 0 to 2 of three rows, two are left after the delete, and index 2 appends. The name
  // is read at `to` because the record has already moved.
  HWND list = ::GetDlgItem(m_hWnd, item_list);
  ::SendMessageW(list, LB_DELETESTRING, WPARAM(from), 0);
  ::SendMessageW(list, LB_INSERTSTRING, WPARAM(to), LPARAM(record->arrItems[to]->strName.GetString()));
  SelectItem(to);
  ApplyToControl();
}

// Opens an edit box over the selected row. It returns while the user is still typing; the finished
// name arrives later in OnCommand.
void CPropListItems::EditName() {
  PROP_DROPLIST* record = Record();
  HWND list = ::GetDlgItem(m_hWnd, item_list);
  const int row = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
  if (!record || row < 0 || row >= record->GetCount()) return;
  // NameEdited stores the name by m_nSelected, so that index must match the row being edited.
  m_nSelected = row;
  // The rectangle is in the list's client coordinates, which fits because the edit box is created
  // as the list's child.
  RECT r{};
  ::SendMessageW(list, LB_GETITEMRECT, WPARAM(row), LPARAM(&r));
  ::InflateRect(&r, -2, -2);
  COMMAND name;
  name.Type = -1;
  auto* edit = new CListBoxEdit(name, this, 0);
  if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, r, CWnd::FromHandle(list), 1)) return;
  edit->SetWindowText(record->arrItems[row]->strName);
  edit->SetFocus();
  edit->SetLimitText(256);
}

void CPropListItems::NameEdited(const CString& name) {
  PROP_DROPLIST* record = Record();
  if (!record || m_nSelected < 0 || m_nSelected >= record->GetCount()) return;
  record->arrItems[m_nSelected]->strName = name;
  // A list box has no message to change a row's text, so the row is deleted and inserted again.
  // That loses the selection, which is why it is set once more. LB_SETCURSEL sends no
  // LBN_SELCHANGE, so SelectItem does not run.
  HWND list = ::GetDlgItem(m_hWnd, item_list);
  ::SendMessageW(list, LB_DELETESTRING, WPARAM(m_nSelected), 0);
  ::SendMessageW(list, LB_INSERTSTRING, WPARAM(m_nSelected), LPARAM(name.GetString()));
  ::SendMessageW(list, LB_SETCURSEL, WPARAM(m_nSelected), 0);
  ApplyToControl();
}

// The committed name comes as a private command whose lparam points to a COMMAND. It is taken out
// before the base class can read wparam as a control id and a notification code.
BOOL CPropListItems::OnCommand(WPARAM wparam, LPARAM lparam) {
  if (wparam == LBE_COMMITTED && lparam) {
    NameEdited(reinterpret_cast<const COMMAND*>(lparam)->strCmd);
    return TRUE;
  }
  return CBaseListPage::OnCommand(wparam, lparam);
}

// The parameter controls get the first look at a notification, then the list and the value box,
// then the buttons. TRUE means handled, even where a null record left nothing to do.
BOOL CPropListItems::OnControlCommand(int id, int code, HWND) {
  PROP_DROPLIST* record = Record();
  if (const int stored = CParameterBinding::OnCommand(this, id, code, record ? &record->strParameter : nullptr,
                                                     record ? &record->strGameParameter : nullptr)) {
    // Typing is stored as it comes; a choice is applied at once.
    if (stored == 2 && code == CBN_SELCHANGE) ApplyToControl();
    return TRUE;
  }
  if (id == item_list && code == LBN_SELCHANGE) {
    if (record) SelectItem(int(::SendMessageW(::GetDlgItem(m_hWnd, item_list), LB_GETCURSEL, 0, 0)));
    return TRUE;
  }
  if (id == item_list && code == LBN_DBLCLK) {
    EditName();
    return TRUE;
  }
  if (id == value_box && code == EN_KILLFOCUS) {
    OnValueLeft();
    return TRUE;
  }
  // The second of two quick clicks can arrive as a double click. Counting it as a click lets fast
  // pressing of the four list buttons act each time.
  if (code == BN_DOUBLECLICKED && id >= 1186 && id <= 1189) code = BN_CLICKED;
  if (code != BN_CLICKED) return FALSE;
  if (!record) return TRUE;
  PROP_CONTROL* props = GetControlProps();
  switch (id) {
    case 1187: OnNew(); return TRUE;
    case 1186: OnDelete(); return TRUE;
    case 1188: OnMove(-1); return TRUE;
    case 1189: OnMove(1); return TRUE;
    case change_colour:
      if (m_pSelectedFont && m_nSelected >= 0 && m_nSelected < record->GetCount()) {
        // The check box means "own look" and the field means "default look", so the value is
        // inverted.
        m_pSelectedFont->bDefaultFont = IsChecked(change_colour) ? 0 : 1;
        UpdateItemControls();
      }
      return TRUE;
    case colour_more:
      if (m_pSelectedFont && m_nSelected >= 0 && m_nSelected < record->GetCount())
        ChooseFontAndColour(this, &m_pSelectedFont->lf, &m_pSelectedFont->colour);
      return TRUE;
    case read_only:
      if (!IsCombo()) return TRUE;
      record->bReadOnly = IsChecked(read_only);
      FillParameters(record);
      ApplyToControl();
      UpdateItemControls();
      return TRUE;
    case string_table:
      if (props) props->bStringTable_other = IsChecked(string_table);
      ApplyToControl();
      return TRUE;
    case select_view:
    case select_subscript: {
      int& flag = id == select_view ? record->bSelectView : record->bSelectSubscript;
      flag = IsChecked(id);
      // Offering views or subscripts rules out read only for the combo box. The flag is cleared
      // here because ApplyModeRule then disables its check box.
      if (flag && IsCombo()) {
        record->bReadOnly = 0;
        SetCheck(read_only, 0);
      }
      if (id == select_view) {
        // The box switches between the view's id and the selected item's value.
        if (flag) {
          ShowValue(float(record->nModelViewId));
        } else if (m_nSelected >= 0 && m_nSelected < record->GetCount()) {
          ShowValue(record->arrItems[m_nSelected]->fValue);
        }
      }
      ApplyModeRule();
      ApplyToControl();
      return TRUE;
    }
    case select_save_list:
      if (IsCombo()) return TRUE;
      record->bSelectToolVar = IsChecked(select_save_list);
      ApplyModeRule();
      ApplyToControl();
      return TRUE;
    case view_more: {
      // The dialog works on a copy, so the record keeps its id unless a choice is accepted.
      int view = record->nModelViewId;
      CKeepSheetShown keep;
      if (ChooseControlId(3, this, &view)) {
        record->nModelViewId = view;
        SetItemInt(value_box, view);
      }
      return TRUE;
    }
    case subscript_more: {
      {
        // The inner block ends the keep-shown guard and the dialog before the control is updated.
        CKeepSheetShown keep;
        CParameterDlg dialog(172, this, 14, record->strSubscript, record->bAllCombinations);
        if (dialog.DoModal() == IDOK) {
          record->strSubscript = dialog.m_strName;
          record->bAllCombinations = dialog.m_bSubscripts;
        }
      }
      ApplyModeRule();
      ApplyToControl();
      return TRUE;
    }
    default: return FALSE;
  }
}

// ---- the combo box's Advanced page --------------------------------------------------

namespace {
constexpr int adv_string_table = 1518, no_selection_text = 1519, override_look = 1538, default_font = 1540;
constexpr int font_name = 1006, font_size = 1008, swatch = 1010, font_button = 1011, fill_picker = 1014;
constexpr int default_fill = 1012;
}  // namespace

// The page owns the swatch brush it made last, so it is deleted here.
CPropDropList2::~CPropDropList2() {
  if (m_swatch) ::DeleteObject(m_swatch);
}

BOOL CPropDropList2::OnInitDialog() {
  CBasePage::OnInitDialog();
  // After this the picker's messages pass through m_picker. LoadFromRecord tests its handle, since
  // the template may have no such control.
  if (HWND picker = ::GetDlgItem(m_hWnd, fill_picker)) m_picker.SubclassWindow(picker);
  return TRUE;
}

void CPropDropList2::LoadFromRecord() {
  auto* record = GetTypedProps<PROP_DROPLIST>(4);
  PROP_CONTROL* props = GetControlProps();
  if (!m_hWnd || !record || !props) return;
  SetCheck(adv_string_table, props->bStringTable_other);
  SetItemText(no_selection_text, record->strNoSelectionText);
  SetCheck(override_look, record->bOverrideAppearance);
  SetItemText(font_name, CString(record->fontNoSelection.lf.lfFaceName));
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  // lfHeight is negative for a character height in pixels, hence the minus sign; 0.5 rounds to the
  // nearest point. At 96 dpi, -13 gives 13 * 72 / 96 + 0.5 = 10.25, shown as 10. Without a usable
  // dpi, 96 is assumed.
  SetItemInt(font_size, int(-double(record->fontNoSelection.lf.lfHeight) * 72.0 / (dpi > 0 ? dpi : 96) + 0.5));
  SetCheck(default_fill, record->bDefaultFillColour);
  if (m_picker.GetSafeHwnd()) m_picker.SetColour(record->clrNoSelectionFill);
  SetCheck(default_font, record->fontNoSelection.bDefaultFont);
  UpdateEnabling();
  if (HWND s = ::GetDlgItem(m_hWnd, swatch)) ::InvalidateRect(s, nullptr, TRUE);
}

// The look settings depend on each other: the fill and font choices need the override, and the
// font controls and the colour picker also need their own "default" box clear.
void CPropDropList2::UpdateEnabling() {
  const BOOL own_look = IsChecked(override_look);
  const BOOL own_font = own_look && !IsChecked(default_font);
  EnableItem(default_font, TRUE);
  // The loop relies on the font controls having consecutive ids, among them the name, size, swatch
  // and button.
  for (int id = 1005; id <= 1011; ++id) EnableItem(id, own_font);
  EnableItem(default_fill, own_look);
  EnableItem(fill_picker, own_look && !IsChecked(default_fill));
}

BOOL CPropDropList2::OnControlCommand(int id, int code, HWND) {
  auto* record = GetTypedProps<PROP_DROPLIST>(4);
  PROP_CONTROL* props = GetControlProps();
  if (id == no_selection_text && code == EN_CHANGE) {
    if (!record) return TRUE;
    record->strNoSelectionText = ItemText(no_selection_text);
    UpdateEnabling();
    ApplyToControl();
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  if (!record || !props) return TRUE;
  switch (id) {
    case adv_string_table: props->bStringTable_other = IsChecked(id); break;
    case override_look: record->bOverrideAppearance = IsChecked(id); break;
    case default_font: record->fontNoSelection.bDefaultFont = IsChecked(id); break;
    case default_fill: record->bDefaultFillColour = IsChecked(id); break;
    case font_button:
      // A cancelled dialog returns before the control is updated. An accepted one reloads the
      // page, so that the name, size and swatch show the new font.
      if (!ChooseFontAndColour(this, &record->fontNoSelection.lf, &record->fontNoSelection.colour)) return TRUE;
      Reload();
      break;
    default: return FALSE;
  }
  UpdateEnabling();
  ApplyToControl();
  return TRUE;
}

LRESULT CPropDropList2::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    // Drop-down and close-up come as a pair, and the sheet is kept shown for the time the picker's
    // list is open.
    case WM_PICKER_DROPDOWN: PropKeepShown(true); return 0;
    case WM_PICKER_CLOSEUP: PropKeepShown(false); return 0;
    case WM_PICKER_CHOSEN:
      if (!Loading())
        if (auto* record = GetTypedProps<PROP_DROPLIST>(4)) {
          const COLORREF colour = COLORREF(wparam);
          // Values above 0xFFFFFF are not plain RGB colours, for example CLR_DEFAULT (0xFF000000).
          // The system's button face colour is stored in their place.
          record->clrNoSelectionFill = colour > 0xFFFFFF ? ::GetSysColor(COLOR_BTNFACE) : colour;
          UpdateEnabling();
          ApplyToControl();
        }
      return 0;
    case WM_CTLCOLORSTATIC:
      if (::GetDlgCtrlID(reinterpret_cast<HWND>(lparam)) == swatch) {
        auto* record = GetTypedProps<PROP_DROPLIST>(4);
        // Windows paints with the returned brush after this handler ends, so it cannot be freed
        // here. It stays in m_swatch until the next request replaces it with one in the record's
        // current colour.
        if (m_swatch) ::DeleteObject(m_swatch);
        m_swatch = ::CreateSolidBrush(record ? record->fontNoSelection.colour : 0);
        return LRESULT(m_swatch);
      }
      break;
    default: break;
  }
  return CBasePage::WindowProc(message, wparam, lparam);
}
