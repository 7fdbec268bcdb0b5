// The Win32 file, folder and environment functions.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/text/unicode.h"
#include "platform/win32/environment.h"
#include "platform/win32/error.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/files.h"
#include "platform/win32/thread.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace {

using delvo_test::scoped_current_directory;
using delvo_test::scoped_env;
using delvo_test::scoped_platform_root;
using delvo_test::temp_dir;

// Drives the Win32 file, search, environment and name calls against real folders, set up through
// POSIX calls and the temp folder's helpers. w and u8 convert between the UTF-8 paths of the setup
// and the wide text of the calls. Names are often asked for in another case than on disk, and with
// backslashes, so the tests rest on matching that ignores case. Calls that return a length leave
// out the terminator when the text fits and count it when it does not. Before many expected
// failures the last error is set to 0, so that an old code cannot pass the check.
std::u16string w(const std::string& utf8) { return plat_utf8_to_utf16(utf8); }
// Reads up to the terminator, so text left further on in a reused buffer does not count.
std::string u8(const char16_t* wide) { return plat_utf16_to_utf8(plat_wview(wide)); }

TEST(Win32Files, CurrentDirectory) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Work").c_str(), 0755), 0);
  scoped_current_directory here(t.path());
  ASSERT_TRUE(SetCurrentDirectoryW(w(t.path() + "WORK").c_str()));
  // The folder was entered as WORK, yet the path reported must have the spelling on disk.
  std::string expected = t.file("Work");
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  // The length in UTF-8 bytes stands in for the count of UTF-16 units, which holds while the path
  // is ASCII.
  EXPECT_EQ(needed, expected.size() + 1);  // size needed, terminator included
  char16_t small[4];
  // Four characters are too few, so the call answers the size needed, as it does for size 0.
  EXPECT_EQ(GetCurrentDirectoryW(4, small), expected.size() + 1);
  std::u16string buffer(needed, u'\0');
  EXPECT_EQ(GetCurrentDirectoryW(needed, buffer.data()), expected.size());
  EXPECT_EQ(u8(buffer.c_str()), expected);

  SetLastError(0);
  EXPECT_FALSE(SetCurrentDirectoryW(u"NoSuchFolder"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Win32Files, FullPathName) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Data").c_str(), 0755), 0);
  scoped_current_directory here(t.path());
  char16_t buffer[600];
  char16_t* file_part = nullptr;
  // DATA exists as Data and takes the spelling on disk; New.txt does not exist and keeps the
  // spelling given. The backslash comes back as a slash.
  DWORD n = GetFullPathNameW(u"DATA\\New.txt", 600, buffer, &file_part);
  std::string expected = t.file("Data/New.txt");
  EXPECT_EQ(n, expected.size());
  EXPECT_EQ(u8(buffer), expected);
  ASSERT_NE(file_part, nullptr);
  // file_part points at the last name inside buffer, so it must be read before the next call that
  // writes there.
  EXPECT_EQ(u8(file_part), "New.txt");
  // The pointer for the file part may be null.
  EXPECT_EQ(GetFullPathNameW(u"DATA\\New.txt", 3, buffer, nullptr), expected.size() + 1);
}

TEST(Win32Files, CreateDeleteMove) {
  temp_dir t;
  std::u16string root = w(t.path());
  EXPECT_TRUE(CreateDirectoryW((root + u"Models").c_str(), nullptr));
  SetLastError(0);
  // MODELS counts as taken because Models exists.
  EXPECT_FALSE(CreateDirectoryW((root + u"MODELS").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  SetLastError(0);
  EXPECT_FALSE(CreateDirectoryW((root + u"No\\Models").c_str(), nullptr));
  // A missing parent folder gives the path error; a missing last name gives ERROR_FILE_NOT_FOUND,
  // as further down.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  t.write("Models/a.mdl", "a");
  t.write("Models/b.mdl", "b");
  SetLastError(0);
  // Without the replace flag a taken target stops the move, also when its name differs only in
  // case.
  EXPECT_FALSE(MoveFileExW((root + u"models\\A.MDL").c_str(), (root + u"MODELS\\B.mdl").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(MoveFileW((root + u"models\\A.MDL").c_str(), (root + u"MODELS\\B.mdl").c_str()));
  EXPECT_TRUE(MoveFileExW((root + u"models\\A.MDL").c_str(), (root + u"MODELS\\B.mdl").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  // The replaced file keeps its name on disk, b.mdl, though the move said B.mdl, and now holds the
  // bytes of a.mdl.
  EXPECT_EQ(t.read("Models/b.mdl"), "a");
  // Nothing has this name yet, so the new file is spelled as given.
  EXPECT_TRUE(MoveFileW((root + u"models\\b.mdl").c_str(), (root + u"models\\C.mdl").c_str()));
  EXPECT_EQ(t.read("Models/C.mdl"), "a");
  SetLastError(0);
  EXPECT_FALSE(MoveFileExW((root + u"models\\zz.mdl").c_str(), (root + u"models\\y.mdl").c_str(),
                           MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  EXPECT_TRUE(DeleteFileW((root + u"MODELS\\c.MDL").c_str()));
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW((root + u"MODELS\\c.MDL").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW((root + u"Nowhere\\c.MDL").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileW((root + u"Models").c_str()));  // a folder
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The folder is empty by now: one file was moved over the other, and the result was deleted.
  EXPECT_TRUE(RemoveDirectoryW((root + u"models").c_str()));
}

TEST(Win32Files, Attributes) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Folder").c_str(), 0755), 0);
  t.write("plain.txt", "x");
  t.write(".hidden", "x");
  std::u16string root = w(t.path());
  EXPECT_EQ(GetFileAttributesW((root + u"FOLDER").c_str()), FILE_ATTRIBUTE_DIRECTORY);
  // NORMAL stands for no other attribute, so the hidden and the read-only file below come back
  // without it.
  EXPECT_EQ(GetFileAttributesW((root + u"Plain.TXT").c_str()), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(GetFileAttributesW((root + u".HIDDEN").c_str()), FILE_ATTRIBUTE_HIDDEN);
  // A file without write bits is read-only, also for a user who may write anyway.
  t.write("locked.txt", "x");
  ASSERT_EQ(chmod(t.file("locked.txt").c_str(), 0444), 0);
  EXPECT_EQ(GetFileAttributesW((root + u"locked.txt").c_str()), FILE_ATTRIBUTE_READONLY);
  // Only the folder bit is compared, as the root may carry other attributes too.
  EXPECT_EQ(GetFileAttributesW(u"C:\\") & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW((root + u"missing.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW((root + u"missing\\x.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // Each round adds 11 characters. Past 5000 the path is longer than Linux's limit of 4096 bytes,
  // and the length error must come instead of the one for a missing folder.
  std::u16string too_long = root;
  while (too_long.size() < 5000) too_long += u"abcdefghij\\";
  SetLastError(0);
  EXPECT_EQ(GetFileAttributesW(too_long.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST(Win32Files, FoldersAndEnvironment) {
  scoped_platform_root root;
  // Real values would win over the folders derived from the root, so both are taken away.
  scoped_env no_appdata("APPDATA", std::nullopt);
  scoped_env no_windir("windir", std::nullopt);
  char16_t buffer[1024];

  DWORD n = GetTempPathW(1024, buffer);
  // The temp path ends in a slash; the Windows folder below does not.
  EXPECT_EQ(u8(buffer), root.path() + "tmp/");
  EXPECT_EQ(n, (root.path() + "tmp/").size());
  EXPECT_EQ(GetTempPathW(2, buffer), n + 1);

  n = GetWindowsDirectoryW(buffer, 1024);
  EXPECT_EQ(u8(buffer), root.path() + ".local/share/Windows");
  // Here the buffer comes before the size, the other way round from GetTempPathW.
  EXPECT_EQ(GetWindowsDirectoryW(buffer, 2), n + 1);

  n = GetEnvironmentVariableW(u"APPDATA", buffer, 1024);
  EXPECT_EQ(u8(buffer), root.path() + ".config");
  // A null buffer of size 0 just asks for the size, terminator included.
  EXPECT_EQ(GetEnvironmentVariableW(u"APPDATA", nullptr, 0), n + 1);
  EXPECT_EQ(GetEnvironmentVariableW(u"windir", buffer, 1024), (root.path() + ".local/share/Windows").size());

  scoped_env mine("DELVO_TEST_VARIABLE", "value");
  EXPECT_EQ(GetEnvironmentVariableW(u"DELVO_TEST_VARIABLE", buffer, 1024), 5u);
  EXPECT_EQ(u8(buffer), "value");
  EXPECT_EQ(GetEnvironmentVariableW(u"delvo_test_variable", buffer, 1024), 5u);  // names ignore case
  SetLastError(0);
  // 0 could also be the length of an empty value, so the last error has to tell that the variable
  // is missing.
  EXPECT_EQ(GetEnvironmentVariableW(u"DELVO_NO_SUCH_VARIABLE", buffer, 1024), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

}  // namespace

// Searching a folder: the names a pattern matches, in name order without
// regard to case, with their attributes and sizes; the search handle is not
// a handle CloseHandle or a wait takes.
TEST(Win32Files, FindFiles) {
  temp_dir t;
  ASSERT_EQ(mkdir(t.file("Sub").c_str(), 0755), 0);
  t.write("b.csv", "12345");
  t.write("A.csv", "1");
  t.write("notes", "x");
  t.write("c.txt", "x");
  std::u16string root = w(t.path());
  // "*.*" also takes names without a dot, such as notes and Sub, and lists "." and ".." first. "?"
  // stands for one character, so "?.CSV" finds both csv files.
  struct search_case {
    const char16_t* pattern;
    std::vector<std::u16string> names;
  } cases[] = {
      {u"*.csv", {u"A.csv", u"b.csv"}},
      {u"*.*", {u".", u"..", u"A.csv", u"b.csv", u"c.txt", u"notes", u"Sub"}},
      {u"?.CSV", {u"A.csv", u"b.csv"}},
      {u"NOTES", {u"notes"}},
      {u"sub", {u"Sub"}},
  };
  for (const auto& c : cases) {
    WIN32_FIND_DATAW d{};
    HANDLE h = FindFirstFileW((root + c.pattern).c_str(), &d);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << u8(c.pattern);
    // FindFirstFileW already delivers the first match, so it goes into the list before the loop
    // asks for more.
    std::vector<std::u16string> names{d.cFileName};
    while (FindNextFileW(h, &d)) names.push_back(d.cFileName);
    // FindNextFileW answers false at the end and on failure alike; the last error tells them
    // apart.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_EQ(names, c.names) << u8(c.pattern);
    EXPECT_TRUE(FindClose(h));
    EXPECT_FALSE(FindNextFileW(h, &d)) << "a closed search answers nothing";
  }

  WIN32_FIND_DATAW d{};
  HANDLE h = FindFirstFileW((root + u"b.csv").c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(d.nFileSizeLow, 5u);
  EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
  // A FILETIME counts 100 ns steps from 1601, so the high half of a present-day time is not 0.
  EXPECT_NE(d.ftLastWriteTime.dwHighDateTime, 0u);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);
  // The refused CloseHandle must have left the search open, or this first FindClose would fail.
  EXPECT_TRUE(FindClose(h));
  EXPECT_FALSE(FindClose(h));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  h = FindFirstFileW((root + u"Sub").c_str(), &d);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << "a folder by name is found";
  EXPECT_EQ(d.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
  FindClose(h);
  SetLastError(0);
  // The folder exists but nothing matches, which is the file error; a missing folder, below, is
  // the path error.
  EXPECT_EQ(FindFirstFileW((root + u"*.xls").c_str(), &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(FindFirstFileW((root + u"missing\\*.*").c_str(), &d), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

namespace {

// The user's and the machine's names: copied when they fit, and the size
// needed (each function counting as Windows does) when they do not.
TEST(Win32Names, UserAndComputerNamesReportTheSizeTheyNeed) {
  // counts_terminator is about success only: for a name of three letters the user call sets the
  // size to 4 and the computer call to 3. When the buffer is too small both set 4, and differ in
  // the error code, overflow.
  struct row {
    const char* what;
    BOOL (*get)(LPWSTR, LPDWORD);
    DWORD overflow;
    bool counts_terminator;
  } rows[] = {{"user", GetUserNameW, ERROR_INSUFFICIENT_BUFFER, true},
              {"computer", GetComputerNameW, ERROR_BUFFER_OVERFLOW, false}};
  for (const auto& r : rows) {
    char16_t name[256] = {};
    DWORD size = 256;
    ASSERT_TRUE(r.get(name, &size)) << r.what;
    const DWORD length = DWORD(std::u16string(name).size());
    ASSERT_GT(length, 0u) << r.what;
    EXPECT_EQ(size, r.counts_terminator ? length + 1 : length) << r.what;
    // One character has room for the terminator alone, and the name is known not to be empty, so
    // the call must fail. The x shows that a failed call leaves the buffer as it was.
    char16_t small[1] = {u'x'};
    DWORD little = 1;
    EXPECT_FALSE(r.get(small, &little)) << r.what;
    EXPECT_EQ(GetLastError(), r.overflow) << r.what;
    EXPECT_EQ(little, length + 1) << r.what;
    EXPECT_EQ(small[0], u'x') << r.what;
  }
}

}  // namespace
