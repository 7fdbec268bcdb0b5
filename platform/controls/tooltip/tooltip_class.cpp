// The "tooltips_class32" control: a list of tools (a window, or an area of
// one), fed mouse messages with TTM_RELAYEVENT. Resting on a tool for the
// initial delay (on the layer's clock) shows its tip below the pointer;
// moving to another tool, a click, TTM_POP or the automatic delay hides it.
// A tool whose text is LPSTR_TEXTCALLBACKW asks the tool's window for it
// with TTN_NEEDTEXT each time it shows. The tip is a top-most pop-up that
// takes no input (HTTRANSPARENT) and never activates; its window text is
// the text shown.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/common/control_registry.h"
#include "platform/controls/common/control_state.h"
#include "platform/controls/tooltip/tooltip_subclass.h"
#include "platform/win32/gdi.h"
#include "platform/win32/icons.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"
#include "platform/win32/resources.h"
#include "platform/win32/tooltips.h"
#include "platform/time/clock.h"
#include "platform/window/classes.h"

namespace {

constexpr UINT_PTR show_timer = 1;
constexpr UINT_PTR hide_timer = 2;
constexpr UINT default_initial = 500;
constexpr int margin = 3;            // between the border and the text
constexpr int max_text_units = 1024;  // a text given by pointer is read up to here

struct tool {
  TTTOOLINFOW info{};
  std::u16string text;  // when info.lpszText is neither a callback nor a string id
};

struct tip_state {
  std::vector<tool> tools;
  bool active = true;
  int current = -1;         // the tool under the pointer
  bool shown = false;
  bool suppressed = false;  // a click hid the tip: not again until the pointer leaves the tool
  DWORD last_hidden = 0;    // tick count when a tip last went (the reshow delay)
  UINT initial = default_initial;
  UINT autopop = default_initial * 10;
  UINT reshow = default_initial / 5;
  int max_width = -1;
  HFONT font = nullptr;
};

tip_state* state_of(HWND hwnd) { return reinterpret_cast<tip_state*>(GetWindowLongPtrW(hwnd, 0)); }

bool is_callback(LPCWSTR text) { return text == LPSTR_TEXTCALLBACKW; }

bool same_tool(const TTTOOLINFOW& a, const TTTOOLINFOW& b) { return a.hwnd == b.hwnd && a.uId == b.uId; }

int find_tool(const tip_state& s, const TTTOOLINFOW& key) {
  for (size_t i = 0; i < s.tools.size(); ++i)
    if (same_tool(s.tools[i].info, key)) return int(i);
  return -1;
}

// Text given by pointer, read up to its end or the limit.
std::u16string bounded(LPCWSTR text) {
  std::u16string out;
  if (!text) return out;
  for (int i = 0; i < max_text_units && text[i]; ++i) out.push_back(text[i]);
  return out;
}

std::u16string resource_text(HINSTANCE module, LPCWSTR id) {
  char16_t buffer[max_text_units] = {};
  const int n = LoadStringW(module, UINT(reinterpret_cast<uintptr_t>(id)), buffer, max_text_units);
  return std::u16string(buffer, size_t(n > 0 ? n : 0));
}

// Stores a tool's text as given: a copy for a plain text.
void take_text(tool& t, const TTTOOLINFOW& given) {
  t.info.hinst = given.hinst;
  t.info.lpszText = given.lpszText;
  t.text.clear();
  if (!is_callback(given.lpszText) && !(given.lpszText && IS_INTRESOURCE(given.lpszText))) {
    t.text = bounded(given.lpszText);
    t.info.lpszText = nullptr;
  }
}

UINT_PTR notify_id(const TTTOOLINFOW& info) { return info.uId; }

// The window whose mouse messages a TTF_SUBCLASS tool listens to.
HWND subclass_target(const TTTOOLINFOW& info) {
  return (info.uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(info.uId) : info.hwnd;
}

LRESULT notify(HWND tip, const tool& t, UINT code, NMHDR* header) {
  header->hwndFrom = tip;
  header->idFrom = notify_id(t.info);
  header->code = code;
  HWND to = t.info.hwnd;
  if (!to || !IsWindow(to)) return 0;
  const int id = (t.info.uFlags & TTF_IDISHWND) ? GetDlgCtrlID(reinterpret_cast<HWND>(t.info.uId)) : int(t.info.uId);
  return SendMessageW(to, WM_NOTIFY, WPARAM(id), LPARAM(header));
}

// The tool's text now: asked of its window for a callback tool.
std::u16string tool_text(HWND tip, int index) {
  tip_state* s = state_of(tip);
  if (!s || index < 0 || index >= int(s->tools.size())) return {};
  const tool t = s->tools[size_t(index)];
  if (!is_callback(t.info.lpszText)) {
    if (t.info.lpszText && IS_INTRESOURCE(t.info.lpszText)) return resource_text(t.info.hinst, t.info.lpszText);
    return t.text;
  }
  NMTTDISPINFOW d{};
  d.uFlags = int(t.info.uFlags);
  d.lParam = t.info.lParam;
  notify(tip, t, TTN_NEEDTEXTW, &d.hdr);
  d.szText[79] = 0;
  std::u16string text;
  if (d.lpszText && d.hinst && IS_INTRESOURCE(d.lpszText))
    text = resource_text(d.hinst, d.lpszText);
  else if (d.lpszText && !is_callback(d.lpszText) && !IS_INTRESOURCE(d.lpszText))
    text = bounded(d.lpszText);
  else
    text = d.szText;
  // The owner may ask for its answer to be kept.
  if (d.uFlags & int(TTF_DI_SETITEM)) {
    s = state_of(tip);
    const int now = s ? find_tool(*s, t.info) : -1;
    if (now >= 0) {
      s->tools[size_t(now)].text = text;
      s->tools[size_t(now)].info.lpszText = nullptr;
    }
  }
  return text;
}

HFONT font_of(const tip_state& s) {
  return s.font ? s.font : reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

UINT text_format(HWND tip, const tip_state& s) {
  UINT format = DT_LEFT | DT_TOP;
  if (GetWindowLongW(tip, GWL_STYLE) & TTS_NOPREFIX) format |= DT_NOPREFIX;
  if (s.max_width >= 0) format |= DT_WORDBREAK;
  return format;
}

void hide(HWND tip) {
  KillTimer(tip, show_timer);
  KillTimer(tip, hide_timer);
  tip_state* s = state_of(tip);
  if (!s || !s->shown) return;
  s->shown = false;
  s->last_hidden = GetTickCount();
  ShowWindow(tip, SW_HIDE);
  if (s->current >= 0 && s->current < int(s->tools.size())) {
    NMHDR h{};
    notify(tip, s->tools[size_t(s->current)], TTN_POP, &h);
  }
}

void show(HWND tip) {
  KillTimer(tip, show_timer);
  tip_state* s = state_of(tip);
  if (!s || !s->active || s->current < 0) return;
  const int index = s->current;
  const std::u16string text = tool_text(tip, index);
  s = state_of(tip);
  if (!s || s->current != index || text.empty()) return;
  SetWindowTextW(tip, text.c_str());

  // Size: the text and its margins inside the border.
  HDC dc = GetDC(tip);
  HGDIOBJ old = SelectObject(dc, font_of(*s));
  RECT r{0, 0, s->max_width >= 0 ? s->max_width : 0, 0};
  DrawTextW(dc, text.c_str(), int(text.size()), &r, text_format(tip, *s) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(tip, dc);
  RECT frame{0, 0, r.right - r.left + 2 * margin, r.bottom - r.top + 2 * margin};
  AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(tip, GWL_STYLE)), FALSE, DWORD(GetWindowLongW(tip, GWL_EXSTYLE)));
  const int w = frame.right - frame.left, h = frame.bottom - frame.top;

  // Place: below the pointer, kept on the screen.
  POINT at{};
  GetCursorPos(&at);
  at.y += GetSystemMetrics(SM_CYCURSOR) * 2 / 3;
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  at.x = std::max<LONG>(0, std::min<LONG>(at.x, sw - w));
  if (at.y + h > sh) at.y = std::max<LONG>(0, at.y - h - GetSystemMetrics(SM_CYCURSOR));
  SetWindowPos(tip, HWND_TOPMOST, at.x, at.y, w, h, SWP_NOACTIVATE);

  // The owner may place the tip itself (TTN_SHOW answering non-zero).
  NMHDR header{};
  notify(tip, s->tools[size_t(index)], TTN_SHOW, &header);
  s = state_of(tip);
  if (!s || s->current != index) return;
  s->shown = true;
  SetWindowPos(tip, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(tip, nullptr, TRUE);
  if (s->autopop) SetTimer(tip, hide_timer, s->autopop, nullptr);
}

// The tool that the mouse message falls on (-1 none).
int hit_tool(const tip_state& s, const MSG& m) {
  POINT p{short(LOWORD(m.lParam)), short(HIWORD(m.lParam))};
  for (size_t i = 0; i < s.tools.size(); ++i) {
    const TTTOOLINFOW& info = s.tools[i].info;
    if (info.uFlags & TTF_IDISHWND) {
      if (m.hwnd == reinterpret_cast<HWND>(info.uId)) return int(i);
      continue;
    }
    if (!info.hwnd || !IsWindow(m.hwnd)) continue;
    POINT q = p;
    if (m.hwnd != info.hwnd) {
      if (!IsChild(info.hwnd, m.hwnd)) continue;
      MapWindowPoints(m.hwnd, info.hwnd, &q, 1);
    }
    if (PtInRect(&info.rect, q)) return int(i);
  }
  return -1;
}

void relay(HWND tip, const MSG& m) {
  tip_state* s = state_of(tip);
  if (!s) return;
  switch (m.message) {
    case WM_MOUSEMOVE: {
      const int hit = hit_tool(*s, m);
      if (hit != s->current) {
        hide(tip);
        s = state_of(tip);
        if (!s) return;
        s->current = hit;
        s->suppressed = false;
        if (hit >= 0 && s->active) {
          const bool recent = s->last_hidden && GetTickCount() - s->last_hidden < s->initial;
          SetTimer(tip, show_timer, std::max<UINT>(recent ? s->reshow : s->initial, 1), nullptr);
        }
      }
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      // A click puts the tip away until the pointer moves to another tool.
      hide(tip);
      if ((s = state_of(tip))) s->suppressed = true;
      return;
    default:
      return;
  }
}

void paint(HWND tip, HDC dc) {
  tip_state* s = state_of(tip);
  RECT r;
  GetClientRect(tip, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
  if (!s) return;
  const int n = GetWindowTextLengthW(tip);
  std::u16string text(size_t(n > 0 ? n : 0) + 1, u'\0');
  text.resize(size_t(std::max(0, GetWindowTextW(tip, text.data(), n + 1))));
  HGDIOBJ old = SelectObject(dc, font_of(*s));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
  InflateRect(&r, -margin, -margin);
  DrawTextW(dc, text.c_str(), int(text.size()), &r, text_format(tip, *s));
  SelectObject(dc, old);
}

// A delay's milliseconds (the low word); -1 asks for the default.
UINT delay_value(LPARAM lparam, UINT fallback) { return LOWORD(lparam) == 0xFFFF ? fallback : UINT(LOWORD(lparam)); }

LRESULT tooltip_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  tip_state* s = state_of(hwnd);
  switch (message) {
    case WM_NCCREATE: {
      // Always a bordered pop-up that stays on top.
      SetWindowLongW(hwnd, GWL_STYLE, LONG((GetWindowLongW(hwnd, GWL_STYLE) & ~WS_CHILD) | WS_POPUP | WS_BORDER));
      SetWindowLongW(hwnd, GWL_EXSTYLE, LONG(GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
      SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new tip_state));
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    case WM_NCDESTROY:
      plat_tooltip_unsubclass_all(hwnd);
      SetWindowLongPtrW(hwnd, 0, 0);
      delete s;
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      return plat_control_paint(hwnd, wparam, [&](HDC dc) { paint(hwnd, dc); });
    case WM_SETFONT:
      if (s) s->font = reinterpret_cast<HFONT>(wparam);
      return 0;
    case WM_GETFONT:
      return s ? LRESULT(s->font) : 0;
    case WM_TIMER:
      if (wparam == show_timer) show(hwnd);
      if (wparam == hide_timer) hide(hwnd);
      return 0;
  }
  if (!s) return DefWindowProcW(hwnd, message, wparam, lparam);
  auto* info = reinterpret_cast<TTTOOLINFOW*>(lparam);
  switch (message) {
    case TTM_ACTIVATE:
      s->active = wparam != 0;
      if (!s->active) hide(hwnd);
      return 0;
    case TTM_ADDTOOLW: {
      if (!info || info->cbSize < offsetof(TTTOOLINFOW, lParam)) return FALSE;
      tool t;
      t.info = *info;
      if (info->cbSize < sizeof(TTTOOLINFOW)) t.info.lParam = 0;
      t.info.lpReserved = nullptr;
      take_text(t, *info);
      const int at = find_tool(*s, t.info);
      if (at >= 0) {
        if (s->tools[size_t(at)].info.uFlags & TTF_SUBCLASS)
          plat_tooltip_unsubclass(hwnd, subclass_target(s->tools[size_t(at)].info));
        s->tools[size_t(at)] = std::move(t);
      } else {
        s->tools.push_back(std::move(t));
      }
      if (info->uFlags & TTF_SUBCLASS) plat_tooltip_subclass(hwnd, subclass_target(*info));
      return TRUE;
    }
    case TTM_DELTOOLW: {
      if (!info) return 0;
      const int at = find_tool(*s, *info);
      if (at < 0) return 0;
      if (at == s->current) hide(hwnd);
      if ((s = state_of(hwnd)) && (s->tools[size_t(at)].info.uFlags & TTF_SUBCLASS))
        plat_tooltip_unsubclass(hwnd, subclass_target(s->tools[size_t(at)].info));
      if ((s = state_of(hwnd))) {
        s->tools.erase(s->tools.begin() + at);
        if (s->current == at) s->current = -1;
        else if (s->current > at) --s->current;
      }
      return 0;
    }
    case TTM_NEWTOOLRECTW: {
      const int at = info ? find_tool(*s, *info) : -1;
      if (at >= 0) s->tools[size_t(at)].info.rect = info->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTW: {
      const int at = info ? find_tool(*s, *info) : -1;
      if (at < 0) return 0;
      take_text(s->tools[size_t(at)], *info);
      if (s->shown && s->current == at) show(hwnd);
      return 0;
    }
    case TTM_GETTEXTW: {
      const int at = info ? find_tool(*s, *info) : -1;
      if (at < 0 || !info->lpszText || wparam == 0) return 0;
      const std::u16string text = tool_text(hwnd, at);
      const size_t n = std::min(text.size(), size_t(wparam) - 1);
      std::copy_n(text.begin(), n, info->lpszText);
      info->lpszText[n] = 0;
      return LRESULT(n);
    }
    case TTM_GETTOOLCOUNT:
      return LRESULT(s->tools.size());
    case TTM_RELAYEVENT:
      if (lparam) relay(hwnd, *reinterpret_cast<const MSG*>(lparam));
      return 0;
    case TTM_POP:
      hide(hwnd);
      return 0;
    case TTM_POPUP:
      if (s->current >= 0) show(hwnd);
      return 0;
    case TTM_SETDELAYTIME:
      switch (wparam) {
        case TTDT_AUTOMATIC: {
          const UINT d = delay_value(lparam, default_initial);
          s->initial = d, s->autopop = d * 10, s->reshow = d / 5;
          break;
        }
        case TTDT_INITIAL: s->initial = delay_value(lparam, default_initial); break;
        case TTDT_AUTOPOP: s->autopop = delay_value(lparam, s->initial * 10); break;
        case TTDT_RESHOW: s->reshow = delay_value(lparam, s->initial / 5); break;
      }
      return 0;
    case TTM_GETDELAYTIME:
      switch (wparam) {
        case TTDT_INITIAL: return s->initial;
        case TTDT_AUTOPOP: return s->autopop;
        case TTDT_RESHOW: return s->reshow;
        default: return s->initial;
      }
    case TTM_SETMAXTIPWIDTH: {
      const int old = s->max_width;
      s->max_width = int(lparam) < 0 ? -1 : int(lparam);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return s->max_width;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void plat_register_tooltip_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_GLOBALCLASS;
  wc.lpfnWndProc = tooltip_proc;
  wc.cbWndExtra = 4;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = TOOLTIPS_CLASSW;
  plat_register_builtin_class(wc);
}
