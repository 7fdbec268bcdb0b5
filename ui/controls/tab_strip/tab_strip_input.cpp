// The tab strip's mouse and keys (see tab_strip.h): presses on tabs and
// buttons, held scroll buttons, highlights, notifications, and the keys
// that switch tabs while the strip has the focus.
#include <algorithm>
#include <cstring>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/tooltips.h"
#include "ui/controls/tab_strip/tab_strip.h"

namespace {

// Input arrives at WindowProc, which hands presses, moves, timer ticks and keys to their handlers.
// HitTest turns a point into one number that steers them: zero or more is a tab's index, a
// negative value a button or CTCHT_NOWHERE. The handlers change m_nSel, the item flags and
// m_buttonState, then lay out and repaint. A press sets m_nPressed, the mouse capture and a timer
// where needed, and the release clears them. Notify calls the parent synchronously, so indexes and
// the window itself are checked again after it.
constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kRepeatTick = 100;   // ms between looks at a held button
// Looked at on each 100 ms tick, so with ticks near 100, 200 and 300 ms after a step the next one
// comes at about 300 ms.
constexpr DWORD kRepeatStep = 250;  // ms between two steps of a held button
// Must equal the kDragTimer in tab_strip_edit.cpp: OnDragTick and EndDrag there re-arm and stop
// this timer by its id.
constexpr UINT_PTR kDragTimer = 2;
constexpr UINT kDragDelay = 300;  // ms a tab is held before it drags

}  // namespace

// The result indexes m_buttonState and m_buttonRect. Tabs and CTCHT_NOWHERE give -1, so a caller
// must know that it holds a button's hit before indexing with it.
int TabStripButtonOfHit(int hit) {
  switch (hit) {
    case CTCHT_ONFIRSTBUTTON: return TSB_FIRST;
    case CTCHT_ONPREVBUTTON: return TSB_PREV;
    case CTCHT_ONNEXTBUTTON: return TSB_NEXT;
    case CTCHT_ONLASTBUTTON: return TSB_LAST;
    case CTCHT_ONCLOSEBUTTON: return TSB_CLOSE;
    default: return -1;
  }
}

int CCustomTabCtrl::HitTest(CPoint client_point) {
  const CPoint p = ToWorking(client_point);
  static const int order[] = {CTCHT_ONCLOSEBUTTON, CTCHT_ONFIRSTBUTTON, CTCHT_ONPREVBUTTON, CTCHT_ONNEXTBUTTON,
                              CTCHT_ONLASTBUTTON};
  // Buttons come before tabs, so a button lying over a tab gets the click. State 0 means the
  // button is not there, and its rectangle is passed over.
  for (int hit : order) {
    const int b = TabStripButtonOfHit(hit);
    if (m_buttonState[b] != 0 && m_buttonRect[b].PtInRect(p)) return hit;
  }
  for (int i = 0; i < GetItemCount(); ++i)
    if (m_items[size_t(i)]->HitTest(p)) return i;
  return CTCHT_NOWHERE;
}

// Returns the parent's answer, or 0 without a parent, which CommitLabel reads as consent. The
// index may also be a negative hit code; when GetItem finds no item, the label and flags stay
// zero. The block lives on the stack, so the parent may use its pointer only during the call.
LRESULT CCustomTabCtrl::Notify(int code, int index, CPoint point) {
  CWnd* parent = GetParent();
  if (!parent) return 0;
  TABSTRIP_NOTIFY block;
  std::memset(&block, 0, sizeof block);
  block.hdr.hwndFrom = m_hWnd;
  block.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  block.hdr.code = UINT(code);
  block.nItem = index;
  block.ptHitTest = point;
  if (const CCustomTabCtrlItem* item = GetItem(index)) {
    // The zeros from memset end the string: a label of 50 characters arrives as its first 39.
    const int n = std::min(39, item->strText.GetLength());
    for (int i = 0; i < n; ++i) block.szLabel[i] = item->strText[i];
    block.lParam = item->lParam;
    block.rcText = item->rcText;
    block.fSelected = item->bSelected;
    block.fHighlighted = item->bHighlighted;
  }
  return parent->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&block));
}

// Ctrl toggles one tab; without it the tab is highlighted and the others lose theirs.
// bHighlightChanged is cleared first, so afterwards it marks this step's changes, which
// OnLButtonDown reports. With tabs 1 and 3 highlighted, a plain click on 2 selects 2, then
// highlights it and clears 1 and 3, and all three are marked.
void CCustomTabCtrl::HighlightStep(int index, bool ctrl, bool scroll) {
  if (!(GetStyle() & CTCS_MULTIHIGHLIGHT) || !ValidIndex(index)) return;
  for (auto& i : m_items) i->bHighlightChanged = 0;
  CCustomTabCtrlItem& item = *m_items[size_t(index)];
  if (!ctrl) {
    if (!item.bHighlighted) {
      item.bHighlighted = 1;
      item.bHighlightChanged = 1;
      for (int i = 0; i < GetItemCount(); ++i) {
        CCustomTabCtrlItem& other = *m_items[size_t(i)];
        if (i == index || i == m_nSel || !other.bHighlighted) continue;
        other.bHighlighted = 0;
        if (scroll) other.bHighlightChanged = 1;
      }
    }
  } else if (index != m_nSel) {
    item.bHighlighted = !item.bHighlighted;
    if (!scroll) {
      Invalidate(FALSE);
      return;
    }
    item.bHighlightChanged = 1;
  }
  if (scroll) RecalcLayout(TSA_MAKE_VISIBLE, index);
  Invalidate(FALSE);
}

// FALSE means an invalid or disabled tab, with the selection untouched. A tab already selected
// gives TRUE with *changed false: it is still scrolled into view, but the callers send no
// CTCN_SELCHANGE.
BOOL CCustomTabCtrl::SelectWithScroll(int index, bool* changed) {
  *changed = false;
  if (!ValidIndex(index) || m_items[size_t(index)]->bDisabled) return FALSE;
  if (index != m_nSel) {
    if (ValidIndex(m_nSel)) m_items[size_t(m_nSel)]->bSelected = 0;
    m_nSel = index;
    m_items[size_t(index)]->bSelected = 1;
    *changed = true;
  }
  RecalcLayout(TSA_MAKE_VISIBLE, index);
  Invalidate(FALSE);
  return TRUE;
}

void CCustomTabCtrl::RunButtonAction(int hit) {
  switch (hit) {
    case CTCHT_ONFIRSTBUTTON: RecalcLayout(TSA_FIRST, m_nSel); break;
    case CTCHT_ONPREVBUTTON: RecalcLayout(TSA_PREV, m_nSel); break;
    case CTCHT_ONNEXTBUTTON: RecalcLayout(TSA_NEXT, m_nSel); break;
    case CTCHT_ONLASTBUTTON: RecalcLayout(TSA_LAST, m_nSel); break;
    default: return;
  }
  Invalidate(FALSE);
}

void CCustomTabCtrl::OnLButtonDown(UINT flags, CPoint point, bool dblclk) {
  const int hit = HitTest(point);
  if (!dblclk) Notify(CTCN_CLICK, hit, point);
  ::SetCapture(m_hWnd);
  m_nPressed = hit;
  if (hit == CTCHT_NOWHERE) return;
  // The close button is only drawn pressed here. The parent learns of it from the CTCN_CLICK
  // above, whose nItem is the hit code.
  if (hit == CTCHT_ONCLOSEBUTTON) {
    m_buttonState[TSB_CLOSE] = 3;
    Invalidate(FALSE);
    return;
  }
  // The first step happens at once; the tick count stored here is what OnTimer measures the
  // repeats from.
  if (hit < 0) {
    m_buttonState[TabStripButtonOfHit(hit)] = 3;
    RunButtonAction(hit);
    m_dwRepeatTick = ::GetTickCount();
    SetTimer(kRepeatTimer, kRepeatTick);
    return;
  }
  const bool ctrl = (flags & MK_CONTROL) != 0;
  // A press that may become a drag: the tab is its source from now on,
  // and after a while without a release it moves with the mouse.
  if (DragCursor(ctrl)) {
    // A release before kDragDelay finds m_dragStarted still false, so EndDrag just forgets the
    // source and the press remains a plain click.
    m_nDragSource = hit;
    m_nDropTarget = CTCHT_NOWHERE;
    m_dragStarted = false;
    SetTimer(kDragTimer, kDragDelay);
  }
  // A click gives the strip the focus, and it keeps it while the page
  // changes, so that the arrow keys go on switching tabs.
  if (::GetFocus() != m_hWnd) SetFocus();
  m_keepFocus = true;
  if ((GetStyle() & CTCS_MULTIHIGHLIGHT) && ctrl) {
    HighlightStep(hit, true, true);
  } else {
    bool changed = false;
    if (!SelectWithScroll(hit, &changed)) {
      m_keepFocus = false;
      return;
    }
    if (GetStyle() & CTCS_MULTIHIGHLIGHT) HighlightStep(hit, false, true);
    if (changed) Notify(CTCN_SELCHANGE, hit, point);
  }
  // The count and index are tested on each pass because the parent may add or remove tabs while it
  // handles a notification.
  for (int i = 0; i < GetItemCount(); ++i)
    if (ValidIndex(i) && m_items[size_t(i)]->bHighlightChanged) Notify(CTCN_HIGHLIGHTCHANGE, i, point);
  // The parent's handlers may have moved the focus to a new page or destroyed the strip, hence
  // both tests before taking the focus back.
  if (m_keepFocus && ::GetFocus() != m_hWnd && ::IsWindow(m_hWnd)) SetFocus();
  m_keepFocus = false;
}

void CCustomTabCtrl::OnLButtonUp() {
  for (int& state : m_buttonState)
    if (state != 0) state = 1;
  KillTimer(kRepeatTimer);
  // Ctrl is read at the release and must agree with the cursor last shown: EndDrag drops nothing
  // if Ctrl is down while the move cursor is up.
  if (m_nDragSource != CTCHT_NOWHERE) EndDrag(true, (::GetKeyState(VK_CONTROL) & 0x8000) != 0);
  m_nPressed = CTCHT_NOWHERE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  Invalidate(FALSE);
}

void CCustomTabCtrl::OnMouseMove(UINT flags, CPoint point) {
  // Windows ends the tracking once it has sent WM_MOUSELEAVE, so OnMouseLeave clears m_tracking
  // and the next move asks again.
  if (!m_tracking) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    m_tracking = ::TrackMouseEvent(&track) != FALSE;
  }
  if (m_nDragSource != CTCHT_NOWHERE && m_dragStarted) {
    OnDragMove(point);
    return;
  }
  const int hit = HitTest(point);
  const bool button_down = (flags & MK_LBUTTON) != 0;
  bool changed = false;
  for (int b = 0; b < TSB_COUNT; ++b) {
    if (m_buttonState[b] == 0) continue;
    int state = 1;
    // State 1 is at rest, 2 under the cursor, 3 pressed. With Next held, sliding onto Prev leaves
    // both at 1, and coming back puts Next at 3 again. The repeat timer runs on meanwhile, but
    // OnTimer steps only for a button in state 3.
    if (TabStripButtonOfHit(hit) == b) {
      if (m_nPressed == hit) state = 3;
      else if (m_nPressed != CTCHT_NOWHERE || button_down) state = 1;
      else state = 2;
    }
    changed = changed || state != m_buttonState[b];
    m_buttonState[b] = state;
  }
  if (changed) Invalidate(FALSE);
}

void CCustomTabCtrl::OnMouseLeave() {
  m_tracking = false;
  for (int& state : m_buttonState)
    if (state != 0) state = 1;
  KillTimer(kRepeatTimer);
  Invalidate(FALSE);
}

void CCustomTabCtrl::OnTimer(UINT_PTR id) {
  if (id == kDragTimer) {
    OnDragTick();
    return;
  }
  if (id != kRepeatTimer) return;
  const DWORD now = ::GetTickCount();
  // The unsigned difference survives the wrap of the tick count: from 0xFFFFFFF0 to 0x100 it is
  // 0x110, or 272 ms, and the step is due.
  if (now - m_dwRepeatTick < kRepeatStep) return;
  static const int order[] = {CTCHT_ONFIRSTBUTTON, CTCHT_ONPREVBUTTON, CTCHT_ONNEXTBUTTON, CTCHT_ONLASTBUTTON};
  for (int hit : order) {
    if (m_buttonState[TabStripButtonOfHit(hit)] == 3) {
      RunButtonAction(hit);
      m_dwRepeatTick = now;
      return;
    }
  }
}

// The arrow keys (up and down on a vertical strip as well) choose the
// next or previous enabled tab, Home and End the first and last; the
// parent hears of the change as of a click.
BOOL CCustomTabCtrl::OnKeyDown(UINT vk) {
  const int count = GetItemCount();
  if (count == 0) return FALSE;
  int step = 0, from = m_nSel;
  switch (vk) {
    case VK_LEFT:
    case VK_UP: step = -1; break;
    case VK_RIGHT:
    case VK_DOWN: step = 1; break;
    // Home and End start just outside the row, so the first step lands on an end tab. With four
    // tabs End starts at 4 and tries 3, then 2 if 3 is disabled.
    case VK_HOME: step = 1, from = -1; break;
    case VK_END: step = -1, from = count; break;
    default: return FALSE;
  }
  // There is no wrapping round: past the last enabled tab the loop finds nothing, yet the key
  // still counts as handled.
  for (int i = from + step; i >= 0 && i < count; i += step) {
    if (m_items[size_t(i)]->bDisabled) continue;
    bool changed = false;
    m_keepFocus = true;
    if (SelectWithScroll(i, &changed) && changed) {
      if (GetStyle() & CTCS_MULTIHIGHLIGHT) HighlightStep(i, false, true);
      Notify(CTCN_SELCHANGE, i);
    }
    if (::IsWindow(m_hWnd) && ::GetFocus() != m_hWnd) SetFocus();
    m_keepFocus = false;
    break;
  }
  return TRUE;
}

LRESULT CCustomTabCtrl::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  const CPoint point(GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam));
  // The tooltip hears of the mouse over the strip (the relay a window's
  // message loop does before dispatching: every mouse message of the strip
  // comes here).
  if (m_tooltip && (GetStyle() & CTCS_TOOLTIPS) &&
      (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)) {
    MSG relayed{m_hWnd, message, wparam, lparam, ::GetMessageTime(), {}};
    const DWORD pos = ::GetMessagePos();
    // The position packs two signed 16-bit values; the casts keep monitors left of or above the
    // primary one right, 0xFF38 becoming -200.
    relayed.pt = POINT{short(LOWORD(pos)), short(HIWORD(pos))};
    ::SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
  }
  switch (message) {
    case WM_ERASEBKGND:
      // Paint fills the whole frame from its own bitmap, so erasing first would only flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_SIZE:
      if (LOWORD(lparam) && HIWORD(lparam)) RecalcLayout(TSA_REFRESH, m_nSel);
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(UINT(wparam), point, false);
      return 0;
    case WM_LBUTTONDBLCLK: {
      OnLButtonDown(UINT(wparam), point, true);
      // A double click that stayed on the selected tab edits its label.
      const int hit = HitTest(point);
      // The point was tested again because the press may have scrolled the tabs. EditLabel returns
      // only when its message loop has ended, by which time the window may be gone; hence the
      // IsWindow test below.
      if ((GetStyle() & CTCS_EDITLABELS) && hit >= 0 && hit == m_nSel && !m_editor) {
        if (EditLabel(hit) == CTCERR_OUTOFMEMORY) Notify(CTCN_OUTOFMEMORY, hit, point);
      }
      if (::IsWindow(m_hWnd)) Notify(CTCN_DBLCLK, HitTest(point), point);
      return 0;
    }
    case WM_LBUTTONUP:
      OnLButtonUp();
      return 0;
    case WM_RBUTTONDOWN:
      // The parent control's right click (its design menu).
      if (CWnd* parent = GetParent()) {
        POINT p = point;
        ::ClientToScreen(m_hWnd, &p);
        ::ScreenToClient(parent->m_hWnd, &p);
        parent->SendMessage(WM_RBUTTONDOWN, wparam, MAKELPARAM(p.x, p.y));
      }
      return 0;
    case WM_RBUTTONDBLCLK:
      Notify(CTCN_RDBLCLK, HitTest(point), point);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(UINT(wparam), point);
      return 0;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_TIMER:
      OnTimer(UINT_PTR(wparam));
      return 0;
    case WM_KEYDOWN:
      if (OnKeyDown(UINT(wparam))) return 0;
      break;
    case WM_CHAR:
      // Tab and Esc are the control's (Tab walks on from it).
      if ((wparam == VK_TAB || wparam == VK_ESCAPE) && GetParent()) {
        GetParent()->SendMessage(message, wparam, lparam);
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The selected tab shows the focus.
      Invalidate(FALSE);
      break;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus and OnKeyDown would not
      // see them.
      return DLGC_WANTARROWS;
    case WM_SIZEPARENT:
      DockInParent(lparam);
      return 0;
    case WM_THEMECHANGED:
      LoadThemeImages();
      Invalidate(FALSE);
      return 0;
    case WM_COMMAND:
      // The label follows the editor's text as it is typed.
      if (m_editor && reinterpret_cast<HWND>(lparam) == m_editor && HIWORD(wparam) == EN_UPDATE &&
          ValidIndex(m_nSel)) {
        char16_t text[64] = {};
        ::GetWindowTextW(m_editor, text, 64);
        // This overwrites the label itself; Escape brings the old one back from m_editOld, which
        // RunLabelEditor saved.
        m_items[size_t(m_nSel)]->strText = text;
        RecalcLayout(TSA_EDITING, m_nSel);
        Invalidate(FALSE);
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (m_nDragSource != CTCHT_NOWHERE && m_dragStarted && m_dragCursor) {
        ::SetCursor(m_dragCursor);
        // TRUE stops the default handling, which would put the class cursor back over the drag's.
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wparam, lparam);
}
