// WK1 and BIFF2 worksheet records of the run export.
#include "engine/simulation/run_export_sheets.h"

#include <bit>
#include <cstring>
#include <vector>

#include "engine/foundation/vfile.h"

namespace {

// Builds each worksheet record in a byte vector and writes it through a `sheet_writer`.
// `sheet_open` comes first and either writes the start records or places the file on an old end
// record; labels and numbers follow in the order they are called, and `sheet_close` adds the end
// record. Cell writers return no status: a failed write stays in the stream's error flag until
// `sheet_close` looks at it. Both formats store numbers low byte first but order the fields of a
// cell differently.
constexpr uint16_t WK1_BOF = 0, WK1_EOF = 1, WK1_NUMBER = 14, WK1_LABEL = 15;
constexpr uint16_t BIFF_DIMENSIONS = 0, BIFF_NUMBER = 3, BIFF_LABEL = 4, BIFF_BOF = 9, BIFF_EOF = 10,
                   BIFF_CODEPAGE = 66;
constexpr uint8_t WK1_FORMAT = 127;
constexpr long DIMENSIONS_AT = 14;
constexpr size_t END_RECORD_BYTES = 4;
constexpr size_t LONGEST_LABEL = 255;

void put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t(v >> 8));
}
void put_double(std::vector<uint8_t>& b, double v) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  for (int i = 0; i < 8; ++i) b.push_back(uint8_t(bits >> (8 * i)));
}
void emit(sheet_writer& w, const std::vector<uint8_t>& b) {
  if (w.file) std::fwrite(b.data(), 1, b.size(), w.file);
}
uint16_t get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

// Leaves the file position at the end, so the caller has to seek before it writes.
std::vector<uint8_t> read_all(FILE* f) {
  std::vector<uint8_t> bytes;
  std::fseek(f, 0, SEEK_SET);
  uint8_t buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  return bytes;
}

// The largest row and column of an existing WK1 file's cells; false when
// the records do not fit the file or it does not end with the end record.
bool wk1_extent(const std::vector<uint8_t>& b, int32_t* rows) {
  size_t at = 0;
  int32_t largest = -1;
  bool ended = false;
  while (at + 4 <= b.size()) {
    uint16_t op = get16(b, at), length = get16(b, at + 2);
    if (at + 4 + length > b.size()) return false;
    // The row takes bytes 3 and 4 of the body, behind the format byte and the column, so a body
    // under 5 bytes has none to read.
    if ((op == WK1_NUMBER || op == WK1_LABEL) && length >= 5) {
      int32_t row = get16(b, at + 7);
      if (row > largest) largest = row;
    }
    if (op == WK1_EOF) {
      // The end record must be the last thing in the file, because appending overwrites the final
      // four bytes.
      ended = at + 4 + length == b.size();
      break;
    }
    at += 4 + size_t(length);
  }
  *rows = largest + 1;
  return ended;
}

}  // namespace

bool sheet_open(sheet_writer& w, const std::string& path, bool biff, bool append, uint16_t codepage,
                bool transposed) {
  // Drops whatever the writer held without closing it, so an earlier sheet must be closed first.
  w = sheet_writer{};
  w.biff = biff;
  const char* p = path.c_str();
  if (append && vfile_exists(p, 1) == VF_ON_DISK) {
    FILE* f = text_file_open(p, "r+b");
    if (!f) return false;
    std::vector<uint8_t> bytes = read_all(f);
    if (biff) {
      if (bytes.size() < DIMENSIONS_AT + 12 + END_RECORD_BYTES || get16(bytes, 0) != BIFF_BOF ||
          get16(bytes, DIMENSIONS_AT) != BIFF_DIMENSIONS || get16(bytes, bytes.size() - 4) != BIFF_EOF) {
        text_file_close(f);
        return false;
      }
      // Body offsets follow from the dimensions at 14: 4 header bytes and a zero word put one
      // bound at 20, another zero word puts the other at 24. `transposed` must match the value the
      // file was closed with.
      w.existing_row_bound = get16(bytes, transposed ? 24 : 20);
      w.existing_column_bound = get16(bytes, transposed ? 20 : 24);
      // The row bound is one past the rows written.
      w.next_row = w.existing_row_bound > 0 ? w.existing_row_bound - 1 : 0;
    } else {
      int32_t rows = 0;
      if (!wk1_extent(bytes, &rows)) {
        text_file_close(f);
        return false;
      }
      w.next_row = rows;
    }
    // The first new record replaces the old end record; until `sheet_close` runs the file has
    // none.
    std::fseek(f, long(bytes.size() - END_RECORD_BYTES), SEEK_SET);
    w.file = f;
    return true;
  }
  w.file = text_file_open(p, "w+b");
  if (!w.file) return false;
  std::vector<uint8_t> b;
  if (biff) {
    put16(b, BIFF_BOF);
    put16(b, 4);
    put16(b, 2);
    put16(b, 16);
    put16(b, BIFF_CODEPAGE);
    put16(b, 2);
    put16(b, codepage);
    // These bytes start at DIMENSIONS_AT: 8 for the start record plus 6 for the code page make 14.
    b.insert(b.end(), 12, 0);  // the dimensions, filled in at the end
  } else {
    const uint8_t start[] = {0x00, 0x00, 0x02, 0x00, 0x04, 0x04};
    b.assign(start, start + sizeof start);
    (void)WK1_BOF;
  }
  emit(w, b);
  return true;
}

void sheet_label(sheet_writer& w, int32_t row, int32_t column, const std::string& text) {
  std::vector<uint8_t> b;
  if (w.biff) {
    std::string t = text.substr(0, LONGEST_LABEL);
    put16(b, BIFF_LABEL);
    // Row 2, column 2, attributes 3 and the count byte make 8, so "abc" gives 11. The count is one
    // byte, hence the cut at 255.
    put16(b, uint16_t(t.size() + 8));
    put16(b, uint16_t(row));
    put16(b, uint16_t(column));
    b.insert(b.end(), 3, 0);
    b.push_back(uint8_t(t.size()));
    b.insert(b.end(), t.begin(), t.end());
  } else {
    put16(b, WK1_LABEL);
    // Format 1, column 2, row 2, apostrophe and closing zero make 7, so "abc" gives 10.
    put16(b, uint16_t(text.size() + 7));
    b.push_back(WK1_FORMAT);
    put16(b, uint16_t(column));
    put16(b, uint16_t(row));
    b.push_back('\'');
    b.insert(b.end(), text.begin(), text.end());
    b.push_back(0);
  }
  emit(w, b);
}

void sheet_number(sheet_writer& w, int32_t row, int32_t column, double value) {
  std::vector<uint8_t> b;
  if (w.biff) {
    put16(b, BIFF_NUMBER);
    put16(b, 15);
    put16(b, uint16_t(row));
    put16(b, uint16_t(column));
    b.insert(b.end(), 3, 0);
  } else {
    put16(b, WK1_NUMBER);
    put16(b, 13);
    b.push_back(WK1_FORMAT);
    put16(b, uint16_t(column));
    put16(b, uint16_t(row));
  }
  put_double(b, value);
  emit(w, b);
}

// The given bounds replace those in the file; bounds found by `sheet_open` are not merged here.
// `transposed` trades only the bounds, as cells were written with the row and column they were
// given.
bool sheet_close(sheet_writer& w, uint16_t row_bound, uint16_t column_bound, bool transposed) {
  if (!w.file) return false;
  std::vector<uint8_t> b;
  put16(b, w.biff ? BIFF_EOF : WK1_EOF);
  put16(b, 0);
  // Must precede the seek to the dimensions, or the end record would land on the first cell
  // records.
  emit(w, b);
  if (w.biff) {
    std::vector<uint8_t> d;
    put16(d, BIFF_DIMENSIONS);
    put16(d, 8);
    put16(d, 0);
    put16(d, transposed ? column_bound : row_bound);
    put16(d, 0);
    put16(d, transposed ? row_bound : column_bound);
    std::fseek(w.file, DIMENSIONS_AT, SEEK_SET);
    emit(w, d);
  }
  bool ok = std::ferror(w.file) == 0;
  if (text_file_close(w.file) != 0) ok = false;
  w.file = nullptr;
  return ok;
}
