#pragma once
// The engine's document output: formatted text collected line by line, for
// the documentation and analysis tools and for callers that read the lines
// back afterwards.
#include <cstdint>
#include <string>
#include <vector>

// Makes a document output context current: lines of at most `width`
// characters, at most `line_limit` lines collected. With `output` (a
// text_output record) the lines also go into that record.
void begin_document(int width, int line_limit, int flags, int mode, void* output, int option);
// Appends formatted text to the current line; each line break ends a line.
// A line that would pass the width is cut and reported.
void docprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Called when an output record goes: the current document stops writing
// into it.
void document_forget_output(const void* output);
// The lines collected since begin_document (the unfinished line excluded).
const std::vector<std::string>& document_lines();
// The engine's documentation line width.
extern int32_t document_line_width;
// Line-joining mode of docprintf: 0 off; other values join lines or collapse
// blanks. The macro and comment renderers switch it off while they write.
extern int32_t document_join_mode;
