// The package writer (see package_writer.h).
#include "ui/projects/package_writer.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <string>

#include "platform/files/file_io.h"
#include "platform/files/paths.h"
#include "platform/files/replace_target.h"

namespace {

bool ends_with_nocase(const CString& text, const char16_t* tail) {
  const CString t(tail);
  return text.GetLength() >= t.GetLength() && text.Right(t.GetLength()).CompareNoCase(t) == 0;
}

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

// Together with the process id this gives every package written by this process its own temporary
// name, also when writers run on several threads.
std::atomic<int> g_serial{0};

}  // namespace

// A package not committed by now is thrown away; after a successful Commit there is nothing left
// to remove.
CPackageWriter::~CPackageWriter() { Abandon(); }

// These formats are compressed already, so AddFile stores them instead of deflating them again.
// Case is ignored: "A.ZIP" is stored too.
bool CPackageWriter::IsStoredByName(const CString& name) {
  static const char16_t* const stored[] = {u".Z", u".zip", u".zoo", u".arc", u".lzh", u".arj", u".gz", u".tgz", u".dpk"};
  for (const char16_t* tail : stored)
    if (ends_with_nocase(name, tail)) return true;
  return false;
}

// Gives the name relative to `root` with forward slashes, or an empty string when the file must
// not be packed. Root "C:\Proj" and "c:/proj/Images\a.jpg" give "Images/a.jpg".
CString CPackageWriter::EntryName(const CString& root, const CString& full_path) {
  if (root.IsEmpty() || full_path.GetLength() <= root.GetLength()) return CString();
  // The folder part is compared without regard to case (the file system's
  // rule for the project's folders), with either separator.
  for (int i = 0; i < root.GetLength(); ++i) {
    const char16_t a = root[i], b = full_path[i];
    if (is_separator(a) && is_separator(b)) continue;
    if (CString(a).CompareNoCase(CString(b)) != 0) return CString();
  }
  // The match must end at a folder boundary: without this, root "C:\Proj" would also accept
  // "C:\Project\a.txt" and name it "ect/a.txt".
  if (!is_separator(root[root.GetLength() - 1])) {
    if (!is_separator(full_path[root.GetLength()])) return CString();
  }
  CString rest = full_path.Mid(root.GetLength());
  while (!rest.IsEmpty() && is_separator(rest[0])) rest = rest.Mid(1);
  rest.Replace(u'\\', u'/');
  if (rest.IsEmpty() || rest.GetLength() > MAX_ENTRY_NAME) return CString();
  if (rest.GetLength() >= 2 && rest[1] == u':') return CString();
  int start = 0;
  // The loop runs one step past the last character so that the final part is checked like the
  // others. Empty parts, "." and ".." are refused, so "Images/../a.txt" gives no name.
  for (int i = 0; i <= rest.GetLength(); ++i) {
    if (i < rest.GetLength() && rest[i] != u'/') {
      if (rest[i] < 0x20 || rest[i] == 0x7F) return CString();
      continue;
    }
    const CString part = rest.Mid(start, i - start);
    if (part.IsEmpty() || part == u"." || part == u"..") return CString();
    start = i + 1;
  }
  return rest;
}

BOOL CPackageWriter::Create(const CString& package) {
  Abandon();
  m_failed = false;
  m_package = package;
  const std::string target = plat_native_path(package.ToUtf8(), true);
  if (target.empty()) return FALSE;
  const size_t slash = target.rfind('/');
  // Without a slash, rfind gives npos and npos + 1 wraps to 0: the folder is empty and the name is
  // the whole target.
  const std::string folder = target.substr(0, slash + 1);
  const std::string name = target.substr(slash + 1);
  // What a publisher killed mid-write left beside the package goes first.
  plat_remove_stale_temporaries(folder, "." + name + ".tmp-");
  // For "demo.dpk" this gives a name like ".demo.dpk.tmp-4321-1". It must keep the prefix the
  // clean-up above looks for, or leftovers would stay.
  m_temp = folder + "." + name + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++g_serial);
  // The temporary file is made new (never one someone put there).
  const int fd = ::open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    m_temp.clear();
    return FALSE;
  }
  ::close(fd);
  m_zip = zipOpen64(m_temp.c_str(), APPEND_STATUS_CREATE);
  if (!m_zip) {
    ::unlink(m_temp.c_str());
    m_temp.clear();
    return FALSE;
  }
  return TRUE;
}

// A result of refused or cannot_open leaves the archive untouched, and the caller may go on with
// other files. After write_failed the archive may hold half an entry, so m_failed blocks further
// files and makes Commit fail.
CPackageWriter::add_result CPackageWriter::AddFile(const CString& full_path, const CString& entry) {
  if (!m_zip || m_failed) return write_failed;
  if (entry.IsEmpty() || entry.Find(u'\\') >= 0 || entry.GetLength() > MAX_ENTRY_NAME) return refused;
  const std::string source = plat_native_path(full_path.ToUtf8());
  if (source.empty()) return cannot_open;
  // A link could lead anywhere on the publisher's disk: only the project's
  // own files go into its package.
  struct stat st {};
  if (::lstat(source.c_str(), &st) != 0) return cannot_open;
  if (S_ISLNK(st.st_mode) || !S_ISREG(st.st_mode)) return refused;
  // O_NOFOLLOW makes the open fail if a link has taken the file's place since the lstat.
  const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return cannot_open;

  zip_fileinfo info{};
  std::tm when{};
  const time_t mtime = st.st_mtime;
  localtime_r(&mtime, &when);
  info.tmz_date.tm_sec = unsigned(when.tm_sec);
  info.tmz_date.tm_min = unsigned(when.tm_min);
  info.tmz_date.tm_hour = unsigned(when.tm_hour);
  info.tmz_date.tm_mday = unsigned(when.tm_mday);
  info.tmz_date.tm_mon = unsigned(when.tm_mon);
  // tm counts years from 1900, so 124 becomes 2024; the month stays zero-based, as minizip expects
  // it.
  info.tmz_date.tm_year = unsigned(when.tm_year + 1900);
  const std::string name = entry.ToUtf8();
  bool ascii = true;
  for (unsigned char c : name) ascii = ascii && c < 0x80;
  // Names beyond ASCII are marked as UTF-8 (general purpose bit 11), so
  // readers do not take them for code page 437.
  const uLong flags = ascii ? 0 : (1u << 11);
  const int method = IsStoredByName(entry) ? 0 : Z_DEFLATED;
  // Zip64 records only where a size needs them: readers that know no zip64
  // still read every ordinary package.
  const int zip64 = uint64_t(st.st_size) >= 0xFFFFFFFFull ? 1 : 0;
  // The negative window size asks for raw deflate data without a zlib header, which is what a zip
  // entry holds.
  if (zipOpenNewFileInZip4_64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              0, flags, zip64) != ZIP_OK) {
    ::close(fd);
    m_failed = true;
    return write_failed;
  }
  char block[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (zipWriteInFileInZip(m_zip, block, unsigned(n)) != ZIP_OK) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  // The entry is closed even after a failed read or write, so that no entry is left open when
  // zipClose runs.
  if (zipCloseFileInZip(m_zip) != ZIP_OK) ok = false;
  if (!ok) {
    m_failed = true;
    return write_failed;
  }
  return added;
}

BOOL CPackageWriter::Commit() {
  if (!m_zip) return FALSE;
  const bool closed = zipClose(m_zip, nullptr) == ZIP_OK;
  // Cleared at once, whatever zipClose returned, so that Abandon does not close the same handle
  // again.
  m_zip = nullptr;
  if (!closed || m_failed) {
    Abandon();
    return FALSE;
  }
  // The archive is complete on disk before it takes the package's name.
  const int fd = ::open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  const std::string target = plat_native_path(m_package.ToUtf8(), true);
  if (target.empty() || !plat_replace_with(m_temp, target)) {
    Abandon();
    return FALSE;
  }
  // The temporary file now bears the package's name; forgetting the old name keeps a later Abandon
  // from unlinking it.
  m_temp.clear();
  return TRUE;
}

// Closes the archive before deleting its file. Both members are reset, so repeated calls do
// nothing, which Create, Commit and the destructor rely on.
void CPackageWriter::Abandon() {
  if (m_zip) {
    zipClose(m_zip, nullptr);
    m_zip = nullptr;
  }
  if (!m_temp.empty()) {
    ::unlink(m_temp.c_str());
    m_temp.clear();
  }
}
