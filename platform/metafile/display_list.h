#pragma once
// A display list: the drawing calls made on a recording context (an
// enhanced or old-style metafile context, a printer page), kept in the
// recording device's pixels so that they replay at any size. Attributes
// (objects, colours, modes, clip) are recorded only when they change before
// a drawing call; objects are kept by value, never by handle.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"

namespace metafile {

enum class dl_op : uint8_t {
  pen,         // value: style, width (0: one pixel), colour
  brush,       // value: style, colour, hatch
  font,        // font
  text_colour, // colour
  bk_colour,   // colour
  bk_mode,     // value
  rop2,        // value
  fill_mode,   // value
  text_align,  // value
  clip,        // rect (the box), rects when not one rectangle; no `has_rect`: no clip
  line,        // points[0] to points[1]
  polyline,    // points
  polygon,     // points
  poly_polygon,  // points, counts: rings filled as one shape
  rectangle,   // rect
  round_rect,  // rect, value/width: corner size
  ellipse,     // rect
  text,        // points[0], value: options, rect (when `has_rect`), text, dx
  fill_rect,   // rect with the brush in style/colour/hatch
  frame_rect,  // as fill_rect
  pixel,       // points[0], colour
  pat_blt,     // rect, rop (with the current brush)
  image,       // rect (destination), image_width/height, pixels (ARGB, top-down), rop
};

struct dl_record {
  dl_op op{};
  int value = 0, width = 0, hatch = 0;
  COLORREF colour = 0;
  DWORD rop = 0;
  bool has_rect = false;
  RECT rect{0, 0, 0, 0};
  std::vector<POINT> points;
  // poly_polygon: the points of each ring; clip: the region's rectangles
  // when it is not one rectangle (`rects`).
  std::vector<int> counts;
  std::vector<RECT> rects;
  LOGFONTW font{};
  std::u16string text;
  std::vector<int> dx;
  int image_width = 0, image_height = 0;
  std::vector<uint32_t> pixels;
};

struct display_list {
  std::vector<dl_record> records;
  // Pixels per inch of the recording device (96 for the screen).
  int dpi_x = 96, dpi_y = 96;
  // The device area drawn on, grown by every drawing call.
  bool any = false;
  RECT bounds{0, 0, 0, 0};
  // Notes about what was drawn differently from what was asked.
  std::vector<std::string> notes;
  void grow(const RECT& device_rect);
};

// Replays the list into `dc` with the recorded pixel area `frame` mapped
// onto `into` (in the context's logical units). The context's state is the
// same afterwards as before.
void play_display_list(HDC dc, const display_list& list, const RECT& frame, const RECT& into);

// An old-style metafile of the list in the anisotropic mode: window origin
// and extent from `frame`, every coordinate clamped to 16 bits. With
// `placeable` the placeable header (box = frame, `units_per_inch`) comes
// first.
std::string display_list_wmf(const display_list& list, const RECT& frame, bool placeable, int units_per_inch);

}  // namespace metafile
