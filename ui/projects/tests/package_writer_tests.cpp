// The package writer: entries named below the project folder with "/",
// stored or deflated by their names, read back with the zip library as a
// package reader would; links and paths outside the folder refused; the
// package appears only when complete.
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"
#include "ui/projects/tests/project_files.h"
#include "ui/projects/package_writer.h"

namespace {

namespace fs = std::filesystem;

CString wide(const std::string& utf8) { return CString::FromUtf8(utf8); }

struct read_entry {
  int method = -1;
  std::string bytes;
  bool utf8_flag = false;
};

// Every entry of the zip at `path`: its compression method and contents.
std::map<std::string, read_entry> read_zip(const std::string& path) {
  std::map<std::string, read_entry> out;
  unzFile zip = unzOpen64(path.c_str());
  if (!zip) return out;
  for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
    char name[1024];
    unz_file_info64 info{};
    unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    read_entry e;
    e.method = int(info.compression_method);
    e.utf8_flag = (info.flag & (1u << 11)) != 0;
    if (unzOpenCurrentFile(zip) == UNZ_OK) {
      char block[4096];
      int n;
      while ((n = unzReadCurrentFile(zip, block, sizeof block)) > 0) e.bytes.append(block, size_t(n));
      unzCloseCurrentFile(zip);
    }
    out[name] = e;
  }
  unzClose(zip);
  return out;
}

bool has_temporary(const std::string& folder) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) return true;
  return false;
}

TEST(PackageWriter, EntryNamesLieBelowTheProjectFolder) {
  struct row {
    const char16_t* root;
    const char16_t* path;
    const char16_t* entry;  // empty: refused
  } rows[] = {
      {u"C:\\p\\", u"C:\\p\\Screens\\Main.QNN", u"Screens/Main.QNN"},
      {u"C:\\p\\", u"c:\\P\\model\\m.qpm", u"model/m.qpm"},  // the folder's case is the file system's
      {u"/tmp/p/", u"/tmp/p/Sample.qnp", u"Sample.qnp"},
      {u"/tmp/p/", u"/tmp/p\\Images\\a.bmp", u"Images/a.bmp"},
      {u"C:\\p", u"C:\\p\\x.txt", u"x.txt"},
      {u"C:\\p\\", u"C:\\pq\\x.txt", u""},                // a sibling sharing the prefix
      {u"C:\\p", u"C:\\pq\\x.txt", u""},
      {u"C:\\p\\", u"C:\\p\\", u""},                      // the folder itself
      {u"C:\\p\\", u"C:\\p\\..\\secret.txt", u""},        // climbing out
      {u"C:\\p\\", u"C:\\p\\a\\.\\b.txt", u""},
      {u"C:\\p\\", u"D:\\p\\x.txt", u""},
      {u"", u"C:\\p\\x.txt", u""},
  };
  for (const row& r : rows)
    EXPECT_EQ(CPackageWriter::EntryName(r.root, r.path), CString(r.entry)) << CString(r.path).ToUtf8();
  const CString root = u"C:\\p\\";
  EXPECT_EQ(CPackageWriter::EntryName(root, root + CString(u'a', 259)).GetLength(), 259);
  EXPECT_TRUE(CPackageWriter::EntryName(root, root + CString(u'a', 260)).IsEmpty());  // refused, never cut
}

TEST(PackageWriter, StoredByTheirNamesDeflatedOtherwise) {
  for (const char16_t* name : {u"a.Z", u"b.ZIP", u"c.zoo", u"d.arc", u"e.lzh", u"f.arj", u"g.gz", u"h.TGZ", u"i.dpk"})
    EXPECT_TRUE(CPackageWriter::IsStoredByName(name)) << CString(name).ToUtf8();
  for (const char16_t* name : {u"a.qnn", u"b.qpm", u"c.txt", u"zip", u"d.gzip", u"e.z1"})
    EXPECT_FALSE(CPackageWriter::IsStoredByName(name)) << CString(name).ToUtf8();
}

TEST(PackageWriter, WritesEntriesThatReadBack) {
  delvo_test::temp_dir dir;
  const std::string text(5000, 'x');
  delvo_test::put(dir, "p/Screens/Main.QNN", text);
  delvo_test::put(dir, "p/Common/old.zip", "PK-already-packed");
  delvo_test::put(dir, "p/Images/\xC3\xA9t\xC3\xA9.txt", "summer");
  const CString root = wide(dir.file("p/"));
  CPackageWriter writer;
  ASSERT_TRUE(writer.Create(wide(dir.file("p/P.dpk"))));
  for (const char* name : {"Screens/Main.QNN", "Common/old.zip", "Images/\xC3\xA9t\xC3\xA9.txt"}) {
    const CString full = root + wide(name);
    EXPECT_EQ(writer.AddFile(full, CPackageWriter::EntryName(root, full)), CPackageWriter::added) << name;
  }
  // Until it is closed the package is not there under its name.
  EXPECT_FALSE(fs::exists(dir.file("p/P.dpk")));
  ASSERT_TRUE(writer.Commit());
  EXPECT_FALSE(has_temporary(dir.file("p")));
  const auto entries = read_zip(dir.file("p/P.dpk"));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries.at("Screens/Main.QNN").method, 8);  // deflated
  EXPECT_EQ(entries.at("Screens/Main.QNN").bytes, text);
  EXPECT_EQ(entries.at("Common/old.zip").method, 0);  // stored
  EXPECT_EQ(entries.at("Common/old.zip").bytes, "PK-already-packed");
  const read_entry& unicode = entries.at("Images/\xC3\xA9t\xC3\xA9.txt");
  EXPECT_TRUE(unicode.utf8_flag);
  EXPECT_EQ(unicode.bytes, "summer");
  EXPECT_FALSE(entries.at("Common/old.zip").utf8_flag);
}

TEST(PackageWriter, LinksAndMissingFilesAreLeftOut) {
  delvo_test::temp_dir dir;
  delvo_test::put(dir, "secret.txt", "not the project's");
  delvo_test::put(dir, "p/a.txt", "a");
  fs::create_symlink(dir.file("secret.txt"), dir.file("p/link.txt"));
  fs::create_directory(dir.file("p/folder"));
  const CString root = wide(dir.file("p/"));
  CPackageWriter writer;
  ASSERT_TRUE(writer.Create(wide(dir.file("p/P.dpk"))));
  EXPECT_EQ(writer.AddFile(root + u"link.txt", u"link.txt"), CPackageWriter::refused);
  EXPECT_EQ(writer.AddFile(root + u"folder", u"folder"), CPackageWriter::refused);
  EXPECT_EQ(writer.AddFile(root + u"gone.txt", u"gone.txt"), CPackageWriter::cannot_open);
  EXPECT_EQ(writer.AddFile(root + u"a.txt", u"a\\b.txt"), CPackageWriter::refused);  // never a "\" in a name
  EXPECT_EQ(writer.AddFile(root + u"a.txt", u"a.txt"), CPackageWriter::added);
  ASSERT_TRUE(writer.Commit());
  const auto entries = read_zip(dir.file("p/P.dpk"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.begin()->first, "a.txt");
}

TEST(PackageWriter, AFailureLeavesThePackageAsItWas) {
  delvo_test::temp_dir dir;
  delvo_test::put(dir, "p/a.txt", "new");
  delvo_test::put(dir, "p/P.dpk", "the old package");
  const CString root = wide(dir.file("p/"));
  {
    // Abandoned part way: the old package stays, no temporary is left.
    CPackageWriter writer;
    ASSERT_TRUE(writer.Create(wide(dir.file("p/P.dpk"))));
    EXPECT_EQ(writer.AddFile(root + u"a.txt", u"a.txt"), CPackageWriter::added);
    writer.Abandon();
  }
  EXPECT_EQ(dir.read("p/P.dpk"), "the old package");
  EXPECT_FALSE(has_temporary(dir.file("p")));
  {
    // Destroyed without a commit: the same.
    CPackageWriter writer;
    ASSERT_TRUE(writer.Create(wide(dir.file("p/P.dpk"))));
  }
  EXPECT_EQ(dir.read("p/P.dpk"), "the old package");
  EXPECT_FALSE(has_temporary(dir.file("p")));
  // A package whose name is taken by a folder cannot be put in place.
  fs::create_directories(dir.file("p/Q.dpk/inside"));
  CPackageWriter blocked;
  ASSERT_TRUE(blocked.Create(wide(dir.file("p/Q.dpk"))));
  EXPECT_EQ(blocked.AddFile(root + u"a.txt", u"a.txt"), CPackageWriter::added);
  EXPECT_FALSE(blocked.Commit());
  EXPECT_TRUE(fs::is_directory(dir.file("p/Q.dpk/inside")));
  EXPECT_FALSE(has_temporary(dir.file("p")));
  // A folder that does not exist gives no package at all.
  CPackageWriter nowhere;
  EXPECT_FALSE(nowhere.Create(wide(dir.file("missing/P.dpk"))));
}

}  // namespace

// A publisher killed mid-write left its temporary beside the package: the
// next package of that name removes it. A live process's temporary stays.
TEST(PackageWriter, TheNextPackageRemovesAKilledPublishersTemporary) {
  delvo_test::temp_dir dir;
  const pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string dead = "p/.P.dpk.tmp-" + std::to_string(gone) + "-1";
  const std::string live = "p/.P.dpk.tmp-" + std::to_string(getppid()) + "-1";
  delvo_test::put(dir, dead, "half a package");
  delvo_test::put(dir, live, "a package being written");
  CPackageWriter writer;
  ASSERT_TRUE(writer.Create(wide(dir.file("p/P.dpk"))));
  EXPECT_FALSE(fs::exists(dir.file(dead)));
  EXPECT_TRUE(fs::exists(dir.file(live)));
  writer.Abandon();
}
