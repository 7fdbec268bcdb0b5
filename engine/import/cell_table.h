#pragma once
// The cell table a table conversion reads: every cell of the source as text,
// whatever the source (delimited text, wk1 worksheets, XLS and XLSX
// workbooks). Each cell keeps its source text and a working text, which
// replacement files may change; both start as the same text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct cell_pair {
  const char* source = nullptr;
  const char* working = nullptr;
};

struct cell_table {
  // A row that holds no cell is empty; each other row has its own cell count.
  std::vector<std::vector<cell_pair>> rows;
  int32_t column_count = 0;
  // The storage behind the pairs: blocks that the texts fill one after
  // another (a cell costs its pair and its text, not an allocation of its
  // own), the last one filled up to `block_used` of `block_size`.
  std::vector<std::unique_ptr<char[]>> texts;
  size_t block_used = 0, block_size = 0;
  int64_t cells = 0;
};

// A copy of `text`, ended by a zero, kept with the table for its lifetime.
const char* cell_table_keep_text(cell_table* table, std::string_view text);

// Source kinds of load_cell_table.
constexpr int CELL_SOURCE_TEXT = 0;
constexpr int CELL_SOURCE_WK1 = 1;
constexpr int CELL_SOURCE_SPREADSHEET = 3;

// Cells one table may hold; past it the load fails (message 161, "size").
constexpr int64_t CELL_TABLE_LIMIT = 16 * 1024 * 1024;

// Loads the table of `input_name`. Delimited text splits at commas (csv) or
// tabs, but never inside double quotes (the quotes stay in the text); every
// field but a line's last loses its leading and trailing blanks. For
// spreadsheets `sheet_text` names the sheet (name, number, or empty to ask)
// and receives the chosen name. 1 loaded, 0 failed (messages 165, 166, 167,
// 161, 163).
int load_cell_table(cell_table* table, int source_kind, const char* input_name, std::string* sheet_text);
