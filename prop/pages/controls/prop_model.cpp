/*
 * Edits a model view's zoom, view number and scroll bar setting, storing accepted changes in the
 * record and applying them to the control at once. The zoom has two stages: typing stores only
 * usable values, and leaving the box restores the last one stored.
 */
#include "prop/pages/controls/prop_model.h"

#include "common/display_control_records.h"
#include "platform/win32/updown.h"
#include "prop/pages/page_services.h"

PROP_MODELVIEW* CPropModel::Record() { return GetTypedProps<PROP_MODELVIEW>(8); }

BOOL CPropModel::OnInitDialog() {
  CBasePage::OnInitDialog();
  // The spin button writes into its buddy, the zoom box, so its steps arrive as EN_CHANGE like
  // typing. Its range must agree with the 50 to 200 tested in OnControlCommand.
  if (HWND spin = ::GetDlgItem(m_hWnd, 1103)) {
    ::SendMessageW(spin, UDM_SETBUDDY, WPARAM(::GetDlgItem(m_hWnd, 1102)), 0);
    ::SendMessageW(spin, UDM_SETRANGE32, 50, 200);
  }
  return TRUE;
}

void CPropModel::LoadFromRecord() {
  PROP_MODELVIEW* record = Record();
  if (!m_hWnd || !record) return;
  SetItemInt(1102, record->nZoom);
  if (HWND spin = ::GetDlgItem(m_hWnd, 1103)) ::SendMessageW(spin, UDM_SETPOS32, 0, record->nZoom);
  SetItemInt(1101, record->nView);
  SetCheck(1100, record->bShowScrollbars);
  SetItemInt(1099, PropRequest(104, 19, nullptr));
}

BOOL CPropModel::OnControlCommand(int id, int code, HWND) {
  PROP_MODELVIEW* record = Record();
  if (id == 1102 && code == EN_CHANGE) {
    if (!record) return TRUE;
    // A zoom typed digit by digit passes through numbers out of range ("7"
    // on the way to "75"): only one in range is taken, and leaving the box
    // puts the zoom taken back.
    const int zoom = ItemInt(1102);
    if (zoom >= 50 && zoom <= 200 && zoom != record->nZoom) {
      record->nZoom = zoom;
      ApplyToControl();
    }
    return TRUE;
  }
  if (id == 1102 && code == EN_KILLFOCUS) {
    if (record && ItemInt(1102) != record->nZoom) {
      // Raised so that putting the stored zoom back counts as loading and not as an edit.
      ++m_nLoading;
      SetItemInt(1102, record->nZoom);
      --m_nLoading;
    }
    return TRUE;
  }
  if (id == 1101 && code == EN_CHANGE) {
    if (!record) return TRUE;
    record->nView = ItemInt(1101);
    ApplyToControl();
    return TRUE;
  }
  if (id == 1100 && code == BN_CLICKED) {
    if (!record) return TRUE;
    record->bShowScrollbars = IsChecked(1100);
    ApplyToControl();
    return TRUE;
  }
  return FALSE;
}
