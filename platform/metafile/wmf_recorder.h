#pragma once
// Recording drawing as metafile records, and writing them out with the
// metafile header and, when asked, the placeable header (key, box, units
// per inch, checksum). Object indices follow the player's rule: each new
// object takes the lowest free slot.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/gdi.h"

namespace metafile {

class wmf_recorder {
 public:
  void set_window_org(int x, int y);
  void set_window_ext(int cx, int cy);
  void set_bk_color(COLORREF c);
  void set_bk_mode(int mode);
  void set_text_color(COLORREF c);
  void set_rop2(int mode);
  void set_poly_fill_mode(int mode);
  void set_text_align(UINT align);
  // Each returns the object's index.
  int create_pen(int style, int width, COLORREF colour);
  int create_brush(const LOGBRUSH& brush);
  int create_font(const LOGFONTW& font);
  void select_object(int index);
  void delete_object(int index);
  void set_map_mode(int mode);
  void intersect_clip_rect(int left, int top, int right, int bottom);
  void save_dc();
  void restore_dc(int relative);
  void move_to(int x, int y);
  void line_to(int x, int y);
  void rectangle(int left, int top, int right, int bottom);
  void ellipse(int left, int top, int right, int bottom);
  void round_rect(int left, int top, int right, int bottom, int cx, int cy);
  void polygon(const POINT* points, int count);
  void polyline(const POINT* points, int count);
  void poly_polygon(const POINT* points, const int* counts, int polygons);
  void set_pixel(int x, int y, COLORREF c);
  void pat_blt(int x, int y, int w, int h, DWORD rop);
  void text_out(int x, int y, const std::u16string& text);  // stored in code page 1252
  // A packed DIB (header, colours, bits) stretched into the rectangle.
  void stretch_dib(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const std::string& dib, DWORD rop);

  // The metafile: header, records, end record; with `placeable`, the
  // placeable header first with the box (in the picture's units) and units
  // per inch.
  std::string bytes() const;
  std::string placeable_bytes(int left, int top, int right, int bottom, int units_per_inch) const;

 private:
  void record(uint16_t function, std::initializer_list<uint16_t> params);
  void record(uint16_t function, const std::vector<uint16_t>& params);
  int take_slot();
  std::vector<uint8_t> records_;
  std::vector<bool> slots_;
  size_t objects_ = 0, largest_ = 3;
};

}  // namespace metafile
