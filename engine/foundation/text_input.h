#pragma once
// The stack of input text sources and its line reader. Every reader of text
// files (settings, control files, command files, tables) takes its lines from
// here: files in UTF-8 or a Windows code page (converted to UTF-8 as they are
// read), or arrays of lines. At most INPUT_STACK_DEPTH sources are open; the
// top one is current and the others wait with their positions intact.
//
// The reader keeps the reporter's input position up to date (the current line,
// file name and line number), so positioned messages show where the input is.
// One reader at a time: the stack, the line buffer and the token cursor are
// engine-wide.
#include <cstdint>

constexpr int INPUT_STACK_DEPTH = 5;
constexpr int INPUT_LINE_BYTES = 510;  // the line buffer: 510 bytes and a terminator
constexpr int INPUT_LINE_CUT = 509;    // content bytes of a line before it is cut
constexpr int INPUT_READ_BYTES = 512;  // bytes read from a file at a time

// Code page of a file source: text that needs no conversion, one that is not
// known until the first byte above 127, or a Windows code page (> 0).
constexpr int32_t INPUT_CODEPAGE_UTF8 = 0;
constexpr int32_t INPUT_CODEPAGE_UNKNOWN = -1;

// Opens `path` from byte `offset` as the current source. `codepage` < 0: UTF-8;
// 0: unknown until needed (then the user is asked); > 0: that code page.
// Returns 1, or 0 when the stack is full (message 1921), the file cannot be
// opened, or it is a binary model, run or container file (message 2309).
int input_file_push(const char* path, int64_t offset, int codepage);
// Makes an array of `count` lines the current source. The lines must live
// until the source is popped. With `verbatim` every line is handed out as it
// is (no line break added). 1, or 0 when the stack is full (message 1921).
int input_push_lines(const char* const* lines, int count, int verbatim);
// Closes the current source; 1 when a previous source is current again.
int input_file_pop();
// Pops every source.
void input_close_all();
// Restarts the current file at its start with line number 0; 1, or -1 when the
// current source is not a file.
int input_file_rewind();

// Reads the next line into the line buffer: 1 a line (ending in "\n" unless it
// is a verbatim array line or a cut line in continuation mode), -1 a line cut
// at the buffer size (its rest comes as the next line), 0 the end of the source
// (or no source; the line is then the single character 0x01).
// In continuation mode a line ending in one backslash (not three) is joined
// with the next, whose first tab is skipped.
int input_file_read_line(int continuation_mode);

// The next whole line: lines cut at the buffer size, and lines ending in
// `continuation_char` (0 for none) before their line break, are joined. With
// `skip_blank_lines`, lines of only blanks, tabs and line breaks are passed
// over and trailing blanks, tabs and line breaks are removed; otherwise only
// the final line break. Sets the token cursor to the line. 1 a line, 0 the end.
int input_next_line(int skip_blank_lines, int continuation_char);

// The current line (NUL-terminated).
const char* input_line();
// Number of open sources.
int input_depth();
// Lines read from the current source (the number of the current line).
int32_t input_line_number();
// Code page of the current file source (INPUT_CODEPAGE_* or a code page); 0
// for an array source or none.
int32_t input_codepage();
