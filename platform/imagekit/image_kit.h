#pragma once
// The image kit: pictures from files or memory, decoded to 32-bit pixels
// and handed to the drawing layer as bitmaps. Every input is untrusted:
// dimensions are checked against the caps before anything is allocated, and
// a picture that cannot be read gives no image (and no bitmap), never a
// partial one.
//
// Pixels are 0xAARRGGBB, top row first. Pictures stored with a colour table
// of at most 256 entries (BMP, GIF, PCX, RAS, TGA, WBMP) also keep their
// indices and table, so a caller that needs the palette can make an 8-bit
// bitmap with the picture's own colours.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/visual_types.h"

namespace imagekit {

// Type numbers: the callers choose them from a file name; 0 asks the kit to
// recognise the format from the bytes. The last three have no name of their
// own in the callers' table and are found from content only.
enum image_type : int {
  type_detect = 0,
  type_bmp = 1,
  type_gif = 2,
  type_jpeg = 3,
  type_png = 4,
  type_ico = 5,
  type_tiff = 6,
  type_tga = 7,
  type_pcx = 8,
  type_wmf = 10,
  type_ras = 15,
  type_wbmp = 18,
  type_jp2 = 33,
};

// Caps on what any picture may be: the drawing layer's largest side, and a
// pixel count that keeps one decoded picture at 256 MB at most.
constexpr int max_side = 32767;
constexpr int64_t max_pixels = int64_t(1) << 26;

struct image {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;   // 0xAARRGGBB, top row first
  std::vector<uint8_t> indices;   // pictures with a colour table: one index per pixel
  std::vector<uint32_t> palette;  // that table, 0xAARRGGBB
  bool has_alpha = false;         // some pixel is not opaque
  bool indexed() const { return !palette.empty() && indices.size() == pixels.size(); }
};

// The type number for a file name (the end of the name, case ignored).
int type_from_name(std::string_view name);
int type_from_name(std::wstring_view name);
// The format of the bytes (0 when none is recognised).
int type_from_content(const uint8_t* data, size_t size);

// Decodes the first frame or page. False (with `error_text()` saying why)
// for anything that cannot be read whole.
bool decode(const uint8_t* data, size_t size, int type, image& out);
bool load_file(const std::string& path, int type, image& out);
// Why the last decode on this thread failed.
const std::string& error_text();
// Where the libraries' warnings about pictures they still read go (TIFF's
// unknown tags, for instance); none: they are dropped.
using warning_handler = void (*)(const std::string& text);
void set_warning_handler(warning_handler handler);
void warn(const std::string& text);

// A bitmap of the image: 32 bits per pixel with partial transparency
// flattened onto `background` (a COLORREF; by default the window colour),
// or, with `keep_palette` and an indexed image, an 8-bit DIB section with
// the image's own colour table. Null when the bitmap cannot be made.
constexpr COLORREF window_colour = 0xFFFFFFFF;
HBITMAP make_bitmap(const image& img, COLORREF background = window_colour, bool keep_palette = false);
// Loading and conversion in one: the handle, or null.
HBITMAP load_bitmap(const std::string& path, int type);
HBITMAP load_bitmap(const uint8_t* data, size_t size, int type);

}  // namespace imagekit
