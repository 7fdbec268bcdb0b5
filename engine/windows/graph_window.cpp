// The graph window ("Trevik_graphics"): painting through the output's draw
// callback, the common commands, and the target a graph opens.
#include "engine/windows/graph_window.h"

#include <algorithm>

#include "engine/foundation/settings.h"
#include "engine/windows/engine_window_procs.h"
#include "engine/windows/gfx_draw.h"
#include "engine/windows/output_window.h"
#include "engine/windows/printing.h"
#include "platform/win32/metrics.h"

namespace {

// Runs a graph window: it ties the window to its output record, repaints through the record's draw
// callback, carries out commands and hands the remaining messages to the mouse code.
// open_graph_target either prepares the page of a printing or echoing context or creates the
// window, whose procedure then looks the record up for its messages. A resize drops the hot spots
// and clears layout_recorded; the next paint draws the graph anew and sets it again.
constexpr int GRAPH_BACKGROUND = 21;

COLORREF background_colour() {
  int32_t v = engine_settings.palette[GRAPH_BACKGROUND];
  return v < 0 ? RGB(255, 255, 255) : COLORREF(v);
}

void paint(HWND window, output_record* record) {
  if (!begin_output_paint(record, window)) return;
  gfx_context* c = record->context;
  if (c) {
    RECT client{};
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(background_colour());
    HGDIOBJ old = SelectObject(c->dc, brush);
    PatBlt(c->dc, 0, 0, client.right, client.bottom, PATCOPY);
    // The stock brush takes the place of ours first, because a brush still selected into a context
    // must not be deleted.
    SelectObject(c->dc, GetStockObject(NULL_BRUSH));
    DeleteObject(brush);
    (void)old;
    c->fixed_width = client.right;
    c->fixed_height = client.bottom;
    SetBkMode(c->dc, TRANSPARENT);
    if (record->draw) record->draw(record);
    // Has to follow the drawing, since the background fill has wiped the inverted text.
    graph_paint_selection(window, record);
    record->layout_recorded = 1;
    if (record->hatched) gfx_hatch_window(window, c);
  }
  // Also reached without a context, so a begin_output_paint that succeeded is matched by this
  // call.
  end_output_draw(record);
}

LRESULT command(HWND window, output_record* record, int id) {
  LRESULT result = 0;
  if (output_freeze_command(window, record, id, &result)) return result;
  switch (id) {
    case OUTPUT_CMD_CLOSE:
      // A frozen record refuses to close, which is why WM_DESTROY clears the flag before coming
      // here.
      if (record->frozen) return 0;
      // The selection and the drag hold a pointer to this record and have to let go of it before
      // it is closed.
      graph_forget_selection(window, record);
      return close_output_window(window, record, nullptr, false);
    case OUTPUT_CMD_PRINT: return print_output_record(record, false);
    case OUTPUT_CMD_COPY: return copy_graph_output(window, record);
    case OUTPUT_CMD_EXPORT:
    case OUTPUT_CMD_EXPORT_AS: return export_graph_output(window, record, nullptr);
    default: return 0;
  }
}

}  // namespace

LRESULT graphics_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    set_output_of_window(window, static_cast<output_record*>(create->lpCreateParams));
    return 0;
  }
  output_record* record = output_of_window(window);
  if (!record) {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }
  switch (message) {
    case WM_SIZE:
      record->client_width = LOWORD(lparam);
      record->client_height = HIWORD(lparam);
      output_free_hot_spots(record);
      InvalidateRect(window, nullptr, FALSE);
      record->layout_recorded = 0;
      return 0;
    case WM_PAINT:
      if (record->drawable) {
        paint(window, record);
      } else {
        // Not ready: validate so the paint is asked again only when needed.
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
      }
      return 0;
    // Claims the erase as done: paint fills the whole client area itself, and a separate erase
    // would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_COMMAND: return command(window, record, LOWORD(wparam));
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of wparam itself, so they are masked off before the
      // comparison.
      if ((wparam & 0xFFF0) == SC_CLOSE) return command(window, record, OUTPUT_CMD_CLOSE);
      break;
    case WM_DESTROY:
      record->frozen = 0;
      command(window, record, OUTPUT_CMD_CLOSE);
      return 0;
    case WM_USER:
      if (record->refresh) record->refresh(record);
      return 0;
    default:
      if (graph_mouse_message(window, record, message, wparam, lparam)) return 0;
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

int open_graph_target(output_record* record, gfx_context* c, int x, int y, int width, int height) {
  if (c && (c->device_kind != GFX_SCREEN || c->echo)) {
    int w = width, h = height;
    gfx_page_size(c, &w, &h);
    c->fixed_width = w;
    c->fixed_height = h;
    if (c->device_kind == GFX_PRINTER && !c->echo) {
      if (!start_print_doc(c)) return 0;
      // Centres the drawing in the printable area: 4800 pixels across and a width of 3000 give a
      // left edge of 900.
      c->page_left = (GetDeviceCaps(c->ref_dc, HORZRES) - w) / 2;
      c->page_top = (GetDeviceCaps(c->ref_dc, VERTRES) - h) / 2;
    }
    return 1;
  }
  width = std::max(width, GetSystemMetrics(SM_CXMIN));
  HWND window = create_output_window(record, u"Trevik_graphics", output_title(record), x, y, width, height, 0);
  if (!window) return 0;
  record->window = window;
  RECT client{};
  GetClientRect(window, &client);
  record->client_width = client.right;
  record->client_height = client.bottom;
  set_output_of_window(window, record);
  return 1;
}
