// Cell tables for conversion: every source read as texts, with the rules of
// each (trimming and quotes of delimited text, wk1 labels, XLS formula texts
// and bad shared-string indices, XLSX rows as wide as their last cell), and
// the failures as numbered messages.
#include <cstring>

#include "engine/import/cell_table.h"
#include "engine/import/tests/workbook_test_support.h"

namespace workbook_test {
namespace {

using delvo_test::biff_record;


std::vector<std::vector<std::string>> cells_of(const cell_table& t) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : t.rows) {
    out.emplace_back();
    for (const cell_pair& p : row) out.back().push_back(p.source ? p.source : "-");
  }
  return out;
}

std::string wk1_record(uint16_t opcode, const std::string& body) { return le16(opcode) + le16(static_cast<uint32_t>(body.size())) + body; }
std::string wk1_cell(uint16_t opcode, uint16_t column, uint16_t row, const std::string& value) {
  return wk1_record(opcode, std::string(1, '\xFF') + le16(column) + le16(row) + value);
}
const std::string WK1_BOF = wk1_record(0, le16(0x0404));

class cell_tables : public workbook_fixture {};

TEST_F(cell_tables, each_source_gives_its_texts) {
  delvo_test::write_bytes(path("t.csv"), "a,  b , c \n\"x, y\",2\n\nlast\n");
  double pi = 3.25;
  std::string pi_bytes(8, '\0');
  std::memcpy(pi_bytes.data(), &pi, 8);
  delvo_test::write_bytes(path("t.wk1"), WK1_BOF + wk1_cell(15, 0, 0, "'hello" + std::string(1, '\0')) +
                                             wk1_cell(13, 1, 0, le16(static_cast<uint16_t>(-5))) +
                                             wk1_cell(14, 2, 1, pi_bytes) + wk1_record(1, ""));
  // A sheet with a formula whose result is text, one with a boolean result,
  // and a shared-string index past the (empty) table.
  std::string formula_text = le16(0) + le16(0) + le16(15) + std::string("\0\0\0\0\0\0\xFF\xFF", 8) + le16(0) + le32(0) + le16(0);
  std::string formula_bool = le16(0) + le16(1) + le16(15) + std::string("\x01\0\x01\0\0\0\xFF\xFF", 8) + le16(0) + le32(0) + le16(0);
  std::string sheet = biff_record(0x0809, le16(0x0600) + le16(0x10) + std::string(12, '\0')) +
                      biff_record(0x0200, le32(0) + le32(2) + le16(0) + le16(3) + le16(0)) +
                      biff_record(0x0006, formula_text) + biff_record(0x0207, le16(4) + '\0' + "word") +
                      biff_record(0x0006, formula_bool) + biff_record(0x00FD, le16(1) + le16(0) + le16(15) + le32(99)) +
                      biff_record(0x000A, "");
  std::string globals_head = biff_record(0x0809, le16(0x0600) + le16(5) + std::string(12, '\0'));
  std::string bound_size = biff_record(0x0085, le32(0) + std::string(2, '\0') + "\x01" + '\0' + "S");
  std::string tail = biff_record(0x000A, "");
  uint32_t at = static_cast<uint32_t>(globals_head.size() + bound_size.size() + tail.size());
  std::string stream = globals_head + biff_record(0x0085, le32(at) + std::string(2, '\0') + "\x01" + '\0' + "S") + tail + sheet;
  delvo_test::write_bytes(path("t.xls"), delvo_test::xls_compound_bytes(stream, 8));
  delvo_test::write_xlsx(path("t.xlsx"), {{{"S", {{"1", "2", "3"}, {"4"}}}}, {}});

  struct source {
    const char* file;
    int kind;
    std::vector<std::vector<std::string>> cells;
    int32_t columns;
  };
  const std::vector<source> sources = {
      {"t.csv", CELL_SOURCE_TEXT, {{"a", "b", " c "}, {"\"x, y\"", "2"}, {""}, {"last"}}, 3},
      {"t.wk1", CELL_SOURCE_WK1, {{"hello", "-5", "-"}, {"-", "-", "3.25"}}, 3},
      {"t.xls", CELL_SOURCE_SPREADSHEET, {{"word", "1", "-"}, {"error", "-", "-"}}, 3},
      {"t.xlsx", CELL_SOURCE_SPREADSHEET, {{"1", "2", "3"}, {"4"}}, 3},
  };
  for (const source& s : sources) {
    SCOPED_TRACE(s.file);
    cell_table table;
    std::string sheet_text;
    ASSERT_EQ(load_cell_table(&table, s.kind, path(s.file).c_str(), &sheet_text), 1) << delvo_test::shown_errors_text();
    EXPECT_EQ(cells_of(table), s.cells);
    EXPECT_EQ(table.column_count, s.columns);
    EXPECT_EQ(table.rows[0][0].source, table.rows[0][0].working);
  }
  EXPECT_TRUE(delvo_test::shown_error_texts().empty()) << delvo_test::shown_errors_text();
}

// A table's texts share a few large blocks: a cell costs its text and its
// pair, not an allocation of its own (a large table took many times its
// size in memory), and each text stays whole and ended.
TEST_F(cell_tables, texts_share_blocks_and_stay_whole) {
  std::string text, long_cell(300000, 'x');
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 100; ++c) text += (c ? "\t" : "") + std::to_string(r * 1000 + c);
    text += "\n";
  }
  text += long_cell + "\tafter\n";
  delvo_test::write_bytes(path("many.tab"), text);
  cell_table table;
  ASSERT_EQ(load_cell_table(&table, CELL_SOURCE_TEXT, path("many.tab").c_str(), nullptr), 1);
  ASSERT_EQ(table.rows.size(), 201u);
  EXPECT_EQ(std::string(table.rows[0][0].source), "0");
  EXPECT_EQ(std::string(table.rows[199][99].source), "199099");
  EXPECT_EQ(std::string(table.rows[200][0].source), long_cell);
  EXPECT_EQ(std::string(table.rows[200][1].source), "after");
  EXPECT_LE(table.texts.size(), 4u) << "20,002 texts in blocks of their own";
}

TEST_F(cell_tables, failures_give_their_messages) {
  delvo_test::write_bytes(path("not.wk1"), "hello, world");
  delvo_test::write_bytes(path("not.xls"), "hello, world");
  // A worksheet as wide as 8192 columns with 4096 used rows is past the limit.
  std::string wide = WK1_BOF + wk1_cell(13, 8191, 0, le16(1));
  for (uint16_t r = 1; r < 4096; ++r) wide += wk1_cell(13, 0, r, le16(1));
  delvo_test::write_bytes(path("wide.wk1"), wide + wk1_record(1, ""));
  struct failure {
    const char* file;
    int kind;
    const char* message;
  };
  for (const failure& f : {failure{"missing.csv", CELL_SOURCE_TEXT, "Could not open"},
                           failure{"missing.xls", CELL_SOURCE_SPREADSHEET, "Could not open"},
                           failure{"not.wk1", CELL_SOURCE_WK1, "is not a wk1 worksheet"},
                           failure{"not.xls", CELL_SOURCE_SPREADSHEET, "is not a spreadsheet"},
                           failure{"wide.wk1", CELL_SOURCE_WK1, "(size)"}}) {
    SCOPED_TRACE(f.file);
    clear_shown_messages();
    cell_table table;
    EXPECT_EQ(load_cell_table(&table, f.kind, path(f.file).c_str(), nullptr), 0);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_NE(delvo_test::shown_errors_text().find(f.message), std::string::npos) << delvo_test::shown_errors_text();
  }
}

}  // namespace
}  // namespace workbook_test
