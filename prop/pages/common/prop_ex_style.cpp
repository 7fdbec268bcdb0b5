/*
 * Shows three extended window style bits of the selected control as check boxes and writes each
 * click straight back. Loading and clicking walk the same table, so both follow a change to its
 * entries.
 */
#include "prop/pages/common/prop_ex_style.h"

#include "prop/pages/page_services.h"

namespace {
struct style_box {
  int id;
  DWORD bit;
};
constexpr style_box boxes[] = {{1126, WS_EX_CLIENTEDGE}, {1127, WS_EX_STATICEDGE}, {1128, WS_EX_DLGMODALFRAME}};
}  // namespace

void CPropExStyle::LoadFromRecord() {
  PROP_CONTROL* props = GetControlProps();
  if (!m_hWnd || !props) return;
  for (const style_box& b : boxes) SetCheck(b.id, (props->dwStyleEx & b.bit) ? 1 : 0);
}

BOOL CPropExStyle::OnControlCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return FALSE;
  for (const style_box& b : boxes) {
    if (b.id != id) continue;
    PROP_CONTROL* props = GetControlProps();
    if (!props) return TRUE;
    if (IsChecked(id)) {
      props->dwStyleEx |= b.bit;
    } else {
      // Clears only this box's bit; the other extended styles stay as they are.
      props->dwStyleEx &= ~b.bit;
    }
    ApplyToControl();
    return TRUE;
  }
  return FALSE;
}
