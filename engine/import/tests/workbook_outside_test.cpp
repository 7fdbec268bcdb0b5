// Workbooks written by an outside writer (ssconvert, headless, from a CSV
// the test writes) read cell for cell equal to that CSV: XLS in BIFF8 and
// BIFF5, and XLSX with inline strings.
#include <cstdlib>

#include "engine/import/tests/workbook_test_support.h"

namespace workbook_test {
namespace {

class workbook_outside : public workbook_fixture {};

// Texts are quoted, so that ssconvert's separator guess settles on the comma.
const char* const CSV =
    "\"time\",\"rate\",\"name\",\"big\"\n"
    "0,1.5,\"abc\",100000\n"
    "1,-2.25,\"x, y\",-7\n"
    "2,1e-05,,0.125\n"
    "3,42,\"last\",12345678\n";

const std::vector<std::vector<std::string>> NUMBERS = {{"NA", "NA", "NA", "NA"},
                                                       {"0", "1.5", "NA", "100000"},
                                                       {"1", "-2.25", "NA", "-7"},
                                                       {"2", "1e-05", "NA", "0.125"},
                                                       {"3", "42", "NA", "1.23457e+07"}};

TEST_F(workbook_outside, ssconvert_workbooks_read_as_their_csv) {
  if (std::system("command -v ssconvert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ssconvert is not installed";
  dir.write("table.csv", CSV);
  struct format {
    const char* exporter;
    const char* file;
  };
  for (const format& f : {format{"Gnumeric_Excel:excel_biff8", "b8.xls"}, format{"Gnumeric_Excel:excel_biff7", "b7.xls"},
                          format{"Gnumeric_Excel:xlsx2", "x.xlsx"}}) {
    SCOPED_TRACE(f.file);
    std::string command = "ssconvert -T " + std::string(f.exporter) + " '" + path("table.csv") + "' '" + path(f.file) +
                          "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // ssconvert names the one sheet after the CSV file, extension and all.
    sheet_data* sheet = open_workbook_sheet(path(f.file).c_str(), "table.csv");
    ASSERT_NE(sheet, nullptr) << delvo_test::shown_errors_text();
    EXPECT_EQ(numbers(sheet, "1,1,5,4"), NUMBERS);
    sheet_text_mode = 1;
    sheet_data* words = open_workbook_sheet(path(f.file).c_str(), "table.csv");
    sheet_text_mode = 0;
    ASSERT_NE(words, nullptr);
    std::vector<std::vector<std::string>> t = texts(words, "1,1,5,4");
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[0], (std::vector<std::string>{"time", "rate", "name", "big"}));
    EXPECT_EQ(t[2][2], "x, y");
    EXPECT_EQ(t[3][2], "");
    EXPECT_EQ(t[4][2], "last");
    EXPECT_TRUE(delvo_test::shown_error_texts().empty()) << delvo_test::shown_errors_text();
  }
}

}  // namespace
}  // namespace workbook_test
