#pragma once
// Spreadsheet links: the readers of a model's spreadsheet data open a link to
// a workbook and sheet and ask it for cell ranges. A link is an entry of the
// conversation table. Kind 2 reads the file directly through the workbook
// cache; kinds 0 (the spreadsheet program, by automation or a conversation)
// and 1 (the 1-2-3 program) need a program that does not run here and fail
// with message 950 until such a road exists.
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
// A range of a link: "r1,c1,r2,c2" or a defined name for direct links. With
// `orientation` set a series is a column of the range. Null when the range
// cannot be read or the link has no road here.
value_table* dde_request_range(int conversation, const char* range, int kind, int orientation);

// The alias list of the model: replaces the entry of `name` by `name=file`
// (or removes it when `file` is empty).
void set_spread_alias(model_db model, const char* name, const char* file);
// The file an alias stands for in the model's list ("" when none).
const char* spread_alias_file(model_db model, const char* name);
// Asks for a spreadsheet file (the open dialog, titled `title`); the chosen
// path or "" when cancelled. Tests and hosts may replace it.
extern const char* (*spreadsheet_file_prompt)(const char* title, int lotus);

// Closes links from the last entry to the first; direct links only with
// `all`, which also drops the workbook cache. The number of entries closed.
int close_spreadsheet_links(int all);

// The data source the last opened link registered (0 outside a run).
extern int current_data_source;
