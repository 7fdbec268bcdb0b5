// Subscripted lookups, data and constants defined one equation per subrange,
// each piece read from cells of its own (cell references, workbook range
// names, a transposing "*"), with blank cells in the times and the values:
// every model builds, compiles and runs, and each element shows its own
// cells.
#include "engine/windows/spreadsheet_links.h"
#include "engine/simulation/tests/sim_test_support.h"
#include "tests/support/workbook_writer.h"

namespace {

using delvo_test::sheet_spec;
using delvo_test::workbook_spec;

// "Down": times 0 to 10 down column A, one series per column B to D
// (a: 100 + t, b: 200 + 2t, c: 300 + 3t). "Gaps": the same with the time
// of t = 2 blank and the value of b at t = 1 blank, then blank rows and a
// note below them. "Across": times 0, 5, 10 across row 4 from
// column C, four series below them. "Const": a 2 x 3 block at B2.
workbook_spec pieces_book() {
  workbook_spec book;
  sheet_spec down{"Down", {{"Time", "a", "b", "c"}}};
  sheet_spec gaps{"Gaps", {{"Time", "a", "b", "c"}}};
  for (int t = 0; t <= 10; ++t) {
    down.rows.push_back({std::to_string(t), std::to_string(100 + t), std::to_string(200 + 2 * t),
                         std::to_string(300 + 3 * t)});
    gaps.rows.push_back({t == 2 ? "" : std::to_string(t), std::to_string(100 + t),
                         t == 1 ? "" : std::to_string(200 + 2 * t), std::to_string(300 + 3 * t)});
  }
  for (int blank = 0; blank < 3; ++blank) gaps.rows.push_back({"", "", "", ""});
  gaps.rows.push_back({"", "note"});
  book.sheets.push_back(down);
  book.sheets.push_back(gaps);
  book.sheets.push_back({"Across",
                         {{}, {}, {},
                          {"", "x", "0", "5", "10"},
                          {"", "A r1", "1", "6", "11"},
                          {"", "A r2", "2", "12", "22"},
                          {"", "B r1", "3", "18", "33"},
                          {"", "B r2", "4", "24", "44"}}});
  book.sheets.push_back({"Const", {{}, {"", "1", "2", "3"}, {"", "4", "5", "6"}}});
  book.names = {{"time_col", "Down!$A$2:$A$12"},
                {"c_series", "Down!$D$2:$D$12"},
                {"top_pair", "Const!$B$2:$C$2"},
                {"left_column", "Const!$B$2:$B$3"}};
  return book;
}

class SpreadsheetPiecesTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    delvo_test::write_xlsx(folder.file("pieces.xlsx"), pieces_book());
    delvo_test::write_xls(folder.file("pieces.xls"), pieces_book());
  }
  void TearDown() override {
    close_spreadsheet_links(1);
    SimTest::TearDown();
  }
};

struct expected_series {
  const char* reference;
  std::vector<float> values;  // at Time 0, 0.5, 1, ... 3
};

struct pieces_case {
  const char* what;
  const char* equations;  // "$" stands for the folder's workbooks' path and stem
  std::vector<expected_series> expected;
};

std::vector<float> line(float start, float slope) {
  std::vector<float> v;
  for (int i = 0; i <= 6; ++i) v.push_back(start + slope * 0.5f * float(i));
  return v;
}

const pieces_case PIECES_CASES[] = {
    {"lookups of a subrange and of an element, from XLSX and XLS",
     "tab[first]( GET XLS LOOKUPS('$.xlsx', 'Down', 'A', 'B2')) ~~|\n"
     "tab[c]( GET DIRECT LOOKUPS('$.xls', 'Down', 'A', 'D2')) ~~|\n"
     "out[r] = tab[r](Time) ~~|\n",
     {{"out[a]", line(100, 1)}, {"out[b]", line(200, 2)}, {"out[c]", line(300, 3)}}},
    {"a lookup's first dimension fixed per piece, times across a row",
     "cols : A, B ~~|\nrows : r1, r2 ~~|\n"
     "across[A, rows](GET XLS LOOKUPS('$.xls','Across','4','C5')) ~~|\n"
     "across[B, rows](GET DIRECT LOOKUPS('$.xlsx','Across','4','C7')) ~~|\n"
     "seen[cols, rows] = across[cols, rows](Time) ~~|\n",
     {{"seen[A,r1]", line(1, 1)}, {"seen[A,r2]", line(2, 2)}, {"seen[B,r1]", line(3, 3)},
      {"seen[B,r2]", line(4, 4)}}},
    {"data pieces, interpolated, from both workbooks",
     "d[first] :INTERPOLATE: := GET XLS DATA('$.xlsx', 'Down', 'A', 'B2') ~~|\n"
     "d[c] :INTERPOLATE: := GET DIRECT DATA('$.xls', 'Down', 'A', 'D2') ~~|\n"
     "seen[r] = d[r] ~~|\n",
     {{"seen[a]", line(100, 1)}, {"seen[b]", line(200, 2)}, {"seen[c]", line(300, 3)}}},
    {"data held between their times, one piece written with \"=\"",
     "d[a] :HOLD BACKWARD: = GET DIRECT DATA('$.xlsx', 'Down', 'A', 'B2') ~~|\n"
     "d[last] :HOLD BACKWARD: := GET XLS DATA('$.xls', 'Down', 'A', 'C2') ~~|\n"
     "seen[r] = d[r] ~~|\n",
     {{"seen[a]", {100, 100, 101, 101, 102, 102, 103}},
      {"seen[b]", {200, 200, 202, 202, 204, 204, 206}},
      {"seen[c]", {300, 300, 303, 303, 306, 306, 309}}}},
    {"times and data given as range names",
     "d[first] := GET XLS DATA('$.xlsx', 'Down', 'A', 'B2') ~~|\n"
     "d[c] := GET DIRECT DATA('$.xls', 'Down', 'time_col', 'c_series') ~~|\n"
     "lk[c]( GET XLS LOOKUPS('$.xlsx', 'Down', 'time_col', 'c_series')) ~~|\n"
     "lk[first]( GET XLS LOOKUPS('$.xls', 'Down', 'A', 'B2')) ~~|\n"
     "seen[r] = d[r] + lk[r](Time) ~~|\n",
     {{"seen[a]", line(200, 2)}, {"seen[b]", line(400, 4)}, {"seen[c]", line(600, 6)}}},
    {"constant pieces from cells, from range names and transposed",
     "k[first] = GET DIRECT CONSTANTS('$.xlsx', 'Const', 'B2') ~~|\n"
     "k[c] = GET XLS CONSTANTS('$.xls', 'Const', 'D3') ~~|\n"
     "m[first, side] = GET XLS CONSTANTS('$.xlsx', 'Const', 'B2*') ~~|\n"
     "m[c, side] = GET DIRECT CONSTANTS('$.xls', 'Const', 'top_pair') ~~|\n"
     "n[first] = GET DIRECT CONSTANTS('$.xls', 'Const', 'top_pair') ~~|\n"
     "n[c] = GET DIRECT CONSTANTS('$.xlsx', 'Const', 'C3') ~~|\n"
     "col[side] = GET XLS CONSTANTS('$.xlsx', 'Const', 'left_column*') ~~|\n"
     "seen k[r] = k[r] ~~|\nseen m[r, side] = m[r, side] ~~|\nseen n[r] = n[r] ~~|\n"
     "seen col[side] = col[side] ~~|\n",
     {{"seen k[a]", {1}}, {"seen k[b]", {2}}, {"seen k[c]", {6}},
      {"seen m[a,left]", {1}}, {"seen m[a,right]", {4}}, {"seen m[b,left]", {2}}, {"seen m[b,right]", {5}},
      {"seen m[c,left]", {1}}, {"seen m[c,right]", {2}},
      {"seen n[a]", {1}}, {"seen n[b]", {2}}, {"seen n[c]", {5}},
      {"seen col[left]", {1}}, {"seen col[right]", {4}}}},
    // A blank time drops its point from every series; a blank value is no
    // point of its series or of its lookup (both are interpolated across
    // it); blank rows after the last time end the series.
    {"blank cells in times and values",
     "g[a] := GET XLS DATA('$.xlsx', 'Gaps', 'A', 'B2') ~~|\n"
     "g[last] := GET DIRECT DATA('$.xls', 'Gaps', 'A', 'C2') ~~|\n"
     "gl[first]( GET XLS LOOKUPS('$.xls', 'Gaps', 'A', 'B2')) ~~|\n"
     "gl[c]((0,0),(10,10)) ~~|\n"
     "seen[r] = g[r] ~~|\nlooked[r] = gl[r](Time) ~~|\n",
     {{"seen[a]", line(100, 1)}, {"seen[b]", line(200, 2)}, {"looked[a]", line(100, 1)},
      {"looked[b]", line(200, 2)}, {"looked[c]", line(0, 1)}}},
};

TEST_F(SpreadsheetPiecesTest, EachPieceReadsItsOwnCells) {
  const std::string stem = folder.file("pieces");
  for (const pieces_case& c : PIECES_CASES) {
    SCOPED_TRACE(c.what);
    std::string equations = c.equations;
    for (size_t at = equations.find('$'); at != std::string::npos; at = equations.find('$', at + stem.size()))
      equations.replace(at, 1, stem);
    std::string text = control_text(0, 3, 0.5, 0.5) +
                       "r : a, b, c ~~|\nfirst : a, b ~~|\nlast : b, c ~~|\nside : left, right ~~|\n" +
                       equations;
    std::vector<std::string> watched;
    for (const expected_series& e : c.expected) watched.push_back(e.reference);
    build(text);
    if (HasFatalFailure()) return;
    ASSERT_EQ(run(watched), 1) << errors_text();
    EXPECT_EQ(errors_text(), "");
    for (size_t k = 0; k < c.expected.size(); ++k) {
      const expected_series& e = c.expected[k];
      ASSERT_GE(saved.values[k].size(), e.values.size()) << e.reference;
      for (size_t t = 0; t < e.values.size(); ++t)
        EXPECT_FLOAT_EQ(saved.values[k][t], e.values[t]) << e.reference << " at " << t;
    }
    close_spreadsheet_links(1);
    if (run_phase != 0) end_run();
    close_unkept_runs(1);
    current_model = 0;
    delvo_test::forget_equation_state();
    model_free(model);
    model = 0;
  }
}

}  // namespace
