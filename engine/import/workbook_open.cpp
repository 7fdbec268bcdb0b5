// Opening a spreadsheet file into a workbook record, for the cache and for
// the table conversion alike, and choosing the sheet a conversion reads.
#include <cstdlib>
#include <cstring>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/foundation/ui_questions.h"
#include "engine/import/workbook_internal.h"

namespace {

constexpr uint8_t COMPOUND_SIGNATURE[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// A failed read leaves the workbook unfinished; its file is closed on every
// road out, a recovery return included.
struct close_unless_finished {
  workbook_record* book;
  ~close_unless_finished() {
    if (book->unfinished && book->handle >= 0) {
      vfile_close(book->handle);
      book->handle = -1;
    }
  }
};

// The whole file, at most WORKBOOK_BYTE_LIMIT bytes; false when it is longer
// or cannot be read.
bool read_whole_file(int handle, std::vector<uint8_t>& out) {
  int64_t size = vfile_seek(handle, 0, 2);
  if (size < 0 || size > WORKBOOK_BYTE_LIMIT || vfile_seek(handle, 0, 0) != 0) return false;
  out.resize(static_cast<size_t>(size));
  int64_t done = 0;
  while (done < size) {
    int32_t step = static_cast<int32_t>(size - done < (1 << 30) ? size - done : (1 << 30));
    int32_t n = vfile_read(handle, out.data() + done, step);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

bool load_workbook_file(workbook_record* book, int type) {
  close_unless_finished guard{book};
  book->handle = vfile_open(book->file_name.c_str(), VF_RDONLY | VF_BINARY);
  if (book->handle < 0) {
    report_numbered(5, 2631, book->file_name.c_str());
    return false;
  }
  if (type != FT_XLS) {
    book->file_size = vfile_seek(book->handle, 0, 2);
    if (!read_xlsx_workbook(book)) return false;
    book->format = WORKBOOK_XLSX;
    book->unfinished = false;
    return true;
  }
  // XLS files are read whole: the workbook stream is taken out of the
  // compound file, a bare BIFF stream is the file itself.
  std::vector<uint8_t> bytes;
  bool read = read_whole_file(book->handle, bytes);
  vfile_close(book->handle);
  book->handle = -1;
  if (!read) {
    report_workbook_error(book, "size", 8);
    return false;
  }
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), COMPOUND_SIGNATURE, 8) == 0) {
    if (!read_xls_workbook(book, bytes)) return false;
    book->cell_attribute_width = 2;
    book->unfinished = false;
    return true;
  }
  if (bytes.size() >= 4 && bytes[0] == 0x09 && (bytes[1] == 0 || bytes[1] == 2 || bytes[1] == 4)) {
    book->table_kind = TABLE_BIFF_STREAM;
    book->cell_attribute_width = bytes[1] == 0 ? 3 : 2;  // BIFF2 cells carry 3 attribute bytes
    book->stream = std::move(bytes);
    book->unfinished = false;
    return true;
  }
  report_numbered(5, 166, book->file_name.c_str());
  return false;
}

const sheet_entry* choose_workbook_sheet(std::string* sheet_text, workbook_record* book) {
  if (book->table_kind != TABLE_SPREADSHEET) return nullptr;
  const sheet_entry* chosen = nullptr;
  if (!sheet_text->empty()) {
    for (const sheet_entry& e : book->sheets)
      if (name_compare(e.name.c_str(), sheet_text->c_str()) == 0) {
        chosen = &e;
        break;
      }
    if (!chosen) {
      char* end = nullptr;
      long number = std::strtol(sheet_text->c_str(), &end, 10);
      if (end != sheet_text->c_str() && *end == 0 && number >= 1 && static_cast<size_t>(number) <= book->sheets.size())
        chosen = &book->sheets[static_cast<size_t>(number - 1)];
    }
    if (!chosen) {
      report_numbered(5, 163, sheet_text->c_str(), book->file_name.c_str());
      return nullptr;
    }
  } else if (book->sheets.size() == 1) {
    chosen = &book->sheets[0];
  } else if (!book->sheets.empty()) {
    std::vector<const char*> names;
    for (const sheet_entry& e : book->sheets) names.push_back(e.name.c_str());
    int pick = ask_list_dialog(message_text(164), names.data(), static_cast<int>(names.size()), 0);
    if (pick < 0 || static_cast<size_t>(pick) >= book->sheets.size()) return nullptr;
    chosen = &book->sheets[static_cast<size_t>(pick)];
  }
  if (chosen) *sheet_text = chosen->name;
  return chosen;
}
