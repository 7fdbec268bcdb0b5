// Opening an XLSX package: its parts from the central directory, the shared
// strings, and the sheet directory. Each sheet of the workbook part is mapped
// to its part through its relationship, so writers that number other parts
// first (or list sheets in another order) read right.
#include <strings.h>

#include <cstring>

#include "engine/foundation/text_names.h"
#include "engine/foundation/vfile.h"
#include "engine/import/workbook_internal.h"
#include "engine/import/xlsx_parts.h"
#include "engine/import/xml_stream.h"
#include "platform/loader/lazy_library.h"

// Bound at the first XLSX workbook read (delvo_lazy_library): zlib inflates
// the parts, tinyxml2 parses the small ones.
extern "C" plat_lazy_library delvo_lazy_zlib;
extern "C" plat_lazy_library delvo_lazy_tinyxml2;

size_t workbook_strings_limit = size_t(64) << 20;

namespace {

bool starts_with_nocase(const std::string& text, const char* prefix) {
  return strncasecmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

// The part a relationship target names: relative to "xl/", or absolute.
std::string part_of_target(const std::string& target) {
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

int find_part(const workbook_record* book, const std::string& name) {
  for (size_t i = 0; i < book->zip_parts.size(); ++i)
    if (strcasecmp(book->zip_parts[i].name.c_str(), name.c_str()) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

bool read_xlsx_workbook(workbook_record* book) {
  // Without its libraries no XLSX part can be read: the workbook is not,
  // saying which library is missing.
  for (plat_lazy_library* library : {&delvo_lazy_zlib, &delvo_lazy_tinyxml2}) {
    std::string why;
    if (!plat_lazy_bind(*library, &why)) {
      report_workbook_error(book, plat_lazy_missing_text(*library, why).c_str(), 8);
      return false;
    }
  }
  const char* tag = "incomplete";
  std::vector<zip_entry> all;
  if (!zip_read_directory(book->handle, book->file_size, all, &tag)) {
    report_workbook_error(book, tag, 8);
    return false;
  }
  const zip_entry* workbook_part = nullptr;
  const zip_entry* strings_part = nullptr;
  const zip_entry* relations_part = nullptr;
  std::vector<int> sheet_parts;
  for (const zip_entry& e : all) {
    bool keep = false;
    if (strcasecmp(e.name.c_str(), "xl/workbook.xml") == 0) {
      keep = true;
    } else if (strcasecmp(e.name.c_str(), "xl/sharedStrings.xml") == 0) {
      keep = true;
    } else if (strcasecmp(e.name.c_str(), "xl/_rels/workbook.xml.rels") == 0) {
      keep = true;
    } else if (starts_with_nocase(e.name, "xl/worksheets/sheet") || starts_with_nocase(e.name, "xl/chartsheets/sheet")) {
      keep = true;
      sheet_parts.push_back(static_cast<int>(book->zip_parts.size()));
    }
    if (keep) book->zip_parts.push_back(e);
  }
  for (const zip_entry& e : book->zip_parts) {
    if (strcasecmp(e.name.c_str(), "xl/workbook.xml") == 0) workbook_part = &e;
    if (strcasecmp(e.name.c_str(), "xl/sharedStrings.xml") == 0) strings_part = &e;
    if (strcasecmp(e.name.c_str(), "xl/_rels/workbook.xml.rels") == 0) relations_part = &e;
  }
  if (!workbook_part || sheet_parts.empty()) {
    report_workbook_error(book, "incomplete", 8);
    return false;
  }

  std::string text;
  if (strings_part) {
    // Streamed under a memory bound: a small file may inflate to a huge
    // table (a workbook bomb), refused here with the reader's message.
    zip_inflate zip;
    bool read = zip_begin(&zip, book->handle, book->file_size, strings_part, &tag);
    if (read) {
      xml_stream x;
      x.zip = &zip;
      read = xlsx_stream_shared_strings(&x, workbook_strings_limit, book->shared_strings, &tag);
    }
    zip_end(&zip);
    if (!read) {
      report_workbook_error(book, tag, 8);
      return false;
    }
    book->has_shared_strings = true;
  }
  std::vector<xlsx_relationship> relations;
  if (relations_part) {
    if (!zip_read_part(book->handle, book->file_size, relations_part, text, &tag)) {
      report_workbook_error(book, tag, 8);
      return false;
    }
    if (xlsx_read_relationships(text.data(), text.size(), relations) == 0) {
      report_workbook_error(book, "relationships", 8);
      return false;
    }
  }
  if (!zip_read_part(book->handle, book->file_size, workbook_part, text, &tag)) {
    report_workbook_error(book, tag, 8);
    return false;
  }
  std::vector<xlsx_sheet_ref> sheets;
  if (xlsx_read_workbook(text.data(), text.size(), sheets, book) == 0) {
    report_workbook_error(book, "workbook directory", 8);
    return false;
  }
  for (size_t i = 0; i < sheets.size(); ++i) {
    sheet_entry s;
    s.name = sheets[i].name;
    s.index = static_cast<int32_t>(i);
    for (const xlsx_relationship& r : relations)
      if (r.id == sheets[i].relationship_id) {
        s.part = find_part(book, part_of_target(r.target));
        break;
      }
    // Without relationships, sheet parts stand in directory order.
    if (s.part < 0 && relations.empty() && i < sheet_parts.size()) s.part = sheet_parts[i];
    book->sheets.push_back(std::move(s));
  }
  return true;
}
