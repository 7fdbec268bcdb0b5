// The run store: change maps shared by eight saving times, changes recorded
// against zero, and the values read back while the run goes on.
#include <bit>

#include "engine/simulation/tests/run_file_test_support.h"

namespace {

using RunStoreTest = RunFileTest;

TEST_F(RunStoreTest, EightSavingTimesShareAChangeMapAndTheNinthOpensANewOne) {
  build();
  for (int t = 0; t < 9; ++t) save_at(static_cast<float>(t));
  ASSERT_NE(current_run_store, nullptr);
  EXPECT_EQ(current_run_store->saved_time_count, 9);
  std::vector<const store_node*> nodes;
  for (const store_node* n = current_run_store->head; n; n = n->next) nodes.push_back(n);
  ASSERT_EQ(nodes.size(), 9u);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(nodes[k]->mask, 1 << k);
    EXPECT_EQ(nodes[k]->change_map, nodes[0]->change_map);
  }
  EXPECT_EQ(nodes[8]->mask, 1);
  EXPECT_NE(nodes[8]->change_map, nodes[0]->change_map);
  // Values read back across the two maps.
  std::vector<float> time(20);
  ASSERT_EQ(read_live_run_series(0, time.data(), 20, 0), 9);
  time.resize(9);
  EXPECT_EQ(time, expected(0));
}

TEST_F(RunStoreTest, LiveSeriesRepeatUnchangedValuesAndReadZeroAtTheStart) {
  build();
  int32_t late = slot("late");
  save_at(0, {{"late", 0}});
  save_at(1, {{"stock", 6}});
  save_at(2, {{"late", 7}});
  save_at(3);
  std::vector<float> out(10, -1.0f);
  ASSERT_EQ(read_live_run_series(late, out.data(), 10, 0), 4);
  out.resize(4);
  EXPECT_EQ(out, (std::vector<float>{0, 0, 7, 7}));
  EXPECT_EQ(read_live_run_series(late, nullptr, 0, 0), 4);
  // A constant repeats its live value once per saving time; the capacity bounds every read.
  std::vector<float> rate(2, -1.0f);
  EXPECT_EQ(read_live_run_series(slot("rate"), rate.data(), 2, 0), 2);
  EXPECT_EQ(rate, (std::vector<float>{0.25f, 0.25f}));
}

bool not_even_time_reported() {
  bool reported = false;
  for (const shown_message& m : shown_messages()) reported |= m.text.find("NOT EVEN TIME CHANGING") != std::string::npos;
  return reported;
}

TEST_F(RunStoreTest, ASavingTimeWithoutAnyChangeIsReportedAndStillRecorded) {
  build();
  save_at(0);
  save_at(0);
  EXPECT_TRUE(not_even_time_reported());
  EXPECT_EQ(current_run_store->saved_time_count, 2);
  std::vector<float> stock(2);
  ASSERT_EQ(read_live_run_series(slot("stock"), stock.data(), 2, 0), 2);
  EXPECT_EQ(stock, expected(slot("stock")));
}

// The first saving time is compared with zero: values that all start at
// zero are no fault, and they read back as zero.
TEST_F(RunStoreTest, AFirstSavingTimeOfZerosIsNoFault) {
  build();
  for (int32_t p = 0; p < sim_slot_count; ++p) values[p] = 0;
  save_at(0);
  save_at(1, {{"stock", 2}});
  EXPECT_FALSE(not_even_time_reported());
  std::vector<float> stock(2, -1);
  ASSERT_EQ(read_live_run_series(slot("stock"), stock.data(), 2, 0), 2);
  EXPECT_EQ(stock, (std::vector<float>{0, 2}));
}

// A minimal-memory run keeps nothing in memory: the values saved so far are
// read back from the file being written, which is then finished as usual.
TEST_F(RunStoreTest, MinimalMemoryRunsReadTheirValuesFromTheFileBeingWritten) {
  build();
  begin(run_layout::time_major, "direct");
  save_at(0, {{"stock", 5}});
  save_at(1, {{"stock", 6}});
  std::vector<float> out(8);
  ASSERT_EQ(read_live_run_series(slot("stock"), out.data(), 8, 0), 2);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 2), (std::vector<float>{5, 6}));
  EXPECT_EQ(read_live_run_series(slot("rate"), out.data(), 8, 0), 0);
  save_at(2, {{"stock", 7}});
  ASSERT_EQ(finish("direct"), 0);
  int run = open_run_file(path("direct").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(series(run, slot("stock")), (std::vector<float>{5, 6, 7}));
}

TEST_F(RunStoreTest, FreeingTheStoreForgetsTheRun) {
  build();
  save_at(0);
  free_run_store();
  EXPECT_EQ(current_run_store, nullptr);
  float out[4];
  EXPECT_EQ(read_live_run_series(0, out, 4, 0), 0);
}

// A Flexitune re-run's store is made in the memory the store before it
// filled: its series are its own saved values, whatever the run before left
// there. The first run moves every value at every time (runs of
// neighbouring slots copied whole), the second only a few (value by value).
TEST_F(RunStoreTest, AStoreMadeInTheMemoryOfTheOneBeforeHoldsOnlyItsOwnValues) {
  std::string text = RUN_MODEL_TEXT;
  for (int i = 0; i < 19; ++i) text += "x" + std::to_string(i) + " = Time * " + std::to_string(i) + " ~~|\n";
  build(text);
  for (int t = 0; t < 40; ++t) {
    std::map<std::string, float> changes{{"late", -float(t)}, {"stock", float(t) / 3}, {"flow", float(t) + 0.5f}};
    for (int i = 0; i < 19; ++i) changes["x" + std::to_string(i)] = float(t * 100 + i);
    save_at(float(t), changes);
  }
  recycle_run_store();
  EXPECT_EQ(current_run_store, nullptr);
  saved.clear();
  constexpr int TIMES = 30;
  for (int t = 0; t < TIMES; ++t) {
    std::map<std::string, float> changes;
    if (t % 7 == 3) changes["x" + std::to_string(t % 19)] = -float(t);
    save_at(float(t), changes);
  }
  ASSERT_NE(current_run_store, nullptr);
  for (int32_t p = 0; p < current_run_store->saved_slot_count; ++p) {
    const int32_t s = current_run_store->saved_slots[p];
    std::vector<float> live(TIMES);
    ASSERT_EQ(read_live_run_series(s, live.data(), TIMES, 0), TIMES);
    EXPECT_EQ(bits_of(live), bits_of(expected(s))) << "slot " << s;
  }
}

// Flexitune keeps room ahead after its first run, touching every value past
// the store's own: the store it was kept for still reads its own series,
// and the next store, whose values change more often and spill into the
// room kept ahead and past it, reads its own. Runs of several lengths end
// in the middle of a block and on its end.
TEST_F(RunStoreTest, RoomKeptAheadLeavesTheStoreAsItWasAndHoldsTheNextOne) {
  std::string text = RUN_MODEL_TEXT;
  for (int i = 0; i < 19; ++i) text += "x" + std::to_string(i) + " = Time * " + std::to_string(i) + " ~~|\n";
  build(text);
  const auto check = [&](const char* what, int times) {
    for (int32_t p = 0; p < current_run_store->saved_slot_count; ++p) {
      const int32_t s = current_run_store->saved_slots[p];
      std::vector<float> live(static_cast<size_t>(times));
      ASSERT_EQ(read_live_run_series(s, live.data(), times, 0), times) << what;
      EXPECT_EQ(bits_of(live), bits_of(expected(s))) << what << ", slot " << s;
    }
  };
  struct ahead_case {
    int first_times, next_times;
  };
  for (const ahead_case& c : std::vector<ahead_case>{{5, 12}, {31, 40}, {32, 33}, {40, 90}}) {
    free_run_store();
    saved.clear();
    // The first run: a few values move.
    for (int t = 0; t < c.first_times; ++t)
      save_at(float(t), {{"late", float(t % 3)}, {"x" + std::to_string(t % 19), -float(t)}});
    keep_store_values_ahead();
    check("the store room was kept for", c.first_times);
    recycle_run_store();
    saved.clear();
    // The next: every value at every time.
    for (int t = 0; t < c.next_times; ++t) {
      std::map<std::string, float> changes{{"late", -float(t)}, {"stock", float(t) / 3}, {"flow", float(t) + 0.5f}};
      for (int i = 0; i < 19; ++i) changes["x" + std::to_string(i)] = float(t * 100 + i);
      save_at(float(t), changes);
    }
    check("the next store", c.next_times);
  }
}

// The points a run file is written from, against the series read back from
// the store: stores that end inside a group of eight saving times, on its
// last time and one past it, with slots that change at some times only, one
// that starts at zero and one that starts elsewhere, and a file that takes
// fewer times than the store holds; and runs in which every value moves at
// every time, gathered eight times by eight slots at once.
TEST_F(RunStoreTest, GatheredPointsAreTheStoredSeries) {
  struct gather_case {
    int stored;
    int written;
    bool moving = false;
  };
  const gather_case CASES[] = {{1, 1},        {7, 7},        {8, 8},        {9, 9},      {17, 17},
                               {23, 12},      {16, 3},       {17, 17, true}, {25, 20, true}, {16, 16, true}};
  // More saved slots than a word of a change map holds bytes.
  std::string text = RUN_MODEL_TEXT;
  for (int i = 0; i < 19; ++i) text += "x" + std::to_string(i) + " = Time * " + std::to_string(i) + " ~~|\n";
  for (const gather_case& c : CASES) {
    build(text);
    for (int t = 0; t < c.stored; ++t) {
      std::map<std::string, float> changes;
      if (t % 3 == 1) changes["late"] = float(t);
      if (t % 5 == 2) changes["stock"] = 2.5f * float(t);
      if (t == 0) changes["flow"] = 4.0f;
      // Some times change everything, others a few slots.
      const bool all = c.moving || t % 6 == 5;
      for (int i = 0; i < 19; ++i)
        if (all || (t + i) % 4 == 0) changes["x" + std::to_string(i)] = float(t * 100 + i);
      if (all) changes.insert({{"late", -float(t)}, {"stock", float(t) / 3}, {"flow", float(t) + 0.5f}});
      save_at(float(t), changes);
    }
    const run_store_t* store = current_run_store;
    ASSERT_NE(store, nullptr);
    const gathered_points points = gather_points(store, c.written);
    ASSERT_EQ(points.bitmap_bytes, run_bitmap_bytes(c.written));
    for (int32_t p = 0; p < store->saved_slot_count; ++p) {
      const int32_t s = store->saved_slots[p];
      const std::string label = "stored " + std::to_string(c.stored) + " written " + std::to_string(c.written) +
                                (c.moving ? " moving" : "") + " slot " + std::to_string(s);
      std::vector<float> live(size_t(c.stored));
      ASSERT_EQ(read_live_run_series(s, live.data(), c.stored, 0), c.stored) << label;
      live.resize(size_t(c.written));
      ASSERT_TRUE(points.has(p)) << label;
      std::vector<float> expanded(size_t(c.written));
      points.expand(size_t(p), c.written, expanded.data());
      EXPECT_EQ(expanded, live) << label;
      // A point at the first time and at every change after it, no more.
      size_t bits = 0;
      for (uint32_t b = 0; b < points.bitmap_bytes; ++b) bits += size_t(std::popcount(points.bits_of(size_t(p))[b]));
      EXPECT_EQ(bits, points.count_of(size_t(p))) << label;
      size_t changes = 1;
      for (int t = 1; t < c.written; ++t) changes += live[size_t(t)] != live[size_t(t - 1)];
      EXPECT_EQ(points.count_of(size_t(p)), changes) << label;
    }
    free_run_store();
    model_free(model);
    model = 0;
    saved.clear();
  }
}

}  // namespace
