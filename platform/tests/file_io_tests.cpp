// Reading an exact number of bytes from a descriptor: pieces that arrive
// apart are gathered, and an end before the count is a failure. Reading a
// whole file under a bound: a file of the bound is read, a larger one is
// refused by its size, and a FIFO is refused without waiting for a writer.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/files/file_io.h"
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

}  // namespace
