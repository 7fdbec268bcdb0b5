// The status queue and the work-in-progress window. Every text is formatted
// into a string measured first (no fixed buffers), and texts from outside
// reach the formatter only as arguments.
#include "engine/windows/status_queue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/engine_dialogs.h"
#include "engine/windows/lang_bitmaps.h"
#include "engine/windows/live_outputs.h"
#include "engine/windows/small_drawing.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/utf8_layer.h"
#include "engine/windows/window_classes.h"
#include "platform/text/unicode.h"
#include "platform/time/clock.h"
#include "platform/win32/controls.h"
#include "platform/win32/gdi.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"
#include "platform/win32/thread.h"
#include "platform/window/paint_when_seen.h"

void (*wip_stop_action)() = nullptr;
bool (*status_interactive_active)() = nullptr;
bool (*status_live_outputs_exist)() = nullptr;
void (*status_redraw_live_outputs)() = nullptr;
void (*status_refresh_live_outputs)() = nullptr;

namespace {

constexpr int MSG_STOP_BUTTON = 1892;
constexpr int MSG_ENGINE_BANNER = 1896;
constexpr int MSG_SPLASH_TRANSLATION = 2308;
constexpr const char* SPLASH_PLACEHOLDER = "Splash translation information";
constexpr int PROGRESS_PICTURE = 4;
constexpr int SPLASH_PICTURE = 6;
constexpr int SPLASH_WIDTH = 512;
constexpr int SPLASH_HEIGHT = 256;
// Each line handed to the window is at most this long.
constexpr size_t LINE_LIMIT = 511;

struct status_queue {
  int codes[STATUS_QUEUE_SIZE];
  int count = 0;
  std::string line1, line2;
  bool update_seen = false, pump_seen = false, dispatch_seen = false;
  DWORD last_update = 0, last_pump = 0, last_dispatch = 0;
};

struct wip_window {
  HWND window = nullptr;
  int mode = 0;
  HWND stop_button = nullptr;
  bool stop_shown = false;
  // Where the keyboard was before the window took it; it goes back there
  // when the window goes, whatever window the system would activate next
  // (the engine's own main window, the window's owner, is often hidden).
  HWND focus_before = nullptr;
  int width = 0, height = 0;
  // The lines the window paints (copies taken when a request is processed).
  std::string line1, line2;
};

status_queue queue;
wip_window wip;

bool quiet() { return message_quiet != 0; }

// Milliseconds since `then`; a clock that went back (wrapped) counts as long
// ago.
bool within(DWORD then, unsigned ms) {
  DWORD now = GetTickCount();
  return now >= then && now - then < ms;
}

// At most `limit` bytes, never half a character.
std::string cut_utf8(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  size_t n = limit;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

bool writes_line1(int code) { return code == -1 || code == 0 || code == 1; }

void enqueue(int code) {
  if (queue.count > 0 && queue.codes[queue.count - 1] == code) return;
  if (queue.count == STATUS_QUEUE_SIZE) {
    for (int i = 1; i < queue.count; ++i) queue.codes[i - 1] = queue.codes[i];
    --queue.count;
  }
  queue.codes[queue.count++] = code;
}

int dequeue() {
  int code = queue.codes[0];
  for (int i = 1; i < queue.count; ++i) queue.codes[i - 1] = queue.codes[i];
  --queue.count;
  return code;
}

// Ends a pump's turn: the pump posts it to its own thread before looking at
// the queue, so the messages ahead of it are the ones that were waiting.
constexpr UINT PUMP_MARK = WM_APP + 0x3F01;

bool is_pump_mark(const MSG& m) { return m.message == PUMP_MARK && m.hwnd == nullptr; }

// Dispatches the messages that were waiting when it began, then the paints
// and due timers, each window and timer once. Messages posted meanwhile wait
// for the next pump: a window that posts to itself on every message would
// otherwise keep a run inside one pump for good. A pump nested in a
// dispatched message stops at the first mark it meets, so the outer one
// still finds its own.
void dispatch_pending() {
  MSG m;
  if (PostThreadMessageW(GetCurrentThreadId(), PUMP_MARK, 0, 0)) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (is_pump_mark(m)) break;
      if (m.message == WM_QUIT) {
        // Leave the quit for the loop that owns the thread.
        PostQuitMessage(static_cast<int>(m.wParam));
        return;
      }
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  std::vector<std::pair<HWND, WPARAM>> done;
  auto seen = [&done](const MSG& msg) {
    const std::pair<HWND, WPARAM> key{msg.hwnd, msg.message == WM_TIMER ? msg.wParam : 0};
    if (std::find(done.begin(), done.end(), key) != done.end()) return true;
    done.push_back(key);
    return false;
  };
  for (UINT kind : {UINT(WM_PAINT), UINT(WM_TIMER)}) {
    done.clear();
    // A waiting quit answers any filter: it stays for the thread's own loop.
    while (PeekMessageW(&m, nullptr, kind, kind, PM_NOREMOVE) && m.message == kind && !seen(m)) {
      PeekMessageW(&m, nullptr, kind, kind, PM_REMOVE);
      DispatchMessageW(&m);
    }
  }
}

SIZE main_font_extent(const char* text) {
  HWND main = engine_main_window;
  // A display context measures as the main window's own does with the same
  // font, without making the window's pixels; a context on the screen
  // itself would make a screen-sized surface.
  HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HGDIOBJ old = nullptr;
  if (main) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(main, WM_GETFONT, 0, 0));
    if (font) old = SelectObject(dc, font);
  }
  SIZE size{0, 0};
  utf8_text_extent(dc, text, static_cast<int>(strlen(text)), &size);
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  return size;
}

void centre_on_screen(int width, int height, int* x, int* y) {
  int screen_w = engine_screen.width > 0 ? engine_screen.width : GetSystemMetrics(SM_CXSCREEN);
  int screen_h = engine_screen.height > 0 ? engine_screen.height : GetSystemMetrics(SM_CYSCREEN);
  *x = engine_screen.origin_x + (screen_w - width) / 2;
  *y = engine_screen.origin_y + (screen_h - height) / 2;
}

void create_splash() {
  int x, y;
  centre_on_screen(SPLASH_WIDTH, SPLASH_HEIGHT, &x, &y);
  wip.width = SPLASH_WIDTH;
  wip.height = SPLASH_HEIGHT;
  wip.window = utf8_create_window(0, "Trevik_wip", "", WS_POPUP, x, y, SPLASH_WIDTH, SPLASH_HEIGHT, nullptr,
                                  nullptr, nullptr, nullptr);
  if (!wip.window) return;
  // Nobody sees it without a display: it is painted when something looks.
  plat_paint_when_seen(wip.window);
  wip.mode = STATUS_SPLASH;
  ShowWindow(wip.window, SW_SHOWNA);
}

void create_progress_window() {
  SIZE w = main_font_extent("W");
  wip.width = 25 * w.cx;
  wip.height = 8 * w.cy;
  int x, y;
  centre_on_screen(wip.width, wip.height, &x, &y);
  wip.window = utf8_create_window(0, "Trevik_wip", "WIP", WS_POPUP | WS_DLGFRAME, x, y, wip.width, wip.height,
                                  engine_main_window, nullptr, nullptr, nullptr);
  if (!wip.window) return;
  plat_paint_when_seen(wip.window);
  wip.mode = 0;
  const char* caption = message_text(MSG_STOP_BUTTON);
  SIZE text = main_font_extent(caption);
  const int button_w = text.cx * 3 / 2, button_h = text.cy * 3 / 2;
  const int frame = GetSystemMetrics(SM_CYDLGFRAME);
  wip.stop_button = utf8_create_window(0, "Button", caption, WS_CHILD | BS_PUSHBUTTON, (wip.width - button_w) / 2,
                                       wip.height - 2 * frame - button_h - 4, button_w, button_h, wip.window,
                                       reinterpret_cast<HMENU>(static_cast<intptr_t>(WIP_STOP_BUTTON_ID)), nullptr,
                                       nullptr);
  wip.stop_shown = false;
}

// Gives the keyboard back once the window is gone or hidden, unless
// something else took it meanwhile.
void give_focus_back() {
  HWND before = std::exchange(wip.focus_before, nullptr);
  if (!before || !IsWindow(before) || !IsWindowVisible(before) || !IsWindowEnabled(before)) return;
  HWND now = GetFocus();
  if (!now || (wip.window && (now == wip.window || IsChild(wip.window, now)))) SetFocus(before);
}

void hide_window() {
  if (wip.window) {
    ShowWindow(wip.window, SW_HIDE);
    give_focus_back();
  }
  wip.mode = 0;
}

void destroy_window() {
  if (HWND window = std::exchange(wip.window, nullptr)) {
    DestroyWindow(window);
    give_focus_back();
  }
  wip.stop_button = nullptr;
  wip.stop_shown = false;
  wip.mode = 0;
}

// The window is only touched from the thread that made it; on another
// thread's requests only the texts change. A window that went with its
// thread is forgotten.
bool window_elsewhere() {
  if (wip.window && !IsWindow(wip.window)) {
    wip.window = nullptr;
    wip.stop_button = nullptr;
    wip.stop_shown = false;
    wip.mode = 0;
  }
  return wip.window && GetWindowThreadProcessId(wip.window, nullptr) != GetCurrentThreadId();
}

bool live_outputs() {
  return status_live_outputs_exist ? status_live_outputs_exist() : live_output_count() > 0;
}

void redraw_live_outputs() {
  if (status_redraw_live_outputs)
    status_redraw_live_outputs();
  else
    refresh_live_outputs(0);
}

void stop_requested() {
  if (wip_stop_action) wip_stop_action();
}

void draw_lines(HDC dc) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, engine_colours.button_text);
  const std::string* lines[2] = {&wip.line1, &wip.line2};
  const int tops[2] = {wip.height / 4, 3 * wip.height / 8};
  for (int i = 0; i < 2; ++i) {
    if (lines[i]->empty()) continue;
    RECT strip{wip.width / 5, tops[i], wip.width / 5 + wip.width, tops[i] + wip.height / 8};
    FillRect(dc, &strip, engine_colours.face_brush);
    utf8_text_out(dc, strip.left, strip.top, lines[i]->c_str(), static_cast<int>(lines[i]->size()));
  }
}

// A language-file picture at (x, y); nothing when the file has none.
void draw_picture(HDC dc, int number, int x, int y) {
  if (HBITMAP picture = lang_bitmap_load(number)) {
    blit_bitmap(dc, x, y, picture);
    DeleteObject(picture);
  }
}

void paint_splash(HDC dc) {
  RECT all{0, 0, wip.width, wip.height};
  FillRect(dc, &all, engine_colours.face_brush);
  draw_picture(dc, SPLASH_PICTURE, 0, 0);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, engine_colours.button_text);
  std::string banner = format_text(message_text(MSG_ENGINE_BANNER), ENGINE_PRODUCT_TEXT, ENGINE_VERSION_TEXT);
  utf8_text_out(dc, 150, 70, banner.c_str(), static_cast<int>(banner.size()));
  const char* translation = message_text(MSG_SPLASH_TRANSLATION);
  if (strcmp(translation, SPLASH_PLACEHOLDER) != 0) {
    RECT box{100, 140, 490, 170};
    std::u16string wide = plat_utf8_to_utf16(translation);
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box, DT_WORDBREAK | DT_NOPREFIX);
  }
}

}  // namespace

void process_status_request() {
  int code = 0;
  if (window_elsewhere()) {
    if (queue.count > 0) dequeue();
    return;
  }
  if (queue.count == 0) {
    if (wip.mode == STATUS_SPLASH) return;
  } else {
    code = dequeue();
    if (queue.count > 0) engine_status_flags |= STATUS_FLAG_PENDING;
  }
  if (code == STATUS_PAUSE || code == STATUS_RESUME) {
    if (wip.window && wip.mode != 0) ShowWindow(wip.window, code == STATUS_PAUSE ? SW_HIDE : SW_SHOWNA);
    return;
  }
  if (code == STATUS_CLOSE_SPLASH) {
    if (wip.mode == STATUS_SPLASH) destroy_window();
    return;
  }
  if (wip.mode == STATUS_SPLASH) return;
  if (quiet() && code != STATUS_SPLASH) return;
  if (!wip.window) {
    if (code == STATUS_SPLASH) {
      create_splash();
      return;
    }
    create_progress_window();
    if (!wip.window) return;
  }
  wip.line1 = cut_utf8(queue.line1, LINE_LIMIT);
  wip.line2 = cut_utf8(queue.line2, LINE_LIMIT);
  if (code == STATUS_CLEAR) {
    if (live_outputs()) redraw_live_outputs();
    if (wip.mode == 0) return;
    hide_window();
    return;
  }
  if (live_outputs()) {
    if (status_refresh_live_outputs)
      status_refresh_live_outputs();
    else
      refresh_live_outputs(0);
    engine_status_flags &= ~STATUS_FLAG_PENDING;
    return;
  }
  if (!IsWindowVisible(wip.window)) ShowWindow(wip.window, SW_SHOWNA);
  SetWindowPos(wip.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (GetKeyState(VK_LBUTTON) >= 0 && GetFocus() != wip.window) {
    HWND before = GetFocus();
    SetFocus(wip.window);
    if (before && before != wip.window && !IsChild(wip.window, before)) wip.focus_before = before;
  }
  const bool stop = code < 0;
  if (wip.stop_button && stop != wip.stop_shown) {
    ShowWindow(wip.stop_button, stop ? SW_SHOWNA : SW_HIDE);
    wip.stop_shown = stop;
  }
  wip.mode = 1;
  InvalidateRect(wip.window, nullptr, TRUE);
}

void post_status(const char* format, va_list args, int code) {
  if (code == STATUS_STOPPABLE || code == STATUS_STOPPABLE_LINE2 || code == STATUS_STOPPABLE_UNTIMED) {
    if (queue.update_seen && within(queue.last_update, STATUS_UPDATE_MS)) return;
    if (code == STATUS_STOPPABLE_UNTIMED) {
      code = STATUS_STOPPABLE;
    } else {
      queue.last_update = GetTickCount();
      queue.update_seen = true;
    }
  }
  if (quiet() && code != STATUS_SPLASH) return;
  if (format && *format) {
    std::string text = format_text_v(format, args);
    (writes_line1(code) ? queue.line1 : queue.line2) = std::move(text);
  } else {
    queue.line1.clear();
    queue.line2.clear();
  }
  enqueue(code);
  process_status_request();
  if (wip.window && !window_elsewhere()) UpdateWindow(wip.window);
  dispatch_pending();
}

int window_progress_status(int code, const char* format, va_list args) {
  if (code != STATUS_PUMP) {
    post_status(format, args, code);
    return 0;
  }
  const bool recent = queue.pump_seen && within(queue.last_pump, STATUS_PUMP_MS);
  if (recent && queue.count > 0 && queue.codes[queue.count - 1] >= 1) return 0;
  queue.last_pump = GetTickCount();
  queue.pump_seen = true;
  const bool had_work = queue.count > 0 || (engine_status_flags & STATUS_FLAG_STARTED);
  if (engine_status_flags & STATUS_FLAG_STARTED) {
    enqueue(STATUS_CLOSE_SPLASH);
    while (queue.count > 0) process_status_request();
    engine_status_flags &= ~(STATUS_FLAG_PENDING | STATUS_FLAG_STARTED);
  } else {
    const bool was_empty = queue.count == 0;
    while (queue.count > 0) process_status_request();
    if (was_empty) engine_status_flags &= ~STATUS_FLAG_PENDING;
  }
  // Tight loops pump freely: waiting window messages are looked at no more
  // than every 20 ms unless requests were processed.
  if (!had_work && queue.dispatch_seen && within(queue.last_dispatch, STATUS_PUMP_MS)) return 0;
  queue.last_dispatch = GetTickCount();
  queue.dispatch_seen = true;
  dispatch_pending();
  return 0;
}

int window_status_text_idle(int code, const char* format, va_list args) {
  if (status_interactive_active && status_interactive_active()) return 0;
  post_status(format, args, code);
  return 0;
}

int status_text_idle(int code, const char* format, ...) {
  if (status_interactive_active && status_interactive_active()) return 0;
  va_list args;
  va_start(args, format);
  post_status(format, args, code);
  va_end(args);
  return 0;
}

status_display status_display_now() {
  return {wip.window, wip.mode, wip.stop_shown, wip.line1, wip.line2, queue.count};
}

void reset_status_display() {
  destroy_window();
  wip = wip_window{};
  queue = status_queue{};
}

LRESULT wip_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (hwnd == wip.window && wip.mode == STATUS_SPLASH) {
        paint_splash(dc);
      } else {
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, engine_colours.face_brush);
        if (hwnd == wip.window) {
          draw_picture(dc, PROGRESS_PICTURE, 0, wip.height / 4);
          draw_lines(dc);
        }
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      if (!(hwnd == wip.window && wip.mode == STATUS_SPLASH)) {
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, engine_colours.face_brush);
      }
      return 1;
    case WM_KEYDOWN:
      if (GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0 &&
          (wparam == 'C' || wparam == VK_DELETE || wparam == VK_CANCEL))
        stop_requested();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wparam) == WIP_STOP_BUTTON_ID) stop_requested();
      return 0;
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) {
        ReleaseCapture();
        RECT client;
        GetClientRect(hwnd, &client);
        const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
        const int dx = x < 0 ? x : x > client.right ? x - client.right : 0;
        const int dy = y < 0 ? y : y > client.bottom ? y - client.bottom : 0;
        if (dx || dy) {
          RECT outer;
          GetWindowRect(hwnd, &outer);
          SetWindowPos(hwnd, nullptr, outer.left + dx, outer.top + dy, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
      }
      return 0;
    case WM_DESTROY:
      if (hwnd == wip.window) {
        wip.window = nullptr;
        wip.stop_button = nullptr;
        wip.stop_shown = false;
        wip.mode = 0;
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}
