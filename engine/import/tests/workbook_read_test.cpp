// One table read from every kind of file the cache reads: XLSX packages
// (deflated, stored, shared, rich and inline strings, relationship ids in
// either order, a long zip comment), XLS workbooks (BIFF8 with strings across
// CONTINUE records, BIFF5, a chart sheet listed first), bare BIFF2-4 streams
// and text tables. Numbers and texts must come back cell for cell.
#include <functional>

#include "engine/foundation/extension_table.h"
#include "engine/foundation/ui_questions.h"
#include "engine/import/tests/workbook_test_support.h"
#include "engine/import/workbook_internal.h"

namespace workbook_test {
namespace {

using delvo_test::sheet_spec;
using delvo_test::workbook_spec;

// Covers what readers tend to get wrong: a negative integer, an eight-digit integer, an empty
// cell, a small number with an exponent, and text with & and <, which XML has to escape.
const sheet_spec DATA = {"Data",
                         {{"time", "rate", "stock"},
                          {"0", "1.5", "-100"},
                          {"1", "0.25", "12345678"},
                          {"2", "", "1e-05"},
                          {"3", "4", "Zurich & <co>"}}};

// DATA as numbers() prints it. Column titles, the empty cell and the text all become NA, and %g
// keeps six significant digits, so 12345678 shows as 1.23457e+07.
const std::vector<std::vector<std::string>> DATA_NUMBERS = {{"NA", "NA", "NA"},
                                                            {"0", "1.5", "-100"},
                                                            {"1", "0.25", "1.23457e+07"},
                                                            {"2", "NA", "1e-05"},
                                                            {"3", "4", "NA"}};

// Data comes second, so a reader that ignores the sheet name and takes the first sheet returns the
// single row of Other and fails the comparison. The second pair of braces leaves the list of
// defined names empty.
workbook_spec two_sheets() { return {{{"Other", {{"9", "9"}}}, DATA}, {}}; }

struct source {
  const char* label;
  const char* file;
  const char* sheet;
  std::function<void(const std::string& path)> write;
  bool texts_of_numbers_exact = true;  // numbers written as their own text
};

// A tab goes before each cell but the first in its row, so the empty cell survives as two tabs in
// a row: "2\t\t1e-05".
std::string tab_text() {
  std::string s;
  for (const auto& row : DATA.rows) {
    for (size_t c = 0; c < row.size(); ++c) s += (c ? "\t" : "") + row[c];
    s += "\n";
  }
  return s;
}

// The list is built on the first call and kept. Each source has its own file name, because one
// test writes them all into the same folder. Some entries spell the sheet "data" or "DATA" to
// check that case doesn't matter in the lookup.
const std::vector<source>& sources() {
  static const std::vector<source> all = {
      {"xlsx deflated", "a.xlsx", "Data", [](const std::string& p) { delvo_test::write_xlsx(p, two_sheets()); }},
      {"xlsx stored, inline strings", "b.xlsx", "Data",
       [](const std::string& p) {
         delvo_test::xlsx_options o;
         o.deflate = false;
         o.inline_strings = true;
         delvo_test::write_xlsx(p, two_sheets(), o);
       }},
      {"xlsx rich strings, sheets after other parts, long comment", "c.xlsm", "data",
       [](const std::string& p) {
         delvo_test::xlsx_options o;
         o.rich_shared_strings = true;
         o.sheets_first_in_rels = false;
         // A zip's end record sits before its comment, so the reader has to search back 3000 bytes
         // from the end of the file to find it.
         o.zip_comment = std::string(3000, 'c');
         delvo_test::write_xlsx(p, two_sheets(), o);
       }},
      {"xlsx without dimension", "d.xlsx", "Data",
       [](const std::string& p) {
         delvo_test::xlsx_options o;
         o.write_dimension = false;
         delvo_test::write_xlsx(p, two_sheets(), o);
       }},
      {"xls BIFF8, strings across CONTINUE", "e.xls", "Data",
       [](const std::string& p) {
         delvo_test::xls_options o;
         // So small a record limit forces the strings to break across CONTINUE records.
         o.max_record = 13;
         o.chart_sheet = true;
         delvo_test::write_xls(p, two_sheets(), o);
       }},
      {"xls BIFF8 without RK", "f.xls", "DATA",
       [](const std::string& p) {
         delvo_test::xls_options o;
         o.integers_as_rk = false;
         delvo_test::write_xls(p, two_sheets(), o);
       }},
      {"xls BIFF5", "g.xls", "Data",
       [](const std::string& p) {
         delvo_test::xls_options o;
         o.biff = 5;
         delvo_test::write_xls(p, two_sheets(), o);
       }},
      {"bare BIFF2 stream", "h.xls", "",
       [](const std::string& p) { delvo_test::write_bytes(p, delvo_test::biff_stream_bytes(DATA, 2)); }},
      {"bare BIFF3 stream", "i.xls", "",
       [](const std::string& p) { delvo_test::write_bytes(p, delvo_test::biff_stream_bytes(DATA, 3)); }},
      {"bare BIFF4 stream", "j.xls", "",
       [](const std::string& p) { delvo_test::write_bytes(p, delvo_test::biff_stream_bytes(DATA, 4)); }},
      {"tab text", "k.tab", "", [](const std::string& p) { delvo_test::write_bytes(p, tab_text()); }},
  };
  return all;
}

class workbook_read : public workbook_fixture {};

// Each source is opened twice, first for numbers and then for texts, and both results are checked
// against the same table. The closing check also requires that no error message was shown on the
// way.
TEST_F(workbook_read, every_source_reads_the_table_cell_for_cell) {
  for (const source& s : sources()) {
    SCOPED_TRACE(s.label);
    std::string file = path(s.file);
    s.write(file);
    sheet_data* sheet = open_workbook_sheet(file.c_str(), s.sheet);
    ASSERT_NE(sheet, nullptr) << delvo_test::shown_errors_text();
    EXPECT_EQ(sheet->row_count, 5);
    EXPECT_EQ(sheet->column_count, 3);
    std::vector<std::vector<std::string>> got = numbers(sheet);
    if (std::string(s.file) == "k.tab") {
      // In text tables a field's number starts at its first digit.
      std::vector<std::vector<std::string>> expected = DATA_NUMBERS;
      expected[4][2] = "NA";
      EXPECT_EQ(got, expected);
    } else {
      EXPECT_EQ(got, DATA_NUMBERS);
    }

    sheet_text_mode = 1;
    sheet_data* text_sheet = open_workbook_sheet(file.c_str(), s.sheet);
    // The mode is a global that the open call picks up, so it goes back to 0 before any assertion
    // can leave the test.
    sheet_text_mode = 0;
    ASSERT_NE(text_sheet, nullptr);
    EXPECT_NE(text_sheet, sheet) << "texts and numbers are kept apart";
    std::vector<std::vector<std::string>> words = texts(text_sheet);
    ASSERT_EQ(words.size(), 5u);
    // A text table stores a field only from its first digit on, so the titles and "Zurich & <co>"
    // come back as "" from k.tab and can't be compared.
    if (std::string(s.file) != "k.tab") {
      EXPECT_EQ(words[0], DATA.rows[0]);
      EXPECT_EQ(words[4][2], "Zurich & <co>");
    }
    // This holds for k.tab too, since a sign written directly before the first digit belongs to
    // the value.
    EXPECT_EQ(words[1][2], "-100");
    EXPECT_EQ(words[3][1], "");
    EXPECT_TRUE(delvo_test::shown_error_texts().empty()) << delvo_test::shown_errors_text();
  }
}

TEST_F(workbook_read, ranges_clamp_transpose_and_name_areas) {
  workbook_spec book = two_sheets();
  // Rates covers rows 2 to 3 of columns 2 to 3, the same area as "2,2,3,3". One has its sheet name
  // in quotes and names a single cell, row 3 of column 3, which holds 12345678.
  book.names = {{"Rates", "Data!$B$2:$C$3"}, {"Elsewhere", "Other!$A$1:$B$1"}, {"One", "'Data'!$C$3"}};
  delvo_test::write_xlsx(path("n.xlsx"), book);
  delvo_test::write_xls(path("n.xls"), book);
  for (const char* name : {"n.xlsx", "n.xls"}) {
    SCOPED_TRACE(name);
    sheet_data* sheet = open_workbook_sheet(path(name).c_str(), "Data");
    ASSERT_NE(sheet, nullptr) << delvo_test::shown_errors_text();
    // The last row and column lie far past the sheet and are cut back to its 5 rows and 3 columns.
    EXPECT_EQ(numbers(sheet, "1,1,1000,1000"), DATA_NUMBERS);
    EXPECT_EQ(numbers(sheet, "2,2,3,3"), (std::vector<std::vector<std::string>>{{"1.5", "-100"}, {"0.25", "1.23457e+07"}}));
    // With only a first row and column given, the range runs to the end of the sheet: rows 4 to 5,
    // columns 2 to 3.
    EXPECT_EQ(numbers(sheet, "4,2"), (std::vector<std::vector<std::string>>{{"NA", "1e-05"}, {"4", "NA"}}));
    EXPECT_EQ(numbers(sheet, "Rates"), numbers(sheet, "2,2,3,3"));
    // Defined as "One" and asked for as "one", so names of areas are matched without regard to
    // case.
    EXPECT_EQ(numbers(sheet, "one"), (std::vector<std::vector<std::string>>{{"1.23457e+07"}}));
    EXPECT_EQ(read_sheet_range(sheet, "Elsewhere", 0), nullptr) << "a name on another sheet";
    EXPECT_EQ(read_sheet_range(sheet, "Nothing", 0), nullptr);
    EXPECT_EQ(read_sheet_range(sheet, "6,1", 0), nullptr) << "first row past the sheet";
    EXPECT_EQ(read_sheet_range(sheet, "2,1,0,3", 0), nullptr) << "last row 0";

    // The last argument asks for the transposed range. Two rows of three cells become three rows
    // of two, so the values run down the sheet's columns: 0, 1, then 1.5, 0.25, then -100,
    // 12345678.
    range_result* t = read_sheet_range(sheet, "2,1,3,3", 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->first_dimension, 3);
    EXPECT_EQ(t->second_dimension, 2);
    EXPECT_EQ(t->marker, -1);
    const float* v = static_cast<const float*>(t->values);
    EXPECT_EQ(std::vector<float>(v, v + 6), (std::vector<float>{0, 1, 1.5f, 0.25f, -100, 12345678}));
  }
  EXPECT_TRUE(delvo_test::shown_error_texts().empty()) << delvo_test::shown_errors_text();
}

TEST_F(workbook_read, text_table_fields_and_delimiters) {
  // In the first line, "x12.5" loses its leading letter, the quoted "1,5" has its comma blanked
  // and reads as 1, and "ab-.25e1" starts at the sign and gives -2.5.
  delvo_test::write_bytes(path("t.csv"),
                          "x12.5,-3,.5,\"1,5\",ab-.25e1\r\n"
                          "no digits here,at all\n"
                          "7;8,9\n");
  sheet_data* sheet = open_workbook_sheet(path("t.csv").c_str(), "");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->row_count, 3);
  // The longest line sets the width, and the shorter lines are filled up with missing values.
  EXPECT_EQ(sheet->column_count, 5);
  EXPECT_EQ(numbers(sheet), (std::vector<std::vector<std::string>>{{"12.5", "-3", "0.5", "1", "-2.5"},
                                                                    {"NA", "NA", "NA", "NA", "NA"},
                                                                    {"7", "9", "NA", "NA", "NA"}}));
  close_workbooks();
  // A sheet name that starts with a sign other than a letter or digit is the delimiter.
  sheet = open_workbook_sheet(path("t.csv").c_str(), ";");
  ASSERT_NE(sheet, nullptr);
  // Split at the semicolon, the last line gives "7" and "8,9", and the second field's number ends
  // at the comma.
  EXPECT_EQ(numbers(sheet, "3,1"), (std::vector<std::vector<std::string>>{{"7", "8"}}));
}

TEST_F(workbook_read, cache_shares_reads_and_remembers_failures) {
  delvo_test::write_xlsx(path("Cased.xlsx"), two_sheets());
  sheet_data* first = open_workbook_sheet(path("Cased.xlsx").c_str(), "Data");
  ASSERT_NE(first, nullptr);
  // With the file gone, the next two opens can succeed only from what the cache still holds: the
  // sheet already read, and the open package for a sheet not read before.
  std::remove(path("Cased.xlsx").c_str());
  EXPECT_EQ(open_workbook_sheet(path("CASED.XLSX").c_str(), "data"), first) << "one read for both spellings";
  EXPECT_NE(open_workbook_sheet(path("cased.xlsx").c_str(), "Other"), nullptr) << "the package stays open";

  delvo_test::write_bytes(path("bad.xlsx"), "not a zip at all");
  EXPECT_EQ(open_workbook_sheet(path("bad.xlsx").c_str(), "Data"), nullptr);
  EXPECT_EQ(delvo_test::shown_error_texts().size(), 1u);
  // The file is now a good workbook, so another null result proves that the failure was remembered
  // and the file not read again.
  delvo_test::write_xlsx(path("bad.xlsx"), two_sheets());
  EXPECT_EQ(open_workbook_sheet(path("bad.xlsx").c_str(), "Data"), nullptr) << "failed until closed";
  EXPECT_EQ(delvo_test::shown_error_texts().size(), 1u) << "no second message";
  // The two are Cased.xlsx, counted once for its three spellings, and bad.xlsx, which counts
  // although it failed. Closing also forgets the failure, so the next open reads the new file.
  EXPECT_EQ(close_workbooks(), 2);
  EXPECT_NE(open_workbook_sheet(path("bad.xlsx").c_str(), "Data"), nullptr);
}

TEST_F(workbook_read, conversion_chooses_its_sheet_by_name_or_number) {
  delvo_test::write_xls(path("c.xls"), two_sheets());
  delvo_test::write_xlsx(path("one.xlsx"), {{DATA}, {}});
  workbook_record book;
  book.file_name = path("c.xls");
  ASSERT_TRUE(load_workbook_file(&book, FT_XLS));
  struct pick {
    std::string text;
    const char* chosen;  // null: message 163
  };
  // The workbook has two sheets, Other and Data, numbered from 1, so "3" is past the end and fails
  // like an unknown name.
  for (const pick& p : {pick{"data", "Data"}, pick{"1", "Other"}, pick{"2", "Data"}, pick{"3", nullptr}, pick{"Nothing", nullptr}}) {
    SCOPED_TRACE(p.text);
    clear_shown_messages();
    // The call replaces the text with the sheet's own name, "data" or "2" becoming "Data", so it
    // works on a copy and p.text stays as asked for the message check.
    std::string text = p.text;
    const sheet_entry* e = choose_workbook_sheet(&text, &book);
    if (p.chosen) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(text, p.chosen);
      std::unique_ptr<sheet_data> sheet = read_xls_sheet(&book, e, 1);
      ASSERT_NE(sheet, nullptr);
      EXPECT_EQ(sheet->sheet_name, p.chosen);
    } else {
      EXPECT_EQ(e, nullptr);
      EXPECT_NE(delvo_test::shown_errors_text().find("There is no sheet " + p.text), std::string::npos);
    }
  }
  // Without a sheet named, the list dialog offers the sheets; cancelled, or
  // with no dialog to ask, none is chosen.
  const ui_seam_table kept = ui_seams;
  std::vector<std::string> offered;
  // The dialog's answer counts from 0, so 1 picks the second sheet offered, Data. A negative
  // answer means cancelled.
  int answer = 1;
  ui_seams.list_dialog = nullptr;
  std::string unnamed;
  EXPECT_EQ(choose_workbook_sheet(&unnamed, &book), nullptr);
  // Static, because the lambda put into the seam table captures nothing and can reach only
  // variables of static duration.
  static std::function<int(const char* const*, int)> dialog;
  dialog = [&](const char* const* names, int count) {
    offered.assign(names, names + count);
    return answer;
  };
  ui_seams.list_dialog = [](const char*, const char* const* names, int count, int) { return dialog(names, count); };
  const sheet_entry* asked = choose_workbook_sheet(&unnamed, &book);
  ASSERT_NE(asked, nullptr);
  EXPECT_EQ(unnamed, "Data");
  EXPECT_EQ(offered, (std::vector<std::string>{"Other", "Data"}));
  answer = -1;
  // The earlier choice left "Data" in here, which would be taken as a named sheet and the dialog
  // would not be asked.
  unnamed.clear();
  EXPECT_EQ(choose_workbook_sheet(&unnamed, &book), nullptr);
  ui_seams = kept;
  // The stored function refers to locals of this test, so it is dropped before they go out of
  // scope.
  dialog = nullptr;
  workbook_record single;
  single.file_name = path("one.xlsx");
  ASSERT_TRUE(load_workbook_file(&single, FT_XLSX));
  std::string text;
  ASSERT_NE(choose_workbook_sheet(&text, &single), nullptr) << "a single sheet is taken without asking";
  EXPECT_EQ(text, "Data");
  vfile_close(single.handle);
}

}  // namespace
}  // namespace workbook_test
