// XLSX packages for tests, zipped with minizip.
#include <minizip/zip.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <stdexcept>

#include "tests/support/workbook_writer.h"

namespace delvo_test {

namespace {

// The whole string has to parse, so "12" counts as a number but "12abc", " 12" and "+5" do not,
// since from_chars skips no blanks and takes no plus sign. A value outside the range of double,
// such as "1e999", also fails and ends up as a text cell.
bool is_number(const std::string& text) {
  if (text.empty()) return false;
  double value;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Turns a zero-based column into spreadsheet letters, which have no zero digit; the 1 taken off
// before each division accounts for that. Column 25 gives "Z". Column 27 starts with c = 28: 27 %
// 26 gives "B", then c becomes 1 and puts "A" in front, making "AB".
std::string column_letters(size_t column) {
  std::string letters;
  for (size_t c = column + 1; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters;
}

// Works for element text and for attribute values, because the attributes here are in double
// quotes, so an apostrophe can stay as it is. Other bytes pass unchanged, which keeps UTF-8
// sequences whole.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

}  // namespace

// Builds each part in memory as a pair of path and content. Worksheets must be generated before
// the shared string table, because writing their cells is what fills the strings list.
std::vector<std::pair<std::string, std::string>> xlsx_parts(const workbook_spec& book, const xlsx_options& options) {
  std::vector<std::string> strings;
  // Returns the position of s in the shared table, adding it on first use, so repeated texts share
  // one entry. Positions must not change afterwards, as cells already written refer to them.
  auto string_index = [&](const std::string& s) {
    for (size_t i = 0; i < strings.size(); ++i)
      if (strings[i] == s) return i;
    strings.push_back(s);
    return strings.size() - 1;
  };
  std::vector<std::pair<std::string, std::string>> parts;
  std::vector<std::string> sheet_xml;
  for (const sheet_spec& sheet : book.sheets) {
    size_t rows = sheet.rows.size(), columns = 0;
    // Rows may differ in length; the widest one sets the sheet's column count.
    for (const auto& r : sheet.rows) columns = std::max(columns, r.size());
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    // Three rows with at most two cells each give "A1:B3". A sheet without cells falls back to
    // "A1:A1", because both the column and the row need a valid lowest value.
    if (options.write_dimension)
      x += "<dimension ref=\"A1:" + column_letters(columns ? columns - 1 : 0) + std::to_string(rows ? rows : 1) + "\"/>";
    x += "<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews><sheetData>";
    for (size_t r = 0; r < rows; ++r) {
      x += "<row r=\"" + std::to_string(r + 1) + "\" spans=\"1:" + std::to_string(sheet.rows[r].size()) + "\">";
      for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
        const std::string& text = sheet.rows[r][c];
        // An empty string leaves a gap with no cell element. Later cells keep their place because
        // each carries its own reference.
        if (text.empty()) continue;
        std::string ref = column_letters(c) + std::to_string(r + 1);
        // Tested before the number and text cases, so the marker itself never reaches the file as
        // cell content; the result is a cell with a style and no value.
        if (text == STYLED_BLANK) {
          x += "<c r=\"" + ref + "\" s=\"1\"/>";
        } else if (is_number(text)) {
          // The original spelling is kept rather than the parsed double, so "1.50" stays "1.50".
          x += "<c r=\"" + ref + "\"><v>" + text + "</v></c>";
        } else if (options.inline_strings) {
          x += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + escaped(text) + "</t></is></c>";
        } else {
          x += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(string_index(text)) + "</v></c>";
        }
      }
      x += "</row>";
    }
    x += "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
         "footer=\"0.3\"/></worksheet>";
    sheet_xml.push_back(x);
  }

  // Relationship ids: sheets first (rId1...), or after the other parts.
  size_t n = book.sheets.size();
  // When sheets do not come first, rId1 and rId2 belong to styles and shared strings, so the first
  // sheet gets rId3. With two sheets first, they take rId1 and rId2, and the others get rId3 and
  // rId4.
  auto sheet_id = [&](size_t i) { return "rId" + std::to_string(options.sheets_first_in_rels ? i + 1 : i + 3); };
  std::string other1 = options.sheets_first_in_rels ? "rId" + std::to_string(n + 1) : "rId1";
  std::string other2 = options.sheets_first_in_rels ? "rId" + std::to_string(n + 2) : "rId2";

  std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
  for (size_t i = 0; i < n; ++i)
    workbook += "<sheet name=\"" + escaped(book.sheets[i].name) + "\" sheetId=\"" + std::to_string(i + 1) +
                "\" r:id=\"" + sheet_id(i) + "\"/>";
  workbook += "</sheets>";
  // The element is left out altogether when the book defines no names.
  if (!book.names.empty()) {
    workbook += "<definedNames>";
    for (const auto& [name, ref] : book.names)
      workbook += "<definedName name=\"" + escaped(name) + "\">" + escaped(ref) + "</definedName>";
    workbook += "</definedNames>";
  }
  workbook += "</workbook>";

  std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  std::string rel_type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  if (!options.sheets_first_in_rels) {
    rels += "<Relationship Id=\"" + other1 + "\" Type=\"" + rel_type + "styles\" Target=\"styles.xml\"/>";
    rels += "<Relationship Id=\"" + other2 + "\" Type=\"" + rel_type + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  }
  // Sheets listed in reverse, so that order in the file never stands in for the ids.
  for (size_t i = n; i-- > 0;)
    rels += "<Relationship Id=\"" + sheet_id(i) + "\" Type=\"" + rel_type + "worksheet\" Target=\"worksheets/sheet" +
            std::to_string(i + 1) + ".xml\"/>";
  if (options.sheets_first_in_rels) {
    rels += "<Relationship Id=\"" + other1 + "\" Type=\"" + rel_type + "styles\" Target=\"styles.xml\"/>";
    rels += "<Relationship Id=\"" + other2 + "\" Type=\"" + rel_type + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  }
  rels += "</Relationships>";

  std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
                    std::to_string(strings.size()) + "\" uniqueCount=\"" + std::to_string(strings.size()) + "\">";
  for (const std::string& s : strings) {
    // Splits the text into a bold run and a plain run: "Total" has half = 2 and becomes "To" and
    // "tal", which a reader must join again. The phonetic "x" is not part of the value. One-byte
    // strings stay plain, since their first run would be empty.
    if (options.rich_shared_strings && s.size() > 1) {
      size_t half = s.size() / 2;
      sst += "<si><r><rPr><b/></rPr><t>" + escaped(s.substr(0, half)) + "</t></r><r><t>" + escaped(s.substr(half)) +
             "</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>";
    } else {
      sst += "<si><t>" + escaped(s) + "</t></si>";
    }
  }
  sst += "</sst>";

  parts.emplace_back("[Content_Types].xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
  parts.emplace_back("_rels/.rels",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                     "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
                     "Type=\"" + rel_type + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
  parts.emplace_back("xl/workbook.xml", workbook);
  parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
  parts.emplace_back("xl/styles.xml", "<?xml version=\"1.0\"?><styleSheet/>");
  // With inline strings no cell calls string_index, so the table would have no entries and its
  // part is omitted.
  if (!options.inline_strings) parts.emplace_back("xl/sharedStrings.xml", sst);
  // The number in the path must match the relationship target and the sheet's position in the
  // book.
  for (size_t i = 0; i < n; ++i) parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheet_xml[i]);
  return parts;
}

// Entries are stored in the order given, and the contents are not inspected, so any list of parts
// can be packed. Failure to create, write or close the archive throws.
void write_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& parts, bool deflate,
               const std::string& comment) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) throw std::runtime_error("cannot create " + path);
  for (const auto& [name, bytes] : parts) {
    // Zeroed details keep the current time out of the entry. Below, negative window bits select
    // raw deflate, the form zip entries use, and method 0 stores the bytes uncompressed.
    zip_fileinfo info{};
    // Names are marked UTF-8 (general purpose bit 11).
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, deflate ? Z_DEFLATED : 0,
                                deflate ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, 0, 1 << 11, 0) != ZIP_OK ||
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK)
      throw std::runtime_error("cannot write " + name);
  }
  // Closing writes the central directory, without which the archive cannot be read normally. An
  // empty comment is passed as null.
  if (zipClose(zip, comment.empty() ? nullptr : comment.c_str()) != ZIP_OK) throw std::runtime_error("cannot close " + path);
}

void write_xlsx(const std::string& path, const workbook_spec& book, const xlsx_options& options) {
  write_zip(path, xlsx_parts(book, options), options.deflate, options.zip_comment);
}

// Binary mode prevents newline translation, and existing content is replaced. After a failed open
// the write does nothing and the stream stays failed, so the check at the end covers both steps.
void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace delvo_test
