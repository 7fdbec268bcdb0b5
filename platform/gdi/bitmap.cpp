// Bitmap objects: device bitmaps, DIB sections and the DIB transfer
// functions (SetDIBits, GetDIBits, CreateDIBitmap, GetDIBColorTable).
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/pixels.h"
#include "platform/win32/error.h"

using namespace gdi;

namespace {

// Creates bitmaps behind GDI handles and moves pixels between the caller's DIB layouts and 32-bit
// cairo surfaces. Transfers go row by row through decode_row and encode_row, with a dib_format
// describing the caller's side. A DIB section also keeps its own bytes: they refresh the surface
// before a transfer, and SetDIBits writes them back afterwards. The create functions end in
// publish, which turns a missing bitmap or a failed insert into an error code and a null handle.
HBITMAP publish(std::unique_ptr<bitmap> b) {
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HBITMAP{};
  }
  const uint32_t id = insert(std::move(b));
  if (!id) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return make_handle<HBITMAP>(id);
}

// The stride counts bytes, so the offset is added before the cast. y is not checked here; callers
// keep it below the bitmap's height.
uint32_t* pixel_row(bitmap& b, int y) {
  return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(b.surface) +
                                     size_t(y) * size_t(cairo_image_surface_get_stride(b.surface)));
}

// The colour table GetDIBits reports for a depth: black and white, the 16
// standard colours, or a 6x6x6 cube followed by greys.
std::vector<RGBQUAD> standard_colours(int bpp) {
  // Stays empty for depths other than 1, 4 and 8.
  std::vector<RGBQUAD> t;
  auto add = [&](int r, int g, int b) { t.push_back(RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0}); };
  if (bpp == 1) {
    add(0, 0, 0);
    add(255, 255, 255);
  } else if (bpp == 4) {
    static const int vga[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (const auto& c : vga) add(c[0], c[1], c[2]);
  } else if (bpp == 8) {
    // Six levels in steps of 51 run from 0 to 255 and give 216 entries; the 40 greys after them
    // fill the table to 256.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) add(r * 51, g * 51, b * 51);
    for (int i = 0; i < 40; ++i) add(i * 255 / 39, i * 255 / 39, i * 255 / 39);
  }
  return t;
}

bool compatible_is_mono(HDC h) {
  // A handle that is no context counts as not monochrome, so CreateDIBitmap then makes a 32-bit
  // bitmap.
  dc* d = get_dc(h);
  return d && d->mono();
}

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (planes != 1 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HBITMAP{};
  }
  // A zero width or height still gives a valid handle, to a 1 by 1 monochrome bitmap.
  if (width == 0 || height == 0) return publish(make_bitmap(1, 1, 1));
  auto b = make_bitmap(width, height, int(bpp));
  if (!b) return publish(nullptr);
  if (bits) {
    if (bpp == 4 || bpp == 8) {
      // Device bitmaps of 4 and 8 bits would need the palette of a device.
      SetLastError(ERROR_INVALID_PARAMETER);
      return HBITMAP{};
    }
    dib_format f;
    f.width = width;
    f.height = height;
    f.top_down = true;
    f.bpp = int(bpp);
    f.colours = standard_colours(1);
    // For 3 pixels at 24 bits: (72 + 15) / 16 = 5 words, so 10 bytes, where a DIB row would take
    // 12.
    f.stride = ((size_t(width) * bpp + 15) / 16) * 2;  // device rows are WORD aligned
    const uint8_t* src = static_cast<const uint8_t*>(bits);
    for (int y = 0; y < height; ++y) decode_row(f, src + f.row_offset(y), pixel_row(*b, y));
    // The rows were written behind cairo's back, so it must be told to drop what it may have
    // cached.
    cairo_surface_mark_dirty(b->surface);
  }
  return publish(std::move(b));
}

HBITMAP CreateCompatibleBitmap(HDC h, int width, int height) {
  if (!get_dc(h)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return HBITMAP{};
  }
  if (width == 0 || height == 0) return publish(make_bitmap(1, 1, 1));
  return publish(make_bitmap(width, height, compatible_is_mono(h) ? 1 : 32));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, void* section, DWORD) {
  // Cleared first, so every failure below leaves the caller with null.
  if (bits) *bits = nullptr;
  dib_format f;
  if (usage != DIB_RGB_COLORS || section || !read_dib_format(info, true, f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HBITMAP{};
  }
  auto b = make_bitmap(f.width, f.height, f.bpp);
  if (!b) return publish(nullptr);
  b->dib_section = true;
  b->bits.assign(f.image_size(), 0);
  b->colours = f.colours;
  b->header = info->bmiHeader;
  b->header.biSize = sizeof(BITMAPINFOHEADER);
  b->header.biSizeImage = DWORD(f.image_size());
  std::memcpy(b->masks, f.masks, sizeof b->masks);
  b->top_down = f.top_down;
  dib_to_surface(*b);
  // The address stays good after the move, which hands over the bitmap without moving its bytes.
  // The caller writes through it later, so b->bits must not be resized while the bitmap lives.
  void* data = b->bits.data();
  HBITMAP hb = publish(std::move(b));
  if (hb && bits) *bits = data;
  return hb;
}

int SetDIBits(HDC, HBITMAP hb, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  bitmap* b = get<bitmap>(handle_id(hb));
  dib_format f;
  if (!b || !bits || usage != DIB_RGB_COLORS || !read_dib_format(info, true, f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (start >= UINT(f.height)) return 0;
  // Since start is below the height, the subtraction cannot wrap. With height 10, start 8 and 5
  // lines, 2 remain.
  if (lines > UINT(f.height) - start) lines = UINT(f.height) - start;
  // The program may have written to the section's bytes directly. Without this refresh,
  // surface_to_dib below would overwrite those changes with old pixels.
  if (b->dib_section) dib_to_surface(*b);
  if (!bitmap_pixels(*b)) return 0;
  cairo_surface_flush(b->surface);
  const uint8_t* src = static_cast<const uint8_t*>(bits);
  // As wide as the DIB, because a whole row is decoded even when the bitmap is narrower; w limits
  // what is copied.
  std::vector<uint32_t> row(size_t(f.width));
  const int w = std::min(f.width, b->width);
  for (UINT i = 0; i < lines; ++i) {
    // Scan lines count from the bottom of a bottom-up DIB.
    const int scan = int(start + i);
    const int y = f.top_down ? scan : f.height - 1 - scan;
    // Rows of a DIB taller than the bitmap are skipped but still count in the return value.
    if (y >= b->height) continue;
    // bits begins with scan line start, so the offset uses i and not scan.
    decode_row(f, src + size_t(i) * f.stride, row.data());
    uint32_t* out = pixel_row(*b, y);
    for (int x = 0; x < w; ++x) out[x] = b->mono() ? mono_pixel(row[size_t(x)]) : row[size_t(x)];
  }
  cairo_surface_mark_dirty(b->surface);
  if (b->dib_section) surface_to_dib(*b);
  return int(lines);
}

int GetDIBits(HDC h, HBITMAP hb, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  bitmap* b = get<bitmap>(handle_id(hb));
  (void)h;
  if (!b || !info || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& hd = info->bmiHeader;
  if (hd.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // A bit count of 0 is a question: the header is filled in and no pixels or colours are copied.
  if (hd.biBitCount == 0) {
    // Describe the bitmap itself.
    hd.biWidth = b->width;
    hd.biHeight = b->height;
    hd.biPlanes = 1;
    hd.biBitCount = WORD(b->bpp);
    hd.biCompression = BI_RGB;
    // Rows are rounded up to 4 bytes: 10 pixels at 24 bits give (240 + 31) / 32 * 4 = 32 bytes.
    hd.biSizeImage = DWORD(((size_t(b->width) * size_t(b->bpp) + 31) / 32) * 4 * size_t(b->height));
    hd.biClrUsed = 0;
    hd.biClrImportant = 0;
    return b->height;
  }
  const bool bitfields = hd.biCompression == BI_BITFIELDS;
  // Masks left at zero get the 5-6-5 layout here, before read_dib_format reads them from info.
  if (hd.biBitCount == 16 && bitfields && !reinterpret_cast<DWORD*>(info->bmiColors)[0]) {
    DWORD* m = reinterpret_cast<DWORD*>(info->bmiColors);
    m[0] = 0xF800, m[1] = 0x07E0, m[2] = 0x001F;
  }
  if (hd.biBitCount == 32 && bitfields && !reinterpret_cast<DWORD*>(info->bmiColors)[0]) {
    DWORD* m = reinterpret_cast<DWORD*>(info->bmiColors);
    m[0] = 0xFF0000, m[1] = 0x00FF00, m[2] = 0x0000FF;
  }
  if (hd.biBitCount <= 8) {
    // The table of a DIB section of the same depth, else the standard one.
    std::vector<RGBQUAD> t = b->dib_section && b->bpp == hd.biBitCount ? b->colours : standard_colours(hd.biBitCount);
    if (b->mono() && hd.biBitCount == 1) t = standard_colours(1);
    hd.biClrUsed = 0;
    // The caller's info must have room for the table behind the header, up to 256 entries at 8
    // bits.
    std::memcpy(info->bmiColors, t.data(), t.size() * sizeof(RGBQUAD));
  }
  dib_format f;
  if (hd.biWidth == 0) hd.biWidth = b->width;
  if (hd.biHeight == 0) hd.biHeight = b->height;
  if (!read_dib_format(info, true, f)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  hd.biSizeImage = DWORD(f.image_size());
  // Without a buffer the call just completes the header and colour table, and returns the bitmap's
  // height.
  if (!bits) return b->height;
  if (start >= UINT(f.height)) return 0;
  if (lines > UINT(f.height) - start) lines = UINT(f.height) - start;
  if (b->dib_section) dib_to_surface(*b);
  if (!bitmap_pixels(*b)) return 0;
  cairo_surface_flush(b->surface);
  uint8_t* out = static_cast<uint8_t*>(bits);
  std::vector<uint32_t> row(size_t(f.width), black_pixel);
  for (UINT i = 0; i < lines; ++i) {
    const int scan = int(start + i);
    const int y = f.top_down ? scan : f.height - 1 - scan;
    // Reset for each line, so that parts outside the bitmap come out black and not as the previous
    // row's pixels.
    std::fill(row.begin(), row.end(), black_pixel);
    if (y < b->height) {
      const uint32_t* in = pixel_row(*b, y);
      for (int x = 0; x < std::min(f.width, b->width); ++x) row[size_t(x)] = in[x];
    }
    encode_row(f, row.data(), out + size_t(i) * f.stride);
  }
  return int(lines);
}

HBITMAP CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT usage) {
  if (!header) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return HBITMAP{};
  }
  // A negative height marks a top-down DIB; the bitmap takes its absolute value.
  const int w = header->biWidth, ht = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // Compatible with the context: a fresh memory context makes it monochrome.
  HBITMAP hb = publish(make_bitmap(w, ht, compatible_is_mono(h) ? 1 : 32));
  if (!hb) return hb;
  if ((init & CBM_INIT) && bits) {
    dib_format f;
    if (!read_dib_format(info, true, f) || SetDIBits(h, hb, 0, UINT(f.height), bits, info, usage) == 0) {
      // The new bitmap is deleted so that a failed fill leaks nothing, and the error is set
      // afterwards so that the deletion cannot change it.
      DeleteObject(hb);
      SetLastError(ERROR_INVALID_PARAMETER);
      return HBITMAP{};
    }
  }
  return hb;
}

UINT GetDIBColorTable(HDC h, UINT start, UINT count, RGBQUAD* colours) {
  dc* d = get_dc(h);
  // The table comes from the bitmap selected into a memory context; for other contexts the result
  // is 0.
  bitmap* b = d && d->memory ? get<bitmap>(d->bitmap) : nullptr;
  if (!b || !b->dib_section || b->colours.empty() || !colours) return 0;
  if (start >= b->colours.size()) return 0;
  // start is below the table size here, so the rest is at least 1: start 250 of 256 with count 20
  // copies 6.
  const UINT n = std::min<UINT>(count, UINT(b->colours.size()) - start);
  std::memcpy(colours, b->colours.data() + start, n * sizeof(RGBQUAD));
  return n;
}
