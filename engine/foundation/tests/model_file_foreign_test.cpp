// Binary model files written on a machine of the other byte order: converted
// in place through a temporary file beside them and then loaded natively; a
// conversion that fails keeps the original file as it was and leaves no
// temporary file.
#include <filesystem>

#include "engine/foundation/tests/model_file_test_support.h"

namespace {

using delvo_test::byte_swapped_model_file;
using delvo_test::bytes_u16;
using delvo_test::read_file_bytes;
using delvo_test::write_file_bytes;

class ModelFileForeignTest : public ModelFileTest {
 protected:
  // The mini model as a native file and as its byte-swapped copy.
  void SetUp() override {
    ModelFileTest::SetUp();
    make_mini();
    native_path = write_whole(mini.model, "native.qmf", "settings line one\nsettings line two\n");
    native = read_file_bytes(native_path);
    foreign = byte_swapped_model_file(native);
    foreign_path = dir.file("foreign.qmf");
    write_file_bytes(foreign_path, foreign);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

  std::string native_path, native, foreign, foreign_path;
};

TEST_F(ModelFileForeignTest, ForeignModelIsConvertedInPlaceAndLoads) {
  ASSERT_NE(foreign, native);
  EXPECT_EQ(bytes_u16(foreign, CFH_FORMAT), 0x6500) << "101 in the other byte order";
  EXPECT_EQ(std::string(foreign_conversion_temp_name(foreign_path.c_str())), dir.file("temp000.tmp"));

  model_db loaded = load(foreign_path, LOAD_WHOLE);
  ASSERT_NE(loaded, 0u);
  expect_same_model(mini.model, loaded, LOAD_WHOLE);
  EXPECT_TRUE(shown_numbers(LEVEL_ERROR).empty());
  EXPECT_FALSE(exists("temp000.tmp"));

  // The file is now the native file, but for the sketch item whose code the
  // conversion cleared (codes 48 and above carry nothing) and the database
  // header, whose section words held the handles of another process and
  // whose state byte 166 the loader sets.
  std::string expected = native;
  std::string converted = read_file_bytes(foreign_path);
  ASSERT_EQ(converted.size(), expected.size());
  auto sections = delvo_test::map_model_file(native);
  uint64_t items = delvo_test::find_section(sections, "view 0 items").offset;
  expected[items + 4ull * static_cast<uint32_t>(model_parts_of(mini.model)->sketch_views[0].index_array[3]) + 2] = 0;
  uint64_t database = delvo_test::find_section(sections, "database").offset;
  for (uint64_t at = database + 20; at < database + 4 * MDB_FIRST_RECORD; ++at) expected[at] = converted[at];
  EXPECT_TRUE(converted == expected) << "the converted file differs from the native one";
}

TEST_F(ModelFileForeignTest, ConversionTakesTheFirstFreeTemporaryName) {
  write_file_bytes(dir.file("temp000.tmp"), "someone else's");
  EXPECT_EQ(std::string(foreign_conversion_temp_name(foreign_path.c_str())), dir.file("temp001.tmp"));
  EXPECT_NE(load(foreign_path, LOAD_WHOLE), 0u);
  EXPECT_EQ(read_file_bytes(dir.file("temp000.tmp")), "someone else's");
  EXPECT_FALSE(exists("temp001.tmp"));
}

TEST_F(ModelFileForeignTest, FailedConversionKeepsTheOriginal) {
  auto sections = delvo_test::map_model_file(native);
  const struct {
    const char* what;
    uint64_t offset;
    uint32_t value;  // written as the other byte order reads it
    std::vector<int> messages;
  } cases[] = {
      {"a chunk signature", delvo_test::find_section(sections, "names").offset + 4, 0x11223344u, {1699, 1702}},
      {"a variable's name", delvo_test::find_section(sections, "database").offset + 4ull * mini.births, 0xFFFF0000u,
       {1700, 1702}},
      {"the version", CFH_VERSION, 0x9001, {1702}},  // 400: only 300 is converted
      {"a run file without its run data converter", CFH_KIND, 'R', {1702}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_shown_messages();
    std::string damaged = foreign;
    if (c.offset == CFH_VERSION)
      delvo_test::put_bytes_u16(damaged, c.offset, static_cast<uint16_t>(c.value));
    else if (c.offset == CFH_KIND)
      damaged[c.offset] = static_cast<char>(c.value);
    else
      delvo_test::put_bytes_u32(damaged, c.offset, c.value);
    write_file_bytes(foreign_path, damaged);
    note_free_handles();
    EXPECT_EQ(load(foreign_path, c.offset == CFH_KIND ? LOAD_SYMBOLS : LOAD_WHOLE), 0u);
    EXPECT_EQ(shown_numbers(LEVEL_ERROR), c.messages);
    EXPECT_TRUE(read_file_bytes(foreign_path) == damaged) << "the original is kept";
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    expect_nothing_left();
  }
}

}  // namespace
