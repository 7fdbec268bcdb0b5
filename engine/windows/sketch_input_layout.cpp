// Layout of an input control on the sketch: a value box (edit window) and a
// drawn scale inside the control's rectangle, on screen or for the printer.
#include "engine/windows/sketch_input_layout.h"

#include <algorithm>

// Works out where the value box and the scale of an input control go inside a rectangle, and moves
// the edit window when that rectangle is the window's client area. The entry function sizes the
// box from the font and sets it near the bottom; only then can layout_a or layout_b place the
// scale, as both start from the box fields. The densities here enlarge the fixed margins when the
// drawing context is printing.
print_scale_t print_scale{96, 96, 96, 96};

namespace {

// Fixed margins are screen pixels; the printer's are larger by the ratio of
// densities.
struct scaler {
  bool printing;
  int horizontal(int k) const {
    // A margin of 5 with a printer at 600 and a screen at 96 becomes 31. A screen density of 0
    // leaves the margin as it is instead of dividing by it.
    return printing && print_scale.screen_x > 0 ? k * print_scale.printer_x / print_scale.screen_x : k;
  }
  int vertical(int k) const {
    return printing && print_scale.screen_y > 0 ? k * print_scale.printer_y / print_scale.screen_y : k;
  }
};

void layout_a(sketch_input_control* c, int left, int top, int width, int height, const scaler& s) {
  c->scale_x = left + s.vertical(5);
  c->scale_y = top + s.vertical(2);
  c->left_margin = left + s.vertical(2);
  c->extent1 = width - s.vertical(4);
  // On screen, a height of 60 and a box of 20 leave 34, so the scale ends at 36, just above the
  // box at 37.
  c->extent2 = height - s.vertical(6) - c->box_height;
  c->remaining_width = width - s.vertical(10);
  c->size = height / 8;
}

void layout_b(sketch_input_control* c, int left, int top, int width, int height, const scaler& s) {
  int b = 0;
  // On screen, a height of 40 and a box of 24 leave b at 11; the loop stops at a box of 20 and b
  // of 15, where 40 < 45. Moving box_y down with each lost pixel keeps the bottom edge in place.
  for (;;) {
    int box = c->box_height;
    b = height - box - s.horizontal(5);
    if (2 * box < 3 * b || box < 6) break;
    // A low control: the value box gives up its height a pixel at a time.
    ++c->box_y;
    --c->box_height;
  }
  int box = c->box_height;
  // In a tall control the scale's band is capped at one and a half box heights: a box of 20 gives
  // 30, which is then centred in the space above the box.
  if (3 * box < 2 * b) b = 3 * box / 2;
  c->size = b;
  c->scale_start = top + (c->box_y - b - top) / 2;
  c->scale_x = left + s.horizontal(2);
  c->extent2 = std::max(b - s.vertical(8), 2);
  c->scale_y = (b - c->extent2) / 2 + c->scale_start;
  c->extent1 = std::min(width / 8, s.horizontal(40));
  c->remaining_width = width - s.horizontal(5);
}

}  // namespace

void layout_sketch_input_control(HWND hwnd, sketch_draw_context* ctx, sketch_input_control* control,
                                 const RECT* rect) {
  if (!control) {
    if (!hwnd) return;
    control = reinterpret_cast<sketch_input_control*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!control) return;
  }
  RECT client{};
  bool on_client = false;
  if (hwnd) GetClientRect(hwnd, &client);
  if (!rect) {
    if (!hwnd) return;
    rect = &client;
  }
  // Compared by value, so a caller's own rectangle equal to the client area moves the edit window
  // too; another rectangle only fills in the fields.
  if (hwnd)
    on_client = rect->left == client.left && rect->top == client.top && rect->right == client.right &&
                rect->bottom == client.bottom;

  // Without a drawing context the window's own (or the screen's) serves.
  HDC dc = ctx ? ctx->dc : nullptr;
  HWND released = nullptr;
  bool taken = false;
  if (!dc) {
    // ReleaseDC must get the same handle as GetDC; null stands for the screen in both.
    released = hwnd;
    dc = GetDC(hwnd);
    taken = true;
  }
  scaler s{ctx && ctx->printing};

  int left = rect->left, top = rect->top;
  int width = rect->right - left, height = rect->bottom - top;

  HFONT font = control->value_box ? reinterpret_cast<HFONT>(SendMessageW(control->value_box, WM_GETFONT, 0, 0))
                                  : nullptr;
  if (!font) font = reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  HGDIOBJ old_font = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old_font);
  if (taken) ReleaseDC(released, dc);

  int box_width = 12 * metrics.tmAveCharWidth;
  int box_height = metrics.tmHeight + 2 * GetSystemMetrics(SM_CYBORDER) + 1;
  box_width = std::min(box_width, width - 4);
  box_height = std::min(box_height, height - 10);
  control->box_width = box_width;
  control->box_height = box_height;
  control->box_x = left + (width - box_width) / 2;
  control->box_y = top + height - box_height - s.vertical(3);

  if (control->layout_a)
    layout_a(control, left, top, width, height, s);
  else
    layout_b(control, left, top, width, height, s);

  // This has to follow the layout, because layout_b may have lowered and shortened the box.
  if (hwnd && on_client && control->value_box)
    SetWindowPos(control->value_box, nullptr, control->box_x, control->box_y, control->box_width,
                 control->box_height, SWP_NOZORDER | SWP_NOACTIVATE);
}
