// The table of loaded runs: names, sharing of models, keep marks, and files
// that are damaged.
#include <bit>

#include "engine/foundation/engine_state.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/tests/run_file_test_support.h"

namespace {

class LoadedRunTest : public RunFileTest {
 protected:
  // Writes a run of three saving times under `name`.
  void write_run(const std::string& name, run_layout layout = run_layout::column) {
    saved.clear();
    begin(layout, name);
    save_at(0, {{"stock", 5}, {"late", 0}});
    save_at(1, {{"stock", 6}, {"late", 7}});
    save_at(2, {{"stock", 8}});
    ASSERT_EQ(finish(name), 0);
  }
};

TEST_F(LoadedRunTest, OneRunAnswersToEveryFormOfItsName) {
  build();
  write_run("Base");
  set_current_model_folder(folder.path());
  int run = open_run_file(path("Base").c_str());
  ASSERT_GE(run, 0);
  for (const std::string& name :
       {std::string("base"), std::string("BASE.QDF"), std::string("base.dat"), folder.path() + "base", std::string("@Base")})
    EXPECT_EQ(open_run_file(name.c_str()), run) << name;
  EXPECT_EQ(find_loaded_run("base.qdf"), run);
  EXPECT_EQ(find_loaded_run("@base"), -1);
  EXPECT_STREQ(loaded_run_name(run), "Base");
  set_current_model_folder("");
}

TEST_F(LoadedRunTest, AnOpenRunIsNotReadAgain) {
  build();
  write_run("again");
  int run = open_run_file(path("again").c_str());
  ASSERT_GE(run, 0);
  put_file_bytes("again", "not a run any more");
  EXPECT_EQ(open_run_file(path("again").c_str()), run);
}

TEST_F(LoadedRunTest, RunsOfOneModelShareItAndOutliveEachOther) {
  build();
  write_run("one");
  write_run("two");
  int first = open_run_file(path("one").c_str());
  int second = open_run_file(path("two").c_str());
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_NE(first, second);
  EXPECT_EQ(loaded_run_model(first), loaded_run_model(second));
  EXPECT_EQ(close_loaded_run(first), 1);
  EXPECT_EQ(series(second, slot("stock")), (std::vector<float>{5, 6, 8}));
  EXPECT_EQ(close_loaded_run(second), 1);
  EXPECT_EQ(close_loaded_run(second), 0);
  EXPECT_EQ(loaded_run_model(second), 0u);
}

// A run closed after a look keeps its model for the next opening of the same
// file while the bytes the model was read from stay the same; a changed byte
// there (a name) or another length has the model read anew.
TEST_F(LoadedRunTest, ALookedAtRunKeepsItsModelOnlyForTheSameBytes) {
  build();
  write_run("look");
  int run = open_run_file(path("look").c_str());
  ASSERT_GE(run, 0);
  const model_db kept = loaded_run_model(run);
  EXPECT_EQ(close_loaded_run_keeping_model(run), 1);
  EXPECT_EQ(loaded_run_kind(run), 0);
  run = open_run_file(path("look").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(loaded_run_model(run), kept);
  EXPECT_EQ(series(run, slot("stock")), (std::vector<float>{5, 6, 8}));
  EXPECT_EQ(series(run, slot("late")), (std::vector<float>{0, 7, 7}));

  EXPECT_EQ(close_loaded_run_keeping_model(run), 1);
  std::string bytes = file_bytes("look");
  const size_t name_at = bytes.find("stock");
  ASSERT_NE(name_at, std::string::npos);
  bytes[name_at + 4] = 't';
  put_file_bytes("look", bytes);
  run = open_run_file(path("look").c_str());
  ASSERT_GE(run, 0);
  EXPECT_LE(symtab_lookup(loaded_run_model(run), "stock"), 0);
  EXPECT_GT(symtab_lookup(loaded_run_model(run), "stoct"), 0);

  EXPECT_EQ(close_loaded_run_keeping_model(run), 1);
  bytes[name_at + 4] = 'k';
  put_file_bytes("look", bytes + "more");
  run = open_run_file(path("look").c_str());
  ASSERT_GE(run, 0);
  EXPECT_GT(symtab_lookup(loaded_run_model(run), "stock"), 0);
  EXPECT_EQ(series(run, slot("stock")), (std::vector<float>{5, 6, 8}));
}

TEST_F(LoadedRunTest, CloseUnkeptRunsClosesExactlyThoseOpenedSinceTheReset) {
  build();
  for (const char* name : {"a", "b", "c"}) write_run(name);
  int kept = open_run_file(path("a").c_str());
  reset_run_keep_flags();
  int b = open_run_file(path("b").c_str());
  int c = open_run_file(path("c").c_str());
  close_unkept_runs(0);
  EXPECT_EQ(loaded_run_kind(kept), 'R');
  EXPECT_EQ(loaded_run_kind(b), 0);
  EXPECT_EQ(loaded_run_kind(c), 0);
}

TEST_F(LoadedRunTest, WritingARunClosesTheLoadedRunOfThatFile) {
  build();
  write_run("rewritten");
  int run = open_run_file(path("rewritten").c_str());
  ASSERT_GE(run, 0);
  write_run("rewritten");
  EXPECT_EQ(loaded_run_kind(run), 0);
  EXPECT_GE(open_run_file(path("rewritten").c_str()), 0);
}

// Files far larger than the stretch a read brings along: every series reads
// back what was saved, whichever stretch its pieces fall in, in slot order and
// backwards.
TEST_F(LoadedRunTest, WideRunsReadBackWhole) {
  for (run_layout layout : {run_layout::column, run_layout::time_major}) {
    SCOPED_TRACE(layout == run_layout::column ? "column" : "time_major");
    build(std::string(RUN_MODEL_TEXT) + "wide : (w1-w3000) ~~|\nheap[wide] = INTEG(1, 0) ~~|\n");
    const int32_t first = slot("heap");
    saved.clear();
    begin(layout, "wide");
    for (int t = 0; t < 40; ++t) {
      // Every element changes at every time, a few only now and then.
      for (int32_t e = 0; e < 3000; ++e) values[first + e] = e % 7 == 0 ? float(t / 10) : float(t * 3000 + e);
      save_at(float(t) / 4);
    }
    ASSERT_EQ(finish("wide"), 0);
    int run = open_run_file(path("wide").c_str());
    ASSERT_GE(run, 0);
    for (int32_t e = 0; e < 3000; ++e) ASSERT_EQ(series(run, first + e), expected(first + e)) << e;
    for (int32_t e = 2999; e >= 0; e -= 37) ASSERT_EQ(series(run, first + e), expected(first + e)) << e;
    EXPECT_EQ(close_loaded_run(run), 1);
    model_free(model);
    model = 0;
  }
}

// A damaged file gives its message and a failure result; a run that opens
// despite damage in its series reads nothing from there. Nothing crashes.
struct damage_case {
  const char* name;
  run_layout layout;
  void (*damage)(std::string& bytes, int32_t slot);
  int message;  // 0: none of the run's own
  bool opens;
  bool lookups_damaged = false;  // opens, its series read, its lookups are refused
};

uint32_t word_at(const std::string& b, uint32_t at) { return get_le32(reinterpret_cast<const uint8_t*>(b.data()) + at); }
void set_word(std::string& b, uint32_t at, uint32_t v) { put_le32(reinterpret_cast<uint8_t*>(b.data()) + at, v); }
void set_half(std::string& b, uint32_t at, uint16_t v) { put_le16(reinterpret_cast<uint8_t*>(b.data()) + at, v); }
// Where a word of the run model's database lies: the database follows the
// header and, when there is one, the comment chunk (whose length in words is
// its third word).
uint32_t database_word(const std::string& b, uint32_t word) {
  uint32_t at = CHUNK_FILE_HEADER_BYTES;
  if (word_at(b, CFH_EXTRA_CHUNK)) at += 4 * word_at(b, at + 8);
  return at + 4 * word;
}

const damage_case DAMAGE_CASES[] = {
    {"version_200", run_layout::column, [](std::string& b, int32_t) { set_half(b, RFH_VERSION, 200); },
     MSG_RUN_NOT_RUN_FILE, false},
    {"model_kind_letter", run_layout::column, [](std::string& b, int32_t) { b[RFH_KIND] = 'H'; },
     MSG_RUN_NOT_RUN_FILE, false},
    {"cut_short", run_layout::column, [](std::string& b, int32_t) { b.resize(b.size() * 3 / 5); }, 0, false},
    {"header_only", run_layout::column, [](std::string& b, int32_t) { b.resize(170); }, 0, false},
    {"more_saved_times_than_time_holds", run_layout::column,
     [](std::string& b, int32_t) { set_word(b, RFH_SAVED_TIMES, 2); }, MSG_RUN_BAD_COUNT, false},
    {"negative_time_count", run_layout::column,
     [](std::string& b, int32_t) { set_half(b, word_at(b, word_at(b, RFH_RUN_DATA)), 0x8000); }, MSG_RUN_BAD_COUNT,
     false},
    {"directory_beyond_the_file", run_layout::column,
     [](std::string& b, int32_t) { set_word(b, RFH_RUN_DATA, static_cast<uint32_t>(b.size()) - 8); },
     MSG_RUN_NOT_RUN_FILE, false},
    {"larger_count_huge", run_layout::column, [](std::string& b, int32_t) { set_word(b, RFH_LARGER_COUNT, 0x7FFFFFFFu); },
     MSG_RUN_BAD_COUNT, false},
    {"saved_times_huge", run_layout::column,
     [](std::string& b, int32_t) {
       set_word(b, RFH_SAVED_TIMES, 0x7FFFFFFFu);
       set_word(b, RFH_LARGER_COUNT, 0x7FFFFFFFu);
     },
     MSG_RUN_BAD_COUNT, false},
    {"data_times_without_axis", run_layout::column, [](std::string& b, int32_t) { set_word(b, RFH_DATA_TIMES, 50); },
     MSG_RUN_BAD_COUNT, false},
    {"series_offset_beyond_the_file", run_layout::column,
     [](std::string& b, int32_t slot) { set_word(b, word_at(b, RFH_RUN_DATA) + 4 * uint32_t(slot), 0x7FFFFFF0u); },
     MSG_RUN_CUT_SHORT, false},
    {"series_count_above_saved_times", run_layout::column,
     [](std::string& b, int32_t slot) { set_half(b, word_at(b, word_at(b, RFH_RUN_DATA) + 4 * uint32_t(slot)), 900); },
     0, true},
    {"rows_beyond_the_file", run_layout::time_major,
     [](std::string& b, int32_t) { set_word(b, RFH_SAVED_TIMES, 1000000); }, MSG_RUN_BAD_COUNT, false},
    {"row_width_huge", run_layout::time_major,
     [](std::string& b, int32_t) { set_word(b, word_at(b, RFH_RUN_DATA) + 4, 0x40000000u); }, MSG_RUN_BAD_COUNT, false},
    {"pair_count_huge", run_layout::time_major,
     [](std::string& b, int32_t) {
       uint32_t head = word_at(b, RFH_RUN_DATA);
       set_word(b, head + 16, 0);
       set_word(b, head + 8, 0x7FFFFFFFu);
     },
     MSG_RUN_NOT_RUN_FILE, false},
    {"column_beyond_the_row", run_layout::time_major,
     [](std::string& b, int32_t slot) {
       uint32_t head = word_at(b, RFH_RUN_DATA);
       if (word_at(b, head + 16) >> 16) set_word(b, head + 20 + 4 * uint32_t(slot), 5000);
     },
     0, true},
    // The model has one lookup; 46 GB of lookup records are not in the file.
    {"lookup_count_huge", run_layout::column,
     [](std::string& b, int32_t) {
       uint32_t at = database_word(b, MDB_LOOKUP_COUNT);
       if (word_at(b, at) == 1) set_word(b, at, 0x35000001u);
     },
     0, true, true},
};

void PrintTo(const damage_case& c, std::ostream* out) { *out << c.name; }

class DamagedRunTest : public LoadedRunTest, public ::testing::WithParamInterface<damage_case> {};

TEST_P(DamagedRunTest, IsRefusedOrReadsNothingFromTheDamage) {
  const damage_case& c = GetParam();
  build();
  write_run("damaged", c.layout);
  std::string bytes = file_bytes("damaged");
  c.damage(bytes, slot("stock"));
  put_file_bytes("damaged", bytes);
  clear_shown_messages();
  int run = open_run_file(path("damaged").c_str());
  if (c.message) {
    EXPECT_TRUE(shown(c.message)) << c.name;
  }
  if (!c.opens) {
    EXPECT_EQ(run, -1) << c.name;
    EXPECT_GE(shown_messages().size(), 1u) << c.name;
    return;
  }
  ASSERT_GE(run, 0) << c.name;
  if (c.lookups_damaged) {
    EXPECT_EQ(load_run_lookups(run, nullptr, 1), 0u);
    std::vector<float> x(16), y(16);
    EXPECT_EQ(read_run_lookup_points("shape", run, x.data(), y.data()), 0);
    EXPECT_EQ(series(run, slot("stock")), (std::vector<float>{5, 6, 8}));
    return;
  }
  EXPECT_EQ(series(run, slot("stock")), std::vector<float>{}) << c.name;
  std::vector<float> values(16), times(16);
  EXPECT_EQ(read_run_series("stock", nullptr, run, values.data(), times.data(), nullptr, nullptr, nullptr), 0);
  // The rest of the run is still readable.
  EXPECT_EQ(series(run, slot("late")), (std::vector<float>{0, 7, 7})) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedRunTest, ::testing::ValuesIn(DAMAGE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

// A file cut anywhere (a copy that stopped, a full disk) is refused with a
// message, never read as a run without its last series: cut from the end
// of its last record back to an eighth of its length.
TEST_F(LoadedRunTest, ACutFileIsRefusedWhereverItEnds) {
  build();
  write_run("whole", run_layout::column);
  const std::string bytes = file_bytes("whole");
  for (const size_t keep : {bytes.size() - 1, bytes.size() - 4, bytes.size() * 7 / 8, bytes.size() * 6 / 8,
                            bytes.size() * 5 / 8, bytes.size() / 2, bytes.size() / 8}) {
    SCOPED_TRACE(keep);
    put_file_bytes("cut", bytes.substr(0, keep));
    clear_shown_messages();
    EXPECT_EQ(open_run_file(path("cut").c_str()), -1);
    EXPECT_GE(shown_messages().size(), 1u);
  }
  put_file_bytes("cut", bytes);
  const int run = open_run_file(path("cut").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(series(run, slot("late")), (std::vector<float>{0, 7, 7}));
}

}  // namespace
