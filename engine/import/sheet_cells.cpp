// The cells of a read sheet: rows made on first use and grown to the
// highest column written, within one limit per sheet, so that no count read
// from a file sizes an allocation.
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/foundation/na_value.h"
#include "engine/foundation/report.h"
#include "engine/import/workbook_internal.h"

// Stores and looks up the cells of a sheet in two sets of rows, one of floats and one of text
// pointers, with text_mode choosing which set counts as the content. Writers first get room from
// make_room, which checks the limits and widens the row, then store the value; lookups outside the
// stored cells give NA or null. After filling, sheet_fit_extent can lower the sheet's row and
// column counts to what was really stored.
float sheet_data::number_at(int32_t row, int32_t column) const {
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= number_rows.size()) return na_value();
  const std::vector<float>& r = number_rows[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < r.size() ? r[static_cast<size_t>(column)] : na_value();
}

const char* sheet_data::text_at(int32_t row, int32_t column) const {
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= text_rows.size()) return nullptr;
  const std::vector<const char*>& r = text_rows[static_cast<size_t>(row)];
  return static_cast<size_t>(column) < r.size() ? r[static_cast<size_t>(column)] : nullptr;
}

namespace {

// Room for the cell; false past the sheet's limits.
template <typename T>
bool make_room(sheet_data* sheet, std::vector<std::vector<T>>& rows, int32_t row, int32_t column, T empty) {
  if (row < 0 || column < 0 || row >= SHEET_ROW_LIMIT || column >= SHEET_COLUMN_LIMIT) return false;
  // New rows start without cells and do not count against the cell limit; only widening a row
  // does.
  if (static_cast<size_t>(row) >= rows.size()) rows.resize(static_cast<size_t>(row) + 1);
  std::vector<T>& r = rows[static_cast<size_t>(row)];
  if (static_cast<size_t>(column) >= r.size()) {
    // Only the added cells are charged: a row of 3 cells written at column 9 grows by 10 - 3 = 7.
    // The limit is tested before the row changes, so a refused write leaves its cells as they
    // were.
    int64_t grow = column + 1 - static_cast<int64_t>(r.size());
    if (sheet->cells + grow > SHEET_CELL_LIMIT) return false;
    sheet->cells += grow;
    r.resize(static_cast<size_t>(column) + 1, empty);
  }
  return true;
}

}  // namespace

bool sheet_has_value(const sheet_data* sheet, int32_t row, int32_t column) {
  return sheet->text_mode ? sheet->text_at(row, column) != nullptr : !is_na(sheet->number_at(row, column));
}

bool sheet_put_number(sheet_data* sheet, int32_t row, int32_t column, double value, bool keep) {
  // With `keep` an existing value wins, and the call still reports success; false means only that
  // there was no room.
  if (keep && sheet_has_value(sheet, row, column)) return true;
  if (!make_room(sheet, sheet->number_rows, row, column, na_value())) return false;
  sheet->number_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = static_cast<float>(value);
  return true;
}

bool sheet_put_text(sheet_data* sheet, int32_t row, int32_t column, std::string_view text, bool keep) {
  if (keep && sheet_has_value(sheet, row, column)) return true;
  if (!make_room<const char*>(sheet, sheet->text_rows, row, column, nullptr)) return false;
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = 0;
  sheet->text_rows[static_cast<size_t>(row)][static_cast<size_t>(column)] = copy.get();
  // The row holds a bare pointer while `texts` owns the buffer. Moving the owner does not move the
  // characters, so the pointer stays valid when `texts` grows.
  sheet->texts.push_back(std::move(copy));
  return true;
}

void sheet_fit_extent(sheet_data* sheet) {
  int32_t rows = 0, columns = 0;
  auto measure = [&](const auto& all) {
    for (size_t r = 0; r < all.size(); ++r)
      if (!all[r].empty()) {
        rows = static_cast<int32_t>(r) + 1;
        if (static_cast<int32_t>(all[r].size()) > columns) columns = static_cast<int32_t>(all[r].size());
      }
  };
  if (sheet->text_mode)
    measure(sheet->text_rows);
  else
    measure(sheet->number_rows);
  // The counts are only ever lowered, so stored cells beyond a smaller count do not raise it.
  if (rows < sheet->row_count) sheet->row_count = rows;
  if (columns < sheet->column_count) sheet->column_count = columns;
}

bool parse_cell_value(std::string_view text, double* out) {
  size_t start = 0, end = text.size();
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) --end;
  // from_chars takes no leading plus sign, so it is stepped over here.
  if (start < end && text[start] == '+') ++start;
  if (start == end) return false;
  auto [stop, ec] = std::from_chars(text.data() + start, text.data() + end, *out);
  // The whole trimmed text must be the number: "12a" fails at the "a". from_chars also reads "inf"
  // and "nan", which isfinite turns away.
  return ec == std::errc() && stop == text.data() + end && std::isfinite(*out);
}

void report_workbook_error(const workbook_record* book, const char* tag, int level) {
  report_numbered(level, 161, book->file_name.c_str(), tag);
}
