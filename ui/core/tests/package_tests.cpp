// The package file layer over a package written by the test zip writer:
// mounting, names (a surrogate pair among them), reading, extracting, and
// damaged or missing input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/unicode.h"
#include "tests/support/workbook_writer.h"
#include "tests/support/temp_dir.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/project.h"

namespace {

// Turns the UTF-8 paths of the temp folder into the UTF-16 the layer takes. The result is a
// temporary, so its c_str() holds only until the end of the call it is passed to.
std::u16string w(const std::string& s) { return plat_utf8_to_utf16(s); }

// Each test gets its own temp folder and a freshly started file layer. SetUp only writes the
// package; a test must mount it before any name inside it resolves.
class Packages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(UCODE_PHYSFS_init(nullptr));
    // The screen's length is given explicitly because its third byte is zero, which would
    // otherwise end the string. The clef's name is four UTF-8 bytes and becomes a surrogate pair
    // in UTF-16.
    ASSERT_NO_THROW(delvo_test::write_zip(dir.file("model.dpk"), {{"project.qpr", "[Project]\r\nName=Sample\r\n"},
                                                       {"Screens/Main.qnn", std::string("\x01\x02\x00\x03", 4)},
                                                       {"Screens/\xF0\x9D\x84\x9E.txt", "clef"},
                                                       {"empty.txt", ""}}, true));
    std::filesystem::create_directories(dir.file("out"));
  }
  // Runs before dir is destroyed, so the layer lets go of the package while the folder is still
  // there, and no mount carries over into the next test.
  void TearDown() override { UCODE_PHYSFS_deinit(); }
  delvo_test::temp_dir dir;
};

TEST_F(Packages, MountedPackageIsReadThroughWideNames) {
  ASSERT_TRUE(UCODE_PHYSFS_mount(w(dir.file("model.dpk")).c_str(), nullptr, 1));
  char16_t* point = UCODE_PHYSFS_getMountPoint(w(dir.file("model.dpk")).c_str());
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(std::u16string(point), u"/");  // a null mount point is the root
  UCODE_PHYSFS_free(point);

  EXPECT_TRUE(UCODE_PHYSFS_exists(u"project.qpr"));
  EXPECT_TRUE(UCODE_PHYSFS_isDirectory(u"Screens"));
  EXPECT_FALSE(UCODE_PHYSFS_isDirectory(u"project.qpr"));
  EXPECT_FALSE(UCODE_PHYSFS_exists(u"missing.txt"));
  EXPECT_EQ(UCODE_PHYSFS_GetFileSize(u"missing.txt"), 0);
  EXPECT_EQ(UCODE_PHYSFS_GetFileSize(u"Screens/Main.qnn"), 4);

  // The list ends with a null pointer. The names are copied before freeList, since the list and
  // its strings belong to the layer.
  char16_t** names = UCODE_PHYSFS_enumerateFiles(u"Screens");
  ASSERT_NE(names, nullptr);
  std::vector<std::u16string> listed;
  for (char16_t** p = names; *p; ++p) listed.emplace_back(*p);
  UCODE_PHYSFS_freeList(names);
  // The order of enumeration is not part of the check. Sorted by UTF-16 unit, 'M' (0x4D) comes
  // before the clef's first surrogate (0xD834).
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::u16string>{u"Main.qnn", u"\U0001D11E.txt"}));
  EXPECT_EQ(UCODE_PHYSFS_GetFileSize(u"Screens/\U0001D11E.txt"), 4);

  PHYSFS_File* f = UCODE_PHYSFS_openRead(u"project.qpr");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(UCODE_PHYSFS_fileLength(f), 24);
  char buffer[32] = {};
  // Asks for 8 objects of 4 bytes, exactly the 32 the buffer holds. The file has 24 bytes, so 24 /
  // 4 = 6 objects come back: the result counts objects, not bytes.
  EXPECT_EQ(UCODE_PHYSFS_read(f, buffer, 4, 8), 6);  // whole 4-byte objects only
  EXPECT_EQ(std::string(buffer, 9), "[Project]");
  EXPECT_TRUE(UCODE_PHYSFS_close(f));
}

TEST_F(Packages, ExtractingToMemoryAndToTheWriteFolder) {
  ASSERT_TRUE(UCODE_PHYSFS_mount(w(dir.file("model.dpk")).c_str(), nullptr, 1));
  ASSERT_TRUE(UCODE_PHYSFS_setWriteDir(w(dir.file("out")).c_str()));

  // A null pointer with size 0 asks the layer to allocate. The caller then owns the block and
  // gives it back through FreeFileMemoryBuffer, which takes the pointer's address.
  void* made = nullptr;
  EXPECT_EQ(UCODE_PHYSFS_ExtractFileToMemory(u"Screens/Main.qnn", &made, 0), 4);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(made), 4), std::string("\x01\x02\x00\x03", 4));
  EXPECT_EQ(UCODE_PHYSFS_FreeFileMemoryBuffer(&made), 1);
  EXPECT_EQ(UCODE_PHYSFS_FreeFileMemoryBuffer(nullptr), 0);

  // The caller's own buffer: used when the file fits, untouched otherwise.
  char mine[8] = "-------";
  void* given = mine;
  EXPECT_EQ(UCODE_PHYSFS_ExtractFileToMemory(u"Screens/Main.qnn", &given, sizeof mine), 4);
  // An unchanged pointer shows that no block was allocated in place of the caller's buffer, so
  // there is nothing to free here.
  EXPECT_EQ(given, static_cast<void*>(mine));
  // This byte lies behind the zero at index 2, so a copy that stopped at a zero would miss it.
  EXPECT_EQ(mine[3], '\x03');
  char tiny[8] = "-------";
  void* small = tiny;
  // 24 bytes do not fit in 8: the result is 0 and not even a part is copied.
  EXPECT_EQ(UCODE_PHYSFS_ExtractFileToMemory(u"project.qpr", &small, sizeof tiny), 0);
  EXPECT_EQ(std::string(tiny), "-------");
  void* none = nullptr;
  // An empty file gives the same 0 as a failure, and the pointer stays null.
  EXPECT_EQ(UCODE_PHYSFS_ExtractFileToMemory(u"empty.txt", &none, 0), 0);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(UCODE_PHYSFS_ExtractFileToMemory(u"Screens", &none, 0), 0);  // a folder

  // The second name is relative to the write folder set above, hence out/project.qpr.
  EXPECT_EQ(UCODE_PHYSFS_ExtractFile(u"project.qpr", u"project.qpr"), 1);
  EXPECT_EQ(dir.read("out/project.qpr"), "[Project]\r\nName=Sample\r\n");
  // Nothing is created for an empty file, so the 0 also means there is no output to look for.
  EXPECT_EQ(UCODE_PHYSFS_ExtractFile(u"empty.txt", u"empty.txt"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/empty.txt")));
  EXPECT_EQ(UCODE_PHYSFS_ExtractFile(u"missing.txt", u"missing.txt"), 0);
}

TEST_F(Packages, DamagedOrMissingPackagesDoNotMount) {
  dir.write("broken.dpk", std::string("PK\x03\x04 this is not really a zip", 32));
  EXPECT_FALSE(UCODE_PHYSFS_mount(w(dir.file("broken.dpk")).c_str(), nullptr, 1));
  EXPECT_FALSE(UCODE_PHYSFS_mount(w(dir.file("nowhere.dpk")).c_str(), nullptr, 1));
  EXPECT_EQ(UCODE_PHYSFS_getMountPoint(w(dir.file("broken.dpk")).c_str()), nullptr);
  // The name exists in model.dpk, but this test never mounts that package, and the failed mounts
  // must add nothing to the search path.
  EXPECT_FALSE(UCODE_PHYSFS_exists(u"project.qpr"));
  // A good package cut short.
  const std::string whole = dir.read("model.dpk");
  // A zip keeps its central directory at the end, so the first half still begins like a good
  // package but has lost its index.
  dir.write("short.dpk", whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(UCODE_PHYSFS_mount(w(dir.file("short.dpk")).c_str(), nullptr, 1));
}

}  // namespace

// A key of a project file inside a package is read from its section only: a
// value that holds a section's header text does not open that section, and
// section names compare as settings files compare them, case ignored. Keys
// compare whole (trimmed, case ignored).
TEST_F(Packages, ProjectKeysAreReadFromTheirOwnSection) {
  // Each wrong value sits where a looser reader would find it first. Were Note's value taken for a
  // header, Start would give "Wrong"; matching by prefix or suffix would stop at TitleBar or Sub
  // Title before reaching Title. The later Start in [Last] shows that a section ends at the next
  // header.
  ASSERT_NO_THROW(delvo_test::write_zip(dir.file("keys.dpk"),
                                        {{"keys.qpr",
                                          "[Other]\r\nNote=[Screens]\r\nStart=Wrong\r\n"
                                          "[ SCREENS ]\r\nStart = Main\r\n[Last]\r\nStart=Later\r\n"
                                          "[Props]\r\nTitleBar=Wrong\r\nSub Title=Wrong\r\nTitle = Right\r\n"}},
                                        true));
  ASSERT_TRUE(UCODE_PHYSFS_mount(w(dir.file("keys.dpk")).c_str(), nullptr, 1));
  // An empty value stands for a key or section that is not found.
  const struct {
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  } cases[] = {{u"Screens", u"Start", u"Main"}, {u"screens", u"start", u"Main"}, {u"Other", u"Note", u"[Screens]"},
               {u"Last", u"Start", u"Later"},   {u"Missing", u"Start", u""},   {u"Screens", u"Note", u""},
               // the whole key, blanks around it ignored: no longer or shorter key matches
               {u"Props", u"Title", u"Right"},  {u"Props", u" Title ", u"Right"}, {u"Props", u"Titl", u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE((CString(c.section) + u"/" + c.key).ToUtf8());
    CString value;
    // The result is the value's length in UTF-16 units: 4 for "Main", 9 for "[Screens]" and 0 when
    // nothing matches.
    EXPECT_EQ(ReadPackageProfileString(c.section, c.key, value, u"keys.qpr"),
              int(std::char_traits<char16_t>::length(c.value)));
    EXPECT_EQ(value.ToUtf8(), CString(c.value).ToUtf8());
  }
}
