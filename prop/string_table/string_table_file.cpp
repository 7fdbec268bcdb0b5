/*
 * Converts the string table between its text file and a list of entries, and picks the number for
 * a new entry. Reading detects whether the file is marked as escaped, and the caller hands that
 * flag back when writing so that the form is kept. Writing goes through a temporary file, so a
 * failed write leaves the old table in place.
 */
#include "prop/string_table/string_table_file.h"

#include <cstdlib>
#include <string>

#include "common/grow_buffer.h"
#include "common/string_table_text.h"
#include "common/text_file.h"
#include "platform/win32/files.h"

bool ReadStringTable(const CString& path, std::vector<string_table_entry>* entries, bool* marked) {
  entries->clear();
  if (marked) *marked = false;
  if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return false;
  TextFile file;
  if (file.Open(path, TEXTFILE_READ, TEXTFILE_AUTO) != 0) return false;
  char16_t* line = nullptr;
  bool escaped = false, first = true;
  // ReadLine is given the same buffer each time, so it is freed once, after the loop.
  while (file.ReadLine(nullptr, &line) == 0) {
    CString text(line ? line : u"");
    // The mark counts on the first line only and governs how every later text is decoded.
    if (first && StringTableTextMarked(text)) escaped = true;
    first = false;
    if (text.CompareNoCase(u"[strings]") == 0) continue;
    const int equals = text.Find(u'=');
    // Skips lines without "=" (-1) and lines with nothing before it (0). The first "=" splits, so
    // "12 = a=b" gives ID "12" and text " a=b".
    if (equals <= 0) continue;
    string_table_entry e;
    e.id = text.Left(equals);
    e.id.Trim();
    // The text keeps its blanks: they are part of what the screen shows.
    e.text = ReadStringTableText(text.Mid(equals + 1), escaped);
    entries->push_back(e);
  }
  FreeGrowBuffer(line);
  file.Close();
  if (marked) *marked = escaped;
  return true;
}

bool WriteStringTable(const CString& path, const std::vector<string_table_entry>& entries, bool marked) {
  // One text that needs the mark switches the whole file to the marked form.
  for (const string_table_entry& e : entries) marked = marked || StringTableNeedsMark(e.text);
  const CString temporary = path + u".new";
  {
    TextFile file;
    if (file.Open(temporary, TEXTFILE_CREATE, TEXTFILE_UTF8 | TEXTFILE_RAW_LINE_FEEDS) != 0) return false;
    bool ok = true;
    if (marked) ok = file.WriteText(nullptr, (CString(STRING_TABLE_MARK) + u"\r\n").GetString()) >= 0;
    ok = ok && file.WriteText(nullptr, u"[strings]\r\n") >= 0;
    for (const string_table_entry& e : entries) {
      const CString line = e.id + u"=" + StoredStringTableText(e.text, marked) + u"\r\n";
      ok = ok && file.WriteText(nullptr, line.GetString()) >= 0;
    }
    // Close comes first so that it runs even after a failed write, and its own failure counts too.
    ok = file.Close() >= 0 && ok;
    if (!ok) {
      ::DeleteFileW(temporary);
      return false;
    }
  }
  return ::MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING) != 0;
}

int NextStringTableId(const std::vector<string_table_entry>& entries) {
  long highest = 0;
  for (const string_table_entry& e : entries) {
    const std::string id = e.id.ToUtf8();
    char* end = nullptr;
    const long n = std::strtol(id.c_str(), &end, 10);
    // An ID without leading digits is ignored, while "12a" counts as 12. Starting from 0 makes the
    // first ID 1.
    if (end != id.c_str() && n > highest) highest = n;
  }
  return int(highest + 1);
}
