// The recorder's side of the drawing calls: attribute changes first, then
// the call, in device pixels.
#include "platform/gdi/recording.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace metafile;

namespace gdi {

namespace {

// Only a repeat of the latest note is dropped; the same text can return after a different one.
void note(recorder& r, const std::string& text) {
  auto& notes = r.list->notes;
  if (notes.empty() || notes.back() != text) notes.push_back(text);
}

bool same_object(const dl_record& a, const dl_record& b) {
  if (a.op != b.op || a.value != b.value || a.width != b.width || a.hatch != b.hatch || a.colour != b.colour)
    return false;
  // Pens and brushes are settled by the fields above; only fonts need their LOGFONTW compared.
  if (a.op != dl_op::font) return true;
  const LOGFONTW &x = a.font, &y = b.font;
  return x.lfHeight == y.lfHeight && x.lfWidth == y.lfWidth && x.lfEscapement == y.lfEscapement &&
         x.lfWeight == y.lfWeight && x.lfItalic == y.lfItalic && x.lfUnderline == y.lfUnderline &&
         x.lfStrikeOut == y.lfStrikeOut && std::equal(std::begin(x.lfFaceName), std::end(x.lfFaceName), y.lfFaceName);
}

// `last` is the object most recently written to the list, so drawing repeatedly with one pen
// records it once. It is copied before `rec` is moved away.
void put_object(recorder& r, std::optional<dl_record>& last, dl_record rec) {
  if (last && same_object(*last, rec)) return;
  last = rec;
  r.list->records.push_back(std::move(rec));
}

// An empty `last` means nothing has been written yet, so the first value goes out even if it is a
// default. Colours travel in the record's colour field, other values in its value field.
template <class T>
void put_value(recorder& r, std::optional<T>& last, dl_op op, T value) {
  if (last && *last == value) return;
  last = value;
  dl_record rec;
  rec.op = op;
  if (op == dl_op::text_colour || op == dl_op::bk_colour)
    rec.colour = COLORREF(value);
  else
    rec.value = int(value);
  r.list->records.push_back(std::move(rec));
}

dl_record brush_record(uint32_t id) {
  dl_record rec;
  rec.op = dl_op::brush;
  if (const brush* b = get<brush>(id)) {
    rec.value = int(b->style);
    rec.colour = b->colour;
    rec.hatch = b->hatch;
    // A pattern is kept as its first pixel's colour.
    if (b->style == BS_PATTERN) {
      rec.value = int(BS_SOLID);
      if (!b->pattern.empty()) {
        const uint32_t p = b->pattern.front();
        rec.colour = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      }
    }
  } else {
    // An id with no brush behind it is recorded as a null brush, so nothing is filled.
    rec.value = int(BS_NULL);
  }
  return rec;
}

// Writes the attributes a drawing call uses that changed since the last
// record.
void sync(dc& d, bool uses_pen, bool uses_brush, bool uses_font) {
  // Runs before the drawing record is appended, so whoever reads the list in order meets the
  // attributes first. The recorder's fields hold what was last written, not what the context last
  // had.
  recorder& r = *d.rec;
  const dc_state& st = d.st;
  if (uses_pen) {
    dl_record rec;
    rec.op = dl_op::pen;
    if (const pen* p = get<pen>(st.pen)) {
      rec.value = int(p->style);
      // Width 0 means a one-pixel pen at any scale, so it is kept as 0 and not mapped.
      rec.width = p->width == 0 ? 0 : width_to_device(st, p->width);
      rec.colour = p->colour;
    } else {
      rec.value = PS_NULL;
    }
    put_object(r, r.pen, std::move(rec));
  }
  if (uses_brush) put_object(r, r.brush, brush_record(st.brush));
  if (uses_font) {
    dl_record rec;
    rec.op = dl_op::font;
    if (const font* f = get<font>(st.font)) rec.font = f->log;
    rec.font.lfHeight = height_to_device(st, rec.font.lfHeight);
    // Width 0 asks for the font's natural width and must stay 0.
    if (rec.font.lfWidth) rec.font.lfWidth = width_to_device(st, rec.font.lfWidth);
    put_object(r, r.font, std::move(rec));
    put_value(r, r.text, dl_op::text_colour, st.text);
    // The text record carries its own reference point, so the flag for using the current position
    // is left out and a change in it alone writes nothing.
    put_value(r, r.align, dl_op::text_align, UINT(st.text_align & ~TA_UPDATECP));
  }
  put_value(r, r.bk, dl_op::bk_colour, st.bk);
  put_value(r, r.bk_mode, dl_op::bk_mode, st.bk_mode);
  // A local copy: the context keeps its own mode, while the replaced one is compared and recorded
  // below. A printer context set to R2_XORPEN thus records R2_COPYPEN and a note.
  int rop2 = st.rop2;
  if (r.device.printer && rop2 != R2_COPYPEN) {
    note(r, "raster operation " + std::to_string(rop2) + " drawn as copy");
    rop2 = R2_COPYPEN;
  }
  put_value(r, r.rop2, dl_op::rop2, rop2);
  put_value(r, r.fill_mode, dl_op::fill_mode, st.fill_mode);
  const bool on = st.clip.has_value();
  const RECT box = on ? st.clip->box() : RECT{0, 0, 0, 0};
  // A clip that is not one rectangle keeps its rectangles.
  std::vector<RECT> rects;
  if (on) {
    int n = 0;
    const pixman_box32_t* b = st.clip->rects(n);
    // A clip of one rectangle is fully told by its box, so the list stays empty.
    if (n > 1)
      for (int i = 0; i < n; ++i) rects.push_back(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
  }
  auto same_rects = [&] {
    if (rects.size() != r.clip_rects.size()) return false;
    for (size_t i = 0; i < rects.size(); ++i)
      if (rects[i].left != r.clip_rects[i].left || rects[i].top != r.clip_rects[i].top ||
          rects[i].right != r.clip_rects[i].right || rects[i].bottom != r.clip_rects[i].bottom)
        return false;
    return true;
  };
  // The first call writes the clip even when there is none. Later, two clips with equal boxes
  // still differ if their rectangles do, such as an L shape and its full box.
  if (!r.clip_known || on != r.clip_on ||
      (on && (box.left != r.clip.left || box.top != r.clip.top || box.right != r.clip.right ||
              box.bottom != r.clip.bottom || !same_rects()))) {
    r.clip_known = true;
    r.clip_on = on;
    r.clip = box;
    // Kept as a copy, since the same vector is moved into the record below.
    r.clip_rects = rects;
    dl_record rec;
    rec.op = dl_op::clip;
    rec.has_rect = on;
    rec.rect = box;
    rec.rects = std::move(rects);
    r.list->records.push_back(std::move(rec));
  }
}

// Mirrored rectangles come out ordered, so {10, 0, 2, 5} grows the list's bounds as {2, 0, 10, 5}.
RECT normal(const RECT& rc) {
  return RECT{std::min(rc.left, rc.right), std::min(rc.top, rc.bottom), std::max(rc.left, rc.right),
              std::max(rc.top, rc.bottom)};
}

// Callers run sync() first; this adds the drawing record itself and widens the list's bounds by
// `covered`.
void push(dc& d, dl_record rec, const RECT& covered) {
  d.rec->list->grow(normal(covered));
  d.rec->list->records.push_back(std::move(rec));
}

RECT bounds_of(const std::vector<POINT>& pts) {
  // Needs at least one point, which the callers check. Right and bottom are exclusive, hence the
  // 1: points (2, 3) and (5, 3) give {2, 3, 6, 4}.
  RECT b{pts.front().x, pts.front().y, pts.front().x + 1, pts.front().y + 1};
  for (const POINT& p : pts) {
    b.left = std::min(b.left, p.x);
    b.top = std::min(b.top, p.y);
    b.right = std::max(b.right, p.x + 1);
    b.bottom = std::max(b.bottom, p.y + 1);
  }
  return b;
}

}  // namespace

void record_line(dc& d, POINT a, POINT b) { record_points(d, dl_op::line, {a, b}); }

void record_points(dc& d, dl_op op, const std::vector<POINT>& pts) {
  if (pts.empty()) return;
  // Only a polygon among the point shapes has an inside, so the others do not cause a brush
  // record.
  sync(d, true, op == dl_op::polygon, false);
  dl_record rec;
  rec.op = op;
  rec.points = pts;
  push(d, std::move(rec), bounds_of(pts));
}

void record_rings(dc& d, const std::vector<POINT>& pts, const std::vector<int>& counts) {
  if (pts.empty()) return;
  sync(d, true, true, false);
  dl_record rec;
  rec.op = dl_op::poly_polygon;
  rec.points = pts;
  // The points of all rings lie in one list; `counts` tells where each ring ends.
  rec.counts = counts;
  push(d, std::move(rec), bounds_of(pts));
}

void record_shape(dc& d, dl_op op, const RECT& box, int corner_w, int corner_h) {
  sync(d, true, true, false);
  dl_record rec;
  rec.op = op;
  rec.rect = box;
  // The corner size has no fields of its own: its width travels in `value` and its height in
  // `width`, and a reader of the list must take them from there.
  rec.value = corner_w;
  rec.width = corner_h;
  push(d, std::move(rec), box);
}

void record_text(dc& d, POINT ref, UINT options, const RECT* box, const char16_t* text, UINT count, const int* dx,
                 const RECT& covered) {
  sync(d, false, false, true);
  dl_record rec;
  rec.op = dl_op::text;
  rec.points = {ref};
  rec.value = int(options);
  if (box) {
    rec.has_rect = true;
    rec.rect = *box;
  }
  if (text) rec.text.assign(text, count);
  if (dx && count) {
    // Advances in device pixels, from the cumulative logical positions so
    // rounding does not add up.
    rec.dx.resize(count);
    long long at = 0;
    // Starts from where logical 0 maps to, so an offset in the mapping cancels out in the
    // differences. At three units a pixel, three advances of 1 add up to 1 pixel, though each
    // alone would round to 0.
    int prev = to_device(d.st, 0, 0).x;
    for (UINT i = 0; i < count; ++i) {
      at += dx[i];
      // The sum is kept in 64 bits and limited to 2^28 either way, so long texts with huge
      // advances still fit a LONG.
      const int next = to_device(d.st, LONG(std::clamp<long long>(at, -(1LL << 28), 1LL << 28)), 0).x;
      rec.dx[i] = next - prev;
      prev = next;
    }
  }
  // The box counts towards the bounds as well as the text, since it may be the larger of the two.
  if (box) d.rec->list->grow(normal(*box));
  push(d, std::move(rec), covered);
}

void record_brush_rect(dc& d, dl_op op, const RECT& box, uint32_t brush_id) {
  // The brush goes into the drawing record itself, so the current brush is not synced and the
  // recorder's idea of it stays true.
  sync(d, false, false, false);
  dl_record rec = brush_record(brush_id);
  rec.op = op;
  rec.rect = box;
  push(d, std::move(rec), box);
}

void record_region(dc& d, const region_value& area, uint32_t brush_id) {
  int n = 0;
  const pixman_box32_t* b = area.rects(n);
  for (int i = 0; i < n; ++i) {
    const RECT box{b[i].x1, b[i].y1, b[i].x2, b[i].y2};
    // Id 0 asks for inversion, passed on as DSTINVERT, which record_blit may replace for a
    // printer.
    if (brush_id)
      record_brush_rect(d, dl_op::fill_rect, box, brush_id);
    else
      record_blit(d, box, DSTINVERT, nullptr, 0, 0);
  }
}

void record_pixel(dc& d, POINT p, COLORREF colour) {
  sync(d, false, false, false);
  dl_record rec;
  rec.op = dl_op::pixel;
  rec.points = {p};
  rec.colour = colour;
  // A single point covers one pixel: (4, 7) gives {4, 7, 5, 8}.
  push(d, std::move(rec), RECT{p.x, p.y, p.x + 1, p.y + 1});
}

void record_blit(dc& d, const RECT& dest, DWORD rop, const uint32_t* pixels, int width, int height) {
  recorder& r = *d.rec;
  const bool source = pixels != nullptr;
  if (r.device.printer) {
    // A printer list takes plain copies and fills only. SRCAND with a source is noted as 008800C6
    // and recorded as SRCCOPY; without a source the fallback is PATCOPY.
    const bool plain = source ? rop == SRCCOPY : (rop == PATCOPY || rop == BLACKNESS || rop == WHITENESS);
    if (!plain) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08X", unsigned(rop));
      note(r, std::string("raster operation ") + hex + " drawn as copy");
      rop = source ? SRCCOPY : PATCOPY;
    }
  }
  // Without source pixels the operation may use the current brush, so it must be recorded first.
  sync(d, false, !source, false);
  dl_record rec;
  rec.rect = dest;
  rec.rop = rop;
  if (source) {
    rec.op = dl_op::image;
    rec.image_width = width;
    rec.image_height = height;
    // The pixels are copied, so the caller may free them afterwards; they must be packed rows of
    // `width` with no padding.
    rec.pixels.assign(pixels, pixels + size_t(width) * size_t(height));
  } else {
    rec.op = dl_op::pat_blt;
  }
  push(d, std::move(rec), dest);
}

}  // namespace gdi
