// The layer's own dialog templates, written the way a resource compiler
// lays them out.
#include "platform/dialogs/dialog_template_writer.h"

namespace {
// The count follows the 4-byte style and the 4-byte extended style.
constexpr size_t count_offset = 8;  // DLGTEMPLATE::cdit
}

plat_dialog_template_writer::plat_dialog_template_writer(DWORD style, short x, short y, short cx, short cy,
                                                         std::u16string caption, WORD points, std::u16string face) {
  const bool font = !face.empty();
  // The bit is made to agree with the face whatever the caller passed, because a reader decides by
  // it whether font fields follow the caption.
  put32(font ? style | DS_SETFONT : style & ~DS_SETFONT);
  put32(0);
  put16(0);  // item count, raised by item()
  put16(WORD(x));
  put16(WORD(y));
  put16(WORD(cx));
  put16(WORD(cy));
  put16(0);  // no menu
  put16(0);  // the standard dialog class
  put_text(caption);
  if (font) {
    put16(points);
    put_text(face);
  }
}

void plat_dialog_template_writer::item(WORD class_ordinal, DWORD style, short x, short y, short cx, short cy, int id,
                                       std::u16string text) {
  item_head(style, x, y, cx, cy, id);
  // 0xFFFF announces that an ordinal follows in place of a class name.
  put16(0xFFFF);
  put16(class_ordinal);
  item_tail(text);
}

void plat_dialog_template_writer::item(const std::u16string& class_name, DWORD style, short x, short y, short cx,
                                       short cy, int id, std::u16string text) {
  item_head(style, x, y, cx, cy, id);
  put_text(class_name);
  item_tail(text);
}

void plat_dialog_template_writer::item_head(DWORD style, short x, short y, short cx, short cy, int id) {
  // The padding goes in front of an item, since the texts before it can end on any even offset;
  // the last item gets none after it.
  align4();
  put32(style | WS_CHILD);
  put32(0);
  put16(WORD(x));
  put16(WORD(y));
  put16(WORD(cx));
  put16(WORD(cy));
  // Only the low 16 bits are kept, so an id of -1 is stored as 0xFFFF.
  put16(WORD(id));
}

void plat_dialog_template_writer::item_tail(const std::u16string& text) {
  put_text(text);
  put16(0);  // no creation data
  // The count is raised in place, low byte first (0x00FF becomes 0x0100), so the template is
  // complete after each item and needs no closing call.
  WORD count = WORD(bytes_[count_offset] | (bytes_[count_offset + 1] << 8));
  ++count;
  bytes_[count_offset] = uint8_t(count);
  bytes_[count_offset + 1] = uint8_t(count >> 8);
}

void plat_dialog_template_writer::put16(WORD v) {
  bytes_.push_back(uint8_t(v));
  bytes_.push_back(uint8_t(v >> 8));
}

void plat_dialog_template_writer::put32(DWORD v) {
  // Low word first, and put16 writes the low byte first, which gives the little-endian order
  // templates use.
  put16(WORD(v));
  put16(WORD(v >> 16));
}

void plat_dialog_template_writer::put_text(const std::u16string& s) {
  for (char16_t c : s) put16(c);
  put16(0);
}

void plat_dialog_template_writer::align4() {
  while (bytes_.size() % 4) bytes_.push_back(0);
}
