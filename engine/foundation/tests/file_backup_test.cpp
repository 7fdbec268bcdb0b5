// Backups by rename beside the file or into the backup folder, with an old
// backup kept when the rename fails; and the joining of comment lines.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "engine/foundation/comment_lines.h"
#include "engine/foundation/file_backup.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/settings_file.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/ui_services.h"
#include "tests/support/temp_dir.h"

namespace {

// Moves files aside with rename_to_backup and checks the return value, the path given back, the
// contents on disk and the messages shown. The tests work on real files in a temporary folder, and
// a BackupPath setting read from an ini file there sends the backup to another folder. SetUp loads
// the language file and then clears the messages, so that a test counts its own. The joining of
// comment lines at the end needs none of this and runs without the fixture.
class FileBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
  }
  void TearDown() override {
    // The ini settings outlive the fixture; left in place, a BackupPath would send the next test's
    // backups to this test's folder.
    free_ini_table(0);
    vfile_close_all();
    lang_file_load(1, nullptr);
  }

  void use_backup_folder(const std::string& folder) {
    dir.write("backup.ini", "BackupPath=" + folder + "\n");
    ASSERT_EQ(read_ini_file(dir.file("backup.ini").c_str(), 0, 0), 1);
  }
  bool exists(const std::string& name) const {
    struct stat st;
    return stat(dir.file(name).c_str(), &st) == 0;
  }
  std::vector<int> shown_numbers_levels() const {
    std::vector<int> levels;
    for (const shown_message& m : shown_messages()) levels.push_back(m.level);
    return levels;
  }

  delvo_test::temp_dir dir;
};

// The 2 goes between the point and the extension, so model.mdl becomes model.2mdl. With no
// extension, or one longer than four characters, ".2" is put at the end.
TEST_F(FileBackupTest, BesideTheFileTheExtensionGetsATwo) {
  struct name_case {
    const char* file;
    const char* backup;
  };
  const name_case cases[] = {
      {"model.mdl", "model.2mdl"},
      {"notes", "notes.2"},
      {"data.json", "data.2json"},
      {"archive.tarball", "archive.tarball.2"},  // an extension of more than four characters
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.file);
    dir.write(c.file, "new");
    std::string out;
    EXPECT_EQ(rename_to_backup(dir.file(c.file).c_str(), &out), 1);
    EXPECT_EQ(out, dir.file(c.backup));
    EXPECT_FALSE(exists(c.file));
    EXPECT_EQ(dir.read(c.backup), "new");
  }
  // A missing file leaves nothing to back up and counts as success. The stale text shows that the
  // path is emptied and not just left alone.
  std::string out = "stale";
  EXPECT_EQ(rename_to_backup(dir.file("missing.mdl").c_str(), &out), 1);
  EXPECT_EQ(out, "");
}

TEST_F(FileBackupTest, AnOldReadOnlyBackupIsReplacedByTheRename) {
  dir.write("model.2mdl", "old");
  // A rename needs write permission for the folder, not for the file it replaces, so the read-only
  // backup is no obstacle.
  chmod(dir.file("model.2mdl").c_str(), 0444);
  dir.write("model.mdl", "new");
  std::string out;
  EXPECT_EQ(rename_to_backup(dir.file("model.mdl").c_str(), &out), 1);
  EXPECT_EQ(dir.read("model.2mdl"), "new");
}

TEST_F(FileBackupTest, TheBackupFolderTakesTheFileUnderItsOwnName) {
  mkdir(dir.file("saved").c_str(), 0755);
  use_backup_folder(dir.file("saved"));
  dir.write("model.mdl", "new");
  std::string out;
  EXPECT_EQ(rename_to_backup(dir.file("model.mdl").c_str(), &out), 1);
  EXPECT_EQ(out, dir.file("saved/model.mdl"));
  EXPECT_EQ(dir.read("saved/model.mdl"), "new");
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(FileBackupTest, AMissingBackupFolderFallsBackBesideTheFileAndKeepsTheOldBackup) {
  use_backup_folder(dir.file("no such folder"));
  dir.write("model.2mdl", "old");
  dir.write("model.mdl", "new");
  std::string out;
  EXPECT_EQ(rename_to_backup(dir.file("model.mdl").c_str(), &out), 1);
  EXPECT_EQ(out, dir.file("model.2mdl"));
  EXPECT_EQ(dir.read("model.2mdl"), "new");
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_LT(shown_messages()[0].level, 8) << "reported without returning to the command";

  // When the rename beside the file fails as well, the old backup is kept.
  free_ini_table(0);
  clear_shown_messages();
  dir.write("model.2mdl", "old");
  mkdir(dir.file("locked").c_str(), 0755);
  dir.write("locked/model.mdl", "new");
  dir.write("locked/model.2mdl", "old");
  // Locked after both files are written: without write permission a folder allows no rename inside
  // it, though its files can still be read.
  chmod(dir.file("locked").c_str(), 0555);
  // Root is not bound by the folder's permissions, so for it the rename succeeds and the checks
  // below are left out.
  EXPECT_EQ(rename_to_backup(dir.file("locked/model.mdl").c_str(), &out), geteuid() == 0 ? 1 : 0);
  // Write permission is given back so that the folder can be emptied again.
  chmod(dir.file("locked").c_str(), 0755);
  if (geteuid() != 0) {
    // The path names the intended backup even though the rename failed.
    EXPECT_EQ(out, dir.file("locked/model.2mdl"));
    EXPECT_EQ(dir.read("locked/model.2mdl"), "old");
    EXPECT_EQ(dir.read("locked/model.mdl"), "new");
    EXPECT_EQ(shown_numbers_levels(), std::vector<int>{8});
  }
}

// A backslash at the end of a line is dropped and the next line follows directly, whatever the
// breaks flag says: "a\" and "b" give "ab" with 1 and with 0. Other lines get a line break between
// them if the flag is set, and none comes after the last. No lines at all give an empty text.
TEST(CommentLines, BackslashesJoinLinesAndLineBreaksSeparateTheRest) {
  struct join_case {
    std::vector<const char*> lines;
    int breaks;
    const char* joined;
  };
  const join_case cases[] = {
      {{"a\\", "b"}, 1, "ab"},
      {{"a\\", "b"}, 0, "ab"},
      {{"one", "two", "three"}, 1, "one\ntwo\nthree"},
      {{"one", "two"}, 0, "onetwo"},
      {{"end\\"}, 1, "end"},
      {{"x", "y\\"}, 1, "x\ny"},
      {{}, 1, ""},
  };
  for (const join_case& c : cases) {
    EXPECT_STREQ(join_comment_lines(c.lines.data(), int(c.lines.size()), c.breaks), c.joined);
  }
}

}  // namespace
