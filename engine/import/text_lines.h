#pragma once
// Lines of a text file read through the virtual file layer in blocks, so
// that files of millions of lines never sit in memory whole. Lines end at
// "\n" ("\r\n" too); a line longer than TEXT_LINE_LIMIT fails the read.
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t TEXT_LINE_LIMIT = 16 * 1024 * 1024;

struct text_lines {
  int handle = -1;
  std::vector<char> block;
  size_t position = 0;
  size_t count = 0;
  bool at_end = false;
  bool failed = false;  // a line past the limit
};

bool text_lines_open(text_lines* t, const char* path);
// The next line without its end; false at the end of the file.
bool text_lines_next(text_lines* t, std::string* line);
void text_lines_close(text_lines* t);
