/*
 * Runs a button's command list in order on a click and tracks the hover and default-button state
 * behind its look. WindowProc turns Space and Enter into mouse messages, so keyboard and mouse
 * share one path, and OnClicked passes each command to DoCommand before running the script and
 * refreshing other controls. The settings live in m_cmd, while the pictures are loaded copies that
 * LoadPictures must renew when their names change. ScaleControl and SizeToContent work from those
 * loaded pictures.
 */
#include "ui/controls/command_btn.h"

#include "platform/win32/controls.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_xml.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_view.h"

// Saved screens name the class they hold, so all three names must stay registered for stored
// buttons to load. The two derived classes take their behaviour from CCommandBtn.
IMPLEMENT_SERIAL(CCommandBtn, CControlText, VERSIONABLE_SCHEMA | 20)
IMPLEMENT_SERIAL(CTextButton, CCommandBtn, VERSIONABLE_SCHEMA | 20)
IMPLEMENT_SERIAL(CCmdButton, CCommandBtn, VERSIONABLE_SCHEMA | 20)

CCommandBtn::CCommandBtn() { ResetDefaults(); }

CCommandBtn::~CCommandBtn() = default;

// Called from the constructor as well. The base goes first so that pTypeData ends up pointing at
// this object's own record, which GetBoundVariable, painting and storage all work from.
void CCommandBtn::ResetDefaults() {
  CControlText::ResetDefaults();
  m_cmd = PROP_COMMANDBTN();
  m_prop.pTypeData = &m_cmd;
  ReadUpdateOthersDefault(u"commandbtn", 1);
}

void CCommandBtn::PlaceAt(CPoint point) {
  nLeft = point.x;
  nTop = point.y;
  nWidth = 60;
  nHeight = 25;
  m_prop.strWindowText = u"Button";
  ApplyPlacementDefaults(u"commandbtn", true, true);
}

// Returns what follows the first matching prefix, whatever its case:
// "SPECIAL>SETWBITEM|Population" gives "Population". The 18 is the prefix length including the
// bar, so the two must change together. Without a match the result is empty.
CString CCommandBtn::GetBoundVariable() {
  for (INT_PTR i = 0; i < m_cmd.commands.GetSize(); ++i) {
    const CString& text = m_cmd.commands[i].strCmd;
    if (text.GetLength() >= 18 && text.Left(18).CompareNoCase(u"SPECIAL>SETWBITEM|") == 0) return text.Mid(18);
  }
  return CString();
}

// Looks the name up in two tables that pair it with a member of the record, numbers first, then
// texts; names found in neither go to the base. A new property needs only a table row. Nothing is
// reloaded or repainted here, so a new picture name waits for the next LoadPictures.
int CCommandBtn::SetControlProperty(GENERALCONTAINER* container) {
  if (container && container->pData) {
    const CString& name = *static_cast<CString*>(container->pData);
    const CString value = container->pName ? *static_cast<CString*>(container->pName) : CString();
    // Parsing happens before the property is known, and text without a leading number counts as 0,
    // so switches expect "1" or "0" rather than words.
    const int number = std::atoi(value.ToUtf8().c_str());
    struct int_property {
      const char16_t* name;
      int PROP_COMMANDBTN::*field;
    };
    static const int_property ints[] = {
        {u"ContinueIfFalse", &PROP_COMMANDBTN::bContinueIfFalse},
        {u"HideFrame", &PROP_COMMANDBTN::bHideFrame},
        {u"Flat", &PROP_COMMANDBTN::bFlat},
        {u"OverRideText", &PROP_COMMANDBTN::bOverRideText},
        {u"OverRideBackCol", &PROP_COMMANDBTN::bOverRideBackCol},
        {u"UseBitmaps", &PROP_COMMANDBTN::bUseBitmaps},
        {u"Rounded", &PROP_COMMANDBTN::bRounded},
        {u"BitmapBtnPressedStyle", &PROP_COMMANDBTN::nBitmapBtnPressedStyle},
        {u"BitmapBtnAlignment", &PROP_COMMANDBTN::nBitmapBtnAlignment},
    };
    for (const int_property& p : ints) {
      if (name.CompareNoCase(p.name) == 0) {
        m_cmd.*p.field = number;
        return 1;
      }
    }
    struct text_property {
      const char16_t* name;
      CString PROP_COMMANDBTN::*field;
    };
    static const text_property texts[] = {
        {u"HoverSound", &PROP_COMMANDBTN::strHoverSound},
        {u"OnClickSound", &PROP_COMMANDBTN::strOnClickSound},
        {u"BitmapDefault", &PROP_COMMANDBTN::strBitmapDefault},
        {u"BitmapHover", &PROP_COMMANDBTN::strBitmapHover},
    };
    for (const text_property& p : texts) {
      if (name.CompareNoCase(p.name) == 0) {
        m_cmd.*p.field = value;
        return 1;
      }
    }
  }
  return CControlText::SetControlProperty(container);
}

void CCommandBtn::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  if (auto* t = dynamic_cast<CCommandBtn*>(target)) t->m_cmd = m_cmd;
  CControlText::CopyProperties(target, offset, dx, dy);
}

BOOL CCommandBtn::CreateControlWindow(CWnd* parent, const char16_t*) {
  // The button must be owner-drawn for DrawControlItem to be asked to paint; the class name passed
  // in is ignored.
  m_prop.dwStyle |= BS_OWNERDRAW;
  const BOOL ok = CControlText::CreateControlWindow(parent, u"BUTTON");
  if (ok) EnableToolTips(TRUE);
  return ok ? TRUE : FALSE;
}

BOOL CCommandBtn::IsSelectableAt(CPoint point) {
  CRect rect;
  GetLocalRect(rect);
  return rect.PtInRect(point);
}

// FALSE tells the caller that this button does not use the picture. A match on either name reloads
// both.
BOOL CCommandBtn::ReloadImage(const CString& name) {
  if (name.CompareNoCase(m_cmd.strBitmapDefault) != 0 && name.CompareNoCase(m_cmd.strBitmapHover) != 0) return FALSE;
  LoadPictures();
  return TRUE;
}

void CCommandBtn::LoadPictures() {
  // Alignment and pressed offset are set before the bitmap test, so they apply to plain buttons
  // too. Values outside the known ones keep the current setting: an alignment of 7 changes
  // nothing.
  if (m_cmd.nBitmapBtnAlignment >= 0 && m_cmd.nBitmapBtnAlignment <= 3) m_nAlignment = m_cmd.nBitmapBtnAlignment;
  if (m_cmd.nBitmapBtnPressedStyle == 0) m_ptPressedOffset = CPoint(1, 1);
  if (m_cmd.nBitmapBtnPressedStyle == 1) m_ptPressedOffset = CPoint(0, 2);
  if (!m_cmd.bUseBitmaps) return;
  // A picture that cannot be loaded stays empty; the button draws without it.
  auto load = [](CDIB& dib, const CString& name) {
    // The old picture is dropped first, so an empty name or "none" clears it instead of leaving
    // the previous one on show.
    dib.DeleteObject();
    if (!name.IsEmpty() && name.CompareNoCase(u"none") != 0) dib.LoadImageFile(name);
  };
  load(m_bmpDefault, m_cmd.strBitmapDefault);
  load(m_bmpHover, m_cmd.strBitmapHover);
}

void CCommandBtn::RegisterInGroup() {
  CControlText::RegisterInGroup();
  // Raises the button above its siblings without moving or resizing it.
  if (GetSafeHwnd()) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ComputeLookColours();
  LoadPictures();
}

void CCommandBtn::ApplyStyles(BOOL quiet) {
  CControlText::ApplyStyles(quiet);
  // The pictures are loaded again because the record may have changed along with the styles.
  LoadPictures();
}

void CCommandBtn::ScaleControl(float fx, float fy) {
  if (m_cmd.bUseBitmaps) {
    // Pictures without a width are skipped. At factors 1.5 and 2, a 40 x 20 picture is shown at 60
    // x 40.
    if (m_bmpDefault.GetWidth() > 0)
      m_bmpDefault.SetDisplaySize(static_cast<int>(m_bmpDefault.GetWidth() * fx),
                                  static_cast<int>(m_bmpDefault.GetHeight() * fy));
    if (m_bmpHover.GetWidth() > 0)
      m_bmpHover.SetDisplaySize(static_cast<int>(m_bmpHover.GetWidth() * fx),
                                static_cast<int>(m_bmpHover.GetHeight() * fy));
  }
  CControlText::ScaleControl(fx, fy);
}

void CCommandBtn::SizeToContent() {
  const CRect old = GetControlRect();
  CRect rect = old;
  if (m_cmd.bUseBitmaps) {
    // Width and height are maximised separately so that either picture fits: 40 x 20 and 30 x 30
    // give 40 x 30.
    const int w = std::max(m_bmpDefault.GetWidth(), m_bmpHover.GetWidth());
    const int h = std::max(m_bmpDefault.GetHeight(), m_bmpHover.GetHeight());
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
  } else {
    const CSize size = MeasureText(GetDisplayText(m_prop.bStringTable_caption), &m_cfont);
    // The same allowance goes on both axes: a 50 x 16 caption gives 66 x 32 with one of these
    // extended styles and 58 x 24 without.
    const int extra = (m_prop.dwStyleEx & (0x20200 | 0x1)) ? 16 : 8;
    rect.right = rect.left + size.cx + extra;
    rect.bottom = rect.top + size.cy + extra;
  }
  MoveControl(rect, FALSE);
  CRect area = old;
  area.InflateRect(10, 10);
  RedrawParentArea(&area);
}

void CCommandBtn::WriteXml(std::ostream& out) {
  CControlText::WriteXml(out);
  // The description is closed here: every control's element ends.
  control_xml::write_tag(out, "</control>", 4);
}

// Only stores the state; the caller has to trigger the paint that uses it.
void CCommandBtn::SetDrawState(bool hovered, bool pressed, bool focused) {
  m_bHover = hovered;
  m_bPressed = pressed;
  m_bFocus = focused;
}

// Works through a local copy of the commands and stops at the first failure unless
// bContinueIfFalse is set. With results 1, 0, 1 and the flag off, the third command and the script
// are skipped but UpdateOthers still runs; with it on, all three run and the script follows.
void CCommandBtn::OnClicked() {
  control_globals& g = ControlGlobals();
  // The destructor clears the shared flag on every way out, including the early returns and an
  // exception from a command.
  struct busy_guard {
    bool& flag;
    explicit busy_guard(bool& f) : flag(f) { flag = true; }
    ~busy_guard() { flag = false; }
  } busy(g.button_busy);
  try {
    // In design mode a disabled button still runs its commands.
    if (bDisabled && !bDesignMode) return;
    m_bHover = false;
    // Everything the loop needs after a command is taken now: a command may
    // close the screen or the project, and with it this button.
    CCommandArray list;
    list.Copy(m_cmd.commands);
    const HWND self = m_hWnd;
    const CString script = m_prop.strScriptFunc;
    const INT_PTR count = list.GetSize();
    const BOOL continue_if_false = m_cmd.bContinueIfFalse;
    const BOOL show_failure = m_cmd.bShowFailureMessage;
    CWnd* view = GetParentWindow();
    // Settled before the loop, because a command may replace the main view and the comparison
    // would then give another answer.
    const bool on_main_view = view && view == CControlView::GetMainView();
    MarkLastClicked(this);

    bool last_ok = true;
    for (INT_PTR i = 0; i < count; ++i) {
      // The reference is into the local list, so the text stays valid even if the command
      // destroyed the button.
      const COMMAND& command = list[i];
      const int result = DoCommand(command, this);
      const CString& text = command.strCmd;
      // Such a command on the main view ends the click whatever its result: the rest of the list
      // and the script are dropped, and only the general refresh goes out. No member may be
      // touched from here on.
      if (command.Type == 2 && command.nSubType != 1 && on_main_view) {
        NotifyAllControls(nullptr, NOTIFY_VALUE_CHANGED, 0, nullptr, nullptr);
        return;
      }
      if (command.Type == 10) {
        const bool close_mini = text.GetLength() >= 17 && text.Left(17).CompareNoCase(u"Close Mini Screen") == 0;
        // A "Close Mini Screen" text that ends in .QNN does not end the click; the loop goes on to
        // the result check.
        const bool other_file = text.GetLength() >= 4 && text.Right(4).CompareNoCase(u".QNN") == 0;
        if (close_mini && !other_file) {
          NotifyAllControls(nullptr, NOTIFY_VALUE_CHANGED, 0, nullptr, nullptr);
          return;
        }
        // These project changes return without even the refresh, so nothing after them in the list
        // runs.
        if (text.CompareNoCase(u"Close project") == 0 || text.CompareNoCase(u"Open Parent Project") == 0 ||
            (text.GetLength() >= 17 && text.Left(17).CompareNoCase(u"Open Sub-Project:") == 0))
          return;
      }
      if (result >= 1 || continue_if_false) {
        // A failure that is allowed to pass counts as success, so it does not hold back the
        // script.
        last_ok = true;
        continue;
      }
      last_ok = false;
      if (show_failure)
        ControlServices().ShowFailureMessage(u"Error executing commands",
                                             u"One of the commands on the button failed to execute.",
                                             CommandTypeLabel(command.Type), text);
      break;
    }
    // Tested before any member is used again. A live window is not enough, since Windows may reuse
    // a handle, so the handle must also still map to this very object; the comparison uses only
    // the pointer's value. A button that had no window to begin with passes on to the script.
    if (!self || !::IsWindow(self) || CWnd::FromHandlePermanent(self) != this) {
      if (self) {
        NotifyAllControls(nullptr, NOTIFY_VALUE_CHANGED, 0, nullptr, nullptr);
        return;
      }
    }
    // A button with no commands can still carry a script, and then the script is the whole click.
    if ((count == 0 || last_ok) && !script.IsEmpty()) RunControlScript(this, script);
    UpdateOthers(NOTIFY_VALUE_CHANGED);
  } catch (...) {
    // A failure outside the commands ends the click quietly.
  }
}

void CCommandBtn::LeaveHover() {
  if (!m_bHover) return;
  m_bHover = false;
  // A transparent button shows its parent's pixels, so the parent's area has to be redrawn; an
  // opaque one repaints itself.
  if (m_prop.dwStyleEx & WS_EX_TRANSPARENT) {
    RedrawParentArea(nullptr);
  } else if (GetSafeHwnd()) {
    Invalidate(FALSE);
  }
}

LRESULT CCommandBtn::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case BM_SETSTYLE:
      // Dialogs mark the default button by changing its style, which would end owner drawing. The
      // request is remembered in m_bDefault and the low four bits are set back to BS_OWNERDRAW
      // before the base sees them.
      m_bDefault = (wparam & 0xF) == BS_DEFPUSHBUTTON;
      wparam = (wparam & ~0xFu) | BS_OWNERDRAW;
      break;
    case BM_SETCHECK:
      return 0;
    case BM_GETCHECK:
      return 0;
    case WM_GETDLGCODE: {
      const LRESULT base = CControlText::WindowProc(message, wparam, lparam);
      // An owner-drawn style cannot say whether the button is the default, so the answer comes
      // from m_bDefault, with the base's own two bits cleared first.
      return (base & ~(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) |
             (m_bDefault ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    case WM_KEYDOWN:
      if (wparam == VK_SPACE || wparam == VK_RETURN) {
        // Point (1,1) lies inside the button, so key down and key up act as a press and release
        // over it.
        SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        return 0;
      }
      break;
    case WM_KEYUP:
      if (wparam == VK_SPACE || wparam == VK_RETURN) {
        SendMessage(WM_LBUTTONUP, MK_LBUTTON, MAKELPARAM(1, 1));
        return 0;
      }
      break;
    case WM_MOUSEMOVE: {
      // A drag that began elsewhere does not light the button up. Nor does one that left it and
      // came back: hover returns on the first move after the mouse button is up.
      if ((wparam & MK_LBUTTON) && !m_bHover) break;
      // Moves reach the button while the pointer is over it, or while it
      // holds the capture: then the pointer may be elsewhere.
      const POINT pt{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      if (::PtInRect(&client, pt)) {
        if (!m_bHover) {
          m_bHover = true;
          Invalidate(FALSE);
          // Leave tracking is one-shot, so it is requested anew each time hover begins; without it
          // no WM_MOUSELEAVE would end the hover.
          TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
          TrackMouseEvent(&track);
          if (!m_cmd.strHoverSound.IsEmpty() && m_cmd.strHoverSound.CompareNoCase(u"none") != 0)
            PlayControlSound(m_cmd.strHoverSound);
        }
      } else {
        // Covers a captured pointer outside the client area.
        LeaveHover();
      }
      break;
    }
    case WM_MOUSELEAVE:
    // Losing the focus or a cancelled mode ends the hover too, even if the pointer has not moved.
    case WM_KILLFOCUS:
    case WM_CANCELMODE:
      LeaveHover();
      break;
    case WM_SETCURSOR:
      if (m_cmd.commands.GetSize() == 1 && m_cmd.commands[0].Type == 10 &&
          m_cmd.commands[0].strCmd.Left(4) == u"URL:") {
        ::SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // TRUE stops further processing, which would put the ordinary cursor back. Only a button
        // whose single command is a "URL:" text of type 10 gets the hand.
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN: {
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      if (m_prop.dwStyleEx & WS_EX_TRANSPARENT) RedrawParentArea(nullptr);
      return r;
    }
    case WM_ERASEBKGND: {
      const LRESULT r = CControlText::WindowProc(message, wparam, lparam);
      CaptureBackground();
      return r;
    }
    default:
      break;
  }
  return CControlText::WindowProc(message, wparam, lparam);
}
