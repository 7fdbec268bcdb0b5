// Injected input and its routing: mouse messages go to the capture window,
// else to the window that the hit test finds (non-client parts get the
// WM_NC* forms); a press in an inactive window asks WM_MOUSEACTIVATE first;
// double clicks come only to classes with CS_DBLCLKS; the wheel goes to the
// capture window, else to the window under the pointer (and up its parents
// by default); keys go to the focus
// window, or to the active one as WM_SYSKEY* when nothing has the focus.
// Input that comes while a button's press waits in a queue is held and
// routed once the press has been taken, when its thread next looks for a
// message, one event at a time as the one before it was taken: by then
// the press's handler has taken the capture (or set the focus) that the
// rest of the gesture goes by, as on a machine whose system routes the
// mouse when the program reads it.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/win32/error.h"
#include "platform/win32/metrics.h"
#include "platform/window/input_injection.h"
#include "platform/window/presenter.h"
#include "platform/window/window_state.h"

using namespace plat_win;

namespace {

constexpr UINT double_click_ms = 500;

// Guarded by the window state's mutex.
std::array<BYTE, 256> async_keys{};
std::array<BYTE, 256> sync_keys{};
POINT cursor_pos{};
plat_input_record record;
uint32_t tracked_leave = 0;
// A left press on a window's caption or sizing border starts the loop that
// moves or sizes it, and that loop takes the capture as soon as the press
// is handled. Input is routed when it is injected, so the rest of a hand's
// gesture queued behind the press (which may leave the window: a corner
// dragged outward) goes where the loop will take it: to this window, until
// the button comes up.
uint32_t frame_drag = 0;

bool moves_or_sizes(LRESULT hit) { return hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT); }

struct last_press {
  uint32_t hwnd = 0;
  plat_mouse_button button = plat_mouse_button::left;
  uint64_t time = 0;
  POINT pt{};
  bool valid = false;
} last;

void set_key(std::array<BYTE, 256>& keys, UINT vk, bool down) {
  vk &= 0xFF;
  if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;  // toggled on each press
  keys[vk] = BYTE((keys[vk] & 0x01) | (down ? 0x80 : 0));
  auto generic = [&](UINT l, UINT r, UINT g) {
    if (vk == l || vk == r) {
      bool any = (keys[l] & 0x80) || (keys[r] & 0x80);
      keys[g] = BYTE((keys[g] & 0x01) | (any ? 0x80 : 0));
    }
  };
  generic(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
  generic(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
  generic(VK_LMENU, VK_RMENU, VK_MENU);
}

bool down(const std::array<BYTE, 256>& keys, UINT vk) { return (keys[vk & 0xFF] & 0x80) != 0; }

WPARAM mouse_keys() {
  WPARAM k = 0;
  if (down(async_keys, VK_LBUTTON)) k |= MK_LBUTTON;
  if (down(async_keys, VK_RBUTTON)) k |= MK_RBUTTON;
  if (down(async_keys, VK_MBUTTON)) k |= MK_MBUTTON;
  if (down(async_keys, VK_SHIFT)) k |= MK_SHIFT;
  if (down(async_keys, VK_CONTROL)) k |= MK_CONTROL;
  return k;
}

// Posts an input message to a window's queue (with the lock held).
void post_input(uint32_t id, UINT message, WPARAM wparam, LPARAM lparam) {
  window* w = find(id);
  if (!w) return;
  thread_queue& q = queue_of(w->thread);
  q.posted.push_back(queued{MSG{hwnd_of(id), message, wparam, lparam, GetTickCount(), cursor_pos}, true});
  q.wake.notify_all();
  paint_check_input();
}

UINT button_vk(plat_mouse_button b) {
  return b == plat_mouse_button::left ? VK_LBUTTON : b == plat_mouse_button::right ? VK_RBUTTON : VK_MBUTTON;
}

UINT button_message(plat_mouse_button b, bool down_, bool dbl) {
  UINT base = b == plat_mouse_button::left ? WM_LBUTTONDOWN : b == plat_mouse_button::right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
  return dbl ? base + 2 : down_ ? base : base + 1;
}

// Ends TME_LEAVE tracking when the mouse is no longer over the tracked window.
void check_leave(uint32_t target) {
  auto lk = take();
  if (tracked_leave && tracked_leave != target) {
    post_input(tracked_leave, WM_MOUSELEAVE, 0, 0);
    tracked_leave = 0;
  }
}

// Routes one mouse event. `message` is the client form (WM_MOUSEMOVE,
// WM_LBUTTONDOWN, ...); `press` and `button` describe a button event.
void route_mouse(UINT message, POINT pt, bool press, plat_mouse_button button, WPARAM keys) {
  uint32_t capture, target;
  {
    auto lk = take();
    cursor_pos = pt;
    capture = find(st().capture) ? st().capture : 0;
  }
  LRESULT hit = HTCLIENT;
  uint32_t dragged = 0;
  {
    auto lk = take();
    if (frame_drag && (!find(frame_drag) || !down(async_keys, VK_LBUTTON))) {
      // The release itself still goes with the drag.
      if (find(frame_drag) && message == WM_LBUTTONUP) dragged = frame_drag;
      frame_drag = 0;
    } else if (frame_drag) {
      dragged = frame_drag;
    }
  }
  if (capture) {
    target = capture;
  } else if (dragged) {
    target = dragged;
  } else {
    target = window_at(pt);
    if (!target) {
      check_leave(0);
      return;
    }
    hit = SendMessageW(hwnd_of(target), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
  }
  HWND h = hwnd_of(target);
  check_leave(target);
  HWND top = GetAncestor(h, GA_ROOT);
  if (!capture && press && message == WM_LBUTTONDOWN && moves_or_sizes(hit)) {
    auto lk = take();
    frame_drag = target;
  }
  if (!capture && !dragged) {
    if (!IsWindowEnabled(top) || !IsWindowEnabled(h)) {
      // A disabled window (the owner of a modal dialog) takes no mouse input.
      if (press) {
        SendMessageW(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(int(HTERROR), int(message)));
      }
      return;
    }
    SendMessageW(h, WM_SETCURSOR, WPARAM(h), MAKELPARAM(int(hit), int(message)));
    if (press && top != GetActiveWindow()) {
      LRESULT ma = SendMessageW(h, WM_MOUSEACTIVATE, WPARAM(top), MAKELPARAM(int(hit), int(message)));
      if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) activate(top, WA_CLICKACTIVE);
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    }
  }
  auto lk = take();
  if (!find(target)) return;
  bool dbl = false;
  if (press && message != WM_MOUSEMOVE) {
    window* w = find(target);
    bool dbl_class = w->cls && (w->cls->style & CS_DBLCLKS);
    uint64_t now = GetTickCount64();
    int half = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    if (dbl_class && last.valid && last.hwnd == target && last.button == button &&
        now - last.time <= uint64_t(double_click_ms) && std::abs(pt.x - last.pt.x) <= half &&
        std::abs(pt.y - last.pt.y) <= half) {
      dbl = true;
      last.valid = false;
    } else {
      last = last_press{target, button, now, pt, true};
    }
    message = button_message(button, true, dbl);
  }
  if (hit == HTCLIENT) {
    POINT o = client_origin(target);
    post_input(target, message, keys, MAKELPARAM(pt.x - o.x, pt.y - o.y));
  } else {
    post_input(target, message - WM_MOUSEMOVE + WM_NCMOUSEMOVE, WPARAM(hit), MAKELPARAM(pt.x, pt.y));
  }
}

// Input held behind a press that waits (see the head of the file): each
// event with what was known as it came (the buttons and keys down then).
struct held_event {
  enum kind_t { move, button, wheel, key, text } kind = move;
  POINT pt{};
  plat_mouse_button which = plat_mouse_button::left;
  bool down = false;
  WPARAM keys = 0;
  int delta = 0;
  UINT vk = 0;
  LPARAM lparam = 0;
  bool alt = false, ctrl = false;
  std::u16string chars;
};
std::deque<held_event> held;  // guarded by the window state's mutex
std::atomic<bool> routing_held{false};

bool is_press(UINT m) {
  // The non-client forms lie as far from WM_NCMOUSEMOVE as the client
  // forms from WM_MOUSEMOVE.
  if (m >= WM_NCMOUSEMOVE && m <= WM_NCMOUSEMOVE + (WM_MBUTTONDBLCLK - WM_MOUSEMOVE)) m = m - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
  switch (m) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
      return true;
    default: return false;
  }
}

// Whether a press that came as input waits in any thread's queue (with the
// lock held).
bool press_waits_locked() {
  for (auto& [thread, q] : st().queues)
    for (const queued& m : q->posted)
      if (m.input && is_press(m.msg.message)) return true;
  return false;
}

// Whether any input message waits in a thread's queue (with the lock held).
bool input_waits_locked() {
  for (auto& [thread, q] : st().queues)
    for (const queued& m : q->posted)
      if (m.input) return true;
  return false;
}

// Holds `e` when a press waits or input is held already (with the lock
// held): true when held.
bool hold_locked(held_event e) {
  if (held.empty() && !press_waits_locked()) return false;
  held.push_back(std::move(e));
  return true;
}

void route_key(UINT vk, bool is_down, LPARAM lp, bool alt, bool ctrl) {
  HWND focus = GetFocus();
  HWND active = GetActiveWindow();
  auto lk = take();
  uint32_t target = handle_id(focus);
  bool sys = (alt && !ctrl) || vk == VK_F10;
  if (!find(target)) {
    target = handle_id(active);
    sys = true;
  }
  if (!find(target)) return;
  UINT message = is_down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  post_input(target, message, vk, lp);
}

void route_text(const std::u16string& text) {
  HWND focus = GetFocus();
  auto lk = take();
  if (!find(focus)) return;
  for (char16_t unit : text) {
    LPARAM lp = 1 | (LPARAM(unit) << 16);
    post_input(handle_id(focus), WM_KEYDOWN, VK_PACKET, lp);
    post_input(handle_id(focus), WM_KEYUP, VK_PACKET, lp | (LPARAM(1) << 30) | (LPARAM(1) << 31));
  }
}

void route_wheel(int delta, POINT screen, WPARAM keys) {
  // The window holding the capture (an open menu or list, a drag) takes
  // the wheel; else the window under the pointer, so that a table or list
  // scrolls without a click into it first. A disabled window (the owner of
  // a modal dialog) takes none; over none of ours, the focus has it.
  HWND target = GetCapture();
  if (!target) {
    target = WindowFromPoint(screen);
    if (target && (!IsWindowEnabled(target) || !IsWindowEnabled(GetAncestor(target, GA_ROOT)))) return;
  }
  if (!target) target = GetFocus();
  if (!target) target = GetActiveWindow();
  auto lk = take();
  cursor_pos = screen;
  if (!find(target)) return;
  post_input(handle_id(target), WM_MOUSEWHEEL, MAKEWPARAM(int(keys), delta), MAKELPARAM(screen.x, screen.y));
}

void route_held(const held_event& e) {
  switch (e.kind) {
    case held_event::move: route_mouse(WM_MOUSEMOVE, e.pt, false, plat_mouse_button::left, e.keys); break;
    case held_event::button: route_mouse(button_message(e.which, e.down, false), e.pt, e.down, e.which, e.keys); break;
    case held_event::wheel: route_wheel(e.delta, e.pt, e.keys); break;
    case held_event::key: route_key(e.vk, e.down, e.lparam, e.alt, e.ctrl); break;
    case held_event::text: route_text(e.chars); break;
  }
}

}  // namespace

namespace plat_win {

void route_held_input() {
  // One router at a time; a window procedure that the routing calls (the
  // hit test) and that looks at its queue does not route again.
  if (routing_held.exchange(true)) return;
  for (;;) {
    held_event e;
    {
      // One event at a time, each once the one before it was taken: a
      // release ends the loop that took the capture before the next
      // press is routed (a double click on a control in design mode).
      auto lk = take();
      if (held.empty() || input_waits_locked()) break;
      e = std::move(held.front());
      held.pop_front();
    }
    route_held(e);
  }
  routing_held = false;
}

void input_message_taken(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (msg.wParam != VK_PACKET) set_key(sync_keys, UINT(msg.wParam), true);
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (msg.wParam != VK_PACKET) set_key(sync_keys, UINT(msg.wParam), false);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: set_key(sync_keys, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: set_key(sync_keys, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: set_key(sync_keys, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: set_key(sync_keys, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: set_key(sync_keys, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: set_key(sync_keys, VK_MBUTTON, false); break;
  }
}

void input_forget_window_locked(uint32_t id) {
  if (tracked_leave == id) tracked_leave = 0;
  if (frame_drag == id) frame_drag = 0;
  if (last.hwnd == id) last.valid = false;
}

}  // namespace plat_win

void plat_inject_mouse_move(POINT screen) {
  WPARAM keys;
  {
    auto lk = take();
    keys = mouse_keys();
    held_event e;
    e.kind = held_event::move;
    e.pt = screen;
    e.keys = keys;
    if (hold_locked(std::move(e))) return;
  }
  route_mouse(WM_MOUSEMOVE, screen, false, plat_mouse_button::left, keys);
}

void plat_inject_mouse_button(plat_mouse_button button, bool is_down, POINT screen) {
  WPARAM keys;
  {
    auto lk = take();
    set_key(async_keys, button_vk(button), is_down);
    keys = mouse_keys();
    held_event e;
    e.kind = held_event::button;
    e.pt = screen;
    e.which = button;
    e.down = is_down;
    e.keys = keys;
    if (hold_locked(std::move(e))) return;
  }
  route_mouse(button_message(button, is_down, false), screen, is_down, button, keys);
}

void plat_inject_click(POINT screen, plat_mouse_button button) {
  plat_inject_mouse_button(button, true, screen);
  plat_inject_mouse_button(button, false, screen);
}

void plat_inject_wheel(int delta, POINT screen) {
  WPARAM keys;
  {
    auto lk = take();
    keys = mouse_keys();
    held_event e;
    e.kind = held_event::wheel;
    e.pt = screen;
    e.delta = delta;
    e.keys = keys;
    if (hold_locked(std::move(e))) return;
  }
  route_wheel(delta, screen, keys);
}

void plat_inject_key(UINT vk, bool is_down) {
  LPARAM lp;
  bool alt, ctrl;
  {
    auto lk = take();
    bool was_down = down(async_keys, vk);
    set_key(async_keys, vk, is_down);
    alt = down(async_keys, VK_MENU) || vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU;
    ctrl = down(async_keys, VK_CONTROL);
    lp = 1 | (LPARAM(vk & 0xFF) << 16);
    if (alt) lp |= LPARAM(1) << 29;
    if (was_down) lp |= LPARAM(1) << 30;
    if (!is_down) lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    held_event e;
    e.kind = held_event::key;
    e.vk = vk;
    e.down = is_down;
    e.lparam = lp;
    e.alt = alt;
    e.ctrl = ctrl;
    if (hold_locked(std::move(e))) return;
  }
  route_key(vk, is_down, lp, alt, ctrl);
}

void plat_inject_keypress(UINT vk) {
  plat_inject_key(vk, true);
  plat_inject_key(vk, false);
}

void plat_inject_text(std::u16string_view text) {
  {
    auto lk = take();
    held_event e;
    e.kind = held_event::text;
    e.chars = std::u16string(text);
    if (hold_locked(std::move(e))) return;
  }
  route_text(std::u16string(text));
}

void plat_reset_input_state() {
  auto lk = take();
  async_keys.fill(0);
  sync_keys.fill(0);
  last.valid = false;
  tracked_leave = 0;
  frame_drag = 0;
  held.clear();
  record = plat_input_record{};
}

bool plat_take_queued_key(UINT vk) {
  // Keys held behind a press this thread took are routed first.
  route_held_input();
  auto lk = take();
  thread_queue& q = queue_of(current_thread());
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it)
    if (it->input && (it->msg.message == WM_KEYDOWN || it->msg.message == WM_SYSKEYDOWN) && it->msg.wParam == vk) {
      q.posted.erase(it);
      return true;
    }
  return false;
}

plat_input_record plat_input_recorded() {
  auto lk = take();
  return record;
}

// The character a key makes on a US keyboard, or 0.
char16_t plat_key_char(UINT vk, bool shift, bool ctrl, bool caps) {
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return char16_t(vk - 'A' + 1);
    return (shift != caps) ? char16_t(vk) : char16_t(vk - 'A' + 'a');
  }
  if (ctrl) {
    if (vk == VK_RETURN) return u'\n';
    if (vk == VK_BACK) return 0x7F;
    if (vk == VK_ESCAPE) return 0x1B;
    return 0;
  }
  if (vk >= '0' && vk <= '9') return shift ? u")!@#$%^&*("[vk - '0'] : char16_t(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return char16_t('0' + (vk - VK_NUMPAD0));
  struct oem {
    UINT vk;
    char16_t plain, shifted;
  };
  static const oem table[] = {
      {VK_SPACE, u' ', u' '},      {VK_RETURN, u'\r', u'\r'},   {VK_BACK, 8, 8},           {VK_TAB, u'\t', u'\t'},
      {VK_ESCAPE, 0x1B, 0x1B},     {VK_OEM_1, u';', u':'},      {VK_OEM_PLUS, u'=', u'+'}, {VK_OEM_COMMA, u',', u'<'},
      {VK_OEM_MINUS, u'-', u'_'},  {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},    {VK_OEM_3, u'`', u'~'},
      {VK_OEM_4, u'[', u'{'},      {VK_OEM_5, u'\\', u'|'},     {VK_OEM_6, u']', u'}'},    {VK_OEM_7, u'\'', u'"'},
      {VK_MULTIPLY, u'*', u'*'},   {VK_ADD, u'+', u'+'},        {VK_SUBTRACT, u'-', u'-'}, {VK_DECIMAL, u'.', u'.'},
      {VK_DIVIDE, u'/', u'/'},
  };
  for (const oem& o : table)
    if (o.vk == vk) return shift ? o.shifted : o.plain;
  return 0;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  char16_t ch;
  bool sys = msg->message == WM_SYSKEYDOWN;
  auto lk = take();
  if (msg->wParam == VK_PACKET) {
    ch = char16_t(uintptr_t(msg->lParam) >> 16);
  } else {
    ch = plat_key_char(UINT(msg->wParam), down(sync_keys, VK_SHIFT), down(sync_keys, VK_CONTROL) && !down(sync_keys, VK_MENU),
                  (sync_keys[VK_CAPITAL] & 1) != 0);
  }
  if (!ch) return FALSE;
  window* w = find(msg->hwnd);
  if (!w) return FALSE;
  // The character comes next, before the key's release.
  thread_queue& q = queue_of(w->thread);
  q.posted.push_front(queued{MSG{msg->hwnd, UINT(sys ? WM_SYSCHAR : WM_CHAR), ch, msg->lParam, msg->time, msg->pt}, false});
  return TRUE;
}

short GetKeyState(int vk) {
  auto lk = take();
  BYTE b = sync_keys[vk & 0xFF];
  return short(((b & 0x80) ? 0x8000 : 0) | (b & 0x01));
}

short GetAsyncKeyState(int vk) {
  auto lk = take();
  return short((async_keys[vk & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  auto lk = take();
  std::copy(sync_keys.begin(), sync_keys.end(), state);
  return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
  if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lk = take();
  if (track->dwFlags & TME_QUERY) {
    track->dwFlags = tracked_leave ? TME_LEAVE : 0;
    track->hwndTrack = tracked_leave ? hwnd_of(tracked_leave) : nullptr;
    return TRUE;
  }
  window* w = find_checked(track->hwndTrack);
  if (!w) return FALSE;
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;  // hover tracking is not kept headless
  if (track->dwFlags & TME_CANCEL) {
    if (tracked_leave == w->id) tracked_leave = 0;
    return TRUE;
  }
  // Not over the window now: the leave comes at once, as on Windows.
  if (!rect_contains(screen_rect(w->id), cursor_pos)) {
    post_input(w->id, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  tracked_leave = w->id;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  auto lk = take();
  HCURSOR old = record.cursor;
  record.cursor = cursor;
  if (plat_presenter* p = presenter(); p && old != cursor) p->cursor_changed(cursor);
  return old;
}

HCURSOR GetCursor() {
  auto lk = take();
  return record.cursor;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  auto lk = take();
  *point = cursor_pos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  auto lk = take();
  cursor_pos = POINT{x, y};
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  auto lk = take();
  record.cursor_clipped = rect != nullptr;
  record.cursor_clip = rect ? *rect : RECT{};
  return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
  if (!rect) return FALSE;
  auto lk = take();
  *rect = record.cursor_clipped ? record.cursor_clip : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return TRUE;
}

int ShowCursor(BOOL show) {
  auto lk = take();
  return record.show_cursor += show ? 1 : -1;
}

UINT GetDoubleClickTime() { return double_click_ms; }

BOOL MessageBeep(UINT type) {
  auto lk = take();
  record.beeps.push_back(type);
  return TRUE;
}
