// The cache of workbooks read during one compile pass or run set-up, and the
// ranges cut out of their sheets.
#include <cstdio>
#include <cstring>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/import/workbook_internal.h"

// Keeps one record per requested file and hands out sheets that belong to those records. A request
// looks up the record first; on a miss it adds one, loads the file and then reads the sheet
// through the reader for its format. The mode below is consulted at each such request and picks
// which copy of a sheet is looked for or read. Ranges are cut later from a sheet already handed
// out, so its pointer must not be used after close_workbooks, which destroys records and sheets
// together.
int sheet_text_mode = 0;

namespace {

// Newest last; searched from the back.
std::vector<std::unique_ptr<workbook_record>> workbook_cache;

workbook_record* find_workbook(const char* file_name) {
  for (auto it = workbook_cache.rbegin(); it != workbook_cache.rend(); ++it)
    if (name_compare((*it)->file_name.c_str(), file_name) == 0) return it->get();
  return nullptr;
}

// Takes ownership and returns a plain pointer, which stays valid as read_sheets grows because the
// vector moves only the unique_ptrs. A null from a reader passes through and leaves nothing in the
// list.
sheet_data* keep_sheet(workbook_record* book, std::unique_ptr<sheet_data> sheet) {
  if (!sheet) return nullptr;
  book->read_sheets.push_back(std::move(sheet));
  return book->read_sheets.back().get();
}

// A read sheet of the current representation: by name for spreadsheets, the
// only one for text tables and bare streams.
sheet_data* find_read_sheet(workbook_record* book, const char* sheet_name, int mode) {
  // For text tables the name is not compared, so the delimiter of the first request in a mode also
  // serves later requests in that mode, whatever sheet name they give.
  for (const auto& s : book->read_sheets)
    if (s->text_mode == mode &&
        (book->table_kind != TABLE_SPREADSHEET || name_compare(s->sheet_name.c_str(), sheet_name) == 0))
      return s.get();
  return nullptr;
}

sheet_data* sheet_of_found(workbook_record* book, const char* sheet_name) {
  // Any nonzero setting becomes 1, since find_read_sheet compares the mode for equality with the
  // stored text_mode.
  int mode = sheet_text_mode ? 1 : 0;
  // A record still marked unfinished is one whose opening failed; it answers null here without
  // reading or reporting again.
  if (book->unfinished) return nullptr;
  if (sheet_data* s = find_read_sheet(book, sheet_name, mode)) return s;
  if (book->table_kind == TABLE_TEXT) return keep_sheet(book, read_text_table_sheet(book, sheet_name, mode));
  if (book->table_kind == TABLE_BIFF_STREAM) return keep_sheet(book, read_xls_sheet(book, nullptr, mode));
  for (const sheet_entry& entry : book->sheets)
    if (name_compare(entry.name.c_str(), sheet_name) == 0)
      return keep_sheet(book, book->format == WORKBOOK_XLSX ? read_xlsx_sheet(book, entry, mode)
                                                            : read_xls_sheet(book, &entry, mode));
  // Reached only when no directory entry has the name; a sheet that is listed but fails to read
  // has already returned null above.
  report_numbered(5, 2630, sheet_name, book->file_name.c_str());
  return nullptr;
}

}  // namespace

sheet_data* open_workbook_sheet(const char* file_name, const char* sheet_name) {
  if (!file_name || !*file_name) return nullptr;
  if (!sheet_name) sheet_name = "";
  if (workbook_record* book = find_workbook(file_name)) return sheet_of_found(book, sheet_name);

  // The record enters the cache before anything is read, so each early return below leaves it
  // behind as the failed entry.
  workbook_cache.push_back(std::make_unique<workbook_record>());
  workbook_record* book = workbook_cache.back().get();
  book->file_name = file_name;
  int type = file_type_of(file_name, FT_NONE);
  if (type == FT_XLS || type == FT_XLSX || type == FT_XLSM) {
    if (!load_workbook_file(book, type)) return nullptr;
    if (book->table_kind == TABLE_BIFF_STREAM) {
      // A bare stream is its one sheet: the workbook is sound when that reads.
      book->unfinished = true;
      // load_workbook_file has already cleared the flag for a bare stream, hence setting it again
      // until this read succeeds.
      std::unique_ptr<sheet_data> sheet = read_xls_sheet(book, nullptr, sheet_text_mode ? 1 : 0);
      if (!sheet) return nullptr;
      book->unfinished = false;
      return keep_sheet(book, std::move(sheet));
    }
    return sheet_of_found(book, sheet_name);
  }
  book->table_kind = TABLE_TEXT;
  std::unique_ptr<sheet_data> sheet = read_text_table_sheet(book, sheet_name, sheet_text_mode ? 1 : 0);
  if (!sheet) return nullptr;
  book->unfinished = false;
  return keep_sheet(book, std::move(sheet));
}

namespace {

// The rectangle of a defined name on this sheet (0-based, inclusive).
bool find_defined_name(const sheet_data* sheet, const char* name, int32_t* first_row, int32_t* first_column,
                       int32_t* last_row, int32_t* last_column) {
  const workbook_record* book = sheet->workbook;
  if (!book || book->table_kind != TABLE_SPREADSHEET) return false;
  // Backwards, so the newest definition wins; one that refers to another sheet is passed over and
  // the search goes on to older ones of the same name.
  for (auto it = book->names.rbegin(); it != book->names.rend(); ++it) {
    const defined_name& d = *it;
    if (name_compare(d.name.c_str(), name) != 0) continue;
    if (book->format == WORKBOOK_XLS) {
      if (d.sheet_reference < 0 || static_cast<size_t>(d.sheet_reference) >= book->external_sheets.size()) continue;
      const xti_entry& x = book->external_sheets[static_cast<size_t>(d.sheet_reference)];
      if (x.book != 0 || x.first_sheet != sheet->sheet_index) continue;
    } else if (name_compare(d.sheet_name.c_str(), sheet->sheet_name.c_str()) != 0) {
      continue;
    }
    *first_row = d.first_row;
    *first_column = d.first_column;
    *last_row = d.last_row;
    *last_column = d.last_column;
    return true;
  }
  return false;
}

}  // namespace

range_result* read_sheet_range(sheet_data* sheet, const char* range, int transpose) {
  if (!sheet || !range) return nullptr;
  int first_row = 0, first_column = 0, last_row = -1, last_column = -1;
  int given = std::sscanf(range, "%d,%d,%d,%d", &first_row, &first_column, &last_row, &last_column);
  // "2,3" gives two numbers and is a position; text that yields fewer than two, or a start below
  // 1, is looked up as a defined name instead.
  if (given < 2 || first_row < 1 || first_column < 1) {
    int32_t r0, c0, r1, c1;
    if (!find_defined_name(sheet, range, &r0, &c0, &r1, &c1)) return nullptr;
    first_row = r0 + 1;
    first_column = c0 + 1;
    last_row = r1 + 1;
    last_column = c1 + 1;
    given = 4;
  }
  // With 10 rows and 4 columns, "2,3" ends at row 10, column 4, giving 9 x 2 values. A last row of
  // 0 is not replaced and makes the range empty.
  if (given < 3 || last_row < 0 || last_row > sheet->row_count) last_row = sheet->row_count;
  if (given < 4 || last_column < 0 || last_column > sheet->column_count) last_column = sheet->column_count;
  // 64-bit, because a sheet at both limits has 1048576 * 16384 cells, more than 32 bits hold.
  int64_t rows = int64_t{last_row} - first_row + 1;
  int64_t columns = int64_t{last_column} - first_column + 1;
  // A sheet whose dimension claims more than it holds cannot make the answer
  // larger than one sheet may be.
  if (rows <= 0 || columns <= 0 || rows * columns > SHEET_CELL_LIMIT) return nullptr;

  auto* result = static_cast<range_result*>(scratch_alloc(sizeof(range_result)));
  result->marker = -1;
  int32_t r0 = first_row - 1, c0 = first_column - 1;
  if (sheet->text_mode) {
    // Only the pointer array is scratch memory; the texts stay in the sheet's own storage.
    auto** values = static_cast<const char**>(scratch_alloc(static_cast<size_t>(rows * columns) * sizeof(char*)));
    for (int64_t r = 0; r < rows; ++r)
      for (int64_t c = 0; c < columns; ++c)
        values[r * columns + c] = sheet->text_at(static_cast<int32_t>(r0 + r), static_cast<int32_t>(c0 + c));
    result->values = values;
    result->first_dimension = static_cast<int32_t>(rows);
    result->second_dimension = static_cast<int32_t>(columns);
    return result;
  }
  auto* values = static_cast<float*>(scratch_alloc(static_cast<size_t>(rows * columns) * sizeof(float)));
  for (int64_t r = 0; r < rows; ++r)
    for (int64_t c = 0; c < columns; ++c) {
      // In a 2 x 3 range the value at r = 0, c = 2 goes to index 2, or with transpose to 2 * 2 + 0
      // = 4 of a 3 x 2 result.
      float v = sheet->number_at(static_cast<int32_t>(r0 + r), static_cast<int32_t>(c0 + c));
      if (transpose)
        values[c * rows + r] = v;
      else
        values[r * columns + c] = v;
    }
  result->values = values;
  result->first_dimension = static_cast<int32_t>(transpose ? columns : rows);
  result->second_dimension = static_cast<int32_t>(transpose ? rows : columns);
  return result;
}

int close_workbooks() {
  std::vector<std::unique_ptr<workbook_record>> books;
  books.swap(workbook_cache);
  int count = 0;
  for (auto& book : books) {
    // A sheet read both as numbers and as texts counts twice.
    count += static_cast<int>(book->read_sheets.size());
    if (book->handle >= 0) vfile_close(book->handle);
  }
  return count;
}
