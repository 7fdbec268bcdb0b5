// Creating, selecting, querying and deleting drawing objects.
#include <cstdlib>
#include <cstring>

#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/hatch.h"
#include "platform/gdi/pixels.h"
#include "platform/gdi/stock.h"
#include "platform/win32/error.h"

using namespace gdi;

namespace {

template <class H>
H fail_handle(DWORD error) {
  SetLastError(error);
  return H{};
}

// Hands the object to the table, which owns it from here on. When the table is full, insert
// destroys the object and the caller gets a null handle with the error set.
template <class H, class T>
H publish(std::unique_ptr<T> obj) {
  const uint32_t id = insert(std::move(obj));
  if (!id) return fail_handle<H>(ERROR_NOT_ENOUGH_MEMORY);
  return make_handle<H>(id);
}

}  // namespace

HPEN CreatePen(int style, int width, COLORREF colour) {
  auto p = std::make_unique<pen>();
  UINT s = UINT(style) & PS_STYLE_MASK;
  // Style values past PS_INSIDEFRAME come from stored records: draw solid.
  if (s > PS_INSIDEFRAME) s = PS_SOLID;
  p->style = s;
  // A negative width counts by its magnitude: -3 is stored as 3.
  p->width = width < 0 ? -width : width;
  p->colour = colour & 0xFFFFFF;
  return publish<HPEN>(std::move(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp) {
  if (!lp) return fail_handle<HPEN>(ERROR_INVALID_PARAMETER);
  return CreatePen(int(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto b = std::make_unique<brush>();
  b->style = BS_SOLID;
  b->colour = colour & 0xFFFFFF;
  return publish<HBRUSH>(std::move(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return fail_handle<HBRUSH>(ERROR_INVALID_PARAMETER);
  auto b = std::make_unique<brush>();
  b->style = BS_HATCHED;
  b->colour = colour & 0xFFFFFF;
  b->hatch = hatch;
  b->pattern_width = b->pattern_height = 8;
  b->pattern.resize(64);
  // Stored row by row, 1 where the hatch draws: the bit at x = 3, y = 2 is entry 2 * 8 + 3 = 19.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) b->pattern[size_t(y * 8 + x)] = hatch_bit(hatch, x, y) ? 1 : 0;
  return publish<HBRUSH>(std::move(b));
}

// The brush takes a copy of the pixels, so later drawing into the bitmap, or deleting it, does not
// change the brush.
HBRUSH CreatePatternBrush(HBITMAP hbm) {
  bitmap* bm = get<bitmap>(handle_id(hbm));
  // bitmap_pixels also makes the surface of a lazy bitmap, which is why bm->surface can be used
  // directly below.
  if (!bm || !bitmap_pixels(*bm)) return fail_handle<HBRUSH>(ERROR_INVALID_HANDLE);
  // A DIB section's own bits may be newer than its surface, so they are loaded before the surface
  // is read.
  if (bm->dib_section) dib_to_surface(*bm);
  auto b = std::make_unique<brush>();
  b->style = BS_PATTERN;
  b->pattern_mono = bm->mono();
  b->pattern_width = bm->width;
  b->pattern_height = bm->height;
  b->pattern.resize(size_t(bm->width) * size_t(bm->height));
  // Pending cairo drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(bm->surface);
  const uint8_t* data = cairo_image_surface_get_data(bm->surface);
  const int stride = cairo_image_surface_get_stride(bm->surface);
  for (int y = 0; y < bm->height; ++y)
    for (int x = 0; x < bm->width; ++x) {
      // The stride is in bytes, so the row is found on the byte pointer before the cast. The mask
      // drops alpha; without it black would be nonzero and count as a 1 bit in a mono pattern.
      const uint32_t px = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride))[x] & 0xFFFFFF;
      b->pattern[size_t(y) * size_t(bm->width) + size_t(x)] = b->pattern_mono ? (px ? 1 : 0) : px;
    }
  return publish<HBRUSH>(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return fail_handle<HBRUSH>(ERROR_INVALID_PARAMETER);
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    // No new object here: the caller gets the shared stock brush.
    case BS_NULL: return make_handle<HBRUSH>(stock_object(NULL_BRUSH));
    // For this style lbHatch carries the bitmap's handle, not a hatch number.
    case BS_PATTERN: return CreatePatternBrush(make_handle<HBITMAP>(uint32_t(lb->lbHatch)));
    default: return fail_handle<HBRUSH>(ERROR_INVALID_PARAMETER);
  }
}

HGDIOBJ GetStockObject(int index) { return make_handle<HGDIOBJ>(stock_object(index)); }

DWORD GetObjectType(HGDIOBJ h) {
  object* o = lookup(handle_id(h));
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (o->kind) {
    case kind::pen: return OBJ_PEN;
    case kind::brush: return OBJ_BRUSH;
    case kind::font: return OBJ_FONT;
    case kind::bitmap: return OBJ_BITMAP;
    case kind::region: return OBJ_REGION;
    case kind::palette: return OBJ_PAL;
    case kind::dc: return static_cast<dc*>(o)->memory ? OBJ_MEMDC : OBJ_DC;
    case kind::icon: break;  // icons are not drawing objects
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return 0;
}

namespace {

// Puts a bitmap into a memory context and returns the one it replaces, or null when refused. The
// `selected` and `selected_in` marks tie a non-stock bitmap to one context at a time, and
// DeleteObject relies on `selected` to keep it alive while it is in use.
HGDIOBJ select_bitmap(dc& d, uint32_t dc_id, uint32_t id, bitmap& bm) {
  if (!d.memory) return HGDIOBJ{};
  // Must come before the next test, since a bitmap already in this context has selected_in set and
  // would be refused.
  if (d.bitmap == id) return make_handle<HGDIOBJ>(id);
  if (!bm.stock && bm.selected_in) return HGDIOBJ{};  // in another context
  const uint32_t old = d.bitmap;
  // Releasing the old bitmap lets it be deleted or selected elsewhere. Stock bitmaps are not
  // marked below, so many contexts can hold one at once.
  if (bitmap* ob = get<bitmap>(old)) {
    ob->selected = 0;
    ob->selected_in = 0;
  }
  d.bitmap = id;
  if (!bm.stock) {
    bm.selected = 1;
    bm.selected_in = dc_id;
  }
  d.set_surface(bm.surface);
  // Origin and clip start over with the new bitmap, because the old clip described a surface of
  // another size.
  d.origin = POINT{0, 0};
  d.surface_clip = RECT{0, 0, bm.width, bm.height};
  return make_handle<HGDIOBJ>(old);
}

}  // namespace

int SelectClipRgn(HDC dc, HRGN region);

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  dc* d = get_dc(h);
  object* o = lookup(handle_id(obj));
  if (!d || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return HGDIOBJ{};
  }
  switch (o->kind) {
    case kind::bitmap:
      return select_bitmap(*d, handle_id(h), handle_id(obj), *static_cast<bitmap*>(o));
    case kind::region:
      // For a region the result is the number SelectClipRgn returns, wrapped as a handle; it does
      // not name a previous object.
      return make_handle<HGDIOBJ>(uint32_t(SelectClipRgn(h, make_handle<HRGN>(handle_id(obj)))));
    case kind::pen:
    case kind::brush:
    case kind::font:
      return make_handle<HGDIOBJ>(select_into(d->st, handle_id(obj)));
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return HGDIOBJ{};
  }
}

BOOL DeleteObject(HGDIOBJ h) {
  object* o = lookup(handle_id(h));
  // Contexts and icons share the handle table but cannot be deleted through this call.
  if (!o || o->kind == kind::dc || o->kind == kind::icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Refused without setting an error code: a stock object stays, and a selected one has to be
  // selected out first.
  if (o->stock || o->selected > 0) return FALSE;
  return erase(handle_id(h)) ? TRUE : FALSE;
}

int GetObjectW(HGDIOBJ h, int size, LPVOID out) {
  object* o = lookup(handle_id(h));
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // With a null `out` the result is the size needed, whatever `size` says. A buffer that is too
  // small gets nothing, not a partial copy.
  auto give = [&](const void* src, int n) {
    if (!out) return n;
    if (size < n) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::memcpy(out, src, size_t(n));
    return n;
  };
  switch (o->kind) {
    case kind::pen: {
      const pen& p = *static_cast<pen*>(o);
      LOGPEN lp{p.style, POINT{p.width, 0}, p.colour};
      return give(&lp, sizeof lp);
    }
    case kind::brush: {
      const brush& b = *static_cast<brush*>(o);
      // lbHatch is filled for hatched brushes only; a pattern brush reports 0 because it keeps no
      // bitmap handle.
      LOGBRUSH lb{b.style, b.colour, ULONG_PTR(b.style == BS_HATCHED ? b.hatch : 0)};
      return give(&lb, sizeof lb);
    }
    case kind::font:
      return give(&static_cast<font*>(o)->log, sizeof(LOGFONTW));
    case kind::bitmap: {
      bitmap& b = *static_cast<bitmap*>(o);
      BITMAP bm{};
      bm.bmWidth = b.width;
      bm.bmHeight = b.height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = WORD(b.bpp);
      // Rows of a DIB section are padded to 4 bytes, those of other bitmaps to 2. At 1 bit and 33
      // pixels wide that is (64 / 32) * 4 = 8 bytes against (48 / 16) * 2 = 6.
      bm.bmWidthBytes = b.dib_section ? LONG(((b.width * b.bpp + 31) / 32) * 4) : LONG(((b.width * b.bpp + 15) / 16) * 2);
      // Points into the bitmap's own storage, so it is valid only as long as the bitmap lives.
      bm.bmBits = b.dib_section ? b.bits.data() : nullptr;
      return give(&bm, sizeof bm);
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
  dc* d = get_dc(h);
  if (!d) return HGDIOBJ{};
  switch (type) {
    case OBJ_PEN: return make_handle<HGDIOBJ>(d->st.pen);
    case OBJ_BRUSH: return make_handle<HGDIOBJ>(d->st.brush);
    case OBJ_FONT: return make_handle<HGDIOBJ>(d->st.font);
    case OBJ_BITMAP: return make_handle<HGDIOBJ>(d->bitmap);
    // The stock palette is the answer for whichever context is asked.
    case OBJ_PAL: return make_handle<HGDIOBJ>(stock_object(DEFAULT_PALETTE));
    default: return HGDIOBJ{};
  }
}

COLORREF GetNearestColor(HDC h, COLORREF colour) {
  dc* d = get_dc(h);
  if (!d) return CLR_INVALID;
  // On a monochrome context the colour goes through pixel form to black or white and back;
  // elsewhere only the top byte is dropped.
  if (d->mono()) return to_colorref(mono_pixel(to_pixel(colour)));
  return colour & 0xFFFFFF;
}
