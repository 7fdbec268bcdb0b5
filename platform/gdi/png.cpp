/*
 * Encodes Cairo image surfaces as PNG in memory and then writes the bytes to a path in one go. The
 * public overloads find the surface behind a bitmap or context, first refreshing it from a DIB
 * section's bits, and end in save_area. That copies the wanted area with opaque alpha, lets Cairo
 * encode the copy into a byte vector, and calls write_file only when encoding succeeded, so an
 * encoding failure leaves the target path untouched.
 */
#include "platform/gdi/png.h"

#include <string_view>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/files/file_io.h"
#include "platform/files/replace_target.h"

namespace {

// Cairo calls this repeatedly with pieces of the PNG; `closure` is the byte vector save_area
// passed, and the pieces are joined in order.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<unsigned char>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

bool write_file(const std::vector<unsigned char>& bytes, const std::string& path) {
  // A device or FIFO the user named is written into, never replaced; no
  // temporary is made beside it.
  switch (plat_replace_kind(path)) {
    // Writing in place is for targets that a rename would replace with a plain file.
    case replace_kind::in_place: return plat_write_in_place(path, bytes.data(), bytes.size());
    case replace_kind::refused: return false;
    case replace_kind::rename: break;
  }
  // A temporary of this process's own (another process saving the same
  // picture has its own), every write checked, the close too.
  return plat_write_file_replacing(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Copies an area of a surface into a new surface with alpha forced opaque.
cairo_surface_t* opaque_copy(cairo_surface_t* s, RECT area) {
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  // The area is cut to the surface: left -10 and right 50 become 0 and 50, a copy 50 pixels wide.
  // An area wholly outside gives null, which save_area reports as failure.
  area.left = std::max<LONG>(area.left, 0);
  area.top = std::max<LONG>(area.top, 0);
  area.right = std::min<LONG>(area.right, w);
  area.bottom = std::min<LONG>(area.bottom, h);
  if (area.right <= area.left || area.bottom <= area.top) return nullptr;
  // Pending Cairo drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(s);
  cairo_surface_t* out =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.right - area.left, area.bottom - area.top);
  // Cairo returns an error surface rather than null, so the status is tested, and the error
  // surface is released too.
  if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out);
    return nullptr;
  }
  // Strides are in bytes and may differ between the two surfaces, so each row is addressed with
  // its own.
  const int ss = cairo_image_surface_get_stride(s), os = cairo_image_surface_get_stride(out);
  const uint8_t* in = cairo_image_surface_get_data(s);
  uint8_t* o = cairo_image_surface_get_data(out);
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t* r = reinterpret_cast<const uint32_t*>(in + size_t(y) * size_t(ss));
    uint32_t* q = reinterpret_cast<uint32_t*>(o + size_t(y - area.top) * size_t(os));
    for (int x = area.left; x < area.right; ++x) q[x - area.left] = r[x] | 0xFF000000;
  }
  // Cairo must be told of pixels written behind its back before it encodes them.
  cairo_surface_mark_dirty(out);
  return out;
}

bool save_area(cairo_surface_t* s, RECT area, const std::string& path) {
  if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  cairo_surface_t* copy = opaque_copy(s, area);
  if (!copy) return false;
  std::vector<unsigned char> bytes;
  const bool ok = cairo_surface_write_to_png_stream(copy, append, &bytes) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(copy);
  return ok && write_file(bytes, path);
}

}  // namespace

bool save_png(cairo_surface_t* surface, const std::string& path) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
  return save_area(surface, RECT{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)},
                   path);
}

bool save_png(HBITMAP bitmap, const std::string& path) {
  gdi::bitmap* b = gdi::get<gdi::bitmap>(handle_id(bitmap));
  if (!b || !gdi::bitmap_pixels(*b)) return false;
  // A program can write a DIB section's bits directly, so they are copied to the surface before it
  // is saved.
  if (b->dib_section) gdi::dib_to_surface(*b);
  return save_png(b->surface, path);
}

bool save_png(HDC dc, const std::string& path) {
  gdi::dc* d = gdi::get_dc(dc);
  if (!d) return false;
  // Only a memory context has a selected bitmap whose bits may be newer than the surface.
  if (d->memory)
    if (gdi::bitmap* b = gdi::get<gdi::bitmap>(d->bitmap); b && b->dib_section) gdi::dib_to_surface(*b);
  return save_area(d->pixels(), d->surface_clip, path);
}
