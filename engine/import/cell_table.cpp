// Loading a cell table from delimited text, a wk1 worksheet or a workbook.
// Every size comes from the cells actually met, within CELL_TABLE_LIMIT.
#include "engine/import/cell_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/report.h"
#include "engine/foundation/vfile.h"
#include "engine/import/text_lines.h"
#include "engine/import/workbook_internal.h"

namespace {

// A row of `count` empty cells; false past the table's limit.
bool make_row(cell_table* t, size_t row, size_t count) {
  // Tested before either vector grows, so a refused row leaves the table unchanged.
  if (t->cells + static_cast<int64_t>(count) > CELL_TABLE_LIMIT) return false;
  if (row >= t->rows.size()) t->rows.resize(row + 1);
  // Only the growth is counted: load_wk1 calls this for each cell, and a row that is already wide
  // enough adds nothing. Rows never shrink here.
  if (t->rows[row].size() < count) {
    t->cells += static_cast<int64_t>(count - t->rows[row].size());
    t->rows[row].resize(count);
  }
  if (static_cast<int32_t>(count) > t->column_count) t->column_count = static_cast<int32_t>(count);
  return true;
}

// The cell must exist already (make_row), as no index is checked. Both texts point to one kept
// copy, so `text` may be a view of a buffer that is about to change.
void set_cell(cell_table* t, size_t row, size_t column, std::string_view text) {
  cell_pair& p = t->rows[row][column];
  p.source = p.working = cell_table_keep_text(t, text);
}

// Strips spaces only, not tabs, and returns a view into the same characters.
std::string_view trimmed(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return field;
}

// Line n of the file becomes row n. The fields are views into `line`, which the next read
// overwrites, so set_cell copies them within the same turn of the loop. Reaching the limit or a
// read error fails the whole load.
bool load_delimited(cell_table* t, const char* name) {
  text_lines lines;
  if (!text_lines_open(&lines, name)) {
    report_numbered(8, 165, name);
    return false;
  }
  // Whatever is not known as csv by its name is split at tabs.
  const char delimiter = file_type_of(name, FT_NONE) == FT_CSV ? ',' : '\t';
  std::string line;
  bool full = false;
  for (size_t row = 0; !full && text_lines_next(&lines, &line); ++row) {
    // A delimiter inside double quotes does not split; the quotes stay.
    std::vector<std::string_view> fields;
    // The state starts afresh on each line, so an unclosed quote hides delimiters only up to the
    // end of its own line.
    bool quoted = false;
    size_t start = 0;
    // The index runs one past the last character to close the last field. The line a,"b,c",d gives
    // three fields: a, "b,c" with its quotes, and d. An empty line gives one empty field.
    for (size_t i = 0; i <= line.size(); ++i) {
      if (i < line.size() && line[i] == '"') quoted = !quoted;
      if (i == line.size() || (line[i] == delimiter && !quoted)) {
        fields.emplace_back(line.data() + start, i - start);
        start = i + 1;
      }
    }
    if (!make_row(t, row, fields.size())) {
      full = true;
      break;
    }
    for (size_t c = 0; c < fields.size(); ++c) set_cell(t, row, c, c + 1 < fields.size() ? trimmed(fields[c]) : fields[c]);
  }
  bool failed = lines.failed;
  text_lines_close(&lines);
  if (full || failed) {
    report_numbered(8, 161, name, full ? "size" : "read");
    return false;
  }
  return true;
}

// Low byte first, read byte by byte, so the position needs no alignment.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Walks the records twice: the first pass finds the widest column and counts the distinct rows,
// the second makes the rows and fills them. Each record is a 16-bit opcode, a 16-bit length and
// that many bytes of body.
bool load_wk1(cell_table* t, const char* name) {
  int handle = vfile_open(name, VF_RDONLY | VF_BINARY);
  if (handle < 0) {
    report_numbered(8, 165, name);
    return false;
  }
  std::vector<uint8_t> bytes;
  int64_t size = vfile_seek(handle, 0, 2);
  // The size is checked before the buffer is allocated, and a short read below counts as a
  // failure.
  bool read = size >= 0 && size <= WORKBOOK_BYTE_LIMIT && vfile_seek(handle, 0, 0) == 0;
  if (read) {
    bytes.resize(static_cast<size_t>(size));
    read = size == 0 || vfile_read(handle, bytes.data(), static_cast<int32_t>(size)) == size;
  }
  vfile_close(handle);
  // The length test comes first because the others index up to byte 5. The first four bytes form a
  // record header with opcode 0 and length 2, so its body ends at offset 6, where both passes
  // start.
  if (!read || bytes.size() < 6 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 2 || bytes[3] != 0 || bytes[5] != 4) {
    report_numbered(8, 167, name);
    return false;
  }
  // Every row that holds a cell gets as many cells as the widest column used.
  int32_t columns = 0;
  // One flag for each value of the 16-bit row number, so no row can index past the end.
  std::vector<bool> used_rows(65536, false);
  int64_t row_count = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // The size is known after the first pass: refuse it before allocating.
    if (pass == 1 && row_count * columns > CELL_TABLE_LIMIT) {
      report_numbered(8, 161, name, "size");
      return false;
    }
    size_t at = 6;
    while (at + 4 <= bytes.size()) {
      uint16_t opcode = u16(&bytes[at]), length = u16(&bytes[at + 2]);
      const uint8_t* body = &bytes[at + 4];
      // A record that claims more than the file holds ends the pass before its body is touched, as
      // opcode 1 does.
      if (at + 4 + length > bytes.size() || opcode == 1) break;
      // Moves on before the tests below, so each `continue` already stands at the next record.
      at += 4 + size_t{length};
      // The five bytes needed here are one leading byte, then the column and the row at 2 bytes
      // each.
      if (opcode < 13 || opcode > 16 || length < 5) continue;
      uint16_t column = u16(body + 1), row = u16(body + 3);
      if (pass == 0) {
        if (column + 1 > columns) columns = column + 1;
        if (!used_rows[row]) ++row_count;
        used_rows[row] = true;
        continue;
      }
      if (!make_row(t, row, static_cast<size_t>(columns))) {
        report_numbered(8, 161, name, "size");
        return false;
      }
      char number[32] = "";
      if (opcode == 13 && length >= 7) {
        // The cast brings back the sign: bytes FF FF read as 65535 and become -1.
        std::snprintf(number, sizeof number, "%d", static_cast<int16_t>(u16(body + 5)));
      } else if ((opcode == 14 || opcode == 16) && length >= 13) {
        double v;
        // Copied rather than cast, since body + 5 need not be aligned for a double.
        std::memcpy(&v, body + 5, 8);
        std::snprintf(number, sizeof number, "%g", v);
      } else if (opcode == 15 && length > 5) {
        // The first character of a label is its alignment mark.
        std::string_view text(reinterpret_cast<const char*>(body + 6), length - 6u);
        // Without a zero byte find gives npos, and the whole remaining body is the text.
        text = text.substr(0, text.find('\0'));
        set_cell(t, row, column, text);
        continue;
      } else {
        // A body too short for its opcode sets no cell, though its row has been made.
        continue;
      }
      set_cell(t, row, column, number);
    }
  }
  return true;
}

// Reads one sheet through a workbook record that lives only for this call, then copies its texts
// into the table, which therefore depends on neither the sheet nor the record afterwards.
bool load_spreadsheet(cell_table* t, const char* name, std::string* sheet_text) {
  int type = file_type_of(name, FT_NONE);
  // Any other extension is tried as XLS.
  if (type != FT_XLS && type != FT_XLSX && type != FT_XLSM) type = FT_XLS;
  // The source workbook is the conversion's own, not the cache's.
  workbook_record book;
  book.file_name = name;
  if (vfile_exists(name, 0) == VF_ABSENT) {
    report_numbered(8, 165, name);
    return false;
  }
  if (!load_workbook_file(&book, type)) return false;
  std::unique_ptr<sheet_data> sheet;
  // A bare BIFF stream is read without a sheet entry, so here `sheet_text` is neither consulted
  // nor filled.
  if (book.table_kind == TABLE_BIFF_STREAM) {
    sheet = read_xls_sheet(&book, nullptr, 1, true);
  } else if (const sheet_entry* entry = choose_workbook_sheet(sheet_text, &book)) {
    sheet = book.format == WORKBOOK_XLSX ? read_xlsx_sheet(&book, *entry, 1) : read_xls_sheet(&book, entry, 1, true);
  }
  // Closed before the sheet is tested, so a sheet that was not chosen or not read leaves no handle
  // open.
  if (book.handle >= 0) vfile_close(book.handle);
  if (!sheet) return false;
  for (size_t r = 0; r < sheet->text_rows.size(); ++r) {
    const auto& cells = sheet->text_rows[r];
    // Such a row costs nothing against the limit; it stays an empty vector if a later row makes
    // the table longer.
    if (cells.empty()) continue;
    // XLS rows are as wide as the sheet; XLSX rows as their own last cell.
    size_t width = book.format == WORKBOOK_XLSX ? cells.size() : static_cast<size_t>(sheet->column_count);
    // The row must be at least as wide as its cells, or the loop below would write past its end.
    if (width < cells.size()) width = cells.size();
    if (!make_row(t, r, width)) {
      report_numbered(8, 161, name, "size");
      return false;
    }
    for (size_t c = 0; c < cells.size(); ++c)
      if (cells[c]) set_cell(t, r, c, cells[c]);
  }
  // The sheet may be wider than its widest stored row; the table keeps the larger count.
  if (sheet->column_count > t->column_count) t->column_count = sheet->column_count;
  return true;
}

}  // namespace

// Adding a block moves only the pointers in `texts`, not the characters, so texts handed out
// earlier stay where they are. A text of 10 characters takes 11 bytes; when the current block has
// fewer left, that rest stays unused.
const char* cell_table_keep_text(cell_table* t, std::string_view text) {
  // Blocks of 256 KiB; a longer text gets a block of its own size.
  constexpr size_t BLOCK = 256 * 1024;
  const size_t need = text.size() + 1;
  if (t->texts.empty() || t->block_size - t->block_used < need) {
    t->block_size = std::max(BLOCK, need);
    t->texts.push_back(std::make_unique<char[]>(t->block_size));
    t->block_used = 0;
  }
  char* copy = t->texts.back().get() + t->block_used;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  t->block_used += need;
  return copy;
}

// The table is emptied first and again after a failure, so a caller never sees a half-loaded one.
// Emptying frees the text blocks, and pointers taken from an earlier load end with them. Kinds
// other than text and wk1 go to the spreadsheet loader.
int load_cell_table(cell_table* table, int source_kind, const char* input_name, std::string* sheet_text) {
  *table = cell_table{};
  std::string no_sheet;
  bool loaded = source_kind == CELL_SOURCE_TEXT  ? load_delimited(table, input_name)
                : source_kind == CELL_SOURCE_WK1 ? load_wk1(table, input_name)
                                                 : load_spreadsheet(table, input_name, sheet_text ? sheet_text : &no_sheet);
  if (!loaded) *table = cell_table{};
  return loaded ? 1 : 0;
}
