// Disk files read whole when opened: the slot serves the bytes as they were
// when it was opened, hands them out as read, and is never written.
#include <string>

#include "engine/foundation/tests/vfile_test_support.h"

namespace {

using vfile_test::vfile_fixture;
using VfileWholeTest = vfile_fixture;

TEST_F(VfileWholeTest, ServesTheBytesReadAtTheOpen) {
  dir.write("data.bin", "0123456789");
  int slot = vfile_open_whole("data.bin");
  ASSERT_GE(slot, 0);
  // Written after the open: the slot keeps what it read.
  dir.write("data.bin", "abcdefghijklmnop");
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  ASSERT_TRUE(vfile_whole_bytes(slot, &bytes, &size));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), "0123456789");
  vfile_test::expect_reads_and_seeks_of_digits(slot);
  char buffer[4];
  EXPECT_EQ(vfile_seek(slot, 20, 0), 20);
  EXPECT_EQ(vfile_read(slot, buffer, 4), 0) << "past the end";
  EXPECT_EQ(vfile_seek(slot, -1, 0), -1);
  EXPECT_EQ(vfile_write(slot, "x", 1), 0) << "read-only";
  EXPECT_EQ(vfile_set_size(slot, 3), -1) << "read-only";
  EXPECT_EQ(vfile_close(slot), 1);
  EXPECT_EQ(dir.read("data.bin"), "abcdefghijklmnop") << "closing writes nothing";
  EXPECT_FALSE(vfile_whole_bytes(slot, &bytes, &size)) << "closed";
}

TEST_F(VfileWholeTest, OnlyADiskFileIsReadWhole) {
  dir.write("plain.bin", "disk");
  dir.write("shadowed.bin", "disk");
  int memory = vfile_create(path("shadowed.bin").c_str(), 1);
  ASSERT_GE(memory, 0);
  EXPECT_EQ(write_text(memory, "memory"), 6);
  EXPECT_EQ(vfile_close(memory), 1);
  dir.write("empty.bin", "");
  struct open_case {
    const char* name;
    bool opens;
  };
  const open_case cases[] = {
      {"plain.bin", true},
      // A memory file stands for this path: its disk file is not what a
      // reader of the path reads.
      {"shadowed.bin", false},
      {"missing.bin", false},
      {"empty.bin", true},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.name);
    int slot = vfile_open_whole(path(c.name).c_str());
    EXPECT_EQ(slot >= 0, c.opens);
    if (slot < 0) continue;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_TRUE(vfile_whole_bytes(slot, &bytes, &size));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), size), dir.read(c.name));
    vfile_close(slot);
  }
  int ordinary = vfile_open(path("plain.bin").c_str(), VF_RDONLY);
  ASSERT_GE(ordinary, 0);
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  EXPECT_FALSE(vfile_whole_bytes(ordinary, &bytes, &size)) << "an ordinary slot holds no bytes";
  vfile_close(ordinary);
}

}  // namespace
