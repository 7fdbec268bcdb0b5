#pragma once
// The texts of the project's string table ("stringtable.txt"), as every
// reader and writer stores them: one rule, here.
//
// A file is written in its old form, each text as it is, unless a text
// holds a line break. Only then is the file marked, with a first line that
// every reader of its entries skips (it has no "="), and every text of it
// escaped: line feed "\n", carriage return "\r", backslash "\\". An unmarked
// file is read as written (an older "C:\new" stays a path); a marked file
// stays marked when it is written again.
#include <vector>

#include "platform/framework/afx.h"

// The mark, the file's first line.
extern const char16_t* const STRING_TABLE_MARK;
bool IsStringTableMark(const CString& line);
// Whether `text` needs the marked form (it holds a line break).
bool StringTableNeedsMark(const CString& text);

CString EscapeStringTableText(const CString& text);
CString UnescapeStringTableText(const CString& text);
// A text as the file stores it, and back.
inline CString StoredStringTableText(const CString& text, bool marked) {
  return marked ? EscapeStringTableText(text) : text;
}
inline CString ReadStringTableText(const CString& stored, bool marked) {
  return marked ? UnescapeStringTableText(stored) : stored;
}
// Whether the file's text (or its first line) starts with the mark.
bool StringTableTextMarked(const CString& file_text);
// Whether the file on disk at `path` is marked.
bool StringTableFileMarked(const CString& path);
