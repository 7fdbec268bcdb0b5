// Cell references, range texts and cell numbers of the spreadsheet links.
#include "engine/import/cell_reference.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/settings.h"

namespace {

// Translates between the 1-based row and column numbers of a spreadsheet link and their text
// forms. workbook_kind turns a file name into the number by which parse_cell_reference picks its
// limits; format_range_reference goes the other way, with column_letters for the lettered forms.
// parse_cell_number checks the form of a text itself before it lets strtod convert it. No call
// leaves state for the next; the letters of the DDE form come from engine_settings.
bool blank(char c) { return c == ' ' || c == '\t'; }

// Letters count in base 26 without a zero digit, hence the c - 1. Column 28: 27 % 26 = 1 gives B,
// 27 / 26 = 1 goes on and gives A, so "AB". Zero or less gives an empty string.
std::string column_letters(int32_t column) {
  std::string letters;
  for (int64_t c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters;
}

}  // namespace

int workbook_kind(const char* file, int kind) {
  if (kind == 1) return 0;
  const char* extension = file ? file_extension(file) : nullptr;
  if (!extension) return 3;
  std::string e;
  // Four characters are enough to tell "xls" from a longer extension that begins with it.
  for (const char* p = extension; *p && e.size() < 4; ++p) e += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  if (e == "xls") return 0;
  if (e.size() > 3 && e.compare(0, 3, "xls") == 0) return 1;
  return 3;
}

void parse_cell_reference(const char* text, int32_t* row, int32_t* column, int workbook) {
  *row = *column = -1;
  const char* p = text;
  while (blank(*p)) ++p;
  int64_t c = 0;
  int letters = 0;
  while (std::isalpha(static_cast<unsigned char>(*p))) {
    // Seven letters fit easily in 64 bits; a longer word returns with both results still -1.
    if (++letters > 7) return;
    c = c * 26 + (std::toupper(static_cast<unsigned char>(*p)) - 'A' + 1);
    ++p;
  }
  int64_t r = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    // Growth stops once r reaches 0x7FFFFFFF, so a digit run of whatever length cannot overflow.
    if (r < 0x7FFFFFFF) r = r * 10 + (*p - '0');
    ++digits;
    ++p;
  }
  while (blank(*p)) ++p;
  if (*p || (letters == 0 && digits == 0)) return;
  int64_t most_columns = workbook == 0 ? 256 : workbook == 1 ? 16384 : 0x7FFFFFFF;
  int64_t most_rows = workbook == 0 ? 65536 : workbook == 1 ? 1048576 : 0x7FFFFFFF;
  if (c > most_columns || r > most_rows) return;
  *column = letters ? static_cast<int32_t>(c) : -1;
  *row = digits ? static_cast<int32_t>(r) : -1;
}

const char* format_range_reference(int kind, int32_t first_column, const char* sheet, int32_t first_row,
                                   int32_t last_row, int32_t last_column, int automation) {
  if (last_row < first_row) last_row = first_row;
  if (last_column < first_column) last_column = first_column;
  std::string text;
  if (kind == 2) {
    text = std::to_string(first_row) + "," + std::to_string(first_column) + "," + std::to_string(last_row) + "," +
           std::to_string(last_column);
  } else if (kind == 0 && !automation) {
    char r = static_cast<char>(engine_settings.xls_options[0]), c = static_cast<char>(engine_settings.xls_options[1]);
    text = r + std::to_string(first_row) + c + std::to_string(first_column) + ":" + r + std::to_string(last_row) + c +
           std::to_string(last_column);
  } else if (kind == 0) {
    text = column_letters(first_column) + std::to_string(first_row) + ":" + column_letters(last_column) +
           std::to_string(last_row);
  } else {
    if (sheet && *sheet) text = std::string(sheet) + ":";
    text += column_letters(first_column) + std::to_string(first_row) + ".." + column_letters(last_column) +
            std::to_string(last_row);
  }
  // `text` ends with this call, so the caller gets a scratch copy.
  return scratch_strdup(text.c_str());
}

double parse_cell_number(const char* text) {
  const char* p = text;
  while (blank(*p)) ++p;
  const char* start = p;
  if (*p == '-' || *p == '+') ++p;
  // A digit must come first, which keeps out forms strtod would take, such as ".5" or "inf".
  if (*p < '0' || *p > '9') return na_value();
  while (*p >= '0' && *p <= '9') ++p;
  while (blank(*p)) ++p;
  if (*p == 'E' || *p == 'e') {
    ++p;
    if (*p == '-' || *p == '+') ++p;
    if (*p < '0' || *p > '9') return na_value();
    while (*p >= '0' && *p <= '9') ++p;
    while (blank(*p)) ++p;
  }
  // "1.5" stops at its point and "0x10" at its x, so both end here as NA.
  if (*p) return na_value();
  return std::strtod(start, nullptr);
}
