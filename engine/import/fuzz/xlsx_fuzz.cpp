// Fuzzing the XLSX reader: every input is a package read through the
// workbook cache (zip directory, inflating, the three small parts, the
// streaming sheet reader). Nothing may crash, read past its data or allocate
// by a damaged count or size.
#include "engine/import/fuzz/workbook_fuzz.h"

namespace {

bool start() {
  delvo_fuzz::start_workbook_fuzz();
  if (delvo_fuzz::seed_folder().empty()) return true;
  delvo_test::workbook_spec book = delvo_fuzz::seed_book();
  struct seed {
    const char* name;
    delvo_test::xlsx_options options;
  };
  delvo_test::xlsx_options stored, inline_strings, rich;
  stored.deflate = false;
  inline_strings.inline_strings = true;
  inline_strings.deflate = false;
  rich.rich_shared_strings = true;
  rich.sheets_first_in_rels = false;
  rich.zip_comment = "comment";
  for (const seed& s : {seed{"deflated.xlsx", {}}, seed{"stored.xlsx", stored}, seed{"inline.xlsx", inline_strings},
                        seed{"rich.xlsx", rich}}) {
    std::string path = delvo_fuzz::file_in_folder(s.name);
    delvo_test::write_xlsx(path, book, s.options);
    delvo_fuzz::write_seed(s.name, delvo_test::read_file_bytes(path));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = start();
  (void)started;
  delvo_fuzz::put_file("fuzz.xlsx", delvo_fuzz::bytes_of(data, size));
  delvo_fuzz::read_everything(delvo_fuzz::file_in_folder("fuzz.xlsx"));
  return 0;
}
