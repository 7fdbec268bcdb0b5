// Reading an exact number of bytes from a descriptor: pieces that arrive
// apart are gathered, and an end before the count is a failure.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/files/file_io.h"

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

}  // namespace
