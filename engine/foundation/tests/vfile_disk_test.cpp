// Disk files through the virtual file layer; files that replace other files
// are written under a temporary name and renamed when complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/foundation/tests/vfile_test_support.h"

namespace {

using vfile_test::vfile_fixture;
using VfileDiskTest = vfile_fixture;

// The first slot is open for reading only, so neither writing nor cutting may work. The second
// changes the file in place: "ab" at position 4 gives 0123ab6789, and cutting that to 8 bytes
// gives 0123ab67.
TEST_F(VfileDiskTest, ReadsSeeksAndWritesADiskFile) {
  dir.write("data.bin", "0123456789");
  int slot = vfile_open("data.bin", VF_RDONLY | VF_BINARY);
  ASSERT_GE(slot, 0);
  vfile_slot_info info;
  ASSERT_TRUE(vfile_inspect_slot(slot, &info));
  EXPECT_EQ(info.kind, VF_KIND_DISK);
  vfile_test::expect_reads_and_seeks_of_digits(slot);
  EXPECT_EQ(vfile_write(slot, "x", 1), 0) << "opened for reading";
  EXPECT_EQ(vfile_set_size(slot, 3), -1) << "a descriptor opened for reading cannot be cut";
  EXPECT_EQ(vfile_close(slot), 1);

  slot = vfile_open("DATA.BIN", VF_RDWR | VF_BINARY);
  ASSERT_GE(slot, 0) << "names are matched without regard to case";
  EXPECT_EQ(vfile_seek(slot, 4, 0), 4);
  EXPECT_EQ(vfile_write(slot, "ab", 2), 2);
  // Success is 0 here but 1 for closing, so the two results cannot be tested in the same way.
  EXPECT_EQ(vfile_set_size(slot, 8), 0);
  EXPECT_EQ(vfile_close(slot), 1);
  EXPECT_EQ(dir.read("data.bin"), "0123ab67") << "opened for writing, the file is changed in place";
}

TEST_F(VfileDiskTest, AppendingWritesAtTheEnd) {
  dir.write("log.txt", "one ");
  int slot = vfile_open("log.txt", VF_RDWR | VF_APPEND);
  ASSERT_GE(slot, 0);
  // The seek to the start must have no effect on the write that follows. Without the append flag
  // the text would land on the old bytes and give "twoe"-like remains instead of "one two".
  vfile_seek(slot, 0, 0);
  EXPECT_EQ(write_text(slot, "two"), 3);
  vfile_close(slot);
  EXPECT_EQ(dir.read("log.txt"), "one two");
}

// Each call has its own value for failure: opening, seeking and setting the size give -1, reading
// and writing give 0 bytes, and closing gives 0. Closing -1 is covered because that is what a
// failed open returns.
TEST_F(VfileDiskTest, BadSlotsAndMissingFilesFailQuietly) {
  EXPECT_EQ(vfile_open("missing.bin", VF_RDONLY), -1);
  EXPECT_EQ(vfile_open(dir.path().c_str(), VF_RDONLY), -1) << "a folder is no file";
  EXPECT_EQ(vfile_open("", VF_RDONLY), -1);
  EXPECT_EQ(vfile_open(nullptr, VF_RDONLY), -1);
  char buffer[4];
  EXPECT_EQ(vfile_read(99, buffer, 4), 0);
  EXPECT_EQ(vfile_write(99, buffer, 4), 0);
  EXPECT_EQ(vfile_seek(99, 0, 0), -1);
  EXPECT_EQ(vfile_set_size(99, 0), -1);
  EXPECT_EQ(vfile_close(99), 0);
  EXPECT_EQ(vfile_close(-1), 0);
  EXPECT_TRUE(shown_messages().empty());
}

// With 1 as the third argument the result is a descriptor of the operating system and not a slot
// number, so it is used with read and close instead of the vfile calls.
TEST_F(VfileDiskTest, DirectOpenGivesABareDescriptor) {
  dir.write("raw.bin", "abc");
  int fd = vfile_open_ex("raw.bin", VF_RDONLY, 1);
  ASSERT_GE(fd, 0);
  char buffer[3];
  EXPECT_EQ(read(fd, buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  close(fd);
}

TEST_F(VfileDiskTest, ExistsTellsDiskFilesFromAbsentOnes) {
  dir.write("here.bin", "x");
  EXPECT_EQ(vfile_exists("here.bin", 0), VF_ON_DISK);
  EXPECT_EQ(vfile_exists("HERE.BIN", 1), VF_ON_DISK);
  EXPECT_EQ(vfile_exists("gone.bin", 0), VF_ABSENT);
  // A folder exists on disk but is no file, so it is reported as absent, in line with opening one,
  // which fails.
  EXPECT_EQ(vfile_exists(dir.path().c_str(), 0), VF_ABSENT);
}

// While the slot is open the new bytes go to a temporary, which is why exactly one is found.
// Closing is the step that puts the file in place, so a caller that never closes has written
// nothing under the real name.
TEST_F(VfileDiskTest, CreatingAFileReplacesTheOldOneOnlyWhenItIsClosed) {
  dir.write("run.dat", "the old file");
  int slot = vfile_create("run.dat", 0);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(write_text(slot, "the new"), 7);
  EXPECT_EQ(dir.read("run.dat"), "the old file") << "the old file stays while the new one is written";
  EXPECT_EQ(leftover_temporaries().size(), 1u);
  // After the write the position is 7, at the end, so it has to go back to 0 before anything can
  // be read.
  EXPECT_EQ(vfile_seek(slot, 0, 0), 0);
  char buffer[7];
  EXPECT_EQ(vfile_read(slot, buffer, 7), 7) << "a created file can be read back";
  EXPECT_EQ(vfile_close(slot), 1);
  EXPECT_EQ(dir.read("run.dat"), "the new");
  EXPECT_TRUE(leftover_temporaries().empty());
}

TEST_F(VfileDiskTest, ANewFileAppearsWhenClosed) {
  int slot = vfile_create("fresh.dat", 0);
  ASSERT_GE(slot, 0);
  write_text(slot, "abc");
  EXPECT_EQ(vfile_exists("fresh.dat", 1), VF_ABSENT);
  EXPECT_EQ(vfile_close(slot), 1);
  EXPECT_EQ(dir.read("fresh.dat"), "abc");
  // A folder that does not exist is noticed when the file is created, not only at closing, so the
  // caller learns of it before writing anything.
  EXPECT_EQ(vfile_create("no-such-folder/x.dat", 0), -1);
}

// Discarding is the counterpart to closing: the temporary is removed and the old file is never
// touched. It also frees the slot, so a second discard returns 0.
TEST_F(VfileDiskTest, AWriterThatFailsHalfWayDiscardsItsFile) {
  dir.write("model.qmf", "the good model");
  int slot = vfile_create("model.qmf", 0);
  ASSERT_GE(slot, 0);
  write_text(slot, "half");
  EXPECT_EQ(vfile_discard(slot), 1);
  EXPECT_EQ(dir.read("model.qmf"), "the good model");
  EXPECT_TRUE(leftover_temporaries().empty());
  EXPECT_EQ(vfile_discard(slot), 0) << "the slot is free";

  // A slot from vfile_open has no temporary behind it, so discarding it must leave the file itself
  // alone.
  dir.write("plain.dat", "plain");
  slot = vfile_open("plain.dat", VF_RDONLY);
  EXPECT_EQ(vfile_discard(slot), 1) << "other slots simply close";
  EXPECT_EQ(dir.read("plain.dat"), "plain");
}

// Renaming a temporary onto link.dat would put a plain file where the link was, and would give it
// the temporary's mode. The new bytes must reach real.dat instead, with its mode 0640 carried
// over.
TEST_F(VfileDiskTest, AReplacedFileKeepsItsModeAndALinkKeepsPointingAtIt) {
  dir.write("real.dat", "old");
  chmod(path("real.dat").c_str(), 0640);
  ASSERT_EQ(symlink(path("real.dat").c_str(), path("link.dat").c_str()), 0);
  int slot = vfile_create("link.dat", 0);
  ASSERT_GE(slot, 0);
  write_text(slot, "new");
  EXPECT_EQ(vfile_close(slot), 1);
  struct stat st;
  // lstat looks at the link itself, while the stat call further down follows it or reads the real
  // file. With stat here the link could not be told from a file.
  ASSERT_EQ(lstat(path("link.dat").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is not replaced by a file";
  EXPECT_EQ(dir.read("real.dat"), "new");
  ASSERT_EQ(stat(path("real.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(VfileDiskTest, ClosingTheLayerAbandonsAnUnfinishedReplacement) {
  dir.write("run.dat", "complete old run");
  int slot = vfile_create("run.dat", 0);
  ASSERT_GE(slot, 0);
  write_text(slot, "half a new r");
  // Closing the whole layer is no substitute for closing the slot: half-written files are dropped
  // and not put in place.
  vfile_close_all();
  EXPECT_EQ(dir.read("run.dat"), "complete old run");
  EXPECT_TRUE(leftover_temporaries().empty());
}

// The answer decides: 0 makes creation fail with -1 and leaves the file, 1 lets the replacement go
// ahead. The question comes when the file is created, before any byte is written.
TEST_F(VfileDiskTest, AReadOnlyFileIsReplacedOnlyAfterTheQuestion) {
  dir.write("locked.dat", "kept");
  chmod(path("locked.dat").c_str(), 0444);
  std::string asked;
  question_responder = [&](const std::string& q) {
    asked = q;
    return 0;
  };
  EXPECT_EQ(vfile_create("locked.dat", 0), -1);
  EXPECT_EQ(asked, message_text(564));
  EXPECT_EQ(dir.read("locked.dat"), "kept");

  question_responder = [](const std::string&) { return 1; };
  int slot = vfile_create("locked.dat", 0);
  ASSERT_GE(slot, 0);
  write_text(slot, "replaced");
  EXPECT_EQ(vfile_close(slot), 1);
  EXPECT_EQ(dir.read("locked.dat"), "replaced");
}

TEST_F(VfileDiskTest, TextFilesWrittenForReplacingAppearWhenClosed) {
  dir.write("report.txt", "old report");
  FILE* f = text_file_open("report.txt", "w");
  ASSERT_NE(f, nullptr);
  fputs("new report\n", f);
  // The flush pushes the text out of the stream's own buffer. Without it an unchanged old report
  // would prove nothing, since the new line might not have been written anywhere yet.
  fflush(f);
  EXPECT_EQ(dir.read("report.txt"), "old report");
  // The stream has to be closed with text_file_close, because that is the step after which the new
  // report stands under its real name.
  EXPECT_EQ(text_file_close(f), 0);
  EXPECT_EQ(dir.read("report.txt"), "new report\n");
  EXPECT_TRUE(leftover_temporaries().empty());

  f = text_file_open("REPORT.TXT", "r");
  ASSERT_NE(f, nullptr) << "other modes open the file itself";
  char line[32];
  ASSERT_NE(fgets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "new report\n");
  EXPECT_EQ(text_file_close(f), 0);
  EXPECT_EQ(text_file_open("missing.txt", "r"), nullptr);
}

}  // namespace

// A writer killed mid-write leaves its temporary beside the file; the next
// writer of that name clears the temporaries of processes that are gone, and
// only those: a live writer's temporary, other names and other patterns stay.
TEST_F(VfileDiskTest, TheNextWriterClearsTemporariesOfDeadWriters) {
  // A process number known to be gone is obtained from a child that ends at once. The child must
  // also be waited for, because until then it still exists as a zombie and would look alive.
  pid_t gone = fork();
  // _exit leaves without running exit handlers or flushing buffers copied from the test process,
  // which would otherwise write pending output twice.
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  // The parent of the test process serves as a live writer that is not the test process itself.
  std::string dead = std::to_string(gone), live = std::to_string(getppid());
  // The pattern is a dot, the file's name, .~, a process number, a dash and a counter. Only the
  // first two rows fit it for run.qdf and a dead process; each other row breaks it in one place,
  // by a live process, another name, a trailing letter, no counter, no number or no leading dot.
  struct temporary_case {
    std::string name;
    bool stays;
  } cases[] = {
      {".run.qdf.~" + dead + "-0", false},        {".run.qdf.~" + dead + "-17", false},
      {".run.qdf.~" + live + "-0", true},         {".other.qdf.~" + dead + "-0", true},
      {".run.qdf.~" + dead + "-0x", true},        {".run.qdf.~" + dead, true},
      {".run.qdf.~abc-0", true},                  {"run.qdf.~" + dead + "-0", true},
  };
  // All the cases lie in the folder together before the writer starts, so the clearing has to
  // choose between them.
  for (const temporary_case& c : cases) dir.write(c.name, "left behind");
  int slot = vfile_create("run.qdf", 0);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(vfile_close(slot), 1);
  for (const temporary_case& c : cases) EXPECT_EQ(access(path(c.name).c_str(), F_OK) == 0, c.stays) << c.name;
}

// A FIFO or a device named as a file is refused at once, for reading and
// writing alike; nothing waits for the other end of a FIFO.
TEST_F(VfileDiskTest, OnlyRegularFilesOpen) {
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  int holder = open(path("pipe").c_str(), O_RDWR | O_NONBLOCK);  // a reader would wait for data, not for a writer
  // The device offers endless data and normally lets anyone read and write, so its refusal comes
  // from its kind and not from its permissions.
  for (const std::string& name : {path("pipe"), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(vfile_open(name.c_str(), VF_RDONLY | VF_BINARY), -1);
    EXPECT_EQ(vfile_open(name.c_str(), VF_RDWR | VF_BINARY), -1);
    EXPECT_EQ(text_file_open(name.c_str(), "r"), nullptr);
  }
  // The pipe is held open until all the attempts are over, since it is this descriptor that
  // supplies the other end.
  close(holder);
}
