#pragma once
// The workbook cache: spreadsheet files (XLS, XLSX, XLSM) and text tables
// read directly, without a spreadsheet program, for the data functions of a
// model. Every file opened during one compile pass (or one run set-up) stays
// in the cache until close_workbooks; a file is read at most once and each
// sheet at most once per representation, whatever the number of requests.
//
// A sheet is read either as numbers (floats, NA where nothing was written)
// or as texts (UTF-8, null where nothing was written), by sheet_text_mode at
// the moment of the request. The two representations of one sheet are kept
// apart: asking for texts after numbers reads the sheet a second time.
//
// A file that fails to open or read stays in the cache as a failed entry and
// answers null, without a second message, until close_workbooks.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct workbook_record;
struct zip_entry;

// 0 numbers, 1 texts: the representation of sheets read from now on.
extern int sheet_text_mode;

// One read sheet. Rows are created on first use; a row that holds no cell
// stays empty, and cells past a row's end read as NA (numbers) or null
// (texts). row_count and column_count are the sheet's size: its dimension
// record shrunk to the cells it holds (the used extent where the file gives
// no dimension).
struct sheet_data {
  workbook_record* workbook = nullptr;
  std::string sheet_name;  // empty for text tables and bare BIFF streams
  int32_t sheet_index = 0;
  int text_mode = 0;
  int32_t row_count = 0;
  int32_t column_count = 0;
  std::vector<std::vector<float>> number_rows;
  std::vector<std::vector<const char*>> text_rows;
  std::vector<std::unique_ptr<char[]>> texts;  // the storage behind text_rows
  int64_t cells = 0;                           // cells allocated, for the limit

  float number_at(int32_t row, int32_t column) const;
  const char* text_at(int32_t row, int32_t column) const;
};

// The answer of read_sheet_range, in scratch memory: first x second values
// (floats or text pointers); marker is -1.
struct range_result {
  void* values = nullptr;
  int32_t first_dimension = 0;
  int32_t second_dimension = 0;
  int32_t marker = -1;
};

// The sheet `sheet_name` of `file_name`, read now or taken from the cache;
// null on failure (messages 2630, 2631, 166, or 161 from the format readers).
// For a text table the sheet name gives the field delimiter: its first
// character, unless it is empty or begins with a letter or digit (then a
// comma for csv files and a tab for others).
sheet_data* open_workbook_sheet(const char* file_name, const char* sheet_name);

// Cuts a range out of a read sheet. `range` is "first row,first column,last
// row,last column" (1-based; a missing or negative last row or column, or
// one past the sheet, means the sheet's end), or else a defined name of the
// workbook that refers to this sheet. `transpose` (numbers only) stores the
// values column by column with the dimensions swapped. Null when the name is
// unknown or the range is empty; no message.
range_result* read_sheet_range(sheet_data* sheet, const char* range, int transpose);

// Drops the whole cache; the number of sheets that were read.
int close_workbooks();

// Sheets a single file may not exceed: cells allocated, rows and columns.
constexpr int64_t SHEET_CELL_LIMIT = 16 * 1024 * 1024;
constexpr int32_t SHEET_ROW_LIMIT = 1048576;
constexpr int32_t SHEET_COLUMN_LIMIT = 16384;
// Bytes of a spreadsheet file or of one of its parts read whole into memory.
constexpr int64_t WORKBOOK_BYTE_LIMIT = 256 * 1024 * 1024;
// Memory the shared strings of one workbook may take (texts and records):
// 64 MiB; tests lower it.
extern size_t workbook_strings_limit;
