// The shared tooltip popup of the engine's windows: its states, its two
// timers (the show delay and the display time), its placement near the mouse
// and its painting.
#include "engine/windows/tooltip.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/engine_state.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/foundation/settings.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/win32/input.h"

// One popup window serves all targets, and the state in `tip` drives it. A window reports the item
// under the mouse through `tooltip_track`, which starts the show delay or, once past it, shows
// directly. When the delay ends, `ttooltip_proc` calls `tooltip_show`, which asks the target for
// its content, then sizes, places and shows the popup and gives the target the mouse capture.
// `tooltip_hide` undoes what the current state set up, so the state must always match the running
// timer and the capture.
int tooltip_display_seconds = -1;

namespace {

constexpr UINT_PTR TIMER_SHOW = 1;
constexpr UINT_PTR TIMER_HIDE = 2;
constexpr UINT SHOW_DELAY_MS = 1000;
// Offsets from the mouse cursor.
constexpr int RIGHT_OF_CURSOR = 16;
constexpr int BELOW_CURSOR = 22;
// The window word that holds an attached drawing record.
constexpr int RECORD_WORD = 0;

struct tooltip_status {
  HWND window = nullptr;
  int state = TOOLTIP_IDLE;
  HWND target = nullptr;
  int item = 0;
  int key = 0;
  HFONT font = nullptr;
};
tooltip_status tip;

HFONT tooltip_font() {
  // The settings hold no font record of their own for tooltips: the GUI
  // font stands in for it.
  if (!tip.font) tip.font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  return tip.font;
}

// A negative override falls back to the settings. A result of 0 starts no hide timer, so the popup
// stays until something else hides it.
int display_seconds() {
  return tooltip_display_seconds >= 0 ? tooltip_display_seconds : engine_settings.tooltip_seconds;
}

// `GetFocus` sees only the calling thread's input queue, so this is false while another program
// has the keyboard.
bool focus_on_thread_of(HWND hwnd) {
  HWND focus = GetFocus();
  return focus && GetWindowThreadProcessId(focus, nullptr) == GetWindowThreadProcessId(hwnd, nullptr);
}

// Creates the popup on first use and again if it was destroyed. The 10 by 10 size is provisional,
// as `tooltip_show` sets the real one.
HWND ensure_window() {
  if (!tip.window || !IsWindow(tip.window)) {
    tip.window = utf8_create_window(0, "Trevik_tooltip", "", WS_POPUP | WS_BORDER, 0, 0, 10, 10,
                                    engine_main_window, nullptr, nullptr, nullptr);
  }
  return tip.window;
}

int screen_width() {
  return engine_screen.width > 0 ? engine_screen.width : GetSystemMetrics(SM_CXSCREEN);
}
int screen_height() {
  return engine_screen.height > 0 ? engine_screen.height : GetSystemMetrics(SM_CYSCREEN);
}

SIZE measure(HWND window, const char* text) {
  SIZE size{};
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, tooltip_font());
  utf8_text_extent(dc, text, -1, &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size;
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client{};
  GetClientRect(hwnd, &client);
  HGDIOBJ old_font = SelectObject(dc, tooltip_font());
  // A non-zero window word selects the graph, zero the window text. `tooltip_show` sets it before
  // each display.
  if (LONG_PTR record = GetWindowLongPtrW(hwnd, RECORD_WORD)) {
    // A behaviour graph of the sketch, with its labels.
    SetBkMode(dc, TRANSPARENT);
    if (gfx_context* c = gfx_open_window(hwnd, dc, nullptr)) {
      draw_mini_behaviour_graph(reinterpret_cast<const behaviour_graph_block*>(record), 0, c, -1, 0, client.left + 2,
                                client.top + 2, client.right - 2, client.bottom - 2, 1, -1);
      gfx_close(c);
    }
  } else {
    char16_t text[1024] = {};
    int units = GetWindowTextW(hwnd, text, 1024);
    SetBkMode(dc, TRANSPARENT);
    if (engine_version_mark) SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    RECT box{client.left + 1, client.top, client.right - 1, client.bottom};
    DrawTextW(dc, text, units, &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  }
  SelectObject(dc, old_font);
  EndPaint(hwnd, &ps);
}

}  // namespace

int tooltip_state() { return tip.state; }

// To be called before a drawing record is freed: the popup keeps only the raw pointer, and `paint`
// would follow it. Other records leave the popup untouched.
void tooltip_forget_record(const void* record) {
  if (!record || !tip.window || !IsWindow(tip.window)) return;
  if (GetWindowLongPtrW(tip.window, RECORD_WORD) != reinterpret_cast<LONG_PTR>(record)) return;
  SetWindowLongPtrW(tip.window, RECORD_WORD, 0);
  tooltip_hide(0);
}
HWND tooltip_window() { return tip.window; }

void tooltip_track(HWND hwnd, int item, int key) {
  // Repeated mouse moves over one item must not restart the delay.
  if (hwnd == tip.target && item != 0 && item == tip.item) return;
  // A new key resets the state to idle, so the next item waits the full delay again. Items sharing
  // a key skip this.
  if (item != 0 && key != tip.key) tooltip_hide(0);

  // Relies on the numeric order of the states: waiting and anything below it take the delayed
  // path.
  if (tip.state <= TOOLTIP_WAITING) {
    if (tip.state == TOOLTIP_WAITING && tip.window) KillTimer(tip.window, TIMER_SHOW);
    if (item != 0 && engine_modal_count == 0 && focus_on_thread_of(hwnd) && ensure_window()) {
      SetTimer(tip.window, TIMER_SHOW, SHOW_DELAY_MS, nullptr);
      tip.state = TOOLTIP_WAITING;
    } else {
      tip.state = TOOLTIP_IDLE;
    }
  } else if (focus_on_thread_of(hwnd)) {
    tooltip_show(tip.window, nullptr, hwnd, item);
  }

  tip.target = hwnd;
  tip.item = item;
  // The key survives leaving all items, so coming back to an item with the same key does not count
  // as a change.
  if (item != 0) tip.key = key;
}

// With `text` given, the popup goes below the target's lower left corner, without timer or
// capture. With null, the target supplies content and placement options.
void tooltip_show(HWND tooltip, const char* text, HWND target, int item) {
  if (!tooltip) tooltip = ensure_window();
  if (!tooltip || !IsWindow(target)) return;
  RECT target_rect{};
  GetWindowRect(target, &target_rect);
  POINT cursor{};
  GetCursorPos(&cursor);

  POINT anchor = cursor;
  tooltip_reply reply{};
  bool explicit_text = text != nullptr;
  if (explicit_text) {
    anchor = POINT{target_rect.left, target_rect.bottom};
  } else if (!PtInRect(&target_rect, cursor) || item == 0) {
    // `tooltip_hide` sets the state to idle, so the earlier state is saved to choose the final
    // one.
    int was = tip.state;
    tooltip_hide(0);
    tip.state = was == TOOLTIP_WAITING ? TOOLTIP_IDLE : TOOLTIP_HIDDEN;
    return;
  }
  // Otherwise the previous item's timer could cut the new display short.
  if (tip.state == TOOLTIP_SHOWN) KillTimer(tooltip, TIMER_HIDE);

  int width = 0, height = 0;
  if (!text) SendMessageW(target, MSG_TOOLTIP_QUERY, 0, reinterpret_cast<LPARAM>(&reply));
  if (!text && reply.anchored) {
    anchor = POINT{reply.anchor_x, reply.anchor_y};
    ClientToScreen(target, &anchor);
  }
  if (!text && reply.owner_drawn) {
    SetWindowLongPtrW(tooltip, RECORD_WORD, reinterpret_cast<LONG_PTR>(reply.drawing_record));
    int dpi_x = engine_screen.dpi_x > 0 ? engine_screen.dpi_x : 96;
    int dpi_y = engine_screen.dpi_y > 0 ? engine_screen.dpi_y : 96;
    // 2.5 by 1.5 inches: 240 by 144 pixels at 96 dpi.
    width = dpi_x * 250 / 100;
    height = dpi_y * 150 / 100;
  } else {
    if (!text) text = reply.text;
    if (!text || !*text) {
      if (tip.state == TOOLTIP_SHOWN) {
        ReleaseCapture();
        ShowWindow(tooltip, SW_HIDE);
      }
      tip.state = TOOLTIP_HIDDEN;
      return;
    }
    // Clears a graph left from an earlier display, which `paint` would otherwise draw instead of
    // the text.
    SetWindowLongPtrW(tooltip, RECORD_WORD, 0);
    SIZE size = measure(tooltip, text);
    width = size.cx + 4;
    height = size.cy + 2;
    // Breaks a long single line into a block, with spare width for uneven word breaks. Text of 800
    // by 16 gives 800 / 16 / 10 = 5, root 2.2, so 3 lines; the width is 266 * 125 / 100 = 332, the
    // height 50.
    if (reply.wrap && height * 10 < width && size.cy > 0) {
      int lines = static_cast<int>(std::sqrt(static_cast<double>(size.cx / size.cy / 10))) + 1;
      int percent = (lines > 2 || size.cx > 200) ? 125 : 140;
      width = size.cx / lines * percent / 100;
      height = size.cy * lines + 2;
    }
  }

  int x = anchor.x, y = anchor.y;
  if (reply.right_of_cursor) {
    x = std::max(x, cursor.x + RIGHT_OF_CURSOR);
  } else {
    // Moves a popup lying wholly left of the cursor until its right edge reaches it.
    if (x + width < cursor.x) x = cursor.x - width;
    if (reply.above)
      y = anchor.y - height;
    else
      y = std::max(y, cursor.y + BELOW_CURSOR);
  }
  // Clamped last, so the screen's right and bottom edges win over the cursor distances.
  x = std::min(x, screen_width() - width);
  y = std::min(y, screen_height() - height);

  SetWindowPos(tooltip, nullptr, x, y, width, height, SWP_NOACTIVATE | SWP_NOZORDER);
  utf8_set_window_text(tooltip, reply.owner_drawn ? "" : text);
  ShowWindow(tooltip, SW_SHOWNA);
  InvalidateRect(tooltip, nullptr, TRUE);

  if (explicit_text) {
    tip.state = TOOLTIP_EXPLICIT;
    return;
  }
  int seconds = display_seconds();
  if (seconds != 0) SetTimer(tooltip, TIMER_HIDE, static_cast<UINT>(seconds) * 1000u, nullptr);
  // With the capture, the target still gets mouse moves outside its area and can notice the mouse
  // leaving.
  SetCapture(target);
  tip.state = TOOLTIP_SHOWN;
}

// Without `forget`, target and item stay recorded, so a tooltip whose display time ran out does
// not reappear while the mouse rests on the same item.
void tooltip_hide(int forget) {
  switch (tip.state) {
    case TOOLTIP_EXPLICIT:
      ShowWindow(tip.window, SW_HIDE);
      break;
    case TOOLTIP_SHOWN:
      ReleaseCapture();
      KillTimer(tip.window, TIMER_HIDE);
      ShowWindow(tip.window, SW_HIDE);
      break;
    case TOOLTIP_WAITING:
      KillTimer(tip.window, TIMER_SHOW);
      break;
    default:
      break;
  }
  tip.state = TOOLTIP_IDLE;
  if (forget) {
    tip.target = nullptr;
    tip.item = 0;
  }
}

LRESULT ttooltip_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      if (wparam == TIMER_SHOW) {
        // Windows timers repeat, so this one is stopped at its first tick.
        KillTimer(hwnd, TIMER_SHOW);
        if (tip.state != TOOLTIP_IDLE && tip.target) tooltip_show(hwnd, nullptr, tip.target, tip.item);
        return 0;
      }
      if (wparam == TIMER_HIDE) {
        tooltip_hide(0);
        return 0;
      }
      break;
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_SETFOCUS:
      // The tooltip never keeps the keyboard.
      if (wparam) SetFocus(reinterpret_cast<HWND>(wparam));
      return 0;
    case WM_DESTROY:
      if (hwnd == tip.window) {
        tip.window = nullptr;
        tip.state = TOOLTIP_IDLE;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void tooltip_release_font() {
  // The stock font is never deleted; a font made from a record would be.
  tip.font = nullptr;
}

void tooltip_destroy() {
  // Hidden first, while the window still exists to have its timer killed.
  tooltip_hide(1);
  if (tip.window && IsWindow(tip.window)) DestroyWindow(tip.window);
  tip.window = nullptr;
}
