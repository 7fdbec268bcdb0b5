/*
 * Edits a slider's record on two pages. The first covers the bound parameter, the range, the ticks
 * and the direction; the second covers the text shown for the value. Each LoadFromRecord copies
 * the record into the dialog, and each OnControlCommand writes changes back. Direction and tick
 * placement are bits in PROP_CONTROL's dwStyle and the other settings are in PROP_SLIDER, so the
 * first page needs both blocks. UpdateControls and UpdateEnabling then bring the visible and
 * enabled controls in line.
 */
#include "prop/pages/controls/prop_slider.h"

#include "common/value_control_records.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "prop/commands/command_types.h"
#include "prop/commands/dialog_text.h"
#include "prop/pages/controls/parameter_binding.h"
#include "prop/pages/controls/parameter_dlgs.h"
#include "prop/pages/page_services.h"

namespace {

// The trackbar style bits the slider keeps in its block's style word.
constexpr DWORD ticks_automatic = 1, vertical = 2, ticks_top_left = 4, ticks_both = 8;

CString float_text(float v) {
  CString t;
  t.Format(u"%g", double(v));
  return t;
}

}  // namespace

PROP_SLIDER* CPropSlider::Record() { return GetTypedProps<PROP_SLIDER>(10); }

BOOL CPropSlider::OnInitDialog() {
  CBasePage::OnInitDialog();
  FillParameterCombo(this, Combo(CParameterBinding::combo_id), 0);
  ::CheckDlgButton(m_hWnd, CParameterBinding::simulation_id, BST_CHECKED);
  for (const char16_t* p : {u"Both", u"Top/Left", u"Bottom/Right"}) ComboAdd(m_hWnd, 1123, p);
  for (const char16_t* o : {u"Horizontal", u"Vertical"}) ComboAdd(m_hWnd, 1121, o);
  return TRUE;
}

void CPropSlider::LoadFromRecord() {
  PROP_SLIDER* record = Record();
  PROP_CONTROL* props = GetControlProps();
  if (!m_hWnd || !record || !props) return;
  CParameterBinding::Load(this, record->strParameter);
  SetItemText(1105, float_text(record->fMax));
  SetItemText(1106, float_text(record->fMin));
  SetItemText(1124, float_text(record->fTickFreq));
  ComboSelect(m_hWnd, 1121, (props->dwStyle & vertical) ? 1 : 0);
  // Both is tested first, so it wins if the two bits are set together. Style 5 (1 + 4) selects
  // entry 1, Top/Left; style 1 has neither bit and selects entry 2, Bottom/Right.
  ComboSelect(m_hWnd, 1123, (props->dwStyle & ticks_both) ? 0 : (props->dwStyle & ticks_top_left) ? 1 : 2);
  SetCheck(1232, record->bSetSpecialTime);
  SetCheck(1227, record->bUseParameterBounds);
  SetCheck(1234, record->bShowTicks);
  SetCheck(1235, record->bSnapToTicks);
  UpdateControls();
}

void CPropSlider::UpdateControls() {
  PROP_SLIDER* record = Record();
  if (!record) return;
  // With the special time on, the parameter is not free to choose, so the binding controls are
  // greyed.
  const BOOL free_parameter = record->bSetSpecialTime != 1;
  for (int id : {CParameterBinding::combo_id, CParameterBinding::simulation_id, CParameterBinding::game_id})
    EnableItem(id, free_parameter);
  // Two pairs of controls swap places: with parameter bounds the buttons 1230 and 1229 that pick
  // the names show, otherwise the number boxes 1106 and 1105 do.
  const int params = record->bUseParameterBounds ? 1 : 0;
  ShowDlgItem(this, 1230, params);
  ShowDlgItem(this, 1229, params);
  ShowDlgItem(this, 1106, !params);
  ShowDlgItem(this, 1105, !params);
  EnableItem(1235, record->bShowTicks);
  MarkScreenModified();
}

void CPropSlider::ChooseRangeParameter(bool minimum) {
  PROP_SLIDER* record = Record();
  if (!record) return;
  // A reference into the record, so the assignment after IDOK writes the chosen name straight to
  // the right bound. Cancel leaves the name alone.
  CString& field = minimum ? record->strMinParameter : record->strMaxParameter;
  CKeepSheetShown keep;
  CSelectParameterDlg dialog(field);
  if (dialog.DoModal() == IDOK) field = dialog.m_strName;
  ApplyToControl();
}

BOOL CPropSlider::OnControlCommand(int id, int code, HWND) {
  PROP_SLIDER* record = Record();
  PROP_CONTROL* props = GetControlProps();
  // The binding controls get the first look at the message. A result of 0 passes it on to the
  // tests below, and 2 asks for the control to be re-applied as well. Without a record null
  // pointers are passed.
  if (const int stored = CParameterBinding::OnCommand(this, id, code, record ? &record->strParameter : nullptr,
                                                     record ? &record->strGameParameter : nullptr)) {
    if (stored == 2) ApplyToControl();
    return TRUE;
  }
  // The numbers are stored when the focus leaves the box, so "1" on the way to "100" does not
  // reach the control.
  if ((id == 1105 || id == 1106 || id == 1124) && code == EN_KILLFOCUS) {
    if (!record) return TRUE;
    const float value = LeadingFloat(ItemText(id));
    (id == 1105 ? record->fMax : id == 1106 ? record->fMin : record->fTickFreq) = value;
    ApplyToControl();
    return TRUE;
  }
  if (id == 1121 && code == CBN_SELCHANGE) {
    if (!record || !props) return TRUE;
    if (ComboSelection(m_hWnd, 1121) == 1) {
      props->dwStyle |= vertical;
    } else {
      props->dwStyle &= ~vertical;
    }
    props->dwStyle |= ticks_automatic;
    ApplyToControl();
    return TRUE;
  }
  if (id == 1123 && code == CBN_SELCHANGE) {
    if (!record || !props) return TRUE;
    // Both placement bits are cleared before one is set, or an old choice would survive: from 9 (1
    // + 8), choosing Top/Left gives 1, then 5. Entry 0 sets ticks_both; entry 2 leaves both clear.
    props->dwStyle &= ~(ticks_top_left | ticks_both);
    const int point = ComboSelection(m_hWnd, 1123);
    if (point == 0) props->dwStyle |= ticks_both;
    if (point == 1) props->dwStyle |= ticks_top_left;
    props->dwStyle |= ticks_automatic;
    ApplyToControl();
    return TRUE;
  }
  if (code != BN_CLICKED) return FALSE;
  if (!record) return TRUE;
  switch (id) {
    case 1227:
      record->bUseParameterBounds = !record->bUseParameterBounds;
      SetCheck(1227, record->bUseParameterBounds);
      UpdateControls();
      return TRUE;
    case 1234:
    case 1235: {
      // The flag is toggled in the record rather than read from the box, then the box is set to
      // match.
      int& field = id == 1234 ? record->bShowTicks : record->bSnapToTicks;
      field = !field;
      SetCheck(id, field);
      ApplyToControl();
      UpdateControls();
      return TRUE;
    }
    case 1232:
      if (record->bSetSpecialTime) {
        record->bSetSpecialTime = 0;
      } else {
        // Turning the special time on forces parameter bounds and fills in both names. Turning it
        // off clears the flag alone, so the bounds and names stay as they are.
        record->bSetSpecialTime = 1;
        record->bUseParameterBounds = 1;
        SetCheck(1227, 1);
        record->strMinParameter = u"INITIAL TIME";
        record->strMaxParameter = u"FINAL TIME";
      }
      // The box is no automatic check box: it shows the state only when told.
      SetCheck(1232, record->bSetSpecialTime);
      ApplyToControl();
      UpdateControls();
      return TRUE;
    case 1230: ChooseRangeParameter(true); return TRUE;
    case 1229: ChooseRangeParameter(false); return TRUE;
    default: return FALSE;
  }
}

// ---- Value ----------------------------------------------------------------------

void CPropSliderValue::LoadFromRecord() {
  PROP_SLIDER* record = GetTypedProps<PROP_SLIDER>(10);
  if (!m_hWnd || !record || !GetControlProps()) return;
  SetCheck(1561, record->bDisplayValue);
  SetItemText(1565, record->strPrefix);
  SetItemText(1484, record->strFormat);
  SetItemText(1487, record->strSuffix);
  // UpdateEnabling reads box 1561, not the record, so the box must be set before this call.
  UpdateEnabling();
}

void CPropSliderValue::UpdateEnabling() {
  const BOOL on = IsChecked(1561);
  for (int id : {1562, 1563, 1564, 1565, 1484, 1487}) EnableItem(id, on);
  MarkScreenModified();
}

BOOL CPropSliderValue::OnControlCommand(int id, int code, HWND) {
  PROP_SLIDER* record = GetTypedProps<PROP_SLIDER>(10);
  if (id == 1561 && code == BN_CLICKED) {
    if (!record) return TRUE;
    record->bDisplayValue = IsChecked(1561);
    UpdateEnabling();
    ApplyToControl();
    MarkScreenModified();
    return TRUE;
  }
  if ((id == 1565 || id == 1484 || id == 1487) && code == EN_CHANGE) {
    if (!record) return TRUE;
    (id == 1565 ? record->strPrefix : id == 1484 ? record->strFormat : record->strSuffix) = ItemText(id);
    ApplyToControl();
    MarkScreenModified();
    return TRUE;
  }
  return FALSE;
}
