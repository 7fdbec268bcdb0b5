// DefWindowProcW: the default answers that window procedures fall back on.
#include <atomic>

#include "platform/controls/scrollbar/scroll_bars.h"
#include "platform/text/unicode.h"
#include "platform/win32/input.h"
#include "platform/gdi/surface_dc.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/window/frame_paint.h"
#include "platform/window/system_menu_hook.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace plat_win {
LRESULT default_text_message(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
void track_window_move(HWND hwnd, POINT start);
void track_window_size(HWND hwnd, POINT start, WPARAM wmsz);
}

namespace {
std::atomic<plat_system_menu_tracker> system_menu_tracker{nullptr};
}  // namespace

void plat_set_system_menu_tracker(plat_system_menu_tracker tracker) { system_menu_tracker = tracker; }

namespace {
std::atomic<void (*)(HWND, HDC, const RECT&)> menu_bar_paint{nullptr};
std::atomic<void (*)(HWND, POINT)> menu_bar_track{nullptr};
std::atomic<void (*)(HWND, char16_t)> menu_bar_keys{nullptr};
// The key (Alt or F10) pressed with no other key since: its release selects
// the menu bar.
thread_local WPARAM lone_menu_key = 0;
}  // namespace

void plat_set_menu_bar_hooks(plat_menu_bar_hooks hooks) {
  menu_bar_paint = hooks.paint;
  menu_bar_track = hooks.track;
  menu_bar_keys = hooks.keys;
}

plat_menu_bar_hooks plat_menu_bar() {
  return plat_menu_bar_hooks{menu_bar_paint.load(), menu_bar_track.load(), menu_bar_keys.load()};
}

namespace {

bool caption_active(HWND hwnd) {
  auto lk = take();
  const window* w = find(hwnd);
  return w && w->caption_active;
}

void set_caption_active(HWND hwnd, bool active) {
  auto lk = take();
  if (window* w = find(hwnd)) w->caption_active = active;
}

// A class background is a brush, or a system colour index + 1.
HBRUSH class_brush(HBRUSH background) {
  uintptr_t v = reinterpret_cast<uintptr_t>(background);
  if (v > 0 && v <= 31) return GetSysColorBrush(int(v - 1));
  return background;
}

LRESULT erase_background(HWND hwnd, HDC dc) {
  HBRUSH brush;
  RECT client;
  {
    auto lk = take();
    window* w = find(hwnd);
    if (!w || !w->cls) return 0;
    brush = class_brush(w->cls->background);
    client = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  }
  if (!brush || !dc) return 0;
  FillRect(dc, &client, brush);
  return 1;
}

LRESULT control_colour(UINT message, HDC dc) {
  bool window_like = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  int back = message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : window_like ? COLOR_WINDOW : COLOR_BTNFACE;
  if (dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(back));
  }
  return LRESULT(GetSysColorBrush(back));
}

LRESULT window_pos_changed(HWND hwnd, const WINDOWPOS* wp) {
  RECT client;
  DWORD style;
  {
    auto lk = take();
    window* w = find(hwnd);
    if (!w || !wp) return 0;
    client = w->client;
    style = w->style;
  }
  if (!(wp->flags & SWP_NOMOVE)) SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(client.left, client.top));
  if (!(wp->flags & SWP_NOSIZE) || (wp->flags & SWP_FRAMECHANGED)) {
    WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(hwnd, WM_SIZE, kind, MAKELPARAM(client.right - client.left, client.bottom - client.top));
  }
  return 0;
}

// The rest of the frame is drawn by the display presenter, not headless;
// the window's own scroll bars are drawn into its surface.
LRESULT paint_window_scroll_bars(HWND hwnd) {
  if (!(GetWindowLongW(hwnd, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL))) return 0;
  if (HDC dc = GetWindowDC(hwnd)) {
    plat_scroll::paint_window_bars(hwnd, dc);
    ReleaseDC(hwnd, dc);
  }
  return 0;
}

// A press on a window's own scroll bar is tracked until its release.
void track_window_scroll_bar(HWND hwnd, WPARAM hit, LPARAM lparam) {
  if (hit != WPARAM(HTVSCROLL) && hit != WPARAM(HTHSCROLL)) return;
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  plat_scroll::track_press(hwnd, hit == WPARAM(HTVSCROLL) ? SB_VERT : SB_HORZ, p);
}

HWND parent_of_child(HWND hwnd) {
  auto lk = take();
  window* w = find(hwnd);
  return (w && (w->style & WS_CHILD)) ? hwnd_of(w->parent) : nullptr;
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      auto cs = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) default_text_message(hwnd, WM_SETTEXT, 0, LPARAM(cs->lpszName));
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      if (!lparam) return 0;
      DWORD style, ex_style;
      bool menu;
      {
        auto lk = take();
        window* w = find(hwnd);
        if (!w) return 0;
        style = w->style;
        ex_style = w->ex_style;
        menu = !(style & WS_CHILD) && w->ctrl_id != 0;
      }
      RECT* r = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
      *r = default_client_rect(style, ex_style, menu, *r);
      return 0;
    }
    case WM_NCHITTEST: return default_hit_test(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    case WM_NCPAINT:
      plat_paint_window_frame(hwnd, caption_active(hwnd));
      return paint_window_scroll_bars(hwnd);
    case WM_NCACTIVATE:
      // The caption shows the new state at once.
      set_caption_active(hwnd, wparam != 0);
      if (GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) plat_paint_window_frame(hwnd, wparam != 0);
      return TRUE;
    case WM_NCLBUTTONDOWN:
      if (wparam == WPARAM(HTCLOSE)) SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lparam);
      if (wparam == WPARAM(HTCAPTION)) SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lparam);
      // A border or corner sizes the window (SC_SIZE with the WMSZ_* code of
      // that edge; the size box is the bottom-right corner).
      if (wparam >= WPARAM(HTLEFT) && wparam <= WPARAM(HTBOTTOMRIGHT))
        SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE | (wparam - HTLEFT + WMSZ_LEFT), lparam);
      if (wparam == WPARAM(HTGROWBOX)) SendMessageW(hwnd, WM_SYSCOMMAND, SC_SIZE | WMSZ_BOTTOMRIGHT, lparam);
      if (wparam == WPARAM(HTMENU) && menu_bar_track.load())
        menu_bar_track.load()(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      track_window_scroll_bar(hwnd, wparam, lparam);
      return 0;
    case WM_NCLBUTTONDBLCLK:
      track_window_scroll_bar(hwnd, wparam, lparam);
      if (wparam == WPARAM(HTCAPTION) && (GetWindowLongW(hwnd, GWL_STYLE) & WS_MAXIMIZEBOX))
        SendMessageW(hwnd, WM_SYSCOMMAND, IsZoomed(hwnd) ? SC_RESTORE : SC_MAXIMIZE, lparam);
      return 0;
    case WM_SYSCOMMAND:
      switch (wparam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(hwnd, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); break;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
        case SC_MOVE:
          // Dragged by the caption (the keyboard form, from the system menu, is not kept).
          if ((wparam & 0x000F) == WPARAM(HTCAPTION))
            track_window_move(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
          break;
        case SC_SIZE:
          // Dragged by a border (the keyboard form, without an edge, is not kept).
          if ((wparam & 0x000F) >= WMSZ_LEFT && (wparam & 0x000F) <= WMSZ_BOTTOMRIGHT)
            track_window_size(hwnd, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, wparam & 0x000F);
          break;
        case SC_KEYMENU:
          if (lparam == ' ') {
            if (system_menu_tracker.load()) system_menu_tracker.load()(hwnd);
          } else if (presenter() && GetWindowLongPtrW(hwnd, GWLP_ID) && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) &&
                     menu_bar_keys.load()) {
            // (A top-level window's id is its menu.)
            // The menu bar is drawn, and used, only on a display.
            menu_bar_keys.load()(hwnd, char16_t(lparam));
          }
          break;
      }
      return 0;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSKEYDOWN:
      if (wparam == VK_F4 && (lparam & (LPARAM(1) << 29)))
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
      // Shift+F10 asks for the context menu from the keyboard: no point.
      if (wparam == VK_F10 && GetKeyState(VK_SHIFT) < 0 && !(lparam & (LPARAM(1) << 30)))
        SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), LPARAM(-1));
      if (!(lparam & (LPARAM(1) << 30)))
        lone_menu_key = ((wparam == VK_MENU && GetKeyState(VK_CONTROL) >= 0) ||
                         (wparam == VK_F10 && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0))
                            ? wparam
                            : 0;
      return 0;
    case WM_SYSKEYUP:
      // Alt or F10 pressed and released alone selects the menu bar (on a
      // display, where there is one to see).
      if (wparam == lone_menu_key && presenter()) {
        lone_menu_key = 0;
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      lone_menu_key = 0;
      return 0;
    case WM_SYSCHAR:
      // Alt with a character: the menu bar's mnemonic (Alt+Space: the
      // system menu), on a display.
      if (presenter() && (lparam & (LPARAM(1) << 29)) && wparam != u'\t' && wparam != 0x1B)
        SendMessageW(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wparam));
      return 0;
    case WM_KEYDOWN:
      lone_menu_key = 0;
      // F1 asks for help about the window that has the focus.
      if (wparam == VK_F1 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
        HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = GetDlgCtrlID(hwnd);
        info.hItemHandle = hwnd;
        GetCursorPos(&info.MousePos);
        SendMessageW(hwnd, WM_HELP, 0, LPARAM(&info));
      }
      return 0;
    case WM_KEYUP:
      // The menu key, released, asks for the context menu from the keyboard.
      if (wparam == VK_APPS) SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), LPARAM(-1));
      return 0;
    case WM_RBUTTONUP: {
      // A right click's release is the context menu's request, at the
      // pointer's screen point; the window (or, by default, its parents)
      // decides what to show.
      POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ClientToScreen(hwnd, &at);
      SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(at.x, at.y));
      return 0;
    }
    case WM_NCRBUTTONUP:
      SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), lparam);
      return 0;
    case WM_HELP:
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      if (HWND parent = parent_of_child(hwnd)) return SendMessageW(parent, message, wparam, lparam);
      return 0;
    case WM_SETCURSOR: {
      if (HWND parent = parent_of_child(hwnd))
        if (SendMessageW(parent, WM_SETCURSOR, wparam, lparam)) return TRUE;
      LRESULT hit = LRESULT(int16_t(LOWORD(uintptr_t(lparam))));
      UINT mouse = HIWORD(uintptr_t(lparam));
      if (hit == HTERROR) {
        if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN) MessageBeep(0);
        return TRUE;
      }
      // The sizing borders show which way they size.
      static const struct {
        LRESULT hit;
        LPCWSTR cursor;
      } sizing[] = {{HTLEFT, IDC_SIZEWE},        {HTRIGHT, IDC_SIZEWE},      {HTTOP, IDC_SIZENS},
                    {HTBOTTOM, IDC_SIZENS},      {HTTOPLEFT, IDC_SIZENWSE},  {HTBOTTOMRIGHT, IDC_SIZENWSE},
                    {HTGROWBOX, IDC_SIZENWSE},   {HTTOPRIGHT, IDC_SIZENESW}, {HTBOTTOMLEFT, IDC_SIZENESW}};
      for (const auto& s : sizing)
        if (s.hit == hit) {
          SetCursor(LoadCursorW(nullptr, s.cursor));
          return TRUE;
        }
      if (hit == HTCLIENT) {
        HCURSOR cursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(hwnd, GCLP_HCURSOR));
        if (cursor) {
          SetCursor(cursor);
          return TRUE;
        }
      }
      return FALSE;
    }
    case WM_MOUSEACTIVATE:
      if (HWND parent = parent_of_child(hwnd))
        if (LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wparam, lparam)) return r;
      return MA_ACTIVATE;
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE && !HIWORD(wparam)) SetFocus(hwnd);
      return 0;
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return control_colour(message, reinterpret_cast<HDC>(wparam));
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND: return erase_background(hwnd, reinterpret_cast<HDC>(wparam));
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return default_text_message(hwnd, message, wparam, lparam);
    case WM_WINDOWPOSCHANGED: return window_pos_changed(hwnd, reinterpret_cast<const WINDOWPOS*>(lparam));
    case WM_SETREDRAW: {
      auto lk = take();
      if (window* w = find(hwnd)) w->redraw_off = !wparam;
      return 0;
    }
    case WM_SETICON: {
      auto lk = take();
      window* w = find(hwnd);
      if (!w) return 0;
      HICON& slot = wparam ? w->icon_big : w->icon_small;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lparam);
      return LRESULT(old);
    }
    case WM_GETICON: {
      auto lk = take();
      window* w = find(hwnd);
      if (!w) return 0;
      return LRESULT(wparam == 1 ? w->icon_big : w->icon_small);
    }
    case WM_QUERYDRAGICON: return LRESULT(GetClassLongPtrW(hwnd, GCLP_HICON));
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_NOTIFYFORMAT: return 2;  // NFR_UNICODE
    case WM_GETDLGCODE: return 0;
  }
  return 0;
}
