// Enhanced metafile bytes (see emf_bytes.h).
#include "platform/metafile/emf_bytes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/gdi/recording.h"
#include "platform/metafile/emf_records.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"

namespace metafile {

namespace {

// Turns a display list into enhanced-metafile bytes and reads such bytes back into a list. Writing
// is one pass over the records: emf_state tracks the object slots, attributes and clip in force,
// and appends through its writer, where every begin needs its end to patch in the record's length.
// The header's totals are patched last, once the end record is out. Reading first walks and checks
// every record without drawing, then plays them all onto a recording context and takes that
// context's list as the result.
constexpr uint32_t SIGNATURE = 0x464D4520;
// The header's fixed fields end here, so a description starts at byte 88 and offsets such as 48
// (bytes) and 52 (records) fall inside it.
constexpr size_t HEADER_BYTES = 88;
// The writer's object slots: two per kind so that a new object is selected
// before the one it replaces is deleted, and one for passing brushes.
enum : uint32_t { SLOT_PEN = 1, SLOT_BRUSH = 3, SLOT_FONT = 5, SLOT_TEMP = 7, SLOT_COUNT = 8 };
// Bytes larger than this are refused: a picture never needs as much.
constexpr size_t MAX_BYTES = size_t(1) << 30;

// ---- writing ----------------------------------------------------------------

struct writer {
  std::string out;
  uint32_t records = 0;
  // Leaves a zero length and returns the record's start, which end needs to fill it in. Records
  // can't be nested, since each is padded and measured to the end of the buffer.
  size_t begin(uint32_t type) {
    const size_t at = out.size();
    u32(type);
    u32(0);
    return at;
  }
  void end(size_t at) {
    while (out.size() % 4) out.push_back('\0');
    // Measured after the padding, because a record's length must be a multiple of four and must
    // lead exactly to the next record.
    put_at(at + 4, uint32_t(out.size() - at));
    ++records;
  }
  // Bytes go out lowest first whatever the host's own order, as the format demands.
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(v >> (8 * i)));
  }
  void i32(int32_t v) { u32(uint32_t(v)); }
  void u16(uint16_t v) {
    out.push_back(char(v));
    out.push_back(char(v >> 8));
  }
  // Overwrites four bytes already written; the buffer must reach at least to at + 4.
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

// The writer plus what the records so far have put in force, kept so that it can be set again
// after a restore.
struct emf_state {
  writer w;
  uint32_t pen = 0, brush = 0, font = 0;  // slots in use, 0 none
  // Empty until the list sets the attribute, so reapply leaves untouched ones at the context's
  // defaults.
  std::optional<COLORREF> text, bk;
  std::optional<int> bk_mode, rop2, fill_mode, align;
  // True while a save record made for a clip still waits for its restore.
  bool clipped = false;

  // A new object in the kind's other slot, selected, then the old deleted.
  uint32_t next_slot(uint32_t current, uint32_t base) { return current == base ? base + 1 : base; }
  // The first pen takes slot 1; the second is made in slot 2 and selected before slot 1 is
  // deleted, and the third goes back to 1. Zero can mean "none" because the slots start at 1.
  void replace(uint32_t& current, uint32_t made) {
    w.simple(EMR_SELECTOBJECT, {made});
    if (current) w.simple(EMR_DELETEOBJECT, {current});
    current = made;
  }
  // A restore brings back the attributes of the moment of the save, so whatever the list changed
  // since then would be lost without these records.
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
  // Creates without selecting: a lasting brush goes through replace, a passing one is selected and
  // deleted by the caller.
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
    // The identity matrix, copied bit by bit because the record holds raw floats and a cast would
    // store their integer values.
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f}) {  // source transform
      uint32_t bits;
      std::memcpy(&bits, &f, 4);
      w.u32(bits);
    }
    w.u32(0), w.u32(0);                  // source background, usage
    // A zero bitmap header size is what tells the reader that this transfer has no source.
    w.u32(0), w.u32(0), w.u32(0), w.u32(0);  // no source bitmap
    w.end(at);
  }
  // The clip narrowed to a region (device pixels).
  void clip_region(const std::vector<RECT>& rects, const RECT& box) {
    const size_t at = w.begin(EMR_EXTSELECTCLIPRGN);
    // The region block is a 32-byte header and 16 bytes a rectangle: three rectangles give 32 + 48
    // = 80 bytes.
    w.u32(uint32_t(32 + rects.size() * 16));
    w.u32(RGN_AND);
    w.u32(32), w.u32(1), w.u32(uint32_t(rects.size())), w.u32(uint32_t(rects.size() * 16));
    w.rect(box);
    for (const RECT& r : rects) w.rect(r);
    w.end(at);
  }
  // The counts must add up to the number of points; read_emf refuses a record where they don't.
  void rings(const std::vector<POINT>& pts, const std::vector<int>& counts) {
    const size_t at = w.begin(EMR_POLYPOLYGON);
    w.rect(RECT{0, 0, -1, -1});
    w.u32(uint32_t(counts.size()));
    w.u32(uint32_t(pts.size()));
    for (int n : counts) w.u32(uint32_t(n));
    for (const POINT& p : pts) w.i32(p.x), w.i32(p.y);
    w.end(at);
  }
  void points(uint32_t type, const std::vector<POINT>& pts) {
    const size_t at = w.begin(type);
    // Right and bottom below left and top mean empty bounds; the real area stands in the header.
    RECT b{0, 0, -1, -1};
    w.rect(b);
    w.u32(uint32_t(pts.size()));
    for (const POINT& p : pts) w.i32(p.x), w.i32(p.y);
    w.end(at);
  }
};

// Field by field rather than as a block of memory, so the layout doesn't depend on the structure's
// packing: 20 bytes of numbers, 8 single bytes, then the whole face name array including what
// follows its zero.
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
  // The size of the fixed fields, so the characters follow them directly.
  const uint32_t text_at = 76;
  // Advances start at the next multiple of four after the text: three characters take 6 bytes,
  // rounded to 8, which gives 84. Empty text, or fewer advances than characters, gives 0, meaning
  // none; surplus advances are not written.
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
  // An image without area leaves no record at all, which is why this comes before begin.
  if (r.image_width <= 0 || r.image_height <= 0) return;
  writer& w = s.w;
  const size_t at = w.begin(EMR_STRETCHDIBITS);
  w.rect(r.rect);
  w.i32(r.rect.left), w.i32(r.rect.top);
  w.i32(0), w.i32(0), w.i32(r.image_width), w.i32(r.image_height);
  // The bitmap header follows the 80 fixed bytes and the pixels follow the header, at 120.
  const uint32_t bmi_at = 80, bmi_bytes = 40, bits_at = bmi_at + bmi_bytes;
  // Computed from the dimensions while the loop below writes the vector, so `pixels` must hold
  // exactly width times height entries: 10 by 4 pixels are 160 bytes.
  const uint32_t bits_bytes = uint32_t(r.image_width) * uint32_t(r.image_height) * 4;
  w.u32(bmi_at), w.u32(bmi_bytes), w.u32(bits_at), w.u32(bits_bytes);
  w.u32(DIB_RGB_COLORS);
  w.u32(r.rop);
  w.i32(r.rect.right - r.rect.left), w.i32(r.rect.bottom - r.rect.top);
  // A top-down 32-bit DIB of the record's pixels.
  w.u32(40), w.i32(r.image_width), w.i32(-r.image_height), w.u16(1), w.u16(32), w.u32(BI_RGB), w.u32(bits_bytes);
  w.u32(0), w.u32(0), w.u32(0), w.u32(0);
  // The top byte is unused in this bitmap format, so alpha is dropped.
  for (uint32_t p : r.pixels) w.u32(p & 0xFFFFFF);
  w.end(at);
}

}  // namespace

// The records keep the list's order, since each drawing call depends on the attributes set before
// it.
std::string display_list_emf(const display_list& list, const RECT& frame, const std::u16string& description) {
  emf_state s;
  writer& w = s.w;
  // The header, its totals filled in at the end.
  const size_t head = w.begin(EMR_HEADER);
  // With nothing drawn the bounds are written as empty, not as a single point at the origin.
  w.rect(list.any ? list.bounds : RECT{0, 0, -1, -1});
  w.rect(frame);
  w.u32(SIGNATURE);
  w.u32(0x10000);
  w.u32(0);  // bytes
  w.u32(0);  // records
  // The count includes slot 0, which the format reserves, so it is one more than the highest slot
  // used.
  w.u16(SLOT_COUNT), w.u16(0);
  w.u32(uint32_t(description.size()));
  w.u32(description.empty() ? 0 : uint32_t(HEADER_BYTES));
  w.u32(0);  // palette entries
  // Keeps the divisions below from dividing by zero.
  const int dpi_x = std::max(1, list.dpi_x), dpi_y = std::max(1, list.dpi_y);
  const int device_w = 1920, device_h = 1080;
  w.i32(device_w), w.i32(device_h);
  // Millimetres, rounded: 1920 pixels at 96 per inch give 488160 / 960 = 508. The reader gets the
  // resolution back from the ratio of pixels to millimetres, so the nominal device size itself
  // matters little.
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
      // The assignment inside the braces remembers the value for reapply and yields it for the
      // record in one step; the attribute cases below do the same.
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
        // Without a rectangle the list has no clip, and the restore above has already removed the
        // old one.
        if (r.has_rect) {
          // Saved before narrowing, so that the next clip or the end of the list can undo it.
          w.simple(EMR_SAVEDC, {});
          if (r.rects.empty())
            w.simple(EMR_INTERSECTCLIPRECT, {uint32_t(r.rect.left), uint32_t(r.rect.top), uint32_t(r.rect.right),
                                             uint32_t(r.rect.bottom)});
          else
            s.clip_region(r.rects, r.rect);
          s.clipped = true;
        }
        break;
      case dl_op::line:
        w.simple(EMR_MOVETOEX, {uint32_t(r.points[0].x), uint32_t(r.points[0].y)});
        w.simple(EMR_LINETO, {uint32_t(r.points[1].x), uint32_t(r.points[1].y)});
        break;
      case dl_op::polyline: s.points(EMR_POLYLINE, r.points); break;
      case dl_op::polygon: s.points(EMR_POLYGON, r.points); break;
      case dl_op::poly_polygon: s.rings(r.points, r.counts); break;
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
        // `value` is the corner's width and `width` its height.
        w.i32(r.value), w.i32(r.width);
        w.end(at);
        break;
      }
      case dl_op::text: write_text(s, r); break;
      case dl_op::fill_rect:
      case dl_op::frame_rect: {
        // These calls bring their own brush, so it passes through the spare slot and the list's
        // current brush keeps its own.
        s.create_brush(SLOT_TEMP, r.value, r.colour, r.hatch);
        w.simple(EMR_SELECTOBJECT, {SLOT_TEMP});
        const RECT& b = r.rect;
        if (r.op == dl_op::fill_rect) {
          s.pat_blt(b, PATCOPY);
        } else {
          // Four strips one pixel thick along the inside of the box; corners are painted twice,
          // which changes nothing because PATCOPY just overwrites.
          s.pat_blt(RECT{b.left, b.top, b.right, b.top + 1}, PATCOPY);
          s.pat_blt(RECT{b.left, b.bottom - 1, b.right, b.bottom}, PATCOPY);
          s.pat_blt(RECT{b.left, b.top, b.left + 1, b.bottom}, PATCOPY);
          s.pat_blt(RECT{b.right - 1, b.top, b.right, b.bottom}, PATCOPY);
        }
        // The lasting brush, or the default white one if none was set, is selected first so that
        // the passing brush is free when it is deleted.
        w.simple(EMR_SELECTOBJECT, {s.brush ? s.brush : EMF_STOCK | WHITE_BRUSH});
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
  // Pairs the last clip's save, so the picture ends with no state left saved.
  if (s.clipped) w.simple(EMR_RESTOREDC, {uint32_t(-1)});
  // No palette entries; the last field repeats this record's own length, 8 + 12 = 20.
  w.simple(EMR_EOF, {0, 16, 20});
  // Only now are the totals known; both include the header and the end record.
  w.put_at(head + 48, uint32_t(w.out.size()));
  w.put_at(head + 52, w.records);
  return w.out;
}

// ---- reading ----------------------------------------------------------------

namespace {

// Returns false so that a failed check can report and leave in one statement; `why` may be null.
bool refuse(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

bool read_emf(const uint8_t* data, size_t size, emf_picture& out, std::string* why) {
  if (!data || size < HEADER_BYTES) return refuse(why, "shorter than a header");
  emf_record head{0, data, 0};
  head.size = uint32_t(std::min<size_t>(size, HEADER_BYTES));
  if (head.u32(0) != EMR_HEADER || head.u32(40) != SIGNATURE) return refuse(why, "no header");
  const uint32_t header_size = head.u32(4), total = head.u32(48);
  // Longer headers are accepted, since later forms of the format add fields and the description
  // counts as part of it.
  if (header_size < HEADER_BYTES || header_size % 4 || header_size > size) return refuse(why, "header size");
  // Bytes after the declared total are ignored, but the total may not claim more than was given.
  if (total < header_size || total > size || total > MAX_BYTES) return refuse(why, "byte count past the block");
  head.size = header_size;
  const uint32_t n_desc = head.u32(60), desc_at = head.u32(64);
  std::u16string description;
  if (n_desc) {
    // The description must lie inside the header record. The count is compared first, so an absurd
    // one is turned away before it is doubled.
    if (n_desc > header_size / 2 || !head.has(desc_at, size_t(n_desc) * 2)) return refuse(why, "description");
    for (uint32_t i = 0; i < n_desc; ++i) description.push_back(char16_t(uint16_t(head.i16(desc_at + i * 2))));
  }
  const RECT frame = head.rect(24);
  const int32_t dev_w = head.i32(72), dev_h = head.i32(76), mm_w = head.i32(80), mm_h = head.i32(84);
  // Pixels per inch of the reference device; the screen's when it makes no sense.
  auto dpi = [](int32_t pixels, int32_t mm) {
    if (pixels <= 0 || mm <= 0) return 96;
    // For 1920 pixels on 508 mm this is 490220 / 5080, cut to 96, the value the writer started
    // from.
    const int64_t d = (int64_t(pixels) * 254 + int64_t(mm) * 5) / (int64_t(mm) * 10);
    return d >= 10 && d <= 4800 ? int(d) : 96;
  };
  const int dpi_x = dpi(dev_w, mm_w), dpi_y = dpi(dev_h, mm_h);

  // Every record checked before any is played.
  std::vector<emf_record> records;
  bool ended = false;
  for (size_t at = header_size; at < total;) {
    if (total - at < 8) return refuse(why, "a record past the end");
    emf_record r{0, data + at, 0};
    // Eight bytes, the type and the length, are all that is known to exist until the length has
    // been checked.
    r.size = 8;
    r.type = r.u32(0);
    const uint32_t length = r.u32(4);
    // The minimum of 8 also guarantees that the walk moves forward; a zero length would keep it at
    // the same record.
    if (length < 8 || length % 4 || length > total - at) return refuse(why, "a record's length");
    r.size = length;
    // Must precede emf_record_fits, which reads the fixed fields and subtracts their size from the
    // record's.
    if (length < emf_fixed_size(r.type)) return refuse(why, "a record shorter than its fields");
    if (!emf_record_fits(r)) return refuse(why, "a count or offset past its record");
    at += length;
    if (r.type == EMR_HEADER) return refuse(why, "a second header");
    // Anything after the end record is left unread, and the end record itself is not played.
    if (r.type == EMR_EOF) {
      ended = true;
      break;
    }
    // Holds a pointer into `data`, not a copy, so the caller's bytes must last until playing is
    // done.
    records.push_back(r);
  }
  if (!ended) return refuse(why, "no end record");

  gdi::recording_device device;
  device.dpi_x = dpi_x, device.dpi_y = dpi_y;
  HDC dc = gdi::create_recording_dc(device);
  if (!dc) return refuse(why, "no context");
  // The slot count is the low half of this field; at least one slot is kept even if the header
  // says none.
  play_emf_records(dc, std::max<uint32_t>(head.u32(56) & 0xFFFF, 1), records);
  // Taken while the context still exists; the shared pointer then keeps the list after the context
  // is deleted.
  out.list = gdi::recording_of(dc);
  DeleteDC(dc);
  if (!out.list) return refuse(why, "no list");
  out.list->dpi_x = dpi_x, out.list->dpi_y = dpi_y;
  auto px = [](LONG hundredths, int d) {
    // Hundredths of a millimetre to pixels, 2540 to the inch, rounded away from zero at the half:
    // 1000 at 96 per inch gives 97270 / 2540 = 38, and -1000 gives -38.
    return LONG((int64_t(hundredths) * d + (hundredths >= 0 ? 1270 : -1270)) / 2540);
  };
  out.frame = frame;
  out.pixels = RECT{px(frame.left, dpi_x), px(frame.top, dpi_y), px(frame.right, dpi_x), px(frame.bottom, dpi_y)};
  // An empty or inverted frame can't be mapped onto anything, so the drawn area stands in for it,
  // or one pixel if nothing was drawn.
  if (out.pixels.right <= out.pixels.left || out.pixels.bottom <= out.pixels.top)
    out.pixels = out.list->any ? out.list->bounds : RECT{0, 0, 1, 1};
  out.description = std::move(description);
  return true;
}

}  // namespace metafile
