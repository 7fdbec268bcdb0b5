// Text tables (CSV and tab-separated text) as sheets of the workbook cache.
// A field's value starts at its first decimal digit, taking a sign and a
// decimal point written directly before that digit with it ("-3", ".5",
// "x-1.5" read as -3, 0.5 and -1.5). A double-quoted part of a line is one
// field piece: its quotes and the delimiters inside it become blanks.
#include <cstring>

#include "engine/foundation/vfile.h"
#include "engine/import/workbook_internal.h"
#include "engine/foundation/extension_table.h"
#include "engine/import/text_lines.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(unsigned char c) { return is_digit(static_cast<char>(c)) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80; }

char table_delimiter(const char* file_name, const char* sheet_name) {
  unsigned char first = static_cast<unsigned char>(sheet_name[0]);
  if (first && !is_alnum(first)) return static_cast<char>(first);
  return file_type_of(file_name, FT_NONE) == FT_CSV ? ',' : '\t';
}

// Quotes and the delimiters between them become blanks.
void blank_quoted(std::string& line, char delimiter) {
  bool quoted = false;
  for (char& c : line) {
    if (c == '"') {
      quoted = !quoted;
      c = ' ';
    } else if (quoted && c == delimiter) {
      c = ' ';
    }
  }
}

// Where a field's value starts, or npos when it holds no digit.
size_t value_start(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && !is_digit(field[i])) ++i;
  if (i == field.size()) return std::string_view::npos;
  if (i > 0 && field[i - 1] == '.') --i;
  if (i > 0 && (field[i - 1] == '-' || field[i - 1] == '+')) --i;
  return i;
}

// The longest number at the start of the text ("%lg" reading).
bool leading_number(std::string_view text, double* out) {
  size_t end = 0;
  auto digits = [&]() {
    size_t from = end;
    while (end < text.size() && is_digit(text[end])) ++end;
    return end > from;
  };
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  bool whole = digits();
  bool fraction = false;
  if (end < text.size() && text[end] == '.') {
    ++end;
    fraction = digits();
  }
  if (!whole && !fraction) return false;
  size_t mantissa = end;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    ++end;
    if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
    if (!digits()) end = mantissa;
  }
  return parse_cell_value(text.substr(0, end), out);
}

}  // namespace

std::unique_ptr<sheet_data> read_text_table_sheet(workbook_record* book, const char* sheet_name, int text_mode) {
  text_lines lines;
  if (!text_lines_open(&lines, book->file_name.c_str())) return nullptr;
  auto sheet = std::make_unique<sheet_data>();
  sheet->workbook = book;
  sheet->text_mode = text_mode;
  const char delimiter = table_delimiter(book->file_name.c_str(), sheet_name);
  std::string line;
  int32_t row = 0;
  bool too_large = false;
  while (text_lines_next(&lines, &line)) {
    if (row >= SHEET_ROW_LIMIT) {
      too_large = true;
      break;
    }
    blank_quoted(line, delimiter);
    int32_t column = 0;
    size_t start = 0;
    for (;;) {
      size_t stop = line.find(delimiter, start);
      std::string_view field(line.data() + start, (stop == std::string::npos ? line.size() : stop) - start);
      size_t at = value_start(field);
      if (at != std::string_view::npos) {
        bool stored = true;
        if (text_mode) {
          stored = sheet_put_text(sheet.get(), row, column, field.substr(at), false);
        } else {
          double value = 0;
          if (leading_number(field.substr(at), &value)) stored = sheet_put_number(sheet.get(), row, column, value, false);
        }
        if (!stored) too_large = true;
      }
      ++column;
      if (stop == std::string::npos || too_large) break;
      start = stop + 1;
    }
    if (too_large) break;
    if (column > sheet->column_count) sheet->column_count = column;
    ++row;
  }
  bool damaged = lines.failed;
  text_lines_close(&lines);
  if (too_large || damaged) {
    report_workbook_error(book, too_large ? "size" : "read", 5);
    return nullptr;
  }
  if (row == 0) return nullptr;
  sheet->row_count = row;
  return sheet;
}
