/*
 * Runs a Windows up-down control that steps an edit box. Each step notification goes straight to
 * the box and sets `changed`; releasing the mouse button then commits the box's text and runs its
 * script once for the whole series of steps.
 */
#include "ui/controls/spin_button/spin_button.h"

#include "platform/win32/controls.h"
#include "platform/win32/updown.h"
#include "ui/controls/control.h"
#include "ui/controls/edit_box/edit_box.h"

BOOL CSpinButton::Create(const CRect& rect) {
  CWnd* parent = m_box->GetSafeHwnd() ? m_box->GetParent() : nullptr;
  if (!parent) return FALSE;
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (m_box->m_edit.bShowCommas != 1) style |= UDS_NOTHOUSANDS;
  const CRect r(rect.right - 16, rect.top, rect.right, rect.bottom);
  if (!CreateEx(0, UPDOWN_CLASSW, u"", style, r, parent, 1)) return FALSE;
  SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(m_box->GetSafeHwnd()), 0);
  return TRUE;
}

void CSpinButton::SetRange(int minimum, int maximum) {
  if (minimum == maximum) {
    // Equal limits would leave the arrows nothing to move through.
    minimum = 0;
    maximum = 32767;
  } else if (minimum >= -32767 && maximum <= 32767 && maximum - minimum > 32767) {
    // The span must fit 16 signed bits as well: -20000 to 20000 becomes -20000 to 12767.
    maximum = minimum + 32767;
  }
  if (!GetSafeHwnd()) return;
  SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(maximum), static_cast<WORD>(minimum)));
}

// The reply packs the maximum in the low word and the minimum in the high one; the signed cast
// keeps negative limits negative.
int CSpinButton::RangeMin() { return static_cast<int16_t>(HIWORD(SendMessage(UDM_GETRANGE, 0, 0))); }
int CSpinButton::RangeMax() { return static_cast<int16_t>(LOWORD(SendMessage(UDM_GETRANGE, 0, 0))); }

BOOL CSpinButton::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lparam);
    if (header && header->code == UDN_DELTAPOS) {
      changed = 1;
      m_box->OnSpinDelta(reinterpret_cast<NMUPDOWN*>(lparam)->iDelta);
      // Zero lets the up-down control move its own position too.
      if (result) *result = 0;
      return TRUE;
    }
  }
  return CWnd::OnChildNotify(message, wparam, lparam, result);
}

LRESULT CSpinButton::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LBUTTONUP && changed) {
    // Cleared first, so a release handled during the commit or the script does not commit again.
    changed = 0;
    // The box was given each step as it came; the release ends the change.
    m_box->CommitText();
    RunControlScript(m_box, CString());
  }
  return CWnd::WindowProc(message, wparam, lparam);
}
