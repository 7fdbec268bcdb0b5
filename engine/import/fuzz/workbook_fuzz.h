#pragma once
// What the two workbook fuzz targets share: the engine's language file and a
// private folder, the seed workbooks our own writers make, and one pass over
// everything the cache offers for a file: every sheet of its directory in
// both representations, ranges, names and transposition.
#include <string>
#include <vector>

#include "engine/foundation/fuzz/fuzz_folder.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/import/workbook.h"
#include "engine/import/workbook_internal.h"
#include "engine/windows/ui_services.h"
#include "tests/support/workbook_writer.h"

namespace delvo_fuzz {

inline void start_workbook_fuzz() {
  private_folder();
  if (lang_file_load(0, nullptr) != 1) std::abort();
}

inline delvo_test::workbook_spec seed_book() {
  return {{{"Other", {{"9", "x"}}},
           {"Data", {{"time", "rate"}, {"0", "1.5"}, {"1", "-2"}, {"2", "text & more"}, {"", "1e-05"}}}},
          {{"Rates", "Data!$B$2:$B$4"}, {"Cell", "Other!$A$1"}}};
}

inline void read_everything(const std::string& file) {
  std::vector<std::string> sheets = {"Data", ""};
  for (int mode : {0, 1}) {
    sheet_text_mode = mode;
    for (size_t i = 0; i < sheets.size(); ++i) {
      sheet_data* sheet = open_workbook_sheet(file.c_str(), sheets[i].c_str());
      if (!sheet) continue;
      if (i == 0 && sheet->workbook)
        for (const sheet_entry& e : sheet->workbook->sheets)
          if (sheets.size() < 8) sheets.push_back(e.name);
      for (const char* range : {"1,1", "2,2,4,3", "1,1,1000,1000", "Rates", "Cell", "3,1,1,1"})
        for (int transpose : {0, 1}) read_sheet_range(sheet, range, transpose);
    }
  }
  sheet_text_mode = 0;
  close_workbooks();
  scratch_release_all();
  clear_shown_messages();
}

}  // namespace delvo_fuzz
