// Runs written by the run file writer read back value for value through the
// loaded runs, in the column and the time-major layout.
#include <bit>
#include <filesystem>

#include "engine/simulation/run_values.h"
#include "engine/simulation/tests/run_file_test_support.h"

namespace {

class RunFileRoundTrip : public RunFileTest, public ::testing::WithParamInterface<run_layout> {};

// Ten saving times with a level, a flow, a value that is 0 at first, and a
// constant; every stored series reads back as it was saved.
TEST_P(RunFileRoundTrip, EverySavedValueReadsBackAsSaved) {
  build();
  begin(GetParam(), "base");
  float stock = 5;
  for (int t = 0; t < 10; ++t) {
    save_at(static_cast<float>(t), {{"stock", stock}, {"flow", stock * 0.25f}, {"late", t > 3 ? 7.0f : 0.0f}});
    stock += stock * 0.25f;
  }
  ASSERT_EQ(finish("base"), 0);
  int run = open_run_file(path("base").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(run_saved_time_count(run), 10);
  EXPECT_EQ(loaded_run_kind(run), GetParam() == run_layout::column ? 'R' : 'r');
  for (const char* name : {"stock", "flow", "late"}) {
    EXPECT_EQ(bits_of(series(run, slot(name))), bits_of(expected(slot(name)))) << name;
  }
  EXPECT_EQ(series(run, 0), expected(0));
  // A constant reads as its value repeated.
  EXPECT_EQ(series(run, slot("rate")), std::vector<float>(10, 0.25f));
  // The single values are the final ones.
  std::vector<float> finals(values.size());
  ASSERT_EQ(read_run_single_values(run, finals.data(), static_cast<int32_t>(finals.size())),
            static_cast<int>(finals.size()));
  EXPECT_EQ(finals, values);
  // The model the run was made with comes along.
  EXPECT_NE(model_builder::find_variable(loaded_run_model(run), "stock"), 0);
}

// The store records changes against zero: a value that is 0 at the first
// saving time must read as 0 there, not as a missing value.
TEST_P(RunFileRoundTrip, AValueThatIsZeroAtTheFirstSavingTimeReadsAsZero) {
  build();
  begin(GetParam(), "zero");
  save_at(0, {{"late", 0}});
  save_at(1, {{"late", 0}});
  save_at(2, {{"late", 7}});
  ASSERT_EQ(finish("zero"), 0);
  int run = open_run_file(path("zero").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(series(run, slot("late")), (std::vector<float>{0, 0, 7}));
  float at_start = -1;
  float t0 = 0;
  ASSERT_EQ(run_value_at_time("late", nullptr, run, &at_start, &t0, 0), 1);
  EXPECT_EQ(at_start, 0.0f);
}

// A data variable's points lie on the data time axis; where it has none it
// reads as NA.
TEST_P(RunFileRoundTrip, DataSeriesKeepTheirPointsOnTheDataAxis) {
  build();
  const float times[] = {0, 2, 5};
  const float points[] = {10, 20, 50};
  add_data_variable(slot("observed"), times, points, 3, DATA_MODE_INTERPOLATE);
  kinds[slot("observed")] = KIND_DATA;
  begin(GetParam(), "data");
  for (int t = 0; t < 4; ++t) save_at(static_cast<float>(t));
  ASSERT_EQ(finish("data"), 0);
  int run = open_run_file(path("data").c_str());
  ASSERT_GE(run, 0);
  std::vector<float> out(8, -1), at(8, -1);
  int32_t on_data_axis = 0;
  ASSERT_EQ(read_slot_values(slot("observed"), run, out.data(), at.data(), nullptr, nullptr, 0, &on_data_axis), 3);
  EXPECT_EQ(on_data_axis, 1);
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 3), (std::vector<float>{10, 20, 50}));
  EXPECT_EQ(std::vector<float>(at.begin(), at.begin() + 3), (std::vector<float>{0, 2, 5}));
  // The data axis itself, as a null reference reads it.
  EXPECT_EQ(read_run_series(nullptr, nullptr, run, out.data(), at.data(), nullptr, nullptr, nullptr), 3);
}

// A save list narrows what is stored: the run is a "P" run that keeps its
// own slot types, and a slot left out reads nothing.
TEST_P(RunFileRoundTrip, ARunWithASaveListStoresOnlyTheListedValues) {
  build();
  kinds[slot("flow")] = 0;
  begin(GetParam(), "listed");
  save_at(0, {{"stock", 1}, {"flow", 9}});
  save_at(1, {{"stock", 2}, {"flow", 8}});
  ASSERT_EQ(finish("listed"), 0);
  int run = open_run_file(path("listed").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(loaded_run_kind(run), GetParam() == run_layout::column ? 'P' : 'p');
  EXPECT_EQ(series(run, slot("stock")), (std::vector<float>{1, 2}));
  EXPECT_EQ(series(run, slot("flow")), std::vector<float>{});
  float value = 0;
  EXPECT_EQ(run_value_at_time("flow", nullptr, run, &value, nullptr, 0), 1);
  EXPECT_TRUE(is_na(value));
}

INSTANTIATE_TEST_SUITE_P(Layouts, RunFileRoundTrip, ::testing::Values(run_layout::column, run_layout::time_major),
                         [](const auto& info) { return info.param == run_layout::column ? "column" : "time_major"; });

TEST_F(RunFileTest, AConstantIsStoredInTheSlotDirectoryAsItsFloatBits) {
  build();
  save_at(0);
  save_at(1);
  ASSERT_EQ(finish("constant"), 0);
  std::string bytes = file_bytes("constant");
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  uint32_t directory = get_le32(b + RFH_RUN_DATA);
  uint32_t word = get_le32(b + directory + 4 * static_cast<uint32_t>(slot("rate")));
  EXPECT_EQ(word, std::bit_cast<uint32_t>(0.25f));
  // A narrow run: 16-bit counts, format 300, no wide mark; the comment chunk follows the header.
  EXPECT_EQ(get_le16(b + RFH_VERSION), RUN_VERSION_NARROW);
  EXPECT_EQ(b[RFH_WIDE_COUNTS], 0);
  EXPECT_EQ(get_le32(b + RFH_COMMENT), 1u);
  EXPECT_EQ(get_le32(b + RFH_SAVED_TIMES), 2u);
}

// Counts of 32768 and more would be negative as 16-bit counts: such a run is
// written with 32-bit counts and reads back whole.
TEST_F(RunFileTest, ARunOf32768SavedTimesUsesWideCounts) {
  build();
  for (int t = 0; t < 32768; ++t) save_at(static_cast<float>(t), {{"late", static_cast<float>(t % 3)}});
  ASSERT_EQ(finish("long"), 0);
  std::string bytes = file_bytes("long");
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  EXPECT_EQ(b[RFH_WIDE_COUNTS], 1);
  EXPECT_EQ(get_le16(b + RFH_VERSION), RUN_VERSION_WIDE);
  int run = open_run_file(path("long").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(series(run, slot("late")), expected(slot("late")));
}

// A write that fails half-way leaves the earlier run file of that name as it was.
TEST_F(RunFileTest, AFailedWriteKeepsTheEarlierRunFile) {
  build();
  save_at(0, {{"stock", 1}});
  save_at(1, {{"stock", 2}});
  ASSERT_EQ(finish("kept"), 0);
  std::string before = file_bytes("kept");
  // A model whose variable list is shorter than its count cannot be written.
  std::vector<int32_t> list = model_parts_of(model)->variable_list;
  model_parts_of(model)->variable_list.clear();
  save_at(0, {{"stock", 3}});
  EXPECT_EQ(finish("kept"), -1);
  model_parts_of(model)->variable_list = list;
  EXPECT_TRUE(shown(MSG_RUN_CREATE));
  EXPECT_EQ(file_bytes("kept"), before);
  int run = open_run_file(path("kept").c_str());
  ASSERT_GE(run, 0);
  EXPECT_EQ(series(run, slot("stock")), (std::vector<float>{1, 2}));
  // Nothing else was left beside it.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    files += entry.path().extension() != ".err";
  EXPECT_EQ(files, 1);
}

}  // namespace
