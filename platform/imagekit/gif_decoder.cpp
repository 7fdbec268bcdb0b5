// GIF through giflib: the first frame on its logical screen, interlaced or
// not, with the transparent index of the graphics control block before it.
// The screen outside the frame, and transparent pixels, have alpha 0.
#include <gif_lib.h>

#include <algorithm>

#include "platform/imagekit/image_support.h"

namespace imagekit {

namespace {

// Decodes the first frame of a GIF held in memory. decode_gif opens giflib on a memory_input,
// which read_input consumes piece by piece, and walks the records until it meets an image. On the
// way it remembers the transparent index from the latest graphics control block, then read_frame
// places the frame on the screen and expands its indices to pixels. gif_closer closes the giflib
// handle on every return path after opening.
struct memory_input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

int read_input(GifFileType* gif, GifByteType* buf, int n) {
  auto* in = static_cast<memory_input*>(gif->UserData);
  if (n <= 0) return 0;
  // Near the end this gives fewer bytes than asked for, then 0, and giflib reports the short read
  // as an error.
  const size_t take = in->at >= in->size ? 0 : std::min(size_t(n), in->size - in->at);
  if (take) std::memcpy(buf, in->data + in->at, take);
  in->at += take;
  return int(take);
}

struct gif_closer {
  GifFileType* gif;
  ~gif_closer() {
    int error;
    if (gif) DGifCloseFile(gif, &error);
  }
};

bool read_frame(GifFileType* gif, int transparent, image& out) {
  const GifImageDesc& d = gif->Image;
  // The frame's own colour map takes precedence over the global one.
  const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
  if (!map || map->ColorCount <= 0 || map->ColorCount > 256) return fail("GIF without colours");
  // Checked before the line buffer is made; the 64-bit product cannot overflow.
  if (d.Width <= 0 || d.Height <= 0 || int64_t(d.Width) * d.Height > max_pixels) return fail("bad frame size");
  int64_t width = gif->SWidth, height = gif->SHeight;
  // A screen smaller than its first frame grows to hold it.
  width = std::max<int64_t>(width, int64_t(d.Left) + d.Width);
  height = std::max<int64_t>(height, int64_t(d.Top) + d.Height);
  // The palette has the full 256 entries, so a pixel index beyond the file's map still finds
  // opaque black.
  if (!allocate(out, width, height, true, 256)) return false;
  for (int i = 0; i < map->ColorCount; ++i)
    out.palette[size_t(i)] = argb(0xFF, map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
  // The screen outside the frame shows whatever is under the picture.
  const uint8_t outside = uint8_t(transparent >= 0 ? transparent : 0);
  std::fill(out.indices.begin(), out.indices.end(), outside);
  // Clears the alpha but keeps the colour. expand_indices then carries it to the pixels using this
  // index.
  if (transparent >= 0) out.palette[size_t(transparent)] &= 0x00FFFFFF;
  std::vector<GifPixelType> line(size_t(d.Width));
  // giflib delivers rows in stored order, so y must be the row's final place within the frame, not
  // a running count.
  const auto put_row = [&](int y) -> bool {
    if (DGifGetLine(gif, line.data(), d.Width) == GIF_ERROR) return fail("truncated GIF pixels");
    const size_t row = size_t(d.Top + y) * size_t(width) + size_t(d.Left);
    std::copy(line.begin(), line.end(), out.indices.begin() + ptrdiff_t(row));
    return true;
  };
  if (d.Interlace) {
    // For a height of 10 the passes store rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and
    // 9.
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < d.Height; y += step[pass])
        if (!put_row(y)) return false;
  } else {
    for (int y = 0; y < d.Height; ++y)
      if (!put_row(y)) return false;
  }
  expand_indices(out);
  return true;
}

}  // namespace

bool decode_gif(const uint8_t* data, size_t size, image& out) {
  // Binding comes before the first giflib call, so a library that cannot be loaded ends in an
  // error text.
  if (!library_bound(delvo_lazy_gif, "GIF")) return false;
  memory_input in{data, size};
  int error = 0;
  gif_closer closer{DGifOpen(&in, read_input, &error)};
  GifFileType* gif = closer.gif;
  if (!gif) return fail("not a GIF picture");
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return fail("damaged GIF records");
    if (type == TERMINATE_RECORD_TYPE) return fail("GIF without a frame");
    if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return fail("damaged GIF extension");
      // block[0] is the block's length, bit 0 of block[1] says whether a transparent index is
      // given, and block[4] holds it. A later block without the bit cancels an earlier index.
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        transparent = (block[1] & 1) ? block[4] : -1;
      // The remaining sub-blocks must be read to the end, where block becomes null, before the
      // next record type can be asked for.
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return fail("damaged GIF extension");
      }
      continue;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return fail("damaged GIF frame");
      if (transparent >= 0) {
        const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
        // An index outside the map is ignored, and the frame counts as having no transparency.
        if (!map || transparent >= map->ColorCount) transparent = -1;
      }
      return read_frame(gif, transparent, out);
    }
  }
}

}  // namespace imagekit
