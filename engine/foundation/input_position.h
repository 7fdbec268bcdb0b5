#pragma once
// Where the engine is reading input: shared by the text readers, which set it,
// and the reporter, which shows it with positioned messages.
#include <cstdint>

constexpr int INPUT_ECHO_CHARS = 198;

struct input_position_state {
  char echo_line[INPUT_ECHO_CHARS + 2];  // the current input line, at most 198 characters
  const char* file_name;                  // current input file, or null
  int32_t line_number;
  int32_t state;          // > 0 a text file is read; 0 none; < 0 positions are not shown
  bool command_file_reading;
  const char* line_start;     // start of the line under the token cursor
  const char* token_cursor;   // the scanners' position in that line
};
extern input_position_state input_position;
