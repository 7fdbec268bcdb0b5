// CFile: a POSIX descriptor opened through the layer's path rules.
#include "platform/framework/afx_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/files/paths.h"
#include "platform/text/unicode.h"

// Wraps one POSIX descriptor and describes failures as CFileException. Open translates the flags,
// checks what kind of object it got and only then stores the descriptor in m_hFile; reading,
// writing, seeking and the length calls throw invalidFile without one. Open reports through its
// return value and an optional exception object, which the constructor throws. Close reports
// errors, while Abort, used by the destructor, drops the descriptor silently. The static methods
// work on paths and need no open file.
IMPLEMENT_DYNAMIC(CFile, CObject)

namespace {

std::string utf8_of(const char16_t* text) { return plat_utf16_to_utf8(plat_wview(text)); }

BYTE attributes_of(const std::string& native, const struct stat& st) {
  BYTE a = CFile::normal;
  if (S_ISDIR(st.st_mode)) a |= CFile::directory;
  // access() answers for the calling process, so a file whose mode lets only someone else write
  // still counts as read-only.
  if (access(native.c_str(), W_OK) != 0) a |= CFile::readOnly;
  const size_t slash = native.rfind('/');
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  if (!name.empty() && name[0] == '.') a |= CFile::hidden;
  return a;
}

void fill_status(const std::string& native, const struct stat& st, CFileStatus& status) {
  status.m_ctime = CTime(st.st_ctime);
  status.m_mtime = CTime(st.st_mtime);
  status.m_atime = CTime(st.st_atime);
  status.m_size = static_cast<ULONGLONG>(st.st_size);
  status.m_attribute = attributes_of(native, st);
  const std::u16string full = plat_utf8_to_utf16(native);
  const size_t n = std::min<size_t>(full.size(), MAX_PATH - 1);
  std::copy_n(full.data(), n, status.m_szFullName);
  status.m_szFullName[n] = 0;
}

}  // namespace

CFile::CFile(const char16_t* file_name, UINT open_flags) {
  CFileException error;
  // A throwing constructor never runs the destructor, so Open must leave no descriptor behind when
  // it fails.
  if (!Open(file_name, open_flags, &error)) throw error;
}

CFile::~CFile() {
  if (IsOpen()) Abort();
}

BOOL CFile::Open(const char16_t* file_name, UINT open_flags, CFileException* error) {
  // Done before anything can fail, so a failed Open leaves the object closed and not on its
  // previous file.
  if (IsOpen()) Abort();
  m_strFileName = file_name;
  m_nOpenFlags = open_flags;
  int flags = O_CLOEXEC;
  // The low two bits select one access mode; the remaining combination is refused before the disk
  // is touched.
  switch (open_flags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    case modeReadWrite: flags |= O_RDWR; break;
    default:
      if (error) *error = CFileException(CFileException::genericException, EINVAL, m_strFileName);
      return FALSE;
  }
  if (open_flags & modeCreate) {
    flags |= O_CREAT;
    // modeCreate alone empties an existing file; with modeNoTruncate it creates a missing one and
    // keeps the content of one that exists.
    if (!(open_flags & modeNoTruncate)) flags |= O_TRUNC;
  }
  // A file only read is opened without waiting (a FIFO would wait for a
  // writer) and must be a regular file: a device or FIFO in a project's
  // place never ends or never starts.
  const bool read_only = (open_flags & 3) == modeRead;
  if (read_only) flags |= O_NONBLOCK;
  const int fd = file_name ? plat_open(utf8_of(file_name), flags, 0644) : -1;
  if (fd < 0) {
    // A null name never reached plat_open, so errno would be left from some earlier call.
    const int e = file_name ? errno : ENOENT;
    int cause = CFileException::OsErrorToException(e);
    // A missing folder is a bad path, as on Windows; a missing file in an
    // existing folder is not found.
    if (e == ENOENT) {
      // For "/data/x/a.txt" slash is 7, and the cause becomes badPath when "/data/x" is no folder.
      // The test slash > 0 leaves out names without a separator (-1) and names directly under the
      // root (0).
      const int slash = std::max(m_strFileName.ReverseFind(u'\\'), m_strFileName.ReverseFind(u'/'));
      if (slash > 0 && !plat_is_directory(m_strFileName.Left(slash).ToUtf8())) cause = CFileException::badPath;
    }
    if (error) *error = CFileException(cause, e, m_strFileName);
    return FALSE;
  }
  // Zeroed so that a failed fstat makes a read-only open fail the regular-file test below.
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // a folder is not a file
    close(fd);
    if (error) *error = CFileException(CFileException::accessDenied, EISDIR, m_strFileName);
    return FALSE;
  }
  if (read_only) {
    if (!S_ISREG(st.st_mode)) {
      close(fd);
      if (error) *error = CFileException(CFileException::accessDenied, EINVAL, m_strFileName);
      return FALSE;
    }
    // The flag was needed only for the open itself; later reads use the descriptor in ordinary
    // blocking mode.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  m_hFile = fd;
  return TRUE;
}

void CFile::ThrowErrno(int error) const { CFileException::ThrowOsError(error, m_strFileName); }

// read may deliver less than asked, so the loop goes on until count is reached or the file ends.
// With 10 bytes left and count 16, the first pass takes 10, the second gets 0, and 10 is returned:
// a short result means end of file.
UINT CFile::Read(void* buffer, UINT count) {
  if (!IsOpen()) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(m_hFile, static_cast<char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<UINT>(done);
}

void CFile::Write(const void* buffer, UINT count) {
  if (!IsOpen()) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(m_hFile, static_cast<const char*>(buffer) + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno(errno);
    }
    // Without progress the loop would never end, so a zero-byte write is reported as a full disk.
    if (n == 0) ThrowErrno(ENOSPC);
    done += static_cast<size_t>(n);
  }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from) {
  if (!IsOpen()) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : from == end ? SEEK_END : -1;
  if (whence < 0) throw CFileException(CFileException::badSeek, EINVAL, m_strFileName);
  const off_t at = ::lseek(m_hFile, static_cast<off_t>(offset), whence);
  // Thrown directly because lseek gives EINVAL for a position before the start, which
  // OsErrorToException would turn into badPath.
  if (at < 0) throw CFileException(CFileException::badSeek, errno, m_strFileName);
  return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetPosition() const {
  if (!IsOpen()) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  const off_t at = ::lseek(m_hFile, 0, SEEK_CUR);
  if (at < 0) ThrowErrno(errno);
  return static_cast<ULONGLONG>(at);
}

ULONGLONG CFile::GetLength() const {
  if (!IsOpen()) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  // Asking fstat leaves the file position where it is, unlike seeking to the end.
  struct stat st {};
  if (fstat(m_hFile, &st) != 0) ThrowErrno(errno);
  return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length) {
  if (!IsOpen()) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
  // Growing fills with zeros; the position does not move, so after a cut it may lie past the end.
  if (ftruncate(m_hFile, static_cast<off_t>(length)) != 0) ThrowErrno(errno);
}

// Write hands its bytes straight to the descriptor and no buffer is kept here, so only the open
// state is checked.
void CFile::Flush() {
  if (!IsOpen()) throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
}

void CFile::Close() {
  if (!IsOpen()) return;
  const int fd = m_hFile;
  // Cleared before close() so that a failure cannot lead to a second close on a number that may by
  // then belong to another file. CDocument::OnSaveDocument relies on this when it calls Abort
  // after a throwing Close.
  m_hFile = hFileNull;
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno);
}

void CFile::Abort() {
  if (!IsOpen()) return;
  ::close(m_hFile);
  m_hFile = hFileNull;
}

CString CFile::GetFileName() const {
  const int slash = std::max(m_strFileName.ReverseFind(u'\\'), m_strFileName.ReverseFind(u'/'));
  // Without a separator slash is -1, so Mid(0) gives the whole name.
  return m_strFileName.Mid(slash + 1);
}

CString CFile::GetFileTitle() const {
  CString name = GetFileName();
  const int dot = name.ReverseFind(u'.');
  // "a.tar.gz" gives "a.tar"; ".profile", with its dot at 0, keeps its full name.
  return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(CFileStatus& status) const {
  if (!IsOpen()) return FALSE;
  struct stat st {};
  if (fstat(m_hFile, &st) != 0) return FALSE;
  // Size and times come from the descriptor, but name and attributes from the stored path, which
  // is used as given when it has no native form.
  std::string native = plat_native_path(m_strFileName.ToUtf8());
  if (native.empty()) native = m_strFileName.ToUtf8();
  fill_status(native, st, status);
  return TRUE;
}

BOOL CFile::GetStatus(const char16_t* file_name, CFileStatus& status) {
  if (!file_name) return FALSE;
  const std::string native = plat_native_path(utf8_of(file_name));
  struct stat st {};
  if (native.empty() || stat(native.c_str(), &st) != 0) return FALSE;
  fill_status(native, st, status);
  return TRUE;
}

// Fails by throwing, unlike the static GetStatus: a missing source gives fileNotFound, an occupied
// target accessDenied.
void CFile::Rename(const char16_t* old_name, const char16_t* new_name) {
  if (!old_name || !new_name) CFileException::ThrowOsError(ENOENT, old_name);
  const std::string from = utf8_of(old_name), to = utf8_of(new_name);
  // As MoveFile: an existing target is not replaced (unless it is the same
  // file under another case).
  if (!plat_file_exists(from)) CFileException::ThrowOsError(ENOENT, old_name);
  if (plat_file_exists(to) && plat_native_path(to) != plat_native_path(from))
    CFileException::ThrowOsError(EEXIST, new_name);
  if (!plat_rename_file(from, to)) CFileException::ThrowOsError(errno, old_name);
}

void CFile::Remove(const char16_t* file_name) {
  if (!file_name || !plat_remove_file(utf8_of(file_name))) CFileException::ThrowOsError(errno ? errno : ENOENT, file_name);
}
