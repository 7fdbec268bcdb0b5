// The cells of one XLS sheet (a worksheet substream of the workbook stream,
// or a whole bare BIFF2-4 stream). The DIMENSIONS record gives the sheet's
// size; cells outside it are passed over, and the first value of a cell
// stands (MULRK runs excepted). A record that runs past the stream ends the
// reading with the cells read so far.
#include <cmath>
#include <cstdio>

#include "engine/import/biff_records.h"
#include "engine/import/workbook_internal.h"

namespace {

bool is_cell(uint16_t type) {
  return (type >= BIFF_INTEGER && type <= BIFF_FORMULA) || type == BIFF_RK || type == BIFF_LABELSST;
}

// The sheet's size from its DIMENSIONS record; null or a failure tag.
const char* find_dimensions(workbook_record* book, size_t start, int32_t* rows, int32_t* columns) {
  biff_cursor c;
  biff_start(&c, book->stream, start);
  if (!biff_next(&c) || (c.raw_type & 0xFF) != 0x09) return "nobof";
  while (biff_next(&c)) {
    if (c.type == BIFF_EOF) break;
    if (c.type != BIFF_DIMENSIONS) continue;
    uint32_t first_row = 0, row_limit = 0;
    uint16_t r0 = 0, r1 = 0, first_column = 0, column_limit = 0;
    if (book->biff_version == 6) {
      if (!biff_u32(&c, &first_row) || !biff_u32(&c, &row_limit)) return "nodim";
    } else {
      if (!biff_u16(&c, &r0) || !biff_u16(&c, &r1)) return "nodim";
      row_limit = r1;
    }
    if (!biff_u16(&c, &first_column) || !biff_u16(&c, &column_limit)) return "nodim";
    if (row_limit > static_cast<uint32_t>(SHEET_ROW_LIMIT) || column_limit > SHEET_COLUMN_LIMIT) return "dimensions";
    *rows = static_cast<int32_t>(row_limit);
    *columns = column_limit;
    return nullptr;
  }
  return "nodim";
}

std::string number_text(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// Stores a number (or its text); false past the sheet's limit.
bool put(sheet_data* sheet, int32_t row, int32_t column, double value, bool keep) {
  if (sheet->text_mode) return sheet_put_text(sheet, row, column, number_text(value), keep);
  return sheet_put_number(sheet, row, column, value, keep);
}

}  // namespace

namespace {

// The text result of a FORMULA for a conversion: the STRING record that
// follows it (a shared formula between them passed over), at most 511 bytes.
std::string formula_string(biff_cursor* c, const workbook_record* book) {
  biff_cursor look = *c;
  if (!biff_next(&look)) return {};
  if (look.type == 0x00BC && !biff_next(&look)) return {};
  if (look.type != 0x0207 && look.type != 0x0007) return {};
  *c = look;
  std::string text;
  if (book->biff_version == 6) {
    if (!biff_read_string(c, book, -1, true, &text)) return {};
  } else {
    uint16_t length = 0;
    uint8_t short_length = 0;
    bool read = book->cell_attribute_width == 3 ? biff_u8(c, &short_length) : biff_u16(c, &length);
    if (book->cell_attribute_width == 3) length = short_length;
    if (!read || biff_left(c) < length) return {};
    text = codepage_to_utf8(book->codepage, reinterpret_cast<const char*>(c->data + c->body + c->at), length);
  }
  if (text.size() > 511) text.resize(511);
  return text;
}

}  // namespace

std::unique_ptr<sheet_data> read_xls_sheet(workbook_record* book, const sheet_entry* entry, int text_mode,
                                           bool conversion) {
  size_t start = entry ? entry->stream_position : 0;
  if (start >= book->stream.size()) {
    report_workbook_error(book, "sheet position", 5);
    return nullptr;
  }
  auto sheet = std::make_unique<sheet_data>();
  sheet->workbook = book;
  sheet->text_mode = text_mode;
  if (entry) {
    sheet->sheet_name = entry->name;
    sheet->sheet_index = entry->index;
  }
  // A bare stream converted whole takes its size from its cells.
  bool by_extent = conversion && !entry;
  if (by_extent) {
    sheet->row_count = SHEET_ROW_LIMIT;
    sheet->column_count = SHEET_COLUMN_LIMIT;
  } else if (const char* failed = find_dimensions(book, start, &sheet->row_count, &sheet->column_count)) {
    report_workbook_error(book, failed, 5);
    return nullptr;
  }
  int codepage = book->codepage;
  biff_cursor c;
  biff_start(&c, book->stream, start);
  biff_next(&c);  // the BOF record
  bool full = false;
  while (!full && biff_next(&c) && c.type != BIFF_EOF) {
    if (c.type == BIFF_CODEPAGE) {
      uint16_t cp;
      if (biff_u16(&c, &cp)) codepage = book->codepage = cp;
      continue;
    }
    if (c.type == BIFF_SST) {
      if (!book->has_shared_strings) biff_read_sst(&c, book);
      continue;
    }
    if (c.type != BIFF_MULRK && !is_cell(c.type)) continue;
    uint16_t row, column;
    if (!biff_u16(&c, &row) || !biff_u16(&c, &column)) continue;
    if (c.type == BIFF_MULRK) {
      // Pairs of attributes and RK values for consecutive columns, then the
      // last column; each value stands over what the cell held.
      size_t pairs = (c.length - 2) / 6;
      for (size_t i = 0; i < pairs && row < sheet->row_count; ++i) {
        uint32_t rk;
        if (!biff_skip(&c, 2) || !biff_u32(&c, &rk)) break;
        int32_t at = column + static_cast<int32_t>(i);
        if (at < sheet->column_count && !put(sheet.get(), row, at, rk_to_number(rk), false)) full = true;
      }
      continue;
    }
    if (row >= sheet->row_count || column >= sheet->column_count) continue;
    if (sheet_has_value(sheet.get(), row, column)) continue;
    if (!biff_skip(&c, static_cast<size_t>(book->cell_attribute_width))) continue;
    bool stored = true;
    switch (c.type) {
      case BIFF_INTEGER: {
        uint16_t v;
        if (biff_u16(&c, &v)) stored = put(sheet.get(), row, column, v, true);
        break;
      }
      case BIFF_NUMBER:
      case BIFF_FORMULA: {
        // A formula whose result is a text, a boolean or an error has no
        // finite number in place of its result.
        double v;
        if (!biff_f64(&c, &v)) break;
        if (std::isfinite(v)) {
          stored = put(sheet.get(), row, column, v, true);
        } else if (conversion && c.type == BIFF_FORMULA) {
          const uint8_t* result = c.data + c.body + c.at - 8;
          if (result[0] == 0) {
            std::string text = formula_string(&c, book);
            if (!text.empty()) stored = sheet_put_text(sheet.get(), row, column, text, true);
          } else if (result[0] == 1) {
            stored = sheet_put_text(sheet.get(), row, column, result[2] ? "1" : "0", true);
          }
        }
        break;
      }
      case BIFF_BOOLERR: {
        uint8_t v;
        if (biff_u8(&c, &v)) stored = put(sheet.get(), row, column, v, true);
        break;
      }
      case BIFF_RK: {
        uint32_t rk;
        if (biff_u32(&c, &rk)) stored = put(sheet.get(), row, column, rk_to_number(rk), true);
        break;
      }
      case BIFF_LABEL: {
        if (!text_mode) break;
        std::string text;
        bool read;
        if (book->biff_version == 6) {
          read = biff_read_string(&c, book, -1, true, &text);
        } else {
          uint16_t length = 0;
          uint8_t short_length = 0;
          bool biff2 = book->cell_attribute_width == 3;
          read = biff2 ? biff_u8(&c, &short_length) : biff_u16(&c, &length);
          if (biff2) length = short_length;
          read = read && biff_left(&c) >= length;
          if (read)
            text = codepage_to_utf8(codepage, reinterpret_cast<const char*>(c.data + c.body + c.at), length);
        }
        if (read && !text.empty()) stored = sheet_put_text(sheet.get(), row, column, text, true);
        break;
      }
      case BIFF_LABELSST: {
        uint32_t index;
        if (!text_mode || !biff_u32(&c, &index)) break;
        if (index >= book->shared_strings.size()) {
          if (conversion) stored = sheet_put_text(sheet.get(), row, column, "error", true);
          break;
        }
        const std::string& text = book->shared_strings[index];
        if (!text.empty()) stored = sheet_put_text(sheet.get(), row, column, text, true);
        break;
      }
      default:
        break;
    }
    if (!stored) full = true;
  }
  if (full) {
    report_workbook_error(book, "size", 5);
    return nullptr;
  }
  // A conversion keeps the size its DIMENSIONS record gives (a bare stream
  // has none and takes its cells' extent).
  if (!conversion || by_extent) sheet_fit_extent(sheet.get());
  return sheet;
}
