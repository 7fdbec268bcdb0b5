// LoadImageW for .bmp files: the file header and the DIB header are checked
// against the file's size before any pixel is read.
#include <cstring>
#include <string>

#include "platform/files/file_io.h"
#include "platform/files/named_file.h"
#include "platform/files/paths.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/packed_dib.h"
#include "platform/imagekit/image_kit.h"
#include "platform/resources/resource_table.h"
#include "platform/win32/icons.h"
#include "platform/win32/resources.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/gdi.h"

namespace {

// Loads bitmaps, icons and cursors from a module's resources or from a file. LoadImageW sorts a
// request by source and then by type; LoadBitmapW goes straight to the resources. Both sources of
// BMP data meet in bitmap_from_bmp: a resource has a file header put in front of it, so one
// routine checks sizes and offsets for both. Icon and cursor bytes go to icon_from_file_bytes, and
// picture files without the BM signature to the image kit.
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
  // At least 14 + 40 = 54 bytes must be there before the fixed offsets below are read.
  if (file.size() < file_header + sizeof(BITMAPINFOHEADER) || file[0] != 'B' || file[1] != 'M')
    return fail(ERROR_BAD_FORMAT);
  const uint32_t bits_at = le32(file, 10);
  const uint32_t header_size = le32(file, file_header);
  // The pixels may not start inside the headers or past the end of the file. The later subtraction
  // file.size() - bits_at relies on this.
  if (header_size < sizeof(BITMAPINFOHEADER) || header_size > 124 || file_header + header_size > file.size() ||
      bits_at > file.size() || bits_at < file_header + header_size)
    return fail(ERROR_BAD_FORMAT);
  // A BITMAPINFO of our own: the 40-byte header, the masks, the colours.
  BITMAPINFOHEADER h;
  std::memcpy(&h, file.data() + file_header, sizeof h);
  const bool fields = h.biCompression == BI_BITFIELDS;
  size_t after = file_header + header_size;  // where masks or colours follow
  // Ten words of header, three masks and 256 colours. Words rather than bytes keep the buffer
  // aligned for the BITMAPINFO cast.
  std::vector<uint32_t> info(sizeof(BITMAPINFOHEADER) / 4 + 3 + 256, 0);
  // A longer header is cut to its first 40 bytes, so the size must say so, or masks and colours
  // would be looked for too far on.
  h.biSize = sizeof(BITMAPINFOHEADER);
  std::memcpy(info.data(), &h, sizeof h);
  uint8_t* tail = reinterpret_cast<uint8_t*>(info.data()) + sizeof h;
  if (fields) {
    // Later headers hold the masks themselves, right after the first 40 bytes.
    const size_t masks_at = header_size >= 52 ? file_header + sizeof(BITMAPINFOHEADER) : after;
    if (masks_at + 12 > bits_at) return fail(ERROR_BAD_FORMAT);
    std::memcpy(tail, file.data() + masks_at, 12);
    tail += 12;
    // Only masks that lie behind the header push the colours on: with a 40-byte header, from 54 to
    // 66.
    if (header_size < 52) after += 12;
  }
  // A zero count means a full table: 4 bits per pixel give 16 colours. Above 8 bits no table is
  // copied.
  const size_t colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : (size_t(1) << h.biBitCount)) : 0;
  // The limit of 256 keeps the copy within info, and the table must end before the pixels begin.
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
      // The section was made from the same header, so its rows are laid out as in the file and one
      // copy is enough.
      std::memcpy(bits, pixels, f.image_size());
    }
  } else {
    out = CreateBitmap(f.width, f.height, 1, 32, nullptr);
    // SetDIBits returns the number of rows it set; with fewer than all of them the bitmap is
    // dropped rather than returned half filled.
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
    // Read before the loop, because pixel (0, 0) is itself the first to be replaced.
    const COLORREF key = GetPixel(dc, 0, 0), window = GetSysColor(COLOR_WINDOW);
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        if (GetPixel(dc, x, y) == key) SetPixel(dc, x, y, window);
    // The bitmap must leave the context before it is returned, since it can be selected into only
    // one context at a time.
    SelectObject(dc, old);
    DeleteDC(dc);
  }
  return out;
}

// A module's bitmap: the DIB behind a file header of our own.
HBITMAP bitmap_from_resource(HINSTANCE module, LPCWSTR name, UINT flags) {
  plat_resource_view view = plat_resource_view_of(module, MAKEINTRESOURCEW(PLAT_RT_BITMAP), name);
  if (!view) return fail(ERROR_RESOURCE_NAME_NOT_FOUND);
  gdi::packed_dib probe;
  if (!gdi::read_packed_dib(view.data, view.size, false, probe)) return fail(ERROR_BAD_FORMAT);
  std::string file(14, '\0');
  // The end of the pixels less their size is where they start. A 32x32 image in 16 colours has 40
  // + 64 + 512 = 616 bytes, so they start at 14 + 616 - 512 = 118.
  const uint32_t total = uint32_t(14 + view.size), bits_at = uint32_t(14 + probe.end - probe.format.image_size());
  file[0] = 'B', file[1] = 'M';
  std::memcpy(&file[2], &total, 4);
  std::memcpy(&file[10], &bits_at, 4);
  file.append(reinterpret_cast<const char*>(view.data), view.size);
  return bitmap_from_bmp(file, flags);
}

}  // namespace

namespace {

HGDIOBJ image_fail(DWORD error) {
  SetLastError(error);
  return HGDIOBJ{};
}

}  // namespace

HGDIOBJ LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (!name || type > IMAGE_CURSOR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HGDIOBJ{};
  }
  const bool is_icon = type == IMAGE_ICON;
  if (!(flags & LR_LOADFROMFILE)) {
    if (!module) {
      // The system's own images: the stock icons and cursors.
      if (type == IMAGE_BITMAP) return image_fail(ERROR_NOT_SUPPORTED);
      return is_icon ? make_handle<HGDIOBJ>(handle_id(LoadIconW(nullptr, name)))
                     : make_handle<HGDIOBJ>(handle_id(LoadCursorW(nullptr, name)));
    }
    if (type == IMAGE_BITMAP) return make_handle<HGDIOBJ>(handle_id(bitmap_from_resource(module, name, flags)));
    // Shared images come from the table kept per module and name, and cx and cy are ignored.
    // Without the flag each call builds a new image near the wanted size, which the caller
    // destroys.
    if (flags & LR_SHARED)
      return is_icon ? make_handle<HGDIOBJ>(handle_id(LoadIconW(module, name)))
                     : make_handle<HGDIOBJ>(handle_id(LoadCursorW(module, name)));
    plat_resource_view view =
        plat_resource_view_of(module, MAKEINTRESOURCEW(is_icon ? PLAT_RT_GROUP_ICON : PLAT_RT_GROUP_CURSOR), name);
    if (!view) return image_fail(ERROR_RESOURCE_NAME_NOT_FOUND);
    const uint32_t h = gdi::icon_from_file_bytes(view.data, view.size, is_icon, cx, cy);
    if (!h) return image_fail(ERROR_BAD_FORMAT);
    return make_handle<HGDIOBJ>(h);
  }
  // A file needs a real string; an integer name is not a pointer that could be read.
  if (IS_INTRESOURCE(name)) return image_fail(ERROR_INVALID_PARAMETER);
  const std::string path = plat_native_path(plat_utf16_to_utf8(plat_wview(name)));
  std::string bytes;
  // Every outcome other than a complete read is reported as a missing file.
  if (path.empty() || plat_read_named_file(path, bytes, PLAT_PICTURE_FILE_CAP) != named_read::read) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return HGDIOBJ{};
  }
  if (type == IMAGE_BITMAP) {
    // Pictures other than .bmp files go through the image kit.
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M') {
      // The flags are not passed on, so the DIB section and transparency options act only on BMP
      // data.
      HBITMAP kit = imagekit::load_bitmap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                          imagekit::type_detect);
      if (!kit) SetLastError(ERROR_BAD_FORMAT);
      return make_handle<HGDIOBJ>(handle_id(kit));
    }
    return make_handle<HGDIOBJ>(handle_id(bitmap_from_bmp(bytes, flags)));
  }
  const uint32_t h =
      gdi::icon_from_file_bytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), is_icon, cx, cy);
  if (!h) return image_fail(ERROR_BAD_FORMAT);
  return make_handle<HGDIOBJ>(h);
}

HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name) {
  if (!module || !name) return fail(ERROR_INVALID_PARAMETER);
  // With no flags the result is a 32-bit bitmap, whatever the depth of the resource.
  return bitmap_from_resource(module, name, 0);
}
