#pragma once
// The automation road to a running spreadsheet program. No such program
// exists here, so every entry fails the way a missing program fails: 0 or
// null, without a message. The table of open workbooks and the names the user
// accepted as the same workbook are kept so that callers work unchanged.
#include <cstdint>

struct range_result;

// An automation object (opaque; none is ever made here).
struct excel_object;

void release_excel_objects();
excel_object* excel_find_open_workbook(const char* full_name);
void excel_register_workbook(void* bind_context, excel_object* object, void* moniker, const char* full_name);
int excel_get_workbook(const char* path, excel_object** out);
int excel_start_and_open(const char* path);
int excel_find_worksheet(excel_object* workbook, const char* sheet_name, excel_object** out);
excel_object* excel_open_worksheet(const char* path, const char* sheet_name);
range_result* excel_read_range(excel_object* worksheet, const char* first_cell, const char* second_cell, int transpose);
// Open workbooks in the table (always 0 here).
int excel_open_workbook_count();
