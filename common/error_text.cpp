// Per-thread error texts and the texts of our numbered messages.
#include "common/error_text.h"

#include <optional>

#include "platform/win32/error.h"
#include "platform/win32/resources.h"

namespace {

// Optional, so that a thread with nothing recorded (null) differs from one whose recorded text is
// empty.
thread_local std::optional<std::u16string> last_text;

}  // namespace

CString MessageFormat(unsigned number) {
  switch (number) {
    case MSG_TEXTFILE_READ:
      return u"Error %d reading \"%s\": %s";
    case MSG_TEXTFILE_WRITE:
      return u"Error %d writing \"%s\": %s";
    // The two open messages take the path before the code, the reverse of the read and write ones.
    // RecordError passes its arguments by position, so changing an order here means changing the
    // callers too.
    case MSG_TEXTFILE_OPEN_READ:
      return u"Cannot open \"%s\" for reading (error %d): %s";
    case MSG_TEXTFILE_OPEN_WRITE:
      return u"Cannot open \"%s\" for writing (error %d): %s";
    default:
      return CString(plat_load_string(nullptr, number));
  }
}

void RecordErrorText(const CString& text) {
  // Saved first because storing the text may allocate, which can change the system's code; a
  // caller can still ask for the cause afterwards.
  DWORD saved = GetLastError();
  last_text = std::u16string(text.view().substr(0, 8191));
  SetLastError(saved);
}

// The pointer leads into this thread's stored string, so it holds only until the thread records
// again or ends. Copy the text to keep it.
const char16_t* GetLastErrorText() { return last_text ? last_text->c_str() : nullptr; }

// Fixed English texts, so the answer does not vary with the system's language.
CString SystemErrorText(DWORD code) {
  switch (code) {
    case ERROR_SUCCESS:
      return u"The operation completed successfully.";
    case ERROR_FILE_NOT_FOUND:
      return u"The system cannot find the file specified.";
    case ERROR_PATH_NOT_FOUND:
      return u"The system cannot find the path specified.";
    case ERROR_ACCESS_DENIED:
      return u"Access is denied.";
    case ERROR_INVALID_HANDLE:
      return u"The handle is invalid.";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return u"Not enough memory resources are available to process this command.";
    case ERROR_WRITE_FAULT:
      return u"The system cannot write to the specified device.";
    case ERROR_READ_FAULT:
      return u"The system cannot read from the specified device.";
    case ERROR_SHARING_VIOLATION:
      return u"The process cannot access the file because it is being used by another process.";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return u"The file exists.";
    case ERROR_INVALID_PARAMETER:
      return u"The parameter is incorrect.";
    case ERROR_DISK_FULL:
      return u"There is not enough space on the disk.";
    case ERROR_INVALID_NAME:
      return u"The filename, directory name, or volume label syntax is incorrect.";
    default:
      return CString();
  }
}
