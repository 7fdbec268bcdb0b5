#pragma once
// Device-independent bitmap rows: the formats of BITMAPINFO (BI_RGB at
// 1, 4, 8, 16, 24 and 32 bits; BI_BITFIELDS at 16 and 32 bits with the three
// masks before the colour table), their validation, and conversion of rows
// to and from ARGB32 pixels. Rows are 4-byte aligned; a positive height is
// bottom-up, a negative one top-down.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/objects.h"

namespace gdi {

struct dib_format {
  int width = 0, height = 0;  // height is positive here
  bool top_down = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  DWORD masks[3] = {0, 0, 0};
  std::vector<RGBQUAD> colours;
  size_t stride = 0;
  size_t image_size() const { return stride * size_t(height); }
  // The row in storage order for image row y (0 = top).
  size_t row_offset(int y) const { return stride * size_t(top_down ? y : height - 1 - y); }
};

// Largest width or height of any bitmap, and largest pixel count.
constexpr int max_bitmap_side = 32767;
constexpr int64_t max_bitmap_pixels = int64_t(1) << 27;

// Reads and checks a BITMAPINFO (colour table read only when `with_colours`);
// false for anything this layer cannot represent.
bool read_dib_format(const BITMAPINFO* info, bool with_colours, dib_format& f);
// The masks of a 16 or 32 bpp format (defaults for BI_RGB).
void effective_masks(const dib_format& f, DWORD out[3]);

void decode_row(const dib_format& f, const uint8_t* row, uint32_t* out);
void encode_row(const dib_format& f, const uint32_t* in, uint8_t* row);

// A DIB section's own bits and its surface, kept in step.
void dib_to_surface(bitmap& b);
void surface_to_dib(bitmap& b);
// The format a DIB section was made with.
dib_format section_format(const bitmap& b);

}  // namespace gdi
