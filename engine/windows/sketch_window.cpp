// The sketch frame and surface: opening a view in the host window, sizing,
// scrolling, painting and erasing, teardown, and the put-off window work.
#include "engine/windows/sketch_window.h"

#include <algorithm>
#include <cstring>

#include "engine/windows/variable_scope_links.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/current_model.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/flexitune.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/engine_window_procs.h"
#include "engine/windows/output_window.h"
#include "engine/windows/scroll_bars.h"
#include "engine/windows/sketch_commands.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_mouse.h"
#include "engine/windows/sketch_tooltip.h"
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_print.h"
#include "engine/windows/sketch_resources.h"
#include "engine/windows/sketch_flexitune.h"
#include "engine/windows/sketch_settings.h"
#include "engine/windows/sketch_view.h"
#include "platform/win32/controls.h"
#include "platform/win32/input.h"
#include "platform/win32/metrics.h"

// Runs a sketch as two nested windows, a frame and a drawing surface inside it, both tied at
// WM_CREATE to one output_record that holds the view, zoom and scroll origin. open_sketch_window
// builds the pair, and the frame's WM_DESTROY tears the record down. Size changes feed the scroll
// range, scrolling moves the origin, and painting draws from the same record. Put-off work waits
// in a list and a set of flags until a timer on the frame runs it against current_sketch_record.
// The rest of the engine calls in through function pointers, which install_sketch_links has to
// fill first.
output_record* current_sketch_record = nullptr;
// Bits as process_deferred_ui_work reads them: 0x20 frees pools, 0x02 redraws variables, 0x08 and
// 0x40 repaint the whole surface, 0x40 also ends the interactive run, and 0x04, 0x10 and 0x100
// choose a run request.
uint32_t deferred_work_flags = 0;

namespace {

constexpr int SKETCH_COMMAND_ENTER = 319;
constexpr UINT_PTR DEFERRED_TIMER = 2;

// A link in the list of pools waiting to be destroyed; the node is deleted together with its pool.
struct pool_node {
  mem_pool* pool;
  pool_node* next;
};
pool_node* deferred_pools = nullptr;

// Left, top, width and height. Width and height both at -1 mean that no rectangle is waiting.
int pending_rect[4] = {0, 0, -1, -1};

// Gives null for a window whose record is of another output kind, so callers can treat the result
// as holding sketch_fields.
output_record* record_of(HWND window) {
  output_record* r = output_of_window(window);
  return r && r->kind == OUTPUT_KIND_SKETCH ? r : nullptr;
}

// One axis of the scroll bars: its range around the content and the present
// origin, in whole units.
void scroll_axis(sketch_fields* sk, HWND surface, int bar, int unit, int size, int32_t cmin, int32_t cmax,
                 int32_t* origin, int32_t* first_out, int32_t* last_out, int clamp) {
  // A zoom of zero or less counts as 100, which also keeps the division below from dividing by
  // zero.
  int32_t zoom = sk->zoom > 0 ? sk->zoom : 100;
  // An origin already before the content widens the range to reach it. The origin is in zoomed
  // pixels, so it is turned back into content units: at zoom 200, an origin of -300 gives a cmin
  // of -150.
  if (*origin < zoom * cmin / 100) cmin = *origin * 100 / zoom;
  // Three units of slack go before the content and two after it. With unit 17, size 600, zoom 100
  // and content from 0 to 2000, first is -3 and last is 117 - 35 + 2 = 84. The limits of -2 and 2
  // leave some travel even when the content fits.
  int32_t first = zoom * cmin / 100 / unit - 3;
  if (first > -2) first = -2;
  int32_t last = zoom * cmax / 100 / unit - (size - 1) / unit + 2;
  if (last < 2) last = 2;
  int32_t p = *origin / unit;
  if (p > last) {
    // With clamp the origin is pulled back into the range and snapped to a whole unit. Without it
    // the origin stays put and the range stretches to include it, so a mere resize does not shift
    // the picture.
    if (clamp)
      p = last, *origin = p * unit;
    else
      last = p;
  } else if (p < first) {
    if (clamp)
      p = first, *origin = p * unit;
    else
      first = p;
  } else if (clamp) {
    *origin = p * unit;
  }
  *first_out = first;
  *last_out = last;
  // Size in units, rounded up: 600 pixels at 17 a unit make 36. The page is added to the span
  // because a Windows scroll bar stops its thumb one page short of the end of its range.
  int page = (size - 1) / unit + 1;
  set_scroll_bar(surface, bar, first, last - first + page, page, p);
}

void paint_surface(HWND window, output_record* record) {
  // A failed begin leaves without the matching end call; once begun, end_output_draw runs even
  // when there is no context to draw with.
  if (!begin_output_paint(record, window)) return;
  gfx_context* c = record->context;
  if (c) {
    gfx_set_brush(c, -1);
    SetBkMode(c->dc, TRANSPARENT);
    draw_sketch(record, c);
  }
  end_output_draw(record);
}

LRESULT erase_surface(HWND window, output_record* record, HDC dc) {
  sketch_fields* sk = sketch_of(record);
  // Returning 1 tells Windows the background is dealt with, though nothing has been filled yet.
  if (!record->drawable) return 1;
  // A background of -1 stands for the system window colour. It is looked up at each erase and not
  // stored, so it follows a change of the system colours.
  int32_t colour = sk->view ? sk32(sk->view->header, SV_BACKGROUND) : -1;
  if (colour == -1) {
    colour = static_cast<int32_t>(GetSysColor(COLOR_WINDOW));
  } else {
    // The nearest colour the device can show is written back to the view header, so later readers
    // of the header get the colour that was really painted.
    colour = static_cast<int32_t>(GetNearestColor(dc, static_cast<COLORREF>(colour)));
    if (sk->view) sk_put32(sk->view->header, SV_BACKGROUND, colour);
  }
  RECT client{};
  GetClientRect(window, &client);
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour));
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, 0, 0, client.right, client.bottom, PATCOPY);
  // The old brush goes back first, since a GDI object must not be deleted while it is selected
  // into a device context.
  SelectObject(dc, old);
  DeleteObject(brush);
  return 1;
}

LRESULT scroll_surface(HWND window, output_record* record, bool horizontal, WPARAM wparam) {
  sketch_fields* sk = sketch_of(record);
  int code = LOWORD(wparam);
  // Codes above 5 are SB_TOP, SB_BOTTOM and SB_ENDSCROLL, which are ignored. That leaves the two
  // thumb codes for the default case.
  if (code > 5) return 0;
  int bar = horizontal ? SB_HORZ : SB_VERT;
  int unit = sketch_scroll_unit(horizontal);
  int32_t& origin = horizontal ? sk->scroll_x : sk->scroll_y;
  int32_t first = horizontal ? sk->h_first : sk->v_first, last = horizontal ? sk->h_last : sk->v_last;
  int size = horizontal ? record->client_width : record->client_height;
  int position = GetScrollPos(window, bar);
  switch (code) {
    case SB_LINEUP:
      if (position > first) {
        // Moving the origin back shifts the picture forward, hence the opposite sign in
        // ScrollWindow. Only the uncovered strip then needs painting, and any part-unit offset in
        // the origin is kept.
        origin -= unit;
        ScrollWindow(window, horizontal ? unit : 0, horizontal ? 0 : unit, nullptr, nullptr);
        --position;
      }
      break;
    case SB_LINEDOWN:
      if (position < last) {
        origin += unit;
        ScrollWindow(window, horizontal ? -unit : 0, horizontal ? 0 : -unit, nullptr, nullptr);
        ++position;
      }
      break;
    case SB_PAGEUP:
    case SB_PAGEDOWN: {
      bool up = code == SB_PAGEUP;
      if (up ? position > first : position < last) {
        // A page keeps one unit of the old picture in sight: 600 pixels at unit 17 move by 34
        // units. A surface under three units still moves by one.
        int step = std::max(1, size / unit - 1);
        position = std::clamp(up ? position - step : position + step, first, last);
        // Setting the origin from the position drops any part-unit offset, and the jump is
        // repainted whole instead of being shifted.
        origin = position * unit;
        InvalidateRect(window, nullptr, TRUE);
      }
      break;
    }
    default:
      position = scroll_thumb_position(wparam, 0, last - first);
      origin = position * unit;
      InvalidateRect(window, nullptr, TRUE);
      break;
  }
  set_scroll_position(window, bar, position, last - first);
  // The input objects' windows move with the view.
  if (sk->io_state == 2) update_sketch_io_windows(record, true);
  return 0;
}

// Turns the waiting position and size into edges: 10, 20, 300, 200 becomes 10, 20, 310, 220. When
// nothing waits, rect is left untouched.
bool take_rect_link(RECT* rect) {
  int x = 0, y = 0, w = 0, h = 0;
  if (!take_sketch_output_rect(&x, &y, &w, &h)) return false;
  *rect = RECT{x, y, x + w, y + h};
  return true;
}

// Looks only at direct children and returns the first that carries a sketch record, or 0. A
// surface is a grandchild of the host, so there the search finds frames.
engine_window find_sketch_link_window(engine_window parent) {
  HWND host = make_handle<HWND>(parent);
  for (HWND child = GetWindow(host, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (record_of(child)) return handle_id(child);
  return 0;
}

void mark_scope_link(bool selected_only, uint8_t* marked, size_t size) {
  mark_sketch_selected_variables(current_model, selected_only ? 1 : 0, marked, size);
}

void open_sketch_link(model_db model, int view, int scroll_bars, int zoom, int hidden) {
  open_sketch_window(model, view, scroll_bars, zoom, hidden);
}

}  // namespace

// Falls back to 16 if the system metric is not positive, because callers divide by the result.
int sketch_scroll_unit(bool horizontal) {
  int unit = GetSystemMetrics(horizontal ? SM_CXVSCROLL : SM_CYHSCROLL);
  return unit > 0 ? unit : 16;
}

int set_sketch_scroll_bars(output_record* record, int clamp) {
  sketch_fields* sk = sketch_of(record);
  // The surface field stays null until CreateWindowExW returns, so size messages sent during
  // creation stop here.
  if (!sk->surface || sk->no_scroll_bars) return -1;
  // The extent holds left, top, right and bottom, so the vertical bar takes entries 1 and 3 and
  // the horizontal bar 0 and 2.
  scroll_axis(sk, sk->surface, SB_VERT, sketch_scroll_unit(false), record->client_height, sk->extent[1], sk->extent[3],
              &sk->scroll_y, &sk->v_first, &sk->v_last, clamp);
  scroll_axis(sk, sk->surface, SB_HORZ, sketch_scroll_unit(true), record->client_width, sk->extent[0], sk->extent[2],
              &sk->scroll_x, &sk->h_first, &sk->h_last, clamp);
  return 0;
}

void size_sketch_frame(HWND frame) {
  output_record* record = record_of(frame);
  if (!record) return;
  sketch_fields* sk = sketch_of(record);
  RECT client{};
  GetClientRect(frame, &client);
  if (sk->surface)
    SetWindowPos(sk->surface, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  record->client_width = client.right;
  record->client_height = client.bottom;
  // The fit comes before the scroll bars because their range is computed from the zoom.
  if (sk->fit) {
    fit_sketch_zoom(record);
    set_sketch_scroll_bars(record, 1);
  } else {
    // The surface hears of a size only when it changes.
    set_sketch_scroll_bars(record, 0);
  }
}

// A zoom of 5 asks for fit to window, and 10 to 500 is a percentage. Any other value keeps the
// zoom that making the view current leaves behind.
void open_sketch_window(model_db model, int view, int scroll_bars, int zoom, int hidden) {
  HWND host = output_host_window();
  if (!host) return;
  load_sketch_bitmaps();
  output_record* record = new_output_record(sizeof(sketch_fields), OUTPUT_KIND_SKETCH);
  sketch_fields* sk = sketch_of(record);
  sk->zoom = 100;
  sk->view_index = -1;
  sk->hidden_level = 0;
  sk->model = model;
  // Set before the frame exists, because creating the frame already sends it messages that read
  // the record.
  if (zoom == 5) sk->fit = 1;
  sk->drawing_allowed = 1;
  sk->stay_hidden = hidden > 0;
  sk->no_scroll_bars = scroll_bars == 0;
  RECT client{};
  GetClientRect(host, &client);
  HWND frame = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(u"Trevik_sketch_parent"), reinterpret_cast<LPCWSTR>(u"sketch"),
                               WS_CHILD | WS_CLIPSIBLINGS, 0, 0, client.right, client.bottom, host, nullptr, nullptr,
                               record);
  // No window holds the record at this point, so it is released here rather than through
  // WM_DESTROY.
  if (!frame) {
    free_output_record(record);
    return;
  }
  record->window = frame;
  record->notify_window = host;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (sk->no_scroll_bars ? 0 : (WS_HSCROLL | WS_VSCROLL));
  sk->surface = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(u"Trevik_sketch"), nullptr, style, 0, 0, client.right,
                                client.bottom, frame, nullptr, nullptr, record);
  RECT surface{};
  if (sk->surface) GetClientRect(sk->surface, &surface);
  record->client_width = surface.right;
  record->client_height = surface.bottom;
  // The zoom is applied after this call, so the caller's choice overrides whatever the view
  // brought with it.
  make_sketch_view_current(record, view, 0, false, 0, false);
  if (zoom == 5) {
    sk->fit = 1;
  } else if (zoom >= 10 && zoom <= 500) {
    sk->zoom = zoom;
    sk->fit = 0;
  }
  if (!sk->stay_hidden) {
    // The surface is shown first, so it is already in place when the frame appears.
    if (sk->surface) ShowWindow(sk->surface, SW_SHOW);
    ShowWindow(frame, SW_SHOW);
  }
  current_sketch_record = record;
  record->drawable = 1;
  // The handler measures the frame itself, so the zero size passed here does no harm. This pass
  // does the sizing with the view, zoom and surface all in place.
  SendMessageW(frame, WM_SIZE, SIZE_RESTORED, 0);
}

void destroy_sketch_record(output_record* record) {
  sketch_fields* sk = sketch_of(record);
  HWND frame = record->window;
  // Both windows are cut off from the record before anything is freed. Windows destroys children
  // after the parent's WM_DESTROY, so the surface can still get messages once the record is gone.
  if (frame) SetWindowLongPtrW(frame, 0, 0);
  if (sk->surface) SetWindowLongPtrW(sk->surface, 0, 0);
  if (current_sketch_record == record) current_sketch_record = nullptr;
  free_sketch_view_store(sk->view);
  sk->view = nullptr;
  // The tooltip has to let go of the block before it is freed.
  tooltip_forget_record(sk->behaviour_block);
  std::free(sk->behaviour_block);
  sk->behaviour_block = nullptr;
  // The windows themselves are the surface's children and go with it.
  delete[] sk->io_windows;
  sk->io_windows = nullptr;
  sk->io_window_count = 0;
  record->window = nullptr;
  free_output_record(record);
}

int take_sketch_output_rect(int* x, int* y, int* width, int* height) {
  if (pending_rect[2] == -1 && pending_rect[3] == -1) return 0;
  *x = pending_rect[0];
  *y = pending_rect[1];
  *width = pending_rect[2];
  *height = pending_rect[3];
  // Taking the rectangle uses it up, so it serves one output only.
  pending_rect[2] = pending_rect[3] = -1;
  return 1;
}

void set_sketch_output_rect(int x, int y, int width, int height) {
  pending_rect[0] = x;
  pending_rect[1] = y;
  pending_rect[2] = width;
  pending_rect[3] = height;
}

// The pool stays alive until the deferred work runs and is destroyed there, so the caller must not
// destroy it as well.
void defer_pool_free(mem_pool* pool) {
  deferred_pools = new pool_node{pool, deferred_pools};
  deferred_work_flags |= 0x20;
}

int process_deferred_ui_work() {
  uint32_t f = deferred_work_flags;
  if (f & 0x20) {
    // The bit is cleared before the list is emptied. If nothing else was asked for, the call ends
    // here without a redraw.
    deferred_work_flags &= ~0x20u;
    f &= ~0x20u;
    while (deferred_pools) {
      pool_node* node = deferred_pools;
      deferred_pools = node->next;
      pool_destroy(node->pool);
      delete node;
    }
    if (!f) return 0;
  }
  // The strongest request wins: 0x100 over 0x10 over 0x04, with -99 for none. Flags of 0x116 send
  // -2, leave only 0x100 set, and still redraw the variables because of 0x02.
  int request = (f & 0x100) ? -2 : (f & 0x10) ? 1 : (f & 0x04) ? 0 : -99;
  // Written before the redraw and the request, so bits raised during those calls are not wiped
  // out. 0x100 or 0x10 stays set for the next pass.
  deferred_work_flags = (f & 0x100) ? 0x100 : (f & 0x10);
  output_record* record = current_sketch_record;
  if (record && sketch_of(record)->surface) {
    if (f & (0x08 | 0x40)) {
      InvalidateRect(sketch_of(record)->surface, nullptr, TRUE);
      if (f & 0x40) end_interactive_run();
    } else if ((f & 0x02) || flexitune_state != 0) {
      // The variables' graphs follow the run in place.
      redraw_sketch_variables(record, (f & 0x02) != 0);
    }
  }
  // Sent even when no sketch is open, after any redraw.
  if (request != -99) interactive_run_request(request);
  return 0;
}

void install_sketch_links() {
  output_window_links.take_sketch_output_rect = take_rect_link;
  sketch_links.find_sketch_window = find_sketch_link_window;
  sketch_links.open_sketch = open_sketch_link;
  sketch_links.set_zoom = set_sketch_zoom;
  sketch_links.select_view = select_sketch_view;
  sketch_links.show_behaviour = set_sketch_behaviour;
  sketch_links.set_hidden_level = set_sketch_hidden_level;
  sketch_links.post_run_visible = post_sketch_run_visible;
  flexitune_links.collect_variables = collect_sketch_flexitune_set;
  install_flexitune_holds();
  sketch_print_or_copy = print_or_copy_sketch;
  variable_scope_links.mark_sketch_variables = mark_scope_link;
}

// Each pointer is cleared only if it still holds this module's function, so a link that someone
// else has since installed survives.
void remove_sketch_links() {
  if (output_window_links.take_sketch_output_rect == take_rect_link) output_window_links.take_sketch_output_rect = nullptr;
  if (sketch_links.find_sketch_window == find_sketch_link_window) sketch_links.find_sketch_window = nullptr;
  if (sketch_links.open_sketch == open_sketch_link) sketch_links.open_sketch = nullptr;
  if (sketch_links.set_zoom == set_sketch_zoom) sketch_links.set_zoom = nullptr;
  if (sketch_links.select_view == select_sketch_view) sketch_links.select_view = nullptr;
  if (sketch_links.show_behaviour == set_sketch_behaviour) sketch_links.show_behaviour = nullptr;
  if (sketch_links.set_hidden_level == set_sketch_hidden_level) sketch_links.set_hidden_level = nullptr;
  if (sketch_links.post_run_visible == post_sketch_run_visible) sketch_links.post_run_visible = nullptr;
  if (flexitune_links.collect_variables == collect_sketch_flexitune_set) flexitune_links.collect_variables = nullptr;
  remove_flexitune_holds();
  if (sketch_print_or_copy == print_or_copy_sketch) sketch_print_or_copy = nullptr;
  free_sketch_resources();
  if (variable_scope_links.mark_sketch_variables == mark_scope_link) variable_scope_links.mark_sketch_variables = nullptr;
}

LRESULT sketch_parent_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      // The record arrives as the creation parameter and must be attached here, since later
      // messages find it through the window.
      set_output_of_window(hwnd, static_cast<output_record*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
      return 0;
    case WM_DESTROY:
      if (output_record* record = record_of(hwnd)) destroy_sketch_record(record);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_SIZE:
      size_sketch_frame(hwnd);
      return 0;
    case WM_SETFOCUS:
      if (output_record* record = record_of(hwnd))
        if (sketch_of(record)->surface) SetFocus(sketch_of(record)->surface);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Nothing is drawn, but the pair marks the area as valid; otherwise Windows would keep
      // sending WM_PAINT.
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_VKEYTOITEM:
      // Enter in a list box is turned into a sketch command. The -1 lets the list box carry on
      // with its default action for the key.
      if (LOWORD(wparam) == 13) SendMessageW(hwnd, WM_COMMAND, SKETCH_COMMAND_ENTER, 0x20000);
      return -1;
    case WM_COMMAND:
      if (output_record* record = record_of(hwnd))
        return queue_sketch_command(record, static_cast<int32_t>(lparam), LOWORD(wparam), 0);
      return 0;
    case WM_TIMER:
      // Killing the timer first makes each one fire once, and keeps it from firing again while the
      // work runs.
      KillTimer(hwnd, wparam);
      if (wparam == DEFERRED_TIMER) process_deferred_ui_work();
      return 0;
    case WM_USER:
      // A step of the interactive run: the variables redraw in place, and
      // the outputs shown in the sketch follow (in place: a slider being
      // dragged must not be destroyed under the mouse).
      if (output_record* record = record_of(hwnd)) {
        redraw_sketch_variables(record);
        if (sketch_of(record)->io_state != 0) update_sketch_io_windows(record, true);
      }
      return 0;
    // Returns the address of this procedure, so the sender can tell by comparison what kind of
    // window answered.
    case MSG_ENGINE_IDENTIFY:
      return reinterpret_cast<LRESULT>(&sketch_parent_proc);
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

LRESULT sketch_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE:
      set_output_of_window(hwnd, static_cast<output_record*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
      return 0;
    case WM_SIZE:
      if (output_record* record = record_of(hwnd)) {
        // The surface's own client area, without its scroll bars, is the size that scrolling works
        // from.
        record->client_width = LOWORD(lparam);
        record->client_height = HIWORD(lparam);
        set_sketch_scroll_bars(record, 0);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_PAINT: {
      output_record* record = record_of(hwnd);
      // Reached when the surface outlives its record; the area is still validated so that painting
      // requests stop.
      if (!record) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
      }
      if (!record->drawable) return 0;
      paint_surface(hwnd, record);
      return 0;
    }
    case WM_ERASEBKGND: {
      output_record* record = record_of(hwnd);
      if (!record) return DefWindowProcW(hwnd, message, wparam, lparam);
      return erase_surface(hwnd, record, reinterpret_cast<HDC>(wparam));
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (output_record* record = record_of(hwnd)) return scroll_surface(hwnd, record, message == WM_HSCROLL, wparam);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      sketch_button_down(hwnd, record_of(hwnd), message, wparam, lparam);
      // Capture keeps mouse messages coming here, so the button's release is seen even outside the
      // surface.
      if (message == WM_RBUTTONDOWN) SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      return sketch_button_up(hwnd, wparam, lparam);
    case WM_LBUTTONDBLCLK:
      return sketch_double_click(hwnd, record_of(hwnd), lparam);
    case WM_MOUSEWHEEL:
      return sketch_wheel(hwnd, record_of(hwnd), wparam);
    case WM_MOUSEMOVE:
      return sketch_hover(hwnd, record_of(hwnd), lparam);
    case MSG_TOOLTIP_QUERY:
      return sketch_tooltip_reply(hwnd, record_of(hwnd), reinterpret_cast<tooltip_reply*>(lparam));
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}
