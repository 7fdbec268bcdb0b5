// Whole lines from the input source stack: pieces of cut lines and continued
// lines are joined in a buffer of their own that grows as needed.
#include <cstring>

#include "engine/foundation/input_position.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/text_input_internal.h"

namespace {

constexpr size_t JOIN_FIRST_BYTES = 1025;
constexpr size_t JOIN_GROWTH_BYTES = 512;

char* join_buffer = nullptr;
size_t join_capacity = 0;

// Appends `length` bytes of `text` at `*used` and keeps the buffer terminated.
void join_append(size_t* used, const char* text, size_t length) {
  size_t need = *used + length + 1;
  if (need > join_capacity) {
    size_t capacity = join_capacity == 0 ? JOIN_FIRST_BYTES : join_capacity;
    while (capacity < need) capacity += JOIN_GROWTH_BYTES;
    join_buffer = static_cast<char*>(join_buffer == nullptr ? mem_calloc(capacity) : mem_realloc(join_buffer, capacity));
    join_capacity = capacity;
  }
  std::memmove(join_buffer + *used, text, length);
  *used += length;
  join_buffer[*used] = 0;
}

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool blank_line(const char* line) {
  for (; *line; ++line)
    if (!is_blank_byte(*line)) return false;
  return true;
}

bool continued(const char* line, size_t length, int continuation_char) {
  return continuation_char != 0 && length >= 2 && line[length - 1] == '\n' &&
         line[length - 2] == static_cast<char>(continuation_char);
}

}  // namespace

int input_next_line(int skip_blank_lines, int continuation_char) {
  int result;
  for (;;) {
    result = input_file_read_line(0);
    if (result == 0) return 0;
    if (result > 0 && skip_blank_lines && blank_line(input_line())) continue;
    break;
  }
  const char* line = input_line();
  size_t length = std::strlen(line);
  size_t used = 0;
  bool joined = false;
  while (result < 0 || continued(line, length, continuation_char)) {
    size_t keep = length;
    if (result < 0) {
      if (keep > 0 && line[keep - 1] == '\n') --keep;  // the break a cut added
    } else {
      keep -= 2;  // the continuation character and its line break
    }
    join_append(&used, line, keep);
    joined = true;
    result = input_file_read_line(0);
    if (result == 0) {
      line = "";
      length = 0;
      break;
    }
    line = input_line();
    length = std::strlen(line);
  }
  if (joined) {
    join_append(&used, line, length);
    line = join_buffer;
    length = used;
  }
  size_t end = length;
  if (skip_blank_lines) {
    while (end > 0 && is_blank_byte(line[end - 1])) --end;
  } else if (end > 0 && line[end - 1] == '\n') {
    --end;
  }
  if (end != length) {
    if (line == join_buffer || input_line_in_buffer()) {
      const_cast<char*>(line)[end] = 0;
    } else {  // a verbatim array line is not ours to change
      used = 0;
      join_append(&used, line, end);
      line = join_buffer;
    }
  }
  input_set_line(line);
  input_position.line_start = line;
  input_position.token_cursor = line;
  return 1;
}
