// The stepped form of a run file (games): the whole file written with room
// for the run's saved-time capacity, every record full-length, continued in
// place by later intervals, kept open between them; read back like a run
// written whole.
#include <bit>
#include <cstring>

#include "engine/foundation/na_value.h"
#include "engine/simulation/loaded_run_internal.h"
#include "engine/simulation/run_values.h"
#include "engine/simulation/tests/run_file_test_support.h"

namespace {

class SteppedRunFile : public RunFileTest {
 protected:
  void TearDown() override {
    close_kept_run_file();
    run_output_mode = 0;
    preset_run_capacity(0);
    stepped_run = stepped_run_file{};
    sim_fixed_slots = sim_fixed_slot_set{};
    RunFileTest::TearDown();
  }
  void build_timed(const std::string& text = RUN_MODEL_TEXT) {
    build(text);
    sim_fixed_slots.time = 0;
    sim_fixed_slots.initial_time = slot("INITIAL TIME");
    sim_fixed_slots.final_time = slot("FINAL TIME");
    sim_fixed_slots.saveper = slot("SAVEPER");
    sim_fixed_slots.time_step = slot("TIME STEP");
    values[slot("SAVEPER")] = values[slot("TIME STEP")];
  }
  // Saves times first..last (stock = 10 t, late = t squared) into a fresh
  // store and writes it in `mode`.
  int write_times(const std::string& name, int first, int last, uint8_t mode, int keep_open = 0,
                  float stock_factor = 10) {
    free_run_store();
    for (int t = first; t <= last; ++t)
      save_at(static_cast<float>(t), {{"stock", stock_factor * t}, {"late", float(t * t)}});
    run_output_mode = mode;
    int r = write_run_file(path(name).c_str(), current_run_store, keep_open);
    free_run_store();
    return r;
  }
  std::vector<float> read(const std::string& name, const char* variable) {
    int run = open_run_file(path(name).c_str());
    EXPECT_GE(run, 0) << name;
    std::vector<float> out = run >= 0 ? series(run, slot(variable)) : std::vector<float>{};
    if (run >= 0) close_loaded_run(run);
    return out;
  }
  std::vector<uint8_t> bytes_of(const std::string& name) {
    std::string text = file_bytes(name);
    return std::vector<uint8_t>(text.begin(), text.end());
  }
};

// The header's counts and marks by the capacity's source.
TEST_F(SteppedRunFile, TheCapacityComesFromThePresetMaxTimesOrTheTimeBounds) {
  struct row {
    const char* name;
    const char* extra;  // equations put in front of the model
    int64_t preset;
    uint32_t capacity;
    uint8_t wide;
  };
  const row rows[] = {
      {"from the time bounds: 10 / 1 + 2.5", "", 0, 12, 0},
      {"a preset", "", 7, 7, 0},
      {"MAX TIMES 1000", "MAX TIMES = 1000 ~~|\n", 0, 1000, 0},
      {"MAX TIMES 40000", "MAX TIMES = 40000 ~~|\n", 0, 40000, 1},
      {"MAX TIMES 99.6 rounds", "MAX TIMES = 99.6 ~~|\n", 0, 100, 0},
      {"SAVEPER 0", "", 0, 102, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    build_timed(std::string(r.extra) + RUN_MODEL_TEXT);
    if (std::string(r.name) == "SAVEPER 0") values[slot("SAVEPER")] = 0;
    preset_run_capacity(r.preset);
    ASSERT_EQ(write_times("capacity", 0, 3, 1), 0);
    std::vector<uint8_t> b = bytes_of("capacity");
    EXPECT_EQ(get_le32(b.data() + RFH_SAVED_TIMES), r.capacity);
    EXPECT_EQ(get_le32(b.data() + RFH_LARGER_COUNT), r.capacity);
    EXPECT_EQ(b[RFH_FULL_LENGTH], 1);
    EXPECT_EQ(b[RFH_WIDE_COUNTS], r.wide);
    EXPECT_EQ(get_le16(b.data() + RFH_VERSION), r.wide ? RUN_VERSION_WIDE : RUN_VERSION_NARROW);
    EXPECT_EQ(read("capacity", "stock"), (std::vector<float>{0, 10, 20, 30}));
    if (model) model_free(model);
    model = 0;
    saved.clear();
  }
}

// The bytes of Time's record and where the next record begins: the count of
// saved times, an all-ones bitmap over the capacity, a value at each of the
// capacity's times (NA behind the saved ones), the data axis's empty count.
TEST_F(SteppedRunFile, EveryRecordHasRoomForTheWholeCapacity) {
  build_timed();
  preset_run_capacity(10);
  ASSERT_EQ(write_times("layout", 0, 2, 1), 0);
  std::vector<uint8_t> b = bytes_of("layout");
  const uint32_t directory = get_le32(b.data() + RFH_RUN_DATA);
  const uint32_t time_at = get_le32(b.data() + directory);
  EXPECT_EQ(get_le16(b.data() + time_at), 3u) << "three saved times";
  EXPECT_EQ(b[time_at + 2], 0xFF);
  EXPECT_EQ(b[time_at + 3], 0x03) << "bits for the ten times of the capacity";
  std::vector<float> room;
  for (uint32_t i = 0; i < 10; ++i) room.push_back(std::bit_cast<float>(get_le32(b.data() + time_at + 4 + 4 * i)));
  EXPECT_EQ(std::vector<float>(room.begin(), room.begin() + 3), (std::vector<float>{0, 1, 2}));
  for (size_t i = 3; i < room.size(); ++i) EXPECT_TRUE(is_na(room[i])) << i;
  EXPECT_EQ(get_le16(b.data() + time_at + 44), 0u) << "no data times";
  // The next saved value's record follows at once, and so on.
  uint32_t expected_at = time_at + 46;
  for (int32_t s = 1; s < static_cast<int32_t>(kinds.size()); ++s) {
    if (run_slot_use_of(kinds[s]) != SLOT_SERIES) continue;
    EXPECT_EQ(get_le32(b.data() + directory + 4 * s), expected_at) << s;
    expected_at += 44;
  }
  // The constant keeps its value in the directory and in the single values.
  EXPECT_EQ(get_le32(b.data() + directory + 4 * slot("rate")), std::bit_cast<uint32_t>(0.25f));
  int run = open_run_file(path("layout").c_str());
  ASSERT_GE(run, 0);
  float rate = 0;
  ASSERT_EQ(read_run_constant("rate", run, &rate), 1);
  EXPECT_EQ(rate, 0.25f);
  EXPECT_EQ(loaded_run_main_axis(get_loaded_run(run))->values, (std::vector<float>{0, 1, 2}));
}

// A stepped file continued interval by interval reads back as the run
// written whole: the first time of each interval repeats the last saved one
// and takes its place.
TEST_F(SteppedRunFile, AContinuedFileReadsAsTheRunWrittenWhole) {
  build_timed();
  ASSERT_EQ(write_times("whole", 0, 7, 0), 0);
  ASSERT_EQ(write_times("stepped", 0, 3, 1), 0);
  // The decision at 3 changes what the interval from 3 on starts with.
  ASSERT_EQ(write_times("stepped", 3, 5, 2, 0, 99), 0);
  ASSERT_EQ(write_times("stepped", 5, 7, 2), 0);
  for (const char* name : {"late", "flow"}) EXPECT_EQ(read("stepped", name), read("whole", name)) << name;
  EXPECT_EQ(read("stepped", "stock"), (std::vector<float>{0, 10, 20, 297, 396, 50, 60, 70}));
  std::vector<uint8_t> b = bytes_of("stepped");
  EXPECT_EQ(get_le32(b.data() + RFH_SAVED_TIMES), 12u) << "the capacity stays";
  const uint32_t time_at = get_le32(b.data() + get_le32(b.data() + RFH_RUN_DATA));
  EXPECT_EQ(get_le16(b.data() + time_at), 8u);
  // The single values are the last interval's final values.
  int run = open_run_file(path("stepped").c_str());
  std::vector<float> finals(values.size());
  ASSERT_EQ(read_run_single_values(run, finals.data(), int32_t(finals.size())), int(finals.size()));
  EXPECT_EQ(finals, values);
  // Every reader sees the same times: a value at a time, the state at one.
  float late = 0, at = 6;
  ASSERT_EQ(run_value_at_time("late", nullptr, run, &late, &at, 0), 1);
  EXPECT_EQ(late, 36.0f);
  std::vector<float> state(values.size(), -1);
  ASSERT_GT(read_run_state_at_time(run, state.data(), 4.0, 0), 0);
  EXPECT_EQ(state[slot("stock")], 396.0f);
}

// A step back to a saved time: the next interval is written from there on,
// and what lay behind it is no longer read.
TEST_F(SteppedRunFile, AfterAStepBackTheFileGoesOnFromTheTimeTakenBack) {
  build_timed();
  ASSERT_EQ(write_times("back", 0, 6, 1), 0);
  int run = open_run_file(path("back").c_str());
  std::vector<float> state(values.size());
  ASSERT_GT(read_run_state_at_time(run, state.data(), 2.0, 1), 0);
  close_loaded_run(run);
  ASSERT_EQ(write_times("back", 2, 3, 2, 0, -1), 0);
  EXPECT_EQ(read("back", "stock"), (std::vector<float>{0, 10, -2, -3}));
  EXPECT_EQ(read("back", "Time"), (std::vector<float>{0, 1, 2, 3}));
}

// Kept open, the file is readable under its own name meanwhile; its
// continuation goes through the open file.
TEST_F(SteppedRunFile, AFileKeptOpenIsReadableAndContinuedThroughItsHandle) {
  build_timed();
  ASSERT_EQ(write_times("open", 0, 2, 1, 1), 0);
  ASSERT_GE(kept_run_file.handle, 0);
  std::vector<uint8_t> b = bytes_of("open");
  EXPECT_EQ(b[RFH_FULL_LENGTH], 1);
  // The kind-block word notes where the run data end: at the file's end.
  EXPECT_EQ(get_le32(b.data() + RFH_KIND_BLOCK), b.size());
  EXPECT_EQ(read("open", "stock"), (std::vector<float>{0, 10, 20}));
  ASSERT_EQ(write_times("open", 2, 4, 2), 0);
  EXPECT_LT(kept_run_file.handle, 0) << "closed by the continuation not kept open";
  EXPECT_EQ(read("open", "stock"), (std::vector<float>{0, 10, 20, 30, 40}));
}

// What cannot be written: more saved times than the capacity, first or
// continued (1235, the file as it was), and the continuation of a file
// that is not in the stepped form (1233).
TEST_F(SteppedRunFile, RefusalsLeaveTheFileAsItWas) {
  build_timed();
  ASSERT_EQ(write_times("full", 0, 3, 1), 0);
  const std::string before = file_bytes("full");
  preset_run_capacity(4);
  EXPECT_EQ(write_times("full", 0, 4, 1), -1);
  EXPECT_TRUE(shown(MSG_RUN_NO_ROOM));
  EXPECT_EQ(file_bytes("full"), before);

  clear_shown_messages();
  preset_run_capacity(6);
  ASSERT_EQ(write_times("small", 0, 3, 1), 0);
  const std::string small = file_bytes("small");
  EXPECT_EQ(write_times("small", 3, 6, 2), -1) << "4 new from the fourth time on pass a capacity of 6";
  EXPECT_TRUE(shown(MSG_RUN_NO_ROOM));
  EXPECT_EQ(file_bytes("small"), small);
  ASSERT_EQ(write_times("small", 3, 5, 2), 0);
  EXPECT_EQ(read("small", "late"), (std::vector<float>{0, 1, 4, 9, 16, 25}));

  clear_shown_messages();
  ASSERT_EQ(write_times("plain", 0, 3, 0), 0);
  const std::string plain = file_bytes("plain");
  EXPECT_EQ(write_times("plain", 3, 5, 2), -1);
  EXPECT_TRUE(shown(MSG_RUN_CONTINUE_OPEN));
  EXPECT_EQ(file_bytes("plain"), plain);
  EXPECT_EQ(write_times("missing", 3, 5, 2), -1);
}

}  // namespace
