// The shell file operations: a path too long is refused, never cut; the file
// operations refuse a folder with their own last-error value but take a
// pattern of files inside one; deleting a folder that holds the current
// folder steps out of it first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"
#include "ui/core/shell_file_ops.h"

namespace {

namespace fs = std::filesystem;

CString at(const delvo_test::temp_dir& dir, const std::string& name) { return CString::FromUtf8(dir.file(name)); }

TEST(ShellFileOps, FilesOperationsRefuseFoldersAndOverLongPaths) {
  delvo_test::temp_dir dir;
  fs::create_directories(dir.file("folder"));
  dir.write("folder/a.txt", "a");
  dir.write("folder/b.txt", "b");
  dir.write("keep.txt", "k");
  // A name of 300 characters: cut at 260 it would name another file.
  const CString long_name = at(dir, "folder/") + CString(std::u16string(300 - dir.file("folder/").size(), u'x').c_str());

  SetLastError(0);
  EXPECT_EQ(ShellDeleteFiles(at(dir, "folder"), 1), 0);
  EXPECT_EQ(GetLastError(), SHELL_FOLDERS_ONLY);
  EXPECT_TRUE(fs::exists(dir.file("folder/a.txt")));
  EXPECT_EQ(ShellCopyFiles(at(dir, "folder"), at(dir, "copy"), 1), 0);
  EXPECT_FALSE(fs::exists(dir.file("copy")));

  EXPECT_EQ(ShellCopyFiles(at(dir, "keep.txt"), long_name, 1), 0);
  EXPECT_EQ(ShellCopy(at(dir, "keep.txt"), long_name, 1), 0);
  EXPECT_EQ(ShellDeleteFiles(long_name, 1), 0);
  // Its last part may pass the file system's limit on a name (a short test
  // folder): then nothing could be made under it either.
  std::error_code too_long;
  EXPECT_FALSE(fs::exists(long_name.ToUtf8(), too_long));

  // A pattern of the files inside the folder is taken.
  EXPECT_EQ(ShellCopyFiles(at(dir, "keep.txt"), at(dir, "folder/keep.txt"), 1), 1);
  EXPECT_EQ(ShellDeleteFiles(at(dir, "folder/*.txt"), 1), 1);
  EXPECT_FALSE(fs::exists(dir.file("folder/a.txt")));
  EXPECT_FALSE(fs::exists(dir.file("folder/keep.txt")));
  EXPECT_TRUE(fs::exists(dir.file("keep.txt")));
}

TEST(ShellFileOps, AFolderHoldingTheCurrentFolderIsLeftBeforeItGoes) {
  delvo_test::temp_dir dir;
  fs::create_directories(dir.file("outer/inner/deep"));
  dir.write("outer/inner/deep/f.txt", "f");
  fs::create_directories(dir.file("elsewhere"));
  {
    // A current folder elsewhere stays where it is.
    delvo_test::scoped_current_directory here(dir.file("elsewhere"));
    fs::create_directories(dir.file("gone"));
    EXPECT_EQ(ShellDeleteFolder(at(dir, "gone"), 1), 1);
    char16_t now[1024] = {};
    GetCurrentDirectoryW(1024, now);
    EXPECT_NE(CString(now).ToUtf8().find("elsewhere"), std::string::npos);
  }
  delvo_test::scoped_current_directory here(dir.file("outer/inner/deep"));
  EXPECT_EQ(ShellDeleteFolder(at(dir, "outer/inner"), 1), 1);
  EXPECT_FALSE(fs::exists(dir.file("outer/inner")));
  char16_t now[1024] = {};
  GetCurrentDirectoryW(1024, now);
  std::string current = CString(now).ToUtf8();
  while (current.size() > 1 && current.back() == '/') current.pop_back();
  EXPECT_EQ(current, dir.file("outer"));
}

TEST(ShellFileOps, PathTests) {
  const struct {
    const char16_t* folder;
    const char16_t* path;
    int inside;
  } inside[] = {
      {u"C:\\Projects", u"c:\\projects\\a.qnp", 1},  // case ignored
      {u"C:\\Projects", u"C:\\Projects\\", 0},       // not two characters longer
      {u"C:\\Projects", u"C:\\ProjectsX\\a", 0},     // a sibling sharing the prefix
      {u"/home/p", u"/home/p/x", 1},
  };
  for (const auto& c : inside) EXPECT_EQ(IsInsideFolder(c.folder, c.path), c.inside) << CString(c.path).ToUtf8();
  const struct {
    const char16_t* text;
    char16_t letter;
  } roots[] = {{u"C:", u'C'}, {u"d:\\", u'd'}, {u"C:/", 0}, {u"1:", 0}, {u"C:\\x", 0}, {u"C", 0}};
  for (const auto& c : roots) EXPECT_EQ(DriveRootLetter(c.text), c.letter) << CString(c.text).ToUtf8();
}

}  // namespace
