// Reading an exact number of bytes from a descriptor: pieces that arrive
// apart are gathered, and an end before the count is a failure. Reading a
// whole file under a bound: a file of the bound is read, a larger one is
// refused by its size, and a FIFO is refused without waiting for a writer.
// The one reader of the files a project names, and the profiles read
// through it: a regular file within its cap is read; anything else is
// refused by its name (and size), and a refused profile is neither read nor
// written over.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/files/file_io.h"
#include "platform/files/named_file.h"
#include "platform/profile/profile.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FileIo, ReadExactlyGathersPiecesAndFailsAtAnEarlyEnd) {
  struct read_case {
    const char* name;
    std::string first, second;
    size_t wanted;
    bool whole;
  };
  const read_case cases[] = {
      {"two pieces make the count", "0123", "456789", 10, true},
      {"fewer bytes than asked", "0123", "45", 10, false},
      {"nothing asked", "", "", 0, true},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.name);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    // Two writes: the reader may well see them as two reads.
    std::thread writer([&] {
      ASSERT_EQ(write(pipe_ends[1], c.first.data(), c.first.size()), ssize_t(c.first.size()));
      std::this_thread::yield();
      ASSERT_EQ(write(pipe_ends[1], c.second.data(), c.second.size()), ssize_t(c.second.size()));
      close(pipe_ends[1]);
    });
    std::string buffer(c.wanted, '\0');
    EXPECT_EQ(plat_read_exactly(pipe_ends[0], buffer.data(), c.wanted), c.whole);
    writer.join();
    if (c.whole) {
      EXPECT_EQ(buffer, c.first + c.second);
    }
    close(pipe_ends[0]);
  }
}

TEST(FileIo, ReadFileUnderABound) {
  delvo_test::temp_dir dir;
  dir.write("four", "1234");
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    uint64_t bound;
    bool read;
    int error;
    uint64_t size;  // told when refused for its size
  } cases[] = {
      {"four", 4, true, 0, 0},
      {"four", 3, false, EFBIG, 4},
      {"fifo", 4, false, EINVAL, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " under " + std::to_string(c.bound));
    std::string bytes;
    uint64_t size = 0;
    errno = 0;
    EXPECT_EQ(plat_read_file(dir.file(c.name), bytes, c.bound, &size), c.read);
    EXPECT_EQ(c.read ? 0 : errno, c.error);
    EXPECT_EQ(bytes, c.read ? "1234" : "");
    EXPECT_EQ(size, c.size);
  }
}

// A sparse regular file of `size` bytes.
bool sparse_file_of(const std::string& path, off_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const bool done = fd >= 0 && ftruncate(fd, size) == 0;
  if (fd >= 0) close(fd);
  return done;
}

TEST(NamedFile, ReadsRegularFilesWithinTheCapAndRefusesTheRestByName) {
  delvo_test::temp_dir dir;
  dir.write("list.txt", "one\r\ntwo\r\n");
  ASSERT_TRUE(sparse_file_of(dir.file("huge.ini"), off_t(10) << 30));
  ASSERT_EQ(mkfifo(dir.file("pipe.ini").c_str(), 0600), 0);
  const struct {
    const char* name;
    uint64_t cap;
    named_read expected;
    std::string refusal;
  } rows[] = {
      {"list.txt", 10, named_read::read, ""},
      {"LIST.TXT", 10, named_read::read, ""},  // the layer's path rules
      {"list.txt", 9, named_read::refused,
       "The list " + dir.file("list.txt") + " was not read: it holds 10 bytes, more than the 9 a list may hold."},
      {"huge.ini", PLAT_TEXT_FILE_CAP, named_read::refused,
       "The list " + dir.file("huge.ini") +
           " was not read: it holds 10737418240 bytes, more than the 16777216 a list may hold."},
      {"pipe.ini", PLAT_TEXT_FILE_CAP, named_read::refused,
       "The list " + dir.file("pipe.ini") + " was not read: it is not a regular file."},
      {"", PLAT_TEXT_FILE_CAP, named_read::refused,
       "The list " + dir.file("") + " was not read: it is not a regular file."},
      {"missing.txt", PLAT_TEXT_FILE_CAP, named_read::missing, ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    std::string bytes = "left over", refusal;
    EXPECT_EQ(plat_read_named_file(dir.file(r.name), bytes, r.cap, &refusal, "list"), r.expected);
    EXPECT_EQ(refusal, r.refusal);
    EXPECT_EQ(bytes, r.expected == named_read::read ? "one\r\ntwo\r\n" : "");
  }
}

TEST(NamedFile, AProfileOverTheCapReadsAsNoneAndIsNotWrittenOver) {
  delvo_test::temp_dir dir;
  const std::string huge = dir.file("Scripts.ini");
  ASSERT_TRUE(sparse_file_of(huge, off_t(PLAT_TEXT_FILE_CAP) + 1));
  EXPECT_EQ(plat_profile_string(huge, "ScriptFiles", "ActivationFunction", "none"), "none");
  EXPECT_FALSE(plat_profile_write(huge, "ScriptFiles", "ActivationFunction", "Go"));
  struct stat st {};
  ASSERT_EQ(stat(huge.c_str(), &st), 0);
  EXPECT_EQ(uint64_t(st.st_size), PLAT_TEXT_FILE_CAP + 1);
}

}  // namespace
