// Block-wise line reading for text tables.
#include "engine/import/text_lines.h"

#include <cstring>

#include "engine/foundation/vfile.h"

namespace {
constexpr size_t BLOCK = 64 * 1024;
}

bool text_lines_open(text_lines* t, const char* path) {
  *t = text_lines{};
  t->handle = vfile_open(path, VF_RDONLY | VF_BINARY);
  if (t->handle < 0) return false;
  t->block.resize(BLOCK);
  return true;
}

bool text_lines_next(text_lines* t, std::string* line) {
  line->clear();
  // Tells an empty line from the end of the file: "a\n\nb" gives "a", "" and "b", and only then
  // false.
  bool any = false;
  for (;;) {
    if (t->position >= t->count) {
      if (t->at_end || t->handle < 0) break;
      int32_t n = vfile_read(t->handle, t->block.data(), static_cast<int32_t>(t->block.size()));
      t->position = 0;
      t->count = n > 0 ? static_cast<size_t>(n) : 0;
      if (t->count == 0) {
        t->at_end = true;
        break;
      }
    }
    any = true;
    const char* start = t->block.data() + t->position;
    size_t left = t->count - t->position;
    const void* newline = std::memchr(start, '\n', left);
    size_t take = newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) : left;
    // Checked before appending, so the line never grows past the limit. The failed flag lets the
    // caller tell this false from the end of the file.
    if (line->size() + take > TEXT_LINE_LIMIT) {
      t->failed = true;
      return false;
    }
    line->append(start, take);
    t->position += take + (newline ? 1 : 0);
    // Without a newline the block is used up, and the loop reads the next one and appends the rest
    // of the line.
    if (newline) break;
  }
  if (!any) return false;
  // Done on the joined line, since "\r" and "\n" may fall in different blocks.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  return true;
}

void text_lines_close(text_lines* t) {
  if (t->handle >= 0) vfile_close(t->handle);
  t->handle = -1;
}
