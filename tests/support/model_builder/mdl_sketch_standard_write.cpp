// Stored sketch views written back in the standard text form, field for
// field as its reader maps them; deleted records are left out, so the
// numbers of the records written keep their places.
#include <algorithm>
#include <sstream>

#include "engine/foundation/chunk_file.h"
#include "tests/support/model_builder/mdl_sketch.h"
#include "tests/support/model_builder/mdl_sketch_fields.h"
#include "tests/support/model_builder/mdl_sketch_store.h"

namespace model_builder {

namespace {

// Goes out once, ahead of the views, even when the model has none.
const char* const VERSION_LINE = "V300  Do not put anything below this section - it will be ignored";

// The little-endian readers give unsigned values, so the cast brings the sign back: a stored
// 0xFFFF becomes -1 here, and 0xFFFFFFFF becomes -1 in s32.
int16_t s16(const uint8_t* p, size_t at) { return static_cast<int16_t>(get_le16(p + at)); }
int32_t s32(const uint8_t* p, size_t at) { return static_cast<int32_t>(get_le32(p + at)); }

// Stops at the first zero byte or at size, so a field filled to its last byte needs no terminator.
std::string c_text(const uint8_t* p, size_t size) {
  size_t n = 0;
  while (n < size && p[n]) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Face, size and colour are always present in a view record, so their flags are set outright,
// while style counts only when nonzero. The font bytes from 24 on have the layout put_sketch_font
// writes.
void style_line(std::ostream& out, const uint8_t* r) {
  sketch_font font;
  font.has_face = font.has_size = font.has_colour = true;
  font.colour = s32(r, 24);
  font.size = r[28];
  font.style = r[29];
  font.has_style = font.style != 0;
  font.face = c_text(r + 32, SKETCH_FACE_BYTES);
  // An unset delay-arrow colour reads back as the new view's.
  int32_t delay = s32(r, 68) == 0xC0C0C0 ? -1 : s32(r, 68);
  out << '$' << sketch_colour_text(s32(r, 8)) << ",0," << sketch_font_text(font) << '|'
      << sketch_colour_text(s32(r, 12)) << '|' << sketch_colour_text(s32(r, 16)) << '|'
      << sketch_colour_text(s32(r, 20)) << '|' << sketch_colour_text(delay) << "|96,96," << s16(r, 126) << ','
      << static_cast<int>(r[124]) << '\n';
}

// Writes nothing when a type 10 variable has no name or a picture type has no block; the id is
// then missing from the text and later ids do not move up.
void node_line(std::ostream& out, model_db model, int view, int id, const uint8_t* r, uint32_t length,
               const std::vector<uint8_t>* block, const sketch_picture_namer& picture_file) {
  uint8_t type = r[2], attr = r[19];
  // Length of the fixed part, after which any text begins: 24 bytes without attributes, 40 with
  // them, 72 when bit 0x20 adds a face at byte 40. A 30-byte record with attr 0 has at most 6
  // bytes of text.
  size_t header = attr == 0 ? 24 : (attr & 0x20) ? 72 : 40;
  bool with_text = (type == 12 || (r[17] & 4)) && length > header;
  std::string text = with_text ? c_text(r + header, length - header) : "";
  int32_t reference = s32(r, 4);
  std::string name;
  if (type == 10) {
    const char* v = var_name(model, reference);
    if (!v) return;
    name = v;
  } else if (type == 11) {
    name = std::to_string(reference);
  } else if (type == 12) {
    // Bit 4 or a nonzero reference puts a picture number in the name field; otherwise the quoted
    // text stands there.
    name = (r[17] & 4) || reference ? std::to_string(swap_picture_number(reference)) : quote_sketch_text(text);
  } else {
    if (!block) return;
    name = quote_sketch_text(picture_file(view, id, type, *block));
  }
  // Type 32 goes out as 31, although picture_file was given the stored type. Single bytes are
  // widened to int because a stream would print them as characters.
  out << (type == 32 ? 31 : type) << ',' << id << ',' << name << ',' << s16(r, 8) << ',' << s16(r, 10) << ','
      << s16(r, 12) << ',' << s16(r, 14) << ',' << static_cast<int>(r[16]) << ',' << static_cast<int>(r[17]) << ','
      << static_cast<int>(r[18]) << ',' << (attr ? 1 : 0) << ',' << (r[20] == 255 ? -1 : r[20]) << ','
      << static_cast<int>(static_cast<int8_t>(r[21])) << ',' << static_cast<int>(static_cast<int8_t>(r[22])) << ','
      << static_cast<int>(static_cast<int8_t>(r[23]));
  // Each bit of attr guards one value: 1 and 4 the two colours, 2 the font colour, 8 the size,
  // 0x10 the style, 0x20 the face. A clear colour bit is written as -1.
  if (attr) {
    sketch_font font;
    font.has_face = attr & 0x20;
    font.has_size = attr & 8;
    font.has_style = attr & 0x10;
    font.has_colour = attr & 2;
    font.colour = s32(r, 32);
    font.size = r[36];
    font.style = r[37];
    font.face = font.has_face ? c_text(r + 40, SKETCH_FACE_BYTES) : "";
    out << ',' << sketch_colour_text((attr & 1) ? s32(r, 24) : -1) << ','
        << sketch_colour_text((attr & 4) ? s32(r, 28) : -1) << ',' << sketch_font_text(font);
  }
  out << '\n';
  // The line is written even for empty text, so bit 4 always means one more line follows.
  if (r[17] & 4) out << text << '\n';
}

void arrow_line(std::ostream& out, int id, const uint8_t* r, uint32_t length) {
  uint32_t n = r[13];
  // Points take four bytes each from byte 16, so three points put the attributes at 28. A record
  // too short for its own points is dropped.
  size_t attr_at = 16 + 4 * n;
  if (attr_at > length) return;
  uint8_t attr = r[12];
  size_t attr_bytes = attr == 0 ? 0 : (attr & 0x20) ? 44 : 12;
  sketch_font font;
  int32_t colour = -1;
  if (attr && attr_at + attr_bytes <= length) {
    const uint8_t* a = r + attr_at;
    colour = s32(a, 0);
    font.has_colour = attr & 2;
    font.has_size = attr & 8;
    font.has_style = attr & 0x10;
    font.has_face = attr & 0x20;
    font.colour = colour;
    // A stored face shifts size and style from bytes 4 and 5 to bytes 8 and 9.
    font.size = (attr & 0x20) ? a[8] : a[4];
    font.style = (attr & 0x20) ? a[9] : a[5];
    if (font.has_face) font.face = c_text(a + 12, SKETCH_FACE_BYTES);
  }
  // 0x3A joins bits 2, 8, 0x10 and 0x20, so an arrow with only bit 1 keeps its colour but gets an
  // empty font field.
  bool has_font = attr & 0x3A;
  out << "1," << id << ',' << get_le16(r + 4) << ',' << get_le16(r + 6) << ',' << static_cast<int>(r[8]) << ','
      << static_cast<int>(r[9]) << ',' << static_cast<int>(r[10]) << ',' << static_cast<int>(r[11]) << ','
      << (has_font ? 1 : 0) << ',' << static_cast<int>(r[14]) << ",0,"
      << sketch_colour_text((attr & 1) ? colour : -1) << ',' << (has_font ? sketch_font_text(font) : "") << ','
      << n << '|';
  for (uint32_t k = 0; k < n; ++k) out << '(' << s16(r, 16 + 4 * k) << ',' << s16(r, 18 + 4 * k) << ")|";
  out << '\n';
  // Text follows the attributes; when no bytes are left, an empty line still goes out.
  if (r[10] == 1) out << (attr_at + attr_bytes < length ? c_text(r + attr_at + attr_bytes, length - attr_at - attr_bytes) : "") << '\n';
}

}  // namespace

std::string standard_sketch_text(model_db model, const sketch_picture_namer& picture_file) {
  std::ostringstream out;
  out << VERSION_LINE << '\n';
  const std::vector<sketch_view>& views = model_parts_of(model)->sketch_views;
  for (size_t v = 0; v < views.size(); ++v) {
    const sketch_view& view = views[v];
    out << '*' << c_text(view.record + SKETCH_VIEW_NAME_AT, SKETCH_VIEW_NAME_BYTES) << '\n';
    // An absent view is just its star and name line, which keeps the numbering of the views after
    // it.
    if (get_le32(view.record) == 0) continue;
    style_line(out, view.record);
    // Slot 0 holds no object, so numbering starts at 1; the smaller of the two counts keeps k
    // inside index_array.
    uint32_t count = std::min<uint32_t>(get_le16(view.record + 64), static_cast<uint32_t>(view.index_array.size()));
    for (uint32_t k = 1; k < count; ++k) {
      const auto* r = reinterpret_cast<const uint8_t*>(hblock_words(view.items) + view.index_array[k]);
      uint32_t length = get_le16(r);
      // A deleted record has type 0 and matches neither branch, so its number is passed over.
      if (r[2] == 1) {
        arrow_line(out, static_cast<int>(k), r, length);
      } else if (r[2] >= 10) {
        const std::vector<uint8_t>* block = k < view.item_data.size() ? &view.item_data[k].sized : nullptr;
        node_line(out, model, static_cast<int>(v + 1), static_cast<int>(k), r, length, block, picture_file);
      }
    }
  }
  return out.str();
}

std::vector<uint8_t> sketch_picture_file_bytes(int type, const std::vector<uint8_t>& block) {
  if (block.size() < 8) return {};
  size_t start = 4, size = 0;
  const uint8_t* b = block.data();
  if (type == 30) {
    size = get_le32(b + 6);  // the BMP file header's own size
  } else if (type == 32) {
    if (block.size() >= 56) size = get_le32(b + 4 + 48);  // the enhanced metafile header's byte count
  } else if (type == 31) {
    // The long form has the 16 bytes of sketch_metafile_head after the size word, so the file
    // starts at 20; otherwise it starts at 12. A first value of at most 10 marks the long form.
    bool long_form = block.size() >= 24 && get_le32(b + 4) <= 10;
    start = long_form ? 20 : 12;
    if (block.size() < start + 18) return {};
    bool placeable = get_le32(b + start) == 0x9AC6CDD7;
    // The size counts 16-bit words and leaves out the 22-byte placeable header. In a long-form
    // placeable block it sits at 20 + 22 + 6 = 48, and a value of 100 gives 222 bytes.
    size_t words_at = start + (placeable ? 22 : 0) + 6;  // the metafile header's size in words
    if (words_at + 4 > block.size()) return {};
    size = (placeable ? 22 : 0) + 2 * static_cast<size_t>(get_le32(b + words_at));
  } else {
    return {};
  }
  // A missing or oversized count falls back to the rest of the block, which can include the
  // padding zeros at its end.
  if (size == 0 || start + size > block.size()) size = block.size() - start;
  return std::vector<uint8_t>(block.begin() + static_cast<std::ptrdiff_t>(start),
                              block.begin() + static_cast<std::ptrdiff_t>(start + size));
}

}  // namespace model_builder
