#pragma once
// Running command files (extension "cmd"), and passing change files ("qdi")
// and data-link command files ("qdo") to their readers.
#include <cstdint>

// 0 outside command files, 5 while the first runs, one more for each nested
// file.
extern uint8_t command_file_depth;

// 2 when the file was run, 1 when it was not (refused, of another kind, or
// stopped after its check), 0 when it could not be opened. Modes: 0 drops the
// pending run changes before and after; 1 keeps them; 2 as 1, with a
// comma-separated list of files; -1 with no name runs "default.qdo".
// Files nest at most five deep, and a file that is already running is not
// run again.
int run_command_file(const char* name, int mode);

