/*
 * Edits a check button's record, which either sets a variable or toggles by an ID number. The
 * parameter combo is filled once when the page is created, and each load then just sets its text.
 * Box 1256 switches between the two uses, and UpdateEnabling keeps their controls enabled in
 * opposite halves.
 */
#include "prop/pages/controls/prop_check_btn.h"

#include "common/value_control_records.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "prop/pages/controls/parameter_binding.h"
#include "prop/pages/page_services.h"

PROP_CHECKBUTTON* CPropCheckBtn::Record() { return GetTypedProps<PROP_CHECKBUTTON>(2); }

BOOL CPropCheckBtn::OnInitDialog() {
  CBasePage::OnInitDialog();
  FillParameterCombo(this, Combo(CParameterBinding::combo_id), 0);
  ::CheckDlgButton(m_hWnd, CParameterBinding::simulation_id, BST_CHECKED);
  return TRUE;
}

void CPropCheckBtn::LoadFromRecord() {
  PROP_CHECKBUTTON* record = Record();
  if (!m_hWnd || !record) return;
  CParameterBinding::Load(this, record->strParameter);
  SetCheck(1256, record->bToggleWIP);
  SetItemInt(1250, record->nID);
  // Reads box 1256, so it has to come after the box is set from the record.
  UpdateEnabling();
}

void CPropCheckBtn::UpdateEnabling() {
  const BOOL wip = IsChecked(1256);
  EnableItem(1255, !wip);
  EnableItem(CParameterBinding::combo_id, !wip);
  EnableItem(1253, wip);
  EnableItem(1250, wip);
}

BOOL CPropCheckBtn::OnControlCommand(int id, int code, HWND) {
  PROP_CHECKBUTTON* record = Record();
  // Without a record both pointers are null; the call still claims the radios and combo, so their
  // notifications end here.
  if (const int stored = CParameterBinding::OnCommand(this, id, code, record ? &record->strParameter : nullptr,
                                                     record ? &record->strGameParameter : nullptr)) {
    if (stored == 2) ApplyToControl();
    return TRUE;
  }
  if (id == 1256 && code == BN_CLICKED) {
    // Stored in the record without ApplyToControl, as is the ID below; a stored variable name does
    // get applied.
    if (record) record->bToggleWIP = IsChecked(1256);
    UpdateEnabling();
    return TRUE;
  }
  if (id == 1250 && code == EN_CHANGE) {
    if (record) record->nID = ItemInt(1250);
    return TRUE;
  }
  return FALSE;
}
