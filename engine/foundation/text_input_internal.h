#pragma once
// Shared by the line reader and the line joiner of the input source stack.

// True when the current line lives in the reader's own line buffer (so it may
// be changed in place).
bool input_line_in_buffer();
// Makes `line` the current line and shows it in the reporter's input position.
void input_set_line(const char* line);
