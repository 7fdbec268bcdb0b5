// Opening chunk files: the probe, reading and creating the header, and the
// files that are no chunk files, which give -2 without a message.
#include <cstring>

#include "engine/foundation/tests/chunk_test_support.h"

namespace {

using ChunkFileTest = ChunkTest;

// Exercises open_chunk_file in its three modes: -1 probes, 0 reads the header and 1 writes it. The
// expected results separate a file of another type (-2, silent) from a missing or truncated one
// (-1, with a message when reading). Each successful open hands back a slot that the test must
// close, and its file position is part of what is checked.
std::string header_bytes(uint16_t format) {
  std::string h(CHUNK_FILE_HEADER_BYTES, '\0');
  // The kind letter follows the three start bytes, at the offset CFH_KIND.
  h[0] = '\x7F';
  h[1] = '\xF7';
  h[2] = '\x17';
  h[3] = 'H';
  delvo_test::put_bytes_u16(h, CFH_FORMAT, format);
  delvo_test::put_bytes_u16(h, CFH_VERSION, 300);
  return h;
}

TEST_F(ChunkFileTest, OpeningByMode) {
  const std::string text = dir.file("notes.txt");
  const std::string good = dir.file("good.qmf");
  const std::string cut = dir.file("cut.qmf");
  const std::string missing = dir.file("missing.qmf");
  delvo_test::write_file_bytes(text, "Some text that is no chunk file at all, long enough for a header...");
  // The four bytes after the header give the read case something to find there.
  delvo_test::write_file_bytes(good, header_bytes(CHUNK_FORMAT_ID) + "rest");
  // The start bytes and the format survive the cut, so this counts as a damaged chunk file and
  // gives -1, not -2.
  delvo_test::write_file_bytes(cut, header_bytes(CHUNK_FORMAT_ID).substr(0, 100));
  const struct {
    const char* what;
    std::string path;
    int mode;
    bool opens;
    int result;  // when it does not open
    // Compared for the files that open as well, so an empty list demands silence.
    std::vector<int> messages;
  } cases[] = {
      {"text file, read", text, 0, false, -2, {}},
      {"text file, probe", text, -1, false, -2, {}},
      {"missing file, read", missing, 0, false, -1, {1688}},
      {"missing file, probe", missing, -1, false, -1, {}},
      {"header cut short", cut, 0, false, -1, {1690}},
      {"chunk file, read", good, 0, true, 0, {}},
      {"chunk file, probe", good, -1, true, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_shown_messages();
    uint8_t header[CHUNK_FILE_HEADER_BYTES] = {};
    int slot = open_chunk_file(c.path.c_str(), header, c.mode, -1);
    EXPECT_EQ(shown_numbers(LEVEL_ERROR), c.messages);
    if (!c.opens) {
      EXPECT_EQ(slot, c.result);
      // A refused file must not keep its slot.
      EXPECT_TRUE(no_file_open());
      continue;
    }
    ASSERT_GE(slot, 0);
    if (c.mode == -1) {
      // The probe leaves the file at its start.
      char start[3];
      EXPECT_EQ(vfile_read(slot, start, 3), 3);
      EXPECT_EQ(std::memcmp(start, CHUNK_FILE_START, 3), 0);
    } else {
      // Reading leaves the position behind the header: a full count of four shows that it is not
      // beyond the start of the trailing bytes.
      EXPECT_EQ(get_le16(header + CFH_FORMAT), CHUNK_FORMAT_ID);
      char rest[4];
      EXPECT_EQ(vfile_read(slot, rest, 4), 4);
    }
    vfile_close(slot);
  }
}

TEST_F(ChunkFileTest, CreatingWritesTheHeaderWithItsStartBytes) {
  // The start bytes are left zero here, so those found in the file must come from open_chunk_file.
  uint8_t header[CHUNK_FILE_HEADER_BYTES] = {};
  header[CFH_KIND] = 'R';
  put_le32(header + CFH_VALUES, 1234);
  std::string path = dir.file("new.qdf");
  int slot = open_chunk_file(path.c_str(), header, 1, -1);
  ASSERT_GE(slot, 0);
  vfile_close(slot);
  std::string bytes = delvo_test::read_file_bytes(path);
  ASSERT_EQ(bytes.size(), CHUNK_FILE_HEADER_BYTES);
  // The escape \x17 ends before R because R is no hex digit; a kind letter from A to F would be
  // taken into it.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x7F\xF7\x17R", 4));
  EXPECT_EQ(delvo_test::bytes_u32(bytes, CFH_VALUES), 1234u);

  // Without a path the given handle is used, at its position.
  slot = vfile_create(path.c_str(), 0);
  // Two bytes move the position to 2, which is where the start bytes are expected below.
  vfile_write(slot, "xy", 2);
  EXPECT_EQ(open_chunk_file(nullptr, header, 1, slot), slot);
  vfile_close(slot);
  EXPECT_EQ(delvo_test::read_file_bytes(path).substr(2, 3), std::string("\x7F\xF7\x17", 3));
}

TEST_F(ChunkFileTest, AnIdentifierOfNeitherByteOrderIsLeftToTheCaller) {
  std::string path = dir.file("odd.qmf");
  delvo_test::write_file_bytes(path, header_bytes(77));
  uint8_t header[CHUNK_FILE_HEADER_BYTES];
  int slot = open_chunk_file(path.c_str(), header, 0, -1);
  ASSERT_GE(slot, 0);
  // The open succeeds without a message, so a caller has to compare the format itself before using
  // the rest of the header.
  EXPECT_EQ(get_le16(header + CFH_FORMAT), 77);
  vfile_close(slot);
  EXPECT_TRUE(shown_messages().empty());
}

}  // namespace
