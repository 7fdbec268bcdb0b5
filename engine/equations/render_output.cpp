/*
 * Sends formatted text through one replaceable function pointer and keeps the state that goes with
 * it: the pointer, an indentation count shared with the log, and one process-wide buffer. A
 * capture object swaps all three, so code that writes through the pointer needs no change to be
 * collected as a string. The wrapping code cuts long text and passes each piece as an argument to
 * a fixed format, so a percent sign in the text is printed as it is.
 */
#include "engine/equations/render_output.h"

#include <cstdarg>
#include <cstring>

#include "engine/equations/document_layout.h"
#include "engine/foundation/memory.h"

render_output_routine render_output = log_wrap_printf;
const char* render_comment_store = nullptr;
uint32_t render_comment_store_bytes = 0;
int32_t render_macro_flag = 0;

namespace {
// Columns a wrapped continuation line starts at (one tab stop and two more).
constexpr int WRAP_CONTINUATION_COLUMN = 10;
}  // namespace

int32_t render_indentation() { return log_wrap_indent; }
void render_indent_set(int32_t blanks) { log_wrap_indent = blanks < 0 ? 0 : blanks; }
// Because of the floor at 0, a lowering and an equal raise need not cancel: from 2, adding -4
// gives 0 and adding 4 then gives 4.
void render_indent_add(int32_t blanks) { render_indent_set(log_wrap_indent + blanks); }

std::string& render_buffer() {
  static std::string buffer;
  return buffer;
}

void render_buffer_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = format_text_v(format, args);
  va_end(args);
  std::string& buffer = render_buffer();
  buffer += text;
  // The format is tested, not the finished text: "%s" with "a\n" adds no blanks, while "%s\n" with
  // "a" does.
  size_t length = std::strlen(format);
  if (length > 0 && format[length - 1] == '\n') buffer.append(static_cast<size_t>(render_indentation()), ' ');
}

render_capture::render_capture()
    : saved_output_(render_output), saved_buffer_(render_buffer()), saved_indent_(log_wrap_indent) {
  render_output = render_buffer_printf;
  render_buffer().clear();
  log_wrap_indent = 0;
}

// text() refers to the shared buffer, so a caller must copy it before this runs.
render_capture::~render_capture() {
  render_output = saved_output_;
  render_buffer() = saved_buffer_;
  log_wrap_indent = saved_indent_;
}

const char* escape_text(const char* text, int flag) {
  if (!text) return "";
  auto needs = [flag](char c) { return c == '\'' || (flag && (c == '"' || c == '\\')); };
  size_t extra = 0;
  for (const char* p = text; *p; ++p)
    if (needs(*p)) ++extra;
  // Both passes use the same test, so the count fits the copy: "it's" needs 4 + 1 + 1 = 6 bytes.
  if (extra == 0) return text;
  char* copy = static_cast<char*>(scratch_alloc(std::strlen(text) + extra + 1));
  char* out = copy;
  for (const char* p = text; *p; ++p) {
    if (needs(*p)) *out++ = '\\';
    *out++ = *p;
  }
  *out = 0;
  return copy;
}

void print_wrapped(int start_column, const char* text, int indent, int continuation) {
  if (!text) return;
  int width = document_line_width;
  size_t length = std::strlen(text);
  if (static_cast<int>(length) + start_column <= width) {
    render_output("%s", text);
    return;
  }
  std::string rest = text;  // the scratch copy that is cut into lines
  int column = start_column;
  // A line never holds less than one character, so a width at or below the
  // start column still makes progress.
  while (static_cast<int>(rest.size()) > (column == start_column ? width - start_column : width - WRAP_CONTINUATION_COLUMN)) {
    // With width 20 and start column 5, "alpha beta gamma delta" has room for 15 and is cut after
    // "beta "; the next room is 10, giving "gamma ", and "delta" is left for the last write.
    size_t room = static_cast<size_t>(width - column > 1 ? width - column : 1);
    size_t cut = room;
    for (size_t i = room; i > 0; --i)
      if (rest[i - 1] == ' ' || rest[i - 1] == '\t') {
        cut = i;
        break;
      }
    std::string piece = rest.substr(0, cut);
    while (cut < rest.size() && (rest[cut] == ' ' || rest[cut] == '\t')) ++cut;
    rest.erase(0, cut);
    render_output(continuation ? "%s\\\n" : "%s\n", piece.c_str());
    for (int i = 0; i < indent; ++i) render_output("\t");
    column = WRAP_CONTINUATION_COLUMN;
    // Only blanks followed the cut, so there is no last line to write.
    if (rest.empty()) return;
  }
  render_output("%s", rest.c_str());
}
