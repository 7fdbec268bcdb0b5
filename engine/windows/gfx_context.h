#pragma once
// The engine's drawing contexts: a pool of 30 slots over windows, paints,
// printer pages and metafiles, each with its colour or monochrome mode, its
// current font (with cached metrics) and brush, and text measured in UTF-8.
// Primitives: gfx_draw.h (lines, rectangles, series, markers) and
// gfx_text.h (texts and text boxes).
#include <cstdint>

#include "engine/foundation/settings_fonts.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/window.h"

constexpr int GFX_POOL_SIZE = 30;

// How a context got its device, and so how it gives it back.
constexpr uint8_t GFX_GIVEN = 0;      // the caller's, not released
constexpr uint8_t GFX_GETDC = 1;      // GetDC / ReleaseDC
constexpr uint8_t GFX_PAINT = 2;      // BeginPaint / EndPaint
constexpr uint8_t GFX_REF_GETDC = 3;  // the reference DC from GetDC; the drawing DC a metafile its owner closes
// The device.
constexpr uint8_t GFX_SCREEN = 0;
constexpr uint8_t GFX_PRINTER_MEASURED = 1;  // a copy or export measured at printer resolution
constexpr uint8_t GFX_PRINTER = 2;
// Echo modes.
constexpr uint8_t GFX_ECHO_METAFILE = 1;
constexpr uint8_t GFX_ECHO_TRANSFER = 0x80;

// The brush colour of a context that has not chosen a brush yet: the device
// context's own brush is selected.
constexpr int32_t GFX_BRUSH_OF_DC = -3;

struct gfx_context {
  double layout_scale_v, layout_scale_h;
  int32_t font_scale;  // percent; 0 or 100 natural
  HDC dc;              // receives the drawing
  HDC ref_dc;          // measures text and makes fonts
  PAINTSTRUCT paint;
  HWND window;
  HFONT font;            // owned
  int32_t brush_colour;  // -1 hollow; GFX_BRUSH_OF_DC none chosen yet
  HBRUSH brush;          // owned
  font_desc font_desc_current;
  int32_t line_height, ascent, descent, title_gap, ave_width, overhang;
  int32_t page_left, page_top, page_line, lines_per_page;
  int32_t fixed_width, fixed_height;
  uint8_t colour;     // 1 colour, 0 monochrome
  uint8_t pen_style;  // 1: series told apart by pen style
  uint8_t display_flags[4];
  uint8_t acquisition, device_kind, echo;
  uint8_t in_use;
};

// Process-wide values: the printer's resolution (from the last printer
// context; 72 when it reports less than 1) and the tab width in average
// characters.
extern int gfx_printer_dpi_x, gfx_printer_dpi_y;
extern int gfx_tab_width;

// A free slot, marked in use: the next never used while fewer than 30 were
// handed out, else the first free one. With all 30 in use: "DCC43327" at
// level 10 and null (the caller skips its drawing).
gfx_context* gfx_pool_take();
// Contexts in use now.
int gfx_pool_in_use();
gfx_context* gfx_open_window(HWND window, HDC given, HDC reference);
gfx_context* gfx_begin_paint(HWND window);
// Gives back the font, brush and device, and frees the slot.
void gfx_close(gfx_context* c);
void gfx_apply_colour_mode(gfx_context* c);
void gfx_set_brush(gfx_context* c, int32_t colour);
// Override flags: which fields the override description gives.
constexpr int GFX_FONT_COLOUR = 0x02;
constexpr int GFX_FONT_SIZE = 0x08;
constexpr int GFX_FONT_STYLE = 0x10;
constexpr int GFX_FONT_FACE = 0x20;
// 0 when the font asked for is the current one, else 1 (made, selected,
// metrics read back).
int gfx_set_font(gfx_context* c, const font_desc* desc, const font_desc* override_desc, int override_flags,
                 int32_t colour, int32_t scale, const void* no_scale);

int gfx_text_width(gfx_context* c, const char* text);
// Bytes of the text's first line that fit within x pixels, tabs honoured.
int gfx_text_offset_at_x(gfx_context* c, const char* text, int x);
int gfx_tabbed_text_end(gfx_context* c, int x, const char* text, int length);
int gfx_cm_to_pixels(const gfx_context* c, double cm, int horizontal);
void gfx_page_size(const gfx_context* c, int* width, int* height);

// Device resolution the context measures in (printer or screen).
int gfx_dpi(const gfx_context* c, int horizontal);
