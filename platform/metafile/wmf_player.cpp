// Metafile playback (see wmf_player.h). Objects take the lowest free slot
// of the table, as the records' indices expect; the kinds this player does
// not draw (palettes, old pattern brushes) still hold their slot. Regions
// keep their rectangles in the picture's logical units and become device
// regions through the mapping in force when they are used, so a picture
// played at any size keeps them where its drawing is.
#include "platform/metafile/wmf_player.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/imagekit/image_support.h"
#include "platform/metafile/wmf_records.h"
#include "platform/text/codepage.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_rings.h"

namespace metafile {

namespace {

// Plays parsed records onto a device context one after another. play_wmf sizes the player's object
// table from the header; play turns a record into GDI calls, with create records filling slots and
// later records naming them by index. The device context carries the state between records:
// mapping, colours, selected objects and clip. play_wmf wraps the run in SaveDC and RestoreDC and
// deletes leftover objects after the restore. play_wmf_in first sets a mapping that fits the
// picture to a rectangle, and stretch_decoded_image puts decoded bitmaps on the device.
enum class slot_kind { empty, gdi, region, placeholder };

// object is null for regions and placeholders, so clean-up tests object and not kind.
struct slot {
  slot_kind kind = slot_kind::empty;
  HGDIOBJ object{};
  std::vector<RECT> rects;  // regions
};

// The rectangles of a region record: scans of edge pairs between a top and
// a bottom (the counts were checked when the metafile was read).
std::vector<RECT> region_rects(const wmf_record& r) {
  std::vector<RECT> out;
  // The scans start after 11 fixed words, and word 5 holds their number.
  size_t at = 11;
  for (size_t k = 0; k < r.word(5); ++k) {
    const size_t count = r.word(at);
    const int top = r.sword(at + 1), bottom = r.sword(at + 2);
    // Edges are taken two at a time: a count of 4 gives two rectangles, and an odd last edge is
    // ignored.
    for (size_t e = 0; e + 1 < count; e += 2) {
      const int left = r.sword(at + 3 + e), right = r.sword(at + 4 + e);
      if (right > left && bottom > top) out.push_back(RECT{left, top, right, bottom});
    }
    // Steps over the count, top, bottom, the edges and the repeated count.
    at += 4 + count;
  }
  return out;
}

// Holds what has to last between records. The table keeps its size from start to end, and saves
// counts the picture's own SaveDC calls that are still open.
struct player {
  HDC dc;
  std::vector<slot> table;
  int saves = 0;

  template <class H>
  void add(slot_kind kind, H handle, std::vector<RECT> rects = {}) {
    // Handles of different kinds are stored as one type by way of their id; brush_at turns them
    // back.
    const HGDIOBJ object = make_handle<HGDIOBJ>(handle_id(handle));
    // Takes over the handle: it goes into the first empty slot or is deleted. A null handle still
    // fills a slot, which keeps the later indices in step.
    for (slot& s : table)
      if (s.kind == slot_kind::empty) {
        s.kind = kind, s.object = object, s.rects = std::move(rects);
        return;
      }
    // No free slot: the record is refused, as the table is full.
    if (object) DeleteObject(object);
  }

  // A region slot's rectangles in device pixels now; null for other slots.
  HRGN region_at(size_t i) const {
    if (i >= table.size() || table[i].kind != slot_kind::region) return HRGN{};
    // Starts as an empty region, so a slot without rectangles gives an empty region and not a null
    // one. The caller owns the result and must delete it.
    HRGN area = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& r : table[i].rects) {
      POINT c[2] = {{r.left, r.top}, {r.right, r.bottom}};
      // Converted at each use and not stored, because a later record may change the mapping.
      LPtoDP(dc, c, 2);
      HRGN piece = CreateRectRgn(c[0].x, c[0].y, c[1].x, c[1].y);
      CombineRgn(area, area, piece, RGN_OR);
      DeleteObject(piece);
    }
    return area;
  }
  HBRUSH brush_at(size_t i) const {
    // A brush index can name a pen, a font or a region, so the type is checked before the handle
    // is turned into an HBRUSH.
    if (i >= table.size() || table[i].kind != slot_kind::gdi || GetObjectType(table[i].object) != OBJ_BRUSH)
      return HBRUSH{};
    return make_handle<HBRUSH>(handle_id(table[i].object));
  }

  void select(size_t i) {
    if (i >= table.size()) return;
    const slot& s = table[i];
    // Selecting a region slot sets the clip. Placeholders and empty slots leave the current object
    // as it is.
    if (s.kind == slot_kind::gdi) SelectObject(dc, s.object);
    else if (s.kind == slot_kind::region) clip_to(i);
  }
  void clip_to(size_t i) {
    if (HRGN area = region_at(i)) {
      // SelectClipRgn works on a copy, so the region can be deleted straight away.
      SelectClipRgn(dc, area);
      DeleteObject(area);
    }
  }
  void paint(const wmf_record& r) {
    // Word 0 names the region and, for fill and frame, word 1 names the brush. Without a usable
    // brush nothing is painted, but the region is still deleted at the end.
    HRGN area = region_at(r.word(0));
    if (!area) return;
    if (r.function == META_INVERTREGION) {
      InvertRgn(dc, area);
    } else if (r.function == META_PAINTREGION) {
      PaintRgn(dc, area);
    } else if (HBRUSH brush = brush_at(r.word(1))) {
      if (r.function == META_FILLREGION) {
        FillRgn(dc, area, brush);
      } else {
        // Height, then width, in logical units.
        POINT c[2] = {{0, 0}, {r.sword(3), r.sword(2)}};
        // Mapping the origin as well and taking the difference removes the offset and leaves the
        // scale. A side that maps to 0 is raised to 1 so the frame does not vanish.
        LPtoDP(dc, c, 2);
        FrameRgn(dc, area, brush, std::max<int>(1, std::abs(c[1].x - c[0].x)), std::max<int>(1, std::abs(c[1].y - c[0].y)));
      }
    }
    DeleteObject(area);
  }
  void scale_extent(const wmf_record& r, bool viewport) {
    // yDenom, yNum, xDenom, xNum.
    const int yd = r.sword(0), yn = r.sword(1), xd = r.sword(2), xn = r.sword(3);
    // Zero denominators are dropped before they can divide.
    if (xd == 0 || yd == 0) return;
    SIZE e{};
    if (viewport ? !GetViewportExtEx(dc, &e) : !GetWindowExtEx(dc, &e)) return;
    // The product is formed in 64 bits before dividing: an extent of 200 scaled by 1/2 gives 100.
    const LONG cx = LONG(int64_t(e.cx) * xn / xd), cy = LONG(int64_t(e.cy) * yn / yd);
    // An extent of 3 scaled by 1/4 would become 0, which is no usable mapping, so the old extent
    // stays.
    if (cx == 0 || cy == 0) return;
    if (viewport)
      SetViewportExtEx(dc, cx, cy, nullptr);
    else
      SetWindowExtEx(dc, cx, cy, nullptr);
  }

  void remove(size_t i) {
    if (i >= table.size() || table[i].kind == slot_kind::empty) return;
    // An object still selected cannot be deleted: put stock objects in first.
    if (table[i].kind == slot_kind::gdi) {
      const HGDIOBJ h = table[i].object;
      if (GetCurrentObject(dc, OBJ_PEN) == h) SelectObject(dc, GetStockObject(BLACK_PEN));
      if (GetCurrentObject(dc, OBJ_BRUSH) == h) SelectObject(dc, GetStockObject(WHITE_BRUSH));
      if (GetCurrentObject(dc, OBJ_FONT) == h) SelectObject(dc, GetStockObject(SYSTEM_FONT));
    }
    if (table[i].object) DeleteObject(table[i].object);
    // The empty slot becomes available to the next create record, which takes the lowest free one.
    table[i] = slot{};
  }

  static std::u16string text_of(const std::string& bytes) {
    std::u16string out;
    // The text is read as code page 1252 whatever character set the selected font names.
    plat_codepage_to_utf16(1252, bytes, out);
    return out;
  }

  HFONT font_of(const wmf_record& r) {
    LOGFONTW f{};
    f.lfHeight = r.sword(0), f.lfWidth = r.sword(1), f.lfEscapement = r.sword(2), f.lfOrientation = r.sword(3);
    f.lfWeight = r.sword(4);
    // These byte-sized fields are packed two to a word, with the earlier one in the low byte.
    f.lfItalic = BYTE(r.word(5)), f.lfUnderline = BYTE(r.word(5) >> 8);
    f.lfStrikeOut = BYTE(r.word(6)), f.lfCharSet = BYTE(r.word(6) >> 8);
    f.lfOutPrecision = BYTE(r.word(7)), f.lfClipPrecision = BYTE(r.word(7) >> 8);
    f.lfQuality = BYTE(r.word(8)), f.lfPitchAndFamily = BYTE(r.word(8) >> 8);
    // The face name is cut to 31 bytes and then at its first zero byte. f starts zeroed, so the
    // copied name stays terminated.
    std::string face = r.bytes_from(9).substr(0, LF_FACESIZE - 1);
    face = face.substr(0, face.find('\0'));
    const std::u16string wide = text_of(face);
    std::memcpy(f.lfFaceName, wide.data(), std::min<size_t>(wide.size(), LF_FACESIZE - 1) * sizeof(WCHAR));
    return CreateFontIndirectW(&f);
  }

  // A DIB in the record from word `at`, drawn from (sx, sy, sw, sh) of the
  // picture into (x, y, w, h). A DIB whose sizes or colour table do not fit
  // the record is not drawn.
  void draw_dib(const wmf_record& r, size_t at, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                DWORD rop) {
    const std::string dib = r.bytes_from(at);
    imagekit::image img;
    // A block that cannot be decoded ends here, before anything reaches the device context.
    if (!imagekit::decode_packed_dib(reinterpret_cast<const uint8_t*>(dib.data()), dib.size(), false, img)) return;
    // Source rows count from the bottom for a bottom-up DIB.
    const bool bottom_up = dib.size() >= 12 && int32_t(uint32_t(uint8_t(dib[8])) | uint32_t(uint8_t(dib[9])) << 8 |
                                                        uint32_t(uint8_t(dib[10])) << 16 |
                                                        uint32_t(uint8_t(dib[11])) << 24) > 0;
    // The decoded image is passed on with its top row first, so the source row is turned round: in
    // a picture 10 rows high, 4 rows from source row 0 start at row 10 - 0 - 4 = 6.
    if (bottom_up && !(dib.size() >= 4 && uint8_t(dib[0]) == 12)) sy = img.height - sy - sh;
    stretch_decoded_image(dc, img, x, y, w, h, sx, sy, sw, sh, rop);
  }

  void play(const wmf_record& r) {
    switch (r.function) {
      // Counted just when SaveDC succeeds, so that saves matches the states that can be restored.
      case META_SAVEDC: if (SaveDC(dc)) ++saves; break;
      case META_RESTOREDC: {
        // Never below the state playback started from.
        const int back = r.sword(0) < 0 ? -r.sword(0) : saves + 1 - r.sword(0);
        if (back >= 1 && back <= saves) {
          RestoreDC(dc, -back);
          saves -= back;
        }
        break;
      }
      case META_SETBKMODE: SetBkMode(dc, r.word(0)); break;
      case META_SETMAPMODE: SetMapMode(dc, r.word(0)); break;
      case META_SETROP2: SetROP2(dc, r.word(0)); break;
      case META_SETPOLYFILLMODE: SetPolyFillMode(dc, r.word(0)); break;
      case META_SETSTRETCHBLTMODE: SetStretchBltMode(dc, r.word(0)); break;
      case META_SETTEXTALIGN: SetTextAlign(dc, r.word(0)); break;
      case META_SETBKCOLOR: SetBkColor(dc, r.dword(0)); break;
      case META_SETTEXTCOLOR: SetTextColor(dc, r.dword(0)); break;
      // Coordinates are stored y before x, so word 1 is x and word 0 is y. The box records below
      // run bottom, right, top, left for the same reason.
      case META_SETWINDOWORG: SetWindowOrgEx(dc, r.sword(1), r.sword(0), nullptr); break;
      case META_SETWINDOWEXT: SetWindowExtEx(dc, r.sword(1), r.sword(0), nullptr); break;
      case META_SETVIEWPORTORG: SetViewportOrgEx(dc, r.sword(1), r.sword(0), nullptr); break;
      case META_SETVIEWPORTEXT: SetViewportExtEx(dc, r.sword(1), r.sword(0), nullptr); break;
      case META_OFFSETWINDOWORG: OffsetWindowOrgEx(dc, r.sword(1), r.sword(0), nullptr); break;
      case META_OFFSETVIEWPORTORG: OffsetViewportOrgEx(dc, r.sword(1), r.sword(0), nullptr); break;
      case META_MOVETO: MoveToEx(dc, r.sword(1), r.sword(0), nullptr); break;
      case META_LINETO: LineTo(dc, r.sword(1), r.sword(0)); break;
      case META_EXCLUDECLIPRECT: ExcludeClipRect(dc, r.sword(3), r.sword(2), r.sword(1), r.sword(0)); break;
      case META_INTERSECTCLIPRECT: IntersectClipRect(dc, r.sword(3), r.sword(2), r.sword(1), r.sword(0)); break;
      case META_RECTANGLE: Rectangle(dc, r.sword(3), r.sword(2), r.sword(1), r.sword(0)); break;
      case META_ELLIPSE: Ellipse(dc, r.sword(3), r.sword(2), r.sword(1), r.sword(0)); break;
      case META_ROUNDRECT:
        RoundRect(dc, r.sword(5), r.sword(4), r.sword(3), r.sword(2), r.sword(1), r.sword(0));
        break;
      case META_ARC:
      case META_PIE:
      case META_CHORD: {
        // Reversed into the order the three calls share: the box, then the start point, then the
        // end point.
        const int a[8] = {r.sword(7), r.sword(6), r.sword(5), r.sword(4), r.sword(3), r.sword(2), r.sword(1), r.sword(0)};
        if (r.function == META_ARC) Arc(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        else if (r.function == META_PIE) Pie(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        else Chord(dc, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
        break;
      }
      // The colour fills words 0 and 1, so y and x follow in words 2 and 3.
      case META_SETPIXEL: SetPixel(dc, r.sword(3), r.sword(2), r.dword(0)); break;
      case META_PATBLT: PatBlt(dc, r.sword(5), r.sword(4), r.sword(3), r.sword(2), r.dword(0)); break;
      case META_POLYGON:
      case META_POLYLINE: {
        std::vector<POINT> pts(r.word(0));
        for (size_t i = 0; i < pts.size(); ++i) pts[i] = POINT{r.sword(1 + 2 * i), r.sword(2 + 2 * i)};
        // A count of zero passes the parser, and there is nothing to draw.
        if (pts.empty()) break;
        if (r.function == META_POLYGON) Polygon(dc, pts.data(), int(pts.size()));
        else Polyline(dc, pts.data(), int(pts.size()));
        break;
      }
      case META_POLYPOLYGON: {
        // Filled as one shape, so that inner rings are holes.
        const size_t polys = r.word(0);
        // The points of all rings follow the list of ring sizes.
        size_t at = 1 + polys;
        std::vector<POINT> pts;
        std::vector<INT> counts;
        for (size_t k = 0; k < polys; ++k) {
          const size_t n = r.word(1 + k);
          // at moves on even for a ring of fewer than two points that is left out, otherwise the
          // next ring would start at the wrong words. Sizes and points are skipped under the same
          // test, so the two lists stay in step.
          for (size_t i = 0; i < n; ++i, at += 2)
            if (n >= 2) pts.push_back(POINT{r.sword(at), r.sword(at + 1)});
          if (n >= 2) counts.push_back(INT(n));
        }
        if (!counts.empty()) PolyPolygon(dc, pts.data(), counts.data(), int(counts.size()));
        break;
      }
      case META_FILLREGION: case META_FRAMEREGION: case META_PAINTREGION: case META_INVERTREGION: paint(r); break;
      case META_SELECTCLIPREGION: clip_to(r.word(0)); break;
      case META_OFFSETCLIPRGN: OffsetClipRgn(dc, r.sword(1), r.sword(0)); break;
      case META_SCALEWINDOWEXT: scale_extent(r, false); break;
      case META_SCALEVIEWPORTEXT: scale_extent(r, true); break;
      case META_TEXTOUT: {
        // y and x come after the padded text: with 5 characters the text fills words 1 to 3, y is
        // word 4 and x is word 5.
        const size_t count = r.word(0), after = 1 + (count + 1) / 2;
        // Cutting to count drops the pad byte and the coordinates that bytes_from also returns.
        const std::u16string text = text_of(r.bytes_from(1).substr(0, count));
        TextOutW(dc, r.sword(after + 1), r.sword(after), text.c_str(), int(text.size()));
        break;
      }
      case META_EXTTEXTOUT: {
        const size_t count = r.word(2);
        const UINT options = r.word(3);
        size_t at = 4;
        RECT rect{};
        // The same option bits as in the parser's check decide whether words 4 to 7 are a
        // rectangle, so both must change together.
        const bool has_rect = options & 0x0006;
        if (has_rect) {
          rect = RECT{r.sword(4), r.sword(5), r.sword(6), r.sword(7)};
          at = 8;
        }
        const std::u16string text = text_of(r.bytes_from(at).substr(0, count));
        // Character spacing that may follow the text is not passed on, so the font's own widths
        // apply.
        ExtTextOutW(dc, r.sword(1), r.sword(0), options & 0x0006, has_rect ? &rect : nullptr, text.c_str(),
                    UINT(text.size()), nullptr);
        break;
      }
      case META_CREATEPENINDIRECT: {
        // The width is a point of which just x, word 1, is used; the colour therefore starts at
        // word 3.
        add(slot_kind::gdi, CreatePen(int(r.word(0) & 0xFF), r.sword(1), r.dword(3)));
        break;
      }
      case META_CREATEBRUSHINDIRECT: {
        LOGBRUSH b{r.word(0), r.dword(1), ULONG_PTR(r.word(3))};
        // Pattern styles need a bitmap this record cannot carry.
        if (b.lbStyle != BS_SOLID && b.lbStyle != BS_NULL && b.lbStyle != BS_HATCHED) b.lbStyle = BS_SOLID;
        add(slot_kind::gdi, CreateBrushIndirect(&b));
        break;
      }
      case META_CREATEFONTINDIRECT: add(slot_kind::gdi, font_of(r)); break;
      case META_DIBCREATEPATTERNBRUSH: {
        // The picture block starts after two leading words. A record shorter than that gives an
        // empty string.
        const std::string dib = r.bytes_from(2);
        imagekit::image img;
        HBRUSH brush{};
        if (imagekit::decode_packed_dib(reinterpret_cast<const uint8_t*>(dib.data()), dib.size(), false, img)) {
          HBITMAP pattern = imagekit::make_bitmap(img, 0);
          if (pattern) {
            brush = CreatePatternBrush(pattern);
            // The pattern brush does not depend on the bitmap once it is made, so the bitmap can
            // go.
            DeleteObject(pattern);
          }
        }
        // When no brush can be made the slot is still taken; without it, objects created later
        // would land one index too low.
        if (brush) add(slot_kind::gdi, brush);
        else add(slot_kind::placeholder, HGDIOBJ{});
        break;
      }
      // A region has no GDI handle here; its rectangles become a region each time it is used.
      case META_CREATEREGION: add(slot_kind::region, HGDIOBJ{}, region_rects(r)); break;
      case META_CREATEPALETTE:
      case META_CREATEPATTERNBRUSH: add(slot_kind::placeholder, HGDIOBJ{}); break;
      case META_SELECTOBJECT: select(r.word(0)); break;
      case META_DELETEOBJECT: remove(r.word(0)); break;
      case META_STRETCHDIB:
        // After the raster operation come a word not used here, the source box and the target box,
        // each as height, width, y, x. The bitmap starts at word 11.
        draw_dib(r, 11, r.sword(10), r.sword(9), r.sword(8), r.sword(7), r.sword(6), r.sword(5), r.sword(4),
                 r.sword(3), r.dword(0));
        break;
      case META_DIBSTRETCHBLT:
        // At most 11 words means that there is no bitmap, and the target is filled with the
        // current brush. That form has one extra word before the target box, so its indices are
        // one higher than in the bitmap form.
        if (r.params.size() <= 11) PatBlt(dc, r.sword(10), r.sword(9), r.sword(8), r.sword(7), r.dword(0));
        else
          draw_dib(r, 10, r.sword(9), r.sword(8), r.sword(7), r.sword(6), r.sword(5), r.sword(4), r.sword(3),
                   r.sword(2), r.dword(0));
        break;
      case META_DIBBITBLT:
        if (r.params.size() <= 9) PatBlt(dc, r.sword(7), r.sword(6), r.sword(5), r.sword(4), r.dword(0));
        else
          draw_dib(r, 8, r.sword(7), r.sword(6), r.sword(5), r.sword(4), r.sword(3), r.sword(2), r.sword(5),
                   r.sword(4), r.dword(0));
        break;
      case META_SETDIBTODEV:
        // The record holds one size, used for both source and target, and no raster operation, so
        // pixels are copied unscaled in logical units.
        draw_dib(r, 9, r.sword(8), r.sword(7), r.sword(6), r.sword(5), r.sword(4), r.sword(3), r.sword(6),
                 r.sword(5), SRCCOPY);
        break;
      // Other functions are skipped, and playback goes on with the next record.
      default: break;
    }
  }
};

}  // namespace

void play_wmf(HDC dc, const wmf_document& doc) {
  // The saved level is restored by number, which also closes any SaveDC the picture left open.
  const int saved = SaveDC(dc);
  player p{dc, std::vector<slot>(doc.object_count)};
  for (const wmf_record& r : doc.records) p.play(r);
  // The restore takes the picture's objects out of the context, so it has to come before the loop
  // that deletes them.
  RestoreDC(dc, saved);
  for (slot& s : p.table)
    if (s.object) DeleteObject(s.object);
}

bool play_wmf_in(HDC dc, const wmf_document& doc, int x, int y, int width, int height) {
  wmf_frame frame;
  // A picture without a usable size returns false before the context is touched.
  if (!wmf_natural_frame(doc, frame)) return false;
  const int saved = SaveDC(dc);
  // The mode comes first, because window and viewport extents have no effect in the fixed-scale
  // modes.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowOrgEx(dc, frame.window_x, frame.window_y, nullptr);
  SetWindowExtEx(dc, frame.window_cx, frame.window_cy, nullptr);
  SetViewportOrgEx(dc, x, y, nullptr);
  // With a window 1440 units wide and a width of 96, logical x 720 lands 48 pixels from the left
  // edge.
  SetViewportExtEx(dc, width, height, nullptr);
  // The box is in window units, so it is set after the mapping.
  IntersectClipRect(dc, frame.window_x, frame.window_y, frame.window_x + frame.window_cx,
                    frame.window_y + frame.window_cy);
  play_wmf(dc, doc);
  RestoreDC(dc, saved);
  return true;
}

void stretch_decoded_image(HDC dc, imagekit::image& img, int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                           DWORD rop) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = img.width;
  // A negative height marks the rows as running from the top down, the order of img.pixels.
  info.bmiHeader.biHeight = -img.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  // Clears the top byte, which BI_RGB does not use. This changes the caller's image, so a caller
  // that still needs that byte must pass a copy.
  for (uint32_t& p : img.pixels) p &= 0xFFFFFF;
  StretchDIBits(dc, x, y, w, h, sx, sy, sw, sh, img.pixels.data(), &info, DIB_RGB_COLORS, rop);
}

}  // namespace metafile
