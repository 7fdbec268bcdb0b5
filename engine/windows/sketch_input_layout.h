#pragma once
// Where the parts of an input control on the sketch go: the value box (an
// edit window) and the drawn scale, computed from the font's metrics, on
// screen and when printing.
#include <cstdint>

#include "platform/win32/window.h"

struct sketch_input_control {
  HWND value_box;  // the edit window
  int layout_a;    // layout A when nonzero, else B
  // Written by the layout, in this order.
  int left_margin;  // layout A only
  int scale_x, scale_y;
  int extent1, extent2;
  int remaining_width;
  int scale_start;  // layout B only
  int size;
  int box_x, box_y, box_width, box_height;
};

struct sketch_draw_context {
  HDC dc;
  int printing;
};

// Printing densities (printer and screen, per axis); on screen they are equal.
struct print_scale_t {
  int printer_x, printer_y, screen_x, screen_y;
};
extern print_scale_t print_scale;

// Any argument may be null: the sketch's default context, the window's user
// data, the window's client rectangle.
void layout_sketch_input_control(HWND hwnd, sketch_draw_context* ctx, sketch_input_control* control,
                                 const RECT* rect);
