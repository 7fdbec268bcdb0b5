#pragma once
// Spreadsheet links: the readers of a model's spreadsheet data open a link to
// a workbook and sheet and ask it for cell ranges. A link is an entry of the
// DDE client's conversation table. Kind 2 reads the file directly through the
// workbook cache; kinds 0 (the spreadsheet program) and 1 (the 1-2-3 program)
// go to the program over DDE (spreadsheet_dde_link.h), except that kind 0
// through automation, which no program here offers, fails with 950.
#include <cstdint>

#include "engine/foundation/model_db.h"

struct value_table;

enum link_kind { LINK_EXCEL = 0, LINK_123 = 1, LINK_DIRECT = 2 };

// The access mode of the XlsOptions setting: 2 reads every workbook that is
// not a 1-2-3 one directly.
int spreadsheet_access_mode();

// Opens (or reuses) a link to `sheet` of the file `file` (a path, or an alias
// beginning with "?" from the model's alias list). Without `no_prompt` an
// alias with no file asks the user for one. The workbook kind of the file
// goes to `workbook` (may be null). The conversation index, or -1 (its
// message reported).
int open_spreadsheet_link(const char* sheet, model_db model, const char* file, int kind, int no_prompt,
                          int* workbook);
// A direct link: an entry of the same path and sheet (case ignored) and the
// same representation is reused, else a free entry takes the cached sheet.
// -1 when the sheet cannot be read (the cache has reported why).
int open_direct_link(const char* path, const char* sheet);
// A range of a link: for a direct link "r1,c1,r2,c2" or a defined name, read
// from the cached sheet; any other link asks its program (dde_request_range).
// With `orientation` set a series is a column of the range. Null when the
// range cannot be read.
value_table* spreadsheet_request_range(int conversation, const char* range, int kind, int orientation);
// The range text of a link: "r1,c1,r2,c2" for direct links, R1C1 for the
// spreadsheet program over DDE, the 1-2-3 form for 1-2-3.
const char* link_range_text(int kind, int32_t first_column, const char* sheet, int32_t first_row, int32_t last_row,
                            int32_t last_column);

// The alias list of the model: replaces the entry of `name` by `name=file`
// (or removes it when `file` is empty).
void set_spread_alias(model_db model, const char* name, const char* file);
// The file an alias stands for in the model's list ("" when none).
const char* spread_alias_file(model_db model, const char* name);

// Closes links from the last entry to the first; direct links only with
// `all`, which also drops the workbook cache. The number of entries closed.
int close_spreadsheet_links(int all);

// The data source the last opened link registered (0 outside a run).
extern int current_data_source;
