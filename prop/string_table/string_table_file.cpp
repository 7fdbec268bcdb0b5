#include "prop/string_table/string_table_file.h"

#include <cstdlib>
#include <string>

#include "common/grow_buffer.h"
#include "common/text_file.h"
#include "platform/win32/files.h"

CString EscapeStringTableText(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c == u'\\') {
      out += u"\\\\";
    } else if (c == u'\n') {
      out += u"\\n";
    } else if (c == u'\r') {
      out += u"\\r";
    } else {
      out += c;
    }
  }
  return out;
}

CString UnescapeStringTableText(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c == u'\\' && i + 1 < text.GetLength()) {
      const char16_t next = text[i + 1];
      if (next == u'n' || next == u'r' || next == u'\\') {
        out += next == u'n' ? u'\n' : next == u'r' ? u'\r' : u'\\';
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}

bool ReadStringTable(const CString& path, std::vector<string_table_entry>* entries) {
  entries->clear();
  if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return false;
  TextFile file;
  if (file.Open(path, TEXTFILE_READ, TEXTFILE_AUTO) != 0) return false;
  char16_t* line = nullptr;
  while (file.ReadLine(nullptr, &line) == 0) {
    CString text(line ? line : u"");
    if (text.CompareNoCase(u"[strings]") == 0) continue;
    const int equals = text.Find(u'=');
    if (equals <= 0) continue;
    string_table_entry e;
    e.id = text.Left(equals);
    e.id.Trim();
    // The text keeps its blanks: they are part of what the screen shows.
    e.text = UnescapeStringTableText(text.Mid(equals + 1));
    entries->push_back(e);
  }
  FreeGrowBuffer(line);
  file.Close();
  return true;
}

bool WriteStringTable(const CString& path, const std::vector<string_table_entry>& entries) {
  const CString temporary = path + u".new";
  {
    TextFile file;
    if (file.Open(temporary, TEXTFILE_CREATE, TEXTFILE_UTF8 | TEXTFILE_RAW_LINE_FEEDS) != 0) return false;
    bool ok = file.WriteText(nullptr, u"[strings]\r\n") >= 0;
    for (const string_table_entry& e : entries) {
      const CString line = e.id + u"=" + EscapeStringTableText(e.text) + u"\r\n";
      ok = ok && file.WriteText(nullptr, line.GetString()) >= 0;
    }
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
    if (end != id.c_str() && n > highest) highest = n;
  }
  return int(highest + 1);
}
