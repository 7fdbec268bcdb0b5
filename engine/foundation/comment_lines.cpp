// Comment lines are joined in one pass into a block measured beforehand.
#include "engine/foundation/comment_lines.h"

#include <cstring>

#include "engine/foundation/memory.h"

// Sizes the block by an upper bound, then copies; a null line counts as empty.
char* join_comment_lines(const char* const* lines, int count, int with_line_breaks) {
  size_t room = 1;
  // At most one byte per line is added below, so two spare bytes always suffice.
  for (int i = 0; i < count; ++i) room += (lines[i] ? strlen(lines[i]) : 0) + 2;
  char* text = static_cast<char*>(scratch_alloc(room));
  size_t used = 0;
  bool ends_with_break = false;
  for (int i = 0; i < count; ++i) {
    const char* line = lines[i] ? lines[i] : "";
    size_t length = strlen(line);
    // The length test keeps an empty line from being read at index -1.
    if (length > 0 && line[length - 1] == '\\') {
      memcpy(text + used, line, length - 1);
      used += length - 1;
      ends_with_break = false;
      continue;
    }
    memcpy(text + used, line, length);
    used += length;
    ends_with_break = false;
    if (with_line_breaks) {
      text[used++] = '\n';
      ends_with_break = true;
    }
  }
  // Lines "a" and "" give "a\n": only the final break goes.
  if (ends_with_break) --used;
  text[used] = '\0';
  return text;
}
