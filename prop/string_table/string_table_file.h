#pragma once
// The project's string table, "stringtable.txt": a "[strings]" line, then
// one "ID=text" line per entry. A text keeps its blanks, and its line
// breaks and backslashes are written escaped ("\n", "\r", "\\") so that
// every entry stays on one line.
#include <vector>

#include "platform/framework/afx.h"

struct string_table_entry {
  CString id;
  CString text;
};

// The entries of the file at `path` in file order; false when it cannot
// be read (missing or unreadable).
bool ReadStringTable(const CString& path, std::vector<string_table_entry>* entries);
// Writes the entries (UTF-8 with its mark, CR LF line ends) to a temporary
// name and renames it over the file; false when it cannot be written.
bool WriteStringTable(const CString& path, const std::vector<string_table_entry>& entries);
CString EscapeStringTableText(const CString& text);
CString UnescapeStringTableText(const CString& text);
// The ID a new entry gets: one above the highest numeric ID (1 when none).
int NextStringTableId(const std::vector<string_table_entry>& entries);
