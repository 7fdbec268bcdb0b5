// Zip packages read through the virtual file layer: the end record is
// searched backwards in 1024-byte windows (the package comment may be of any
// length), every size and offset of the directory is checked against the
// file, and parts are inflated in small steps.
#include "engine/import/xlsx_zip.h"

#include <cstring>

#include "engine/foundation/vfile.h"
#include "engine/import/workbook.h"

namespace {

constexpr int32_t SEARCH_WINDOW = 1024;
constexpr int32_t SEARCH_STEP = 1020;  // windows overlap by the signature's 4 bytes
constexpr uint32_t CENTRAL_RECORD = 46;
constexpr uint32_t LOCAL_HEADER = 30;
// Deflate cannot expand more than about 1032 to 1.
constexpr uint64_t DEFLATE_RATIO = 1032;

// Zip fields are little-endian and may stand at odd offsets; building them from bytes depends on
// neither the host's byte order nor alignment.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// A short read counts as failure. The file position is left just past the bytes read.
bool read_at(int handle, int64_t offset, void* buffer, int32_t count) {
  if (vfile_seek(handle, offset, 0) != offset) return false;
  return vfile_read(handle, buffer, count) == count;
}

// The offset of the end record, or a negative value with the tag set.
int64_t find_end_record(int handle, int64_t size, const char** tag) {
  uint8_t window[SEARCH_WINDOW];
  // A file of 3000 bytes is searched from 1976, then 956, then 0. The first two windows share
  // bytes 1976 to 1979, so a signature across their border is seen whole.
  int64_t start = size > SEARCH_WINDOW ? size - SEARCH_WINDOW : 0;
  for (;;) {
    int32_t count = static_cast<int32_t>(size - start < SEARCH_WINDOW ? size - start : SEARCH_WINDOW);
    if (vfile_seek(handle, start, 0) != start) {
      *tag = "fdir1";
      return -1;
    }
    if (vfile_read(handle, window, count) != count) {
      *tag = "fdir2";
      return -1;
    }
    // Scanned from the back so that the signature nearest the file's end wins. With fewer than 4
    // bytes the loop does not run.
    for (int32_t i = count - 4; i >= 0; --i)
      if (window[i] == 0x50 && window[i + 1] == 0x4B && window[i + 2] == 0x05 && window[i + 3] == 0x06) {
        // A record at offset 0 has no room for a directory before it. `start` is 0 here, so
        // leaving this loop also ends the search, with "nodir".
        if (start + i == 0) break;
        return start + i;
      }
    if (start == 0) break;
    start = start > SEARCH_STEP ? start - SEARCH_STEP : 0;
  }
  *tag = "nodir";
  return -1;
}

}  // namespace

bool zip_read_directory(int handle, int64_t size, std::vector<zip_entry>& out, const char** tag) {
  out.clear();
  int64_t end = find_end_record(handle, size, tag);
  if (end < 0) return false;
  uint8_t record[22] = {};
  // The record may be cut off by the file's end. The checks below go field by field, so the tag
  // names the first one missing or refused.
  int32_t have = static_cast<int32_t>(size - end < 22 ? size - end : 22);
  if (!read_at(handle, end, record, have)) {
    *tag = "bdir1";
    return false;
  }
  // This disk number and the directory's must both be 0: packages split over several volumes are
  // not read.
  if (have < 6 || u16(record + 4) != 0) {
    *tag = "dno1";
    return false;
  }
  if (have < 8 || u16(record + 6) != 0) {
    *tag = "dno2";
    return false;
  }
  if (have < 10) {
    *tag = "de1";
    return false;
  }
  if (have < 12 || u16(record + 8) != u16(record + 10)) {
    *tag = "de2";
    return false;
  }
  if (have < 16) {
    *tag = "ds";
    return false;
  }
  if (have < 20) {
    *tag = "do";
    return false;
  }
  uint32_t entries = u16(record + 10);
  uint32_t directory_size = u32(record + 12);
  uint32_t directory_offset = u32(record + 16);
  // The directory must end at or before the end record, summed in 64 bits so it cannot wrap. Each
  // entry needs at least 46 bytes, so 3 entries in fewer than 138 bytes are refused before
  // anything is allocated.
  if (static_cast<int64_t>(directory_offset) + directory_size > end ||
      static_cast<uint64_t>(entries) * CENTRAL_RECORD > directory_size) {
    *tag = "ds1";
    return false;
  }
  std::vector<uint8_t> directory(directory_size);
  if (directory_size > 0 && !read_at(handle, directory_offset, directory.data(), static_cast<int32_t>(directory_size))) {
    *tag = "ds1";
    return false;
  }
  uint32_t at = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    // `at` never passes directory_size, thanks to the record_size check below, so this unsigned
    // subtraction cannot wrap.
    if (directory_size - at < CENTRAL_RECORD || u32(&directory[at]) != 0x02014B50u) {
      *tag = "fi";
      return false;
    }
    const uint8_t* p = &directory[at];
    uint32_t name_length = u16(p + 28), extra_length = u16(p + 30), comment_length = u16(p + 32);
    // The three variable fields follow the fixed part: "xl/workbook.xml" with no extra field or
    // comment takes 46 + 15 = 61 bytes, and the next record starts right there.
    uint64_t record_size = uint64_t{CENTRAL_RECORD} + name_length + extra_length + comment_length;
    if (record_size > directory_size - at) {
      *tag = "fi";
      return false;
    }
    zip_entry e;
    e.method = u16(p + 10);
    // Sizes are taken from the directory because a local header may hold zeros when the writer did
    // not know them in advance.
    e.compressed_size = u32(p + 20);
    e.uncompressed_size = u32(p + 24);
    e.local_header_offset = u32(p + 42);
    e.name.assign(reinterpret_cast<const char*>(p + CENTRAL_RECORD), name_length);
    out.push_back(std::move(e));
    at += static_cast<uint32_t>(record_size);
  }
  return true;
}

// `z` keeps the entry pointer, so the entry must outlive the reading. Later steps read on from the
// handle's current position: nothing else may seek or read on that handle until the part is done.
bool zip_begin(zip_inflate* z, int handle, int64_t file_size, const zip_entry* entry, const char** tag) {
  zip_end(z);
  z->handle = handle;
  z->entry = entry;
  z->failed = false;
  z->input_kept = z->output_count = z->output_position = 0;
  // Only stored (0) and deflated (8) parts can be read.
  if (entry->method != 0 && entry->method != 8) {
    *tag = "method";
    return false;
  }
  uint8_t header[LOCAL_HEADER];
  if (static_cast<int64_t>(entry->local_header_offset) + LOCAL_HEADER > file_size ||
      !read_at(handle, entry->local_header_offset, header, LOCAL_HEADER) || u32(header) != 0x04034B50u) {
    *tag = "sl1";
    return false;
  }
  // Name and extra lengths come from the local header, since its extra field may differ in length
  // from the directory's.
  int64_t data = static_cast<int64_t>(entry->local_header_offset) + LOCAL_HEADER + u16(header + 26) + u16(header + 28);
  // The seek also places the file at the part's first data byte, where zip_step starts reading.
  if (data + entry->compressed_size > file_size || vfile_seek(handle, data, 0) != data) {
    *tag = "sl1";
    return false;
  }
  // zip_step counts both sizes of a stored part down together, so they must start equal.
  if (entry->method == 0 && entry->compressed_size != entry->uncompressed_size) {
    *tag = "sl1";
    return false;
  }
  z->compressed_left = entry->compressed_size;
  z->uncompressed_left = entry->uncompressed_size;
  if (entry->method == 8) {
    std::memset(&z->stream, 0, sizeof z->stream);
    // Negative window bits select raw deflate, as zip stores it without a zlib header. The zeroed
    // stream makes zlib use its own allocator.
    if (inflateInit2(&z->stream, -15) != Z_OK) {
      *tag = "sl1";
      return false;
    }
    // Set only once zlib has state to free; zip_end relies on it.
    z->started = true;
  }
  return true;
}

namespace {

// Fills the output buffer with the next step of the part; false at its end.
bool zip_step(zip_inflate* z) {
  // False means either the end or damage; z->failed tells them apart.
  z->output_count = z->output_position = 0;
  if (z->uncompressed_left == 0 || z->failed) return false;
  // Output is capped at what the directory still promises, so a part cannot deliver more than its
  // declared size.
  uint32_t want = z->uncompressed_left < sizeof z->output ? z->uncompressed_left : sizeof z->output;
  if (z->entry->method == 0) {
    if (vfile_read(z->handle, z->output, static_cast<int32_t>(want)) != static_cast<int32_t>(want)) {
      z->failed = true;
      return false;
    }
    z->output_count = want;
    z->compressed_left -= want;
    z->uncompressed_left -= want;
    return true;
  }
  // Repeats because inflate may consume input, such as block headers, without yielding a byte yet.
  while (z->output_count == 0) {
    uint32_t room = sizeof z->input - z->input_kept;
    uint32_t take = z->compressed_left < room ? z->compressed_left : room;
    if (take > 0) {
      if (vfile_read(z->handle, z->input + z->input_kept, static_cast<int32_t>(take)) != static_cast<int32_t>(take)) {
        z->failed = true;
        return false;
      }
      z->input_kept += take;
      z->compressed_left -= take;
    }
    // Unused input was moved to the front, so each call starts there again.
    z->stream.next_in = z->input;
    z->stream.avail_in = z->input_kept;
    z->stream.next_out = z->output;
    z->stream.avail_out = want;
    int result = inflate(&z->stream, Z_NO_FLUSH);
    z->output_count = want - z->stream.avail_out;
    // Input zlib did not take moves to the front for the next step.
    if (z->stream.avail_in > 0) std::memmove(z->input, z->stream.next_in, z->stream.avail_in);
    z->input_kept = z->stream.avail_in;
    z->uncompressed_left -= z->output_count;
    if (result == Z_STREAM_END) {
      // A stream that ends short of its declared size is damaged. The bytes of this step are still
      // handed out, and the next call returns false.
      if (z->uncompressed_left != 0) z->failed = true;
      z->uncompressed_left = 0;
      return z->output_count > 0;
    }
    // Z_BUF_ERROR is not fatal: zlib could not progress with this input, and the next turn may
    // bring more.
    if (result != Z_OK && result != Z_BUF_ERROR) {
      z->failed = true;
      return z->output_count > 0;
    }
    // No progress possible: the compressed bytes ran out before the part did.
    if (z->output_count == 0 && take == 0) {
      z->failed = true;
      return false;
    }
  }
  return true;
}

}  // namespace

int zip_next_byte(zip_inflate* z) {
  // Refills only when the buffer is used up. Bytes come back as 0 to 255, leaving -1 for the end
  // or for damage.
  if (z->output_position >= z->output_count && !zip_step(z)) return -1;
  return z->output[z->output_position++];
}

// May be called again, or after a failed zip_begin: without started state it does nothing to zlib.
void zip_end(zip_inflate* z) {
  if (z->started) inflateEnd(&z->stream);
  z->started = false;
}

bool zip_read_part(int handle, int64_t file_size, const zip_entry* entry, std::string& out, const char** tag) {
  out.clear();
  // A claimed size beyond what the compressed bytes can give, or beyond the
  // limit, is a lie or too much: no allocation is made from it.
  uint64_t most = entry->method == 0 ? entry->compressed_size : uint64_t{entry->compressed_size} * DEFLATE_RATIO + 64;
  // 1000 deflated bytes may claim at most 1000 * 1032 + 64 = 1,032,064; a larger claim is refused
  // before the reserve below.
  if (entry->uncompressed_size > most || entry->uncompressed_size > WORKBOOK_BYTE_LIMIT) {
    *tag = "size";
    return false;
  }
  zip_inflate z;
  if (!zip_begin(&z, handle, file_size, entry, tag)) return false;
  out.reserve(entry->uncompressed_size);
  while (zip_step(&z)) out.append(reinterpret_cast<const char*>(z.output), z.output_count);
  // The loop ends alike on completion and on damage, so the flag and the exact size decide whether
  // the text is whole.
  bool damaged = z.failed || out.size() != entry->uncompressed_size;
  zip_end(&z);
  if (damaged) {
    *tag = "inflate";
    return false;
  }
  return true;
}
