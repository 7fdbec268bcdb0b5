// Reading a sheet of 100,000 cells (10,000 rows of 10 numbers) through the
// workbook cache: open, read the sheet, cut the whole range, close. Files are
// written once by the test writers into a temporary folder. Peak memory: run
// under /usr/bin/time -v.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/import/workbook.h"
#include "tests/support/temp_dir.h"
#include "tests/support/workbook_writer.h"

namespace {

constexpr int ROWS = 10000;
constexpr int COLUMNS = 10;

struct files {
  delvo_test::temp_dir dir;
  files() {
    lang_file_load(0, nullptr);
    delvo_test::sheet_spec sheet{"Data", {}};
    std::string tab;
    for (int r = 0; r < ROWS; ++r) {
      sheet.rows.emplace_back();
      for (int c = 0; c < COLUMNS; ++c) {
        std::string cell = std::to_string(r) + "." + std::to_string(c * 7 % 10) + (c % 2 ? "25" : "");
        sheet.rows.back().push_back(cell);
        tab += (c ? "\t" : "") + cell;
      }
      tab += "\n";
    }
    delvo_test::workbook_spec book{{sheet}, {}};
    delvo_test::write_xlsx(dir.file("big.xlsx"), book);
    delvo_test::xls_options o;
    o.integers_as_rk = false;
    delvo_test::write_xls(dir.file("big.xls"), book, o);
    delvo_test::write_bytes(dir.file("big.tab"), tab);
  }
};

files& the_files() {
  static files f;
  return f;
}

void read_sheet(benchmark::State& state, const char* name, const char* sheet_name) {
  std::string path = the_files().dir.file(name);
  for (auto _ : state) {
    sheet_data* sheet = open_workbook_sheet(path.c_str(), sheet_name);
    if (!sheet) {
      state.SkipWithError("the sheet was not read");
      break;
    }
    range_result* r = read_sheet_range(sheet, "1,1", 0);
    benchmark::DoNotOptimize(r);
    close_workbooks();
    scratch_release_all();
  }
  state.SetItemsProcessed(state.iterations() * ROWS * COLUMNS);
}

void BM_read_xlsx(benchmark::State& state) { read_sheet(state, "big.xlsx", "Data"); }
void BM_read_xls(benchmark::State& state) { read_sheet(state, "big.xls", "Data"); }
void BM_read_tab(benchmark::State& state) { read_sheet(state, "big.tab", ""); }

BENCHMARK(BM_read_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_xls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_tab)->Unit(benchmark::kMillisecond);

}  // namespace
