// Opening chunk files: probing, reading the header, creating with a header,
// and handing files of the other byte order to their conversion.
#include <cstring>

#include "engine/foundation/chunk_internal.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"

namespace {

constexpr int MODE_PROBE = -1;
constexpr int MODE_FIRST_MEMORY_FILE = 2;
constexpr int KEEP_FOREIGN = -2;

bool starts_chunk_file(const uint8_t* bytes) { return std::memcmp(bytes, CHUNK_FILE_START, 3) == 0; }

}  // namespace

int open_chunk_file(const char* path, uint8_t* header, int mode, int handle) {
  bool have_path = path && *path;
  int slot = handle;
  if (have_path) {
    slot = mode > 0 ? vfile_create(path, mode >= MODE_FIRST_MEMORY_FILE ? 1 : 0)
                    : vfile_open(path, VF_RDONLY | VF_BINARY);
    if (slot < 0) {
      if (mode != MODE_PROBE) report_numbered(LEVEL_ERROR, MSG_CHUNK_OPEN, path);
      return -1;
    }
  }
  if (slot < 0) return -1;
  const char* name = have_path ? path : "";
  // A file this routine opened is closed again when it fails; a handle the
  // caller gave stays the caller's.
  auto give_up = [&](int result) {
    if (have_path) vfile_close(slot);
    return result;
  };

  if (mode == MODE_PROBE) {
    uint8_t start[3];
    if (vfile_read(slot, start, 3) != 3 || !starts_chunk_file(start)) return give_up(-2);
    return vfile_seek(slot, 0, 0) == 0 ? slot : give_up(-1);
  }
  if (mode > 0) {
    std::memcpy(header, CHUNK_FILE_START, 3);
    if (vfile_write(slot, header, CHUNK_FILE_HEADER_BYTES) != static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES)) {
      report_numbered(LEVEL_ERROR, MSG_CHUNK_HEADER_WRITE, name);
      return give_up(-1);
    }
    return slot;
  }

  int32_t got = vfile_read(slot, header, CHUNK_FILE_HEADER_BYTES);
  // Anything that does not begin with the start bytes is some other kind of
  // file, which callers may go on to try; only a chunk file cut short inside
  // its header is an error.
  if (got < 3 || !starts_chunk_file(header)) return give_up(-2);
  if (got != static_cast<int32_t>(CHUNK_FILE_HEADER_BYTES)) {
    report_numbered(LEVEL_ERROR, MSG_CHUNK_HEADER_READ, name);
    return give_up(-1);
  }
  uint16_t format = get_le16(header + CFH_FORMAT);
  // An identifier that is 101 in neither byte order is left to the caller.
  if (handle == KEEP_FOREIGN || format == CHUNK_FORMAT_ID || swap16(format) != CHUNK_FORMAT_ID) return slot;
  return convert_foreign_file(slot, header, have_path ? path : nullptr);
}
