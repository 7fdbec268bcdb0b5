// Replaying display lists into contexts and writing them as old-style
// metafiles.
#include "platform/metafile/display_list.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/metafile/wmf_recorder.h"
#include "platform/win32/gdi_rings.h"

namespace metafile {

// Keeps the bounds of a recorded drawing and turns its records into output, either as GDI calls on
// a context or as the bytes of a 16-bit metafile. Both ways walk the records in order, because
// pens, brushes, fonts, colours and clips stay in force for what follows. play_display_list fits
// `frame` into a rectangle of the target and puts the context back at the end, while
// display_list_wmf also remembers the state in force, since a change of clip resets it. Growing
// skips empty rectangles and takes the first real one whole, so the starting bounds never join the
// union.
void display_list::grow(const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (!any) {
    bounds = r;
    any = true;
    return;
  }
  bounds.left = std::min(bounds.left, r.left);
  bounds.top = std::min(bounds.top, r.top);
  bounds.right = std::max(bounds.right, r.right);
  bounds.bottom = std::max(bounds.bottom, r.bottom);
}

namespace {

LOGBRUSH log_brush(const dl_record& r) {
  LOGBRUSH lb{};
  // `value` means something else for each kind of record; for brushes and fills it is the brush
  // style.
  lb.lbStyle = UINT(r.value);
  lb.lbColor = r.colour;
  lb.lbHatch = ULONG_PTR(r.hatch);
  return lb;
}

HBRUSH make_brush(const dl_record& r) {
  const LOGBRUSH lb = log_brush(r);
  return CreateBrushIndirect(&lb);
}

template <class H>
HGDIOBJ as_object(H h) {
  // Pens, brushes and fonts have different handle types; going through the id lets one slot type
  // hold them all.
  return make_handle<HGDIOBJ>(handle_id(h));
}

// The objects playback made, each deleted once it is replaced and at the end.
struct played_objects {
  HDC dc;
  HGDIOBJ pen{}, brush{}, font{};
  // The new object is selected before the old one is deleted, since GDI does not properly delete
  // an object still selected in a context. When creation failed, the earlier object stays selected
  // and owned.
  void put(HGDIOBJ& slot, HGDIOBJ made) {
    if (!made) return;
    SelectObject(dc, made);
    if (slot) DeleteObject(slot);
    slot = made;
  }
};

void play_image(HDC dc, const dl_record& r) {
  if (r.image_width <= 0 || r.image_height <= 0) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = r.image_width;
  // A negative height marks the rows as top-down, the order in which the record holds them; a
  // positive one would draw the image upside down.
  info.bmiHeader.biHeight = -r.image_height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  StretchDIBits(dc, r.rect.left, r.rect.top, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top, 0, 0,
                r.image_width, r.image_height, r.pixels.data(), &info, DIB_RGB_COLORS, r.rop);
}

}  // namespace

void play_display_list(HDC dc, const display_list& list, const RECT& frame, const RECT& into) {
  // Everything set below, from the mapping to the clip, is undone by restoring this level. If the
  // state cannot be saved, nothing is drawn.
  const int saved = SaveDC(dc);
  if (!saved) return;
  POINT corners[2] = {{into.left, into.top}, {into.right, into.bottom}};
  // `into` is given in the caller's mapping, so it has to become device units before the mapping
  // changes.
  LPtoDP(dc, corners, 2);
  // This mode scales each axis on its own. With a frame from 100 to 1100 and a target from device
  // 50 to 250, x = 600 lands at (600 - 100) * 200 / 1000 + 50 = 150.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, frame.left, frame.top, nullptr);
  // An extent of zero cannot be scaled by, so an empty frame counts as one unit; the viewport
  // below does the same.
  SetWindowExtEx(dc, std::max<LONG>(1, frame.right - frame.left), std::max<LONG>(1, frame.bottom - frame.top), nullptr);
  SetViewportOrgEx(dc, corners[0].x, corners[0].y, nullptr);
  SetViewportExtEx(dc, std::max<LONG>(1, corners[1].x - corners[0].x), std::max<LONG>(1, corners[1].y - corners[0].y),
                   nullptr);
  // GetClipRgn fills an existing region, so an empty one is made first. It returns 1 only when the
  // context has a clip; that copy is in device units and stays valid under the new mapping.
  HRGN base = CreateRectRgn(0, 0, 0, 0);
  const bool had_clip = GetClipRgn(dc, base) == 1;
  played_objects objs{dc};
  for (const dl_record& r : list.records) {
    switch (r.op) {
      case dl_op::pen: objs.put(objs.pen, as_object(CreatePen(r.value, r.width, r.colour))); break;
      case dl_op::brush: objs.put(objs.brush, as_object(make_brush(r))); break;
      case dl_op::font: objs.put(objs.font, as_object(CreateFontIndirectW(&r.font))); break;
      case dl_op::text_colour: SetTextColor(dc, r.colour); break;
      case dl_op::bk_colour: SetBkColor(dc, r.colour); break;
      case dl_op::bk_mode: SetBkMode(dc, r.value); break;
      case dl_op::rop2: SetROP2(dc, r.value); break;
      case dl_op::fill_mode: SetPolyFillMode(dc, r.value); break;
      case dl_op::text_align: SetTextAlign(dc, UINT(r.value)); break;
      case dl_op::clip:
        // Each clip record starts again from the caller's clip, or from none, so it replaces the
        // record before it but never reaches outside what the caller allowed.
        SelectClipRgn(dc, had_clip ? base : HRGN{});
        // A single rectangle may stay in logical units, because IntersectClipRect maps it itself.
        if (r.has_rect && r.rects.empty()) IntersectClipRect(dc, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom);
        if (r.has_rect && !r.rects.empty()) {
          // The region's rectangles mapped as the drawing is.
          HRGN area = CreateRectRgn(0, 0, 0, 0);
          // Regions are in device units, so both corners of each box are mapped first. The union
          // begins empty and gains one piece at a time.
          for (const RECT& box : r.rects) {
            POINT c[2] = {{box.left, box.top}, {box.right, box.bottom}};
            LPtoDP(dc, c, 2);
            HRGN piece = CreateRectRgn(c[0].x, c[0].y, c[1].x, c[1].y);
            CombineRgn(area, area, piece, RGN_OR);
            DeleteObject(piece);
          }
          // The context takes a copy of the region, so `area` is deleted right after.
          ExtSelectClipRgn(dc, area, RGN_AND);
          DeleteObject(area);
        }
        break;
      case dl_op::line:
        MoveToEx(dc, r.points[0].x, r.points[0].y, nullptr);
        LineTo(dc, r.points[1].x, r.points[1].y);
        break;
      case dl_op::polyline: Polyline(dc, r.points.data(), int(r.points.size())); break;
      case dl_op::polygon: Polygon(dc, r.points.data(), int(r.points.size())); break;
      case dl_op::poly_polygon:
        PolyPolygon(dc, r.points.data(), r.counts.data(), int(r.counts.size()));
        break;
      case dl_op::rectangle: Rectangle(dc, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom); break;
      case dl_op::round_rect:
        // Here `value` and `width` are the width and height of the corner ellipse.
        RoundRect(dc, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom, r.value, r.width);
        break;
      case dl_op::ellipse: Ellipse(dc, r.rect.left, r.rect.top, r.rect.right, r.rect.bottom); break;
      case dl_op::text:
        // Without recorded advances the null pointer leaves the spacing to the font.
        ExtTextOutW(dc, r.points[0].x, r.points[0].y, UINT(r.value), r.has_rect ? &r.rect : nullptr,
                    reinterpret_cast<LPCWSTR>(r.text.c_str()), UINT(r.text.size()), r.dx.empty() ? nullptr : r.dx.data());
        break;
      case dl_op::fill_rect:
      case dl_op::frame_rect: {
        // The fill's brush is handed to the call and not selected, so the brush in force stays as
        // it was for later shapes.
        HBRUSH b = make_brush(r);
        if (r.op == dl_op::fill_rect)
          FillRect(dc, &r.rect, b);
        else
          FrameRect(dc, &r.rect, b);
        DeleteObject(b);
        break;
      }
      case dl_op::pixel: SetPixel(dc, r.points[0].x, r.points[0].y, r.colour); break;
      case dl_op::pat_blt:
        PatBlt(dc, r.rect.left, r.rect.top, r.rect.right - r.rect.left, r.rect.bottom - r.rect.top, r.rop);
        break;
      case dl_op::image: play_image(dc, r); break;
    }
  }
  // Restoring comes first: it selects the caller's objects again, and only then can the played
  // ones be deleted.
  RestoreDC(dc, saved);
  for (HGDIOBJ o : {objs.pen, objs.brush, objs.font})
    if (o) DeleteObject(o);
  DeleteObject(base);
}

// ---- old-style metafiles ---------------------------------------------------

namespace {

// Metafile coordinates are signed 16-bit words. Clamping turns 40000 into 32767, where a plain cut
// would wrap it to -25536 on the other side of the picture.
int c16(long v) { return int(std::clamp<long>(v, -32768, 32767)); }

// The packed DIB (24 bits, bottom-up) of an image record.
std::string packed_dib(const dl_record& r) {
  const int w = r.image_width, h = r.image_height;
  // DIB rows end on a multiple of four bytes: a width of 5 needs 15 bytes and gets (15 + 3) & ~3 =
  // 16.
  const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
  // Zero-filled, so the padding at the end of each row needs no writing.
  std::string out(sizeof(BITMAPINFOHEADER) + stride * size_t(h), '\0');
  BITMAPINFOHEADER head{};
  head.biSize = sizeof(BITMAPINFOHEADER);
  head.biWidth = w;
  head.biHeight = h;
  head.biPlanes = 1;
  head.biBitCount = 24;
  head.biCompression = BI_RGB;
  head.biSizeImage = DWORD(stride * size_t(h));
  std::memcpy(out.data(), &head, sizeof head);
  for (int y = 0; y < h; ++y) {
    // The record's rows run from the top and the DIB's from the bottom: with three rows, y = 0 is
    // written to row 2.
    char* row = out.data() + sizeof head + stride * size_t(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const uint32_t p = r.pixels[size_t(y) * size_t(w) + size_t(x)];
      // A 24-bit DIB stores blue, green, red, which are the pixel's three low bytes in that order.
      // The top byte is dropped.
      row[x * 3] = char(p & 0xFF);
      row[x * 3 + 1] = char((p >> 8) & 0xFF);
      row[x * 3 + 2] = char((p >> 16) & 0xFF);
    }
  }
  return out;
}

// The writer's side: object slots and the attributes in force, so that a
// clip change (a saved state given back) can set them again.
struct wmf_state {
  wmf_recorder rec;
  // These are the recorder's object numbers; -1 means that no such object was recorded yet.
  int pen = -1, brush = -1, font = -1;
  // An empty value means the list never set that attribute, so nothing is written for it and the
  // player's default holds.
  std::optional<COLORREF> text, bk;
  std::optional<int> bk_mode, rop2, fill_mode, align;
  bool clipped = false;
  // Selecting comes before deleting here too, so that the file never deletes the object its player
  // has in use.
  void put(int& slot, int made) {
    rec.select_object(made);
    if (slot >= 0) rec.delete_object(slot);
    slot = made;
  }
  // A restored state brings back the objects and attributes of the moment it was saved. If pen 1
  // was selected then and pen 2 has since replaced it, the file would go on with the deleted pen 1
  // unless pen 2 is selected again.
  void reapply() {
    for (int o : {pen, brush, font})
      if (o >= 0) rec.select_object(o);
    if (text) rec.set_text_color(*text);
    if (bk) rec.set_bk_color(*bk);
    if (bk_mode) rec.set_bk_mode(*bk_mode);
    if (rop2) rec.set_rop2(*rop2);
    if (fill_mode) rec.set_poly_fill_mode(*fill_mode);
    if (align) rec.set_text_align(UINT(*align));
  }
};

std::vector<POINT> clamped(const std::vector<POINT>& pts) {
  std::vector<POINT> out(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) out[i] = POINT{c16(pts[i].x), c16(pts[i].y)};
  return out;
}

}  // namespace

std::string display_list_wmf(const display_list& list, const RECT& frame, bool placeable, int units_per_inch) {
  wmf_state s;
  wmf_recorder& rec = s.rec;
  // Only the window is written, not the viewport, so whoever plays the file chooses its size and
  // place.
  rec.set_map_mode(MM_ANISOTROPIC);
  rec.set_window_org(c16(frame.left), c16(frame.top));
  // The difference is clamped as well: a frame from -20000 to 20000 has corners that fit a word
  // but a width of 40000 that does not.
  rec.set_window_ext(c16(std::max<LONG>(1, frame.right - frame.left)), c16(std::max<LONG>(1, frame.bottom - frame.top)));
  for (const dl_record& r : list.records) {
    const RECT b{c16(r.rect.left), c16(r.rect.top), c16(r.rect.right), c16(r.rect.bottom)};
    switch (r.op) {
      case dl_op::pen: s.put(s.pen, rec.create_pen(r.value, r.width, r.colour)); break;
      case dl_op::brush: s.put(s.brush, rec.create_brush(log_brush(r))); break;
      case dl_op::font: s.put(s.font, rec.create_font(r.font)); break;
      // The assignment inside the call keeps the value for reapply and writes the same one; the
      // attributes below work alike.
      case dl_op::text_colour: rec.set_text_color(*(s.text = r.colour)); break;
      case dl_op::bk_colour: rec.set_bk_color(*(s.bk = r.colour)); break;
      case dl_op::bk_mode: rec.set_bk_mode(*(s.bk_mode = r.value)); break;
      case dl_op::rop2: rec.set_rop2(*(s.rop2 = r.value)); break;
      case dl_op::fill_mode: rec.set_poly_fill_mode(*(s.fill_mode = r.value)); break;
      case dl_op::text_align: rec.set_text_align(UINT(*(s.align = r.value))); break;
      case dl_op::clip:
        // A clip only narrows: the earlier one goes with its saved state.
        if (s.clipped) {
          // -1 goes back to the latest saved state, which is the one made for the clip in force,
          // since at most one is open.
          rec.restore_dc(-1);
          s.reapply();
          s.clipped = false;
        }
        // A clip record without a rectangle only lifts the earlier clip.
        if (r.has_rect) {
          // Saved before the clip narrows, since a metafile player can widen it again only by
          // restoring.
          rec.save_dc();
          rec.intersect_clip_rect(b.left, b.top, b.right, b.bottom);
          s.clipped = true;
        }
        break;
      case dl_op::line:
        rec.move_to(c16(r.points[0].x), c16(r.points[0].y));
        rec.line_to(c16(r.points[1].x), c16(r.points[1].y));
        break;
      case dl_op::polyline:
      case dl_op::polygon: {
        // A record's point count is one 16-bit word: longer lines go in pieces.
        const std::vector<POINT> pts = clamped(r.points);
        if (r.op == dl_op::polygon && pts.size() <= 32767) {
          rec.polygon(pts.data(), int(pts.size()));
          break;
        }
        // Pieces overlap by one point so that the line has no gap. With 40000 points the first
        // piece covers 0 to 32766 and the second starts at 32766 with the remaining 7234. The
        // condition stops before a piece of a single point, which would draw nothing.
        for (size_t at = 0; at + 1 < pts.size(); at += 32766)
          rec.polyline(pts.data() + at, int(std::min<size_t>(32767, pts.size() - at)));
        break;
      }
      case dl_op::poly_polygon:
        // One record holds every ring while the counts fit its words.
        if (r.points.size() <= 16000 && r.counts.size() <= 16000) {
          const std::vector<POINT> pts = clamped(r.points);
          rec.poly_polygon(pts.data(), r.counts.data(), int(r.counts.size()));
        }
        break;
      case dl_op::rectangle: rec.rectangle(b.left, b.top, b.right, b.bottom); break;
      case dl_op::round_rect: rec.round_rect(b.left, b.top, b.right, b.bottom, c16(r.value), c16(r.width)); break;
      case dl_op::ellipse: rec.ellipse(b.left, b.top, b.right, b.bottom); break;
      case dl_op::text:
        // The text record written below carries no rectangle, so an opaque background is painted
        // first with the last background colour; painted after the text, it would cover it. If the
        // list set no background colour, no box is written.
        if (r.has_rect && (r.value & ETO_OPAQUE) && s.bk) {
          dl_record fill;
          fill.value = BS_SOLID;
          fill.colour = *s.bk;
          const int tmp = rec.create_brush(log_brush(fill));
          rec.select_object(tmp);
          rec.pat_blt(b.left, b.top, b.right - b.left, b.bottom - b.top, PATCOPY);
          // The brush in force is selected again before the temporary one goes, so later shapes
          // are filled as recorded.
          if (s.brush >= 0) rec.select_object(s.brush);
          rec.delete_object(tmp);
        }
        rec.text_out(c16(r.points[0].x), c16(r.points[0].y), r.text);
        break;
      case dl_op::fill_rect:
      case dl_op::frame_rect: {
        const int tmp = rec.create_brush(log_brush(r));
        rec.select_object(tmp);
        if (r.op == dl_op::fill_rect) {
          // PATCOPY paints the area with the selected brush alone, which gives the effect of
          // FillRect.
          rec.pat_blt(b.left, b.top, b.right - b.left, b.bottom - b.top, PATCOPY);
        } else {
          // The frame is four strips one unit thick. Right and bottom are exclusive: a box from
          // 10, 10 to 50, 30 gets rows 10 and 29 and columns 10 and 49.
          rec.pat_blt(b.left, b.top, b.right - b.left, 1, PATCOPY);
          rec.pat_blt(b.left, b.bottom - 1, b.right - b.left, 1, PATCOPY);
          rec.pat_blt(b.left, b.top, 1, b.bottom - b.top, PATCOPY);
          rec.pat_blt(b.right - 1, b.top, 1, b.bottom - b.top, PATCOPY);
        }
        if (s.brush >= 0) rec.select_object(s.brush);
        rec.delete_object(tmp);
        break;
      }
      case dl_op::pixel: rec.set_pixel(c16(r.points[0].x), c16(r.points[0].y), r.colour); break;
      case dl_op::pat_blt: rec.pat_blt(b.left, b.top, b.right - b.left, b.bottom - b.top, r.rop); break;
      case dl_op::image:
        // packed_dib sizes its buffer from these two numbers, so both must be positive before it
        // is called.
        if (r.image_width > 0 && r.image_height > 0)
          rec.stretch_dib(b.left, b.top, b.right - b.left, b.bottom - b.top, 0, 0, r.image_width, r.image_height,
                          packed_dib(r), r.rop);
        break;
    }
  }
  // The last clip has no successor to restore its saved state, so that is done here to keep saves
  // and restores paired.
  if (s.clipped) rec.restore_dc(-1);
  if (!placeable) return rec.bytes();
  // The placeable form also states the frame and the units per inch, from which a reader can tell
  // the picture's natural size.
  return rec.placeable_bytes(c16(frame.left), c16(frame.top), c16(frame.right), c16(frame.bottom), units_per_inch);
}

}  // namespace metafile
