// Relationships, shared strings and the workbook part of an XLSX package.
// The shared strings are read as a stream: their part may inflate to far
// more than the file's size.
#include "engine/import/xlsx_parts.h"

#include <strings.h>
#include <tinyxml2.h>

#include <cstring>

#include "engine/import/workbook_internal.h"
#include "engine/import/xml_stream.h"

namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// The name without a namespace prefix.
const char* local_name(const char* name) {
  // Returns a pointer into `name` itself, so it lasts only as long as that string. The last colon
  // counts: "x:sheets" gives "sheets".
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

bool named(const XMLElement* e, const char* name) { return strcasecmp(local_name(e->Name()), name) == 0; }

// The first match in document order wins, and "r:id" is found by asking for "id". The value
// belongs to the document, so callers copy it before the document goes.
const char* attribute(const XMLElement* e, const char* name) {
  for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
    if (strcasecmp(local_name(a->Name()), name) == 0) return a->Value();
  return nullptr;
}

// The root element when it has the expected name.
const XMLElement* root_named(XMLDocument& doc, const char* text, size_t length, const char* name) {
  // The returned element is owned by `doc`, which is why the caller supplies the document and
  // keeps it alive while walking the tree.
  if (doc.Parse(text, length) != tinyxml2::XML_SUCCESS) return nullptr;
  const XMLElement* root = doc.RootElement();
  return root && named(root, name) ? root : nullptr;
}

}  // namespace

int xlsx_read_relationships(const char* text, size_t length, std::vector<xlsx_relationship>& out) {
  out.clear();
  XMLDocument doc;
  const XMLElement* root = root_named(doc, text, length, "Relationships");
  if (!root) return 0;
  // Children are taken whatever their name, and a missing attribute becomes an empty string, so
  // the count returned is the number of child elements.
  for (const XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
    xlsx_relationship r;
    const char* id = attribute(e, "Id");
    const char* target = attribute(e, "Target");
    const char* type = attribute(e, "Type");
    r.id = id ? id : "";
    r.target = target ? target : "";
    r.type = type ? type : "";
    out.push_back(std::move(r));
  }
  return static_cast<int>(out.size());
}

bool xlsx_stream_shared_strings(xml_stream* x, size_t memory_bound, std::vector<std::string>& out,
                                const char** tag) {
  out.clear();
  *tag = "sst";
  int kind = xml_read_tag(x);
  if ((kind != XML_START && kind != XML_EMPTY) || strcasecmp(x->name.c_str(), "sst") != 0) return false;
  // A self-closed root is a valid table without strings; no end tag would follow it.
  if (kind == XML_EMPTY) return true;
  size_t memory = 0;
  for (;;) {
    kind = xml_read_tag(x);
    // A negative kind before the table's end tag fails the read. Unlike the memory refusal below,
    // this leaves the strings read so far in `out`.
    if (kind < 0) return false;
    if (kind == XML_END) return true;  // the table's own end: inner ends are read with their strings
    std::string text;
    // A self-closed item has no text to read but is still stored as an empty string: cells refer
    // to strings by position, so skipping one would shift all later indices.
    if (kind == XML_START && !xml_read_text(x, &text, true)) return false;
    // Each string costs its text and its record: a table of many empty
    // strings is as much of a bomb as one of long ones.
    memory += text.size() + sizeof(std::string);
    // Tested before the string is stored. With a 32-byte std::string, a bound of 64 MiB admits
    // 2,097,152 empty strings and refuses the next.
    if (memory > memory_bound) {
      out.clear();
      out.shrink_to_fit();
      *tag = "strings beyond the memory bound";
      return false;
    }
    out.push_back(std::move(text));
  }
}

// `sheets` is replaced while names are appended to `book`. Only sheets are counted, so a part that
// has defined names but no sheets still returns 0.
int xlsx_read_workbook(const char* text, size_t length, std::vector<xlsx_sheet_ref>& sheets, workbook_record* book) {
  sheets.clear();
  XMLDocument doc;
  const XMLElement* root = root_named(doc, text, length, "Workbook");
  if (!root) return 0;
  for (const XMLElement* part = root->FirstChildElement(); part; part = part->NextSiblingElement()) {
    if (named(part, "sheets")) {
      for (const XMLElement* e = part->FirstChildElement(); e; e = e->NextSiblingElement()) {
        xlsx_sheet_ref s;
        const char* name = attribute(e, "Name");
        // Matches the prefixed "r:id"; "sheetId" is a different local name and is not taken for
        // it.
        const char* id = attribute(e, "id");
        s.name = name ? name : "";
        s.relationship_id = id ? id : "";
        sheets.push_back(std::move(s));
      }
    } else if (named(part, "definedNames")) {
      for (const XMLElement* e = part->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = attribute(e, "name");
        const char* reference = e->GetText();
        defined_name d;
        // A name whose text does not start as a cell or area, such as a constant, is skipped
        // without failing the workbook.
        if (!name || !reference ||
            !xlsx_parse_reference(reference, &d.first_column, &d.first_row, &d.last_column, &d.last_row, &d.sheet_name))
          continue;
        d.name = name;
        book->names.push_back(std::move(d));
      }
    }
  }
  return static_cast<int>(sheets.size());
}

// Bijective base 26: for "AB", A gives 1, then 1 * 26 + 2 = 28, and the result is 27. Past the
// column limit *used is left unwritten.
int32_t xlsx_column_number(const char* text, int* used) {
  int32_t column = 0;
  int n = 0;
  while (text[n] >= 'A' && text[n] <= 'Z') {
    column = column * 26 + (text[n] - 'A' + 1);
    ++n;
    // Tested at each letter, so a long run of capitals stops here before `column` can overflow.
    if (column > SHEET_COLUMN_LIMIT) return -1;
  }
  *used = n;
  return n == 0 ? -1 : column - 1;
}

namespace {

// "$B$3" at p: column and row (0-based); the characters used, or 0.
int parse_cell(const char* p, int32_t* column, int32_t* row) {
  const char* start = p;
  if (*p == '$') ++p;
  int used = 0;
  *column = xlsx_column_number(p, &used);
  // Covers both a missing column and one past the limit; `used` has no meaning in the second case.
  if (*column < 0) return 0;
  p += used;
  if (*p == '$') ++p;
  int64_t r = 0;
  const char* digits = p;
  while (*p >= '0' && *p <= '9' && r <= SHEET_ROW_LIMIT) r = r * 10 + (*p++ - '0');
  // The digit loop stops once r passes the limit, so r cannot overflow and is refused here. Row 0
  // is refused too, as rows are written from 1.
  if (p == digits || r < 1 || r > SHEET_ROW_LIMIT) return 0;
  *row = static_cast<int32_t>(r - 1);
  return static_cast<int>(p - start);
}

}  // namespace

// "Data!$B$3:$D$10" gives sheet "Data", columns 1 to 3 and rows 2 to 9. On a 0 return some outputs
// may already be written, so callers must ignore them.
int xlsx_parse_reference(const char* text, int32_t* first_column, int32_t* first_row, int32_t* last_column,
                         int32_t* last_row, std::string* sheet_name) {
  while (*text == ' ') ++text;
  // Splitting at the last '!' lets a quoted sheet name contain one. Without any '!' the sheet name
  // stays empty and the whole text is read as cells.
  const char* bang = std::strrchr(text, '!');
  sheet_name->clear();
  const char* cells = text;
  if (bang) {
    std::string name(text, static_cast<size_t>(bang - text));
    if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') && name.back() == name.front()) {
      char quote = name.front();
      std::string inner;
      // Walks only the characters between the outer quotes: 'It''s' becomes It's, the second of
      // the doubled quotes being stepped over.
      for (size_t i = 1; i + 1 < name.size(); ++i) {
        inner += name[i];
        if (name[i] == quote && name[i + 1] == quote) ++i;  // a doubled quote stands for one
      }
      name = inner;
    }
    *sheet_name = name;
    cells = bang + 1;
  }
  int used = parse_cell(cells, first_column, first_row);
  if (used == 0) return 0;
  cells += used;
  if (*cells == ':') {
    used = parse_cell(cells + 1, last_column, last_row);
    if (used == 0) return 0;
  } else {
    *last_column = *first_column;
    *last_row = *first_row;
  }
  return 1;
}
