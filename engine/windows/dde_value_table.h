#pragma once
// The cell range a spreadsheet program answers over DDE, as a table of
// series: from its XlTable or WK1 block or its tab-separated text. Every
// read is bounded by the block and by its record; a table is refused when
// its size is not believable.
#include <cstddef>
#include <cstdint>

struct value_table {
  void* values;  // float[count * length] (NA preset), or char*[...] in text mode (null: empty cell)
  int32_t series_count;
  int32_t series_length;
  int32_t bad_column;  // the first cell that holds no number, -1 none
  int32_t bad_row;
};

// Set around reads whose cells are wanted as texts.
extern bool cells_as_text;
// The most cells a table may have.
constexpr int64_t VALUE_TABLE_MAX_CELLS = int64_t(1) << 22;

// With `orientation` set a series is a column of the range, else a row.
// Null for a block that does not parse. Results live in scratch memory.
value_table* parse_xltable_block(const uint8_t* data, size_t size, int orientation);
value_table* parse_wk1_block(const uint8_t* data, size_t size, int orientation);
value_table* parse_text_block(const char* text, size_t size, int orientation);

// Cell (row, column) of a table parsed with `orientation` (float mode); NA
// outside the table.
float value_table_cell(const value_table* table, int orientation, int32_t row, int32_t column);
