// Reading one sheet part of an XLSX package into a sheet, streaming: the
// dimension gives the sheet's size, then every cell of "sheetData" is stored
// by its reference. Cells name their value in "v" (shared-string indices for
// t="s") or, for inline strings, in the runs of "is".
#include <cstdlib>
#include <cstring>

#include "engine/import/workbook_internal.h"
#include "engine/import/xlsx_parts.h"
#include "engine/import/xml_stream.h"

namespace {

// One sheet read: its failure tag, or null.
struct sheet_reading {
  workbook_record* book;
  sheet_data* sheet;
  xml_stream x;
  bool have_dimension = false;
  int32_t rows = SHEET_ROW_LIMIT, columns = SHEET_COLUMN_LIMIT;
};

// The 1-based column and row of a cell reference like "AB12"; false when it
// is none.
bool reference_end(const char* text, int32_t* column, int32_t* row) {
  int used = 0;
  int32_t c = xlsx_column_number(text, &used);
  if (c < 0) return false;
  int64_t r = 0;
  const char* p = text + used;
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9' && r <= SHEET_ROW_LIMIT) r = r * 10 + (*p++ - '0');
  if (r < 1 || r > SHEET_ROW_LIMIT) return false;
  *column = c + 1;
  *row = static_cast<int32_t>(r);
  return true;
}

const char* read_dimension(sheet_reading* s) {
  const char* ref = xml_attribute(&s->x, "ref");
  if (!ref) return "nodim";
  const char* colon = std::strchr(ref, ':');
  int32_t column = 0, row = 0;
  // The size is the last cell of the range (a single cell is its own end).
  if (!reference_end(colon ? colon + 1 : ref, &column, &row)) return "nodim";
  s->have_dimension = true;
  s->rows = row;
  s->columns = column;
  return nullptr;
}

const char* store_cell(sheet_reading* s, int32_t row, int32_t column, const std::string& type, const std::string& text) {
  std::string value = text;
  if (type == "s") {
    char* end = nullptr;
    long index = std::strtol(text.c_str(), &end, 10);
    value.clear();
    if (end != text.c_str() && index >= 0 && static_cast<size_t>(index) < s->book->shared_strings.size())
      value = s->book->shared_strings[static_cast<size_t>(index)];
  }
  bool stored = true;
  if (s->sheet->text_mode) {
    if (!value.empty()) stored = sheet_put_text(s->sheet, row, column, value, false);
  } else {
    double number = 0;
    if (parse_cell_value(value, &number)) stored = sheet_put_number(s->sheet, row, column, number, false);
  }
  if (!stored) return "size";
  return nullptr;
}

// After a "c" start tag.
const char* read_cell(sheet_reading* s, int32_t row, int32_t column, const std::string& type) {
  std::string text;
  bool have = false;
  for (;;) {
    int kind = xml_read_tag(&s->x);
    if (kind < 0) return "nod7";
    if (kind == XML_END) break;
    if (kind == XML_EMPTY) continue;
    if (s->x.name == "v" && type != "inlineStr") {
      if (!xml_read_text(&s->x, &text, false)) return "nod8";
      have = true;
    } else if (s->x.name == "is" && type == "inlineStr") {
      if (!xml_read_text(&s->x, &text, true)) return "nod8";
      have = true;
    } else if (!xml_skip_element(&s->x)) {
      return "noe1";
    }
  }
  return have ? store_cell(s, row, column, type, text) : nullptr;
}

// After a "row" start tag.
const char* read_row(sheet_reading* s, int32_t row) {
  int32_t column = -1;
  for (;;) {
    int kind = xml_read_tag(&s->x);
    if (kind < 0) return "nod5";
    if (kind == XML_END) return nullptr;
    if (s->x.name != "c") {
      if (kind == XML_START && !xml_skip_element(&s->x)) return "noe2";
      continue;
    }
    const char* ref = xml_attribute(&s->x, "r");
    int32_t c = 0, r = 0;
    // A cell without a reference follows the one before it.
    column = ref && reference_end(ref, &c, &r) ? c - 1 : column + 1;
    if (column < 0 || column >= s->columns) return "nod6";
    const char* t = xml_attribute(&s->x, "t");
    std::string type = t ? t : "";
    if (kind == XML_START)
      if (const char* failed = read_cell(s, row, column, type)) return failed;
  }
}

const char* read_sheet_data(sheet_reading* s) {
  int32_t row = -1;
  for (;;) {
    int kind = xml_read_tag(&s->x);
    if (kind < 0) return "nod3";
    if (kind == XML_END) return nullptr;
    if (s->x.name != "row") {
      if (kind == XML_START && !xml_skip_element(&s->x)) return "noe3";
      continue;
    }
    const char* r = xml_attribute(&s->x, "r");
    // A row without a number follows the one before it.
    row = r ? static_cast<int32_t>(std::strtol(r, nullptr, 10)) - 1 : row + 1;
    if (row < 0 || row >= s->rows) return "nod4";
    if (kind == XML_START)
      if (const char* failed = read_row(s, row)) return failed;
  }
}

const char* read_worksheet(sheet_reading* s) {
  int kind;
  do kind = xml_read_tag(&s->x);
  while (kind == XML_END);
  if (kind < 0) return "Cannot find correct sheet identifiers.";
  if (s->x.name != "worksheet") return "No data found on that sheet (chart?)";
  if (kind == XML_EMPTY) return "nodim";
  bool have_data = false;
  for (;;) {
    kind = xml_read_tag(&s->x);
    if (kind < 0) return have_data ? "nod1" : "nodim2";
    if (kind == XML_END) break;
    if (s->x.name == "dimension") {
      if (const char* failed = read_dimension(s)) return failed;
      if (kind == XML_START && !xml_skip_element(&s->x)) return "nodim3";
    } else if (s->x.name == "sheetData") {
      have_data = true;
      if (kind == XML_START)
        if (const char* failed = read_sheet_data(s)) return failed;
    } else if (kind == XML_START && !xml_skip_element(&s->x)) {
      return have_data ? "nod2" : "nodim3";
    }
  }
  s->sheet->row_count = s->rows;
  s->sheet->column_count = s->columns;
  sheet_fit_extent(s->sheet);
  return nullptr;
}

}  // namespace

std::unique_ptr<sheet_data> read_xlsx_sheet(workbook_record* book, const sheet_entry& entry, int text_mode) {
  auto sheet = std::make_unique<sheet_data>();
  sheet->workbook = book;
  sheet->sheet_name = entry.name;
  sheet->sheet_index = entry.index;
  sheet->text_mode = text_mode;
  if (entry.part < 0 || static_cast<size_t>(entry.part) >= book->zip_parts.size()) {
    report_workbook_error(book, "sl1", 5);
    return nullptr;
  }
  zip_inflate zip;
  const char* tag = nullptr;
  if (!zip_begin(&zip, book->handle, book->file_size, &book->zip_parts[static_cast<size_t>(entry.part)], &tag)) {
    zip_end(&zip);
    report_workbook_error(book, tag, 5);
    return nullptr;
  }
  sheet_reading s{book, sheet.get(), {}};
  s.x.zip = &zip;
  const char* failed = read_worksheet(&s);
  zip_end(&zip);
  if (failed) {
    report_workbook_error(book, failed, 5);
    return nullptr;
  }
  return sheet;
}
