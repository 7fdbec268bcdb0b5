#pragma once
// The project's string table, "stringtable.txt": a "[strings]" line, then
// one "ID=text" line per entry. A text keeps its blanks; how its line breaks
// are stored is the one rule of common/string_table_text.h.
#include <vector>

#include "platform/framework/afx.h"

struct string_table_entry {
  CString id;
  CString text;
};

// The entries of the file at `path` in file order, and whether the file is
// marked; false when it cannot be read (missing or unreadable).
bool ReadStringTable(const CString& path, std::vector<string_table_entry>* entries, bool* marked = nullptr);
// Writes the entries (UTF-8 with its mark, CR LF line ends) to a temporary
// name and renames it over the file; false when it cannot be written. The
// file is marked when `marked` (it was) or a text holds a line break.
bool WriteStringTable(const CString& path, const std::vector<string_table_entry>& entries, bool marked);
// The ID a new entry gets: one above the highest numeric ID (1 when none).
int NextStringTableId(const std::vector<string_table_entry>& entries);
