#pragma once
// The framework's exceptions. They derive from std::exception and are thrown
// and caught by value (catch (const CArchiveException& e)); Delete() exists
// so that code written for heap-allocated exceptions still reads naturally,
// and does nothing.
#include <exception>
#include <string>

#include "platform/framework/afx_string.h"

class CException : public std::exception {
 public:
  ~CException() override = default;
  // Our own text for the failure, UTF-8.
  const char* what() const noexcept override;
  // The text in `buffer` (cut to fit, always terminated); FALSE when there is
  // no text. `help_context` (may be null) gets 0.
  virtual BOOL GetErrorMessage(char16_t* buffer, UINT max_chars, UINT* help_context = nullptr) const;
  virtual CString GetMessageText() const;
  void Delete() const {}

 private:
  mutable std::string m_what;
};

// Raised where the framework runs out of memory.
class CMemoryException : public CException {
 public:
  CString GetMessageText() const override;
};

// A resource (string, dialog, menu, bitmap) that cannot be found or made.
class CResourceException : public CException {
 public:
  CString GetMessageText() const override;
};

// The user has been told what is wrong (a data-exchange prompt): whoever
// catches it shows nothing more.
class CUserException : public CException {
 public:
  CString GetMessageText() const override;
};

// An argument out of range: an index past a collection's end, a bad format.
class CInvalidArgException : public CException {
 public:
  CInvalidArgException() = default;
  explicit CInvalidArgException(const CString& detail) : m_detail(detail) {}
  CString GetMessageText() const override;
  CString m_detail;
};

class CNotSupportedException : public CException {
 public:
  CString GetMessageText() const override;
};

class CArchiveException : public CException {
 public:
  enum {
    none = 0,
    genericException = 1,
    readOnly = 2,
    endOfFile = 3,
    writeOnly = 4,
    badIndex = 5,
    badClass = 6,
    badSchema = 7,
    bufferFull = 8,
  };
  explicit CArchiveException(int cause = none, const CString& file_name = CString())
      : m_cause(cause), m_strFileName(file_name) {}
  CString GetMessageText() const override;

  int m_cause;
  CString m_strFileName;
};

class CFileException : public CException {
 public:
  enum {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };
  explicit CFileException(int cause = none, LONG os_error = -1, const CString& file_name = CString())
      : m_cause(cause), m_lOsError(os_error), m_strFileName(file_name) {}
  CString GetMessageText() const override;

  // The cause for an errno value.
  static int OsErrorToException(int error);
  // Throws the CFileException for an errno value.
  [[noreturn]] static void ThrowOsError(int error, const CString& file_name = CString());

  int m_cause;
  LONG m_lOsError;  // the errno value, -1 when none
  CString m_strFileName;
};

[[noreturn]] void AfxThrowMemoryException();
[[noreturn]] void AfxThrowResourceException();
[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowNotSupportedException();
[[noreturn]] void AfxThrowArchiveException(int cause, const CString& file_name = CString());
[[noreturn]] void AfxThrowFileException(int cause, LONG os_error = -1, const CString& file_name = CString());
