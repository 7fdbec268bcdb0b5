#pragma once
// Moving every user-visible text of a screen's controls into the project's
// string table ("stringtable.txt" in the project folder): each text is
// appended under a new number and the control keeps only that number, with
// its string-table flags set so that it shows the table's text.
//
// The table is never lost: one that cannot be read stops the export with
// a message (its numbers would otherwise be given again to other texts),
// an empty table never deletes the file, and the controls take their new
// numbers only once the table holding them is written.
#include <vector>

#include "platform/framework/afx.h"
#include "ui/controls/controls_array.h"

class CScreenDoc;

// The table as read and as it will be written: the entries read from the
// file as their lines, in file order, then the new ones.
class string_table_file {
 public:
  struct entry {
    CString key;   // before the "=", as read
    CString text;  // as shown (stored by common/string_table_text.h's rule)
    bool numbered = false;
    int number = 0;
  };

  // Reads `path` (any encoding the text-file layer recognises; no file is
  // an empty table): TRUE, else FALSE with the reason in `error`.
  BOOL Read(const CString& path, CString* error);
  // Writes "[strings]" and every entry, UTF-16LE with its byte-order mark,
  // the texts by the string table's rule: TRUE, else
  // FALSE with the reason in `error`.
  BOOL Write(const CString& path, CString* error) const;
  // One more than the greatest positive number, 1 when there is none; 0
  // when no number is left.
  int NextNumber() const;
  void Add(int number, const CString& text);
  const std::vector<entry>& Entries() const { return m_entries; }

 private:
  std::vector<entry> m_entries;
  bool m_bMarked = false;  // the file read was marked: it stays so
};

// The question, asked first.
extern const char16_t* const kStringTableExportQuestion;

// The export over `controls` with the table at `path` (asks first): 1
// exported, 0 refused, cancelled or failed (after its message).
int ExportControlTexts(CControlsArray& controls, const CString& path);
// The command of the screen view: the project's table, the document's
// controls; the document's modified flag is left as it was.
int ExportScreenTextToStringTable(CScreenDoc& doc);
