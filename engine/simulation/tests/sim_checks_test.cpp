// Range checks, pacing by "SIMULATION PAUSE", and the values saved so far
// read back during a minimal-memory run.
#include <map>

#include "engine/foundation/settings.h"
#include "engine/simulation/tests/sim_test_support.h"

namespace {

// ---- range checks ----

struct declared {
  float minimum, maximum;
};
std::map<std::string, declared> declared_ranges;
model_db range_model = 0;

bool range_of(int32_t variable, float* minimum, float* maximum) {
  auto found = declared_ranges.find(var_name(range_model, variable));
  if (found == declared_ranges.end()) return false;
  *minimum = found->second.minimum;
  *maximum = found->second.maximum;
  return true;
}

class RangeTest : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    sim_declared_range = range_of;
  }
  void TearDown() override {
    declared_ranges.clear();
    range_model = 0;
    SimTest::TearDown();
  }
  std::vector<std::string> range_messages() const {
    std::vector<std::string> texts;
    for (const shown_message& m : shown_messages())
      if (m.text.find("its minimum") != std::string::npos || m.text.find("its maximum") != std::string::npos ||
          m.text.find("within its range") != std::string::npos)
        texts.push_back(m.text);
    return texts;
  }
};

TEST_F(RangeTest, EachChangeOfStateIsReportedOnce) {
  build(control_text(0, 10, 1, 1) + "x = Time ~~|\nsame = Time ~~|\nflipped = Time ~~|\n");
  range_model = model;
  declared_ranges["x"] = {2, 7};
  // An empty range and one whose minimum lies above its maximum never report.
  declared_ranges["same"] = {5, 5};
  declared_ranges["flipped"] = {8, 3};
  ASSERT_EQ(run(), 1) << errors_text();
  std::vector<std::string> texts = range_messages();
  ASSERT_EQ(texts.size(), 3u) << errors_text();
  EXPECT_NE(texts[0].find("At time 0 x is below its minimum"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("At time 2 x is back within its range"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("At time 8 x is above its maximum"), std::string::npos) << texts[2];
}

TEST_F(RangeTest, MutedSlotChangesStateSilently) {
  build(control_text(0, 10, 1, 1) + "x = Time ~~|\n");
  range_model = model;
  declared_ranges["x"] = {2, na_value()};
  std::vector<uint8_t> flags(model_parts_of(model)->values.size(), 0);
  flags.at(size_t(slot("x"))) = 0x10;
  // The flags are set by change files before the run; here once it is prepared.
  static uint8_t* mutes = nullptr;
  mutes = flags.data();
  sim_start_callback = [](int when) {
    if (when == 1) slot_message_flags = mutes;
    return 1;
  };
  ASSERT_EQ(run(), 1) << errors_text();
  EXPECT_EQ(range_messages(), std::vector<std::string>{});
}

// ---- pacing ----

uint32_t fake_now = 0;
uint32_t slept = 0;
uint32_t fake_ticks() { return fake_now; }
void fake_sleep(uint32_t ms) {
  fake_now += ms;
  slept += ms;
}

class PacingTest : public SimTest, public ::testing::WithParamInterface<std::pair<double, uint32_t>> {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    fake_now = 1000;
    slept = 0;
    sim_tick_count = fake_ticks;
    sim_sleep_ms = fake_sleep;
  }
  void TearDown() override {
    sim_tick_count = real_ticks;
    sim_sleep_ms = real_sleep;
    SimTest::TearDown();
  }
  uint32_t (*real_ticks)() = sim_tick_count;
  void (*real_sleep)(uint32_t) = sim_sleep_ms;
};

TEST_P(PacingTest, PauseIsWaitedPerSavingTime) {
  auto [pause, least_ms] = GetParam();
  char text[100];
  std::snprintf(text, sizeof text, "SIMULATION PAUSE = %g ~~|\nstock = INTEG(1, 0) ~~|\n", pause);
  build(control_text(0, 100, 1, 1) + text);
  ASSERT_EQ(run(), 1) << errors_text();
  EXPECT_GE(slept, least_ms);
  EXPECT_LE(slept, least_ms + least_ms / 20 + 20);
}

// 0.01 s for each of 100 saving times is a second in all; 10 s per saving
// time is cut to 3 s per wait.
INSTANTIATE_TEST_SUITE_P(Pauses, PacingTest,
                         ::testing::Values(std::make_pair(0.01, 980u), std::make_pair(10.0, 99u * 3000u)));

TEST_F(PacingTest, ModelWithoutSimulationPauseNeverWaits) {
  build(control_text(0, 20, 1, 1) + "stock = INTEG(1, 0) ~~|\n");
  ASSERT_EQ(run(), 1) << errors_text();
  EXPECT_EQ(slept, 0u);
}

// ---- minimal memory ----

TEST_F(SimTest, MinimalMemoryReadsBackInTheWritersSlotOrder) {
  // Constants are not saved, so a variable's place in a saved row is not its
  // slot number; every saved slot must read back its own series.
  const std::string text = control_text(0, 5, 1, 1) +
                           "a = 3 ~~|\nstock = INTEG(a, 1) ~~|\nb = 10 ~~|\ndoubled = 2 * stock ~~|\n"
                           "c = 7 ~~|\nplus = doubled + c ~~|\n";
  build(text);
  const std::vector<std::string> watched{"stock", "doubled", "plus"};
  ASSERT_EQ(run(watched), 1) << errors_text();
  saved_series in_memory = saved;
  std::vector<float> file_stock = run_file_series("stock");

  options().minimal_memory = 1;
  options().run_name = "base";
  ASSERT_EQ(run(watched), 1) << errors_text();
  EXPECT_EQ(saved.time, in_memory.time);
  EXPECT_EQ(saved.values, in_memory.values);
  EXPECT_EQ(saved.values[0], (std::vector<float>{1, 4, 7, 10, 13, 16}));
  EXPECT_EQ(run_file_series("stock"), file_stock);
  EXPECT_EQ(run_file_series("plus"), in_memory.values[2]);
}

}  // namespace

namespace {

// ---- the initial-value recheck and the settle test ----

class InitialCheckTest : public SimTest {
 protected:
  void TearDown() override {
    initial_check_absolute = na_value();
    initial_check_relative = na_value();
    SimTest::TearDown();
  }
  bool moved_reported() const { return shown("The initial value of x changed"); }
};

TEST_F(InitialCheckTest, ValuesThatMoveOnASecondComputationAreReported) {
  // The initial values compute x for the level; the second computation draws
  // x again.
  build(control_text(0, 2, 1, 1) +
        "x = RANDOM UNIFORM(0, 1, 0) ~~|\nstart = INTEG(0, x + steady) ~~|\nsteady = 4 * Time ~~|\n");
  initial_check_absolute = 0;
  ASSERT_EQ(run(), 1) << errors_text();
  EXPECT_TRUE(moved_reported()) << errors_text();
  EXPECT_FALSE(shown("The initial value of steady changed"));
}

TEST_F(InitialCheckTest, TolerancesComeFromTheEngineSettings) {
  // x draws a new number below 1 on the second computation: a tolerance of 5
  // keeps it quiet, 0 reports it; relative tolerances alike.
  const ini_setting_row* row = nullptr;
  for (int i = 0; i < INI_SETTINGS_ROWS; ++i)
    if (std::string(ini_settings_table()[i].key) == "InitialValueCheck") row = &ini_settings_table()[i];
  ASSERT_NE(row, nullptr);
  const struct {
    const char* value;
    bool reported;
  } cases[] = {{"0 NA", true}, {"5 NA", false}, {"NA 0", true}, {"NA 1000", false}};
  build(control_text(0, 2, 1, 1) + "x = RANDOM UNIFORM(0.5, 1, 0) ~~|\nstart = INTEG(0, x) ~~|\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    clear_shown_messages();
    ASSERT_EQ(apply_setting_value(*row, c.value), 2);
    ASSERT_EQ(run(), 1) << errors_text();
    EXPECT_EQ(moved_reported(), c.reported) << errors_text();
    EXPECT_EQ(shown("initial values"), c.reported) << errors_text();
  }
  engine_settings.initial_check[0] = engine_settings.initial_check[1] = na_value();
}

TEST_F(InitialCheckTest, WithoutTolerancesTheRecheckDoesNotRun) {
  build(control_text(0, 2, 1, 1) + "x = RANDOM UNIFORM(0, 1, 0) ~~|\nstart = INTEG(0, x) ~~|\n");
  ASSERT_EQ(run(), 1) << errors_text();
  EXPECT_FALSE(moved_reported());
}

TEST(SettleTest, SmallChangesRelativeToTheValueHaveSettled) {
  float values[3] = {0, 1000, 2};
  float* saved_values = sim_values;
  int32_t saved_levels = sim_level_count, saved_slots = sim_slot_count;
  sim_values = values;
  sim_level_count = 1;
  sim_slot_count = 3;
  keep_best_values(1);
  values[1] = 1000.5f;  // 0.5 is not above 0.001 * 1000
  values[2] = 2.0005f;  // nor above 0.001
  EXPECT_EQ(keep_best_values(0), 1);
  values[2] = 2.01f;
  EXPECT_EQ(keep_best_values(0), 0);
  sim_values = saved_values;
  sim_level_count = saved_levels;
  sim_slot_count = saved_slots;
}

}  // namespace
