#include "ui/screens/ctrl_tracker.h"

#include <algorithm>

#include "platform/win32/input.h"
#include "platform/window/modal_loop.h"
#include "ui/controls/control.h"

namespace {

// The handles' size is the depth of the marks: the hatched border is as
// wide as a handle.
constexpr int kHandleSize = CONTROL_MARK_DEPTH;
// How far from a handle a press still takes it.
constexpr int kHandleReach = 2;

}  // namespace

CCtrlTracker::CCtrlTracker() {
  // The handles lie wholly outside the control, on its hatched border:
  // half of a handle inside it would be painted over by the control's own
  // window, which paints after the screen, leaving a sliver to aim at.
  m_nStyle = hatchedBorder | resizeOutside;
  m_sizeMin = CSize(10, 10);
  m_nHandleSize = kHandleSize;
}

int CCtrlTracker::HandleInReach(CPoint point) const {
  const UINT mask = GetHandleMask();
  for (int i = 0; i < 8; ++i) {
    if (!(mask & (1u << i))) continue;
    CRect handle;
    GetHandleRect(i, &handle);
    handle.InflateRect(kHandleReach, kHandleReach);
    if (handle.PtInRect(point)) return i;
  }
  return -1;
}

BOOL CCtrlTracker::Select(CControl* control) {
  if (!control) return FALSE;
  if (control->GetControlType() == CTL_TABCONTROL) ClearSelection();
  if (!IsSelected(control)) m_selection.insert(m_selection.begin(), control);
  m_pCurrent = control;
  return TRUE;
}

void CCtrlTracker::ClearSelection() { m_selection.clear(); }

BOOL CCtrlTracker::IsSelected(const CControl* control) const {
  return std::find(m_selection.begin(), m_selection.end(), control) != m_selection.end();
}

CControl* CCtrlTracker::GetAt(int index) const {
  if (m_selection.empty()) return nullptr;
  if (index < 0 || index >= GetCount()) throw CInvalidArgException(u"selection index");
  return m_selection[size_t(index)];
}

void CCtrlTracker::Deselect(CControl* control) {
  m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), control), m_selection.end());
  if (m_pCurrent == control) m_pCurrent = nullptr;
}

int CCtrlTracker::HitTest(CPoint point) {
  for (CControl* c : m_selection) {
    m_rect = c->GetControlRect();
    const int near = HandleInReach(point);
    const int hit = near >= 0 ? NormalizeHit(near) : CRectTracker::HitTest(point);
    if (hit >= 0) {
      m_pCurrent = c;
      return hit;
    }
  }
  return -1;
}

int CCtrlTracker::HitTestHandles(CPoint point) {
  for (CControl* c : m_selection) {
    m_rect = c->GetControlRect();
    const int near = HandleInReach(point);
    const int hit = near >= 0 ? near : CRectTracker::HitTestHandles(point);
    if (hit >= 0) {
      m_pCurrent = c;
      return hit;
    }
  }
  return -1;
}

void CCtrlTracker::DrawSelection(CDC* dc) {
  const CRect saved = m_rect;
  for (CControl* c : m_selection) {
    m_rect = c->GetControlRect();
    Draw(dc);
  }
  m_rect = saved;
}

BOOL CCtrlTracker::SetCursor(CWnd* wnd, UINT hit_test) {
  const CRect saved = m_rect;
  BOOL set = FALSE;
  POINT p{};
  if (wnd && hit_test == HTCLIENT) {
    ::GetCursorPos(&p);
    ::ScreenToClient(wnd->m_hWnd, &p);
  }
  for (CControl* c : m_selection) {
    m_rect = c->GetControlRect();
    // Near a handle, its arrows, as a press there sizes.
    const int near = wnd && hit_test == HTCLIENT ? HandleInReach(CPoint(p.x, p.y)) : -1;
    if (near >= 0) {
      ::SetCursor(::LoadCursorW(nullptr, HandleCursor(NormalizeHit(near))));
      set = TRUE;
      break;
    }
    if (CRectTracker::SetCursor(wnd, hit_test)) {
      set = TRUE;
      break;
    }
  }
  m_rect = saved;
  return set;
}

void CCtrlTracker::InvalidateSelection(CWnd* wnd) {
  if (!wnd || !wnd->GetSafeHwnd()) return;
  for (CControl* c : m_selection) {
    CRect r = c->GetControlRect();
    r.InflateRect(m_nHandleSize, m_nHandleSize);
    ::InvalidateRect(wnd->GetSafeHwnd(), &r, TRUE);
  }
}

void CCtrlTracker::ApplyRects(const std::vector<CRect>& rects, CWnd* wnd) {
  // A copy: moving a control may change nothing of the selection, but the
  // rectangles belong to the controls in this order.
  const std::vector<CControl*> controls = m_selection;
  for (size_t i = 0; i < controls.size() && i < rects.size(); ++i) {
    controls[i]->MoveControl(rects[i], TRUE);
    if (wnd && wnd->GetSafeHwnd()) {
      CRect r = rects[i];
      r.InflateRect(m_nHandleSize, m_nHandleSize);
      ::InvalidateRect(wnd->GetSafeHwnd(), &r, TRUE);
    }
  }
}

void CCtrlTracker::SortSelection(BOOL by_left) {
  std::stable_sort(m_selection.begin(), m_selection.end(), [by_left](CControl* a, CControl* b) {
    return by_left ? a->GetControlRect().left < b->GetControlRect().left
                   : a->GetControlRect().top < b->GetControlRect().top;
  });
}

int CCtrlTracker::OnLButtonDown(CWnd* wnd, CPoint point, BOOL allow_invert, CWnd* clip_to) {
  if ((::GetKeyState(VK_SHIFT) & 0x8000) || (::GetKeyState(VK_CONTROL) & 0x8000)) return 1;
  if (IsEmpty()) return 0;
  const int hit = HitTestHandles(point);
  ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEALL));
  int result = 0;
  if (hit == hitMiddle) {
    result = TrackMove(wnd, point, clip_to);
    if (result != 1) return result;
  } else if (hit < 0) {
    return 0;
  } else {
    // A handle sizes its control alone: the others' marks go.
    CControl* control = m_pCurrent;
    InvalidateSelection(wnd);
    ClearSelection();
    Select(control);
    m_rect = control->GetControlRect();
    m_bAllowInvert = allow_invert;
    result = TrackHandle(NormalizeHit(hit), wnd, point, clip_to);
    if (result != 1) return result;
    CRect r = m_rect;
    r.NormalizeRect();
    control->MoveControl(r, TRUE);
  }
  InvalidateSelection(wnd);
  return result;
}

int CCtrlTracker::TrackMove(CWnd* wnd, CPoint start, CWnd* clip_to) {
  if (!wnd || !wnd->GetSafeHwnd() || ::GetCapture()) return 0;
  ::SetCapture(wnd->GetSafeHwnd());
  if (clip_to) clip_to->UpdateWindow();
  HWND draw_in = clip_to ? clip_to->GetSafeHwnd() : wnd->GetSafeHwnd();
  HDC hdc = ::GetDC(draw_in);
  CDC* dc = CDC::FromHandle(hdc);
  CRect screen;
  wnd->GetWindowRect(&screen);
  ::ClipCursor(&screen);
  std::vector<CRect> group;
  for (CControl* c : m_selection) group.push_back(c->GetControlRect());
  bool drawn = false, ended = false;
  CPoint last = start;
  plat_modal loop;
  loop.window = wnd->GetSafeHwnd();
  loop.default_result = 0;
  loop.on_idle = [](plat_modal&) { return plat_idle_answer::none; };
  loop.filter = [&](MSG& msg) {
    if (::GetCapture() != wnd->GetSafeHwnd()) {
      plat_modal_end(loop, 0);
      return false;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONUP: {
        POINT p{short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
        // Input taken for another window before the capture was set is
        // seen from this window's client area.
        if (msg.hwnd && msg.hwnd != wnd->GetSafeHwnd()) ::MapWindowPoints(msg.hwnd, wnd->GetSafeHwnd(), &p, 1);
        const bool up = msg.message == WM_LBUTTONUP;
        const CSize delta(p.x - last.x, p.y - last.y);
        for (CRect& r : group) {
          CRect moved = r;
          moved.OffsetRect(delta);
          const bool changed = moved != r;
          if (changed || up) {
            if (drawn) {
              m_bErase = TRUE;
              DrawTrackerRect(&r, clip_to, dc, wnd);
            }
          }
          if (changed && !up) {
            m_bErase = FALSE;
            DrawTrackerRect(&moved, clip_to, dc, wnd);
          }
          r = moved;
        }
        if (!up && delta != CSize(0, 0)) drawn = true;
        last = CPoint(p.x, p.y);
        if (up) {
          ended = true;
          plat_modal_end(loop, 1);
        }
        return true;
      }
      case WM_KEYDOWN:
        if (msg.wParam != VK_ESCAPE) return true;  // other keys are swallowed
        plat_modal_end(loop, 0);
        return true;
      case WM_RBUTTONDOWN:
        plat_modal_end(loop, 0);
        return true;
      default:
        return false;
    }
  };
  plat_modal_run(loop);
  if (!ended && drawn) {
    // Escape, the right button or input that ran out: the outlines go, and
    // the controls still move to where they last were.
    m_bErase = m_bFinalErase = TRUE;
    for (const CRect& r : group) DrawTrackerRect(&r, clip_to, dc, wnd);
  }
  ::ReleaseDC(draw_in, hdc);
  if (::GetCapture() == wnd->GetSafeHwnd()) ::ReleaseCapture();
  if (drawn) ApplyRects(group, wnd);
  m_bErase = m_bFinalErase = FALSE;
  ::ClipCursor(nullptr);
  return drawn ? 1 : 0;
}
