/*
 * Keeps a button's check mark in step with a model variable and writes the button's value to that
 * variable when it is chosen. A click or key press goes through WindowProc to Select, which checks
 * the button, sets the variable, notifies other controls and then runs the script. In the other
 * direction UpdateOthers reads the variable and compares it with the button's value, which is how
 * the rest of a group becomes unchecked. Both directions ask ActiveVariable for the name, so they
 * agree on the variable during a game.
 */
#include "ui/controls/group_box/radio_button.h"

#include "common/delvo_utilities.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"

IMPLEMENT_SERIAL(CRadioButton, CControlText, VERSIONABLE_SCHEMA | 20)

namespace {
constexpr DWORD EDGES_OR_MODAL = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME;
// The engine's status while a game is played.
constexpr int ENGINE_IN_GAME = 5;
}  // namespace

CRadioButton::CRadioButton() { ResetDefaults(); }

CRadioButton::~CRadioButton() = default;

void CRadioButton::ResetDefaults() {
  CControlText::ResetDefaults();
  m_nChecked = 0;
  m_radio = PROP_RADIOBTN();
  // The type data points into this object, so the record must be changed in place and lives as
  // long as the control.
  m_prop.pTypeData = &m_radio;
  m_prop.strWindowText = u"Radio Button";
  ReadUpdateOthersDefault(u"radiobtn", 1);
}

void CRadioButton::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 90;
  nHeight = 17;
}

CString CRadioButton::ActiveVariable() {
  if (!m_radio.strGameVariable.IsEmpty() && ControlServices().GetEngineStatus() == ENGINE_IN_GAME)
    return m_radio.strGameVariable;
  return m_radio.strVariable;
}

void CRadioButton::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CRadioButton*>(target)) t->m_radio = m_radio;
  CControlText::CopyProperties(target, offset, dx, dy);
}

BOOL CRadioButton::CreateControlWindow(CWnd* parent, const char16_t*) {
  // Owner drawing makes Windows ask for the button's picture, which DrawControlItem supplies; it
  // must be set before the window is created.
  m_prop.dwStyle |= BS_OWNERDRAW;
  const BOOL ok = CControlText::CreateControlWindow(parent, u"BUTTON");
  if (ok) EnableToolTips(TRUE);
  return ok;
}

void CRadioButton::RegisterInGroup() {
  CControlText::RegisterInGroup();
  if (GetSafeHwnd()) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void CRadioButton::SizeToContent() {
  // Taken before the move, so that the area the button leaves can be repainted below.
  const CRect old = GetControlRect();
  // MeasureText adds 4 to each side's sum: the text's own size is less.
  CSize size = MeasureText(GetDisplayText(m_prop.bStringTable_caption), &m_cfont);
  size.cx -= 4;
  size.cy -= 4;
  // The extra 24 leaves room for the mark and margins: a text of 70 x 16 gives a button of 94 x
  // 16, or 102 x 24 with an edge style.
  CRect rect(nLeft, nTop, nLeft + size.cx + 24, nTop + size.cy);
  if (m_prop.dwStyleEx & EDGES_OR_MODAL) rect = CRect(nLeft, nTop, nLeft + size.cx + 32, nTop + size.cy + 8);
  MoveControl(rect, FALSE);
  CRect area = old;
  area.InflateRect(10, 10);
  RedrawParentArea(&area);
  MarkDocumentModified();
}

int CRadioButton::UpdateOthers(int code) {
  // If the value is still CONTROL_NA after the read, the check mark stays as it was.
  float value = CONTROL_NA;
  GetValueWithReferences(ActiveVariable(), &value);
  if (value != CONTROL_NA) {
    // Both sides as single-precision floats: 0.1 read back equals 0.1.
    const int checked = value == m_radio.fValue ? 1 : 0;
    if (checked != m_nChecked) {
      m_nChecked = checked;
      if (GetSafeHwnd()) Invalidate();
    }
  }
  return CControlText::UpdateOthers(code);
}

void CRadioButton::Select() {
  if (bDisabled && !IsDesignMode()) return;
  m_nChecked = 1;
  if (GetSafeHwnd()) Invalidate();
  SetModelValue(this, ActiveVariable(), m_radio.fValue, TRUE);
  // The qualified call goes past this class's UpdateOthers, so the variable just set is not read
  // back here.
  CControlText::UpdateOthers(NOTIFY_VALUE_CHANGED);
  // The group unchecks itself even when this button tells no one else.
  if (!m_prop.bUpdateOthers) NotifyAllControls(this, NOTIFY_VALUE_CHANGED, CTL_RADIOBUTTON, nullptr, nullptr);
  // Runs last, after the model has been given the new value and the others have been notified.
  RunControlScript(this, m_prop.strScriptFunc);
}

void CRadioButton::DrawControlItem(DRAWITEMSTRUCT* item) {
  if (!item) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  HDC hdc = item->hDC;
  CRect rect = item->rcItem;
  FillBackground(dc, rect);
  const int middle = (rect.top + rect.bottom) / 2;
  // The mark is 13 wide and 12 high, centred on the button: at height 17 the middle is 8 and the
  // mark spans y 2 to 14.
  RECT mark{3, middle - 6, 16, middle + 6};
  ::DrawFrameControl(hdc, &mark, DFC_BUTTON, DFCS_BUTTONRADIO | (m_nChecked == 1 ? DFCS_CHECKED : 0));
  CRect text = rect;
  text.left += 16;
  text.DeflateRect(1, 1);
  if (item->itemState & ODS_FOCUS) {
    HGDIOBJ old_brush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
    // DrawFocusRect inverts the pixels under it, so a white outline is laid down first to keep the
    // dots visible on any background colour.
    HPEN white = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old_pen = ::SelectObject(hdc, white);
    ::Rectangle(hdc, text.left, text.top, text.right, text.bottom);
    ::SelectObject(hdc, old_pen);
    ::SelectObject(hdc, old_brush);
    ::DeleteObject(white);
    RECT focus = text;
    ::DrawFocusRect(hdc, &focus);
  }
  text.DeflateRect(1, 1);
  const CString caption = GetDisplayText(m_prop.bStringTable_caption);
  HGDIOBJ old_font = m_cfont.m_hObject ? ::SelectObject(hdc, HFONT(m_cfont)) : nullptr;
  ::SetTextColor(hdc, GetTextColour());
  ::SetBkMode(hdc, TRANSPARENT);
  RECT r = text;
  ::DrawTextW(hdc, caption, caption.GetLength(), &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  if (old_font) ::SelectObject(hdc, old_font);
}

LRESULT CRadioButton::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_LBUTTONUP: {
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      // The coordinates are signed: a release 5 pixels left of the button arrives as 65531 and
      // must become -5 to fail the test below.
      const POINT pt{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      if (!::PtInRect(&client, pt)) return r;
      // A click on a checked button only repaints; the variable is not set again and the script
      // does not run. The keys below call Select even then.
      if (m_nChecked == 1) {
        Invalidate();
      } else {
        Select();
      }
      return r;
    }
    case WM_CHAR:
      if (wparam == VK_SPACE || wparam == VK_RETURN) {
        Select();
        return 0;
      }
      break;
    default:
      break;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}

void CRadioButton::WriteXml(std::ostream& out) {
  CControlText::WriteXml(out);
  control_xml::write_tag(out, "</control>", 4);
}

void CRadioButton::Serialize(CArchive& ar) {
  CControlText::Serialize(ar);
  if (ar.IsStoring()) {
    ar << m_radio.strVariable << m_radio.strGameVariable << m_radio.fValue;
    SerializeReservedLists(ar);
    return;
  }
  const PROP_CONTROL& p = m_prop;
  if (p.nFileVersion < 20) return;
  // Version 51 with build 171 holds one variable name, while version 52 holds two whatever its
  // build. Reading the wrong layout would shift the fields that follow.
  if (p.nFileVersion > 51 || p.nBuild > 171) {
    ar >> m_radio.strVariable >> m_radio.strGameVariable >> m_radio.fValue;
  } else {
    ar >> m_radio.strVariable >> m_radio.fValue;
    // An empty name makes ActiveVariable use the ordinary variable during a game as well.
    m_radio.strGameVariable.Empty();
  }
  if (p.nFileVersion >= 51 && p.nBuild >= 332) SerializeReservedLists(ar);
}

// The oldest records (file version 19 or lower).
void CRadioButton::SerializeLegacy(CArchive& ar) {
  int help = 0, skipped = 0;
  DWORD fill = 0, text_colour = 0;
  ar >> help >> nControlID >> skipped;
  nSourceID = nControlID;
  // The old record stores help as a number, now kept as text: 12 becomes "12".
  m_prop.strHelpString.Format(u"%d", help);
  ar >> m_prop.strWindowText >> m_nChecked >> fill;
  for (PROP_FILL& f : m_fill) f.clrFill = fill;
  ConvertLegacyColours();
  ar >> text_colour;
  for (PROP_FONT& f : m_font) f.colour = text_colour;
  ar >> nLeft >> nTop >> nWidth >> nHeight;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  CString tooltip;
  ar >> m_radio.fValue >> m_radio.strVariable >> tooltip;
  SetToolTipText(tooltip, FALSE);
  LOGFONTW lf{};
  ReadLogFont(ar, lf);
  for (PROP_FONT& f : m_font) f.lf = lf;
  for (int i = 0; i < 3; ++i) m_unscaled[i] = m_font[i];
  // Version 1 records end before this flag, so it keeps the value it already had.
  if (m_prop.nFileVersion >= 2) ar >> m_prop.bWIPT;
}
