// Metafile pictures: played at their natural size (96 pixels per inch) onto
// a white bitmap. A box beyond the kit's caps is refused like any other
// picture; within them, pictures larger than max_metafile_side on a side are
// drawn smaller, keeping their shape, so a damaged box never asks for
// minutes of drawing.
#include <algorithm>

#include "platform/imagekit/image_support.h"
#include "platform/metafile/wmf_document.h"
#include "platform/metafile/wmf_player.h"
#include "platform/win32/gdi.h"

namespace imagekit {

bool decode_wmf(const uint8_t* data, size_t size, image& out) {
  metafile::wmf_document doc;
  std::string why;
  if (!metafile::parse_wmf(data, size, doc, &why)) return fail("metafile: " + why);
  metafile::wmf_frame frame;
  if (!metafile::wmf_natural_frame(doc, frame)) return fail("metafile without a size");
  if (frame.width > max_side || frame.height > max_side || int64_t(frame.width) * frame.height > max_pixels)
    return fail("picture too large");
  constexpr int max_metafile_side = 2048;
  if (frame.width > max_metafile_side || frame.height > max_metafile_side) {
    const double scale = double(max_metafile_side) / std::max(frame.width, frame.height);
    frame.width = std::max(1, int(frame.width * scale));
    frame.height = std::max(1, int(frame.height * scale));
  }
  if (!allocate(out, frame.width, frame.height)) return false;
  HDC dc = CreateCompatibleDC(HDC{});
  HBITMAP bitmap = CreateBitmap(frame.width, frame.height, 1, 32, nullptr);
  if (!dc || !bitmap) {
    if (dc) DeleteDC(dc);
    return fail("out of memory");
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, frame.width, frame.height, WHITENESS);
  metafile::play_wmf_in(dc, doc, 0, 0, frame.width, frame.height);
  SelectObject(dc, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = frame.width;
  info.bmiHeader.biHeight = -frame.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  GetDIBits(dc, bitmap, 0, UINT(frame.height), out.pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(dc);
  for (uint32_t& p : out.pixels) p |= 0xFF000000;
  return true;
}

}  // namespace imagekit
