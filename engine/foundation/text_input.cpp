// The input source stack and its line reader.
#include "engine/foundation/text_input.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/foundation/container_format.h"
#include "engine/foundation/input_position.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input_internal.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/text_utf8.h"
#include "engine/foundation/vfile.h"
#include "engine/foundation/ui_questions.h"
#include "platform/text/codepage.h"

namespace {

constexpr int MSG_INPUT_STACK_FULL = 1921;
constexpr int MSG_BINARY_FILE_AS_TEXT = 2309;
constexpr int MSG_CODEPAGE_QUESTION = 2554;

constexpr uint8_t CHUNK_FILE_START[3] = {0x7F, 0xF7, 0x17};
constexpr uint8_t UTF8_BOM[3] = {0xEF, 0xBB, 0xBF};

enum source_kind : int { SOURCE_FILE = 1, SOURCE_LINES = 2 };

// peek_byte results besides bytes.
constexpr int BYTE_END = -1;       // the file has no more bytes
constexpr int BYTE_LINE_END = -2;  // a line handed back after conversion ends here

// Marks, inside the pending bytes, where a handed-back line ended. Zero bytes
// never reach a line (they are dropped), so the mark cannot be mistaken.
constexpr uint8_t PENDING_LINE_END = 0;

struct file_source {
  int slot;
  int64_t start_offset;
  int32_t codepage;  // INPUT_CODEPAGE_UTF8, INPUT_CODEPAGE_UNKNOWN or a code page
  int32_t read_pos;
  int32_t read_fill;
  uint8_t read_buffer[INPUT_READ_BYTES];
  // Source bytes of a converted line that did not fit the line buffer. They
  // are read again before the file's next bytes.
  int32_t pending_pos;
  int32_t pending_len;
  uint8_t pending[2 * INPUT_LINE_BYTES + 2];
};

struct input_entry {
  int kind;
  int32_t line_number;  // lines handed out so far
  bool last_cut;        // the previous line was cut; its rest is not a new line
  file_source* file;
  const char* const* lines;
  int32_t line_count;
  bool verbatim;
  char* name;
  int32_t saved_state;  // the reporter's input state before this source
};

input_entry input_file_stack[INPUT_STACK_DEPTH];
int input_stack_depth = 0;
char line_buffer[INPUT_LINE_BYTES + 1];
const char* line_cursor = line_buffer;

input_entry* top_entry() { return input_stack_depth > 0 ? &input_file_stack[input_stack_depth - 1] : nullptr; }

char* copy_text(const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(mem_calloc(n + 1));
  std::memcpy(copy, text, n);
  return copy;
}

// The reporter's input position follows the current source.
void show_source_position() {
  input_entry* e = top_entry();
  if (e == nullptr) {
    input_position.file_name = nullptr;
    input_position.line_number = 0;
    return;
  }
  if (e->kind == SOURCE_FILE) {
    input_position.file_name = e->name;
    input_position.line_number = e->line_number;
  } else {
    // Sources without a file are shown by the index of their line.
    input_position.file_name = nullptr;
    input_position.line_number = e->line_number > 0 ? e->line_number - 1 : 0;
  }
}

void drop_top() {
  input_entry* e = top_entry();
  if (e == nullptr) return;
  if (e->file != nullptr) {
    if (e->file->slot >= 0) vfile_close(e->file->slot);
    mem_free(e->file);
  }
  if (e->name != nullptr) mem_free(e->name);
  input_position.state = e->saved_state;
  *e = input_entry{};
  --input_stack_depth;
  if (input_stack_depth == 0) {
    // The last line read may lie in the source's own memory (a text from the
    // language file, a caller's buffer): with no source left, no later report
    // may echo it.
    input_position.line_start = nullptr;
  }
  show_source_position();
}

bool push_entry(int kind, const char* what) {
  if (input_stack_depth >= INPUT_STACK_DEPTH) {
    report_numbered(LEVEL_ERROR, MSG_INPUT_STACK_FULL, what);
    return false;
  }
  input_entry* e = &input_file_stack[input_stack_depth++];
  *e = input_entry{};
  e->kind = kind;
  e->saved_state = input_position.state;
  return true;
}

void set_no_line() {
  line_buffer[0] = 0x01;
  line_buffer[1] = 0;
  line_cursor = line_buffer;
}

// ---- bytes of a file source ----

int peek_byte(file_source* f) {
  if (f->pending_pos < f->pending_len) {
    uint8_t b = f->pending[f->pending_pos];
    return b == PENDING_LINE_END ? BYTE_LINE_END : b;
  }
  if (f->read_pos >= f->read_fill) {
    int32_t got = vfile_read(f->slot, f->read_buffer, INPUT_READ_BYTES);
    f->read_pos = 0;
    f->read_fill = got > 0 ? got : 0;
    if (f->read_fill == 0) return BYTE_END;
  }
  return f->read_buffer[f->read_pos];
}

void take_byte(file_source* f) {
  if (f->pending_pos < f->pending_len)
    ++f->pending_pos;
  else
    ++f->read_pos;
}

// Hands source bytes back so that they start the next line; `line_end` when
// the line they came from ended after them.
void put_back(file_source* f, const uint8_t* bytes, int count, bool line_end) {
  int rest = f->pending_len - f->pending_pos;
  int total = count + (line_end ? 1 : 0) + rest;
  if (total > static_cast<int>(sizeof f->pending)) return;  // cannot happen: lines are short
  std::memmove(f->pending + total - rest, f->pending + f->pending_pos, static_cast<size_t>(rest));
  std::memcpy(f->pending, bytes, static_cast<size_t>(count));
  if (line_end) f->pending[count] = PENDING_LINE_END;
  f->pending_pos = 0;
  f->pending_len = total;
}

void reset_file_position(file_source* f) {
  f->read_pos = f->read_fill = 0;
  f->pending_pos = f->pending_len = 0;
}

// ---- code pages ----

int32_t usable_codepage(uint32_t codepage) {
  if (codepage == CP_UTF8 || !plat_codepage_known(codepage)) return INPUT_CODEPAGE_UTF8;
  return static_cast<int32_t>(codepage);
}

// Asks the user for the code page of a text; cancelling or one of the first two
// entries (the second is UTF-8) leaves the text as it is.
int32_t ask_codepage() {
  int choice = choose_codepage(message_text(MSG_CODEPAGE_QUESTION), 0);
  if (choice < 2) return INPUT_CODEPAGE_UTF8;
  return usable_codepage(codepage_of_choice(choice));
}

bool convert(int32_t codepage, const uint8_t* raw, int count, std::string& out) {
  out.clear();
  return plat_codepage_to_utf8(static_cast<UINT>(codepage),
                               std::string_view(reinterpret_cast<const char*>(raw), static_cast<size_t>(count)), out);
}

// The longest run of whole source characters whose UTF-8 form fits `room`:
// its source length, with its UTF-8 form in `out`; 0 when none is found.
int fitting_prefix(int32_t codepage, const uint8_t* raw, int count, size_t room, const std::string& full,
                   std::string& out) {
  int fits = 0, too_long = count;
  while (too_long - fits > 1) {
    int mid = fits + (too_long - fits) / 2;
    if (convert(codepage, raw, mid, out) && out.size() <= room)
      fits = mid;
    else
      too_long = mid;
  }
  // A prefix ends on a character boundary when its conversion begins the
  // conversion of the whole line (a split double-byte character does not).
  for (int k = fits; k > 0; --k)
    if (convert(codepage, raw, k, out) && out.size() <= room && full.compare(0, out.size(), out) == 0) return k;
  return 0;
}

// Converts a code-page line to UTF-8 into the line buffer and returns its
// length. Source bytes whose conversion does not fit go back to the source and
// the line counts as cut.
int convert_line(file_source* f, const uint8_t* raw, int count, bool line_end, bool continuation, bool* cut) {
  std::string full;
  if (!convert(f->codepage, raw, count, full)) {
    f->codepage = INPUT_CODEPAGE_UTF8;  // nothing to convert with: the text stays as it is
    std::memcpy(line_buffer, raw, static_cast<size_t>(count));
    return count;
  }
  bool newline = *cut ? !continuation : true;
  if (full.size() + (newline ? 1 : 0) <= static_cast<size_t>(INPUT_LINE_BYTES)) {
    std::memcpy(line_buffer, full.data(), full.size());
    return static_cast<int>(full.size());
  }
  size_t room = static_cast<size_t>(INPUT_LINE_BYTES - (continuation ? 0 : 1));
  std::string part;
  int taken = fitting_prefix(f->codepage, raw, count, room, full, part);
  if (taken == 0) {  // no boundary found: keep the source bytes
    std::memcpy(line_buffer, raw, static_cast<size_t>(count));
    return count;
  }
  std::memcpy(line_buffer, part.data(), part.size());
  put_back(f, raw + taken, count - taken, line_end);
  *cut = true;
  return static_cast<int>(part.size());
}

// ---- reading lines ----

bool ends_in_continuation(const uint8_t* raw, int count) {
  if (count == 0 || raw[count - 1] != '\\') return false;
  return !(count >= 3 && raw[count - 2] == '\\' && raw[count - 3] == '\\');
}

bool has_high_byte(const uint8_t* raw, int count) {
  return std::any_of(raw, raw + count, [](uint8_t b) { return b >= 128; });
}

// The ISO 2022 code pages switch character sets with seven-bit escapes and
// shifts: their lines need converting without a single high byte.
bool needs_conversion(int32_t codepage, const uint8_t* raw, int count) {
  if (codepage >= 50220 && codepage <= 50229)
    return std::any_of(raw, raw + count, [](uint8_t b) { return b == 0x1B || b == 0x0E || b == 0x0F || b >= 128; });
  return has_high_byte(raw, count);
}

int read_file_line(input_entry* e, int continuation) {
  file_source* f = e->file;
  uint8_t raw[INPUT_LINE_CUT];
  int count = 0;
  enum { ENDED_LINE, ENDED_CUT, ENDED_FILE } ended;
  for (;;) {
    int c = peek_byte(f);
    if (c == BYTE_END) {
      ended = ENDED_FILE;
      break;
    }
    if (c == BYTE_LINE_END) {
      take_byte(f);
      ended = ENDED_LINE;
      break;
    }
    if (c == 0 || c == 26) {
      take_byte(f);
      continue;
    }
    if (c == '\r' || c == '\n') {
      take_byte(f);
      if (peek_byte(f) == (c == '\r' ? '\n' : '\r')) take_byte(f);
      if (continuation && ends_in_continuation(raw, count)) {
        --count;
        if (peek_byte(f) == '\t') take_byte(f);
        continue;
      }
      ended = ENDED_LINE;
      break;
    }
    if (count >= INPUT_LINE_CUT) {
      ended = ENDED_CUT;
      break;
    }
    if (c >= 128 && f->codepage == INPUT_CODEPAGE_UNKNOWN) f->codepage = ask_codepage();
    take_byte(f);
    raw[count++] = static_cast<uint8_t>(c);
  }
  if (ended == ENDED_FILE && count == 0) {
    set_no_line();
    return 0;
  }
  bool cut = ended == ENDED_CUT;
  int length;
  if (f->codepage > 0 && needs_conversion(f->codepage, raw, count))
    length = convert_line(f, raw, count, !cut, continuation != 0, &cut);
  else {
    std::memcpy(line_buffer, raw, static_cast<size_t>(count));
    length = count;
  }
  if (!cut || !continuation) line_buffer[length++] = '\n';
  line_buffer[length] = 0;
  line_cursor = line_buffer;
  return cut ? -1 : 1;
}

int read_array_line(input_entry* e) {
  if (e->line_number >= e->line_count) {
    set_no_line();
    return 0;
  }
  const char* text = e->lines[e->line_number];
  if (text == nullptr) text = "";
  size_t length = std::strlen(text);
  if (e->verbatim || length > static_cast<size_t>(INPUT_LINE_CUT)) {
    line_cursor = text;
  } else {
    std::memcpy(line_buffer, text, length);
    line_buffer[length] = '\n';
    line_buffer[length + 1] = 0;
    line_cursor = line_buffer;
  }
  return 1;
}

}  // namespace

int input_file_push(const char* path, int64_t offset, int codepage) {
  if (!push_entry(SOURCE_FILE, path)) return 0;
  input_entry* e = top_entry();
  e->name = copy_text(path);
  e->file = static_cast<file_source*>(mem_calloc(sizeof(file_source)));
  file_source* f = e->file;
  if (offset < 0) offset = 0;
  f->slot = vfile_open(path, VF_RDONLY | VF_BINARY);
  if (f->slot < 0 || (offset > 0 && vfile_seek(f->slot, offset, 0) != offset)) {
    drop_top();
    return 0;
  }
  int32_t got = vfile_read(f->slot, f->read_buffer, 3);
  const uint8_t* head = f->read_buffer;
  bool container = true;
  for (int i = 0; i < 3; ++i) container = container && head[i] == packaged_container_stored_signature(i);
  if (got == 3 && (std::memcmp(head, CHUNK_FILE_START, 3) == 0 || container)) {
    report_numbered(LEVEL_ERROR, MSG_BINARY_FILE_AS_TEXT, e->name);
    drop_top();
    return 0;
  }
  f->start_offset = offset;
  f->read_fill = got > 0 ? got : 0;
  if (codepage < 0)
    f->codepage = INPUT_CODEPAGE_UTF8;
  else if (codepage == 0)
    f->codepage = INPUT_CODEPAGE_UNKNOWN;
  else
    f->codepage = usable_codepage(static_cast<uint32_t>(codepage));
  if (offset == 0 && got == 3 && std::memcmp(head, UTF8_BOM, 3) == 0) {
    f->codepage = INPUT_CODEPAGE_UTF8;
    f->start_offset = 3;  // a rewind starts after the mark too
    f->read_pos = 3;
  }
  if (input_position.state >= 0) input_position.state = 1;
  show_source_position();
  return 1;
}

int input_push_lines(const char* const* lines, int count, int verbatim) {
  if (!push_entry(SOURCE_LINES, "")) return 0;
  input_entry* e = top_entry();
  e->lines = lines;
  e->line_count = lines != nullptr && count > 0 ? count : 0;
  e->verbatim = verbatim != 0;
  show_source_position();
  return 1;
}

int input_file_pop() {
  if (input_stack_depth == 0) return 0;
  drop_top();
  return input_stack_depth > 0 ? 1 : 0;
}

void input_close_all() {
  while (input_stack_depth > 0) drop_top();
}

int input_file_rewind() {
  input_entry* e = top_entry();
  if (e == nullptr || e->kind != SOURCE_FILE) return -1;
  vfile_seek(e->file->slot, e->file->start_offset, 0);
  reset_file_position(e->file);
  e->line_number = 0;
  e->last_cut = false;
  show_source_position();
  return 1;
}

int input_file_read_line(int continuation_mode) {
  input_entry* e = top_entry();
  if (e == nullptr) {
    set_no_line();
    return 0;
  }
  int result = e->kind == SOURCE_FILE ? read_file_line(e, continuation_mode) : read_array_line(e);
  if (result != 0 && !e->last_cut) ++e->line_number;
  e->last_cut = result < 0;
  show_source_position();
  if (result != 0) input_set_line(line_cursor);  // the echo keeps the last real line
  return result;
}

const char* input_line() { return line_cursor; }
int input_depth() { return input_stack_depth; }
int32_t input_line_number() {
  input_entry* e = top_entry();
  return e != nullptr ? e->line_number : 0;
}
int32_t input_codepage() {
  input_entry* e = top_entry();
  return e != nullptr && e->kind == SOURCE_FILE ? e->file->codepage : 0;
}

bool input_line_in_buffer() { return line_cursor == line_buffer; }

void input_set_line(const char* line) {
  line_cursor = line;
  // The echo keeps at most INPUT_ECHO_CHARS bytes of the line, whole characters only.
  int n = line_length(line);
  if (n > INPUT_ECHO_CHARS) n = utf8_char_start(line, INPUT_ECHO_CHARS);
  std::memcpy(input_position.echo_line, line, static_cast<size_t>(n));
  input_position.echo_line[n] = 0;
}
