// Parsers of the spreadsheet answers. A record's values are read only while
// they fit the record, and a record only while it fits the block; texts are
// copied by their stated length or to their zero byte within the record.
#include "engine/windows/dde_value_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/import/cell_reference.h"

// Turns three block layouts, two made of tagged binary records and one of tab-separated text, into
// a value_table in scratch memory. Each parser first finds the number of rows and columns, has
// new_table allocate the cells, then fills them through cell_writer, which ignores positions
// outside the table and keeps the first bad one. The orientation argument decides whether a series
// is a row or a column. cells_as_text selects float or string cells at allocation and is read
// again at each write and lookup, so it must not change while a table is in use.
bool cells_as_text = false;

namespace {

// Low byte first: the bytes 0x10 0x00 give 16.
uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Copied bytewise because values in a record need not be aligned for a double.
double f64(const uint8_t* p) {
  double d;
  std::memcpy(&d, p, 8);
  return d;
}

// A new table of rows x columns, every cell NA (or null in text mode).
value_table* new_table(int64_t rows, int64_t columns, int orientation) {
  // The 64-bit product matters: 65535 x 65535 is 4294836225, too large for 32 bits.
  if (rows <= 0 || columns <= 0 || rows * columns > VALUE_TABLE_MAX_CELLS) return nullptr;
  value_table* table = static_cast<value_table*>(scratch_alloc(sizeof(value_table)));
  if (!table) return nullptr;
  const size_t cells = size_t(rows * columns);
  // Three rows by two columns give two series of length 3 when orientation is nonzero, and three
  // series of length 2 when it is zero.
  table->series_count = int32_t(orientation ? columns : rows);
  table->series_length = int32_t(orientation ? rows : columns);
  // A column of -1 means no bad cell yet, and mark_bad relies on it.
  table->bad_column = table->bad_row = -1;
  if (cells_as_text) {
    char** texts = static_cast<char**>(scratch_alloc(cells * sizeof(char*)));
    if (!texts) return nullptr;
    std::memset(texts, 0, cells * sizeof(char*));
    table->values = texts;
  } else {
    float* values = static_cast<float*>(scratch_alloc(cells * sizeof(float)));
    if (!values) return nullptr;
    for (size_t i = 0; i < cells; ++i) values[i] = na_value();
    table->values = values;
  }
  return table;
}

// Writes into cell (row, column) of a table of `rows` x `columns`.
struct cell_writer {
  value_table* table;
  int orientation;
  int32_t rows, columns;

  // Keeps each series contiguous. With 3 rows and 2 columns, cell (1, 1) is at 1 * 3 + 1 = 4 when
  // series are columns and at 1 * 2 + 1 = 3 when they are rows.
  size_t index(int32_t row, int32_t column) const {
    return orientation ? size_t(column) * size_t(rows) + size_t(row) : size_t(row) * size_t(columns) + size_t(column);
  }
  bool inside(int32_t row, int32_t column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
  void mark_bad(int32_t row, int32_t column) {
    if (table->bad_column < 0) {
      table->bad_column = column;
      table->bad_row = row;
    }
  }
  void number(int32_t row, int32_t column, double value, const char* text_form) {
    if (!inside(row, column)) return;
    if (cells_as_text)
      static_cast<char**>(table->values)[index(row, column)] = scratch_strdup(text_form);
    else
      static_cast<float*>(table->values)[index(row, column)] = float(value);
  }
  // A text: a number when it reads as one, else NA and the first bad cell.
  void text(int32_t row, int32_t column, const std::string& text, bool whole_number_rule) {
    if (!inside(row, column)) return;
    if (cells_as_text) {
      // An empty text leaves the null pointer from new_table, and text mode marks no cell as bad.
      if (!text.empty()) static_cast<char**>(table->values)[index(row, column)] = scratch_strdup(text.c_str());
      return;
    }
    double value = na_value();
    if (whole_number_rule) {
      value = parse_cell_number(text.c_str());
    } else {
      const char* start = text.c_str();
      while (*start == ' ' || *start == '\t') ++start;
      char* end = nullptr;
      const double read = std::strtod(start, &end);
      // Any leading number counts: "12 kg" gives 12, while "abc" and an empty cell stay NA.
      if (end != start) value = read;
    }
    // Tested after narrowing to float, the form that is stored. The cell itself needs no write,
    // since new_table filled it with NA.
    if (is_na(float(value))) {
      mark_bad(row, column);
      return;
    }
    static_cast<float*>(table->values)[index(row, column)] = float(value);
  }
};

// Six significant digits, so 1234567 becomes "1.23457e+06".
std::string format_double(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

}  // namespace

value_table* parse_xltable_block(const uint8_t* data, size_t size, int orientation) {
  // The leading record must be of type 16 with at least 4 bytes, because the row and column counts
  // are read from it.
  if (!data || size < 8 || u16(data) != 16 || u16(data + 2) < 4) return nullptr;
  const size_t table_size = u16(data + 2);
  if (4 + table_size > size) return nullptr;
  const int32_t rows = u16(data + 4), columns = u16(data + 6);
  value_table* table = new_table(rows, columns, orientation);
  if (!table) return nullptr;
  cell_writer out{table, orientation, rows, columns};
  int32_t row = 0, column = 0;
  // Moves on in reading order and carries into the next row: with 3 columns, 5 cells on from row
  // 0, column 2 makes column 7, hence row 2, column 1. new_table has already refused zero columns,
  // so the division holds.
  auto advance = [&](int32_t by) {
    column += by;
    row += column / columns;
    column %= columns;
  };
  size_t at = 4 + table_size;
  while (at + 4 <= size && row < rows) {
    const uint16_t type = u16(data + at), record_size = u16(data + at + 2);
    const size_t end = at + 4 + record_size;
    if (end > size) return nullptr;  // a record that claims more than the block
    size_t p = at + 4;
    // One record may hold many values of its type, and the cell position runs on from record to
    // record.
    while (p < end && row < rows) {
      switch (type) {
        case 1:
          if (p + 8 > end) return nullptr;
          out.number(row, column, f64(data + p), format_double(f64(data + p)).c_str());
          p += 8;
          advance(1);
          break;
        case 2: {
          // A length byte precedes the characters, so a text of 3 takes 4 bytes.
          const size_t length = data[p];
          if (p + 1 + length > end) return nullptr;
          out.text(row, column, std::string(reinterpret_cast<const char*>(data + p + 1), length), true);
          p += 1 + length;
          advance(1);
          break;
        }
        case 3:
        case 6:
          if (p + 2 > end) return nullptr;
          out.number(row, column, u16(data + p), std::to_string(u16(data + p)).c_str());
          p += 2;
          advance(1);
          break;
        case 4:
          if (p + 2 > end) return nullptr;
          out.mark_bad(row, column);
          p += 2;
          advance(1);
          break;
        case 5: {
          if (p + 2 > end) return nullptr;
          // A count of cells to skip, not a value. They stay NA and the first is offered as the
          // bad cell; a count of 0 moves nothing.
          const uint16_t count = u16(data + p);
          if (count) {
            out.mark_bad(row, column);
            advance(count);
          }
          p += 2;
          break;
        }
        default:
          // The width of an unknown type's values is not known, so the whole block is refused.
          return nullptr;
      }
    }
    at = end;
  }
  return table;
}

value_table* parse_wk1_block(const uint8_t* data, size_t size, int orientation) {
  if (!data || size < 6 || u16(data) != 0 || u16(data + 2) != 2 || (u16(data + 4) >> 8) != 4) return nullptr;
  struct cell_record {
    uint16_t opcode;
    size_t at, length;
  };
  // Used twice, to find the used range and then to fill it. It stops at opcode 1 or at a record
  // running past the block; the cells before that are kept.
  auto walk = [&](auto&& visit) {
    size_t at = 6;
    while (at + 4 <= size) {
      const uint16_t opcode = u16(data + at), length = u16(data + at + 2);
      if (opcode == 1 || at + 4 + length > size) break;
      visit(cell_record{opcode, at + 4, length});
      at += 4 + length;
    }
  };
  int32_t first_row = 31000, last_row = 0, first_column = 31000, last_column = 0;
  bool any = false;
  walk([&](const cell_record& r) {
    // A cell record starts with one byte that is skipped, then column and row of 2 bytes each. The
    // second walk must apply this same filter, or cells would fall outside the measured range.
    if (r.opcode < 13 || r.opcode > 16 || r.length < 5) return;
    const int32_t column = u16(data + r.at + 1), row = u16(data + r.at + 3);
    first_row = std::min(first_row, row);
    last_row = std::max(last_row, row);
    first_column = std::min(first_column, column);
    last_column = std::max(last_column, column);
    any = true;
  });
  if (!any || last_row < first_row || last_column < first_column) return nullptr;
  // The table covers only the used range: rows 4 to 6 give 3 rows, and a cell in row 5 lands in
  // row 1.
  const int32_t rows = last_row - first_row + 1, columns = last_column - first_column + 1;
  value_table* table = new_table(rows, columns, orientation);
  if (!table) return nullptr;
  cell_writer out{table, orientation, rows, columns};
  walk([&](const cell_record& r) {
    if (r.opcode < 13 || r.opcode > 16 || r.length < 5) return;
    const int32_t row = u16(data + r.at + 3) - first_row, column = u16(data + r.at + 1) - first_column;
    const uint8_t* value = data + r.at + 5;
    const size_t room = r.length - 5;
    switch (r.opcode) {
      case 13:
        // Signed, so the bytes 0xFF 0xFF give -1. A value too short for its type leaves the cell
        // NA without marking it.
        if (room >= 2) out.number(row, column, int16_t(u16(value)), std::to_string(int16_t(u16(value))).c_str());
        break;
      case 14:
      case 16:
        if (room >= 8) out.number(row, column, f64(value), format_double(f64(value)).c_str());
        break;
      case 15: {
        // The label to its zero byte, or to the record's end without one;
        // its first character is the alignment mark.
        size_t n = 0;
        while (n < room && value[n]) ++n;
        // A label '12 reads as the number 12 once its first character is dropped; text mode keeps
        // '12 whole.
        std::string label(reinterpret_cast<const char*>(value), n);
        if (cells_as_text)
          out.text(row, column, label, false);
        else
          out.text(row, column, label.empty() ? label : label.substr(1), false);
        break;
      }
    }
  });
  return table;
}

value_table* parse_text_block(const char* text, size_t size, int orientation) {
  if (!text) return nullptr;
  // A zero byte ends the text early, so padding after it makes no cells.
  size = strnlen(text, size);
  int64_t columns = 1, rows = 1, tabs = 0;
  for (size_t i = 0; i < size; ++i) {
    if (text[i] == '\t') columns = std::max(columns, ++tabs + 1);
    if (text[i] == '\n') {
      tabs = 0;
      // A final newline opens no row: "1\t2\n3\n" counts 2 rows and 2 columns, and the missing
      // cell (1, 1) stays NA.
      if (i + 1 < size) ++rows;
    }
  }
  value_table* table = new_table(rows, columns, orientation);
  if (!table) return nullptr;
  cell_writer out{table, orientation, int32_t(rows), int32_t(columns)};
  int32_t row = 0, column = 0;
  size_t at = 0;
  while (at < size) {
    while (at < size && (text[at] == ' ' || text[at] == '\r')) ++at;
    size_t end = at;
    while (end < size && text[end] != '\t' && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string cell(text + at, end - at);
    // An empty field between two tabs is written too, so outside text mode "1\t\t3" marks row 0,
    // column 1 as bad.
    out.text(row, column, cell, false);
    at = end;
    while (at < size && text[at] == '\r') ++at;
    if (at >= size) break;
    if (text[at] == '\t') {
      ++column;
    } else if (text[at] == '\n') {
      ++row;
      column = 0;
    }
    ++at;
    if (at >= size) break;
  }
  return table;
}

// Needs the orientation the table was parsed with, because the table does not store it and rows
// and columns are recovered from it.
float value_table_cell(const value_table* table, int orientation, int32_t row, int32_t column) {
  if (!table || cells_as_text) return na_value();
  const int32_t rows = orientation ? table->series_length : table->series_count;
  const int32_t columns = orientation ? table->series_count : table->series_length;
  if (row < 0 || row >= rows || column < 0 || column >= columns) return na_value();
  // Must stay the same formula as cell_writer::index.
  const size_t index = orientation ? size_t(column) * size_t(rows) + size_t(row) : size_t(row) * size_t(columns) + size_t(column);
  return static_cast<const float*>(table->values)[index];
}
