// The engine's cursors, as records of the headless window layer: the
// engine's own cursor resources by number, else a cursor directory of the
// language file, else (for negative numbers) the system arrow.
#include <cstring>
#include <map>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/simulation/engine_defaults.h"

namespace {

constexpr uint32_t CURSOR_DIR_BYTES = 6;
constexpr uint32_t CURSOR_ENTRY_BYTES = 16;
constexpr uint32_t CURSOR_SIZE = 32;
constexpr uint32_t BITMAP_HEADER_BYTES = 40;

uint16_t u16_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32_at(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Map nodes do not move when others are added, so pointers from load_engine_cursor hold until
// free_engine_cursors clears the map.
std::map<int, engine_cursor>& cursor_cache() {
  static std::map<int, engine_cursor> cache;
  return cache;
}

// The first 32 x 32 entry of a cursor directory whose image (header, palette
// and both planes) lies inside the payload. False for anything else.
bool read_cursor_directory(const uint8_t* bytes, uint32_t length, engine_cursor* cursor) {
  // A cursor directory starts with a zero word and then type 2; type 1 would be an icon.
  if (length < CURSOR_DIR_BYTES || u16_at(bytes) != 0 || u16_at(bytes + 2) != 2) return false;
  uint32_t count = u16_at(bytes + 4);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t at = CURSOR_DIR_BYTES + i * CURSOR_ENTRY_BYTES;
    if (at + CURSOR_ENTRY_BYTES > length) return false;
    const uint8_t* entry = bytes + at;
    // Only entries of another size are passed over. A 32 x 32 entry that fails a later check ends
    // the search.
    if (entry[0] != CURSOR_SIZE || entry[1] != CURSOR_SIZE) continue;
    uint32_t image_bytes = u32_at(entry + 8);
    uint32_t offset = u32_at(entry + 12);
    // The offset is tested first so that length - offset cannot wrap, and the header must fit
    // before its fields are read.
    if (offset > length || image_bytes > length - offset || image_bytes < BITMAP_HEADER_BYTES) return false;
    const uint8_t* image = bytes + offset;
    uint16_t bit_count = u16_at(image + 14);
    uint32_t colours = u32_at(image + 32);
    // Zero colours means the full palette of the depth: 4 bits give 16 colours, so the palette
    // ends at 40 + 4 * 16 = 104 bytes.
    if (colours == 0 && bit_count < 16) colours = 1u << bit_count;
    if (u32_at(image + 16) == 3) colours += 3;  // bit-field masks
    // The sum is 64-bit because the colour count comes from the file and four times it could wrap
    // in 32 bits.
    uint64_t palette_end = BITMAP_HEADER_BYTES + 4ull * colours;
    if (palette_end > image_bytes) return false;
    // In a cursor entry these two words hold the hot spot.
    cursor->hot_x = u16_at(entry + 4);
    cursor->hot_y = u16_at(entry + 6);
    return true;
  }
  return false;
}

bool language_file_cursor(int number, engine_cursor* cursor) {
  void* record = lang_resource_load(number, LANG_RES_CURSOR);
  if (!record) return false;
  const auto* head = static_cast<const lang_resource_head*>(record);
  bool found = read_cursor_directory(reinterpret_cast<const uint8_t*>(head + 1), head->length, cursor);
  mem_free(record);
  return found;
}

}  // namespace

const engine_cursor* load_engine_cursor(int number) {
  auto& cache = cursor_cache();
  if (auto found = cache.find(number); found != cache.end()) return &found->second;
  engine_cursor cursor{number, CURSOR_FROM_SYSTEM, 0, 0, 0};
  // The engine's own resource wins, even for a negative number.
  if (int id = engine_cursor_resource_id(number); id != 0) {
    cursor.source = CURSOR_FROM_ENGINE;
    cursor.resource = id;
  } else if (number < 0) {
    cursor.source = CURSOR_FROM_SYSTEM;
  } else if (language_file_cursor(number, &cursor)) {
    cursor.source = CURSOR_FROM_LANGUAGE_FILE;
    cursor.resource = number;
  } else {
    // A failure is not cached, so the next call for this number looks again.
    return nullptr;
  }
  return &cache.emplace(number, cursor).first->second;
}

void free_engine_cursors() { cursor_cache().clear(); }
