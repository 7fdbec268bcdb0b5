// LoadImageW for .bmp files: the file header and the DIB header are checked
// against the file's size before any pixel is read.
#include <cstring>
#include <string>

#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"

namespace {

uint32_t le32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

HBITMAP fail(DWORD error) {
  SetLastError(error);
  return HBITMAP{};
}

HBITMAP bitmap_from_bmp(const std::string& file, UINT flags) {
  constexpr size_t file_header = 14;
  if (file.size() < file_header + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
    return fail(ERROR_BAD_FORMAT);
  const uint32_t bits_at = le32(file, 10);
  const uint32_t header_size = le32(file, file_header);
  if (header_size < sizeof(BITMAPINFOHEADER) || header_size > 124 || file_header + header_size > file.size() ||
      bits_at > file.size() || bits_at < file_header + header_size)
    return fail(ERROR_BAD_FORMAT);
  // A BITMAPINFO of our own: the 40-byte header, the masks, the colours.
  BITMAPINFOHEADER h;
  std::memcpy(&h, file.data() + file_header, sizeof h);
  const bool fields = h.biCompression == BI_BITFIELDS;
  size_t after = file_header + header_size;  // where masks or colours follow
  std::vector<uint32_t> info(sizeof(BITMAPINFOHEADER) / 4 + 3 + 256, 0);
  h.biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(info.data(), &h, sizeof h);
  uint8_t* tail = reinterpret_cast<uint8_t*>(info.data()) + sizeof h;
  if (fields) {
    // Later headers hold the masks themselves, right after the first 40 bytes.
    const size_t masks_at = header_size >= 52 ? file_header + sizeof(BITMAPINFOHEADER) : after;
    if (masks_at + 12 > bits_at) return fail(ERROR_BAD_FORMAT);
    std::memcpy(tail, file.data() + masks_at, 12);
    tail += 12;
    if (header_size < 52) after += 12;
  }
  const size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (size_t(1) << h.biBitCount)) : 0;
  if (colours > 256 || after + colours * 4 > bits_at) return fail(ERROR_BAD_FORMAT);
  std::memcpy(tail, file.data() + after, colours * 4);
  const BITMAPINFO* bi = reinterpret_cast<const BITMAPINFO*>(info.data());
  gdi::dib_format f;
  if (!gdi::read_dib_format(bi, true, f) || f.image_size() > file.size() - bits_at) return fail(ERROR_BAD_FORMAT);
  const void* pixels = file.data() + bits_at;
  HBITMAP out;
  if (flags & LR_CREATEDIBSECTION) {
    void* bits = nullptr;
    out = CreateDIBSection(HDC{}, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (out) {
      std::memcpy(bits, pixels, f.image_size());
    }
  } else {
    out = CreateBitmap(f.width, f.height, 1, 32, nullptr);
    if (out && SetDIBits(HDC{}, out, 0, UINT(f.height), pixels, bi, DIB_RGB_COLORS) != f.height) {
      DeleteObject(out);
      out = HBITMAP{};
    }
  }
  if (!out) return fail(ERROR_NOT_ENOUGH_MEMORY);
  if (flags & LR_LOADTRANSPARENT) {
    // The first pixel's colour becomes the window colour.
    HDC dc = CreateCompatibleDC(HDC{});
    HGDIOBJ old = SelectObject(dc, out);
    const COLORREF key = GetPixel(dc, 0, 0), window = GetSysColor(COLOR_WINDOW);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        if (GetPixel(dc, x, y) == key) SetPixel(dc, x, y, window);
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  return out;
}

}  // namespace

HGDIOBJ LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int, int, UINT flags) {
  if (module || !name || IS_INTRESOURCE(name) || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return HGDIOBJ{};
  }
  const std::string path = plat_native_path(plat_utf16_to_utf8(plat_wview(name)));
  std::string bytes;
  if (path.empty() || !plat_read_file(path, bytes)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return HGDIOBJ{};
  }
  return make_handle<HGDIOBJ>(handle_id(bitmap_from_bmp(bytes, flags)));
}
