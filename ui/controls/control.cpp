/*
 * Gives a screen's controls their common behaviour: ids, position, styles, window creation,
 * copying and message handling, with free helpers for scripts, groups and lists. The rectangle
 * fields and m_prop hold the wanted state; ApplyPosition and ApplyStyles carry it to the window
 * when there is one, so a control can be changed before its window exists. Messages enter through
 * WindowProc, which shows some to the parent, hands mouse input to HandleMouse and passes what is
 * left to the base class. The controls share the id counter, the locale separators and the
 * shift-key state.
 */
#include "ui/controls/control.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "common/registry_helper.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/text/unicode.h"
#include "platform/window/paint_check.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/control_document.h"
#include "ui/controls/control_view.h"
#include "ui/controls/design_state.h"

// The window classes keep no run-time class of their own: controls chain to
// CObject directly.
IMPLEMENT_DYNAMIC(CControl, CObject)

namespace {
// The next id to hand out. Ids below 500 count as not yet assigned.
int g_nextControlId = 500;

// The index is the control type, so the order must follow the type numbers. The part after the
// comma is a format for a number; paint_check_name cuts it off.
const char16_t* const k_labels[] = {
    u"None, %d",
    u"Screen, %d",
    u"Check Box Control, %d",
    u"Command Button Control, %d",
    u"Combo Box Control, %d",
    u"Edit Box Control, %d",
    u"Graph Control, %d",
    u"Group Box Control, %d",
    u"Model View Control, %d",
    u"Radio Button Control, %d",
    u"Slider  Control, %d",
    u"Static Form, %d",
    u"Static Text  Control, %d",
    u"Trevik Tool Control, %d",
    u"Animation Control, %d",
    u"Custom Control, %d",
    u"Tab Control, %d",
    u"Multimedia Control, %d",
    u"List Box, %d",
    u"Linked Control, %d",
};

// A paint check's report names a control by its type; the namer goes with
// the library.
std::string paint_check_name(HWND hwnd) {
  auto* control = dynamic_cast<CControl*>(CWnd::FromHandlePermanent(hwnd));
  // A window that is not a permanent CControl gets an empty name.
  if (!control) return {};
  const int type = control->GetControlType();
  std::u16string label = ControlTypeLabel(type);
  // Type 6 turns "Graph Control, %d" into "control type 6, Graph Control".
  if (size_t comma = label.find(u','); comma != std::u16string::npos) label.resize(comma);
  return "control type " + std::to_string(type) + ", " + plat_utf16_to_utf8(label);
}

// The static object sets the namer on loading and takes it back on unloading, so the paint check
// does not keep a pointer to a function that is gone.
struct paint_check_namer {
  paint_check_namer() { plat_paint_check_set_namer(paint_check_name); }
  ~paint_check_namer() { plat_paint_check_set_namer(nullptr); }
} namer;

}  // namespace

const char16_t* ControlTypeLabel(int type) {
  // Types outside 0 to 19 give an empty string rather than null, so the result can be used as text
  // without a test.
  if (type < 0 || type >= static_cast<int>(sizeof(k_labels) / sizeof(k_labels[0]))) return u"";
  return k_labels[type];
}

control_globals& ControlGlobals() {
  // Built at the first call, so a control constructed during static initialisation already finds
  // it ready.
  static control_globals globals;
  return globals;
}

void ReadLocaleSeparators() {
  control_globals& g = ControlGlobals();
  if (g.separators_read) return;
  // Set before the registry is read, so the attempt is made once even if the key cannot be opened;
  // the separators then keep the values they had.
  g.separators_read = true;
  CRegistryHelper reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (reg.SetKey(u"Control Panel\\International", FALSE)) {
    g.decimal_separator = reg.ReadString(u"sDecimal", u".");
    g.thousands_separator = reg.ReadString(u"sThousand", u",");
  }
}

CControl::CControl() {
  ReadLocaleSeparators();
  rectDesign = {};
}

CControl::~CControl() {
  // Both places hold a plain pointer to this control, so it has to be withdrawn from the group and
  // from the document's focus before the object goes.
  ForgetGroupControl(this);
  if (m_pDocument && m_pDocument->GetFocusControl() == this) m_pDocument->SetFocusControl(nullptr);
}

// Resets the stored properties and the source id. The control id and the rectangle are left as
// they are.
void CControl::ResetDefaults() {
  m_prop.nFileVersion = CONTROL_FILE_VERSION;
  m_prop.nBuild = CONTROL_FILE_BUILD;
  nSourceID = -1;
  m_prop.bStringTable_caption = m_prop.bStringTable_tooltip = m_prop.bStringTable_other = 0;
  m_prop.nToolTipMode = 0;
  m_prop.bWIPT = 0;
  const int app = ControlServices().GetAppType();
  // In application types 2 and 11 a new control starts as a visible child window; elsewhere only
  // the tab stop is set.
  m_prop.dwStyle = (app == 2 || app == 11) ? (WS_CHILD | WS_VISIBLE | WS_TABSTOP) : WS_TABSTOP;
  m_prop.dwStyleEx = 0;
  m_prop.strHelpString.Empty();
  m_prop.strWindowText.Empty();
  m_prop.cstrToolTip.Empty();
  m_prop.strScriptFunc.Empty();
  m_prop.nClipboardIndex = 1000;
  m_prop.nSumOwnerID = 0;
  m_prop.bUpdateOthers = 0;
  m_prop.fSumLimit = 1.0f;
  m_prop.nSumMode = 1;
  m_prop.arrSumGroup.RemoveAll();
  m_prop.bStartDisabled = 0;
  m_prop.bActOnConditions = 0;
  m_prop.nGroupKey = 0;
  m_prop.bInGroup = 0;
}

void CControl::ReadUpdateOthersDefault(const char16_t* prefix, int fallback) {
  // The profile key is the prefix joined directly to the name: "X" gives "XbUpdateOthers".
  CString key = CString(prefix) + u"bUpdateOthers";
  m_prop.bUpdateOthers = ControlServices().ProfileInt(u"Controls", key, fallback);
}

// Here there is no value to add up. Both output arguments stay untouched, so the caller must test
// the result before using them.
BOOL CControl::GetSumValue(float*, CString*) { return FALSE; }

// --- identity

void CControl::AssignControlId() {
  // Keeps the counter above the ids it meets. A control with id 0 gets 500 and the counter moves
  // to 501; one that arrives with 620 keeps it and the counter moves to 621.
  if (nControlID < 500) {
    nControlID = g_nextControlId++;
  } else if (g_nextControlId <= nControlID) {
    // The largest id leaves the next one where it is rather than overflow.
    g_nextControlId = nControlID < INT32_MAX ? nControlID + 1 : nControlID;
  }
}

// Skips one number without giving it to a control.
void CControl::ReserveControlId() { ++g_nextControlId; }
// The value is taken as it is. Set below an id still in use, the counter would hand that id out
// again.
void CControl::ResetControlIdCounter(int next) { g_nextControlId = next; }
int CControl::PeekControlIdCounter() { return g_nextControlId; }

// The leading colons pick the free function; without them the method would call itself without
// end.
BOOL CControl::IsDesignMode() const { return ::IsDesignMode(); }

void CControl::SetToolTipText(const CString& text, BOOL quiet) {
  // The text is stored in either case; quiet only keeps the parent from being told.
  m_prop.cstrToolTip = text;
  // The screen's tooltip shows the new text from now on.
  if (!quiet && GetSafeHwnd())
    if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, WM_CONTROL_TOOLTIP_CHANGED, WPARAM(this), 0);
}

CControlDocument* CControl::GetDocument() { return GetControlDocument(this); }

void CControl::MarkDocumentModified() {
  if (CControlDocument* doc = GetDocument()) doc->SetModifiedFlag(TRUE);
}

CRect CControl::GetControlRect() const {
  // Edges that would pass an int stop at its end.
  const auto edge = [](int from, int size) { return int(std::clamp<int64_t>(int64_t(from) + size, INT32_MIN, INT32_MAX)); };
  // The rectangle is in the parent's client coordinates. With nLeft 2147483600 and nWidth 100 the
  // right edge stops at 2147483647 instead of wrapping to a negative number.
  return CRect(nLeft, nTop, edge(nLeft, nWidth), edge(nTop, nHeight));
}

// The same size as GetControlRect but with its origin at 0, 0, for use inside the control's own
// window. It returns the caller's rect, so the call can stand within an expression.
CRect& CControl::GetLocalRect(CRect& rect) const {
  rect = CRect(0, 0, nWidth, nHeight);
  return rect;
}

// Changes the fields alone; the window stays where it is until ApplyPosition runs.
void CControl::SetRectFields(const CRect& rect) {
  nLeft = rect.left;
  nTop = rect.top;
  nWidth = rect.Width();
  nHeight = rect.Height();
}

void CControl::RedrawParentArea(const CRect* rect) {
  if (!GetSafeHwnd()) return;
  // rect is in the parent's coordinates, and null means the control's own area. The parent is
  // painted first, without its children, and the control afterwards, so that a control showing
  // what lies beneath it finds that already fresh.
  CRect area = rect ? *rect : GetControlRect();
  if (HWND parent = ::GetParent(m_hWnd)) {
    ::InvalidateRect(parent, &area, TRUE);
    ::RedrawWindow(parent, &area, nullptr, RDW_ERASE | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_INVALIDATE);
  }
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

// The width is that of the widest line and the height is the sum of the lines, with 4 added to
// both: lines of 50 by 16 and 80 by 16 give 84 by 36.
CSize CControl::MeasureText(const CString& text, CFont* font) {
  CSize size(0, 0);
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = font ? ::SelectObject(dc, HFONT(*font)) : nullptr;
  CStringArray lines;
  SplitString(text, u'\n', &lines);
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    SIZE line{};
    ::GetTextExtentPoint32W(dc, lines[i], lines[i].GetLength(), &line);
    if (line.cx > size.cx) size.cx = line.cx;
    size.cy += line.cy;
  }
  // The caller's font must leave the DC before the DC is released, as the caller still owns it and
  // may delete it.
  if (old) ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  size.cx += 4;
  size.cy += 4;
  return size;
}

// --- enabling, redrawing, moving

BOOL CControl::EnableControlWindow(BOOL enable) { return GetSafeHwnd() ? EnableWindow(enable) : FALSE; }

// bDisabled changes even without a window, so the state is not lost. It must be set before the
// redraw, because drawing code such as DrawCaption reads it. The result is that of the redraw,
// hence FALSE without a window.
BOOL CControl::EnableControl(BOOL enable) {
  EnableControlWindow(enable);
  bDisabled = !enable;
  return RedrawControl(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

BOOL CControl::ToggleEnabled() { return EnableControl(!bDisabled); }

BOOL CControl::RedrawControl(const RECT* rect, HRGN region, UINT flags) {
  return GetSafeHwnd() ? ::RedrawWindow(m_hWnd, rect, region, flags) : FALSE;
}

CWnd* CControl::GetParentWindow() { return GetSafeHwnd() ? GetParent() : nullptr; }

int SnapCoordinate(int v) {
  control_services& s = ControlServices();
  if (s.ProfileInt(u"General", u"SnapTo", 1) != 1) return v;
  const int size = s.ProfileInt(u"General", u"SnapSize", 15);
  if (size <= 0) return v;  // a size of 0 would divide by zero
  const int r = v % size;
  // Rounds to the nearest grid line. With size 15 half the step rounds up to 8: 37 has remainder 7
  // and goes back to 30, while 38 has remainder 8 and goes on to 45.
  if (static_cast<int>(std::ceil(size * 0.5)) > r) return v - r;
  return v + size - r;
}

BOOL CControl::MoveControl(const CRect& rect, BOOL snap) {
  // While the tab order is being edited the move is refused before a field changes.
  if (m_prop.bTabOrderEditing) return 0;
  // The selection's marks lie round the control, drawn by the parent:
  // they go from the old place and are drawn whole at the new.
  CWnd* parent = GetParentWindow();
  // The old area must be invalidated before SetRectFields, since GetControlRect works from the
  // fields about to be overwritten.
  if (parent) {
    CRect old = GetControlRect();
    old.InflateRect(CONTROL_MARK_DEPTH, CONTROL_MARK_DEPTH);
    ::InvalidateRect(parent->GetSafeHwnd(), &old, TRUE);
  }
  SetRectFields(rect);
  // Only the low byte of snap counts. The position is snapped and the size is kept.
  if (snap & 0xFF) {
    nLeft = SnapCoordinate(nLeft);
    nTop = SnapCoordinate(nTop);
  }
  // Runs once the fields are final and before the window moves, so a handler sees the new
  // rectangle in the fields but the old one on the window.
  OnRectChanged();
  MarkDocumentModified();
  if (parent) {
    CRect now = GetControlRect();
    now.InflateRect(CONTROL_MARK_DEPTH, CONTROL_MARK_DEPTH);
    ::InvalidateRect(parent->GetSafeHwnd(), &now, TRUE);
  }
  // FALSE means there was no window to move; the fields have changed all the same.
  return ApplyPosition(TRUE);
}

BOOL CControl::ApplyPosition(BOOL repaint) {
  if (!GetSafeHwnd()) return FALSE;
  MoveWindow(nLeft, nTop, nWidth, nHeight, repaint);
  return TRUE;
}

void CControl::ScaleControl(float fx, float fy) {
  const bool fx_plain = fx == 0.0f || fx == 1.0f;
  const bool fy_plain = fy == 0.0f || fy == 1.0f;
  // Nothing is done, and rectDesign is left alone, when both factors are 0 or 1.
  if (fx_plain && fy_plain) return;
  rectDesign = {nLeft, nTop, nWidth, nHeight};
  const CRect r = GetControlRect();
  // The edges are scaled, not the sizes, so neighbours that touch still touch. At 1.5 a control
  // from 10 to 25 runs from 15 to 37, and one that began at 25 begins at 37 too.
  const CRect scaled(static_cast<int>(r.left * fx), static_cast<int>(r.top * fy), static_cast<int>(r.right * fx),
                     static_cast<int>(r.bottom * fy));
  // With a window the move goes through MoveControl, which also marks the document modified;
  // without one only the fields change.
  if (GetSafeHwnd()) {
    MoveControl(scaled, FALSE);
  } else {
    SetRectFields(scaled);
  }
}

// --- windows and styles

BOOL CControl::CreateControlWindow(CWnd* parent, const char16_t* cls) { return CreateOwnWindow(parent, cls, false); }

BOOL CControl::CreatePlainWindow(CWnd* parent, const char16_t* cls) { return CreateOwnWindow(parent, cls, true); }

// The border is added once the window exists, so the frame is drawn with the
// control's own size; a plain window takes no extended style and is never
// hosted.
BOOL CControl::CreateOwnWindow(CWnd* parent, const char16_t* cls, bool plain) {
  DWORD style = GetControlStyle();
  const bool border = (style & WS_BORDER) != 0;
  style &= ~WS_BORDER;
  // The id must be settled before the window is made, because it is passed on as the child
  // window's id.
  AssignControlId();
  const CRect rect = GetControlRect();
  BOOL ok;
  if (bHosted && !plain) {
    // A hosted control needs two steps: a window without extended style, then the hosted control,
    // which gets the extended style. The second is skipped if the first fails, and ok reports
    // both.
    ok = CWnd::CreateEx(0, cls, m_prop.strWindowText, style, rect, parent, nControlID);
    if (ok) ok = CreateHostedControl(m_prop.dwStyleEx, cls, m_prop.strWindowText, style, rect, parent, nControlID);
  } else {
    ok = CWnd::CreateEx(plain ? 0 : WindowStyleEx(), cls, m_prop.strWindowText, style, rect, parent, nControlID);
  }
  if (ok) {
    if (border) ModifyStyle(0, WS_BORDER, SWP_FRAMECHANGED);
    // Joined after success only, so a control whose window could not be made does not become its
    // group's entry.
    RegisterInGroup();
  }
  EnableToolTips(TRUE);
  return ok;
}

// Brings a live window's styles in line with the properties. A nonzero quiet, such as the -1 from
// MarkLastClicked, leaves the document's modified flag alone.
void CControl::ApplyStyles(BOOL quiet) {
  if (GetSafeHwnd()) {
    const DWORD style = GetStyle();
    const DWORD wanted = GetControlStyle();
    // The first argument holds the bits to remove, the second those to add. Equal styles skip the
    // call and with it the frame's redraw.
    if (style != wanted) ModifyStyle(style & ~wanted, wanted & ~style, SWP_FRAMECHANGED);
    const DWORD ex = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    const DWORD wanted_ex = WindowStyleEx();
    if (ex != wanted_ex) ModifyStyleEx(ex & ~wanted_ex, wanted_ex & ~ex, SWP_FRAMECHANGED);
  }
  if (!quiet) MarkDocumentModified();
  EnableToolTips(TRUE);
}

DWORD CControl::WindowStyleEx() {
  // The transparent bit is added on the way out and not stored in m_prop, so copies made by
  // CopyProperties do not inherit it.
  return m_prop.dwStyleEx | (ShowsScreenBeneath() ? static_cast<DWORD>(WS_EX_TRANSPARENT) : 0);
}

void CControl::RegisterInGroup() {
  if (m_prop.bInGroup) SetGroupControl(m_prop.nGroupKey, this);
}

int CControl::UpdateOthers(int code) {
  // With the option off nobody is told, and the answer is still TRUE.
  if (!m_prop.bUpdateOthers) return TRUE;
  return NotifyAllControls(this, code, 0, nullptr, nullptr);
}

// --- copying

void CControl::CopyProperties(CControl* target, BOOL offset, int dx, int dy) {
  // The target keeps its own id and gets this control's id as its source id. Only fields change: a
  // target that already has a window needs ApplyStyles and ApplyPosition afterwards.
  PROP_CONTROL& t = target->m_prop;
  t.bStringTable_caption = m_prop.bStringTable_caption;
  t.bStringTable_tooltip = m_prop.bStringTable_tooltip;
  t.bStringTable_other = m_prop.bStringTable_other;
  t.nToolTipMode = m_prop.nToolTipMode;
  t.bWIPT = m_prop.bWIPT;
  t.nClipboardIndex = m_prop.nClipboardIndex;
  t.bActOnConditions = m_prop.bActOnConditions;
  t.bInGroup = m_prop.bInGroup;
  t.nGroupKey = m_prop.nGroupKey;
  t.bStartDisabled = m_prop.bStartDisabled;
  t.dwStyle = m_prop.dwStyle;
  t.dwStyleEx = m_prop.dwStyleEx;
  t.strHelpString = m_prop.strHelpString;
  t.cstrToolTip = m_prop.cstrToolTip;
  t.strScriptFunc = m_prop.strScriptFunc;
  t.strWindowText = m_prop.strWindowText;
  t.bUpdateOthers = m_prop.bUpdateOthers;
  target->nLeft = nLeft;
  target->nTop = nTop;
  target->nWidth = nWidth;
  target->nHeight = nHeight;
  target->nSourceID = nControlID;
  if (offset) {
    target->nLeft += dx;
    target->nTop += dy;
  }
  // The sum settings are not copied but set to the values ResetDefaults uses, so the copy does not
  // claim the original's members.
  t.fSumLimit = 1.0f;
  t.nSumMode = 1;
  t.arrSumGroup.RemoveAll();
  target->bTemporary = FALSE;
}

// --- verbs

int CControl::SetControlProperty(GENERALCONTAINER* container) {
  // pData must point to a CString with the verb and pName, if set, to one with the argument; the
  // casts cannot check this. A missing container or verb gives 0.
  if (!container || !container->pData) return 0;
  const CString& verb = *static_cast<CString*>(container->pData);
  const CString arg = container->pName ? *static_cast<CString*>(container->pName) : CString();
  // Case does not matter, but colons and blanks do, which is why the spellings are listed one by
  // one.
  auto is = [&](const char16_t* name) { return verb.CompareNoCase(name) == 0; };
  if (is(u"DisableUpdates")) {
    bUpdatesEnabled = 0;
    return 0;
  }
  if (is(u"EnableUpdates")) {
    bUpdatesEnabled = 1;
    return 1;
  }
  // Goes by the id through the main view's screen, not through this object, and returns 0 if that
  // screen has no such control. The action numbers are 0 show, 1 hide, 2 enable, 3 disable.
  if (is(u"Hide Control:") || is(u"HideControl")) return ShowControlById(nControlID, 1);
  if (is(u"Show Control:") || is(u"ShowControl")) return ShowControlById(nControlID, 0);
  if (is(u"Disable Control:") || is(u"DisableControl") || is(u"Disable Control"))
    return ShowControlById(nControlID, 3);
  if (is(u"EnableControl") || is(u"Enable Control") || is(u"Enable Control:")) return ShowControlById(nControlID, 2);
  if (is(u"SetSumLimit")) {
    float limit = 0.0f;
    // Text that does not start with a number leaves the limit as it was, yet the verb still
    // returns 1.
    if (std::sscanf(arg.ToUtf8().c_str(), "%f", &limit) == 1) m_prop.fSumLimit = limit;
    return 1;
  }
  return 0;
}

BOOL CControl::GetControlProperty(GENERALCONTAINER* container) {
  if (!container || !container->pData) return FALSE;
  return static_cast<CString*>(container->pData)->Compare(u"Whugahuufmaduf") == 0;
}

// --- window procedure

LRESULT CControl::HandleMouse(UINT message, WPARAM wparam, LPARAM lparam, bool* handled) {
  *handled = false;
  // The handled flag decides what WindowProc does next: true returns the result at once, false
  // lets the base class have the message too.
  HWND parent = ::GetParent(m_hWnd);
  const BOOL design = IsDesignMode();
  switch (message) {
    case WM_LBUTTONDOWN:
      if (design) {
        SetFocus();
        // The type goes in the high word and the mouse key flags in the low one: type 3 with Ctrl
        // held gives 0x30008. The parent also gets the control's address.
        if (parent)
          ::SendMessageW(parent, WM_CONTROL_DESIGN_CLICK, reinterpret_cast<WPARAM>(this),
                         static_cast<LPARAM>((GetControlType() << 16) | (wparam & 0xFFFF)));
        *handled = true;
        return 0;
      }
      // While the screen is running, a click does not give the focus to group boxes and static
      // texts.
      if (GetControlType() != CTL_GROUPBOX && GetControlType() != CTL_STATICTEXT) SetFocus();
      return 0;
    case WM_LBUTTONDBLCLK:
      if (design) {
        SetFocus();
        if (parent) ::SendMessageW(parent, WM_COMMAND, 32819, 0);
        *handled = true;
      }
      return 0;
    case WM_RBUTTONDOWN:
      SetFocus();
      if (design) {
        // The casts to short keep the sign, so a point left of or above the window stays negative.
        // This message brings client coordinates while the menu wants screen ones; WM_CONTEXTMENU
        // below brings screen coordinates already.
        POINT pt{static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF)};
        ::ClientToScreen(m_hWnd, &pt);
        ShowControlMenu(CPoint(pt.x, pt.y), this);
      }
      return 0;
    case WM_CONTEXTMENU:
      if (design) {
        CPoint at(static_cast<short>(lparam & 0xFFFF), static_cast<short>((lparam >> 16) & 0xFFFF));
        // From the keyboard (no point): at the control's top-left corner.
        if (at.x == -1 && at.y == -1) {
          POINT corner{0, 0};
          ::ClientToScreen(m_hWnd, &corner);
          at = CPoint(corner.x, corner.y);
        }
        ShowControlMenu(at, this);
        *handled = true;
      }
      return 0;
    default:
      return 0;
  }
}

LRESULT CControl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // An exception from a handler stops in this function, with 0 as the result, instead of passing
  // out through the system's message dispatch.
  try {
    HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr;
    control_globals& g = ControlGlobals();
    switch (message) {
      case WM_SETCURSOR:
        // The parent gets its own handle in wparam, as if the pointer were over it.
        if (parent) ::SendMessageW(parent, WM_SETCURSOR, reinterpret_cast<WPARAM>(parent), lparam);
        break;
      case WM_KEYDOWN:
        // Kept in the shared globals, so a shift pressed in one control is still known when the
        // focus has moved to another before Tab.
        if (wparam == VK_SHIFT) g.shift_held = true;
        // The four arrow keys have consecutive codes, from left to down. The control still gets
        // the key itself after the parent has seen it.
        if (wparam >= VK_LEFT && wparam <= VK_DOWN && parent) ::SendMessageW(parent, message, wparam, lparam);
        // The editing keys are the screen's, taken as they go down (Ctrl
        // may come up before the letter does).
        if ((::GetKeyState(VK_CONTROL) & 0x8000) &&
            (wparam == 'C' || wparam == 'N' || wparam == 'S' || wparam == 'V' || wparam == 'X') && parent)
          ::SendMessageW(parent, message, wparam, lparam);
        break;
      case WM_KEYUP:
        if (wparam == VK_SHIFT) g.shift_held = false;
        if ((wparam == VK_ESCAPE || wparam == VK_DELETE || wparam == VK_F5) && parent)
          ::SendMessageW(parent, message, wparam, lparam);
        break;
      case WM_CHAR:
        if (wparam == VK_TAB) {
          if (CControlDocument* doc = GetDocument()) {
            // Shift from either source turns the direction round.
            CControl* next = doc->NextInTabOrder(this, g.shift_held || (::GetKeyState(VK_SHIFT) & 0x8000));
            if (next && next->GetSafeHwnd()) {
              next->SetFocus();
              doc->SetFocusControl(next);
            }
          }
          // The Tab ends here, even without a next control, so that it is not typed into an edit
          // field.
          return 0;
        }
        if (wparam == VK_ESCAPE && parent) ::SendMessageW(parent, message, wparam, lparam);
        break;
      case WM_CONTROL_PROPERTIES:
        // With wparam 1 the properties are applied, lparam being the quiet flag of ApplyStyles,
        // and the answer is 1 or 0. Otherwise the answer is the address of m_prop itself, not a
        // copy, so the sender edits the live properties and may use them as long as the control
        // exists.
        if (wparam == 1) {
          try {
            MarkDocumentModified();
            ApplyStyles(static_cast<BOOL>(lparam));
            // A tooltip typed in the editor shows from now on.
            if (m_hWnd && ::IsWindow(m_hWnd)) SetToolTipText(m_prop.cstrToolTip, FALSE);
            // The property editor's change shows at once.
            if (m_hWnd && ::IsWindow(m_hWnd)) Invalidate(TRUE);
            return 1;
          } catch (...) {
            return 0;
          }
        }
        return reinterpret_cast<LRESULT>(&m_prop);
      case WM_SETFOCUS:
        if (CControlDocument* doc = GetDocument()) doc->SetFocusControl(this);
        break;
      case WM_NCHITTEST:
        // In design mode a control selected only near its edge (a frame, a
        // group box) lets the pointer through elsewhere: a click inside
        // reaches what lies under it, the screen at last.
        if (IsDesignMode()) {
          // The message carries screen coordinates, and the macros keep their sign, which matters
          // on a monitor left of or above the main one.
          POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
          ::ScreenToClient(m_hWnd, &at);
          if (!IsSelectableAt(CPoint(at.x, at.y))) return HTTRANSPARENT;
        }
        break;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_CONTEXTMENU: {
        bool handled = false;
        const LRESULT r = HandleMouse(message, wparam, lparam, &handled);
        if (handled) return r;
        break;
      }
      default:
        break;
    }
    // The messages and menus above may have destroyed the window, so it is tested again before the
    // base class gets the message.
    if (!m_hWnd || !::IsWindow(m_hWnd)) return 0;
    return CWnd::WindowProc(message, wparam, lparam);
  } catch (...) {
    return 0;
  }
}

// --- free helpers

int SplitString(const CString& text, char16_t separator, CStringArray* out) {
  // Replaces what out held and yields at least one item: an empty text gives one empty item,
  // "a,,b" cut at commas gives three, and "a," gives two.
  out->RemoveAll();
  int start = 0;
  for (;;) {
    const int at = text.Find(separator, start);
    if (at < 0) {
      out->Add(text.Mid(start));
      break;
    }
    out->Add(text.Mid(start, at - start));
    start = at + 1;
  }
  return static_cast<int>(out->GetSize());
}

// Adds to what out already holds, unlike SplitString, and returns the total count. Bracketed takes
// the part between the first "(" and the first ")": f(a,"b,c") gives a and "b,c", with the quotes
// kept. Missing brackets or an empty list add nothing.
int SplitList(const CString& text, BOOL bracketed, CStringArray* out) {
  CString list = text;
  if (bracketed) {
    const int open = list.Find(u'(');
    const int close = list.Find(u')');
    if (open < 0 || close < open) return static_cast<int>(out->GetSize());
    list = list.Mid(open + 1, close - open - 1);
    list.Trim();
  }
  if (list.IsEmpty()) return static_cast<int>(out->GetSize());
  // Cut only at the commas outside double quotes, so that a quoted comma
  // keeps its item whole and no item is lost.
  bool quoted = false;
  int start = 0;
  for (int i = 0; i < list.GetLength(); ++i) {
    const char16_t ch = list[i];
    if (ch == u'"') quoted = !quoted;
    if (ch == u',' && !quoted) {
      out->Add(list.Mid(start, i - start));
      start = i + 1;
    }
  }
  // The piece after the last comma is added even when empty, so "a," gives two items.
  out->Add(list.Mid(start));
  return static_cast<int>(out->GetSize());
}

int RunControlScript(CControl* control, const CString& text) {
  CString script = text;
  // A text passed in wins over the control's own script. control may be null as long as there is a
  // text; with neither the answer is -1.
  if (script.IsEmpty() && control) script = control->m_prop.strScriptFunc;
  if (script.IsEmpty()) return -1;
  return ControlServices().RunScript(control, script);
}

// Returns 1 once the control is found, whether or not the action changed something, and 0 without
// a main view or a match.
int ShowControlById(int id, int action) {
  CControlView* main = CControlView::GetMainView();
  if (!main) return 0;
  CControl* control = main->GetScreenDoc()->FindControlByIdOrSource(id);
  if (!control) return 0;
  switch (action) {
    case 0:
      if (control->GetSafeHwnd()) control->ShowWindow(SW_SHOW);
      break;
    case 1:
      if (control->GetSafeHwnd()) control->ShowWindow(SW_HIDE);
      break;
    case 2:
      // Works without a window too, since EnableControl keeps the state in bDisabled; showing and
      // hiding need a window.
      control->EnableControl(TRUE);
      break;
    case 3:
      control->EnableControl(FALSE);
      break;
    default:
      break;
  }
  if (control->GetSafeHwnd()) ::InvalidateRect(control->GetSafeHwnd(), nullptr, TRUE);
  return 1;
}

// Makes the control its group's current entry and restyles the one before it and itself, command
// buttons only. The entry changes before either is restyled. The first click in a group records
// the control and restyles nothing.
void MarkLastClicked(CControl* control) {
  if (!control->m_prop.bActOnConditions) return;
  CControl* previous = GetGroupControl(control->m_prop.nGroupKey);
  SetGroupControl(control->m_prop.nGroupKey, control);
  if (!previous) return;
  if (previous != control && previous->GetSafeHwnd() && previous->GetControlType() == CTL_COMMANDBTN)
    previous->ApplyStyles(-1);
  if (control->GetControlType() == CTL_COMMANDBTN) control->ApplyStyles(-1);
}

int RefreshSumGroup(CControl* control) {
  CControlDocument* doc = GetControlDocument(control);
  // nSumOwnerID names the control that holds the member list, so a refresh can start from a
  // member. Without a document or an owner the answer is -1.
  CControl* owner = doc ? doc->FindControlOnAnyScreen(control->m_prop.nSumOwnerID) : nullptr;
  if (!owner) return -1;
  // Members that can no longer be found are passed over. The owner sends its update last, after
  // its members, and a control with bUpdateOthers off sends none.
  for (INT_PTR i = 0; i < owner->m_prop.arrSumGroup.GetSize(); ++i)
    if (CControl* member = doc->FindControlOnAnyScreen(owner->m_prop.arrSumGroup[i])) member->UpdateOthers(101);
  owner->UpdateOthers(101);
  return 1;
}

int GetRunList(CStringArray* runs) { return ControlServices().EngineOperation(5, runs); }

int PlayControlSound(const CString& name) { return ControlServices().PlaySound(name); }
