// sample-workbooks TABLE.tab FOLDER: writes the tab-separated table as
// FOLDER/<stem>.xlsx and FOLDER/<stem>.xls (one sheet "Data", numbers as
// numbers) with the test writers, and copies the table beside them, so a
// sample model finds the same numbers in all three.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/workbook_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sample-workbooks TABLE.tab FOLDER\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "sample-workbooks: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string text = whole.str();
  delvo_test::workbook_spec book;
  book.sheets.push_back({"Data", {}});
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> cells;
    size_t at = 0;
    for (;;) {
      size_t tab = line.find('\t', at);
      cells.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    book.sheets[0].rows.push_back(cells);
  }
  std::string table = argv[1];
  size_t slash = table.find_last_of('/');
  std::string name = slash == std::string::npos ? table : table.substr(slash + 1);
  std::string stem = name.substr(0, name.find_last_of('.'));
  std::string folder = std::string(argv[2]) + "/";
  delvo_test::write_xlsx(folder + stem + ".xlsx", book);
  delvo_test::write_xls(folder + stem + ".xls", book);
  delvo_test::write_bytes(folder + name, text);
  return 0;
}
