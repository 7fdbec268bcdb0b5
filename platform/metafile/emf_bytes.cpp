// Enhanced metafile bytes (see emf_bytes.h).
#include "platform/metafile/emf_bytes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gdi/recording.h"
#include "platform/imagekit/image_support.h"
#include "platform/metafile/wmf_player.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"

namespace metafile {

namespace {

// Record types.
enum : uint32_t {
  EMR_HEADER = 1, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12, EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27, EMR_INTERSECTCLIPRECT = 30, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
  EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_LINETO = 54, EMR_BITBLT = 76, EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTW = 84, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87,
  EMR_POLYBEZIER = 2, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETSTRETCHBLTMODE = 21,
  EMR_EXCLUDECLIPRECT = 29, EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47, EMR_SETARCDIRECTION = 57,
  EMR_STRETCHBLT = 77, EMR_POLYBEZIER16 = 85, EMR_POLYPOLYLINE16 = 90, EMR_POLYPOLYGON16 = 91,
  EMR_EXTCREATEPEN = 95,
};
constexpr uint32_t SIGNATURE = 0x464D4520;
constexpr size_t HEADER_BYTES = 88;
constexpr size_t LOGFONT_BYTES = 92;
constexpr uint32_t STOCK = 0x80000000u;
// The writer's object slots: two per kind so that a new object is selected
// before the one it replaces is deleted, and one for passing brushes.
enum : uint32_t { SLOT_PEN = 1, SLOT_BRUSH = 3, SLOT_FONT = 5, SLOT_TEMP = 7, SLOT_COUNT = 8 };
// Bytes larger than this are refused: a picture never needs as much.
constexpr size_t MAX_BYTES = size_t(1) << 30;
constexpr uint32_t MAX_OBJECTS = 65535;

// ---- writing ----------------------------------------------------------------

struct writer {
  std::string out;
  uint32_t records = 0;
  size_t begin(uint32_t type) {
    const size_t at = out.size();
    u32(type);
    u32(0);
    return at;
  }
  void end(size_t at) {
    while (out.size() % 4) out.push_back('\0');
    put_at(at + 4, uint32_t(out.size() - at));
    ++records;
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(uint32_t(v)); }
  void u16(uint16_t v) {
    out.push_back(char(v));
    out.push_back(char(v >> 8));
  }
  void put_at(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(v >> (8 * i));
  }
  void rect(const RECT& r) {
    i32(r.left), i32(r.top), i32(r.right), i32(r.bottom);
  }
  void simple(uint32_t type, std::initializer_list<uint32_t> values) {
    const size_t at = begin(type);
    for (uint32_t v : values) u32(v);
    end(at);
  }
};

struct emf_state {
  writer w;
  uint32_t pen = 0, brush = 0, font = 0;  // slots in use, 0 none
  std::optional<COLORREF> text, bk;
  std::optional<int> bk_mode, rop2, fill_mode, align;
  bool clipped = false;

  // A new object in the kind's other slot, selected, then the old deleted.
  uint32_t next_slot(uint32_t current, uint32_t base) { return current == base ? base + 1 : base; }
  void replace(uint32_t& current, uint32_t made) {
    w.simple(EMR_SELECTOBJECT, {made});
    if (current) w.simple(EMR_DELETEOBJECT, {current});
    current = made;
  }
  void reapply() {
    for (uint32_t o : {pen, brush, font})
      if (o) w.simple(EMR_SELECTOBJECT, {o});
    if (text) w.simple(EMR_SETTEXTCOLOR, {*text});
    if (bk) w.simple(EMR_SETBKCOLOR, {*bk});
    if (bk_mode) w.simple(EMR_SETBKMODE, {uint32_t(*bk_mode)});
    if (rop2) w.simple(EMR_SETROP2, {uint32_t(*rop2)});
    if (fill_mode) w.simple(EMR_SETPOLYFILLMODE, {uint32_t(*fill_mode)});
    if (align) w.simple(EMR_SETTEXTALIGN, {uint32_t(*align)});
  }
  void create_brush(uint32_t slot, int style, COLORREF colour, int hatch) {
    w.simple(EMR_CREATEBRUSHINDIRECT, {slot, uint32_t(style), colour, uint32_t(hatch)});
  }
  // A pattern block transfer with the brush selected (no source).
  void pat_blt(const RECT& r, DWORD rop) {
    const size_t at = w.begin(EMR_BITBLT);
    w.rect(r);
    w.i32(r.left), w.i32(r.top), w.i32(r.right - r.left), w.i32(r.bottom - r.top);
    w.u32(rop);
    w.i32(0), w.i32(0);                                   // source origin
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {  // source transform
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      w.u32(bits);
    }
    w.u32(0), w.u32(0);                  // source background, usage
    w.u32(0), w.u32(0), w.u32(0), w.u32(0);  // no source bitmap
    w.end(at);
  }
  void points(uint32_t type, const std::vector<POINT>& pts) {
    const size_t at = w.begin(type);
    RECT b{0, 0, -1, -1};
    w.rect(b);
    w.u32(uint32_t(pts.size()));
    for (const POINT& p : pts) w.i32(p.x), w.i32(p.y);
    w.end(at);
  }
};

void write_font(writer& w, const LOGFONTW& f) {
  w.i32(f.lfHeight), w.i32(f.lfWidth), w.i32(f.lfEscapement), w.i32(f.lfOrientation), w.i32(f.lfWeight);
  for (BYTE b : {f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision, f.lfClipPrecision,
                 f.lfQuality, f.lfPitchAndFamily})
    w.out.push_back(char(b));
  for (int i = 0; i < LF_FACESIZE; ++i) w.u16(uint16_t(f.lfFaceName[i]));
}

void write_text(emf_state& s, const dl_record& r) {
  writer& w = s.w;
  const size_t at = w.begin(EMR_EXTTEXTOUTW);
  w.rect(RECT{0, 0, -1, -1});
  w.u32(1);         // compatible graphics mode
  w.u32(0), w.u32(0);  // scales
  const uint32_t n = uint32_t(r.text.size());
  const uint32_t text_at = 76;
  const uint32_t dx_at = r.dx.size() >= n && n ? uint32_t(text_at + ((n * 2 + 3) & ~3u)) : 0;
  w.i32(r.points[0].x), w.i32(r.points[0].y);
  w.u32(n);
  w.u32(text_at);
  w.u32(uint32_t(r.value));
  w.rect(r.has_rect ? r.rect : RECT{0, 0, 0, 0});
  w.u32(dx_at);
  for (char16_t ch : r.text) w.u16(uint16_t(ch));
  while ((w.out.size() - at) % 4) w.out.push_back('\0');
  if (dx_at)
    for (uint32_t i = 0; i < n; ++i) w.i32(r.dx[i]);
  w.end(at);
}

void write_image(emf_state& s, const dl_record& r) {
  if (r.image_width <= 0 || r.image_height <= 0) return;
  writer& w = s.w;
  const size_t at = w.begin(EMR_STRETCHDIBITS);
  w.rect(r.rect);
  w.i32(r.rect.left), w.i32(r.rect.top);
  w.i32(0), w.i32(0), w.i32(r.image_width), w.i32(r.image_height);
  const uint32_t bmi_at = 80, bmi_bytes = 40, bits_at = bmi_at + bmi_bytes;
  const uint32_t bits_bytes = uint32_t(r.image_width) * uint32_t(r.image_height) * 4;
  w.u32(bmi_at), w.u32(bmi_bytes), w.u32(bits_at), w.u32(bits_bytes);
  w.u32(DIB_RGB_COLORS);
  w.u32(r.rop);
  w.i32(r.rect.right - r.rect.left), w.i32(r.rect.bottom - r.rect.top);
  // A top-down 32-bit DIB of the record's pixels.
  w.u32(40), w.i32(r.image_width), w.i32(-r.image_height), w.u16(1), w.u16(32), w.u32(BI_RGB), w.u32(bits_bytes);
  w.u32(0), w.u32(0), w.u32(0), w.u32(0);
  for (uint32_t p : r.pixels) w.u32(p & 0xFFFFFF);
  w.end(at);
}

}  // namespace

std::string display_list_emf(const display_list& list, const RECT& frame, const std::u16string& description) {
  emf_state s;
  writer& w = s.w;
  // The header, its totals filled in at the end.
  const size_t head = w.begin(EMR_HEADER);
  w.rect(list.any ? list.bounds : RECT{0, 0, -1, -1});
  w.rect(frame);
  w.u32(SIGNATURE);
  w.u32(0x10000);
  w.u32(0);  // bytes
  w.u32(0);  // records
  w.u16(SLOT_COUNT), w.u16(0);
  w.u32(uint32_t(description.size()));
  w.u32(description.empty() ? 0 : uint32_t(HEADER_BYTES));
  w.u32(0);  // palette entries
  const int dpi_x = std::max(1, list.dpi_x), dpi_y = std::max(1, list.dpi_y);
  const int device_w = 1920, device_h = 1080;
  w.i32(device_w), w.i32(device_h);
  w.i32(int32_t((int64_t(device_w) * 254 + dpi_x * 5) / (dpi_x * 10)));
  w.i32(int32_t((int64_t(device_h) * 254 + dpi_y * 5) / (dpi_y * 10)));
  for (char16_t ch : description) w.u16(uint16_t(ch));
  w.end(head);

  for (const dl_record& r : list.records) {
    switch (r.op) {
      case dl_op::pen: {
        const uint32_t slot = s.next_slot(s.pen, SLOT_PEN);
        w.simple(EMR_CREATEPEN, {slot, uint32_t(r.value), uint32_t(r.width), 0, r.colour});
        s.replace(s.pen, slot);
        break;
      }
      case dl_op::brush: {
        const uint32_t slot = s.next_slot(s.brush, SLOT_BRUSH);
        s.create_brush(slot, r.value, r.colour, r.hatch);
        s.replace(s.brush, slot);
        break;
      }
      case dl_op::font: {
        const uint32_t slot = s.next_slot(s.font, SLOT_FONT);
        const size_t at = w.begin(EMR_EXTCREATEFONTINDIRECTW);
        w.u32(slot);
        write_font(w, r.font);
        w.end(at);
        s.replace(s.font, slot);
        break;
      }
      case dl_op::text_colour: w.simple(EMR_SETTEXTCOLOR, {*(s.text = r.colour)}); break;
      case dl_op::bk_colour: w.simple(EMR_SETBKCOLOR, {*(s.bk = r.colour)}); break;
      case dl_op::bk_mode: w.simple(EMR_SETBKMODE, {uint32_t(*(s.bk_mode = r.value))}); break;
      case dl_op::rop2: w.simple(EMR_SETROP2, {uint32_t(*(s.rop2 = r.value))}); break;
      case dl_op::fill_mode: w.simple(EMR_SETPOLYFILLMODE, {uint32_t(*(s.fill_mode = r.value))}); break;
      case dl_op::text_align: w.simple(EMR_SETTEXTALIGN, {uint32_t(*(s.align = r.value))}); break;
      case dl_op::clip:
        // A clip only narrows: the earlier one goes with its saved state.
        if (s.clipped) {
          w.simple(EMR_RESTOREDC, {uint32_t(-1)});
          s.reapply();
          s.clipped = false;
        }
        if (r.has_rect) {
          w.simple(EMR_SAVEDC, {});
          w.simple(EMR_INTERSECTCLIPRECT, {uint32_t(r.rect.left), uint32_t(r.rect.top), uint32_t(r.rect.right),
                                           uint32_t(r.rect.bottom)});
          s.clipped = true;
        }
        break;
      case dl_op::line:
        w.simple(EMR_MOVETOEX, {uint32_t(r.points[0].x), uint32_t(r.points[0].y)});
        w.simple(EMR_LINETO, {uint32_t(r.points[1].x), uint32_t(r.points[1].y)});
        break;
      case dl_op::polyline: s.points(EMR_POLYLINE, r.points); break;
      case dl_op::polygon: s.points(EMR_POLYGON, r.points); break;
      case dl_op::rectangle:
      case dl_op::ellipse: {
        const size_t at = w.begin(r.op == dl_op::rectangle ? EMR_RECTANGLE : EMR_ELLIPSE);
        w.rect(r.rect);
        w.end(at);
        break;
      }
      case dl_op::round_rect: {
        const size_t at = w.begin(EMR_ROUNDRECT);
        w.rect(r.rect);
        w.i32(r.value), w.i32(r.width);
        w.end(at);
        break;
      }
      case dl_op::text: write_text(s, r); break;
      case dl_op::fill_rect:
      case dl_op::frame_rect: {
        s.create_brush(SLOT_TEMP, r.value, r.colour, r.hatch);
        w.simple(EMR_SELECTOBJECT, {SLOT_TEMP});
        const RECT& b = r.rect;
        if (r.op == dl_op::fill_rect) {
          s.pat_blt(b, PATCOPY);
        } else {
          s.pat_blt(RECT{b.left, b.top, b.right, b.top + 1}, PATCOPY);
          s.pat_blt(RECT{b.left, b.bottom - 1, b.right, b.bottom}, PATCOPY);
          s.pat_blt(RECT{b.left, b.top, b.left + 1, b.bottom}, PATCOPY);
          s.pat_blt(RECT{b.right - 1, b.top, b.right, b.bottom}, PATCOPY);
        }
        w.simple(EMR_SELECTOBJECT, {s.brush ? s.brush : STOCK | WHITE_BRUSH});
        w.simple(EMR_DELETEOBJECT, {SLOT_TEMP});
        break;
      }
      case dl_op::pixel:
        w.simple(EMR_SETPIXELV, {uint32_t(r.points[0].x), uint32_t(r.points[0].y), r.colour});
        break;
      case dl_op::pat_blt: s.pat_blt(r.rect, r.rop); break;
      case dl_op::image: write_image(s, r); break;
    }
  }
  if (s.clipped) w.simple(EMR_RESTOREDC, {uint32_t(-1)});
  w.simple(EMR_EOF, {0, 16, 20});
  w.put_at(head + 48, uint32_t(w.out.size()));
  w.put_at(head + 52, w.records);
  return w.out;
}

// ---- reading ----------------------------------------------------------------

namespace {

struct record_view {
  uint32_t type = 0;
  const uint8_t* p = nullptr;  // the record's first byte
  uint32_t size = 0;
  bool has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  uint32_t u32(size_t at) const {
    return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
  }
  int32_t i32(size_t at) const { return int32_t(u32(at)); }
  int16_t i16(size_t at) const { return int16_t(uint16_t(p[at] | p[at + 1] << 8)); }
  // A coordinate or size: far beyond any device, bounded so that drawing
  // arithmetic never overflows.
  int32_t c32(size_t at) const { return std::clamp<int32_t>(i32(at), -(1 << 26), 1 << 26); }
  RECT rect(size_t at) const { return RECT{c32(at), c32(at + 4), c32(at + 8), c32(at + 12)}; }
};

// The fixed bytes (type and size included) each played record needs.
size_t fixed_size(uint32_t type) {
  switch (type) {
    case EMR_SAVEDC: return 8;
    case EMR_SETSTRETCHBLTMODE: case EMR_SETARCDIRECTION:
    case EMR_SETMAPMODE: case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2: case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR: case EMR_RESTOREDC: case EMR_SELECTOBJECT: case EMR_DELETEOBJECT:
      return 12;
    case EMR_SETWINDOWEXTEX: case EMR_SETWINDOWORGEX: case EMR_SETVIEWPORTEXTEX: case EMR_SETVIEWPORTORGEX:
    case EMR_MOVETOEX: case EMR_LINETO: return 16;
    case EMR_SETPIXELV: return 20;
    case EMR_EOF: return 20;
    case EMR_CREATEBRUSHINDIRECT: return 24;
    case EMR_INTERSECTCLIPRECT: case EMR_EXCLUDECLIPRECT: case EMR_RECTANGLE: case EMR_ELLIPSE: return 24;
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: return 40;
    case EMR_POLYBEZIER: case EMR_POLYBEZIER16: return 28;
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: return 32;
    case EMR_EXTCREATEPEN: return 52;
    case EMR_STRETCHBLT: return 108;
    case EMR_CREATEPEN: return 28;
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYGON16: case EMR_POLYLINE16: return 28;
    case EMR_ROUNDRECT: return 32;
    case EMR_EXTTEXTOUTW: return 76;
    case EMR_STRETCHDIBITS: return 80;
    case EMR_BITBLT: return 100;
    case EMR_EXTCREATEFONTINDIRECTW: return 12 + LOGFONT_BYTES;
    default: return 8;
  }
}

// `n` points (32-bit or 16-bit pairs) from byte `at` of the record, which
// holds them (checked before playing).
std::vector<POINT> read_points(const record_view& r, size_t at, uint32_t n, bool wide) {
  std::vector<POINT> pts(n);
  const size_t each = wide ? 8 : 4;
  for (uint32_t i = 0; i < n; ++i) {
    const size_t p = at + i * each;
    pts[i] = wide ? POINT{r.c32(p), r.c32(p + 4)} : POINT{r.i16(p), r.i16(p + 2)};
  }
  return pts;
}

// Cubic Bezier segments (a start, then three points a segment) as a line.
std::vector<POINT> flatten_beziers(const std::vector<POINT>& pts) {
  std::vector<POINT> line;
  if (pts.empty()) return line;
  line.push_back(pts[0]);
  constexpr int STEPS = 16;
  for (size_t i = 1; i + 2 < pts.size(); i += 3) {
    const POINT p0 = pts[i - 1], p1 = pts[i], p2 = pts[i + 1], p3 = pts[i + 2];
    for (int k = 1; k <= STEPS; ++k) {
      const double t = double(k) / STEPS, u = 1 - t;
      const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
      line.push_back(POINT{LONG(a * p0.x + b * p1.x + c * p2.x + d * p3.x + 0.5),
                           LONG(a * p0.y + b * p1.y + c * p2.y + d * p3.y + 0.5)});
    }
  }
  return line;
}

struct emf_player {
  HDC dc;
  std::vector<HGDIOBJ> table;
  int saves = 0;

  explicit emf_player(HDC d, uint32_t handles) : dc(d), table(std::min(handles, MAX_OBJECTS)) {}

  void put(uint32_t i, HGDIOBJ made) {
    if (i == 0 || i >= table.size()) {
      if (made) DeleteObject(made);
      return;
    }
    remove(i);
    table[i] = made;
  }
  void select(uint32_t i) {
    if (i & STOCK) {
      if (HGDIOBJ o = GetStockObject(int(i & ~STOCK))) SelectObject(dc, o);
    } else if (i < table.size() && table[i]) {
      SelectObject(dc, table[i]);
    }
  }
  void remove(uint32_t i) {
    if (i >= table.size() || !table[i]) return;
    const HGDIOBJ h = table[i];
    if (GetCurrentObject(dc, OBJ_PEN) == h) SelectObject(dc, GetStockObject(BLACK_PEN));
    if (GetCurrentObject(dc, OBJ_BRUSH) == h) SelectObject(dc, GetStockObject(WHITE_BRUSH));
    if (GetCurrentObject(dc, OBJ_FONT) == h) SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(h);
    table[i] = HGDIOBJ{};
  }
  void finish() {
    while (saves > 0) RestoreDC(dc, -1), --saves;
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    for (uint32_t i = 0; i < table.size(); ++i) remove(i);
  }

  template <class H>
  static HGDIOBJ object(H h) {
    return make_handle<HGDIOBJ>(handle_id(h));
  }

  // A checked DIB at the record's offsets drawn into the destination.
  void dib(const record_view& r, uint32_t bmi_at, uint32_t bmi_bytes, uint32_t bits_at, uint32_t bits_bytes, int x,
           int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop) {
    if (!r.has(bmi_at, bmi_bytes) || !r.has(bits_at, bits_bytes) || bmi_bytes < 40) return;
    // The packed form the image kit reads: the header and table, then the bits.
    std::vector<uint8_t> packed(r.p + bmi_at, r.p + bmi_at + bmi_bytes);
    packed.insert(packed.end(), r.p + bits_at, r.p + bits_at + bits_bytes);
    imagekit::image img;
    if (!imagekit::decode_packed_dib(packed.data(), packed.size(), false, img)) return;
    if (r.i32(bmi_at + 8) > 0) sy = img.height - sy - sh;  // rows of a bottom-up DIB count from the bottom
    metafile::stretch_decoded_image(dc, img, x, y, w, h, sx, sy, sw, sh, rop);
  }

  void play(const record_view& r) {
    switch (r.type) {
      case EMR_SETMAPMODE: SetMapMode(dc, r.i32(8)); break;
      case EMR_SETWINDOWEXTEX: SetWindowExtEx(dc, r.c32(8), r.c32(12), nullptr); break;
      case EMR_SETWINDOWORGEX: SetWindowOrgEx(dc, r.c32(8), r.c32(12), nullptr); break;
      case EMR_SETVIEWPORTEXTEX: SetViewportExtEx(dc, r.c32(8), r.c32(12), nullptr); break;
      case EMR_SETVIEWPORTORGEX: SetViewportOrgEx(dc, r.c32(8), r.c32(12), nullptr); break;
      case EMR_SETBKMODE: SetBkMode(dc, r.i32(8)); break;
      case EMR_SETPOLYFILLMODE: SetPolyFillMode(dc, r.i32(8)); break;
      case EMR_SETROP2: SetROP2(dc, r.i32(8)); break;
      case EMR_SETTEXTALIGN: SetTextAlign(dc, r.u32(8)); break;
      case EMR_SETTEXTCOLOR: SetTextColor(dc, r.u32(8) & 0xFFFFFF); break;
      case EMR_SETBKCOLOR: SetBkColor(dc, r.u32(8) & 0xFFFFFF); break;
      case EMR_SAVEDC:
        if (SaveDC(dc)) ++saves;
        break;
      case EMR_RESTOREDC:
        // Only the states this picture saved, one at a time.
        if (r.i32(8) == -1 && saves > 0 && RestoreDC(dc, -1)) --saves;
        break;
      case EMR_INTERSECTCLIPRECT: IntersectClipRect(dc, r.c32(8), r.c32(12), r.c32(16), r.c32(20)); break;
      case EMR_SELECTOBJECT: select(r.u32(8)); break;
      case EMR_DELETEOBJECT: remove(r.u32(8)); break;
      case EMR_CREATEPEN: put(r.u32(8), object(CreatePen(r.c32(12), r.c32(16), r.u32(24) & 0xFFFFFF))); break;
      case EMR_CREATEBRUSHINDIRECT: {
        LOGBRUSH lb{};
        lb.lbStyle = r.u32(12);
        lb.lbColor = r.u32(16) & 0xFFFFFF;
        lb.lbHatch = r.u32(20);
        if (lb.lbStyle != BS_SOLID && lb.lbStyle != BS_NULL && lb.lbStyle != BS_HATCHED) lb.lbStyle = BS_SOLID;
        put(r.u32(8), object(CreateBrushIndirect(&lb)));
        break;
      }
      case EMR_EXTCREATEFONTINDIRECTW: {
        LOGFONTW f{};
        const size_t a = 12;
        f.lfHeight = std::clamp(r.i32(a), -32767, 32767), f.lfWidth = std::clamp(r.i32(a + 4), 0, 32767);
        f.lfEscapement = r.i32(a + 8) % 3600;
        f.lfOrientation = r.i32(a + 12) % 3600, f.lfWeight = std::clamp(r.i32(a + 16), 0, 1000);
        f.lfItalic = r.p[a + 20], f.lfUnderline = r.p[a + 21], f.lfStrikeOut = r.p[a + 22], f.lfCharSet = r.p[a + 23];
        f.lfOutPrecision = r.p[a + 24], f.lfClipPrecision = r.p[a + 25], f.lfQuality = r.p[a + 26];
        f.lfPitchAndFamily = r.p[a + 27];
        for (int i = 0; i < LF_FACESIZE - 1; ++i) f.lfFaceName[i] = WCHAR(uint16_t(r.i16(a + 28 + size_t(i) * 2)));
        put(r.u32(8), object(CreateFontIndirectW(&f)));
        break;
      }
      case EMR_MOVETOEX: MoveToEx(dc, r.c32(8), r.c32(12), nullptr); break;
      case EMR_LINETO: LineTo(dc, r.c32(8), r.c32(12)); break;
      case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYGON16: case EMR_POLYLINE16: {
        const bool wide = r.type == EMR_POLYGON || r.type == EMR_POLYLINE;
        const uint32_t n = r.u32(24);
        const size_t each = wide ? 8 : 4;
        if (n == 0 || n > (r.size - 28) / each) break;  // more points than the record holds
        std::vector<POINT> pts(n);
        for (uint32_t i = 0; i < n; ++i) {
          const size_t at = 28 + i * each;
          pts[i] = wide ? POINT{r.c32(at), r.c32(at + 4)} : POINT{r.i16(at), r.i16(at + 2)};
        }
        if (r.type == EMR_POLYGON || r.type == EMR_POLYGON16)
          Polygon(dc, pts.data(), int(n));
        else
          Polyline(dc, pts.data(), int(n));
        break;
      }
      case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(dc, r.i32(8)); break;
      case EMR_SETARCDIRECTION: SetArcDirection(dc, r.i32(8)); break;
      case EMR_EXCLUDECLIPRECT: ExcludeClipRect(dc, r.c32(8), r.c32(12), r.c32(16), r.c32(20)); break;
      case EMR_EXTCREATEPEN:
        // Geometric pens draw as cosmetic ones of their style, width and colour.
        put(r.u32(8), object(CreatePen(r.c32(28) & 0xF, r.c32(32), r.u32(40) & 0xFFFFFF)));
        break;
      case EMR_ARC: case EMR_CHORD: case EMR_PIE: {
        const int l = r.c32(8), t = r.c32(12), rt = r.c32(16), b = r.c32(20);
        const int x1 = r.c32(24), y1 = r.c32(28), x2 = r.c32(32), y2 = r.c32(36);
        if (r.type == EMR_ARC)
          Arc(dc, l, t, rt, b, x1, y1, x2, y2);
        else if (r.type == EMR_CHORD)
          Chord(dc, l, t, rt, b, x1, y1, x2, y2);
        else
          Pie(dc, l, t, rt, b, x1, y1, x2, y2);
        break;
      }
      case EMR_POLYBEZIER: case EMR_POLYBEZIER16: {
        const std::vector<POINT> pts = read_points(r, 28, r.u32(24), r.type == EMR_POLYBEZIER);
        const std::vector<POINT> line = flatten_beziers(pts);
        if (line.size() >= 2) Polyline(dc, line.data(), int(line.size()));
        break;
      }
      case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
        const bool wide = r.type == EMR_POLYPOLYLINE || r.type == EMR_POLYPOLYGON;
        const bool filled = r.type == EMR_POLYPOLYGON || r.type == EMR_POLYPOLYGON16;
        const uint32_t polys = r.u32(24);
        const std::vector<POINT> pts = read_points(r, 32 + size_t(polys) * 4, r.u32(28), wide);
        // Each polygon on its own: holes are filled like their outline.
        size_t at = 0;
        for (uint32_t i = 0; i < polys; ++i) {
          const uint32_t n = r.u32(32 + size_t(i) * 4);
          if (n >= 2) {
            if (filled)
              Polygon(dc, pts.data() + at, int(n));
            else
              Polyline(dc, pts.data() + at, int(n));
          }
          at += n;
        }
        break;
      }
      case EMR_STRETCHBLT: {
        const int x = r.c32(24), y = r.c32(28), w = r.c32(32), h = r.c32(36);
        const DWORD rop = r.u32(40);
        if (r.u32(88) == 0)
          PatBlt(dc, x, y, w, h, rop);
        else
          dib(r, r.u32(84), r.u32(88), r.u32(92), r.u32(96), x, y, w, h, r.c32(44), r.c32(48), r.c32(100), r.c32(104),
              rop);
        break;
      }
      case EMR_RECTANGLE: Rectangle(dc, r.c32(8), r.c32(12), r.c32(16), r.c32(20)); break;
      case EMR_ELLIPSE: Ellipse(dc, r.c32(8), r.c32(12), r.c32(16), r.c32(20)); break;
      case EMR_ROUNDRECT: RoundRect(dc, r.c32(8), r.c32(12), r.c32(16), r.c32(20), r.c32(24), r.c32(28)); break;
      case EMR_SETPIXELV: SetPixel(dc, r.c32(8), r.c32(12), r.u32(16) & 0xFFFFFF); break;
      case EMR_EXTTEXTOUTW: {
        const uint32_t n = r.u32(44), text_at = r.u32(48), options = r.u32(52), dx_at = r.u32(72);
        if (n > r.size / 2 || !r.has(text_at, size_t(n) * 2)) break;
        std::u16string text(n, u'\0');
        for (uint32_t i = 0; i < n; ++i) text[i] = char16_t(uint16_t(r.i16(text_at + size_t(i) * 2)));
        std::vector<int> dx;
        if (dx_at && n) {
          if (!r.has(dx_at, size_t(n) * 4)) break;
          dx.resize(n);
          for (uint32_t i = 0; i < n; ++i) dx[i] = r.c32(dx_at + size_t(i) * 4);
        }
        const RECT box = r.rect(56);
        const bool with_box = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0 || box.right > box.left;
        ExtTextOutW(dc, r.c32(36), r.c32(40), options, with_box ? &box : nullptr,
                    reinterpret_cast<LPCWSTR>(text.c_str()), n, dx.empty() ? nullptr : dx.data());
        break;
      }
      case EMR_BITBLT: {
        const int x = r.c32(24), y = r.c32(28), w = r.c32(32), h = r.c32(36);
        const DWORD rop = r.u32(40);
        const uint32_t bmi_at = r.u32(84), bmi_bytes = r.u32(88), bits_at = r.u32(92), bits_bytes = r.u32(96);
        if (bmi_bytes == 0)
          PatBlt(dc, x, y, w, h, rop);
        else
          dib(r, bmi_at, bmi_bytes, bits_at, bits_bytes, x, y, w, h, r.c32(44), r.c32(48), w, h, rop);
        break;
      }
      case EMR_STRETCHDIBITS:
        dib(r, r.u32(48), r.u32(52), r.u32(56), r.u32(60), r.c32(24), r.c32(28), r.c32(72), r.c32(76), r.c32(32),
            r.c32(36), r.c32(40), r.c32(44), r.u32(68));
        break;
      default: break;
    }
  }
};

// The counts and offsets inside a record fit it.
bool record_fits(const record_view& r) {
  switch (r.type) {
    case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYGON16: case EMR_POLYLINE16: {
      const size_t each = r.type == EMR_POLYGON || r.type == EMR_POLYLINE ? 8 : 4;
      return r.u32(24) <= (r.size - 28) / each;
    }
    case EMR_EXTTEXTOUTW: {
      const uint32_t n = r.u32(44), dx_at = r.u32(72);
      if (n > r.size / 2 || !r.has(r.u32(48), size_t(n) * 2)) return false;
      return dx_at == 0 || n == 0 || r.has(dx_at, size_t(n) * 4);
    }
    case EMR_POLYBEZIER: case EMR_POLYBEZIER16: {
      const size_t each = r.type == EMR_POLYBEZIER ? 8 : 4;
      return r.u32(24) <= (r.size - 28) / each;
    }
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: {
      const size_t each = r.type == EMR_POLYPOLYLINE || r.type == EMR_POLYPOLYGON ? 8 : 4;
      const uint64_t polys = r.u32(24), points = r.u32(28);
      if (polys > (r.size - 32) / 4 || points > (r.size - 32 - polys * 4) / each) return false;
      uint64_t sum = 0;
      for (uint64_t i = 0; i < polys; ++i) sum += r.u32(32 + size_t(i) * 4);
      return sum == points;
    }
    case EMR_STRETCHBLT: return r.u32(88) == 0 || (r.has(r.u32(84), r.u32(88)) && r.has(r.u32(92), r.u32(96)));
    case EMR_STRETCHDIBITS: return r.has(r.u32(48), r.u32(52)) && r.has(r.u32(56), r.u32(60));
    case EMR_BITBLT: return r.u32(88) == 0 || (r.has(r.u32(84), r.u32(88)) && r.has(r.u32(92), r.u32(96)));
    default: return true;
  }
}

bool refuse(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

bool read_emf(const uint8_t* data, size_t size, emf_picture& out, std::string* why) {
  if (!data || size < HEADER_BYTES) return refuse(why, "shorter than a header");
  record_view head{0, data, 0};
  head.size = uint32_t(std::min<size_t>(size, HEADER_BYTES));
  if (head.u32(0) != EMR_HEADER || head.u32(40) != SIGNATURE) return refuse(why, "no header");
  const uint32_t header_size = head.u32(4), total = head.u32(48);
  if (header_size < HEADER_BYTES || header_size % 4 || header_size > size) return refuse(why, "header size");
  if (total < header_size || total > size || total > MAX_BYTES) return refuse(why, "byte count past the block");
  head.size = header_size;
  const uint32_t n_desc = head.u32(60), desc_at = head.u32(64);
  std::u16string description;
  if (n_desc) {
    if (n_desc > header_size / 2 || !head.has(desc_at, size_t(n_desc) * 2)) return refuse(why, "description");
    for (uint32_t i = 0; i < n_desc; ++i) description.push_back(char16_t(uint16_t(head.i16(desc_at + i * 2))));
  }
  const RECT frame = head.rect(24);
  const int32_t dev_w = head.i32(72), dev_h = head.i32(76), mm_w = head.i32(80), mm_h = head.i32(84);
  // Pixels per inch of the reference device; the screen's when it makes no sense.
  auto dpi = [](int32_t pixels, int32_t mm) {
    if (pixels <= 0 || mm <= 0) return 96;
    const int64_t d = (int64_t(pixels) * 254 + int64_t(mm) * 5) / (int64_t(mm) * 10);
    return d >= 10 && d <= 4800 ? int(d) : 96;
  };
  const int dpi_x = dpi(dev_w, mm_w), dpi_y = dpi(dev_h, mm_h);

  // Every record checked before any is played.
  std::vector<record_view> records;
  bool ended = false;
  for (size_t at = header_size; at < total;) {
    if (total - at < 8) return refuse(why, "a record past the end");
    record_view r{0, data + at, 0};
    r.size = 8;
    r.type = r.u32(0);
    const uint32_t length = r.u32(4);
    if (length < 8 || length % 4 || length > total - at) return refuse(why, "a record's length");
    r.size = length;
    if (length < fixed_size(r.type)) return refuse(why, "a record shorter than its fields");
    if (!record_fits(r)) return refuse(why, "a count or offset past its record");
    at += length;
    if (r.type == EMR_HEADER) return refuse(why, "a second header");
    if (r.type == EMR_EOF) {
      ended = true;
      break;
    }
    records.push_back(r);
  }
  if (!ended) return refuse(why, "no end record");

  gdi::recording_device device;
  device.dpi_x = dpi_x, device.dpi_y = dpi_y;
  HDC dc = gdi::create_recording_dc(device);
  if (!dc) return refuse(why, "no context");
  {
    emf_player player(dc, std::max<uint32_t>(head.u32(56) & 0xFFFF, 1));
    for (const record_view& r : records) player.play(r);
    player.finish();
  }
  out.list = gdi::recording_of(dc);
  DeleteDC(dc);
  if (!out.list) return refuse(why, "no list");
  out.list->dpi_x = dpi_x, out.list->dpi_y = dpi_y;
  auto px = [](LONG hundredths, int d) {
    return LONG((int64_t(hundredths) * d + (hundredths >= 0 ? 1270 : -1270)) / 2540);
  };
  out.frame = frame;
  out.pixels = RECT{px(frame.left, dpi_x), px(frame.top, dpi_y), px(frame.right, dpi_x), px(frame.bottom, dpi_y)};
  if (out.pixels.right <= out.pixels.left || out.pixels.bottom <= out.pixels.top)
    out.pixels = out.list->any ? out.list->bounds : RECT{0, 0, 1, 1};
  out.description = std::move(description);
  return true;
}

}  // namespace metafile
