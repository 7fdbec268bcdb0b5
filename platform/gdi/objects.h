#pragma once
// The drawing objects behind the handles. Colours are COLORREF (0x00bbggrr)
// everywhere in here; they become pixels (0xAARRGGBB, alpha 0xFF) only where
// pixels are written.
#include <cairo.h>
#include <pixman.h>

#include <array>
#include <vector>

#include "platform/gdi/object_table.h"
#include "platform/win32/gdi.h"

namespace gdi {

struct pen : object {
  static constexpr gdi::kind object_kind = gdi::kind::pen;
  pen() : object(object_kind) {}
  UINT style = PS_SOLID;  // PS_SOLID .. PS_INSIDEFRAME
  int width = 1;          // logical units; 0 is one device pixel
  COLORREF colour = 0;
};

// An 8x8 (or larger) brush pattern. A monochrome pattern takes the
// context's text colour for 0 bits and its background colour for 1 bits at
// drawing time; a hatch draws `colour` on its set bits and the background
// (OPAQUE) or nothing (TRANSPARENT) elsewhere.
struct brush : object {
  static constexpr gdi::kind object_kind = gdi::kind::brush;
  brush() : object(object_kind) {}
  UINT style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  int pattern_width = 0, pattern_height = 0;
  bool pattern_mono = false;
  std::vector<uint32_t> pattern;  // pixels; mono patterns hold 0 or 0xFFFFFF
};

struct font : object {
  static constexpr gdi::kind object_kind = gdi::kind::font;
  font() : object(object_kind) {}
  LOGFONTW log{};
};

// Every bitmap keeps its pixels in an ARGB32 image surface (alpha 0xFF;
// monochrome bitmaps hold only black and white) and remembers the format it
// was made with. A DIB section also owns the caller-visible bits in its own
// format; they are read into the surface before drawing and written back
// after (see dib.h). The stock bitmap's surface is made when first used
// (bitmap_pixels): a program that draws nothing makes no surface.
struct bitmap : object {
  static constexpr gdi::kind object_kind = gdi::kind::bitmap;
  bitmap() : object(object_kind) {}
  ~bitmap() override;
  cairo_surface_t* surface = nullptr;
  int width = 0, height = 0;
  int bpp = 32;  // 1 is monochrome
  bool dib_section = false;
  // DIB sections only:
  std::vector<uint8_t> bits;
  std::vector<RGBQUAD> colours;
  BITMAPINFOHEADER header{};
  DWORD masks[3] = {0, 0, 0};
  bool top_down = false;
  std::vector<uint8_t> synced;  // the bits as the surface last matched them
  uint32_t selected_in = 0;  // the memory context holding it
  // A device bitmap of one bit; a 1-bit DIB section draws in its colours.
  bool mono() const { return bpp == 1 && !dib_section; }
};

struct region : object {
  static constexpr gdi::kind object_kind = gdi::kind::region;
  region() : object(object_kind) { pixman_region32_init(&r); }
  ~region() override { pixman_region32_fini(&r); }
  pixman_region32_t r;
};

struct palette : object {
  static constexpr gdi::kind object_kind = gdi::kind::palette;
  palette() : object(object_kind) {}
};

// The id of a typed handle, and back.
template <class H>
uint32_t id_of(H h) {
  return handle_id(h);
}

// A new black bitmap of the size and depth; null for sizes out of range
// (negative, over 32767 a side or 2^27 pixels) or a surface that fails.
// A lazy one makes its surface when bitmap_pixels first asks.
std::unique_ptr<bitmap> make_bitmap(int width, int height, int bpp, bool lazy = false);
// The bitmap's surface, made (black) when it has none yet; null when it
// cannot be made.
cairo_surface_t* bitmap_pixels(bitmap& b);

}  // namespace gdi
