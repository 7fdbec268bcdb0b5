#pragma once
// What every decoder of the kit shares: checked byte access, the caps, and
// the failure record.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/imagekit/image_kit.h"
#include "platform/loader/lazy_library.h"

namespace imagekit {

// Records why a decode failed; always false, so a decoder returns fail(...).
bool fail(const std::string& why);
// Binds a format's library at its first picture; false (with the reason
// recorded) when the library is missing.
bool library_bound(plat_lazy_library& library, const char* format);

// Sizes the image's pixels after checking the caps; with `indexed`, its
// indices and a table of `colours` entries too.
bool allocate(image& img, int64_t width, int64_t height, bool indexed = false, size_t colours = 0);
// Fills the pixels from the indices and palette (indices beyond the table
// read as black).
void expand_indices(image& img);
// Notes whether any pixel is not opaque.
void note_alpha(image& img);

// Bounds-checked little- and big-endian reads over one block of bytes.
struct bytes {
  const uint8_t* data;
  size_t size;
  bool has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  uint32_t u8(size_t at) const { return at < size ? data[at] : 0; }
  uint32_t le16(size_t at) const { return u8(at) | u8(at + 1) << 8; }
  uint32_t le32(size_t at) const { return le16(at) | le16(at + 2) << 16; }
  uint32_t be16(size_t at) const { return u8(at) << 8 | u8(at + 1); }
  uint32_t be32(size_t at) const { return be16(at) << 16 | be16(at + 2); }
};

inline uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

// The decoders, one per format (each in its own file).
bool decode_bmp(const uint8_t* data, size_t size, image& out);
// A DIB without its file header (as in icons and metafiles); `icon_image`
// halves the height and reads the AND mask after the colour bits.
bool decode_packed_dib(const uint8_t* data, size_t size, bool icon_image, image& out);
bool decode_ico(const uint8_t* data, size_t size, image& out);
bool decode_tga(const uint8_t* data, size_t size, image& out);
bool decode_pcx(const uint8_t* data, size_t size, image& out);
bool decode_ras(const uint8_t* data, size_t size, image& out);
bool decode_wbmp(const uint8_t* data, size_t size, image& out);
bool decode_png(const uint8_t* data, size_t size, image& out);
bool decode_jpeg(const uint8_t* data, size_t size, image& out);
bool decode_tiff(const uint8_t* data, size_t size, image& out);
bool decode_gif(const uint8_t* data, size_t size, image& out);
bool decode_jp2(const uint8_t* data, size_t size, image& out);
bool decode_wmf(const uint8_t* data, size_t size, image& out);

// Plausibility tests for the formats without a signature.
bool looks_like_ico(const uint8_t* data, size_t size);
bool looks_like_tga(const uint8_t* data, size_t size);
bool looks_like_wbmp(const uint8_t* data, size_t size);

}  // namespace imagekit
