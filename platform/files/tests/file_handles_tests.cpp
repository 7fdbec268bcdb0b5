// File handles, sharing, times, copies and the small file and environment
// functions.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/files/paths.h"
#include "platform/text/unicode.h"
#include "platform/win32/environment.h"
#include "platform/win32/error.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/profile.h"
#include "platform/win32/registry.h"
#include "platform/win32/thread.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks the Win32-style file, environment, registry and profile calls by their return values,
// their error codes and, for files, what native calls then find on disk. The file tests share a
// fixture that turns short names into paths inside a temporary folder. Within a test, later steps
// use the files, handles and keys that earlier ones left, so the order of the statements matters.
std::u16string w(const std::string& s) { return plat_utf8_to_utf16(s); }

class FileHandles : public ::testing::Test {
 protected:
  delvo_test::temp_dir dir;
  std::u16string path(const std::string& name) { return w(dir.file(name)); }
  HANDLE open(const std::string& name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
    return CreateFileW(path(name).c_str(), access, share, nullptr, disposition, flags, nullptr);
  }
};

// Each row pairs a disposition with a missing or an existing file. Success does not imply
// NO_ERROR: CREATE_ALWAYS and OPEN_ALWAYS open an existing file and still report
// ERROR_ALREADY_EXISTS, which tells the caller that the file was there before.
TEST_F(FileHandles, DispositionsCreateOpenAndTruncateAsWindowsDoes) {
  struct row {
    DWORD disposition;
    bool existing;
    bool opens;
    DWORD error;
    std::string after;  // the file's bytes afterwards ("-" none)
  } rows[] = {
      {CREATE_NEW, false, true, NO_ERROR, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, NO_ERROR, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {OPEN_EXISTING, true, true, NO_ERROR, "old"},
      {OPEN_ALWAYS, false, true, NO_ERROR, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {TRUNCATE_EXISTING, true, true, NO_ERROR, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.disposition << (r.existing ? " existing" : " missing"));
    // Removes what the previous row left, so that "missing" rows really start without the file.
    unlink(dir.file("f.txt").c_str());
    if (r.existing) dir.write("f.txt", "old");
    // An existing file is found in any case; a new one is made as written.
    HANDLE h = open(r.existing ? "F.TXT" : "f.txt", GENERIC_READ | GENERIC_WRITE, 0, r.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, r.opens);
    // Read before CloseHandle and stat, so that no later call can replace the value.
    EXPECT_EQ(GetLastError(), r.error);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    struct stat st;
    bool there = stat(dir.file("f.txt").c_str(), &st) == 0;
    EXPECT_EQ(there ? dir.read("f.txt") : "-", r.after);
  }
  // A missing parent folder is told apart from a missing file, which gave ERROR_FILE_NOT_FOUND in
  // the rows above.
  HANDLE h = open("missing/f.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  EXPECT_EQ(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  mkdir(dir.file("folder").c_str(), 0755);
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, not even for reading.
  EXPECT_EQ(open("folder", GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileHandles, ReadWriteSeekAndCut) {
  HANDLE h = open("data.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  // Five back from the end of 11 bytes is offset 6, where "world" begins.
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  char buf[16] = {};
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(std::string(buf, n), "world");
  ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
  EXPECT_EQ(n, 0u);  // the end is success with nothing read

  // The pointer stands at 11 after the reads, so 20 back would be -9.
  EXPECT_EQ(SetFilePointer(h, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  // Beyond 4 GiB through the high half; the file grows only when written.
  LONG high = 1;
  // The halves join to 1 * 4294967296 + 16. The low half comes back as the result and the high
  // half through the pointer.
  EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
  EXPECT_EQ(high, 1);
  // Starts at 7 so that the 0 expected below must have been stored by GetFileSize.
  DWORD size_high = 7;
  EXPECT_EQ(GetFileSize(h, &size_high), 11u);
  EXPECT_EQ(size_high, 0u);

  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  // The cut happens at the file pointer, which is 5, so "hello" remains.
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_EQ(GetFileSize(h, nullptr), 5u);
  ASSERT_TRUE(CloseHandle(h));
  EXPECT_EQ(dir.read("data.bin"), "hello");
  EXPECT_FALSE(ReadFile(h, buf, 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  // Rights: a read-only handle neither writes nor cuts.
  h = open("DATA.BIN", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetEndOfFile(h));
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);  // not a waitable object
  CloseHandle(h);

  // A file without write bits cannot be opened for writing by anyone.
  chmod(dir.file("data.bin").c_str(), 0444);
  // This includes root, whom the mode bits alone would not stop on Linux.
  EXPECT_EQ(open("data.bin", GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// Opens the same file twice for each row. The second open succeeds only when each handle shares
// what the other one accesses: with W, SR then R, SR the first allows the reader, but the reader
// does not share the writing that the first already holds.
TEST_F(FileHandles, SharingIsEnforcedAmongOpenHandles) {
  dir.write("s.txt", "shared");
  constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
  struct row {
    DWORD access1, share1, access2, share2;
    bool second_opens;
  } rows[] = {
      {R, SR, R, SR, true},       {R, 0, R, SR, false},        {R, SR, W, SR | SW, false},
      {R, SR | SW, W, SR, true},  {R, SR | SW, W, SW, false},  // the second must share the first's reading
      {R, SR | SW, W, SR | SW, true}, {W, SR, R, SR | SW, true}, {W, SR, R, SR, false},
      {0, 0, R | W, 0, true},  {R | W, 0, 0, 0, true},  // a handle without data rights conflicts with nothing
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << std::hex << r.access1 << "/" << r.share1 << " then " << r.access2 << "/"
                                    << r.share2);
    HANDLE a = open("s.txt", r.access1, r.share1, OPEN_EXISTING);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    HANDLE b = open("s.txt", r.access2, r.share2, OPEN_EXISTING);
    EXPECT_EQ(b != INVALID_HANDLE_VALUE, r.second_opens);
    if (b == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    } else {
      CloseHandle(b);
    }
    CloseHandle(a);
  }
  // A refused CREATE_ALWAYS leaves the file as it was.
  HANDLE a = open("s.txt", R, 0, OPEN_EXISTING);
  // The sharing check has to come before the truncation, or the text would be lost by the time the
  // open is refused.
  EXPECT_EQ(open("s.txt", W, SR | SW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(dir.read("s.txt"), "shared");
  // Deleting needs FILE_SHARE_DELETE from the open handles. This one shares nothing, while the one
  // opened next shares deletion, so there the delete succeeds with the handle still open.
  EXPECT_FALSE(DeleteFileW(path("s.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(a);
  a = open("s.txt", R, SR | FILE_SHARE_DELETE, OPEN_EXISTING);
  EXPECT_TRUE(DeleteFileW(path("s.txt").c_str()));
  CloseHandle(a);

  HANDLE temp = open("t.tmp", W, 0, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(temp, INVALID_HANDLE_VALUE);
  CloseHandle(temp);
  EXPECT_EQ(GetFileAttributesW(path("t.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Sets a write time through FILETIME and reads it back both through the handle and through stat.
// The 11644473600 seconds between 1601 and 1970 are added to the Unix time, and each second is
// 10000000 ticks.
TEST_F(FileHandles, TimesAreHundredsOfNanosecondsSince1601) {
  dir.write("t.txt", "x");
  HANDLE h = open("t.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  // 2020-01-02 03:04:05.1234567 UTC.
  uint64_t ticks = (uint64_t(1577934245) + 11644473600ull) * 10000000ull + 1234567;
  // The first field takes the low 32 bits of the tick count, the second the high 32 bits.
  FILETIME when{DWORD(ticks), DWORD(ticks >> 32)};
  ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &when));
  FILETIME creation, access, write;
  ASSERT_TRUE(GetFileTime(h, &creation, &access, &write));
  EXPECT_EQ(write.dwLowDateTime, when.dwLowDateTime);
  EXPECT_EQ(write.dwHighDateTime, when.dwHighDateTime);
  CloseHandle(h);
  struct stat st;
  stat(dir.file("t.txt").c_str(), &st);
  EXPECT_EQ(st.st_mtim.tv_sec, 1577934245);
  // The remaining 1234567 ticks of 100 ns are 123456700 ns, so the fraction must survive in full.
  EXPECT_EQ(st.st_mtim.tv_nsec, 123456700);
}

TEST_F(FileHandles, CopyKeepsBytesAndTimeAndRefusesWhatWindowsRefuses) {
  dir.write("a.txt", "alpha");
  HANDLE h = open("a.txt", GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  FILETIME old{0xD53E8000, 0x01A8E79F};
  // The source gets an explicit time, so that equal times after the copy do not come merely from
  // both files having just been written.
  SetFileTime(h, nullptr, nullptr, &old);
  CloseHandle(h);
  ASSERT_TRUE(CopyFileW(path("a.txt").c_str(), path("b.txt").c_str(), TRUE));
  EXPECT_EQ(dir.read("b.txt"), "alpha");
  struct stat sa, sb;
  stat(dir.file("a.txt").c_str(), &sa);
  stat(dir.file("b.txt").c_str(), &sb);
  EXPECT_EQ(sa.st_mtim.tv_sec, sb.st_mtim.tv_sec);

  // The last argument TRUE forbids overwriting, and b.txt exists since the copy above, so the same
  // call now fails.
  EXPECT_FALSE(CopyFileW(path("a.txt").c_str(), path("b.txt").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_FALSE(CopyFileW(path("none.txt").c_str(), path("c.txt").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(SetFileAttributesW(path("b.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(GetFileAttributesW(path("b.txt").c_str()), FILE_ATTRIBUTE_READONLY);
  // FALSE permits overwriting, but not of a target that is read-only.
  EXPECT_FALSE(CopyFileW(path("a.txt").c_str(), path("b.txt").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  ASSERT_TRUE(SetFileAttributesW(path("b.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributesW(path("b.txt").c_str()), FILE_ATTRIBUTE_NORMAL);
  h = open("a.txt", GENERIC_WRITE, 0, OPEN_EXISTING);
  // The open handle on the source shares nothing, so the copy may not read it. Once the handle is
  // closed the same copy succeeds, and it finds a.txt under the name A.TXT.
  EXPECT_FALSE(CopyFileW(path("a.txt").c_str(), path("b.txt").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  CloseHandle(h);
  ASSERT_TRUE(CopyFileW(path("A.TXT").c_str(), path("b.txt").c_str(), FALSE));
}

TEST_F(FileHandles, ShortAndTemporaryNamesAndDriveTypes) {
  dir.write("Long Name.txt", "");
  char16_t out[MAX_PATH];
  std::u16string given = path("long name.TXT");
  // The path comes back as it was given, neither shortened nor changed to the case on disk, but
  // the file must exist.
  EXPECT_EQ(GetShortPathNameW(given.c_str(), out, MAX_PATH), given.size());
  EXPECT_EQ(std::u16string(out), given);
  // A buffer that is too small yields the size needed with the terminator, one more than the
  // length returned on success.
  EXPECT_EQ(GetShortPathNameW(given.c_str(), out, 3), given.size() + 1);
  EXPECT_EQ(GetShortPathNameW(path("none.txt").c_str(), out, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  UINT n = GetTempFileNameW(w(dir.path()).c_str(), u"abcdef", 0, out);
  ASSERT_NE(n, 0u);
  std::u16string made(out);
  // The slash and three more units are kept by the + 4, which shows that only "abc" of the prefix
  // "abcdef" is used.
  EXPECT_EQ(made.substr(0, made.find_last_of(u'/') + 4), w(dir.path()) + u"abc");
  EXPECT_EQ(made.substr(made.size() - 4), u".TMP");
  EXPECT_NE(GetFileAttributesW(out), INVALID_FILE_ATTRIBUTES);  // created
  // A number other than 0 is taken as it is, written in hexadecimal and returned, and no file is
  // made. With 0 the call above picked a number and created the file.
  EXPECT_EQ(GetTempFileNameW(w(dir.path()).c_str(), u"x", 0x1A2B, out), 0x1A2Bu);
  EXPECT_EQ(std::u16string(out), w(dir.path()) + u"x1A2B.TMP");
  EXPECT_EQ(GetFileAttributesW(out), INVALID_FILE_ATTRIBUTES);  // only named
  EXPECT_EQ(GetTempFileNameW(path("missing").c_str(), u"x", 0, out), 0u);
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);

  struct {
    const char16_t* root;
    UINT type;
  } drives[] = {{nullptr, DRIVE_FIXED}, {u"C:\\", DRIVE_FIXED}, {u"d:", DRIVE_FIXED},
                {u"", DRIVE_NO_ROOT_DIR}, {u"Q:\\nowhere\\", DRIVE_NO_ROOT_DIR}, {u"/", DRIVE_FIXED}};
  // A null root and an empty one differ: null gives a fixed drive, the empty text no root at all.
  for (const auto& d : drives) EXPECT_EQ(GetDriveTypeW(d.root), d.type);
}

TEST(Environment, ExpandReplacesKnownVariablesOnly) {
  delvo_test::scoped_env a("DELVO_TEST_A", "alpha");
  delvo_test::scoped_env none("DELVO_TEST_NONE", std::nullopt);
  struct {
    const char16_t* in;
    const char16_t* out;
  } rows[] = {
      {u"%DELVO_TEST_A%\\x", u"alpha\\x"},
      {u"%delvo_test_a%", u"alpha"},
      {u"%DELVO_TEST_NONE%", u"%DELVO_TEST_NONE%"},
      {u"100%", u"100%"},
      {u"%%DELVO_TEST_A%", u"%alpha"},
      {u"50% of %DELVO_TEST_A%", u"50% of alpha"},  // " of " is no variable: its second "%" opens the next
      {u"", u""},
  };
  for (const auto& r : rows) {
    char16_t out[64];
    DWORD n = ExpandEnvironmentStringsW(r.in, out, 64);
    EXPECT_EQ(std::u16string(out), r.out);
    // The count includes the terminator, so the empty text gives 1.
    EXPECT_EQ(n, std::u16string_view(r.out).size() + 1);
  }
  char16_t tiny[3];
  // "alpha" needs five units and a terminator, so 6 is returned although only 3 fit.
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%DELVO_TEST_A%", tiny, 3), 6u);
}

TEST(RegistryAndProfile, DefaultValuesFlushAndWinIni) {
  delvo_test::scoped_registry registry;
  HKEY key;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Test\\Item", &key), ERROR_SUCCESS);
  EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
  char16_t buf[32];
  LONG size = sizeof buf;
  // No default value yet: the empty text.
  ASSERT_EQ(RegQueryValueW(HKEY_CURRENT_USER, u"Software\\Test\\Item", buf, &size), ERROR_SUCCESS);
  // Sizes are in bytes and include the terminator: 2 for the empty text, 10 for the four letters
  // of "Tool".
  EXPECT_EQ(size, 2);
  EXPECT_EQ(std::u16string(buf), u"");
  const char16_t text[] = u"Tool";
  ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  size = sizeof buf;
  ASSERT_EQ(RegQueryValueW(key, nullptr, buf, &size), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(buf), u"Tool");
  EXPECT_EQ(size, 10);
  // Four bytes hold two units, too few for "Tool". The call fails but still stores the 10 bytes
  // needed.
  size = 4;
  EXPECT_EQ(RegQueryValueW(key, u"", buf, &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(RegQueryValueW(HKEY_CURRENT_USER, u"Software\\Test\\None", buf, &size), ERROR_FILE_NOT_FOUND);
  DWORD one = 1;
  // Replaces the default value with a number, which RegQueryValueW refuses because it returns text
  // only.
  RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  size = sizeof buf;
  EXPECT_EQ(RegQueryValueW(key, nullptr, buf, &size), ERROR_INVALID_DATA);
  RegCloseKey(key);
  EXPECT_NE(RegFlushKey(key), ERROR_SUCCESS);

  ASSERT_TRUE(WriteProfileStringW(u"Windows", u"Device", u"Printer,driver"));
  // Section and key are found in another case, and the 14 characters are counted without the
  // terminator.
  EXPECT_EQ(GetProfileStringW(u"windows", u"DEVICE", u"", buf, 32), 14u);
  EXPECT_EQ(std::u16string(buf), u"Printer,driver");
  // Naming WIN.INI reaches the entry that WriteProfileStringW stored, so both families of calls
  // must use the same data.
  EXPECT_EQ(GetPrivateProfileStringW(u"Windows", u"Device", u"", buf, 32, u"WIN.INI"), 14u);
}

}  // namespace
