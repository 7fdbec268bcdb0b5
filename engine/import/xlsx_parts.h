#pragma once
// The small parts of an XLSX package, parsed whole with tinyxml2: the
// workbook's relationships and the workbook part itself; and its shared
// strings, read as a stream. Element and attribute names compare without regard to case (and
// without a namespace prefix), as writers differ.
#include <cstdint>
#include <string>
#include <vector>

struct workbook_record;
struct xml_stream;

struct xlsx_relationship {
  std::string id;
  std::string target;
  std::string type;
};

// The sheets of the workbook part, in order, with the relationship id that
// names each one's part.
struct xlsx_sheet_ref {
  std::string name;
  std::string relationship_id;
};

// Each returns the number of records read; 0 when the root element is not
// the part's own (or the text is not XML).
int xlsx_read_relationships(const char* text, size_t length, std::vector<xlsx_relationship>& out);
// The shared strings from the part's stream: a string's text is the text of
// all its runs joined (phonetic runs left out). False, with the error tag,
// for a part that is not a string table or ends inside it, and for a table
// whose strings would take more than `memory_bound` bytes (texts and their
// records; `out` is then emptied).
bool xlsx_stream_shared_strings(xml_stream* x, size_t memory_bound, std::vector<std::string>& out, const char** tag);
// Sheets and defined names (into the workbook's names).
int xlsx_read_workbook(const char* text, size_t length, std::vector<xlsx_sheet_ref>& sheets, workbook_record* book);
// "Sheet!$B$3:$D$10" (quotes around the sheet name allowed, "$" optional):
// 0-based first and last cells and the sheet name. 0 when it is no reference.
int xlsx_parse_reference(const char* text, int32_t* first_column, int32_t* first_row, int32_t* last_column,
                         int32_t* last_row, std::string* sheet_name);
// The 0-based column of the capital letters at the start of `text` (A = 0,
// AB = 27); the letters used go to *used. -1 without letters or past the
// column limit.
int32_t xlsx_column_number(const char* text, int* used);
