// Recording and writing metafiles (see wmf_recorder.h).
#include "platform/metafile/wmf_recorder.h"

#include <algorithm>

#include "platform/metafile/wmf_document.h"
#include "platform/metafile/wmf_records.h"
#include "platform/text/codepage.h"

namespace metafile {

namespace {

// Turns drawing calls into 16-bit metafile records and assembles them into a byte string. Each
// public drawing call packs its arguments into words and hands them to record(), which appends a
// finished record to records_ and tracks the longest one. The create calls also claim an index
// from take_slot(), which the caller later gives to select_object() and delete_object(). bytes()
// wraps the accumulated records in a header and an end record without changing the recorder, and
// placeable_bytes() puts the placeable header in front of that.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
uint16_t lo(uint32_t v) { return uint16_t(v); }
uint16_t hi(uint32_t v) { return uint16_t(v >> 16); }
// Keeps the low 16 bits in two's complement, so -5 becomes 0xFFFB; values outside the 16-bit range
// lose their high bits.
uint16_t w(int v) { return uint16_t(int16_t(v)); }

// Packs bytes low byte first and pads an odd length with a zero byte: "abc" gives 0x6261, 0x0063.
// The cast through uint8_t keeps bytes above 0x7F from sign-extending into the neighbouring byte.
std::vector<uint16_t> words_of(const std::string& bytes) {
  std::vector<uint16_t> out((bytes.size() + 1) / 2, 0);
  for (size_t i = 0; i < bytes.size(); ++i) out[i / 2] |= uint16_t(uint8_t(bytes[i]) << (i % 2 ? 8 : 0));
  return out;
}

}  // namespace

void wmf_recorder::record(uint16_t function, const std::vector<uint16_t>& params) {
  // The size counts words and includes the record's own prefix: two words of size and one of
  // function. A move_to has two parameters and so a size of 5.
  const size_t words = 3 + params.size();
  put32(records_, uint32_t(words));
  put16(records_, function);
  for (uint16_t p : params) put16(records_, p);
  largest_ = std::max(largest_, words);
}

void wmf_recorder::record(uint16_t function, std::initializer_list<uint16_t> params) {
  // Building a vector selects the other overload; passing the list on would call this one again.
  record(function, std::vector<uint16_t>(params));
}

// Must run once per create record, in record order, or the returned indices drift from those the
// player assigns.
int wmf_recorder::take_slot() {
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i]) {
      slots_[i] = true;
      return int(i);
    }
  slots_.push_back(true);
  // Slots are freed but never removed, so this ends as the highest number of objects alive at
  // once, which the header reports.
  objects_ = std::max(objects_, slots_.size());
  return int(slots_.size() - 1);
}

// Metafile parameters are stored last argument first, so y comes before x here and bottom before
// left in the rectangle records.
void wmf_recorder::set_window_org(int x, int y) { record(META_SETWINDOWORG, {w(y), w(x)}); }
void wmf_recorder::set_window_ext(int cx, int cy) { record(META_SETWINDOWEXT, {w(cy), w(cx)}); }
void wmf_recorder::set_bk_color(COLORREF c) { record(META_SETBKCOLOR, {lo(c), hi(c)}); }
void wmf_recorder::set_bk_mode(int mode) { record(META_SETBKMODE, {w(mode)}); }
void wmf_recorder::set_map_mode(int mode) { record(META_SETMAPMODE, {w(mode)}); }
void wmf_recorder::intersect_clip_rect(int left, int top, int right, int bottom) {
  record(META_INTERSECTCLIPRECT, {w(bottom), w(right), w(top), w(left)});
}
void wmf_recorder::set_text_color(COLORREF c) { record(META_SETTEXTCOLOR, {lo(c), hi(c)}); }
void wmf_recorder::set_rop2(int mode) { record(META_SETROP2, {w(mode)}); }
void wmf_recorder::set_poly_fill_mode(int mode) { record(META_SETPOLYFILLMODE, {w(mode)}); }
void wmf_recorder::set_text_align(UINT align) { record(META_SETTEXTALIGN, {w(int(align))}); }

int wmf_recorder::create_pen(int style, int width, COLORREF colour) {
  // The pen width is stored as a point; its y word is 0 and only x carries the width.
  record(META_CREATEPENINDIRECT, {w(style), w(width), 0, lo(colour), hi(colour)});
  return take_slot();
}

int wmf_recorder::create_brush(const LOGBRUSH& b) {
  record(META_CREATEBRUSHINDIRECT, {w(int(b.lbStyle)), lo(b.lbColor), hi(b.lbColor), w(int(b.lbHatch))});
  return take_slot();
}

// Nine words of metrics, with the byte-sized fields packed in pairs, are followed by the face
// name.
int wmf_recorder::create_font(const LOGFONTW& f) {
  std::vector<uint16_t> p = {w(f.lfHeight), w(f.lfWidth), w(f.lfEscapement), w(f.lfOrientation), w(f.lfWeight),
                             uint16_t(f.lfItalic | f.lfUnderline << 8), uint16_t(f.lfStrikeOut | f.lfCharSet << 8),
                             uint16_t(f.lfOutPrecision | f.lfClipPrecision << 8),
                             uint16_t(f.lfQuality | f.lfPitchAndFamily << 8)};
  std::u16string face;
  for (size_t i = 0; i < LF_FACESIZE && f.lfFaceName[i]; ++i) face.push_back(f.lfFaceName[i]);
  std::string narrow;
  plat_utf16_to_codepage(1252, face, narrow);
  // The name field has a fixed size of 32 bytes, or 16 words, so shorter names are filled with
  // zeros.
  narrow.resize(32, '\0');
  const std::vector<uint16_t> name = words_of(narrow);
  p.insert(p.end(), name.begin(), name.end());
  record(META_CREATEFONTINDIRECT, p);
  return take_slot();
}

void wmf_recorder::select_object(int index) { record(META_SELECTOBJECT, {w(index)}); }

void wmf_recorder::delete_object(int index) {
  record(META_DELETEOBJECT, {w(index)});
  // Frees the index for reuse: with 0, 1 and 2 alive, deleting 1 makes the next create return 1.
  // An index out of range is still recorded but frees nothing.
  if (index >= 0 && size_t(index) < slots_.size()) slots_[size_t(index)] = false;
}

void wmf_recorder::save_dc() { record(META_SAVEDC, {}); }
void wmf_recorder::restore_dc(int relative) { record(META_RESTOREDC, {w(relative)}); }
void wmf_recorder::move_to(int x, int y) { record(META_MOVETO, {w(y), w(x)}); }
void wmf_recorder::line_to(int x, int y) { record(META_LINETO, {w(y), w(x)}); }
void wmf_recorder::rectangle(int l, int t, int r, int b) { record(META_RECTANGLE, {w(b), w(r), w(t), w(l)}); }
void wmf_recorder::ellipse(int l, int t, int r, int b) { record(META_ELLIPSE, {w(b), w(r), w(t), w(l)}); }
void wmf_recorder::round_rect(int l, int t, int r, int b, int cx, int cy) {
  record(META_ROUNDRECT, {w(cy), w(cx), w(b), w(r), w(t), w(l)});
}

void wmf_recorder::polygon(const POINT* pts, int count) {
  std::vector<uint16_t> p = {w(count)};
  for (int i = 0; i < count; ++i) p.push_back(w(pts[i].x)), p.push_back(w(pts[i].y));
  record(META_POLYGON, p);
}

void wmf_recorder::polyline(const POINT* pts, int count) {
  std::vector<uint16_t> p = {w(count)};
  for (int i = 0; i < count; ++i) p.push_back(w(pts[i].x)), p.push_back(w(pts[i].y));
  record(META_POLYLINE, p);
}

// All counts come first, then the points of every polygon back to back; pts must hold as many
// points as the counts add up to.
void wmf_recorder::poly_polygon(const POINT* pts, const int* counts, int polys) {
  std::vector<uint16_t> p = {w(polys)};
  size_t total = 0;
  for (int i = 0; i < polys; ++i) p.push_back(w(counts[i])), total += size_t(counts[i]);
  for (size_t i = 0; i < total; ++i) p.push_back(w(pts[i].x)), p.push_back(w(pts[i].y));
  record(META_POLYPOLYGON, p);
}

void wmf_recorder::set_pixel(int x, int y, COLORREF c) { record(META_SETPIXEL, {lo(c), hi(c), w(y), w(x)}); }

void wmf_recorder::pat_blt(int x, int y, int cx, int cy, DWORD rop) {
  record(META_PATBLT, {lo(rop), hi(rop), w(cy), w(cx), w(y), w(x)});
}

void wmf_recorder::text_out(int x, int y, const std::u16string& text) {
  std::string narrow;
  plat_utf16_to_codepage(1252, text, narrow);
  // The count is in bytes after conversion, without the padding byte: "Hi!" stores 3, then two
  // words of text, then y and x.
  std::vector<uint16_t> p = {w(int(narrow.size()))};
  const std::vector<uint16_t> t = words_of(narrow);
  p.insert(p.end(), t.begin(), t.end());
  p.push_back(w(y));
  p.push_back(w(x));
  record(META_TEXTOUT, p);
}

void wmf_recorder::stretch_dib(int x, int y, int cx, int cy, int sx, int sy, int sw, int sh, const std::string& dib,
                               DWORD rop) {
  std::vector<uint16_t> p = {lo(rop), hi(rop), DIB_RGB_COLORS, w(sh), w(sw), w(sy), w(sx), w(cy), w(cx), w(y), w(x)};
  const std::vector<uint16_t> d = words_of(dib);
  p.insert(p.end(), d.begin(), d.end());
  record(META_STRETCHDIB, p);
}

std::string wmf_recorder::bytes() const {
  std::vector<uint8_t> out;
  // The file size in words: 9 of header, the records, 3 of end record. A recording with a single
  // move_to gives 9 + 5 + 3 = 17 words, 34 bytes.
  const size_t words = 9 + records_.size() / 2 + 3;
  put16(out, 1);      // in memory
  put16(out, 9);      // header words
  put16(out, 0x300);  // version
  put32(out, uint32_t(words));
  put16(out, uint16_t(objects_));
  put32(out, uint32_t(largest_));
  put16(out, 0);
  out.insert(out.end(), records_.begin(), records_.end());
  put32(out, 3);
  put16(out, META_EOF);
  return std::string(out.begin(), out.end());
}

std::string wmf_recorder::placeable_bytes(int left, int top, int right, int bottom, int units_per_inch) const {
  std::vector<uint8_t> head;
  put32(head, placeable_key);
  put16(head, 0);
  put16(head, w(left)), put16(head, w(top)), put16(head, w(right)), put16(head, w(bottom));
  put16(head, w(units_per_inch));
  put32(head, 0);
  // The checksum covers the 20 bytes written so far, so it has to be computed after all other
  // fields and appended last.
  put16(head, placeable_checksum(head.data()));
  return std::string(head.begin(), head.end()) + bytes();
}

}  // namespace metafile
