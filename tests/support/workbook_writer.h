#pragma once
// Small spreadsheet files for tests, written by our own code: XLSX packages
// through minizip, XLS workbooks as our BIFF8 (or BIFF5) records in a
// compound file written through libgsf, and bare BIFF2-4 streams as bytes.
// A cell text that reads as a number is written as a number; any other
// non-empty text as a string; an empty text leaves the cell out.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace delvo_test {

// A cell text that writes, in an XLSX sheet, a cell with a style and no
// value (as spreadsheet programs keep a formatted empty cell); XLS leaves it
// out.
inline const char* const STYLED_BLANK = "\x1b";

struct sheet_spec {
  std::string name;
  std::vector<std::vector<std::string>> rows;
};

struct workbook_spec {
  std::vector<sheet_spec> sheets;
  // Defined names: name and reference, like "Sheet1!$B$2:$C$4".
  std::vector<std::pair<std::string, std::string>> names;
};

struct xlsx_options {
  bool deflate = true;
  bool inline_strings = false;       // t="inlineStr" instead of shared strings
  bool rich_shared_strings = false;  // every shared string split into two runs
  bool sheets_first_in_rels = true;  // false: other parts take the low relationship ids
  bool write_dimension = true;
  std::string zip_comment;
};

// The parts of the package, in zip order.
std::vector<std::pair<std::string, std::string>> xlsx_parts(const workbook_spec& book, const xlsx_options& options);
// Writes parts as a zip file (deflated or stored, names in UTF-8) with a
// comment.
void write_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts, bool deflate,
               const std::string& comment = "");
void write_xlsx(const std::string& path, const workbook_spec& book, const xlsx_options& options = {});

struct xls_options {
  int biff = 8;            // 8: "Workbook" stream; 5: "Book" stream
  size_t max_record = 8224;  // record body limit: longer SST records go on in CONTINUE
  bool integers_as_rk = true;  // whole numbers as RK (runs of them as MULRK)
  bool chart_sheet = false;  // a chart sheet listed before the worksheets
};

// The workbook stream of an XLS file.
std::string xls_workbook_stream(const workbook_spec& book, const xls_options& options);
// The stream in a compound file.
std::string xls_compound_bytes(const std::string& stream, int biff);
void write_xls(const std::string& path, const workbook_spec& book, const xls_options& options = {});
// A bare worksheet stream of BIFF version 2, 3 or 4 (one sheet).
std::string biff_stream_bytes(const sheet_spec& sheet, int biff);

// One BIFF record.
std::string biff_record(uint16_t type, const std::string& body);

// The file's bytes.
void write_bytes(const std::string& path, const std::string& bytes);

}  // namespace delvo_test
