// Input and output objects of a sketch view: the slider windows of the
// loaded model's sketch and the placeholder figures everything else shows.
#include "engine/windows/sketch_io.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/current_model.h"
#include "engine/foundation/model_display.h"
#include "engine/simulation/command_values.h"
#include "engine/simulation/run_changes.h"
#include "engine/windows/gfx_text.h"
#include "engine/windows/output_window.h"
#include "engine/windows/sketch_input_layout.h"
#include "engine/windows/sketch_node.h"
#include "engine/windows/sketch_slider.h"
#include "engine/windows/tooltip.h"

namespace {

// Sketch units to the context's pixels, as the node drawing maps them.
struct io_mapper {
  int32_t zoom, sx, sy;
  bool device;
  double rx, ry;
  // On screen the zoom comes before the scroll offset: 200 at zoom 150 with a scroll of 40 gives
  // 260. On a device the offset comes off first and the zoom plays no part: at a ratio of 6.25 the
  // same point gives 1000.
  int x(int32_t v) const { return device ? static_cast<int>((v - sx) * rx) : v * zoom / 100 - sx; }
  int y(int32_t v) const { return device ? static_cast<int>((v - sy) * ry) : v * zoom / 100 - sy; }
  int len(int32_t v) const { return device ? static_cast<int>(v * rx) : v * zoom / 100; }
};

io_mapper io_mapping(const sketch_fields* sk, const gfx_context* c) {
  // A zoom of 0 or less counts as 100, and a null context maps like the screen.
  io_mapper m{sk->zoom > 0 ? sk->zoom : 100, sk->scroll_x, sk->scroll_y, c && c->device_kind != GFX_SCREEN, 1, 1};
  if (m.device) {
    // Sketch units count as 96 to the inch here, so a device of 600 dots per inch gets a ratio of
    // 6.25.
    m.rx = static_cast<double>(gfx_dpi(c, 1)) / 96;
    m.ry = static_cast<double>(gfx_dpi(c, 0)) / 96;
  }
  return m;
}

RECT object_box(const sketch_fields* sk, const gfx_context* c, const uint8_t* n) {
  io_mapper m = io_mapping(sk, c);
  // The record holds the centre and half the width and height. The full size is scaled on its own,
  // so rounding does not make the box change size as the view scrolls.
  int32_t x = sk16(n, 8), y = sk16(n, 10), hw = sk16(n, 12), hh = sk16(n, 14);
  int l = m.x(x - hw), t = m.y(y - hh);
  return RECT{l, t, l + m.len(2 * hw), t + m.len(2 * hh)};
}

// The object's own text (flags bit 2), else none.
std::string own_text(const sketch_fields* sk, const uint8_t* n) {
  if (!(n[17] & 4)) return "";
  uint32_t head = (n[19] & 0x20) ? SN_HEADER_FACE : SN_HEADER;
  // The first two bytes give the record's length, read as unsigned. It bounds strnlen, so a text
  // without a terminator is not read past the end of the record.
  uint32_t len = static_cast<uint16_t>(sk16(n, 0));
  if (len <= head) return "";
  std::string text(reinterpret_cast<const char*>(n + head), strnlen(reinterpret_cast<const char*>(n + head), len - head));
  return sketch_reference_text(sk->model, text.c_str());
}

// The variable number at the front of an object's stored text.
int32_t text_variable(const sketch_fields* sk, const uint8_t* n) {
  if (!(n[17] & 4)) return 0;
  uint32_t head = (n[19] & 0x20) ? SN_HEADER_FACE : SN_HEADER;
  uint32_t len = static_cast<uint16_t>(sk16(n, 0));
  if (len <= head) return 0;
  std::string text(reinterpret_cast<const char*>(n + head), strnlen(reinterpret_cast<const char*>(n + head), len - head));
  // Only the leading digits count: "12,0,50,1" gives 12. Without a model, or with a number the
  // model does not have, the result is 0, which callers take as no variable.
  long v = std::strtol(text.c_str(), nullptr, 10);
  return sk->model && v > 0 && model_valid_index(sk->model, static_cast<int32_t>(v)) ? static_cast<int32_t>(v) : 0;
}

// The text after the variable's name: where a slider's range is.
const char* after_name(const std::string& text, model_db model, int32_t variable) {
  // own_text has already put the name in place of the number and its comma: "12,0,50,1" with
  // variable 12 named Rate is now "Rate0,50,1", and skipping 4 characters leaves "0,50,1". The
  // quote mode must match the one in sketch_reference_text, or the lengths differ.
  const char* name = variable ? variable_display_name(model, variable, NAME_QUOTES_REMOVE_MARKS) : nullptr;
  size_t skip = name ? std::strlen(name) : 0;
  return skip <= text.size() ? text.c_str() + skip : "";
}

bool is_io_object(const uint8_t* r) { return r && r[2] == SK_COMMENT && (r[17] & 8); }

// The window table, one entry per object number of the working copy.
size_t ensure_window_table(sketch_fields* sk) {
  size_t want = sk->view ? sk->view->index.size() : 0;
  if (sk->io_windows && sk->io_window_count >= want) return sk->io_window_count;
  // The table only grows. The parentheses make the new entries null, which means no window yet,
  // and the old handles keep their places because the index is the object number.
  HWND* grown = new HWND[want]();
  for (size_t k = 0; sk->io_windows && k < sk->io_window_count; ++k) grown[k] = sk->io_windows[k];
  delete[] sk->io_windows;
  sk->io_windows = grown;
  sk->io_window_count = static_cast<uint32_t>(want);
  return want;
}

}  // namespace

std::string sketch_reference_text(model_db model, const char* text) {
  if (!text) return "";
  const char* comma = std::strchr(text, ',');
  if (!comma) return text;
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  // The number must run right up to the first comma, so ordinary text such as "Stock, flow" comes
  // back whole. A number that names no variable is still cut off: "99,abc" then gives "abc".
  if (end != comma) return text;
  std::string out;
  if (v > 0 && model && model_valid_index(model, static_cast<int32_t>(v))) {
    const char* name = variable_display_name(model, static_cast<int32_t>(v), NAME_QUOTES_REMOVE_MARKS);
    if (name) out = name;
  }
  return out + (comma + 1);
}

void sketch_slider_range(const char* rest, double* min, double* max, double* step) {
  *min = 0, *max = 100, *step = 0;
  if (!rest) return;
  // The range may follow the name after a comma.
  while (*rest == ',' || *rest == ' ') ++rest;
  double a = 0, b = 100, c = 0;
  // sscanf stops at the first field it cannot read, so "5,20" sets the minimum and maximum and
  // leaves the step at 0.
  int got = std::sscanf(rest, "%lg,%lg,%lg", &a, &b, &c);
  if (got >= 1) *min = a;
  if (got >= 2) *max = b;
  if (got >= 3) *step = c;
}

void close_sketch_io_windows(output_record* record) {
  sketch_fields* sk = sketch_of(record);
  if (sk->io_state != 2) return;
  for (size_t k = 0; sk->io_windows && k < sk->io_window_count; ++k) {
    HWND window = sk->io_windows[k];
    // The entry is cleared first because DestroyWindow sends messages before it returns, and code
    // run by them must not find the dying window in the table.
    sk->io_windows[k] = nullptr;
    if (!window || !IsWindow(window)) continue;
    // An output closes through its own command, which unlinks its record;
    // a slider is a plain window.
    if (is_engine_output_window(window))
      PostMessageW(window, WM_COMMAND, OUTPUT_CMD_CLOSE, -1);
    else
      DestroyWindow(window);
  }
  delete[] sk->io_windows;
  sk->io_windows = nullptr;
  sk->io_window_count = 0;
  sk->io_state = 1;
}

void update_sketch_io_windows(output_record* record, bool refresh_only) {
  sketch_fields* sk = sketch_of(record);
  if ((sk->io_state != 1 && sk->io_state != 2) || !sk->view || !sk->surface) return;
  if (!sk->model || sk->model != current_model) return;
  // Making an output may pump messages; a paint meanwhile must not start
  // making the windows again.
  static output_record* making = nullptr;
  if (making == record) return;
  struct making_mark {
    // The destructor puts the earlier value back on every way out, so a nested update of another
    // record does not wipe out the mark of the outer one.
    output_record** slot;
    output_record* before;
    ~making_mark() { *slot = before; }
  } mark{&making, making};
  making = record;
  // A full update starts from an empty table. A refresh keeps the table, and the loop below moves
  // the windows that exist and makes those that are missing.
  if (sk->io_state == 2 && !refresh_only) close_sketch_io_windows(record);
  sketch_live_list_guard live;
  size_t size = ensure_window_table(sk);
  uint32_t count = sketch_count(sk->view);
  const sketch_working_view* view = sk->view;
  for (uint32_t k = 1; k < count && k < size; ++k) {
    // Showing an output can pump messages that change the view.
    if (sk->view != view || !sk->io_windows || k >= sk->io_window_count) break;
    uint8_t* r = sketch_object(sk->view, k);
    if (!is_io_object(r) || !sketch_level_shows(r[18], sk->hidden_level)) continue;
    uint8_t kind = r[20];
    if (kind > 2) continue;  // drawn only
    int32_t x = sk16(r, 8), y = sk16(r, 10), hw = sk16(r, 12), hh = sk16(r, 14);
    // This is the screen mapping of io_mapper: with x 100, half width 40, zoom 150 and scroll 20,
    // left is 70 and the width 120.
    int left = (x - hw) * sk->zoom / 100 - sk->scroll_x, top = (y - hh) * sk->zoom / 100 - sk->scroll_y;
    int width = hw * sk->zoom * 2 / 100, height = hh * sk->zoom * 2 / 100;
    if (kind != 0) {
      RECT box{left, top, left + width, top + height};
      HWND shown = show_sketch_io_output(record, r, own_text(sk, r), text_variable(sk, r), box, sk->io_windows[k],
                                         refresh_only);
      // Showing may have made windows elsewhere; the table is looked up again.
      if (sk->io_windows && k < sk->io_window_count) sk->io_windows[k] = shown;
      continue;
    }
    HWND slider = sk->io_windows[k];
    // A living slider is only moved; its slot, range and colour are not sent again. A handle whose
    // window is gone falls through and is replaced.
    if (slider && IsWindow(slider)) {
      // The slider follows its object when the view scrolls or zooms.
      SetWindowPos(slider, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
      continue;
    }
    slider = CreateWindowExW(0, u"Trevik_tslider", u"10.0", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_BORDER, left,
                             top, width, height, sk->surface, nullptr, nullptr, nullptr);
    // A failed creation leaves null in the table, so the next update tries again.
    sk->io_windows[k] = slider;
    if (!slider) continue;
    std::string text = own_text(sk, r);
    int32_t variable = text_variable(sk, r);
    if (variable) {
      // The quotes stay on here, unlike in after_name, because this name is resolved as a
      // reference and not matched against the shown text.
      const char* name = variable_display_name(sk->model, variable, NAME_QUOTES_KEEP);
      variable_slot v = resolve_reference_slot(sk->model, name ? name : "");
      if (v.slot >= 0) {
        // The coming run's working copy when there is one, so the slider
        // shows what the next run will use.
        const run_working_copies* changes = run_changes();
        float* slot = changes ? const_cast<float*>(&changes->values[static_cast<size_t>(v.slot)])
                              : &model_parts_of(sk->model)->values[v.slot];
        // The message carries the address of the value, not a copy of it, so an address kept
        // beyond a reallocation of that storage would dangle.
        SendMessageW(slider, SLIDER_SET_SLOT, static_cast<WPARAM>(variable), reinterpret_cast<LPARAM>(slot));
      }
    }
    double min = 0, max = 100, step = 0;
    // The range is read even without a valid variable: "99,0,10" has by then become "0,10" and no
    // name is skipped, which gives 0 to 10.
    sketch_slider_range(after_name(text, sk->model, variable), &min, &max, &step);
    int32_t background = sk32(sk->view->header, SV_BACKGROUND);
    // A stored background of -1 stands for the system's window colour.
    SendMessageW(slider, SLIDER_SET_BACKGROUND,
                 static_cast<WPARAM>(background == -1 ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(background)), 0);
    // The limits go as pointers to locals, which works because SendMessage returns only after the
    // slider has handled the message; a posted message would find them gone.
    SendMessageW(slider, SLIDER_SET_MIN, 0, reinterpret_cast<LPARAM>(&min));
    SendMessageW(slider, SLIDER_SET_MAX, 0, reinterpret_cast<LPARAM>(&max));
    SendMessageW(slider, SLIDER_SET_STEP, 0, reinterpret_cast<LPARAM>(&step));
    SendMessageW(slider, SLIDER_SHOW, 1, 0);
  }
  // A loop left early gets here too, so the windows made so far can still be closed:
  // close_sketch_io_windows acts only in state 2.
  sk->io_state = 2;
}

void draw_io_object_frame(output_record* record, const uint8_t* n) {
  sketch_fields* sk = sketch_of(record);
  gfx_context* c = record->context;
  if (!c) return;
  HDC dc = c->dc;
  RECT box = object_box(sk, c, n);
  sketch_input_control control{};
  sketch_draw_context ctx{dc, c->device_kind != GFX_SCREEN};
  // The zeroed control selects layout B and has no edit window, so the default GUI font sets the
  // box size. With a null window the call only computes positions and moves nothing.
  layout_sketch_input_control(nullptr, &ctx, &control, &box);
  // This brush belongs to the system and must not be deleted; selecting the old one back is
  // enough.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  HGDIOBJ old_brush = SelectObject(dc, face);
  HGDIOBJ old_pen = SelectObject(dc, GetStockObject(BLACK_PEN));
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  button_face strip{};
  // In a very small box the margins can use up the whole width, so both sizes are kept at 1 or
  // more.
  draw_button_face(dc, control.scale_x, control.scale_y, std::max(control.remaining_width, 1),
                   std::max(control.extent2, 1), 0, &strip, 258);
  // The hollow brush lets the value box be outlined without painting over what is already drawn.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, control.box_x, control.box_y, control.box_x + control.box_width, control.box_y + control.box_height);
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
}

void draw_sketch_output_icon(output_record* record, const uint8_t* n, const char* text) {
  sketch_fields* sk = sketch_of(record);
  gfx_context* c = record->context;
  if (!c) return;
  RECT box = object_box(sk, c, n);
  // A rising line across the box: a graph's shape at a glance.
  POINT p[5];
  // For a box 150 wide and 90 high with its top left at 0, 0, the points are (0,90), (30,45),
  // (70,45), (110,30) and (150,0). Each step is a share of the distance still left, so the line
  // ends in the top right corner at any size.
  int x = box.left, y = box.bottom;
  p[0] = {x, y};
  x += (box.right - x) / 5, y += (box.top - y) / 2;
  p[1] = {x, y};
  x += (box.right - x) / 3;
  p[2] = {x, y};
  p[3] = {x + (box.right - x) / 2, y + (box.top - y) / 3};
  p[4] = {box.right, box.top};
  Polyline(c->dc, p, 5);
  if (text && *text) {
    io_mapper m = io_mapping(sk, c);
    gfx_text_at(c, m.x(sk16(n, 8)), m.y(sk16(n, 10)), 'C', 'C', text, nullptr);
  }
}

void draw_sketch_io_object(output_record* record, uint8_t* n, int32_t colour, int pass) {
  sketch_fields* sk = sketch_of(record);
  gfx_context* c = record->context;
  if (!c || !sk->view) return;
  uint8_t kind = n[20];
  if (kind == 0 && (n[17] & 0x40)) {
    // The slider's variable named under it.
    std::string text = own_text(sk, n);
    int32_t variable = text_variable(sk, n);
    const char* name = variable ? variable_display_name(sk->model, variable, NAME_QUOTES_REMOVE_MARKS) : nullptr;
    // own_text still carries the range behind the name, so the bare name takes its place whenever
    // the variable is valid.
    if (name) text = name;
    io_mapper m = io_mapping(sk, c);
    SetTextColor(c->dc, static_cast<COLORREF>(colour));
    gfx_text_at(c, m.x(sk16(n, 8)), m.y(sk16(n, 10) + sk16(n, 14)), 'C', 'T', text.c_str(), nullptr);
  }
  // A screen context with echo set counts as a copy, so the output is asked to draw itself there
  // instead of having its window repainted.
  bool screen = c->device_kind == GFX_SCREEN && c->echo == 0;
  if (!screen && sk->io_windows) {
    // A printed or copied graph shows its content inside the object's frame.
    for (uint32_t k = 1; k < sk->io_window_count; ++k)
      if (sketch_object(sk->view, k) == n && sk->io_windows[k]) {
        RECT box = object_box(sk, c, n);
        // One pixel on each side is left for the object's outline. If the output cannot draw
        // itself, control falls through to the placeholder figure below.
        InflateRect(&box, -1, -1);
        if (print_sketch_io_output(record, sk->io_windows[k], box)) return;
      }
  }
  if (screen && sk->io_windows) {
    uint32_t count = sk->io_window_count;
    for (uint32_t k = 1; k < count; ++k)
      if (sketch_object(sk->view, k) == n && sk->io_windows[k]) {
        // A selected object's output shows hatched.
        if (is_engine_output_window(sk->io_windows[k]))
          if (output_record* shown = output_of_window(sk->io_windows[k])) shown->hatched = pass == 2;
        // On screen the window paints itself, so it is only marked for repainting and no
        // placeholder is drawn beneath it.
        InvalidateRect(sk->io_windows[k], nullptr, FALSE);
        return;
      }
  }
  // The icon is drawn in whatever pass asks for it, the slider frame only in passes 1 and 2. Kind
  // 3 shares that frame although update_sketch_io_windows makes no window for it.
  if (kind == 1 || kind == 2) {
    draw_sketch_output_icon(record, n, own_text(sk, n).c_str());
  } else if ((kind == 0 || kind == 3) && (pass == 1 || pass == 2)) {
    draw_io_object_frame(record, n);
  }
}
