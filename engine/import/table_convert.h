#pragma once
// Turning tables into datasets: the layout of a table (where the names, the
// times and the data lie), its settings file, the names and replacement
// files, the conversion and the import commands.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/import/cell_table.h"

struct dataset_model;

constexpr int TABLE_SUBSCRIPT_LINES = 8;
constexpr uint8_t TABLE_NAMES_FROM_FILE = 1;
constexpr uint8_t TABLE_STRIP_QUOTES = 2;

// The layout of one conversion. Rows and columns count from 0 here (from 1
// in the dialog); -1 is "none" for the subscript lines.
struct table_settings {
  std::string time_label;
  std::string skipped_rows, skipped_columns;  // "1,3-5" lists, 1-based
  std::string names_file;
  std::vector<std::string> replacements;  // "ROW#n=file" or "COL#n=file"
  float time_start = 0.0f;
  float time_step = 1.0f;
  float fill_value = 0.0f;  // NA: empty cells give no value
  int32_t first_row = 0, first_column = 0, last_row = 0, last_column = 0;
  int32_t time_line = 0;
  int32_t name_line = 0;
  int32_t subscript_lines[TABLE_SUBSCRIPT_LINES] = {-1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t explicit_area = 0;
  uint8_t time_mode = 0;    // 0 by the time label, 1 the time line, 2 start and step
  uint8_t orientation = 0;  // 0 variables in rows, 1 variables in columns
  uint8_t modified = 0;
  uint8_t flags = TABLE_STRIP_QUOTES;
};

// Defaults for a table: the built-in time name as label, the whole table as
// area, NA as fill value.
table_settings default_table_settings(const cell_table& table);

// The settings file: one line per field in a fixed order, then the
// replacement entries. Reading keeps a field whose line does not parse. 1 or 0.
int read_table_settings(const char* file, table_settings* settings);
int write_table_settings(const char* file, const table_settings& settings);

// The names file (key=name lines, keys ROW n or COL n): the name of each
// line's variable by its 0-based index. 1 when every line was valid
// (messages 182, 183, 184).
int read_variable_names_file(const char* file, std::vector<std::string>* names);
// A replacement entry: its key checked, and unless `check_only` its file's
// from=to pairs applied to the working texts of its row or column. 1 or 0
// (messages 185, 186).
int apply_replacement_file(cell_table* table, const char* entry, int check_only);

// Data variables from the cell table under the settings.
void table_to_dataset(dataset_model* d, const cell_table& table, const table_settings& settings,
                      const std::vector<std::string>& names);

// The conversion of a table file: source kind 0 text, 1 wk1, 3 spreadsheet;
// `sheet` the sheet name or number; the output name (empty: from the sheet
// or the input); the settings file (empty: none). With `has_arguments` the
// settings come from the file and no dialog is shown. 1 done, 0 failed.
int convert_table_file(int source_kind, const char* input_name, const char* sheet, const char* output_name,
                       const char* settings_file, int has_arguments, int codepage);

// The import commands: kind 0 DAT, 1 delimited text, 2 wk1, 3 spreadsheet,
// -1 by the input's extension; arguments input, output, then code page (DAT)
// or settings file (tables), then code page (text) or sheet (spreadsheets).
int import_data_file(int kind, const std::vector<std::string>& arguments);

// Asks for the conversion settings when the command carried no arguments:
// 1 accepted, 0 cancelled; the engine's conversion dialog, put in place by
// the window layer's dialog links at start-up. Null: the defaults stand.
extern int (*table_settings_dialog)(cell_table* table, table_settings* settings, const char* input_name);
