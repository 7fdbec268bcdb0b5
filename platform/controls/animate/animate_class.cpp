// The "SysAnimate32" class: ACM_OPEN (a file name or a resource id; null
// closes), ACM_PLAY and ACM_STOP are recorded and answered as if the clip
// played, with ACN_START and ACN_STOP to the parent; the control draws a
// still placeholder (a framed face) while a clip is open.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/text/unicode.h"
#include "platform/win32/animate.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/messages.h"
#include "platform/win32/metrics.h"
#include "platform/window/classes.h"

namespace {

// Per-window state. The strings log requests in order, one for each accepted open, close, play or
// stop; the flags are what ACM_PLAY and ACM_ISPLAYING answer from.
struct state {
  std::vector<std::string> record;
  bool open = false, playing = false;
};

state* state_of(HWND hwnd) { return plat_control_state<state>(hwnd); }

void tell(HWND hwnd, WORD code) {
  // SendMessageW returns only after the parent has handled the notice, and its handler may destroy
  // the control, so a caller must fetch its state again before using it.
  if (HWND parent = GetParent(hwnd))
    SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), LPARAM(hwnd));
}

LRESULT animate_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (plat_control_state_lifetime<state>(hwnd, message)) return DefWindowProcW(hwnd, message, wparam, lparam);
  state* s = state_of(hwnd);
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // A nonzero wparam is a device context supplied by the sender, so BeginPaint and EndPaint
      // run only when it is zero.
      HDC dc = wparam ? reinterpret_cast<HDC>(wparam) : BeginPaint(hwnd, &ps);
      if (dc) {
        RECT r;
        GetClientRect(hwnd, &r);
        if (!(GetWindowLongW(hwnd, GWL_STYLE) & ACS_TRANSPARENT)) FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (s->open) {
          RECT still = r;
          InflateRect(&still, -2, -2);
          DrawEdge(dc, &still, EDGE_SUNKEN, BF_RECT);
        }
      }
      if (!wparam) EndPaint(hwnd, &ps);
      return 0;
    }
    case ACM_OPENW: {
      if (s->playing) {
        // Cleared before the notice so that a parent sending ACM_ISPLAYING from its handler gets
        // false. This implied stop sends ACN_STOP but adds no "stop" to the record.
        s->playing = false;
        tell(hwnd, ACN_STOP);
        if (!(s = state_of(hwnd))) return FALSE;
      }
      if (!lparam) {
        s->open = false;
        s->record.push_back("close");
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      const auto* name = reinterpret_cast<const char16_t*>(lparam);
      // The id test decides whether the value may be read as text: 101 is a number, not a pointer,
      // and records "open #101". No file is looked up here.
      s->record.push_back(IS_INTRESOURCE(name) ? "open #" + std::to_string(reinterpret_cast<uintptr_t>(name))
                                               : "open " + plat_utf16_to_utf8(name));
      s->open = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      // Sent as a message so that autoplay takes the ACM_PLAY path, recording "play 0 -1 -1" and
      // sending ACN_START.
      if (GetWindowLongW(hwnd, GWL_STYLE) & ACS_AUTOPLAY) SendMessageW(hwnd, ACM_PLAY, WPARAM(-1), MAKELPARAM(0, 0xFFFF));
      return TRUE;
    }
    case ACM_PLAY: {
      if (!s->open) return FALSE;
      s->record.push_back("play " + std::to_string(int(short(LOWORD(lparam)))) + " " +
                          std::to_string(int(short(HIWORD(lparam)))) + " " + std::to_string(int(wparam)));
      s->playing = true;
      tell(hwnd, ACN_START);
      return TRUE;
    }
    case ACM_STOP:
      // Recorded even when nothing plays, while ACN_STOP goes out only if a clip was playing.
      s->record.push_back("stop");
      if (s->playing) {
        s->playing = false;
        tell(hwnd, ACN_STOP);
      }
      return TRUE;
    case ACM_ISPLAYING:
      return s->playing;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

std::vector<std::string> plat_animate_record(HWND animation) {
  state* s = IsWindow(animation) ? state_of(animation) : nullptr;
  return s ? s->record : std::vector<std::string>{};
}

void plat_register_animate_class() {
  plat_register_control_class(ANIMATE_CLASSW, animate_proc, 0);
}
