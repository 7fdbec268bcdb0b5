// Tooltips of a window's child controls. EnableToolTips gives the window a
// tooltip control of its own; each mouse message that the window's
// PreTranslateMessage sees is hit-tested (OnToolHitTest), the control under
// the pointer becomes the tooltip's one tool (the window holds it, the
// control's window is its id, its text asked for with TTN_NEEDTEXT), and
// the message is handed to the tooltip, which shows the tip after its delay.
#include <map>

#include "platform/framework/afx_wnd.h"
#include "platform/win32/tooltips.h"

namespace {

struct tip_owner {
  HWND tip = nullptr;
  bool has_tool = false;
  TTTOOLINFOW tool{};
};

// Per thread, as the windows are.
std::map<HWND, tip_owner>& owners() {
  thread_local std::map<HWND, tip_owner> m;
  return m;
}

tip_owner* owner_of(HWND hwnd) {
  auto& m = owners();
  auto it = m.find(hwnd);
  if (it == m.end()) return nullptr;
  if (!::IsWindow(it->second.tip) || !::IsWindow(hwnd)) {
    // The window (and the tooltip it owns) went.
    m.erase(it);
    return nullptr;
  }
  return &it->second;
}

bool is_tip_input(UINT m) {
  return m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_RBUTTONDOWN || m == WM_RBUTTONUP ||
         m == WM_MBUTTONDOWN || m == WM_MBUTTONUP;
}

}  // namespace

BOOL CWnd::EnableToolTips(BOOL enable) {
  if (!m_hWnd) return FALSE;
  if (!enable) {
    if (tip_owner* o = owner_of(m_hWnd)) {
      HWND tip = o->tip;
      owners().erase(m_hWnd);
      ::DestroyWindow(tip);
    }
    return TRUE;
  }
  if (owner_of(m_hWnd)) return TRUE;
  HWND tip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, m_hWnd, nullptr,
                               nullptr, nullptr);
  if (!tip) return FALSE;
  owners()[m_hWnd] = tip_owner{tip, false, {}};
  return TRUE;
}

HWND CWnd::GetToolTipWindow() const {
  tip_owner* o = m_hWnd ? owner_of(m_hWnd) : nullptr;
  return o ? o->tip : nullptr;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TTTOOLINFOW* ti) const {
  // The visible child control at the point; controls without an id (-1,
  // the labels) have no tip.
  HWND child = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE);
  if (!child || child == m_hWnd) return -1;
  const int id = ::GetDlgCtrlID(child);
  if (id == 0 || WORD(id) == 0xFFFF) return -1;
  if (ti) {
    ti->cbSize = sizeof *ti;
    ti->uFlags = TTF_IDISHWND;
    ti->hwnd = m_hWnd;
    ti->uId = reinterpret_cast<UINT_PTR>(child);
    ti->lpszText = LPSTR_TEXTCALLBACKW;
  }
  return id;
}

void CWnd::FilterToolTipMessage(MSG* msg) {
  if (!msg || !is_tip_input(msg->message) || !m_hWnd) return;
  if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return;
  tip_owner* o = owner_of(m_hWnd);
  if (!o) return;
  HWND tip = o->tip;
  POINT at{short(LOWORD(msg->lParam)), short(HIWORD(msg->lParam))};
  ::MapWindowPoints(msg->hwnd, m_hWnd, &at, 1);
  TTTOOLINFOW ti{};
  const INT_PTR hit = OnToolHitTest(CPoint(at.x, at.y), &ti);
  if ((o = owner_of(m_hWnd)) == nullptr) return;
  const bool same = hit != -1 && o->has_tool && o->tool.hwnd == ti.hwnd && o->tool.uId == ti.uId;
  if (!same) {
    // One tool at a time: the one under the pointer.
    if (o->has_tool) ::SendMessageW(tip, TTM_DELTOOLW, 0, LPARAM(&o->tool));
    if ((o = owner_of(m_hWnd)) == nullptr) return;
    o->has_tool = false;
    if (hit != -1) {
      o->tool = ti;
      o->has_tool = ::SendMessageW(tip, TTM_ADDTOOLW, 0, LPARAM(&ti)) != 0;
    }
  }
  // The tooltip sees the message as the tool's window got it.
  MSG relayed = *msg;
  if (hit != -1 && (ti.uFlags & TTF_IDISHWND)) {
    HWND tool = reinterpret_cast<HWND>(ti.uId);
    POINT p = at;
    ::MapWindowPoints(m_hWnd, tool, &p, 1);
    relayed.hwnd = tool;
    relayed.lParam = MAKELPARAM(p.x, p.y);
  }
  ::SendMessageW(tip, TTM_RELAYEVENT, 0, LPARAM(&relayed));
}
