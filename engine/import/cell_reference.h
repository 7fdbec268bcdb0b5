#pragma once
// Cell references and cell texts as the spreadsheet links write and read
// them: "B12" to row and column, ranges in each link's form, and texts that
// stand for numbers.
#include <cstdint>

// 0 for "xls" (and every 1-2-3 link, `kind` 1), 1 for longer extensions that
// begin with "xls" (xlsx, xlsm), 3 for anything else. It sets the limits of
// cell references: 256 columns and 65536 rows, 16384 columns and 1048576
// rows, or none.
int workbook_kind(const char* file, int kind);
// Letters, then digits, with blanks around (case ignored): the 1-based column
// and row, a missing part -1. Anything else, or a cell past the limits of the
// workbook kind, gives -1 for both.
void parse_cell_reference(const char* text, int32_t* row, int32_t* column, int workbook);
// The range text of a link `kind` (2 direct: "r1,c1,r2,c2"; 0 R1C1 over DDE
// or A1 through automation; 1 the 1-2-3 form after "sheet:"), in scratch
// memory. A last row or column below the first is raised to it.
const char* format_range_reference(int kind, int32_t first_column, const char* sheet, int32_t first_row,
                                   int32_t last_row, int32_t last_column, int automation);
// A whole number with an optional sign and exponent, blanks around; NA for
// any other text (a decimal point included).
double parse_cell_number(const char* text);
