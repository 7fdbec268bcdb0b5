#pragma once
// The two worksheet formats a run export writes: Lotus WK1 records and Excel
// BIFF2 records, byte for byte, with appending to an existing file.
#include <cstdint>
#include <cstdio>
#include <string>

struct sheet_writer {
  FILE* file = nullptr;
  bool biff = false;    // BIFF2; else WK1
  int32_t next_row = 0; // the first row this export writes
  uint16_t existing_column_bound = 0;  // BIFF2 appending: the bound already in the file
  uint16_t existing_row_bound = 0;
};

// Opens `path` for the export: a new file gets its start records; with
// `append` an existing file is read for where its rows end and writing
// continues over its end record. False when the file cannot be opened or an
// existing file is not of the format.
bool sheet_open(sheet_writer& w, const std::string& path, bool biff, bool append, uint16_t codepage,
                bool transposed);
void sheet_label(sheet_writer& w, int32_t row, int32_t column, const std::string& text);
void sheet_number(sheet_writer& w, int32_t row, int32_t column, double value);
// Writes the end record (and for BIFF2 the dimensions: `row_bound` rows and
// `column_bound` columns, traded with `transposed`) and closes the file.
// False when a write failed.
bool sheet_close(sheet_writer& w, uint16_t row_bound, uint16_t column_bound, bool transposed);
