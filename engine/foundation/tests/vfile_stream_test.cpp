// Disk files read in order: the slot reads and seeks as any readable file,
// is never written, and hands its sink every byte read from the disk once,
// in order: exactly the bytes the reader got, whatever happened to the file
// meanwhile; bytes read twice or a file cut short leave the sink's bytes
// unfinished, and nothing beyond the size at the open is read.
#include <unistd.h>

#include <string>

#include "engine/foundation/tests/vfile_test_support.h"

namespace {

using vfile_test::vfile_fixture;
using VfileStreamTest = vfile_fixture;

void collect_streamed(const uint8_t* bytes, size_t size, void* context) {
  static_cast<std::string*>(context)->append(reinterpret_cast<const char*>(bytes), size);
}

// Bytes that tell their offsets apart, 200 KB: more than the slot's buffer.
std::string streamed_numbered_bytes(char first) {
  std::string out;
  for (int i = 0; out.size() < 200000; ++i) out += first + std::to_string(i) + ",";
  return out;
}

TEST_F(VfileStreamTest, ReadsSeeksAndIsNeverWritten) {
  dir.write("data.bin", "0123456789");
  int slot = vfile_open_streamed("data.bin");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(vfile_stream_size(slot), 10);
  std::string seen;
  ASSERT_TRUE(vfile_stream_to(slot, collect_streamed, &seen));
  vfile_test::expect_reads_and_seeks_of_digits(slot);
  EXPECT_EQ(seen, "0123456789") << "each byte once";
  char buffer[4];
  EXPECT_EQ(vfile_seek(slot, 20, 0), 20);
  EXPECT_EQ(vfile_read(slot, buffer, 4), 0) << "past the end";
  EXPECT_EQ(vfile_seek(slot, -1, 0), -1);
  EXPECT_EQ(vfile_write(slot, "x", 1), 0) << "read-only";
  EXPECT_EQ(vfile_set_size(slot, 3), -1) << "read-only";
  EXPECT_TRUE(vfile_stream_drain(slot));
  EXPECT_EQ(vfile_close(slot), 1);
  EXPECT_EQ(dir.read("data.bin"), "0123456789") << "closing writes nothing";
  EXPECT_EQ(vfile_stream_size(slot), -1) << "closed";
}

TEST_F(VfileStreamTest, OnlyADiskFileIsStreamed) {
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
      {".", false},
  };
  for (const open_case& c : cases) {
    SCOPED_TRACE(c.name);
    int slot = vfile_open_streamed(path(c.name).c_str());
    EXPECT_EQ(slot >= 0, c.opens);
    if (slot < 0) continue;
    EXPECT_EQ(read_all(slot), dir.read(c.name));
    EXPECT_TRUE(vfile_stream_drain(slot));
    vfile_close(slot);
  }
  int ordinary = vfile_open(path("plain.bin").c_str(), VF_RDONLY);
  ASSERT_GE(ordinary, 0);
  std::string seen;
  EXPECT_EQ(vfile_stream_size(ordinary), -1);
  EXPECT_FALSE(vfile_stream_to(ordinary, collect_streamed, &seen)) << "an ordinary slot is not streamed";
  EXPECT_FALSE(vfile_stream_drain(ordinary));
  vfile_close(ordinary);
}

// What the reader got and what the sink got, through each turn of a read:
// pieces (small ones through the buffer, one larger than the buffer
// straight into the reader's memory), a forward seek over bytes never asked
// for, the file written, cut short or grown under the reader, and bytes
// read a second time.
TEST_F(VfileStreamTest, TheSinkGetsEveryByteReadOnceInOrder) {
  const std::string a = streamed_numbered_bytes('a');
  const std::string b = streamed_numbered_bytes('b');
  struct stream_case {
    const char* name;
    // Done after the first ten bytes were read.
    void (*meanwhile)(const delvo_test::temp_dir& dir, const std::string& b);
    int64_t seek_back_to;  // -1: none
    bool whole;            // the drain saw every byte once
    int32_t piece = 3000;  // the read after the first ten bytes
  };
  const stream_case cases[] = {
      {"left alone", nullptr, -1, true},
      {"written anew in place", [](const delvo_test::temp_dir& d, const std::string& bb) { d.write("f.bin", bb); },
       -1, true},
      {"grown", [](const delvo_test::temp_dir& d, const std::string& bb) { d.write("f.bin", bb + bb); }, -1, true},
      {"cut short", [](const delvo_test::temp_dir& d, const std::string& bb) { d.write("f.bin", bb.substr(0, 100000)); },
       -1, false},
      {"read again from the start", nullptr, 0, false},
      {"read in a piece larger than the buffer", nullptr, -1, true, 140000},
      {"written anew, read in a piece larger than the buffer",
       [](const delvo_test::temp_dir& d, const std::string& bb) { d.write("f.bin", bb); }, -1, true, 140000},
      {"read in a large piece, then again from inside it", nullptr, 70000, false, 140000},
  };
  for (const stream_case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("f.bin", a);
    int slot = vfile_open_streamed(path("f.bin").c_str());
    ASSERT_GE(slot, 0);
    char first[10];
    ASSERT_EQ(vfile_read(slot, first, 10), 10);
    std::string seen;
    ASSERT_TRUE(vfile_stream_to(slot, collect_streamed, &seen)) << "what was read so far is still held";
    if (c.meanwhile) c.meanwhile(dir, b);
    std::string got(first, 10);
    std::string piece(static_cast<size_t>(c.piece), '\0');
    ASSERT_EQ(vfile_read(slot, piece.data(), c.piece), c.piece);
    got += piece;
    // Over bytes nobody asks for: the sink still has them, in their place.
    const int64_t skip_to = 150000;
    ASSERT_EQ(vfile_seek(slot, skip_to, 0), skip_to);
    const std::string rest = read_all(slot);
    EXPECT_EQ(got + seen.substr(got.size(), skip_to - got.size()) + rest, seen.substr(0, skip_to + rest.size()))
        << "the reader got what the sink got";
    EXPECT_LE(skip_to + int64_t(rest.size()), int64_t(a.size())) << "nothing beyond the size at the open";
    if (c.seek_back_to >= 0) {
      ASSERT_EQ(vfile_seek(slot, c.seek_back_to, 0), c.seek_back_to);
      char again[10];
      ASSERT_EQ(vfile_read(slot, again, 10), 10);
      EXPECT_EQ(std::string(again, 10), a.substr(static_cast<size_t>(c.seek_back_to), 10))
          << "read again from the disk";
    }
    const int64_t position = vfile_seek(slot, 0, 1);
    EXPECT_EQ(vfile_stream_drain(slot), c.whole);
    EXPECT_EQ(vfile_seek(slot, 0, 1), position) << "the drain leaves the position";
    if (c.whole) {
      EXPECT_EQ(seen.size(), a.size());
      EXPECT_EQ(seen.substr(0, 10), a.substr(0, 10));
    }
    EXPECT_FALSE(vfile_stream_to(slot, collect_streamed, &seen)) << "bytes read earlier are no longer held";
    vfile_close(slot);
  }
}

}  // namespace
