#pragma once
// The error log: "ErrorLog.txt" in the project folder, written only while
// the project's "Debug Mode" is on. The first entry after the library was
// loaded makes the file anew (an old log is emptied); later entries append.
// The file is UTF-8 text and is closed between entries, so it can be read
// while the library runs. An entry is usually a label without a line end
// followed by its subject with one.
#include "platform/framework/afx.h"

class CErrorLog {
 public:
  // Writes `text`, and "\n" after it when `newline` is not 0. Nothing when
  // the debug flag is off; "Error opening error log!" when the file cannot
  // be opened (the next entry tries again).
  void Write(const CString& text, int newline);
  // As after the library was loaded: the next entry makes the file anew.
  void Reset() { m_bCreated = false; }

 private:
  bool m_bCreated = false;
};

// The library's one error log.
CErrorLog& DelvoErrorLog();
