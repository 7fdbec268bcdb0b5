#pragma once
// Packed DIBs in resource bytes (a BITMAPINFOHEADER, masks, colours, then
// the bits), as bitmaps, icons and cursors keep them: every size is checked
// against the bytes before a pixel is read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/dib.h"
#include "platform/win32/icons.h"

namespace gdi {

struct packed_dib {
  dib_format format;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
  size_t end = 0;                // the offset just after the colour bits
};

// `image_rows` is the number of rows of the colour image: the header's
// height, or half of it for an icon image (colour then AND mask).
bool read_packed_dib(const uint8_t* data, size_t size, bool icon_image, packed_dib& out);

// An icon or cursor from a .ico or .cur file's bytes: the image nearest in
// size to `cx` x `cy` (0: 32 x 32). Zero when the bytes hold none.
uint32_t icon_from_file_bytes(const uint8_t* data, size_t size, bool is_icon, int cx, int cy);

}  // namespace gdi
