// Memory files: growth, reading and writing, committing and flushing (a
// failed write keeps the memory file), copying, comparing and listing.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/foundation/report.h"
#include "engine/foundation/tests/vfile_test_support.h"

namespace {

using vfile_test::vfile_fixture;

// Adds a file size limit to the shared fixture, so that a write can be made to fail on demand, and
// helpers that make memory files. The limit belongs to the whole test process, which is why it has
// to be undone after each test.
class VfileMemoryTest : public vfile_fixture {
 protected:
  void TearDown() override {
    // The flag matters because old_limit_ is zero until a limit has been set: restoring it unasked
    // would forbid writing even one byte to files for the rest of the process.
    if (limited_) {
      setrlimit(RLIMIT_FSIZE, &old_limit_);
      signal(SIGXFSZ, SIG_DFL);
    }
    // The base fixture is taken down last, once files can be written normally again.
    vfile_fixture::TearDown();
  }

  // Makes every write beyond `bytes` of a file fail (as a full disk would).
  void limit_file_size(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_limit_);
    // By default this signal ends the process when a write passes the limit. With it ignored the
    // write fails with an error, which the code under test can then handle.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_limit_;
    // Only the soft limit is lowered. The hard limit stays where it was, so the old value can be
    // set again without special rights.
    limit.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    limited_ = true;
  }
  void lift_file_size_limit() {
    // Undoing the limit in the middle of a test lets the same write be tried again in the same
    // process. Clearing the flag then tells TearDown that nothing is left to restore.
    setrlimit(RLIMIT_FSIZE, &old_limit_);
    limited_ = false;
  }

  // A memory file of `path` holding `content`.
  static void make_memory_file(const std::string& file, const std::string& content) {
    // The 1 asks for a memory file directly, so this works whether or not memory_file_mode is set.
    int slot = vfile_create(file.c_str(), 1);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(write_text(slot, content), static_cast<int32_t>(content.size()));
    ASSERT_EQ(vfile_close(slot), 1);
  }

  // The number tells whether a file is still the same one: a file replaced by renaming another
  // onto it has a different inode, even when the bytes are equal. A missing file gives 0.
  static ino_t inode_of(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // The letters a to z over and over, so pattern(28) ends in "ab". A shorter pattern is a prefix
  // of each longer one, which the comparison test relies on.
  static std::string pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
  }

  bool limited_ = false;
  rlimit old_limit_{};
};

// The block starts at 8192 bytes. The 10000 bytes do not fit, and since half of 8192 is less than
// the write, the block grows by the write's length to 18192. Closing gives back what is unused and
// leaves 10000.
TEST_F(VfileMemoryTest, AMemoryFileGrowsAndIsShrunkToItsSizeWhenClosed) {
  int slot = vfile_create("big.dat", 1);
  ASSERT_GE(slot, 0);
  vfile_slot_info info;
  ASSERT_TRUE(vfile_inspect_slot(slot, &info));
  EXPECT_EQ(info.kind, VF_KIND_MEMORY);
  EXPECT_EQ(info.capacity, 8192);
  EXPECT_TRUE(info.writable);
  std::string bytes = pattern(10000);
  EXPECT_EQ(write_text(slot, bytes), 10000);
  ASSERT_TRUE(vfile_inspect_slot(slot, &info));
  EXPECT_EQ(info.capacity, 18192) << "8192 + the write's 10000 bytes";
  EXPECT_EQ(info.size, 10000);
  EXPECT_EQ(vfile_close(slot), 1);
  ASSERT_EQ(vfile_directory_count(), 1);
  EXPECT_EQ(vfile_directory_block_bytes(0), 10000u) << "closing shrinks the block";
  EXPECT_EQ(vfile_exists("big.dat", 0), VF_IN_MEMORY);
  EXPECT_EQ(vfile_exists("big.dat", 1), VF_ABSENT) << "nothing on disk";
  EXPECT_EQ(read_file("BIG.DAT"), bytes);

  // Opened for writing, the capacity is the size; a small write grows it by half.
  slot = vfile_open("big.dat", VF_RDWR);
  ASSERT_TRUE(vfile_inspect_slot(slot, &info));
  EXPECT_EQ(info.capacity, 10000);
  // Appending 4 bytes to a full block of 10000 must enlarge it. Half the capacity, 5000, is more
  // than the 4 bytes needed, so it becomes 15000; many small writes thus do not each enlarge the
  // block.
  vfile_seek(slot, 0, 2);
  EXPECT_EQ(write_text(slot, "tail"), 4);
  ASSERT_TRUE(vfile_inspect_slot(slot, &info));
  EXPECT_EQ(info.capacity, 15000);
  vfile_close(slot);
  EXPECT_EQ(read_file("big.dat"), bytes + "tail");
}

// A slot opened for reading stays within 0 and the 10 bytes held. The steps build on each other:
// 20 stops at 10, 5 back is 5, 50 back stops at 0, and 3 before the end is 7, which leaves "789"
// to read.
TEST_F(VfileMemoryTest, SeekingIsClampedAndAReadSlotWritesNothing) {
  make_memory_file("m.dat", "0123456789");
  int slot = vfile_open("m.dat", VF_RDONLY);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(vfile_seek(slot, 20, 0), 10) << "at most the size when opened for reading";
  EXPECT_EQ(vfile_seek(slot, -5, 1), 5);
  EXPECT_EQ(vfile_seek(slot, -50, 1), 0) << "never below 0";
  EXPECT_EQ(vfile_seek(slot, -3, 2), 7);
  EXPECT_EQ(read_all(slot), "789");
  EXPECT_EQ(vfile_write(slot, "x", 1), 0);
  EXPECT_EQ(vfile_set_size(slot, 2), -1) << "disk files only";
  vfile_close(slot);

  slot = vfile_open("m.dat", VF_RDWR);
  EXPECT_EQ(vfile_seek(slot, 12, 0), 12) << "a writable memory file may be positioned beyond its end";
  // The slot stands at 12 in a file of 10 bytes, so the two skipped bytes must come out as zeros
  // and the size becomes 14.
  EXPECT_EQ(write_text(slot, "xy"), 2);
  vfile_close(slot);
  // The length is given because the literal contains zero bytes; without it the string would end
  // after the digit 9.
  EXPECT_EQ(read_file("m.dat"), std::string("0123456789\0\0xy", 14));
}

// With the mode set, creation makes a memory file although its second argument is 0. Creating the
// same name again must empty the existing entry, since "second" is shorter than "first run" and
// old bytes would otherwise show behind it.
TEST_F(VfileMemoryTest, MemoryModeMakesMemoryFilesAndReusesOnesWithContent) {
  memory_file_mode = 1;
  int slot = vfile_create("run.qdf", 0);
  vfile_slot_info info;
  ASSERT_TRUE(vfile_inspect_slot(slot, &info));
  EXPECT_EQ(info.kind, VF_KIND_MEMORY);
  write_text(slot, "first run");
  vfile_close(slot);

  slot = vfile_create("run.qdf", 0);
  ASSERT_TRUE(vfile_inspect_slot(slot, &info));
  EXPECT_EQ(info.size, 0) << "opened read-write and emptied";
  write_text(slot, "second");
  vfile_close(slot);
  EXPECT_EQ(read_file("run.qdf"), "second");
  EXPECT_EQ(vfile_directory_count(), 1);
}

// Passing -2 drops the memory file while a reader still has it open. The slot must not reach the
// freed bytes: it reads 0, seeks to -1 and only has to be closed.
TEST_F(VfileMemoryTest, ADroppedMemoryFileLeavesItsOpenSlotsHarmless) {
  make_memory_file("gone.dat", "content");
  int reader = vfile_open("gone.dat", VF_RDONLY);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(prepare_file_for_write("gone.dat", -2), 1);
  EXPECT_EQ(vfile_exists("gone.dat", 0), VF_ABSENT);
  char buffer[4];
  EXPECT_EQ(vfile_read(reader, buffer, 4), 0);
  EXPECT_EQ(vfile_seek(reader, 0, 0), -1) << "a slot of unknown kind";
  EXPECT_EQ(vfile_close(reader), 1);
}

// A commit moves the file and does not copy it: once the bytes are on disk the memory entry is
// gone, so the lookup now finds the disk file. The result is the full path that was written.
TEST_F(VfileMemoryTest, CommittingWritesTheFileAndDropsTheMemoryFile) {
  make_memory_file("out.dat", "committed bytes");
  const char* written = vfile_commit("out.dat", 0);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(std::string(written), path("out.dat"));
  EXPECT_EQ(dir.read("out.dat"), "committed bytes");
  EXPECT_EQ(vfile_exists("out.dat", 0), VF_ON_DISK);
  EXPECT_TRUE(leftover_temporaries().empty());
}

// Without a memory file of that path, 0 simply hands back the full path, even though nothing is on
// disk, whereas -1 answers null. A path returned for 0 is therefore no proof that a file exists.
TEST_F(VfileMemoryTest, CommittingAPathThatIsNoMemoryFile) {
  EXPECT_EQ(std::string(vfile_commit("plain.dat", 0)), path("plain.dat"));
  EXPECT_EQ(vfile_commit("plain.dat", -1), nullptr);
}

// The inode is noted before the commit because equal content alone would not show whether the file
// had been rewritten. No backup may appear either, as nothing was replaced.
TEST_F(VfileMemoryTest, CommitWithoutQuestionsOverAnIdenticalFileWritesNothing) {
  make_memory_file("same.dat", "identical");
  dir.write("same.dat", "identical");
  ino_t before = inode_of(path("same.dat"));
  const char* written = vfile_commit("same.dat", -1);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(std::string(written), path("same.dat"));
  EXPECT_EQ(inode_of(path("same.dat")), before) << "the disk file is left alone";
  EXPECT_EQ(vfile_exists("same.dat", 0), VF_IN_MEMORY) << "and the memory file kept";
  EXPECT_EQ(vfile_exists("same.dat.bak", 0), VF_ABSENT);
}

// With -1 the old disk file is kept as diff.dat.bak and the new one takes its place without a
// question. There is a single backup, so the older one is overwritten.
TEST_F(VfileMemoryTest, CommitWithoutQuestionsOverADifferentFileBacksItUp) {
  make_memory_file("diff.dat", "new content");
  dir.write("diff.dat", "old content");
  dir.write("diff.dat.bak", "an older backup");
  ASSERT_NE(vfile_commit("diff.dat", -1), nullptr);
  EXPECT_EQ(dir.read("diff.dat"), "new content");
  EXPECT_EQ(dir.read("diff.dat.bak"), "old content");
  EXPECT_EQ(vfile_exists("diff.dat", 0), VF_ON_DISK);
}

// In all three parts the memory file is made first and the disk file turns up later. With 0 the
// disk file wins and the memory bytes are dropped; with 1 the user is asked, and the answer
// decides which of the two stays.
TEST_F(VfileMemoryTest, CommitKeepsADiskFileThatAppearedUnlessAllowedToReplaceIt) {
  make_memory_file("later.dat", "memory");
  dir.write("later.dat", "disk");  // written by someone else after the memory file was made
  EXPECT_EQ(std::string(vfile_commit("later.dat", 0)), path("later.dat"));
  EXPECT_EQ(dir.read("later.dat"), "disk");
  EXPECT_EQ(vfile_exists("later.dat", 0), VF_ON_DISK) << "the memory file is dropped";

  make_memory_file("later2.dat", "memory");
  dir.write("later2.dat", "disk");
  std::string asked;
  question_responder = [&](const std::string& q) {
    asked = q;
    return 0;
  };
  // The result is a path even when the user declines, so a caller cannot learn from it that its
  // bytes were written.
  EXPECT_NE(vfile_commit("later2.dat", 1), nullptr);
  EXPECT_EQ(asked, message_text(559));
  EXPECT_EQ(dir.read("later2.dat"), "disk");

  make_memory_file("later3.dat", "memory");
  dir.write("later3.dat", "disk");
  question_responder = [](const std::string&) { return 1; };
  EXPECT_NE(vfile_commit("later3.dat", 1), nullptr);
  EXPECT_EQ(dir.read("later3.dat"), "memory");
}

// Here the disk file was there before the memory file was made, so replacing it was the intention
// from the start, and even a commit with 0 does so without asking. The order of the two steps is
// what separates this from the test above.
TEST_F(VfileMemoryTest, AMemoryFileMadeOverADiskFileReplacesItWhenCommitted) {
  dir.write("run.qdf", "previous run");
  memory_file_mode = 1;
  int slot = vfile_create("run.qdf", 0);
  write_text(slot, "this run");
  vfile_close(slot);
  EXPECT_EQ(dir.read("run.qdf"), "previous run") << "the old file stays until the new one is written";
  ASSERT_NE(vfile_commit("run.qdf", 0), nullptr);
  EXPECT_EQ(dir.read("run.qdf"), "this run");
}

// The 20000 bytes cannot pass a limit of 4000, so the write breaks off part of the way through.
// The memory file is then the only copy, and it must survive both intact and able to be committed
// again.
TEST_F(VfileMemoryTest, AFailedWriteReportsAndKeepsTheMemoryFile) {
  std::string content = pattern(20000);
  make_memory_file("full.dat", content);
  limit_file_size(4000);
  EXPECT_EQ(vfile_commit("full.dat", 0), nullptr) << "the write fails: no path is returned";
  EXPECT_TRUE(shown(8, format_text(message_text(562), path("full.dat").c_str()))) << "message 562 with the path";
  EXPECT_EQ(vfile_exists("full.dat", 0), VF_IN_MEMORY);
  EXPECT_EQ(vfile_exists("full.dat", 1), VF_ABSENT) << "no partial file";
  EXPECT_TRUE(leftover_temporaries().empty());
  EXPECT_EQ(read_file("full.dat"), content);

  // The limit must be lifted before the second commit, since the same 20000 bytes are written
  // again.
  lift_file_size_limit();
  ASSERT_NE(vfile_commit("full.dat", 0), nullptr);
  EXPECT_EQ(dir.read("full.dat"), content);
}

// The new file breaks off in its temporary, so the previous run is still whole on disk while the
// new one stays in memory.
TEST_F(VfileMemoryTest, AFailedWriteOverAnOldFileLeavesTheOldFile) {
  dir.write("run.qdf", "the previous run");
  memory_file_mode = 1;
  int slot = vfile_create("run.qdf", 0);
  write_text(slot, pattern(20000));
  vfile_close(slot);
  limit_file_size(4000);
  EXPECT_EQ(vfile_commit("run.qdf", 0), nullptr);
  EXPECT_EQ(dir.read("run.qdf"), "the previous run");
  EXPECT_EQ(vfile_exists("run.qdf", 0), VF_IN_MEMORY);
}

// A memory file can be made for a folder that does not exist, and only the commit meets the
// problem. With 0 the file goes to the current directory under its own name; with -1 it is not
// moved elsewhere, but reported with message 561 and kept in memory.
TEST_F(VfileMemoryTest, CommitTriesTheDefaultFolderWhenThePathCannotBeCreated) {
  delvo_test::temp_dir elsewhere;
  make_memory_file(elsewhere.file("missing/x.dat"), "moved");
  const char* written = vfile_commit(elsewhere.file("missing/x.dat").c_str(), 0);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(std::string(written), path("x.dat")) << "the file's name in the current directory";
  EXPECT_EQ(dir.read("x.dat"), "moved");

  make_memory_file(elsewhere.file("missing/y.dat"), "y");
  EXPECT_EQ(vfile_commit(elsewhere.file("missing/y.dat").c_str(), -1), nullptr);
  EXPECT_TRUE(shown(8, message_text(561)));
  EXPECT_EQ(vfile_exists(elsewhere.file("missing/y.dat").c_str(), 0), VF_IN_MEMORY);
}

// With 0 the call only works out the path, reducing sub/../dp.dat although no folder sub was made,
// and the file stays in memory. With -1 it also writes the file out.
TEST_F(VfileMemoryTest, DiskPathCommitsWhenAsked) {
  make_memory_file("dp.dat", "bytes");
  EXPECT_EQ(std::string(vfile_disk_path("sub/../dp.dat", 0)), path("dp.dat"));
  EXPECT_EQ(vfile_exists("dp.dat", 0), VF_IN_MEMORY);
  EXPECT_EQ(std::string(vfile_disk_path("dp.dat", -1)), path("dp.dat"));
  EXPECT_EQ(dir.read("dp.dat"), "bytes");
}

// The argument -1 means all memory files and the result is how many were written. A number from 0
// up names one position in the directory, so 0 fails once the directory is empty.
TEST_F(VfileMemoryTest, FlushingWritesEveryMemoryFile) {
  memory_file_mode = 1;
  for (const char* name : {"a.qdf", "b.qdf", "c.dat"}) {
    int slot = vfile_create(name, 0);
    write_text(slot, std::string("content of ") + name);
    vfile_close(slot);
  }
  EXPECT_EQ(vfile_flush_memory_files(-1), 3);
  EXPECT_EQ(vfile_directory_count(), 0);
  EXPECT_EQ(dir.read("b.qdf"), "content of b.qdf");
  EXPECT_EQ(vfile_flush_memory_files(0), -1) << "no memory file at that position";
}

// Position 1 is b.dat, the second entry, and only that one is written. The -2 then drops what is
// left without writing it, so a.dat is lost and the count of written files is 0.
TEST_F(VfileMemoryTest, FlushingOneOrDroppingAll) {
  make_memory_file("a.dat", "a");
  make_memory_file("b.dat", "b");
  EXPECT_EQ(vfile_flush_memory_files(1), 1);
  EXPECT_EQ(dir.read("b.dat"), "b");
  EXPECT_EQ(vfile_flush_memory_files(-2), 0);
  EXPECT_EQ(vfile_directory_count(), 0);
  EXPECT_EQ(vfile_exists("a.dat", 0), VF_ABSENT);
}

// Once the layer has been closed there is no table at all, which gives -1 and not a count of 0.
TEST_F(VfileMemoryTest, FlushingWithoutATableGivesMinusOne) {
  vfile_close_all();
  EXPECT_EQ(vfile_flush_memory_files(-1), -1);
}

// One file fits under the limit and the other does not. The failure must not stop the flush from
// writing small.dat, and the result counts only the file that was written.
TEST_F(VfileMemoryTest, AFailedFlushReportsAndKeepsTheMemoryFile) {
  make_memory_file("small.dat", "small");
  make_memory_file("large.dat", pattern(20000));
  limit_file_size(4000);
  EXPECT_EQ(vfile_flush_memory_files(-1), 1);
  EXPECT_EQ(dir.read("small.dat"), "small");
  EXPECT_TRUE(shown(8, "large.dat"));
  EXPECT_EQ(vfile_exists("large.dat", 0), VF_IN_MEMORY);
  EXPECT_TRUE(leftover_temporaries().empty());
}

// The loaded runs as the layer sees them.
struct fake_runs {
  // The state is static because the layer is given plain functions, with no object to go with
  // them. It therefore lasts from one test to the next, and a test has to set the path and clear
  // the calls before using it.
  static inline std::string run_path;
  static inline std::vector<std::string> calls;
  // Index 4 stands for the one loaded run and -1 for none. The whole path is compared exactly, so
  // the layer has to ask with the full path.
  static int find(const char* p) { return run_path == p ? 4 : -1; }
  static int close(int index) {
    calls.push_back("close " + std::to_string(index));
    return 1;
  }
  static void suspend(int index) { calls.push_back("suspend " + std::to_string(index)); }
  static int resume(int index, const char*) {
    calls.push_back("resume " + std::to_string(index));
    return 1;
  }
};

// Writing a file that a loaded run holds open must let go of it first and take it up again
// afterwards, in that order. Closing the run is recorded in the same list, so the exact comparison
// also shows that the run was not closed.
TEST_F(VfileMemoryTest, FlushingClosesAndReopensTheFileOfALoadedRun) {
  make_memory_file("loaded.qdf", "run data");
  fake_runs::run_path = path("loaded.qdf");
  fake_runs::calls.clear();
  vfile_links.find_loaded_run = fake_runs::find;
  vfile_links.close_loaded_run = fake_runs::close;
  vfile_links.suspend_run_file = fake_runs::suspend;
  vfile_links.resume_run_file = fake_runs::resume;
  EXPECT_EQ(vfile_flush_memory_files(-1), 1);
  EXPECT_EQ(fake_runs::calls, (std::vector<std::string>{"suspend 4", "resume 4"}));
}

// The result of a copy has three values: 1 for done, 0 for a source that cannot be found, and -1
// for source and target being one path, which SRC.DAT and src.dat are. A missing source must not
// leave an empty target behind.
TEST_F(VfileMemoryTest, CopyingAndComparing) {
  make_memory_file("src.dat", pattern(1500));
  EXPECT_EQ(vfile_copy("src.dat", "SRC.DAT", -1), -1) << "the same path";
  EXPECT_EQ(vfile_copy("src.dat", "copy.dat", -1), 1);
  EXPECT_EQ(dir.read("copy.dat"), pattern(1500));
  EXPECT_EQ(vfile_copy("none.dat", "copy2.dat", -1), 0);
  EXPECT_EQ(vfile_exists("copy2.dat", 0), VF_ABSENT);

  // Here the target is an open slot and the name is null. The copy writes into the slot but does
  // not close it, which stays the caller's task.
  int target = vfile_create("into.dat", 1);
  EXPECT_EQ(vfile_copy("copy.dat", nullptr, target), 1);
  vfile_slot_info info;
  EXPECT_TRUE(vfile_inspect_slot(target, &info)) << "a given slot stays open";
  vfile_close(target);
  EXPECT_EQ(read_file("into.dat"), pattern(1500));

  dir.write("src.dat", pattern(1500));
  EXPECT_EQ(vfile_same_as_disk("src.dat"), 1);
  // The length is equal and only the last byte differs, so the comparison has to run to the very
  // end.
  dir.write("src.dat", pattern(1499) + "!");
  EXPECT_EQ(vfile_same_as_disk("src.dat"), 0);
  // The disk file now begins with all 1500 bytes of the memory file and has one more. A comparison
  // of the memory bytes alone would call them equal, so the lengths must count too.
  dir.write("src.dat", pattern(1501));
  EXPECT_EQ(vfile_same_as_disk("src.dat"), 0);
  EXPECT_EQ(vfile_same_as_disk("nothing.dat"), 0);
}

// Five files are made but only two are runs directly in the current directory; the one in sub, the
// one elsewhere and the .mdl are left out. The names come without extension and sorted, A before b
// although b was made first.
TEST_F(VfileMemoryTest, ListingGivesTheNamesOfOneTypeInTheCurrentDirectory) {
  make_memory_file("b.qdf", "b");
  make_memory_file("A.qdf", "a");
  make_memory_file("c.mdl", "c");
  make_memory_file("sub/d.qdf", "d");
  make_memory_file("/elsewhere/e.qdf", "e");
  char** names = nullptr;
  ASSERT_EQ(vfile_list_members(FILE_TYPE_RUN, &names), 2);
  EXPECT_STREQ(names[0], "A");
  EXPECT_STREQ(names[1], "b");
  // A null second argument is accepted when only the number of names is wanted.
  EXPECT_EQ(vfile_list_members(FILE_TYPE_MODEL_TEXT, nullptr), 1);
}

TEST_F(VfileMemoryTest, ListingGrowsBeyondTwentyNames) {
  // Counting from 100 gives all names three digits, so their order as text is also their order as
  // numbers, and the first and last are run100 and run144. The 45 names make the list grow more
  // than once if it grows by twenty.
  for (int i = 0; i < 45; ++i) make_memory_file("run" + std::to_string(100 + i) + ".qdf", "x");
  char** names = nullptr;
  ASSERT_EQ(vfile_list_members(FILE_TYPE_RUN, &names), 45);
  EXPECT_STREQ(names[0], "run100");
  EXPECT_STREQ(names[44], "run144");
}

}  // namespace
