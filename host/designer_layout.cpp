// The designer's frame: the viewport of the screen and the docked panes
// (see designer_layout.h).
#include "host/designer_layout.h"

#include <algorithm>

#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

namespace {

// The view's control id, which the frame finds it by.
constexpr UINT viewport_id = 0xE8FF;
// The least widths the panes give up room to the screen down to: the Files
// pane's folders' names, the Properties pane's fields (which then scroll).
constexpr int least_files_width = 160, least_properties_width = 200;
// The panes' height at the least: a smaller screen leaves the workspace
// below it.
constexpr int least_client_height = 600;
// A scroll bar's arrow moves this far, the wheel's notch three times as far.
constexpr int line_step = 16;

}  // namespace

// Holds the screen view at the screen's size: scrolls it where the viewport
// is smaller, paints beyond its edges where larger. The view's title and
// closing go to the frame, which it stands in for as the view's parent.
class designer_layout::viewport : public CWnd {
 public:
  HWND view = nullptr;
  SIZE screen{0, 0};

  // The bars as the screen's size against the client area asks, the view
  // moved to the scroll positions.
  void update() {
    if (!view) return;
    // The room with no bar shown; a bar the screen needs narrows the room
    // for the other.
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const DWORD style = DWORD(::GetWindowLongW(m_hWnd, GWL_STYLE));
    int room_x = client.right + (style & WS_VSCROLL ? ::GetSystemMetrics(SM_CXVSCROLL) : 0);
    int room_y = client.bottom + (style & WS_HSCROLL ? ::GetSystemMetrics(SM_CYHSCROLL) : 0);
    bool across = screen.cx > room_x, down = screen.cy > room_y;
    if (across && !down) down = screen.cy > room_y - ::GetSystemMetrics(SM_CYHSCROLL);
    if (down && !across) across = screen.cx > room_x - ::GetSystemMetrics(SM_CXVSCROLL);
    if (across) room_y -= ::GetSystemMetrics(SM_CYHSCROLL);
    if (down) room_x -= ::GetSystemMetrics(SM_CXVSCROLL);
    ::ShowScrollBar(m_hWnd, SB_HORZ, across);
    ::ShowScrollBar(m_hWnd, SB_VERT, down);
    set_bar(SB_HORZ, across ? screen.cx : 0, room_x);
    set_bar(SB_VERT, down ? screen.cy : 0, room_y);
    ::MoveWindow(view, -::GetScrollPos(m_hWnd, SB_HORZ), -::GetScrollPos(m_hWnd, SB_VERT), screen.cx, screen.cy,
                 TRUE);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    switch (message) {
      case WM_SIZE: update(); return 0;
      case WM_HSCROLL:
      case WM_VSCROLL: scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wparam)); return 0;
      case WM_MOUSEWHEEL: {
        const int notches = int(short(HIWORD(wparam))) / WHEEL_DELTA;
        move_to(SB_VERT, ::GetScrollPos(m_hWnd, SB_VERT) - notches * 3 * line_step);
        return 0;
      }
      case WM_ERASEBKGND: return 1;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        paint_beyond(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      // The view names its screen in its parent's title and closes it:
      // both are the frame's.
      case WM_SETTEXT:
      case WM_CLOSE:
        if (HWND frame = ::GetParent(m_hWnd)) return ::SendMessageW(frame, message, wparam, lparam);
        break;
      default: break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
  }

 private:
  // A bar over `whole` pixels of which `shown` show (no bar: nothing to
  // scroll, the position back at 0).
  void set_bar(int bar, int whole, int shown) {
    if (whole <= 0) {
      ::SetScrollPos(m_hWnd, bar, 0, FALSE);
      return;
    }
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, whole - 1,
                    UINT(std::max(shown, 0)), 0, 0};
    info.nPos = std::clamp(::GetScrollPos(m_hWnd, bar), 0, std::max(0, whole - shown));
    ::SetScrollInfo(m_hWnd, bar, &info, TRUE);
  }

  void scroll(int bar, UINT code) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, bar, &info);
    int pos = info.nPos;
    switch (code) {
      case SB_LINEUP: pos -= line_step; break;
      case SB_LINEDOWN: pos += line_step; break;
      case SB_PAGEUP: pos -= int(info.nPage); break;
      case SB_PAGEDOWN: pos += int(info.nPage); break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: pos = info.nTrackPos; break;
      case SB_TOP: pos = info.nMin; break;
      case SB_BOTTOM: pos = info.nMax; break;
      default: return;
    }
    move_to(bar, pos);
  }

  void move_to(int bar, int pos) {
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, bar, &info);
    pos = std::clamp(pos, 0, std::max(0, info.nMax + 1 - int(info.nPage)));
    if (pos == info.nPos) return;
    ::SetScrollPos(m_hWnd, bar, pos, TRUE);
    update();
  }

  // Right of and below the screen: the workspace's grey, with the edge
  // drawn dark along the screen.
  void paint_beyond(HDC dc) {
    RECT client{}, shown{};
    ::GetClientRect(m_hWnd, &client);
    // A hidden view (the library hides it while a project opens) leaves
    // the whole viewport to be painted here.
    const bool shows = view && ::IsWindowVisible(view);
    if (shows) {
      ::GetWindowRect(view, &shown);
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&shown), 2);
    }
    const RECT right{shown.right, client.top, client.right, client.bottom};
    const RECT below{client.left, shown.bottom, shown.right, client.bottom};
    HBRUSH grey = ::GetSysColorBrush(COLOR_APPWORKSPACE);
    ::FillRect(dc, &right, grey);
    ::FillRect(dc, &below, grey);
    HBRUSH edge = ::GetSysColorBrush(COLOR_3DDKSHADOW);
    const RECT right_edge{shown.right, shown.top, shown.right + 1, shown.bottom + 1};
    const RECT bottom_edge{shown.left, shown.bottom, shown.right + 1, shown.bottom + 1};
    if (shows && shown.right < client.right) ::FillRect(dc, &right_edge, edge);
    if (shows && shown.bottom < client.bottom) ::FillRect(dc, &bottom_edge, edge);
  }
};

designer_layout::designer_layout() = default;
designer_layout::~designer_layout() { delete port_; }

CWnd* designer_layout::create_viewport(CWnd* frame, const RECT& area) {
  frame_ = frame->GetSafeHwnd();
  port_ = new viewport;
  if (!port_->CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW)), u"",
                       WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, area, frame, viewport_id)) {
    delete port_;
    port_ = nullptr;
    return frame;
  }
  return port_;
}

void designer_layout::attach(HWND view, CWnd* files, CWnd* properties, int files_width, int properties_width) {
  view_ = view;
  if (port_) {
    port_->view = view;
    RECT r{};
    ::GetClientRect(view, &r);
    port_->screen = SIZE{r.right, r.bottom};
  }
  panes_ = {files, properties};
  files_ = files_width_ = files_width;
  properties_ = properties_width_ = properties_width;
}

void designer_layout::fit(int width, int height) {
  if (!port_ || !frame_) return;
  port_->screen = SIZE{width, height};
  // The frame's edges, caption and menu bar around its client area.
  RECT outer{}, client{};
  ::GetWindowRect(frame_, &outer);
  ::GetClientRect(frame_, &client);
  const int edge_x = (outer.right - outer.left) - client.right, edge_y = (outer.bottom - outer.top) - client.bottom;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int room_x = (work.right - work.left) - edge_x, room_y = (work.bottom - work.top) - edge_y;
  // The panes share what the screen leaves of the work area: the Files
  // pane gives up room first, then the Properties pane; a screen wider than
  // what is left then scrolls.
  files_ = files_width_;
  properties_ = properties_width_;
  const int beside = room_x - width;
  if (files_ + properties_ > beside) {
    files_ = std::max(least_files_width, beside - properties_);
    properties_ = std::max(least_properties_width, beside - files_);
  }
  const int client_x = std::min(room_x, width + files_ + properties_), client_y = std::min(room_y, std::max(height, least_client_height));
  // The frame stays where it is as far as it then still lies on the work
  // area, its caption's buttons with it.
  const int outer_x = client_x + edge_x, outer_y = client_y + edge_y;
  const int left = std::clamp(int(outer.left), int(work.left), std::max(int(work.left), int(work.right) - outer_x));
  const int top = std::clamp(int(outer.top), int(work.top), std::max(int(work.top), int(work.bottom) - outer_y));
  ::SetWindowPos(frame_, nullptr, left, top, outer_x, outer_y, SWP_NOZORDER | SWP_NOACTIVATE);
  arrange();
}

void designer_layout::arrange() {
  if (!port_ || !frame_) return;
  RECT client{};
  ::GetClientRect(frame_, &client);
  const int panes = panes_.size() == 2 && panes_[0] && panes_[1] ? files_ + properties_ : 0;
  const int screen_right = std::max(0, int(client.right) - panes);
  port_->MoveWindow(0, 0, screen_right, client.bottom, TRUE);
  if (panes) {
    panes_[0]->MoveWindow(screen_right, 0, files_, client.bottom, TRUE);
    panes_[1]->MoveWindow(screen_right + files_, 0, properties_, client.bottom, TRUE);
  }
  port_->update();
}
