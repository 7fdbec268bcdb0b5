// Compound files: round trips through a file and memory, untouched
// sub-storages kept, names, read-only files and damaged input.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/compound/compound_file.h"
#include "tests/support/temp_dir.h"

namespace {

// Tests compound files from the outside, through the public classes only. make_document builds a
// sample tree, dump turns a tree into one string, and the tests compare such strings before and
// after a trip through disk or memory. Calling dump opens every storage and stream below its
// argument, so a test that needs unopened entries has to open the file afresh. The remaining tests
// cover name rules, read-only files, damaged bytes and a missing file.
std::vector<uint8_t> pattern(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  // The i >> 8 term makes one 256-byte block differ from the next, so swapped blocks would show.
  // With seed 1, byte 0 is 1 and byte 256 is 2; without the term both would be 1.
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 8));
  return v;
}

// ASSERT_EQ needs a function that returns void, and a failure leaves only this helper; the calling
// test goes on.
void put_stream(compound_storage& dir, std::u16string_view name, const std::vector<uint8_t>& bytes) {
  compound_stream s;
  ASSERT_EQ(dir.create_stream(name, s), compound_result::ok);
  ASSERT_EQ(s.write(bytes.data(), bytes.size()), compound_result::ok);
}

// Names, kinds, class ids and every stream's bytes, recursively.
std::string dump(compound_storage dir) {
  std::string out;
  std::vector<compound_entry> entries;
  EXPECT_EQ(dir.entries(entries), compound_result::ok);
  // The file keeps its own order of names: compare as sets.
  std::sort(entries.begin(), entries.end(),
            [](const compound_entry& a, const compound_entry& b) { return a.name < b.name; });
  for (const auto& e : entries) {
    // Each unit is narrowed to a char, which is enough for the ASCII names in make_document. A
    // stream comes out as its name, "=", its size, ":" and a hash; a storage puts its contents in
    // braces.
    out += std::string(e.name.begin(), e.name.end()) + (e.storage ? "{" : "=");
    if (e.storage) {
      compound_storage sub;
      EXPECT_EQ(dir.open_storage(e.name, sub), compound_result::ok);
      // A storage's class id is written by the dump of its parent. The dump of the root therefore
      // holds the id of "Item 1", while item_dump starts inside the item and holds only what lies
      // below it.
      for (uint8_t b : sub.clsid()) out += std::to_string(b) + ",";
      out += dump(sub) + "}";
    } else {
      compound_stream s;
      EXPECT_EQ(dir.open_stream(e.name, s), compound_result::ok);
      uint64_t h = 1469598103934665603ull;  // FNV-1a of the bytes
      for (uint8_t b : s.bytes()) h = (h ^ b) * 1099511628211ull;
      out += std::to_string(s.size()) + ":" + std::to_string(h) + ";";
    }
  }
  return out;
}

// A document with a "Contents" stream and one embedded item: a sub-storage
// with a class id, small and large streams (both sides of the format's
// small-block limit) and a nested storage.
compound_file make_document(const std::string& path) {
  compound_file f = compound_file::create(path);
  compound_storage root = f.root();
  put_stream(root, u"Contents", pattern(300, 1));
  compound_storage item;
  EXPECT_EQ(root.create_storage(u"Item 1", item), compound_result::ok);
  compound_clsid id{};
  for (int i = 0; i < 16; ++i) id[i] = uint8_t(0xA0 + i);
  EXPECT_EQ(item.set_clsid(id), compound_result::ok);
  put_stream(item, u"\x01Ole", pattern(20, 2));
  put_stream(item, u"\x02OlePres000", pattern(10000, 3));
  // The format keeps streams under 4096 bytes in small blocks, so this one is the shortest that
  // goes to ordinary sectors. The streams of 300, 20 and 1 bytes fall on the small side, the one
  // of 10000 on the large.
  put_stream(item, u"CONTENTS", pattern(4096, 4));
  compound_storage inner;
  EXPECT_EQ(item.create_storage(u"Inner", inner), compound_result::ok);
  put_stream(inner, u"Data", pattern(1, 5));
  // Writing zero bytes succeeds without touching the data, and the entry exists all the same, so
  // the empty stream must appear in the saved file.
  put_stream(inner, u"Empty", {});
  return f;
}

std::string item_dump(compound_file& f) {
  compound_storage item;
  EXPECT_EQ(f.root().open_storage(u"Item 1", item), compound_result::ok);
  return dump(item);
}

TEST(CompoundFile, ResavedDocumentKeepsItsUnopenedItemAndOpensFromMemory) {
  delvo_test::temp_dir dir;
  std::string path = dir.file("doc.dat");
  compound_file made = make_document(path);
  std::string original_item = item_dump(made);
  std::string original_all = dump(made.root());
  ASSERT_EQ(made.save(), compound_result::ok);

  // Read back: the same tree.
  compound_file read;
  ASSERT_EQ(compound_file::open(path, true, read), compound_result::ok);
  EXPECT_FALSE(read.read_only());
  EXPECT_EQ(dump(read.root()), original_all);

  // Change only "Contents" of a freshly opened file and save over it: the
  // item, never opened, comes back exactly as it was.
  compound_file again;
  // The file opened as "read" will not do here: dump has loaded all its streams, so a save would
  // write them from memory instead of copying them from the source.
  ASSERT_EQ(compound_file::open(path, true, again), compound_result::ok);
  compound_stream contents;
  ASSERT_EQ(again.root().open_stream(u"Contents", contents), compound_result::ok);
  // A write replaces bytes in place and does not shorten the stream. Without this cut, the
  // 300-byte stream would end up as "new" followed by 297 old bytes.
  ASSERT_EQ(contents.set_size(0), compound_result::ok);
  ASSERT_EQ(contents.write("new", 3), compound_result::ok);
  ASSERT_EQ(again.save(), compound_result::ok);

  compound_file third;
  ASSERT_EQ(compound_file::open(path, false, third), compound_result::ok);
  EXPECT_EQ(item_dump(third), original_item);
  compound_stream c3;
  // The name is in lower case on purpose: lookup must ignore case in a file read from disk as
  // well.
  ASSERT_EQ(third.root().open_stream(u"contents", c3), compound_result::ok);
  EXPECT_EQ(std::string(c3.bytes().begin(), c3.bytes().end()), "new");

  // The saved bytes open from memory too, and save to memory as a file
  // that reads the same.
  std::string bytes = dir.read("doc.dat");
  compound_file mem;
  ASSERT_EQ(compound_file::open_memory(bytes.data(), bytes.size(), mem), compound_result::ok);
  EXPECT_EQ(item_dump(mem), original_item);
  std::vector<uint8_t> saved;
  // This save takes both paths: the item's streams were loaded by item_dump and are written from
  // memory, while "Contents" was not opened and is copied from its source.
  ASSERT_EQ(mem.save_to_memory(saved), compound_result::ok);
  compound_file mem2;
  ASSERT_EQ(compound_file::open_memory(saved.data(), saved.size(), mem2), compound_result::ok);
  EXPECT_EQ(dump(mem2.root()), dump(third.root()));
}

TEST(CompoundFile, NamesAreCheckedAndFoundWithoutRegardToCase) {
  compound_file f = compound_file::create("");
  compound_storage root = f.root();
  compound_stream s;
  struct {
    std::u16string name;
    compound_result expected;
  } cases[] = {
      {std::u16string(31, u'n'), compound_result::ok},
      {std::u16string(32, u'n'), compound_result::bad_name},
      {u"", compound_result::bad_name},
      {u"a/b", compound_result::bad_name},
      {u"a\\b", compound_result::bad_name},
      {u"a:b", compound_result::bad_name},
      {u"a!b", compound_result::bad_name},
      {u"\u00dcbersicht", compound_result::ok},
  };
  // The accepted names stay in the tree as streams, and the checks below go on to use them.
  for (const auto& c : cases)
    EXPECT_EQ(root.create_stream(c.name, s), c.expected) << std::string(c.name.begin(), c.name.end());

  EXPECT_EQ(root.open_stream(u"\u00fcBERSICHT", s), compound_result::ok);
  // The handle gives the name as it was created, not as it was asked for.
  EXPECT_EQ(s.name(), u"\u00dcbersicht");
  EXPECT_EQ(root.create_stream(u"\u00fcbersicht", s), compound_result::exists);
  compound_storage sub;
  EXPECT_EQ(root.create_storage(u"\u00fcbersicht", sub), compound_result::exists);
  EXPECT_EQ(root.open_storage(u"\u00dcbersicht", sub), compound_result::wrong_kind);
  // With replace set, the kind of the old entry does not matter: the stream goes and a storage
  // takes its place, under the new spelling.
  EXPECT_EQ(root.create_storage(u"\u00fcbersicht", sub, true), compound_result::ok);
  EXPECT_EQ(root.rename(u"UEBER", u"x"), compound_result::not_found);
  // The new name is checked before the list is searched, and the entry keeps its old name, as the
  // next rename shows.
  EXPECT_EQ(root.rename(u"\u00fcbersicht", std::u16string(32, u'x')), compound_result::bad_name);
  EXPECT_EQ(root.rename(u"\u00fcbersicht", u"Renamed"), compound_result::ok);
  EXPECT_EQ(root.open_storage(u"renamed", sub), compound_result::ok);

  // The longest name survives the file format.
  std::vector<uint8_t> bytes;
  ASSERT_EQ(f.save_to_memory(bytes), compound_result::ok);
  compound_file back;
  ASSERT_EQ(compound_file::open_memory(bytes.data(), bytes.size(), back), compound_result::ok);
  // Asking in capitals and getting small letters back shows that all 31 units were stored as
  // written and that lookup ignores case after a reload.
  EXPECT_EQ(back.root().open_stream(std::u16string(31, u'N'), s), compound_result::ok);
  EXPECT_EQ(s.name(), std::u16string(31, u'n'));
}

TEST(CompoundFile, FileWithoutWriteBitOpensReadOnly) {
  delvo_test::temp_dir dir;
  std::string path = dir.file("ro.dat");
  compound_file made = make_document(path);
  ASSERT_EQ(made.save(), compound_result::ok);
  // Mode 0444 leaves no write bit for anyone. open() looks at the bits themselves, so the test
  // also holds when run as root, for whom access() would allow writing.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  compound_file f;
  ASSERT_EQ(compound_file::open(path, true, f), compound_result::ok);
  EXPECT_TRUE(f.read_only());
  compound_stream s;
  ASSERT_EQ(f.root().open_stream(u"Contents", s), compound_result::ok);
  EXPECT_EQ(s.write("x", 1), compound_result::read_only);
  EXPECT_EQ(f.root().remove(u"Contents"), compound_result::read_only);
  EXPECT_EQ(f.save(), compound_result::read_only);
  // Still readable, and can be saved elsewhere.
  EXPECT_EQ(item_dump(f), item_dump(made));
  // save_as lifts the read-only state because the file now belongs to the new path; the source
  // keeps its mode.
  EXPECT_EQ(f.save_as(dir.file("copy.dat")), compound_result::ok);
  EXPECT_FALSE(f.read_only());
}

TEST(CompoundFile, DamagedInputFailsCleanly) {
  compound_file made = make_document("");
  std::vector<uint8_t> good;
  ASSERT_EQ(made.save_to_memory(good), compound_result::ok);

  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  // 100 bytes are too few for the 512-byte header. The next input is long enough but lacks the
  // format's signature.
  inputs.push_back(pattern(100, 9));
  inputs.push_back(pattern(4096, 9));
  // The header alone is intact here, but the sectors it points to are gone.
  inputs.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 512));
  inputs.push_back(std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2));
  std::vector<uint8_t> bad_shift = good;
  bad_shift[30] = 40;  // sector size 2^40
  inputs.push_back(bad_shift);
  std::vector<uint8_t> bad_count = good;
  // The four bytes are little-endian and give 0x7FFFFFFF, or 2147483647 sectors, far more than the
  // file holds.
  bad_count[44] = 0xFF, bad_count[45] = 0xFF, bad_count[46] = 0xFF, bad_count[47] = 0x7F;  // FAT sectors
  inputs.push_back(bad_count);

  for (size_t i = 0; i < inputs.size(); ++i) {
    compound_file f;
    compound_result r = compound_file::open_memory(inputs[i].data(), inputs[i].size(), f);
    // Damage may show at opening or only later, and both are accepted. A refusal at opening must
    // be damaged, not io_error.
    if (r != compound_result::ok) {
      EXPECT_EQ(r, compound_result::damaged) << i;
      continue;
    }
    // Opened: then reading everything must report the damage, not crash.
    std::vector<uint8_t> out;
    compound_storage item;
    compound_stream s;
    // The save comes first because it reads every stream in the tree. The order of the tests
    // matters: item is used only once open_storage has filled it in.
    bool damaged = f.save_to_memory(out) == compound_result::damaged ||
                   f.root().open_storage(u"Item 1", item) != compound_result::ok ||
                   item.open_stream(u"\x02OlePres000", s) == compound_result::damaged;
    EXPECT_TRUE(damaged) << i;
  }
}

TEST(CompoundFile, MissingFileIsNotFound) {
  delvo_test::temp_dir dir;
  compound_file f;
  // open() gives not_found only when plat_native_path returns an empty string with errno set to
  // ENOENT, so this test also relies on that function.
  EXPECT_EQ(compound_file::open(dir.file("none.dat"), false, f), compound_result::not_found);
}

}  // namespace
