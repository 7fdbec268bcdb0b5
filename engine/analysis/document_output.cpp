/*
 * Builds text line by line in one buffer held by a single static context, so callers across the
 * engine share one current document. docprintf appends formatted text; when a line is done,
 * end_line marks it, deliver hands it to the destination and start_line writes the next line's
 * indentation. begin_document sets the destination and points the equation renderer at docprintf,
 * and end_document undoes both. Neither delivers an unfinished line, so a caller must end its last
 * line first.
 */
#include "engine/analysis/document_output.h"

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "engine/analysis/text_output.h"
#include "engine/equations/render_output.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/scratch_generation.h"
#include "engine/foundation/report.h"
#include "engine/windows/grid_output.h"

namespace {

// A caller's size is a constant of its own; a value past this is a fault,
// never a reason to take that much memory.
constexpr int32_t LARGEST_SIZE = 1 << 22;
// Room behind the buffer's last byte for the continuation mark, the newline
// and the terminator of a line cut at the buffer size.
constexpr size_t MARK_ROOM = 4;

struct document_context {
  std::vector<char> buffer;
  int32_t size = 0;  // bytes the line may hold, terminator included
  int32_t width = 512;
  // -1: only an empty format or the width ends a line; 1 and 4 append a newline; 2, 3 and 4 mark a
  // continued line with a backslash; 3 and 4 start the line after it with two tabs.
  int32_t break_mode = 0;
  int32_t length = 0;
  int32_t kind = DOCUMENT_LINE_LIST;
  text_output* record = nullptr;
  bool scroll_to_end = false;
  FILE* file = nullptr;
  int32_t line_tag = 0;
  tree_node* first = nullptr;
  tree_node* last = nullptr;
  uint32_t list_generation = 0;  // the scratch memory the line list lives in
  bool tab_split = false;
  text_output grid_record;  // stands for a grid destination
};

document_context& current() {
  static document_context context;
  return context;
}

// A docprintf before any begin_document collects lines as the default
// document does.
document_context& ready() {
  document_context& doc = current();
  if (doc.buffer.empty()) begin_document(512, 512, 0, DOCUMENT_LINE_LIST, nullptr, nullptr);
  return doc;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The cast keeps isalnum defined for negative chars; bytes from 0x80 up count as letters, so
// multibyte text keeps its word gaps.
bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80; }

// Squeezes the text from `start` to the end of the buffer in place: mode 1
// keeps one blank only between two letters or digits, mode 2 makes every
// run one blank and drops whitespace at the very start.
void squeeze(document_context& doc, int32_t start, int32_t mode) {
  char* b = doc.buffer.data();
  int32_t w = start;
  int32_t i = start;
  while (i < doc.length) {
    if (!is_blank(b[i])) {
      b[w++] = b[i++];
      continue;
    }
    int32_t j = i;
    while (j < doc.length && is_blank(b[j])) ++j;
    // The character before may belong to an earlier write, so a gap is judged across calls. In
    // mode 1 "a + b" becomes "a+b" and "a  b" becomes "a b"; a run at the end has nothing after it
    // and goes.
    char before = w > 0 ? b[w - 1] : 0;
    char after = j < doc.length ? b[j] : 0;
    if (mode == 1) {
      if (is_word(before) && is_word(after)) b[w++] = ' ';
    } else if (w > 0 && !is_blank(before)) {
      b[w++] = ' ';
    }
    i = j;
  }
  doc.length = w;
  b[w] = 0;
}

void start_line(document_context& doc, bool after_continued) {
  char* b = doc.buffer.data();
  int32_t room = doc.size - 1 < doc.width ? doc.size - 1 : doc.width;
  int32_t n = 0;
  if (after_continued && doc.break_mode > 2) {
    for (; n < 2 && n < room; ++n) b[n] = '\t';
  } else {
    // A negative count means tabs: -3 gives three tabs, 4 gives four blanks, cut at the room of
    // the line.
    int32_t indent = log_wrap_indent;
    char c = indent < 0 ? '\t' : ' ';
    int32_t count = indent < 0 ? -indent : indent;
    for (; n < count && n < room; ++n) b[n] = c;
  }
  doc.length = n;
  b[n] = 0;
}

// A text or file kind whose output is null, or was forgotten since, falls through to the line
// list. The line is passed as an argument of "%s" so that percent signs in it stay plain text.
void deliver(document_context& doc) {
  const char* line = doc.buffer.data();
  bool has_newline = doc.length > 0 && line[doc.length - 1] == '\n';
  if (doc.kind == DOCUMENT_MESSAGES) {
    report_message(LEVEL_PLAIN, "%s", line);
  } else if (doc.file) {
    // Every line of a file ends, whatever the break mode: lines run
    // together otherwise.
    std::fputs(line, doc.file);
    if (!has_newline) std::fputc('\n', doc.file);
  } else if (doc.record) {
    outwin_printf(doc.length, doc.record, doc.scroll_to_end ? 1 : 0, has_newline ? "%s" : "%s\n", line);
  } else {
    // Nodes of an older scratch generation are gone, so the list starts afresh instead of linking
    // onto them.
    if (doc.list_generation != scratch_generation()) doc.first = doc.last = nullptr;
    tree_node* node = new_tree_node(doc.line_tag, line);
    doc.list_generation = scratch_generation();
    if (doc.last)
      doc.last->next = node;
    else
      doc.first = node;
    doc.last = node;
  }
}

void end_line(document_context& doc, bool continued) {
  char* b = doc.buffer.data();
  // The newline comes off first so that the backslash stands before it: "abc\n" continued in mode
  // 4 gives "abc", a backslash, then the newline. With length at most size - 1, the terminator
  // lands at size + 1 at the furthest, inside MARK_ROOM.
  if (doc.length > 0 && b[doc.length - 1] == '\n') --doc.length;
  if (doc.break_mode > 1 && continued) b[doc.length++] = '\\';
  if (doc.break_mode == 1 || doc.break_mode == 4) b[doc.length++] = '\n';
  b[doc.length] = 0;
  deliver(doc);
  start_line(doc, continued);
}

}  // namespace

void begin_document(int32_t size, int32_t width, int32_t break_mode, int32_t kind, text_output* output,
                    FILE* file) {
  document_context& doc = current();
  if (size < 1) size = 1;
  if (size > LARGEST_SIZE) size = LARGEST_SIZE;
  // A size of 512 gives lines of up to 1023 characters and a buffer of 1028 bytes.
  doc.size = 2 * size;
  doc.buffer.assign(static_cast<size_t>(doc.size) + MARK_ROOM, 0);
  // Without a width the limit is the buffer size, which the length never reaches, so no line is
  // continued.
  doc.width = width > 0 ? width : doc.size;
  doc.break_mode = break_mode < -1 || break_mode > 4 ? 0 : break_mode;
  doc.kind = kind;
  doc.length = 0;
  log_wrap_indent = 0;
  doc.line_tag = 0;
  doc.first = doc.last = nullptr;
  doc.tab_split = false;
  bool text_kind = kind == DOCUMENT_TEXT_SCROLLED || kind == DOCUMENT_TEXT || kind == DOCUMENT_TEXT_KEPT;
  doc.record = text_kind ? output : nullptr;
  doc.scroll_to_end = kind == DOCUMENT_TEXT_SCROLLED;
  doc.file = kind == DOCUMENT_FILE ? file : nullptr;
  document_line_width = doc.width;
  render_output = docprintf;
  grid_tab_split_mode = document_grid_tab_split;
}

void end_document() {
  document_context& doc = current();
  doc.kind = DOCUMENT_LINE_LIST;
  doc.record = nullptr;
  doc.file = nullptr;
  doc.grid_record.grid = nullptr;
  doc.length = 0;
  doc.first = doc.last = nullptr;
  // Put back only if it is still docprintf; a routine installed by someone else meanwhile stays.
  if (render_output == docprintf) render_output = log_wrap_printf;
}

void begin_grid_document(int32_t size, int32_t width, int32_t break_mode, grid_output* grid) {
  document_context& doc = current();
  doc.grid_record.grid = grid;
  begin_document(size, width, break_mode, DOCUMENT_TEXT_SCROLLED, grid ? &doc.grid_record : nullptr, nullptr);
}

void docprintf(const char* format, ...) {
  if (!format) return;
  document_context& doc = ready();
  // The width is tested before a write, not within it, so one write can run past it and the next
  // one continues the line. With width 80 and length 82, "x" first ends the line as continued,
  // while a leading newline with the whitespace mode off simply ends it.
  if (doc.length >= doc.width && !(format[0] == '\n' && document_join_mode == 0)) end_line(doc, true);
  int32_t start = doc.length;
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(doc.buffer.data() + start, static_cast<size_t>(doc.size - start), format, args);
  va_end(args);
  if (written < 0) written = 0;
  // vsnprintf returns the length it wanted: with size 1024, start 1000 and 24 characters, the
  // terminator no longer fits and the line is cut to 1023.
  if (static_cast<int64_t>(start) + written >= doc.size) {
    doc.length = doc.size - 1;
    doc.buffer[static_cast<size_t>(doc.length)] = 0;
    report_message(LEVEL_ERROR, "%s", doc.buffer.data());
    report_message(LEVEL_INTERNAL, "Tried to create too long a line in docprintf");
  } else {
    doc.length = start + written;
  }
  // Squeezing has turned newlines into blanks or dropped them, so in these modes only the width
  // ends a line.
  if (document_join_mode == 1 || document_join_mode == 2) {
    squeeze(doc, start, document_join_mode);
    return;
  }
  if (doc.break_mode == -1) {
    squeeze(doc, start, 1);
    if (format[0] == 0) end_line(doc, false);
    return;
  }
  // A text that ends in a newline ends the line whether the newline stood
  // in the format or came with an argument ("%s" of a message text).
  size_t format_length = std::strlen(format);
  bool newline = format_length > 0 && format[format_length - 1] == '\n';
  if (doc.length > start && doc.buffer[static_cast<size_t>(doc.length - 1)] == '\n') newline = true;
  if (newline) end_line(doc, false);
}

// docprintf does not split at a newline inside a text, so the pieces are cut here and wrapped one
// by one.
void docprint_indented_text(const char* text, int32_t tabs, int32_t continuation) {
  if (!text) return;
  const char* line = text;
  for (;;) {
    const char* end = std::strchr(line, '\n');
    std::string piece = end ? std::string(line, end) : std::string(line);
    print_wrapped(tabs * 5, piece.c_str(), tabs, continuation);
    if (!end) return;
    docprintf("\n");
    for (int32_t i = 0; i < tabs; ++i) docprintf("\t");
    line = end + 1;
  }
}

int32_t document_line_tag() { return current().line_tag; }
void set_document_line_tag(int32_t variable) { current().line_tag = variable; }
int32_t document_indentation() { return log_wrap_indent; }
// Takes effect from the next line started; the current one already has its indentation.
void set_document_indentation(int32_t indentation) { log_wrap_indent = indentation; }
bool document_grid_tab_split() { return current().tab_split; }
void set_document_grid_tab_split(bool on) { current().tab_split = on; }

tree_node* document_line_list() {
  document_context& doc = current();
  return doc.list_generation == scratch_generation() ? doc.first : nullptr;
}

std::vector<std::string> document_lines() {
  std::vector<std::string> lines;
  for (const tree_node* node = document_line_list(); node; node = node->next)
    lines.emplace_back(node->text ? node->text : "");
  return lines;
}

const char* document_current_line() {
  const document_context& doc = current();
  return doc.buffer.empty() ? "" : doc.buffer.data();
}

void document_forget_output(const void* output) {
  document_context& doc = current();
  if (!output) return;
  if (doc.record == output) doc.record = nullptr;
  if (doc.grid_record.grid == output) {
    doc.grid_record.grid = nullptr;
    if (doc.record == &doc.grid_record) doc.record = nullptr;
  }
}
