#pragma once
// The zip side of XLSX packages: the central directory, the parts' data and
// raw inflating in small steps, so that a large sheet part is never held in
// memory whole. Only the stored (0) and deflated (8) methods are read.
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

struct zip_entry {
  std::string name;
  uint16_t method = 0;
  uint32_t compressed_size = 0;
  uint32_t uncompressed_size = 0;
  uint32_t local_header_offset = 0;
};

// Reads the central directory of the file open in `handle` (`size` bytes).
// On failure, the error tag ("nodir", "de2", "fi", ...) and false.
bool zip_read_directory(int handle, int64_t size, std::vector<zip_entry>& out, const char** tag);

// One part read step by step: at most 2048 compressed bytes offered and
// 4096 bytes produced per step.
struct zip_inflate {
  int handle = -1;
  const zip_entry* entry = nullptr;
  z_stream stream{};
  bool started = false;  // inflateInit2 done
  bool failed = false;   // damaged data or a read error: the part ended early
  uint32_t compressed_left = 0;
  uint32_t uncompressed_left = 0;
  uint32_t input_kept = 0;
  uint8_t input[2048];
  uint8_t output[4096];
  uint32_t output_count = 0;
  uint32_t output_position = 0;
};

// Positions at the part's data and starts reading it; false (with a tag)
// for a bad local header, a part past the end of the file or an unknown
// compression method ("method").
bool zip_begin(zip_inflate* z, int handle, int64_t file_size, const zip_entry* entry, const char** tag);
// The next byte of the part, or -1 at its end (z->failed tells a damaged end).
int zip_next_byte(zip_inflate* z);
void zip_end(zip_inflate* z);
// The whole part (at most WORKBOOK_BYTE_LIMIT bytes); false with a tag.
bool zip_read_part(int handle, int64_t file_size, const zip_entry* entry, std::string& out, const char** tag);
