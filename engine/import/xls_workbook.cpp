// Opening an XLS workbook: the compound file is read by the platform's
// compound-file layer (libgsf), which gives the "Workbook" (BIFF8) or "Book"
// (BIFF5) stream; its globals give the sheet directory, defined names, the
// external sheet table, the shared strings and the code page.
#include <strings.h>

#include "engine/foundation/lang_file.h"
#include "engine/import/biff_records.h"
#include "engine/import/workbook_internal.h"
#include "platform/compound/compound_file.h"

namespace {

bool take_workbook_stream(workbook_record* book, const std::vector<uint8_t>& file, const char** tag) {
  compound_file cf;
  if (compound_file::open_memory(file.data(), file.size(), cf) != compound_result::ok) {
    *tag = "compound";
    return false;
  }
  compound_storage root = cf.root();
  std::vector<compound_entry> entries;
  if (!root.valid() || root.entries(entries) != compound_result::ok) {
    *tag = "compound";
    return false;
  }
  compound_stream stream;
  for (const char16_t* name : {u"Workbook", u"Book"})
    if (root.open_stream(name, stream) == compound_result::ok) break;
  if (!stream.valid()) {
    *tag = "no workbook stream";
    return false;
  }
  if (stream.size() > static_cast<uint64_t>(WORKBOOK_BYTE_LIMIT)) {
    *tag = "size";
    return false;
  }
  book->stream = stream.bytes();
  return true;
}

// A NAME record (BIFF8): its text and the area its formula refers to. Names
// that refer to anything but one area or cell of a sheet are left out.
bool read_name(biff_cursor* c, workbook_record* book) {
  uint16_t options, formula_size, ixals, itab;
  uint8_t key, name_length;
  if (!biff_u16(c, &options) || !biff_u8(c, &key) || !biff_u8(c, &name_length) || !biff_u16(c, &formula_size) ||
      !biff_u16(c, &ixals) || !biff_u16(c, &itab) || !biff_skip(c, 4))
    return true;
  defined_name d;
  if (!biff_read_string(c, book, name_length, false, &d.name)) return true;
  bool found = false;
  uint8_t token;
  while (biff_u8(c, &token)) {
    uint16_t ixti, row1, row2 = 0, column1, column2 = 0;
    if (token == 0x3B || token == 0x5B || token == 0x7B) {  // an area on a sheet
      if (!biff_u16(c, &ixti) || !biff_u16(c, &row1) || !biff_u16(c, &row2) || !biff_u16(c, &column1) ||
          !biff_u16(c, &column2))
        break;
    } else if (token == 0x3A || token == 0x5A || token == 0x7A) {  // one cell on a sheet
      if (!biff_u16(c, &ixti) || !biff_u16(c, &row1) || !biff_u16(c, &column1)) break;
      row2 = row1;
      column2 = column1;
    } else {
      break;
    }
    d.sheet_reference = ixti;
    d.first_row = row1;
    d.last_row = row2;
    d.first_column = column1 & 0xFF;
    d.last_column = column2 & 0xFF;
    found = true;
  }
  if (found) book->names.push_back(std::move(d));
  return true;
}

const char* read_globals(workbook_record* book) {
  biff_cursor c;
  biff_start(&c, book->stream, 0);
  bool first = true;
  while (biff_next(&c)) {
    if ((c.raw_type & 0xFF) == 0x09) {  // BOF
      uint16_t version = 0, kind = 0;
      if (!biff_u16(&c, &version) || !biff_u16(&c, &kind)) return "bof";
      if (first) {
        book->biff_version = c.raw_type >> 8;
        if (c.raw_type >= 0x0500) book->biff_version = version >> 8;
      }
      first = false;
      continue;
    }
    if (first) return "bof";
    switch (c.type) {
      case BIFF_EOF:
        return book->sheets.empty() ? message_text(162) : nullptr;
      case BIFF_BOUNDSHEET: {
        uint32_t position;
        uint8_t visibility, sheet_type;
        if (!biff_u32(&c, &position) || !biff_u8(&c, &visibility) || !biff_u8(&c, &sheet_type)) return "ws names";
        if (sheet_type != 0) break;  // charts, macro sheets and modules hold no cells
        sheet_entry s;
        s.index = static_cast<int32_t>(book->sheets.size());
        s.stream_position = position;
        if (!biff_read_string(&c, book, -1, false, &s.name)) return "ws names";
        book->sheets.push_back(std::move(s));
        break;
      }
      case BIFF_EXTERNSHEET: {
        if (book->biff_version < 6) break;
        uint16_t count;
        if (!biff_u16(&c, &count) || biff_left(&c) < size_t{count} * 6) return "externsheet";
        for (uint16_t i = 0; i < count; ++i) {
          xti_entry x;
          biff_u16(&c, &x.book);
          biff_u16(&c, &x.first_sheet);
          biff_u16(&c, &x.last_sheet);
          book->external_sheets.push_back(x);
        }
        break;
      }
      case BIFF_NAME:
        if (book->biff_version == 6) read_name(&c, book);
        break;
      case BIFF_SST:
        if (!book->has_shared_strings && !biff_read_sst(&c, book)) return "stringst";
        break;
      case BIFF_CODEPAGE: {
        uint16_t codepage;
        if (biff_u16(&c, &codepage)) book->codepage = codepage;
        break;
      }
      default:
        break;
    }
  }
  // The globals ended without their EOF record.
  return c.broken ? "record" : "eof";
}

}  // namespace

bool read_xls_workbook(workbook_record* book, const std::vector<uint8_t>& file) {
  const char* tag = nullptr;
  if (!take_workbook_stream(book, file, &tag) || (tag = read_globals(book)) != nullptr) {
    report_workbook_error(book, tag, 8);
    return false;
  }
  return true;
}
