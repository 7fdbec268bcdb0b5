// Resources of the language file, read on demand by index, and the pure
// parsing that turns their payloads into drawable parts.
#include <cstring>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/lang_state.h"
#include "engine/foundation/vfile.h"

// Follows an index to the record's offset in the image, then reads the head and payload from the
// open file. The file position is shared with other reads, so each read here seeks first.
void* lang_resource_load(int index, uint32_t kind) {
  const lang_file_image& image = lang_loaded.image;
  if (!lang_loaded.loaded || index < 0 || static_cast<uint32_t>(index) >= image.resource_count) return nullptr;
  uint32_t offset = lang_get_u32(image.bytes + image.resource_offsets + 4 * static_cast<uint32_t>(index));
  // A zero entry in the offset table yields no record.
  if (offset == 0) return nullptr;
  int file = lang_loaded.file;
  uint8_t head[sizeof(lang_resource_head)];
  if (vfile_seek(file, offset, 0) != offset || vfile_read(file, head, sizeof head) != static_cast<int32_t>(sizeof head)) return nullptr;
  // The head is decoded from little-endian bytes, so the record starts with native words, while
  // its payload stays as stored.
  lang_resource_head h{lang_get_u32(head), lang_get_u32(head + 4), lang_get_u32(head + 8)};
  if (h.check != LANG_CHECK || h.kind != kind) return nullptr;
  // The payload length comes from the file: it must fit in the file before
  // anything is allocated for it.
  int64_t file_size = vfile_seek(file, 0, 2);
  int64_t payload_at = static_cast<int64_t>(offset) + static_cast<int64_t>(sizeof head);
  // The first test must come first: a negative difference would turn into a huge unsigned value
  // and let any length pass.
  if (file_size < payload_at || h.length > static_cast<uint64_t>(file_size - payload_at)) return nullptr;
  if (vfile_seek(file, payload_at, 0) != payload_at) return nullptr;
  auto* record = static_cast<uint8_t*>(mem_calloc(sizeof h + h.length));
  std::memcpy(record, &h, sizeof h);
  if (vfile_read(file, record + sizeof h, static_cast<int32_t>(h.length)) != static_cast<int32_t>(h.length)) {
    mem_free(record);
    return nullptr;
  }
  return record;
}

// Fills `parts` only on success. Its colour and pixel pointers point into `header`, so that buffer
// must outlive them.
bool bitmap_info_parts(const uint8_t* header, size_t length, bitmap_parts* parts) {
  constexpr size_t INFO_BYTES = 40;
  if (!header || length < INFO_BYTES) return false;
  uint32_t header_size = lang_get_u32(header);
  bitmap_parts p{};
  p.width = static_cast<int32_t>(lang_get_u32(header + 4));
  p.height = static_cast<int32_t>(lang_get_u32(header + 8));
  p.planes = lang_get_u16(header + 12);
  p.bit_count = lang_get_u16(header + 14);
  p.compression = lang_get_u32(header + 16);
  uint32_t colours_used = lang_get_u32(header + 32);
  // INT32_MIN is refused because its negation, the row count, does not fit in 32 bits.
  if (header_size < INFO_BYTES || header_size > length || p.width <= 0 || p.height == 0 ||
      p.height == INT32_MIN || p.planes != 1)
    return false;
  uint32_t bits = p.bit_count;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  if (p.compression == 3 ? (bits != 16 && bits != 32) : p.compression != 0) return false;

  // A zero count means the full table for low depths, 256 entries at 8 bits, and none from 16 bits
  // up.
  p.colour_count = colours_used ? colours_used : bits < 16 ? 1u << bits : 0;
  if (p.colour_count > (bits <= 8 ? 1u << bits : 256u)) return false;
  uint64_t at = header_size;
  if (p.compression == 3) {
    // The masks follow a 40-byte header; larger headers hold them inside.
    uint64_t masks_at = header_size == INFO_BYTES ? at : INFO_BYTES;
    if (masks_at + 12 > length) return false;
    for (int i = 0; i < 3; ++i) p.masks[i] = lang_get_u32(header + masks_at + 4 * i);
    // Only here do the masks push the colour table back, from byte 40 to 52.
    if (header_size == INFO_BYTES) at += 12;
  }
  uint64_t colour_bytes = 4ull * p.colour_count;
  // Rounds the row's bits up to whole 32-bit words: width 5 at 24 bits is 120 bits, so 4 words or
  // 16 bytes.
  uint64_t row_bytes = (static_cast<uint64_t>(p.width) * bits + 31) / 32 * 4;
  uint64_t rows = p.height < 0 ? -static_cast<int64_t>(p.height) : p.height;
  uint64_t pixel_bytes = row_bytes * rows;
  // Even the largest width and height accepted keep this sum below 2^64, so it cannot wrap past
  // the test.
  if (at + colour_bytes + pixel_bytes > length) return false;
  p.colours = header + at;
  p.pixels = header + at + colour_bytes;
  p.row_bytes = static_cast<uint32_t>(row_bytes);
  p.pixel_bytes = static_cast<uint32_t>(pixel_bytes);
  *parts = p;
  return true;
}

int engine_cursor_resource_id(int number) {
  // One shift serves the whole run, as 101 + 4903 = 5004; the numbers below follow no common
  // shift.
  if (number >= 101 && number <= 148) return number + 4903;
  switch (number) {
    case 1149: return 5052;
    case 280: return 5053;
    case 32512: return 5002;  // the standard arrow
    case 32514: return 5003;  // the hourglass
    default: return 0;
  }
}
