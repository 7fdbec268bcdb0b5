/*
 * Shows and edits the record of a radio button: the number it writes and the variable names it is
 * bound to. LoadFromRecord fills the dialog from the record, and OnControlCommand writes edits
 * back as they happen. The binding controls are left to CParameterBinding, while m_fValue keeps
 * the last number accepted so that bad input can be undone.
 */
#include "prop/pages/controls/prop_radio_btn.h"

#include <cstdlib>

#include "common/display_control_records.h"
#include "platform/win32/controls.h"
#include "platform/win32/dialogs.h"
#include "prop/pages/controls/parameter_binding.h"
#include "prop/pages/page_services.h"

namespace {

// The whole text as a number in the C locale; false when it is not one.
bool parse_float(const CString& text, float* value) {
  CString trimmed = text;
  const std::string s = trimmed.Trim().ToUtf8();
  if (s.empty()) return false;
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  // strtof stops at the first character it cannot use, so anything left after the number rejects
  // the text: "12" passes, "12x" stops at the "x" and fails.
  if (!end || *end) return false;
  *value = v;
  return true;
}

CString float_text(float value) {
  CString text;
  // %g keeps six significant digits and drops trailing zeros, so 0.1f shows as "0.1" and 1234567
  // as "1.23457e+06".
  text.Format(u"%g", double(value));
  return text;
}

}  // namespace

PROP_RADIOBTN* CPropRadioBtn::Record() { return GetTypedProps<PROP_RADIOBTN>(9); }

BOOL CPropRadioBtn::OnInitDialog() {
  CBasePage::OnInitDialog();
  FillParameterCombo(this, Combo(CParameterBinding::combo_id), 0);
  ::CheckDlgButton(m_hWnd, CParameterBinding::simulation_id, BST_CHECKED);
  return TRUE;
}

void CPropRadioBtn::LoadFromRecord() {
  PROP_RADIOBTN* record = Record();
  if (!m_hWnd || !record) return;
  CParameterBinding::Load(this, record->strVariable);
  m_fValue = record->fValue;
  SetItemText(1104, float_text(m_fValue));
}

BOOL CPropRadioBtn::OnControlCommand(int id, int code, HWND) {
  PROP_RADIOBTN* record = Record();
  if (id == CParameterBinding::simulation_id || id == CParameterBinding::game_id) {
    if (code == BN_CLICKED && record) CParameterBinding::OnRadio(this, record->strVariable, record->strGameVariable);
    return TRUE;
  }
  if (CParameterBinding::StoresName(id, code)) {
    if (!record) return TRUE;
    *CParameterBinding::Field(this, &record->strVariable, &record->strGameVariable) =
        CParameterBinding::ComboText(this, code);
    ApplyToControl();
    return TRUE;
  }
  if (id == 1104 && code == EN_CHANGE) {
    // The value is checked against the selected type too: a change that
    // arrives while another kind is selected writes nothing.
    if (!record) return TRUE;
    float value = 0.0f;
    if (parse_float(ItemText(1104), &value)) {
      m_fValue = value;
      record->fValue = value;
    } else {
      // Emptied or unreadable text puts the last accepted number back. SetItemText raises
      // EN_CHANGE itself, so the count marks that change as the page's own.
      ++m_nLoading;
      SetItemText(1104, float_text(m_fValue));
      --m_nLoading;
    }
    return TRUE;
  }
  return FALSE;
}
