#pragma once
// CFile and its kinds: a file on disk by the layer's path rules ("\" or "/",
// drive letters, names found without regard to case), a block of memory
// (CMemFile), a text file read and written by lines (CStdioFile); and
// CFileFind, a folder search. Failures throw CFileException with the errno
// value, except Open, which answers FALSE and fills the exception given.
#include <cstdint>
#include <string>

#include "platform/framework/afx_exceptions.h"
#include "platform/framework/afx_object.h"
#include "platform/framework/afx_string.h"
#include "platform/framework/afx_time.h"
#include "platform/win32/files.h"

struct CFileStatus {
  CTime m_ctime;  // the last status change (Linux keeps no creation time)
  CTime m_mtime;
  CTime m_atime;
  ULONGLONG m_size = 0;
  BYTE m_attribute = 0;  // CFile::Attribute bits
  char16_t m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
  DECLARE_DYNAMIC(CFile)

 public:
  enum OpenFlags : UINT {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000,
  };
  enum Attribute : BYTE {
    normal = 0x00,
    readOnly = 0x01,
    hidden = 0x02,
    system = 0x04,
    volume = 0x08,
    directory = 0x10,
    archive = 0x20,
  };
  enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };
  static constexpr int hFileNull = -1;

  CFile() = default;
  // Opens or throws CFileException.
  CFile(const char16_t* file_name, UINT open_flags);
  ~CFile() override;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // modeCreate makes the file (emptying one that exists unless
  // modeNoTruncate is given); without it the file must exist. Share flags
  // are accepted and not enforced.
  virtual BOOL Open(const char16_t* file_name, UINT open_flags, CFileException* error = nullptr);
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  void SeekToBegin() { Seek(0, begin); }
  ULONGLONG SeekToEnd() { return Seek(0, end); }
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG length);
  // Writes go straight to the system, so there is nothing to push.
  virtual void Flush();
  virtual void Close();
  // Closes without throwing.
  virtual void Abort();
  bool IsOpen() const { return m_hFile != hFileNull; }

  CString GetFileName() const;
  CString GetFileTitle() const;
  CString GetFilePath() const { return m_strFileName; }
  void SetFilePath(const char16_t* path) { m_strFileName = path; }

  BOOL GetStatus(CFileStatus& status) const;
  static BOOL GetStatus(const char16_t* file_name, CFileStatus& status);
  static void Rename(const char16_t* old_name, const char16_t* new_name);
  static void Remove(const char16_t* file_name);

  int m_hFile = hFileNull;

 protected:
  [[noreturn]] void ThrowErrno(int error) const;
  CString m_strFileName;
  UINT m_nOpenFlags = 0;
};

// A file in memory. Owned blocks grow by `grow_bytes` (1024 by default);
// an attached block with growth 0 keeps its size, and writing past it throws
// CMemoryException. Detach hands the block to the caller (owned blocks are
// malloc'd; free them with free()).
class CMemFile : public CFile {
  DECLARE_DYNAMIC(CMemFile)

 public:
  explicit CMemFile(UINT grow_bytes = 1024);
  CMemFile(BYTE* buffer, UINT size, UINT grow_bytes = 0);
  ~CMemFile() override;

  void Attach(BYTE* buffer, UINT size, UINT grow_bytes = 0);
  BYTE* Detach();

  BOOL Open(const char16_t*, UINT, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override { return m_nPosition; }
  ULONGLONG GetLength() const override { return m_nFileSize; }
  void SetLength(ULONGLONG length) override;
  void Flush() override {}
  void Close() override;
  void Abort() override { Close(); }
  // The block itself (valid until the next write that grows it).
  const BYTE* GetBuffer() const { return m_lpBuffer; }

 private:
  void Grow(size_t new_length);
  UINT m_nGrowBytes;
  size_t m_nPosition = 0;
  size_t m_nBufferSize = 0;
  size_t m_nFileSize = 0;
  BYTE* m_lpBuffer = nullptr;
  bool m_bAutoDelete = true;
};

// Lines of text. In text mode (the default) the file holds code page 1252,
// a line ends at LF or CR LF, and WriteString writes "\n" as CR LF. With
// typeBinary the file holds UTF-16LE units and nothing is translated.
class CStdioFile : public CFile {
  DECLARE_DYNAMIC(CStdioFile)

 public:
  CStdioFile() = default;
  CStdioFile(const char16_t* file_name, UINT open_flags);

  BOOL Open(const char16_t* file_name, UINT open_flags, CFileException* error = nullptr) override;
  // The next line without its line end; FALSE at the end of the file.
  virtual BOOL ReadString(CString& line);
  virtual void WriteString(const char16_t* text);
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override;
  void Close() override;
  void Abort() override;

 private:
  bool NextByte(BYTE& b);
  void DropBuffer();
  std::string m_buffer;  // read ahead of the file's position
  size_t m_next = 0;
};

// A folder search by Windows wildcards ("C:\data\*.mdl"). After FindFile,
// each FindNextFile moves to the next entry and answers whether another
// follows, so the last entry is used after a FALSE.
class CFileFind : public CObject {
  DECLARE_DYNAMIC(CFileFind)

 public:
  CFileFind() = default;
  ~CFileFind() override;
  CFileFind(const CFileFind&) = delete;
  CFileFind& operator=(const CFileFind&) = delete;

  BOOL FindFile(const char16_t* pattern = nullptr, DWORD unused = 0);
  BOOL FindNextFile();
  void Close();

  CString GetFileName() const;
  CString GetFilePath() const;
  CString GetFileTitle() const;
  CString GetRoot() const { return m_root; }
  ULONGLONG GetLength() const;
  BOOL GetLastWriteTime(CTime& time) const;
  BOOL GetLastWriteTime(FILETIME* time) const;
  BOOL IsDots() const;
  BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
  BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
  BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
  BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
  BOOL MatchesMask(DWORD mask) const;

 private:
  HANDLE m_search = nullptr;
  WIN32_FIND_DATAW m_found{};
  WIN32_FIND_DATAW m_next{};
  bool m_has_found = false;
  bool m_has_next = false;
  CString m_root;  // the folder searched, with its trailing "/"
};
