#pragma once
// A Windows metafile read from bytes: the optional placeable header, the
// metafile header and the records, every record's length checked against
// the bytes (and against the parameters its function needs) before any of
// it is played. A metafile that fails a check is refused whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace metafile {

struct wmf_record {
  uint16_t function = 0;
  std::vector<uint16_t> params;  // the words after the record's header
  uint16_t word(size_t i) const { return i < params.size() ? params[i] : 0; }
  int16_t sword(size_t i) const { return int16_t(word(i)); }
  uint32_t dword(size_t i) const { return uint32_t(word(i)) | uint32_t(word(i + 1)) << 16; }
  // The parameter words from `i` on as bytes (a DIB, a text).
  std::string bytes_from(size_t i) const;
};

struct wmf_document {
  bool placeable = false;
  int16_t box_left = 0, box_top = 0, box_right = 0, box_bottom = 0;  // placeable only
  uint16_t units_per_inch = 0;                                        // placeable only
  uint16_t object_count = 0;
  std::vector<wmf_record> records;  // up to, not including, the end record
};

// False (with `why` set) for bytes that are not a sound metafile.
bool parse_wmf(const uint8_t* data, size_t size, wmf_document& out, std::string* why = nullptr);

// The placeable header's checksum: the XOR of its first ten words.
uint16_t placeable_checksum(const uint8_t* header);

// The picture's natural size in pixels at 96 per inch (from the placeable
// box, else from the first window extent), and the window it draws in.
struct wmf_frame {
  int width = 0, height = 0;
  int window_x = 0, window_y = 0, window_cx = 0, window_cy = 0;
};
bool wmf_natural_frame(const wmf_document& doc, wmf_frame& frame);

}  // namespace metafile
