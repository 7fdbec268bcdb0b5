/*
 * Fills one property page from the selected control's PROP_CONTROL and writes the user's edits
 * back into that record. LoadFromRecord goes from record to page and, while numbering is on, also
 * writes a tab-order number into the record; OnControlCommand goes the other way, field by field,
 * with ApplyToControl after edits that are to reach the control at once. Type tables decide which
 * boxes are enabled. The numbering mode belongs to the page object, but the next number and the
 * control numbered last are file-wide, so they outlive a single load.
 */
#include "prop/pages/common/prop_general.h"

#include "prop/commands/command_dialogs.h"
#include "prop/pages/page_services.h"

namespace {

// Tab-order numbering hands out numbers as the controls are selected one
// after the other: a load for another control than the one numbered last
// gives the next number. A selection loads the page once; a page shown
// again, or the same control selected again, loads it for the control
// already numbered, which keeps its number.
int g_nextTabOrder = 0;
const PROP_CONTROL* g_lastNumbered = nullptr;

bool one_of(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}

}  // namespace

// These three tables list the types that have a feature, the four below them the types that lack
// one. A type in no list therefore gets the last four features but no caption, tooltip or script.
// Type 2 has all seven, type 17 only HasDisabled, type 8 none.
bool CPropGeneral::HasCaption(int type) { return one_of(type, {2, 3, 7, 9}); }
bool CPropGeneral::HasTooltip(int type) { return one_of(type, {2, 3, 4, 5, 9, 10, 12, 18, 19}); }
bool CPropGeneral::HasScript(int type) { return one_of(type, {2, 3, 4, 5, 6, 9, 10, 18, 20, 21}); }
bool CPropGeneral::HasUpdateOthers(int type) { return !one_of(type, {6, 7, 8, 11, 16, 17, 21}); }
bool CPropGeneral::HasWip(int type) { return !one_of(type, {7, 8, 11, 16, 17}); }
bool CPropGeneral::HasTransparent(int type) { return !one_of(type, {6, 7, 8, 11, 14, 16, 17, 21}); }
bool CPropGeneral::HasDisabled(int type) { return !one_of(type, {6, 7, 8, 11, 16, 21}); }

void CPropGeneral::LoadFromRecord() {
  PROP_CONTROL* props = GetControlProps();
  if (!m_hWnd || !props) return;
  const int type = GetObjectType();
  // A type without a caption shows an empty box, while strWindowText keeps its value.
  SetItemText(1086, HasCaption(type) ? props->strWindowText : CString());
  EnableItem(1086, HasCaption(type));
  EnableItem(1098, HasCaption(type));
  EnableItem(1090, HasScript(type));
  EnableItem(1337, HasUpdateOthers(type));
  SetItemText(1088, props->cstrToolTip);
  SetItemText(1087, GetControlIdText());
  SetCheck(1098, props->bStringTable_caption);
  SetCheck(1096, props->bStringTable_tooltip);
  SetCheck(1089, props->bStartDisabled);
  SetCheck(1085, (props->dwStyle & WS_BORDER) ? 1 : 0);
  SetCheck(1091, (props->dwStyleEx & WS_EX_TRANSPARENT) ? 1 : 0);
  SetCheck(1093, props->bWIPT);
  SetCheck(1337, props->bUpdateOthers);
  SetItemText(1092, props->strHelpString);
  // With g_nextTabOrder at 5, loading a different control gives it 5 and leaves 6 for the next
  // one. Loading the same control again skips this block.
  if (m_nNumbering && props != g_lastNumbered) {
    props->nClipboardIndex = g_nextTabOrder++;
    g_lastNumbered = props;
  }
  props->bTabOrderEditing = m_nNumbering;
  EnableItem(1327, !m_nNumbering);
  SetItemInt(1327, props->nClipboardIndex);
  EnableItem(1093, HasWip(type));
  EnableItem(1091, HasTransparent(type));
  EnableItem(1089, HasDisabled(type));
  EnableItem(1096, HasTooltip(type));
  // A mode other than 0 or 1 leaves the box as it was.
  if (props->nToolTipMode == 1) SetCheck(1097, 1);
  if (props->nToolTipMode == 0) SetCheck(1097, 0);
  // Must follow the setting of 1097, because it reads that box and not the record.
  UpdateControls();
}

void CPropGeneral::UpdateControls() {
  const int type = GetObjectType();
  EnableItem(1097, HasTooltip(type));
  EnableItem(1088, HasTooltip(type) && !IsChecked(1097));
}

void CPropGeneral::SwitchNumberingOff() {
  m_nNumbering = 0;
  EnableItem(1327, TRUE);
}

void CPropGeneral::OnTabOrder() {
  PROP_CONTROL* props = GetControlProps();
  if (!props) return;
  if (m_nNumbering) {
    m_nNumbering = 0;
    EnableItem(1327, TRUE);
  } else {
    // The current control keeps its number and counts as already numbered: if it has 4, the next
    // different control loaded gets 5.
    g_nextTabOrder = props->nClipboardIndex + 1;
    g_lastNumbered = props;
    m_nNumbering = 1;
    EnableItem(1327, FALSE);
  }
  props->bTabOrderEditing = m_nNumbering;
}

void CPropGeneral::OnScript() {
  PROP_CONTROL* props = GetControlProps();
  if (!props) return;
  COMMAND command;
  // The dialog works on a local command, so leaving it without IDOK keeps the stored script.
  command.strCmd = props->strScriptFunc;
  command.Type = 12;
  if (RunCommandDialog(&command, this) != IDOK) return;
  props->strScriptFunc = command.strCmd;
  ApplyToControl();
}

BOOL CPropGeneral::OnControlCommand(int id, int code, HWND) {
  PROP_CONTROL* props = GetControlProps();
  const int type = GetObjectType();
  if (code == EN_CHANGE) {
    if (!props) return TRUE;
    switch (id) {
      case 1086:
        // The type test keeps a box blanked for a captionless type from erasing strWindowText; the
        // comparison avoids applying unchanged text.
        if (HasCaption(type) && ItemText(1086) != props->strWindowText) {
          props->strWindowText = ItemText(1086);
          ApplyToControl();
        }
        return TRUE;
      case 1088: {
        props->cstrToolTip = ItemText(1088);
        // The selection is read before ApplyToControl so that type 13 can get focus and caret back
        // afterwards.
        DWORD start = 0, end = 0;
        HWND edit = ::GetDlgItem(m_hWnd, 1088);
        ::SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
        ApplyToControl();
        if (type == 13) {
          ::SetFocus(edit);
          ::SendMessageW(edit, EM_SETSEL, start, end);
        }
        return TRUE;
      }
      case 1092: props->strHelpString = ItemText(1092); return TRUE;
      case 1327:
        // While numbering is on, LoadFromRecord hands out the number and text changes in the box
        // are not stored.
        if (!m_nNumbering) props->nClipboardIndex = ItemInt(1327);
        return TRUE;
      default: return FALSE;
    }
  }
  if (code != BN_CLICKED) return FALSE;
  if (id == 1329) {
    OnTabOrder();
    return TRUE;
  }
  if (id == 1090) {
    OnScript();
    return TRUE;
  }
  if (!props) return TRUE;
  switch (id) {
    case 1098:
    case 1096:
      props->bStringTable_caption = IsChecked(1098);
      props->bStringTable_tooltip = IsChecked(1096);
      break;
    case 1085:
      if (IsChecked(1085)) {
        props->dwStyle |= WS_BORDER;
      } else {
        // Clears one bit and keeps the rest: 0x50800000 becomes 0x50000000.
        props->dwStyle &= ~DWORD(WS_BORDER);
      }
      break;
    case 1091:
      if (IsChecked(1091)) {
        props->dwStyleEx |= WS_EX_TRANSPARENT;
      } else {
        props->dwStyleEx &= ~DWORD(WS_EX_TRANSPARENT);
      }
      break;
    case 1089: props->bStartDisabled = IsChecked(1089); break;
    // Returns early, so this flag is stored without ApplyToControl.
    case 1093: props->bWIPT = IsChecked(1093); return TRUE;
    case 1337: props->bUpdateOthers = IsChecked(1337) ? 1 : 0; break;
    case 1097:
      props->nToolTipMode = IsChecked(1097) ? 1 : 0;
      UpdateControls();
      break;
    default: return FALSE;
  }
  ApplyToControl();
  return TRUE;
}
