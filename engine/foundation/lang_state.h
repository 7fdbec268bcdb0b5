#pragma once
// The loaded language file, shared by the routines of lang_*.cpp only.
#include <cstdint>

#include "engine/foundation/memory.h"

// The in-memory image holds the 60-byte header and everything after it up to
// the end of the text area. Its header words keep the file's values, except
// word 4 (the open file) and word 7 (the resource handle block), which are
// this process's own.
struct lang_file_image {
  uint8_t* bytes = nullptr;  // mapped from the file (vfile_map_bytes), else from mem_alloc_try
  bool mapped = false;
  uint32_t size = 0;
  uint32_t message_count = 0;
  uint32_t resource_count = 0;
  uint32_t text_size = 0;
  // Byte offsets inside the image.
  uint32_t resource_offsets = 0;
  uint32_t tables = 0;
  uint32_t text_area = 0;
};

struct lang_file_state {
  lang_file_image image;
  int file = -1;                 // virtual file slot, open while loaded
  handle_block resources = 0;    // resources loaded from the file
  bool loaded = false;
};

extern lang_file_state lang_loaded;

// Points the table accessors into the image, or back at the built-in tables.
void lang_tables_attach(const lang_file_image* image);

inline uint32_t lang_get_u32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t lang_get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void lang_put_u32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
