// The cache folder of run-code records and proofs kept within its room: the
// oldest records and proofs go first, down to three quarters of the room;
// the file just written, the key, other files and links stay.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "engine/equations/setup_cache.h"
#include "engine/equations/setup_cache_internal.h"
#include "tests/support/temp_dir.h"

namespace {

using setup_cache_detail::mark_kept_file_used;
using setup_cache_detail::trim_kept_files;

std::string record_name(int n, const char* kind) {
  char hex[33];
  std::snprintf(hex, sizeof hex, "%032x", n);
  return std::string(hex) + kind;
}

class SetupCacheTrim : public ::testing::Test {
 protected:
  void TearDown() override { setup_cache_room = uint64_t{256} << 20; }

  // A file of `size` bytes last changed `age` seconds ago.
  void put(const std::string& name, size_t size, int age) {
    dir.write(name, std::string(size, 'x'));
    const struct timespec then[2] = {{1000000 - age, 0}, {1000000 - age, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.file(name).c_str(), then, 0), 0);
  }
  bool there(const std::string& name) const { return ::access(dir.file(name).c_str(), F_OK) == 0; }

  delvo_test::temp_dir dir;
};

TEST_F(SetupCacheTrim, TheOldestGoUntilThreeQuartersOfTheRoomAreLeft) {
  setup_cache_room = 1000;
  // Six records and proofs of 200 bytes, oldest first: 1,200 bytes.
  const std::pair<std::string, int> kept[] = {
      {record_name(1, ".code"), 60},    {record_name(2, ".checked"), 50}, {record_name(3, ".code"), 40},
      {record_name(4, ".code"), 30},    {record_name(5, ".checked"), 20}, {record_name(6, ".code"), 10},
  };
  for (const auto& [name, age] : kept) put(name, 200, age);
  // What is not a record or a proof is neither counted nor removed.
  put("key", 16, 100);
  put("notes.txt", 5000, 100);
  put(record_name(7, ".code.tmp"), 5000, 100);
  put("0000000000000000000000000000000G.code", 5000, 100);
  ASSERT_EQ(::symlink(dir.file("notes.txt").c_str(), dir.file(record_name(8, ".code")).c_str()), 0);

  trim_kept_files(dir.path(), dir.file(record_name(6, ".code")));
  // 1,200 bytes down to at most 750: the three oldest go.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(there(kept[i].first), i >= 3) << kept[i].first;
  for (const char* name : {"key", "notes.txt"}) EXPECT_TRUE(there(name)) << name;
  EXPECT_TRUE(there(record_name(7, ".code.tmp")));
  EXPECT_TRUE(there("0000000000000000000000000000000G.code"));
  EXPECT_TRUE(there(record_name(8, ".code"))) << "a link named as a record";
}

TEST_F(SetupCacheTrim, WithinTheRoomNothingGoesAndTheFileJustWrittenNeverDoes) {
  setup_cache_room = 1000;
  put(record_name(1, ".code"), 400, 30);
  put(record_name(2, ".code"), 400, 20);
  trim_kept_files(dir.path(), dir.file(record_name(2, ".code")));
  EXPECT_TRUE(there(record_name(1, ".code")));
  EXPECT_TRUE(there(record_name(2, ".code")));

  // One record larger than the room, just written, though the oldest: it
  // stays, the others go.
  put(record_name(3, ".code"), 1500, 40);
  trim_kept_files(dir.path(), dir.file(record_name(3, ".code")));
  EXPECT_TRUE(there(record_name(3, ".code")));
  EXPECT_FALSE(there(record_name(1, ".code")));
  EXPECT_FALSE(there(record_name(2, ".code")));
}

TEST_F(SetupCacheTrim, ARecordUsedCountsAsNew) {
  setup_cache_room = 1000;
  put(record_name(1, ".code"), 300, 40);
  put(record_name(2, ".code"), 300, 30);
  put(record_name(3, ".code"), 300, 20);
  mark_kept_file_used(dir.file(record_name(1, ".code")));
  put(record_name(4, ".code"), 300, 10);
  trim_kept_files(dir.path(), dir.file(record_name(4, ".code")));
  EXPECT_TRUE(there(record_name(1, ".code"))) << "taken since";
  EXPECT_FALSE(there(record_name(2, ".code")));
  EXPECT_FALSE(there(record_name(3, ".code")));
  EXPECT_TRUE(there(record_name(4, ".code")));
}

}  // namespace
