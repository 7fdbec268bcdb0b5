#pragma once
// The calling thread's last-error text: every recorded failure replaces it.
#include "platform/framework/afx_string.h"

// The messages of the text-file family; their arguments in order.
constexpr unsigned MSG_TEXTFILE_READ = 20001;   // system code, path, system text
constexpr unsigned MSG_TEXTFILE_WRITE = 20002;  // system code, path, system text
constexpr unsigned MSG_TEXTFILE_OPEN_READ = 20003;   // path, system code, system text
constexpr unsigned MSG_TEXTFILE_OPEN_WRITE = 20004;  // path, system code, system text

// The format of a message number: ours for 20001-20004, else the string of
// that number in the program's own string table (empty when none).
CString MessageFormat(unsigned number);

// Formats (at most 8191 characters) and keeps the text as the thread's last
// error. The system's last error code is the same afterwards.
void RecordErrorText(const CString& text);
template <class... A>
void RecordError(unsigned number, const A&... args) {
  CString text;
  try {
    text.Format(MessageFormat(number).GetString(), args...);
  } catch (const std::exception&) {
    text = MessageFormat(number);
  }
  RecordErrorText(text);
}
// Null until something was recorded on this thread.
const char16_t* GetLastErrorText();
// The system's text for a Win32 error code, without a line end; empty when
// there is none.
CString SystemErrorText(DWORD code);
