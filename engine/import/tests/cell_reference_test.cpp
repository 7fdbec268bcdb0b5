// Cell references, range texts and cell numbers of the spreadsheet links.
#include <gtest/gtest.h>

#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/settings.h"
#include "engine/import/cell_reference.h"

namespace {

// Checks the parsing of cell references and cell numbers, the workbook kind taken from a file
// name, and the range text written for each kind of link. The cases sit on the edges: the last
// valid row and column, the first one past them, and malformed text.
TEST(cell_reference, references_within_the_kinds_limits) {
  struct ref {
    const char* text;
    int workbook;
    int32_t row, column;
  };
  // Column letters count in base 26 from A = 1: IV is 9*26+22 = 256, the last column of kind 0,
  // and IW is 257. A column past the limit also voids the row.
  for (const ref& r : {ref{"iv65536", 0, 65536, 256}, ref{"IW1", 0, -1, -1}, ref{" B12 ", 3, 12, 2}, ref{"AA", 1, -1, 27},
                       ref{"7", 1, 7, -1}, ref{"XFD1048576", 1, 1048576, 16384}, ref{"XFE1", 1, -1, -1},
                       ref{"Rates", 0, -1, -1}, ref{"ABCDEFGH1", 3, -1, -1}, ref{"B2*", 3, -1, -1}, ref{"", 3, -1, -1}}) {
    SCOPED_TRACE(r.text);
    // Starting from 0 shows that -1 was written by the parser and not left over.
    int32_t row = 0, column = 0;
    parse_cell_reference(r.text, &row, &column, r.workbook);
    EXPECT_EQ(row, r.row);
    EXPECT_EQ(column, r.column);
  }
  EXPECT_EQ(workbook_kind("a.XLS", 2), 0);
  EXPECT_EQ(workbook_kind("a.xlsx", 2), 1);
  EXPECT_EQ(workbook_kind("a.csv", 2), 3);
  EXPECT_EQ(workbook_kind("a.xlsx", 1), 0);
}

TEST(cell_reference, range_texts_in_each_links_form) {
  engine_settings.xls_options[0] = 'R';
  engine_settings.xls_options[1] = 'C';
  EXPECT_STREQ(format_range_reference(2, 27, "", 2, 5, 28, 0), "2,27,5,28");
  EXPECT_STREQ(format_range_reference(0, 27, "", 2, 5, 28, 0), "R2C27:R5C28");
  EXPECT_STREQ(format_range_reference(0, 27, "", 2, 5, 28, 1), "AA2:AB5");
  EXPECT_STREQ(format_range_reference(1, 27, "S", 2, 5, 28, 0), "S:AA2..AB5");
  // Row 1 lies before row 4 and column 1 before column 3, so both ends become 4,3.
  EXPECT_STREQ(format_range_reference(2, 3, "", 4, 1, 1, 0), "4,3,4,3") << "last cell raised to the first";
  scratch_release_all();
}

TEST(cell_reference, cell_numbers) {
  EXPECT_EQ(parse_cell_number("12E3"), 12000);
  EXPECT_EQ(parse_cell_number("  -7  "), -7);
  EXPECT_EQ(parse_cell_number("+4e-1"), 0.4);
  for (const char* text : {"1.5", "abc", "", "-", "12E", "3 x"}) EXPECT_TRUE(is_na(static_cast<float>(parse_cell_number(text)))) << text;
}

}  // namespace
