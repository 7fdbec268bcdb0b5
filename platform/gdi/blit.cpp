// BitBlt, StretchBlt, PatBlt and StretchDIBits: every ROP3 evaluated on the
// pixels from its truth table. Stretching picks the nearest source pixel
// (the same in every stretch mode, so results never depend on the mode).
#include <cstring>

#include "platform/gdi/dib.h"
#include "platform/gdi/pixels.h"
#include "platform/gdi/raster.h"
#include "platform/gdi/recording.h"
#include "platform/gdi/rop.h"

using namespace gdi;

namespace {

// The room of the thread's last source, taken by the next: a window's
// paints blit every time, and fresh room cleared for each cost more than
// the copy itself.
thread_local std::vector<uint32_t> spare_room;

// Source pixels copied out before any destination pixel is written, so a
// blit within one surface (scrolling) reads the old pixels.
struct source {
  source() { px.swap(spare_room); }
  ~source() {
    if (px.capacity() > spare_room.capacity()) px.swap(spare_room);
  }
  source(const source&) = delete;
  source& operator=(const source&) = delete;
  std::vector<uint32_t> px;  // rows of the area's width; room past them unused
  RECT area{0, 0, 0, 0};  // source pixels held, in the source's device units
  bool mono = false;
  COLORREF bk = 0;        // the source context's background colour
  bool get(int x, int y, uint32_t& out) const {
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom) return false;
    out = px[size_t(y - area.top) * size_t(area.right - area.left) + size_t(x - area.left)];
    return true;
  }
};

// Copies the device rectangle `r` of a context's surface (cut to it).
bool read_source(dc& s, const RECT& r, source& out) {
  target t(s);
  if (!t.ok()) return false;
  const RECT area{std::max<LONG>(r.left, -s.origin.x), std::max<LONG>(r.top, -s.origin.y),
                  std::min<LONG>(r.right, t.width() - s.origin.x), std::min<LONG>(r.bottom, t.height() - s.origin.y)};
  out.area = area.right > area.left && area.bottom > area.top ? area : RECT{0, 0, 0, 0};
  const size_t count = size_t(out.area.right - out.area.left) * size_t(out.area.bottom - out.area.top);
  if (out.px.size() < count) out.px.resize(count);
  for (int y = out.area.top; y < out.area.bottom; ++y)
    std::memcpy(&out.px[size_t(y - out.area.top) * size_t(out.area.right - out.area.left)],
                t.peek(y + s.origin.y) + out.area.left + s.origin.x, size_t(out.area.right - out.area.left) * 4);
  out.mono = s.mono();
  out.bk = s.st.bk;
  return true;
}

// dest: device rectangle with signed width/height (negative mirrors);
// src: source rectangle (device units of the source) likewise.
void blit(dc& d, int dx, int dy, int dw, int dh, const source* src, int sx, int sy, int sw, int sh, DWORD rop) {
  const uint8_t index = rop3_index(rop);
  target t(d);
  if (!t.ok() || dw == 0 || dh == 0) return;
  const bool use_src = src && rop3_uses_source(index);
  if (use_src && (sw == 0 || sh == 0)) return;
  const paint pat = rop3_uses_pattern(index) ? t.brush_paint(d.st.brush) : paint{};
  const RECT dr{std::min(dx, dx + dw), std::min(dy, dy + dh), std::max(dx, dx + dw), std::max(dy, dy + dh)};
  const int adw = dr.right - dr.left, adh = dr.bottom - dr.top;
  // Mirroring: the destination and source widths differ in sign.
  const bool flip_x = (dw < 0) != (sw < 0), flip_y = (dh < 0) != (sh < 0);
  const int asw = std::abs(sw), ash = std::abs(sh);
  const int sx0 = std::min(sx, sx + sw), sy0 = std::min(sy, sy + sh);
  const uint32_t text = to_pixel(d.st.text), bk = to_pixel(d.st.bk);
  region_value area(RECT{dr.left + d.origin.x, dr.top + d.origin.y, dr.right + d.origin.x, dr.bottom + d.origin.y});
  pixman_region32_intersect(area.get(), area.get(), const_cast<pixman_region32_t*>(t.clip().get()));
  int n = 0;
  const pixman_box32_t* boxes = area.rects(n);
  if (use_src && !rop3_uses_pattern(index) && asw == adw && ash == adh && !flip_x && !flip_y &&
      src->mono == t.mono()) {
    // A pattern-free ROP of the same size (an off-screen picture put on
    // screen, a picture's layers combined with a mask) goes row by row:
    // each pixel's source is found by a shift, not by the stretch's
    // division, the pixel whose source lies outside what was read is left,
    // and the common operations skip the truth table.
    const uint32_t p = t.mono() ? mono_pixel(0) : 0;
    const int shift_x = sx0 - dr.left - d.origin.x, shift_y = sy0 - dr.top - d.origin.y;
    const int stride = src->area.right - src->area.left;
    for (int i = 0; i < n; ++i) {
      const int x1 = std::max<int>(boxes[i].x1, src->area.left - shift_x);
      const int x2 = std::min<int>(boxes[i].x2, src->area.right - shift_x);
      for (int y = boxes[i].y1; x1 < x2 && y < boxes[i].y2; ++y) {
        const int syy = y + shift_y;
        if (syy < src->area.top || syy >= src->area.bottom) continue;
        const uint32_t* from = &src->px[size_t(syy - src->area.top) * size_t(stride) + size_t(x1 + shift_x - src->area.left)];
        uint32_t* row = t.row(y) + x1;
        const int count = x2 - x1;
        switch (index) {
          case SRCCOPY >> 16:
            for (int x = 0; x < count; ++x) row[x] = (from[x] & 0xFFFFFF) | 0xFF000000;
            break;
          case NOTSRCCOPY >> 16:
            for (int x = 0; x < count; ++x) row[x] = ~from[x] | 0xFF000000;
            break;
          case MERGEPAINT >> 16:
            for (int x = 0; x < count; ++x) row[x] = ~from[x] | row[x] | 0xFF000000;
            break;
          case SRCAND >> 16:
            for (int x = 0; x < count; ++x) row[x] = (from[x] & row[x]) | 0xFF000000;
            break;
          case SRCPAINT >> 16:
            for (int x = 0; x < count; ++x) row[x] = from[x] | row[x] | 0xFF000000;
            break;
          case SRCINVERT >> 16:
            for (int x = 0; x < count; ++x) row[x] = (from[x] ^ row[x]) | 0xFF000000;
            break;
          default:
            for (int x = 0; x < count; ++x) row[x] = apply_rop3(index, p, from[x], row[x]);
        }
      }
    }
    return;
  }
  for (int i = 0; i < n; ++i)
    for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
      const int v = y - d.origin.y - dr.top;
      int syy = 0;
      if (use_src) {
        const int k = int((int64_t(v) * 2 + 1) * ash / (int64_t(adh) * 2));
        syy = sy0 + (flip_y ? ash - 1 - k : k);
      }
      uint32_t* row = t.row(y);
      for (int x = boxes[i].x1; x < boxes[i].x2; ++x) {
        uint32_t s = 0, p = 0;
        if (use_src) {
          const int u = x - d.origin.x - dr.left;
          const int k = int((int64_t(u) * 2 + 1) * asw / (int64_t(adw) * 2));
          if (!src->get(sx0 + (flip_x ? asw - 1 - k : k), syy, s)) continue;
          if (src->mono && !t.mono()) s = (s & 0xFFFFFF) ? bk : text;
          else if (!src->mono && t.mono()) s = (s & 0xFFFFFF) == (to_pixel(src->bk) & 0xFFFFFF) ? white_pixel : black_pixel;
        }
        if (pat.what != paint::kind::none && !pat.at(x, y, p)) p = bk;
        if (t.mono()) p = mono_pixel(p);
        row[x] = apply_rop3(index, p, s, row[x]);
      }
    }
}

// A recording context keeps the source pixels the blit read (mirroring is
// not kept).
void record_source(dc& d, const RECT& dest, DWORD rop, const source& src, int sx, int sy, int sw, int sh) {
  const RECT want{std::min(sx, sx + sw), std::min(sy, sy + sh), std::max(sx, sx + sw), std::max(sy, sy + sh)};
  const RECT got{std::max(want.left, src.area.left), std::max(want.top, src.area.top),
                 std::min(want.right, src.area.right), std::min(want.bottom, src.area.bottom)};
  if (got.right <= got.left || got.bottom <= got.top) return;
  const int w = got.right - got.left, h = got.bottom - got.top;
  std::vector<uint32_t> px(size_t(w) * size_t(h));
  const int stride = src.area.right - src.area.left;
  for (int y = 0; y < h; ++y)
    std::memcpy(&px[size_t(y) * size_t(w)],
                &src.px[size_t(got.top - src.area.top + y) * size_t(stride) + size_t(got.left - src.area.left)],
                size_t(w) * 4);
  record_blit(d, dest, rop, px.data(), w, h);
}

}  // namespace

BOOL StretchBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh, DWORD rop) {
  dc* d = get_dc(hd);
  if (!d) return FALSE;
  const POINT a = to_device(d->st, x, y), b = to_device(d->st, x + w, y + h);
  if (!rop3_uses_source(rop3_index(rop))) {
    blit(*d, a.x, a.y, b.x - a.x, b.y - a.y, nullptr, 0, 0, 0, 0, rop);
    if (d->rec) record_blit(*d, RECT{a.x, a.y, b.x, b.y}, rop, nullptr, 0, 0);
    return TRUE;
  }
  dc* s = get_dc(hs);
  if (!s) return FALSE;
  const POINT c = to_device(s->st, sx, sy), e = to_device(s->st, sx + sw, sy + sh);
  source src;
  if (!read_source(*s, RECT{std::min(c.x, e.x), std::min(c.y, e.y), std::max(c.x, e.x), std::max(c.y, e.y)}, src))
    return FALSE;
  blit(*d, a.x, a.y, b.x - a.x, b.y - a.y, &src, c.x, c.y, e.x - c.x, e.y - c.y, rop);
  if (d->rec) record_source(*d, RECT{a.x, a.y, b.x, b.y}, rop, src, c.x, c.y, e.x - c.x, e.y - c.y);
  return TRUE;
}

BOOL BitBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, DWORD rop) {
  dc* d = get_dc(hd);
  if (!d) return FALSE;
  dc* s = get_dc(hs);
  if (s && rop3_uses_source(rop3_index(rop))) {
    // The source takes the destination's size in device units.
    const POINT a = to_device(d->st, x, y), b = to_device(d->st, x + w, y + h);
    const POINT c = to_device(s->st, sx, sy);
    const int dw = b.x - a.x, dh = b.y - a.y;
    const POINT e = to_logical(s->st, c.x + dw, c.y + dh);
    return StretchBlt(hd, x, y, w, h, hs, sx, sy, e.x - sx, e.y - sy, rop);
  }
  return StretchBlt(hd, x, y, w, h, hs, sx, sy, w, h, rop);
}

BOOL PatBlt(HDC h, int x, int y, int w, int ht, DWORD rop) {
  if (rop3_uses_source(rop3_index(rop))) return FALSE;
  return StretchBlt(h, x, y, w, ht, HDC{}, 0, 0, 0, 0, rop);
}

int StretchDIBits(HDC h, int x, int y, int w, int ht, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  dc* d = get_dc(h);
  dib_format f;
  if (!d || !bits || usage != DIB_RGB_COLORS || !read_dib_format(info, true, f)) return 0;
  source src;
  src.area = RECT{0, 0, f.width, f.height};
  src.px.resize(size_t(f.width) * size_t(f.height));
  const uint8_t* in = static_cast<const uint8_t*>(bits);
  for (int row = 0; row < f.height; ++row) decode_row(f, in + f.row_offset(row), &src.px[size_t(row) * size_t(f.width)]);
  // The source y of a bottom-up DIB counts from its bottom row.
  const int top = f.top_down ? sy : f.height - (sy + sh);
  const POINT a = to_device(d->st, x, y), b = to_device(d->st, x + w, y + ht);
  blit(*d, a.x, a.y, b.x - a.x, b.y - a.y, &src, sx, top, sw, sh, rop);
  if (d->rec) record_source(*d, RECT{a.x, a.y, b.x, b.y}, rop, src, sx, top, sw, sh);
  return sh;
}

BOOL PlgBlt(HDC hd, const POINT* pts, HDC hs, int sx, int sy, int w, int h, HBITMAP mask, int, int) {
  dc* d = get_dc(hd);
  dc* s = get_dc(hs);
  if (!d || !s || !pts || mask || w <= 0 || h <= 0) return FALSE;
  // pts: where the source's top-left, top-right and bottom-left corners go.
  const int ux = pts[1].x - pts[0].x, uy = pts[1].y - pts[0].y;
  const int vx = pts[2].x - pts[0].x, vy = pts[2].y - pts[0].y;
  const bool axis = (ux == 0) != (uy == 0) && (vx == 0) != (vy == 0) && (ux == 0) == (vy == 0);
  if (!axis) return FALSE;
  source src;
  const POINT a = to_device(s->st, sx, sy), b = to_device(s->st, sx + w, sy + h);
  if (!read_source(*s, RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, src))
    return FALSE;
  target t(*d);
  if (!t.ok()) return FALSE;
  const POINT o = to_device(d->st, pts[0].x, pts[0].y), p1 = to_device(d->st, pts[1].x, pts[1].y),
              p2 = to_device(d->st, pts[2].x, pts[2].y);
  const int du_x = p1.x - o.x, du_y = p1.y - o.y, dv_x = p2.x - o.x, dv_y = p2.y - o.y;
  const int sw = std::abs(b.x - a.x), sh = std::abs(b.y - a.y);
  const int len_u = std::abs(du_x) + std::abs(du_y), len_v = std::abs(dv_x) + std::abs(dv_y);
  if (!len_u || !len_v) return TRUE;
  // Each destination pixel of the turned rectangle takes its source pixel.
  for (int j = 0; j < len_v; ++j)
    for (int i = 0; i < len_u; ++i) {
      const int x = o.x + (du_x > 0 ? i : du_x < 0 ? -1 - i : 0) + (dv_x > 0 ? j : dv_x < 0 ? -1 - j : 0);
      const int y = o.y + (du_y > 0 ? i : du_y < 0 ? -1 - i : 0) + (dv_y > 0 ? j : dv_y < 0 ? -1 - j : 0);
      uint32_t px;
      if (!src.get(std::min(a.x, b.x) + i * sw / len_u, std::min(a.y, b.y) + j * sh / len_v, px)) continue;
      const int tx = x + d->origin.x, ty = y + d->origin.y;
      if (!t.visible(tx, ty)) continue;
      if (src.mono && !t.mono()) px = (px & 0xFFFFFF) ? to_pixel(d->st.bk) : to_pixel(d->st.text);
      t.put(tx, ty, px, R2_COPYPEN);
    }
  return TRUE;
}
