// Fuzzing the XLS reader: an input that begins like a compound file is read
// as an XLS file as it stands (libgsf, then our BIFF reader); any other input
// is read twice, as a BIFF8 workbook stream that our writer puts into a
// compound file, and as a bare BIFF stream. Nothing may crash, read past a
// record or allocate by a damaged count.
#include <cstring>

#include "engine/import/fuzz/workbook_fuzz.h"

namespace {

const uint8_t SIGNATURE[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool start() {
  delvo_fuzz::start_workbook_fuzz();
  if (delvo_fuzz::seed_folder().empty()) return true;
  delvo_test::workbook_spec book = delvo_fuzz::seed_book();
  delvo_test::xls_options biff8, continued, biff5;
  continued.max_record = 12;
  continued.chart_sheet = true;
  biff5.biff = 5;
  delvo_fuzz::write_seed("biff8.xls", delvo_test::xls_compound_bytes(delvo_test::xls_workbook_stream(book, biff8), 8));
  delvo_fuzz::write_seed("biff5.xls", delvo_test::xls_compound_bytes(delvo_test::xls_workbook_stream(book, biff5), 5));
  delvo_fuzz::write_seed("biff8.stream", delvo_test::xls_workbook_stream(book, biff8));
  delvo_fuzz::write_seed("continued.stream", delvo_test::xls_workbook_stream(book, continued));
  for (int biff : {2, 3, 4})
    delvo_fuzz::write_seed("bare" + std::to_string(biff) + ".stream", delvo_test::biff_stream_bytes(book.sheets[1], biff));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  std::string bytes = delvo_fuzz::bytes_of(data, size);
  if (size >= 8 && std::memcmp(data, SIGNATURE, 8) == 0) {
    delvo_fuzz::put_file("fuzz.xls", bytes);
    delvo_fuzz::read_everything(delvo_fuzz::file_in_folder("fuzz.xls"));
    return 0;
  }
  delvo_fuzz::put_file("wrapped.xls", delvo_test::xls_compound_bytes(bytes, 8));
  delvo_fuzz::read_everything(delvo_fuzz::file_in_folder("wrapped.xls"));
  delvo_fuzz::put_file("bare.xls", bytes);
  delvo_fuzz::read_everything(delvo_fuzz::file_in_folder("bare.xls"));
  return 0;
}
