/*
 * Paints a check box by hand, flips it on a click or a key, and keeps it in step with a model
 * constant. Toggle sends the new state out through SetModelValue, or inverts a project flag
 * through CommandProc when bToggleWIP is set; UpdateOthers works the other way and pulls the
 * constant's value back into m_check.nCheck. Both take the constant's name from ActiveParameter.
 * DrawControlItem reads nCheck at paint time, so a change to it shows only once the window is
 * repainted.
 */
#include "ui/controls/check_button/check_button.h"

#include <cstdio>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"

// The archive stores the class name, so renaming the class would break saved screens.
// VERSIONABLE_SCHEMA lets files with another schema number reach Serialize instead of being
// rejected by the archive.
IMPLEMENT_SERIAL(CCheckButton, CControlText, VERSIONABLE_SCHEMA | 20)

CCheckButton::CCheckButton() { ResetDefaults(); }

CCheckButton::~CCheckButton() = default;

// The constructor calls this too, and there the call resolves to this class's version. The base
// resets first, so the type pointer, caption and update default set here are not overwritten by
// it.
void CCheckButton::ResetDefaults() {
  CControlText::ResetDefaults();
  m_check = PROP_CHECKBUTTON();
  // The pointer leads into this object, so it must be set again for each instance and never shared
  // with a copy.
  m_prop.pTypeData = &m_check;
  m_prop.strWindowText = u"Check Button";
  ReadUpdateOthersDefault(u"checkbtn", 1);
}

void CCheckButton::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 95;
  nHeight = 17;
  ApplyPlacementDefaults(u"checkbtn", true, true);
}

// Status 5 alone is not enough: with an empty strGameParameter the ordinary constant stays in use.
CString CCheckButton::ActiveParameter() {
  if (ControlServices().GetEngineStatus() == 5 && !m_check.strGameParameter.IsEmpty()) return m_check.strGameParameter;
  return m_check.strParameter;
}

BOOL CCheckButton::CreateControlWindow(CWnd* parent, const char16_t*) {
  // Owner drawing makes Windows ask for each paint through a draw-item request, which
  // DrawControlItem serves. The caller's class name is ignored in favour of the system BUTTON
  // class.
  m_prop.dwStyle |= BS_OWNERDRAW;
  return CControlText::CreateControlWindow(parent, u"BUTTON") == 1 ? TRUE : FALSE;
}

void CCheckButton::RegisterInGroup() {
  CControlText::RegisterInGroup();
  if (GetSafeHwnd()) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CCheckButton::Toggle() {
  // Being disabled blocks the toggle only outside design mode.
  if (bDisabled && !bDesignMode) return;
  // Any state other than 1 goes to 1, so a 5 taken from the model becomes 1 and the next toggle
  // gives 0.
  m_check.nCheck = m_check.nCheck == 1 ? 0 : 1;
  control_services& s = ControlServices();
  if (m_check.bToggleWIP) {
    // The flag is read with 56 and its inverse written with 55, the new value travelling in the
    // pointer argument itself. The flag's own value decides the result, not nCheck.
    const int wip = s.CommandProc(104, 56, nullptr);
    s.CommandProc(104, 55, reinterpret_cast<void*>(static_cast<intptr_t>(wip ? 0 : 1)));
  } else {
    SetModelValue(this, ActiveParameter(), static_cast<float>(m_check.nCheck), FALSE);
    // The qualified call skips this class's override, which would first read the constant back
    // into nCheck.
    CControlText::UpdateOthers(NOTIFY_VALUE_CHANGED);
  }
  if (!bDesignMode) RunControlScript(this, CString());
}

int CCheckButton::UpdateOthers(int code) {
  if (!m_check.bToggleWIP) {
    const CString name = ActiveParameter();
    // Starting from CONTROL_NA means a lookup that leaves the value alone also leaves the tick
    // alone.
    float value = CONTROL_NA;
    GetValueWithReferences(name, &value);
    // The cast drops fractions: 0.7 counts as 0, and 2.0 is stored as 2, which is drawn unticked
    // because only 1 draws a tick.
    if (value != CONTROL_NA && static_cast<int>(value) != m_check.nCheck) {
      m_check.nCheck = static_cast<int>(value);
      if (GetSafeHwnd()) Invalidate(FALSE);
    } else if (name.IsEmpty() && GetSafeHwnd()) {
      Invalidate(FALSE);
    }
  }
  return CControlText::UpdateOthers(code);
}

void CCheckButton::DrawControlItem(DRAWITEMSTRUCT* item) {
  if (!item) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  CRect rect(item->rcItem);
  FillBackground(dc, rect);
  const int middle = rect.Height() / 2;
  // The box is centred on the height: for a 17-pixel button middle is 8, so it spans 2 to 15, 13
  // pixels high and 14 wide.
  RECT box{3, middle - 6, 17, middle + 7};
  DrawFrameControl(item->hDC, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (m_check.nCheck == 1 ? DFCS_CHECKED : 0));
  CRect text = rect;
  text.left += 21;
  // Two one-pixel insets nest the caption inside the focus frame. On a 95 x 17 button the frame is
  // (22,1)-(94,16) and the text area (23,2)-(93,15), clear of the box that ends at 17.
  text.DeflateRect(1, 1);
  if (item->itemState & ODS_FOCUS) {
    // The old focus frame is painted out in white before the new one.
    HBRUSH white = ::CreateSolidBrush(RGB(255, 255, 255));
    ::FrameRect(item->hDC, &text, white);
    ::DeleteObject(white);
    ::DrawFocusRect(item->hDC, &text);
  }
  text.DeflateRect(1, 1);
  dc->SetTextColor(GetTextColour());
  dc->SetBkMode(TRANSPARENT);
  HGDIOBJ old = m_cfont.GetSafeHandle() ? dc->SelectObject(&m_cfont) : nullptr;
  const CString caption = GetDisplayText(m_prop.bStringTable_caption);
  dc->DrawText(caption.GetString(), caption.GetLength(), &text, DT_SINGLELINE | DT_VCENTER);
  // The device context belongs to the caller, so its earlier font goes back before returning.
  if (old) dc->SelectObject(old);
}

void CCheckButton::SizeToContent() {
  const CRect old = GetControlRect();
  const CSize size = MeasureText(GetDisplayText(m_prop.bStringTable_caption), &m_cfont);
  CRect rect = old;
  if (m_prop.dwStyleEx & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) {
    rect.right = rect.left + size.cx + 34;
    rect.bottom = rect.top + size.cy + 8;
  } else {
    // The caption starts at 23 and loses 2 pixels on the right, so 26 leaves one spare: a 60-pixel
    // text gives a width of 86 and a text area of 61. Edge styles take more room, hence the larger
    // allowance above.
    rect.right = rect.left + size.cx + 26;
    rect.bottom = rect.top + size.cy;
  }
  MoveControl(rect, FALSE);
  CRect area = old;
  // The old area is repainted with a 10-pixel margin, so a button that shrank leaves no remains on
  // the parent.
  area.InflateRect(10, 10);
  RedrawParentArea(&area);
  MarkDocumentModified();
}

// The verb comes in pData and its argument in pName. These branches change nCheck without writing
// to the model or repainting; other verbs go to the base.
int CCheckButton::SetControlProperty(GENERALCONTAINER* container) {
  if (container && container->pData) {
    const CString& verb = *static_cast<CString*>(container->pData);
    const CString arg = container->pName ? *static_cast<CString*>(container->pName) : CString();
    auto is = [&](const char16_t* name) { return verb.CompareNoCase(name) == 0; };
    if (is(u"SetChecked") || is(u"SetTicked")) {
      m_check.nCheck = 1;
      return 1;
    }
    if (is(u"SetUnChecked") || is(u"SetUnTicked")) {
      m_check.nCheck = 0;
      return 1;
    }
    if (is(u"SetValue") || is(u"Value")) {
      float v = 0;
      // Text that does not start with a number keeps the old state, yet the verb still counts as
      // handled. "1.9" is stored as 1.
      if (std::sscanf(arg.ToUtf8().c_str(), "%f", &v) == 1) m_check.nCheck = static_cast<int>(v);
      return 1;
    }
  }
  return CControlText::SetControlProperty(container);
}

BOOL CCheckButton::GetControlProperty(GENERALCONTAINER* container) {
  if (container && container->pData) {
    const CString& name = *static_cast<CString*>(container->pData);
    if (name.CompareNoCase(u"GetChecked") == 0 || name.CompareNoCase(u"GetTicked") == 0 ||
        name.CompareNoCase(u"GetValue") == 0 || name.CompareNoCase(u"Value") == 0) {
      // Without a place for the result the property is still reported as known, and nothing is
      // written.
      if (container->pList) *static_cast<float*>(container->pList) = static_cast<float>(m_check.nCheck);
      return 1;
    }
  }
  return CControlText::GetControlProperty(container);
}

void CCheckButton::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CCheckButton*>(target)) t->m_check = m_check;
  CControlText::CopyProperties(target, offset, dx, dy);
}

LRESULT CCheckButton::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONUP: {
      // The casts keep the sign: under capture the pointer may be left of the button, and 0xFFFB
      // must read as -5, not 65531.
      const POINT pt{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      // Handle and client area are taken before the base handler runs, since the window may be
      // gone when it returns.
      const HWND self = m_hWnd;
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      // Releasing the mouse outside the client area cancels the click.
      if (::IsWindow(self) && ::PtInRect(&client, pt)) {
        Toggle();
        if (GetSafeHwnd()) Invalidate(FALSE);
      }
      return r;
    }
    case WM_CHAR:
      if (wparam == VK_SPACE || wparam == VK_RETURN) {
        Toggle();
        if (GetSafeHwnd()) Invalidate(FALSE);
        return 0;
      }
      break;
    // The system's own check state is kept out, leaving nCheck as the one record of it; a
    // BM_GETCHECK query therefore gets 0 whatever is ticked.
    case BM_SETCHECK:
    case BM_GETCHECK:
      return 0;
    default:
      break;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}
