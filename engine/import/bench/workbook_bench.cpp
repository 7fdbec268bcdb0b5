// Reading a sheet of 100,000 cells (10,000 rows of 10 numbers) through the
// workbook cache: open, read the sheet, cut the whole range, close; and
// converting a table of that size (a time column and nine variables) into a
// dataset run. Files are written once by the test writers into a temporary
// folder. Peak memory: run under /usr/bin/time -v.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/import/table_convert.h"
#include "engine/import/workbook.h"
#include "engine/simulation/loaded_runs.h"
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
    // The same numbers under a name row, the first column the times.
    std::string named = "Time";
    for (int c = 1; c < COLUMNS; ++c) named += "\tv" + std::to_string(c);
    named += "\n";
    for (int r = 0; r < ROWS; ++r) {
      named += std::to_string(r);
      for (int c = 1; c < COLUMNS; ++c) named += "\t" + sheet.rows[size_t(r)][size_t(c)];
      named += "\n";
    }
    delvo_test::write_bytes(dir.file("named.tab"), named);
    delvo_test::write_bytes(dir.file("named.frm"), "Time\n\n\n\n\n\n\n0\n0\n0\n0\n0\n0\n"
                                                   "-1\n-1\n-1\n-1\n-1\n-1\n-1\n-1\n0\n0\n1\n2\n");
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

// TAB2QDF with a settings file: variables in columns, times found by the
// label in the name row.
void BM_convert_tab(benchmark::State& state) {
  std::string input = the_files().dir.file("named.tab"), settings = the_files().dir.file("named.frm");
  std::string output = the_files().dir.file("named");
  for (auto _ : state) {
    if (!convert_table_file(0, input.c_str(), "", output.c_str(), settings.c_str(), 1, -1)) {
      state.SkipWithError("the table was not converted");
      break;
    }
    close_unkept_runs(1);
    scratch_release_all();
  }
  state.SetItemsProcessed(state.iterations() * ROWS * (COLUMNS - 1));
}

BENCHMARK(BM_read_xlsx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_xls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_tab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_convert_tab)->Unit(benchmark::kMillisecond);

}  // namespace
