#pragma once
// What the workbook cache and its format readers share: the workbook record,
// the sheet directory and defined names, the cell sink the readers fill, and
// the readers' entry points.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/import/workbook.h"
#include "engine/import/xlsx_zip.h"

struct sheet_entry {
  std::string name;
  int32_t index = 0;
  uint32_t stream_position = 0;  // XLS: offset of the sheet's BOF in the workbook stream
  int32_t part = -1;             // XLSX: index into workbook_record::zip_parts, -1 none
};

struct defined_name {
  std::string name;
  int32_t sheet_reference = 0;  // XLS: index into the external sheet table
  std::string sheet_name;       // XLSX
  int32_t first_row = 0, first_column = 0, last_row = 0, last_column = 0;  // 0-based
};

struct xti_entry {
  uint16_t book = 0, first_sheet = 0, last_sheet = 0;
};

// Formats and table kinds of a workbook record.
constexpr int WORKBOOK_XLS = 0;
constexpr int WORKBOOK_XLSX = 1;
constexpr int TABLE_SPREADSHEET = 0;
constexpr int TABLE_BIFF_STREAM = 1;
constexpr int TABLE_TEXT = 2;

struct workbook_record {
  std::string file_name;
  int format = WORKBOOK_XLS;
  int table_kind = TABLE_SPREADSHEET;
  bool unfinished = true;
  int handle = -1;  // XLSX: the open file, read again for each sheet

  std::vector<sheet_entry> sheets;  // the sheet directory, in workbook order
  std::vector<defined_name> names;  // in file order; the newest wins a lookup
  std::vector<xti_entry> external_sheets;
  std::vector<std::string> shared_strings;
  bool has_shared_strings = false;

  // XLS: the workbook stream (or the whole bare BIFF stream), its version
  // (0 until the first BOF; 5 or 6 for workbook streams), the bytes of cell
  // attributes after row and column (3 for BIFF2, else 2) and the code page
  // of its 8-bit texts.
  std::vector<uint8_t> stream;
  int biff_version = 0;
  int cell_attribute_width = 2;
  int codepage = 1252;

  // XLSX: the parts used.
  std::vector<zip_entry> zip_parts;
  int64_t file_size = 0;

  std::vector<std::unique_ptr<sheet_data>> read_sheets;
};

// ---- the cell sink of the readers ----
// Stores into a sheet under construction, creating rows on first use and
// keeping to SHEET_CELL_LIMIT. put_* return false when the limit is hit; with
// `keep` a cell that already holds a value keeps it.
bool sheet_put_number(sheet_data* sheet, int32_t row, int32_t column, double value, bool keep);
bool sheet_put_text(sheet_data* sheet, int32_t row, int32_t column, std::string_view text, bool keep);
bool sheet_has_value(const sheet_data* sheet, int32_t row, int32_t column);
// Shrinks the sheet's size to the cells it holds, so that a dimension that
// claims more than the file holds cannot make every range that large.
void sheet_fit_extent(sheet_data* sheet);
// A number from a cell text (blanks around it allowed), or false.
bool parse_cell_value(std::string_view text, double* out);

// ---- opening ----
// Reads a spreadsheet file (`type` FT_XLS, FT_XLSX or FT_XLSM) into the
// record: its sheet directory, names and strings (a bare BIFF stream: its
// bytes). Failures are reported (2631, 166, 161) and give false.
bool load_workbook_file(workbook_record* book, int type);
// The sheet a conversion reads: by name, else by 1-based number (message 163
// when neither), or with an empty text the only sheet or the one the user
// picks (title message 164; null when cancelled). The chosen name is written
// back into *sheet_text.
const sheet_entry* choose_workbook_sheet(std::string* sheet_text, workbook_record* book);

// ---- format readers ----
// Each reports its own failures (message 161 with the file name and a tag)
// and returns false or null.
bool read_xlsx_workbook(workbook_record* book);
bool read_xls_workbook(workbook_record* book, const std::vector<uint8_t>& file);
// The sheet of directory entry `entry` into a new sheet of the workbook's
// representation `text_mode`; null on failure (reported).
std::unique_ptr<sheet_data> read_xlsx_sheet(workbook_record* book, const sheet_entry& entry, int text_mode);
// `conversion` (texts): formula text results from their STRING records,
// "error" for a shared-string index outside the table, and a bare stream
// sized by its cells.
std::unique_ptr<sheet_data> read_xls_sheet(workbook_record* book, const sheet_entry* entry, int text_mode,
                                           bool conversion = false);
std::unique_ptr<sheet_data> read_text_table_sheet(workbook_record* book, const char* sheet_name, int text_mode);

// Message 161 with the workbook's file name and `tag`, at `level`.
void report_workbook_error(const workbook_record* book, const char* tag, int level);
