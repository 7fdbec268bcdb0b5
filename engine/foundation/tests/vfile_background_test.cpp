// Files finished in the background: the bytes a held file gathers are those a
// file written straight to disk gets, a newer file of a name takes the place
// of one still waiting its turn, and whatever the layer is asked about the
// file's name waits until its newest version is in place.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/tests/held_background_writer.h"
#include "engine/foundation/tests/vfile_test_support.h"

namespace {

using vfile_test::vfile_fixture;
using VfileBackgroundTest = vfile_fixture;

// One step of a writer: a write, a seek (origin 0, 1, 2), a new size or a
// read of `n` bytes, whose result is recorded; or the text put in place in
// a held file's bytes (written to any other file).
struct step {
  char op;  // 'w' write text, 's' seek, 'z' set size, 'r' read, 'p' place text
  std::string text;
  int64_t offset = 0;
  int origin = 0;
};

struct writer_case {
  const char* what;
  std::vector<step> steps;
};

// The results of the steps and the file's bytes once closed.
std::string run_steps(const std::string& file, const std::vector<step>& steps, bool held) {
  std::string results;
  int slot = vfile_create(file.c_str(), 0);
  if (slot < 0) return "<cannot create>";
  for (const step& s : steps) {
    switch (s.op) {
      case 'w':
        results += std::to_string(vfile_write(slot, s.text.data(), static_cast<int32_t>(s.text.size()))) + ";";
        break;
      case 's':
        results += std::to_string(vfile_seek(slot, s.offset, s.origin)) + ";";
        break;
      case 'z':
        results += std::to_string(vfile_set_size(slot, s.offset)) + ";";
        break;
      case 'p': {
        const auto size = static_cast<int64_t>(s.text.size());
        if (uint8_t* at = vfile_place_bytes(slot, size)) {
          if (!held) results += "<placed in a file written at once>";
          std::memcpy(at, s.text.data(), s.text.size());
        } else {
          if (held) results += "<not placed>";
          vfile_write(slot, s.text.data(), static_cast<int32_t>(size));
        }
        results += std::to_string(vfile_seek(slot, 0, 1)) + ";";
        break;
      }
      case 'r': {
        std::string buffer(static_cast<size_t>(s.offset), '?');
        int32_t n = vfile_read(slot, buffer.data(), static_cast<int32_t>(buffer.size()));
        results += buffer.substr(0, static_cast<size_t>(std::max(n, 0))) + ";";
        break;
      }
    }
  }
  results += "close " + std::to_string(vfile_close(slot));
  return results;
}

TEST_F(VfileBackgroundTest, AHeldFileGetsTheBytesOfAFileWrittenToDisk) {
  const std::vector<writer_case> cases = {
      {"writes in turn", {{'w', "abc"}, {'w', "def"}}},
      {"a header written last", {{'w', "....body"}, {'s', "", 0, 0}, {'w', "HEAD"}, {'s', "", 0, 2}, {'w', "!"}}},
      {"a seek past the end leaves zeros", {{'w', "ab"}, {'s', "", 5, 1}, {'w', "cd"}}},
      {"from the end and from here", {{'w', "0123456789"}, {'s', "", -3, 2}, {'w', "x"}, {'s', "", -5, 1}, {'w', "y"}}},
      {"cut, then written at the end", {{'w', "0123456789"}, {'z', "", 4}, {'s', "", 0, 2}, {'w', "z"}}},
      {"made longer with zeros", {{'w', "ab"}, {'z', "", 6}, {'s', "", 0, 2}, {'w', "e"}}},
      {"read back what was written", {{'w', "hello world"}, {'s', "", 6, 0}, {'r', "", 20}, {'s', "", 0, 0}, {'r', "", 5}}},
      {"a seek before the start fails", {{'w', "ab"}, {'s', "", -9, 1}, {'w', "c"}}},
      {"nothing written", {}},
      {"placed after a write", {{'w', "head"}, {'p', "body"}, {'w', "tail"}}},
      {"placed past the end leaves zeros", {{'w', "ab"}, {'s', "", 3, 1}, {'p', "cd"}}},
      {"placed over the bytes there", {{'w', "0123456789"}, {'s', "", 2, 0}, {'p', "xy"}, {'s', "", 0, 2}, {'p', "!"}}},
      {"placed across the end", {{'w', "0123"}, {'s', "", 2, 0}, {'p', "wxyz"}}},
      {"a file cut and placed into", {{'w', "0123456789"}, {'z', "", 3}, {'s', "", 5, 0}, {'p', "q"}}},
  };
  for (const writer_case& c : cases) {
    dir.write("plain.bin", "old plain");
    dir.write("held.bin", "old held");
    const std::string plain = run_steps("plain.bin", c.steps, false);
    std::string held;
    {
      vfile_background_writes in_background;
      held = run_steps("held.bin", c.steps, true);
    }
    EXPECT_EQ(held, plain) << c.what;
    EXPECT_EQ(read_file("held.bin"), read_file("plain.bin")) << c.what;
    EXPECT_EQ(vfile_wait_background(1), 1) << c.what;
  }
  EXPECT_TRUE(leftover_temporaries().empty());
}

// The engine reads back what it just handed over from the bytes themselves:
// they stay as they were closed while the writer writes them and keeps
// their memory (a room reused from the files before), until the next file
// is made or the rooms are let go.
TEST_F(VfileBackgroundTest, TheFileHandedOverLastIsReadBackUntilTheNextIsMade) {
  const auto hand_over = [&](const std::string& name, const std::string& bytes) {
    vfile_background_writes in_background;
    const int slot = vfile_create(name.c_str(), 0);
    EXPECT_GE(slot, 0);
    const uint64_t serial = vfile_background_serial(slot);
    EXPECT_NE(serial, 0u);
    EXPECT_EQ(vfile_write(slot, bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(vfile_close(slot), 1);
    return serial;
  };
  const auto read_back = [](uint64_t serial) {
    int64_t size = -1;
    const uint8_t* bytes = vfile_closed_bytes(serial, &size);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)) : "<gone>";
  };
  for (char c : {'a', 'b', 'c', 'd'}) {
    hand_over("big.bin", std::string(size_t(1) << 16, c));
    ASSERT_EQ(vfile_wait_background(1), 1);
  }
  const std::string small(100, 's');
  const uint64_t serial = hand_over("small.bin", small);
  EXPECT_EQ(read_back(serial), small) << "as it was closed";
  ASSERT_EQ(vfile_wait_background(1), 1);
  EXPECT_EQ(read_back(serial), small) << "written, its room kept";
  EXPECT_EQ(read_file("small.bin"), small);

  const uint64_t next = hand_over("small.bin", std::string(50, 't'));
  EXPECT_EQ(read_back(serial), "<gone>") << "a later file was made";
  EXPECT_EQ(read_back(next), std::string(50, 't'));
  ASSERT_EQ(vfile_wait_background(0), 1);
  EXPECT_EQ(read_back(next), "<gone>") << "the rooms were let go";

  // A file written at once has nothing to read back.
  const int plain = vfile_create("plain.bin", 0);
  ASSERT_GE(plain, 0);
  EXPECT_EQ(vfile_background_serial(plain), 0u);
  EXPECT_EQ(vfile_place_bytes(plain, 4), nullptr);
  EXPECT_EQ(vfile_close(plain), 1);
}

// The writer thread is made slow: whatever comes after the close and names
// the file must find it whole and newest, never the old file, a part of the
// new one or a version that came before it.
void slow_disk(const char*) { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }

// A file's bytes told short: their count and their one repeated byte.
std::string told(const std::string& bytes) {
  if (bytes.empty()) return "empty";
  const bool one = bytes.find_first_not_of(bytes[0]) == std::string::npos;
  return std::to_string(bytes.size()) + (one ? std::string(" of ") + bytes[0] : std::string(" mixed"));
}

// Writes `versions` files of one name in turn, each held and handed to the
// writer; the last one's bytes.
std::string write_versions(const std::string& file, int versions, size_t size) {
  std::string bytes;
  for (int v = 0; v < versions; ++v) {
    bytes.assign(size, static_cast<char>('a' + v));
    vfile_background_writes in_background;
    int slot = vfile_create(file.c_str(), 0);
    EXPECT_GE(slot, 0);
    EXPECT_EQ(vfile_write(slot, bytes.data(), static_cast<int32_t>(bytes.size())), static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(vfile_close(slot), 1);
  }
  return bytes;
}

TEST_F(VfileBackgroundTest, WhatNamesTheFileWaitsForItsNewestVersion) {
  struct probe {
    const char* what;
    std::string (*look)(const std::string& file);
    const char* expected;  // null: the newest version's bytes
  };
  const std::vector<probe> probes = {
      {"opening it", [](const std::string& file) { return told(read_file(file)); }, nullptr},
      {"asking whether it exists",
       [](const std::string& file) {
         std::filesystem::remove(file);
         return std::to_string(vfile_exists(file.c_str(), 1));
       },
       "1"},
      {"removing it",
       [](const std::string& file) {
         const int removed = utf8_remove_file(file.c_str());
         return std::to_string(removed) + " " + std::to_string(std::filesystem::exists(file));
       },
       "0 0"},
      {"writing it again",
       [](const std::string& file) {
         int slot = vfile_create(file.c_str(), 0);
         vfile_write(slot, "again", 5);
         vfile_close(slot);
         return read_file(file);
       },
       "again"},
  };
  for (const probe& p : probes)
    for (int versions : {1, 3}) {
      dir.write("run.qdf", "old");
      vfile_background_writer_starts = slow_disk;
      const std::string newest = write_versions(path("run.qdf"), versions, 3 << 20);
      EXPECT_EQ(p.look(path("run.qdf")), p.expected ? p.expected : told(newest)) << p.what << ", versions " << versions;
      vfile_background_writer_starts = nullptr;
      EXPECT_EQ(vfile_wait_background(0), 1);
    }
  EXPECT_TRUE(leftover_temporaries().empty());
}

// Hands over a file of `size` bytes of `fill`, filled in place from its
// start; where its bytes were placed (its room), and the page faults its
// filling met on this thread.
const uint8_t* hand_over_placed(const std::string& file, size_t size, char fill, long* faults = nullptr) {
  vfile_background_writes in_background;
  const int slot = vfile_create(file.c_str(), 0);
  EXPECT_GE(slot, 0);
  rusage before{}, after{};
  getrusage(RUSAGE_THREAD, &before);
  uint8_t* bytes = vfile_place_bytes(slot, static_cast<int64_t>(size));
  if (bytes) std::memset(bytes, fill, size);
  getrusage(RUSAGE_THREAD, &after);
  if (faults) *faults = after.ru_minflt - before.ru_minflt;
  EXPECT_NE(bytes, nullptr);
  EXPECT_EQ(vfile_close(slot), 1);
  return bytes;
}

// Each file of a run in turn is gathered in one of the rooms that go round,
// also when the files grow a little after the first (a Flexitune move's
// file has more points than the start's): the room the first file grew is
// kept with the margin the writer's rooms have, where a file gathered in it
// later grew it into fresh memory in the middle of a move. The files are
// written whole either way.
TEST_F(VfileBackgroundTest, FilesALittleLargerThanTheFirstGatherInTheRoomsGoingRound) {
  const size_t first = size_t(1) << 20;
  const size_t later = first + first / 10;
  const std::string file = path("run.qdf");
  std::set<const uint8_t*> rooms;
  {
    // The first file while the writer holds it, and two later ones: three
    // rooms, the first grown by the file itself.
    vfile_test::held_background_writer writer;
    rooms.insert(hand_over_placed(file, first, 'a'));
    writer.wait_until_holding();
    rooms.insert(hand_over_placed(file, later, 'b'));
    rooms.insert(hand_over_placed(file, later, 'c'));
  }
  ASSERT_EQ(vfile_wait_background(1), 1);
  EXPECT_EQ(told(read_file(file)), told(std::string(later, 'c')));
  vfile_test::held_background_writer writer;
  for (char fill = 'd'; fill <= 'h'; ++fill) {
    EXPECT_EQ(rooms.count(hand_over_placed(file, later, fill)), 1u) << "file " << fill << " gathered in fresh memory";
    if (fill == 'd') writer.wait_until_holding();
  }
  writer.let_go();
  ASSERT_EQ(vfile_wait_background(0), 1);
  EXPECT_EQ(told(read_file(file)), told(std::string(later, 'h')));
  EXPECT_TRUE(leftover_temporaries().empty());
}

// Files handed over one after another while the writer is still busy with
// the first (Flexitune's moves right after its start) gather in the rooms
// made ahead on the caller's thread, memory already touched, where each
// faulted in a room of fresh memory page by page.
TEST_F(VfileBackgroundTest, RoomsMadeAheadTakeTheNextFilesWithoutFaults) {
  const size_t size = size_t(1) << 20;
  const std::string file = path("run.qdf");
  vfile_test::held_background_writer writer;
  hand_over_placed(file, size, 'a');
  writer.wait_until_holding();
  vfile_make_background_rooms();
  for (char fill = 'b'; fill <= 'f'; ++fill) {
    long faults = -1;
    hand_over_placed(file, size, fill, &faults);
    EXPECT_EQ(faults, 0) << "file " << fill;
  }
  writer.let_go();
  ASSERT_EQ(vfile_wait_background(0), 1);
  EXPECT_EQ(told(read_file(file)), told(std::string(size, 'f')));
}

// Versions of a file closed while the disk is busy with an earlier one do
// not wait for it: only the newest still waiting is written after it, and
// files of other names keep their turn.
TEST_F(VfileBackgroundTest, ANewerFileTakesThePlaceOfOneStillWaiting) {
  dir.write("run.qdf", "old");
  vfile_test::held_background_writer writer;
  auto write = [&](const char* name, const std::string& text) {
    vfile_background_writes in_background;
    int slot = vfile_create(path(name).c_str(), 0);
    ASSERT_GE(slot, 0);
    ASSERT_EQ(vfile_write(slot, text.data(), static_cast<int32_t>(text.size())), static_cast<int32_t>(text.size()));
    EXPECT_EQ(vfile_close(slot), 1) << text;
  };
  write("run.qdf", "first");
  writer.wait_until_holding();
  write("run.qdf", "second");
  write("other.qdf", "other");
  write("run.qdf", "third");
  write("run.qdf", "fourth");
  writer.let_go();
  EXPECT_EQ(vfile_wait_background(1), 1);
  EXPECT_FALSE(writer.went_on_by_itself()) << "a close waited for the file before it";
  EXPECT_EQ(writer.written(), (std::vector<std::string>{"run.qdf", "other.qdf", "run.qdf"}));
  EXPECT_EQ(dir.read("run.qdf"), "fourth");
  EXPECT_EQ(dir.read("other.qdf"), "other");
  EXPECT_TRUE(leftover_temporaries().empty());
}

// A program that ends while files are still being written (a host that
// exits right after a move, or after several) ends normally, with the newest
// file whole in place.
TEST_F(VfileBackgroundTest, AProgramEndingDuringTheWriteEndsNormallyWithTheNewestFileWhole) {
  for (int versions : {1, 3}) {
    dir.write("run.qdf", "old");
    const std::string file = path("run.qdf");
    const std::string newest(1 << 20, static_cast<char>('a' + versions - 1));
    EXPECT_EXIT(
        {
          vfile_background_writer_starts = slow_disk;
          write_versions(file, versions, newest.size());
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << "versions " << versions;
    EXPECT_EQ(told(read_file(file)), told(newest)) << "versions " << versions;
    EXPECT_TRUE(leftover_temporaries().empty()) << "versions " << versions;
  }
}

// A file whose folder is missing is refused when it is made, held or not,
// as a file written at once is: the caller reports it then, not at a later
// move.
TEST_F(VfileBackgroundTest, AFileInAMissingFolderIsRefusedWhenMade) {
  const std::string file = path("missing/run.qdf");
  EXPECT_EQ(vfile_create(file.c_str(), 0), -1) << "written at once";
  {
    vfile_background_writes in_background;
    EXPECT_EQ(vfile_create(file.c_str(), 0), -1) << "held";
  }
  EXPECT_EQ(vfile_wait_background(1), 1);
  EXPECT_FALSE(std::filesystem::exists(path("missing")));
}

// A file that cannot be put in place (its folder went away meanwhile) is
// reported by the next wait, and the next files are not taken for failed.
TEST_F(VfileBackgroundTest, AFailedFileIsToldOnce) {
  std::filesystem::create_directory(path("gone"));
  {
    vfile_background_writes in_background;
    int slot = vfile_create(path("gone/run.qdf").c_str(), 0);
    ASSERT_GE(slot, 0);
    std::filesystem::remove_all(path("gone"));
    EXPECT_EQ(vfile_write(slot, "run", 3), 3);
    EXPECT_EQ(vfile_close(slot), 1) << "the close does not wait";
  }
  EXPECT_EQ(vfile_wait_background(1), 0);
  EXPECT_EQ(vfile_background_outcome(), 1) << "told once";
  {
    vfile_background_writes in_background;
    int slot = vfile_create(path("next.qdf").c_str(), 0);
    vfile_write(slot, "next", 4);
    vfile_close(slot);
  }
  EXPECT_EQ(vfile_wait_background(0), 1);
  EXPECT_EQ(dir.read("next.qdf"), "next");
  EXPECT_FALSE(std::filesystem::exists(path("gone")));
}

}  // namespace
