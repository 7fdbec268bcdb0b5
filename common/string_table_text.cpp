// The string table's stored texts (see string_table_text.h).
#include "common/string_table_text.h"

#include <iterator>

#include "common/grow_buffer.h"
#include "common/text_file.h"
#include "platform/win32/files.h"

// Must go on starting with mark_start, or files written with it would no longer be recognised; the
// wording after that prefix is not compared.
const char16_t* const STRING_TABLE_MARK = u"; texts escaped: \\n line feed, \\r return, \\\\ backslash";

namespace {
constexpr char16_t mark_start[] = u"; texts escaped";
}  // namespace

bool IsStringTableMark(const CString& line) {
  CString l = line;
  // Trimming also drops the carriage return left when a text is cut at its line feed.
  l.Trim();
  return l.Left(int(std::size(mark_start)) - 1) == mark_start;
}

// A backslash alone needs no mark, since an unmarked file stores it as it is.
bool StringTableNeedsMark(const CString& text) { return text.Find(u'\n') >= 0 || text.Find(u'\r') >= 0; }

CString EscapeStringTableText(const CString& text) {
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char16_t c = text[i];
    if (c == u'\\') out += u"\\\\";
    else if (c == u'\n') out += u"\\n";
    else if (c == u'\r') out += u"\\r";
    else out += c;
  }
  return out;
}

// Scans left to right and consumes each escape whole, so a doubled backslash followed by "n" gives
// a backslash and an "n", not a line feed. A backslash before another character, or at the very
// end, is kept.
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

bool StringTableTextMarked(const CString& file_text) {
  int end = file_text.Find(u'\n');
  if (end < 0) end = file_text.GetLength();
  CString first = file_text.Left(end);
  // A byte-order mark read as a character is no part of the line.
  if (!first.IsEmpty() && first[0] == u'\uFEFF') first = first.Mid(1);
  return IsStringTableMark(first);
}

bool StringTableFileMarked(const CString& path) {
  // A file that does not exist counts as unmarked, as does one that cannot be opened.
  if (::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) return false;
  TextFile file;
  if (file.Open(path, TEXTFILE_READ, TEXTFILE_AUTO) != 0) return false;
  char16_t* line = nullptr;
  const bool marked = file.ReadLine(nullptr, &line) == 0 && line && StringTableTextMarked(CString(line));
  FreeGrowBuffer(line);
  file.Close();
  return marked;
}
