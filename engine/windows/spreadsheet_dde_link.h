#pragma once
// Spreadsheet links over DDE with a running spreadsheet program (kind 0
// Excel, kind 1 1-2-3): opening the workbook's conversation (asking the
// program's System topic to open the file), reading a range as a table, and
// asking the programs the engine started to quit. No spreadsheet program
// can be started here: a link that finds none fails once with message 950,
// and every later link of that kind fails at once.
#include <cstdint>

#include "engine/windows/dde_value_table.h"

// 1 Excel started, 2 1-2-3 started, 4 Excel could not be started, 8 1-2-3
// could not be started. Never cleared.
extern uint8_t spreadsheet_start_flags;

// The conversation of the workbook `path` (a full disk path) and `sheet`
// (may be empty), or -1 (reported). A path holding a double quote or a
// square bracket cannot be named in the programs' commands: 950.
int open_dde_spreadsheet_link(int kind, const char* path, const char* sheet);
// The range ("R1C1:R2C2" or a name) as a table, or null when no answer
// came within 15000 ms on the clock.
value_table* dde_request_range(int conversation, const char* range, int kind, int orientation);
// Starting a program: there is none to start, so 0 and no process.
int start_spreadsheet_program(const char* application, const char* file);
// Asks the programs the engine started to quit (1-2-3 first), when `force`
// or the CloseXLS setting says so.
void quit_started_spreadsheets(int force);
