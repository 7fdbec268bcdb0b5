// The framework's exceptions and their texts.
#include "platform/framework/afx_exceptions.h"

#include <algorithm>
#include <cerrno>

// Turns framework failures into user-readable text and errno values into causes. Each exception
// class supplies its text through GetMessageText, from which what() and GetErrorMessage both draw,
// so a new class overrides only that. Errno failures go through OsErrorToException, and the
// throwing helpers throw by value. what() keeps the UTF-8 text in m_what, so its pointer holds
// until the next what() call on the same object or the object's end; since it is noexcept, a
// failure while building the text yields a fixed literal instead.
const char* CException::what() const noexcept {
  try {
    m_what = GetMessageText().ToUtf8();
  } catch (...) {
    return "framework exception";
  }
  return m_what.c_str();
}

// max_chars counts the terminator: with 5, "Out of memory." is cut to "Out " and a zero, and the
// result is still TRUE. FALSE means there was no room at all or the text is empty; in the second
// case the buffer holds an empty string.
BOOL CException::GetErrorMessage(char16_t* buffer, UINT max_chars, UINT* help_context) const {
  if (help_context) *help_context = 0;
  CString text = GetMessageText();
  if (!buffer || max_chars == 0) return FALSE;
  // Relies on the zero test above: max_chars is unsigned, so 0 - 1 would wrap to a huge count.
  const UINT n = std::min<UINT>(max_chars - 1, static_cast<UINT>(text.GetLength()));
  std::copy_n(text.GetString(), n, buffer);
  buffer[n] = 0;
  return text.IsEmpty() ? FALSE : TRUE;
}

CString CException::GetMessageText() const { return u"An unknown error occurred."; }

CString CMemoryException::GetMessageText() const { return u"Out of memory."; }

CString CResourceException::GetMessageText() const { return u"A required resource was unavailable."; }
// The empty text makes GetErrorMessage return FALSE, so a handler that shows text only on TRUE
// stays silent.
CString CUserException::GetMessageText() const { return CString(); }

CString CInvalidArgException::GetMessageText() const {
  CString text = u"An invalid argument was encountered.";
  if (!m_detail.IsEmpty()) text += u" " + m_detail;
  return text;
}

CString CNotSupportedException::GetMessageText() const { return u"The request is not supported."; }

namespace {

// The file's name as the user reads it: a path put together from a native
// folder and the product's own "\\" separators is shown in one form.
CString with_file(const char16_t* text, const CString& file) {
  CString out = text;
  if (file.IsEmpty()) return out;
  CString shown = file;
  // Separators change only when a slash is already present: "/home/a\b.txt" is shown as
  // "/home/a/b.txt", while "C:\a\b.txt" stays as it is.
  if (shown.Find(u'/') >= 0) shown.Replace(u'\\', u'/');
  out += u" (" + shown + u")";
  return out;
}

}  // namespace

CString CArchiveException::GetMessageText() const {
  switch (m_cause) {
    case none: return with_file(u"No error occurred.", m_strFileName);
    case readOnly: return with_file(u"Tried to write to an archive opened for loading.", m_strFileName);
    case endOfFile: return with_file(u"Unexpected end of file while reading an archive.", m_strFileName);
    case writeOnly: return with_file(u"Tried to read from an archive opened for storing.", m_strFileName);
    case badIndex: return with_file(u"The archive has an invalid format.", m_strFileName);
    case badClass: return with_file(u"The archive holds an unknown or unexpected class.", m_strFileName);
    case badSchema: return with_file(u"The archive holds an object of an unsupported version.", m_strFileName);
    case bufferFull: return with_file(u"The archive's buffer is full.", m_strFileName);
    // m_cause is a plain int, so this also serves genericException and values outside the enum.
    default: return with_file(u"An unexpected error occurred while reading or writing an archive.", m_strFileName);
  }
}

CString CFileException::GetMessageText() const {
  switch (m_cause) {
    case none: return with_file(u"No error occurred.", m_strFileName);
    case fileNotFound: return with_file(u"The file was not found.", m_strFileName);
    case badPath: return with_file(u"The path is invalid.", m_strFileName);
    case tooManyOpenFiles: return with_file(u"Too many files are open.", m_strFileName);
    case accessDenied: return with_file(u"Access to the file was denied.", m_strFileName);
    case invalidFile: return with_file(u"An invalid file handle was used.", m_strFileName);
    case removeCurrentDir: return with_file(u"The current folder cannot be removed.", m_strFileName);
    case directoryFull: return with_file(u"The folder is full.", m_strFileName);
    case badSeek: return with_file(u"The file position could not be set.", m_strFileName);
    case hardIO: return with_file(u"A hardware error occurred.", m_strFileName);
    case sharingViolation: return with_file(u"The file is in use.", m_strFileName);
    case lockViolation: return with_file(u"The file is locked.", m_strFileName);
    case diskFull: return with_file(u"The disk is full.", m_strFileName);
    case endOfFile: return with_file(u"The end of the file was reached.", m_strFileName);
    default: return with_file(u"An unexpected file error occurred.", m_strFileName);
  }
}

// Several errno values share one cause, so the mapping cannot be reversed; ThrowOsError keeps the
// original number in m_lOsError. EISDIR and EACCES, for example, both give accessDenied and differ
// only there.
int CFileException::OsErrorToException(int error) {
  switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case ELOOP: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    // CFile::Rename raises EEXIST for an occupied target, which therefore reads as access denied.
    case EEXIST: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY:
    case ETXTBSY: return sharingViolation;
    case ESPIPE:
    // ESPIPE is a seek on a pipe or FIFO, EOVERFLOW an offset or size too large for its type.
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
  }
}

// Throws whatever the value, even 0 (cause none), so callers must establish the failure first.
void CFileException::ThrowOsError(int error, const CString& file_name) {
  throw CFileException(OsErrorToException(error), error, file_name);
}

void AfxThrowMemoryException() { throw CMemoryException(); }
void AfxThrowResourceException() { throw CResourceException(); }
void AfxThrowUserException() { throw CUserException(); }
void AfxThrowInvalidArgException() { throw CInvalidArgException(); }
void AfxThrowNotSupportedException() { throw CNotSupportedException(); }
void AfxThrowArchiveException(int cause, const CString& file_name) { throw CArchiveException(cause, file_name); }
// Takes the cause as given and does not derive it from os_error, so the two need not correspond.
void AfxThrowFileException(int cause, LONG os_error, const CString& file_name) {
  throw CFileException(cause, os_error, file_name);
}
