// Finding the settings lines in a model file: the marker line inside the text
// section, and the section's bytes.
#include <cstring>

#include "engine/foundation/settings_lines.h"
#include "engine/foundation/settings_lines_internal.h"
#include "engine/foundation/vfile.h"

const char SETTINGS_LINES_MARKER[9] = {0x3A, 0x4C, 0x7F, 0x3C, 0x25, 0x5E, 0x45, 0x21, 0x40};
settings_lines_services settings_lines_links = {};

namespace {
// A text section is text: anything this large is a damaged offset, not
// settings worth reading into memory.
constexpr int64_t TEXT_SECTION_LIMIT = int64_t{256} << 20;
}  // namespace

bool read_text_section(const char* path, uint32_t text_offset, std::string* out) {
  out->clear();
  if (text_offset == 0) return false;
  int slot = vfile_open(path, VF_RDONLY);
  if (slot < 0) return false;
  int64_t size = vfile_seek(slot, 0, 2);
  bool ok = size >= 0 && text_offset <= size && size - text_offset <= TEXT_SECTION_LIMIT &&
            vfile_seek(slot, text_offset, 0) == static_cast<int64_t>(text_offset);
  if (ok) {
    out->resize(static_cast<size_t>(size - text_offset));
    ok = out->empty() ||
         vfile_read(slot, out->data(), static_cast<int32_t>(out->size())) == static_cast<int32_t>(out->size());
  }
  vfile_close(slot);
  if (!ok) out->clear();
  return ok;
}

int64_t marker_position(const std::string& section) {
  for (size_t at = 0; at + sizeof SETTINGS_LINES_MARKER <= section.size();) {
    if (std::memcmp(section.data() + at, SETTINGS_LINES_MARKER, sizeof SETTINGS_LINES_MARKER) == 0)
      return static_cast<int64_t>(at);
    size_t end = section.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return -1;
}

int64_t find_settings_marker(const char* path, uint32_t text_offset) {
  std::string section;
  if (!read_text_section(path, text_offset, &section)) return -1;
  int64_t at = marker_position(section);
  return at < 0 ? -1 : text_offset + at;
}
