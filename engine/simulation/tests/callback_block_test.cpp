// The callback block that outside libraries get: a compiled model that
// checks both markers and calls the block's slots during a run, a slot that
// ends the step from inside the library, the lookup slots, and the three
// functions exported by name.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/equations/builtin_lookup.h"
#include "engine/equations/run_arena.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/callback_block.h"
#include "engine/simulation/run_control_library.h"
#include "engine/simulation/sim_run.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

const char* const CALLBACK_MODEL =
    "{UTF-8}\n"
    "rate = 0.75 ~~|\n"
    "r22 = 0 * Time ~~|\nr_offset = 0 * Time ~~|\nr_double = 0 * Time ~~|\nr_bits = 0 * Time ~~|\n"
    "r_by_offset = 0 * Time ~~|\nr_bits_by_offset = 0 * Time ~~|\nr_count = 0 * Time ~~|\n"
    "r_name = 0 * Time ~~|\n"
    "tab((0,0),(1,2),(2,3)) ~~|\n"
    "FINAL TIME = 2 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

class CallbackBlockTest : public CommandTest {
 protected:
  // Loads the model with the callback library beside it, named for it.
  void load_with_library() {
    std::string model = write_model("cb.qmf", settings_section(""), CALLBACK_MODEL);
    ASSERT_EQ(load(model), 1);
    set_model_stamp(current_model, model.c_str());
    std::string identity(reinterpret_cast<const char*>(model_parts_of(current_model)->info + 4));
    description_ = std::make_unique<delvo_test::scoped_env>("DELVO_TEST_MODEL_DESC", "(" + identity.substr(1));
    std::string slots;
    for (const char* name : {"FINAL TIME", "INITIAL TIME", "SAVEPER", "TIME STEP"})
      slots += (slots.empty() ? "" : ",") + std::to_string(resolve_reference_slot(current_model, name).slot);
    slots_ = std::make_unique<delvo_test::scoped_env>("DELVO_TEST_CONTROL_SLOTS", slots);
    std::filesystem::copy_file(engine_folder() + "libCallbackModelTest.so", dir.file("libcb_sim.so"),
                               std::filesystem::copy_options::overwrite_existing);
  }
  std::vector<float> series(int run, const char* name) { return run_series(run, name); }
  std::unique_ptr<delvo_test::scoped_env> description_, slots_;
};

TEST_F(CallbackBlockTest, ACompiledModelCallsTheBlocksSlots) {
  load_with_library();
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("cb") + "&MENU>RUN").c_str()), 1)
      << shown_errors_text(0);
  const int run = open_run_file(dir.file("cb.qdf").c_str());
  ASSERT_GE(run, 0);
  const int32_t rate = resolve_reference_slot(current_model, "rate").slot;
  struct expected {
    const char* name;
    float value;
  };
  const expected results[] = {
      {"r22", 5.0f},  // q / 2 at x = p
      {"r_offset", float(rate + 1)},
      {"r_double", 0.75f},
      {"r_bits", 0.75f},
      {"r_by_offset", 0.75f},
      {"r_bits_by_offset", 0.75f},
      {"r_count", 1.0f},  // offset 0 is no offset
      {"r_name", 1.0f},
  };
  for (const expected& e : results) {
    SCOPED_TRACE(e.name);
    const std::vector<float> s = series(run, e.name);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s.back(), e.value);
  }
}

// The library asks through slot 71 for the step to end: 2574 is reported,
// the step ends once the call is back in the engine, and the run stops at
// that time with its file written up to it.
TEST_F(CallbackBlockTest, TheErrorCheckSlotEndsTheStep) {
  load_with_library();
  delvo_test::scoped_env end_step{"DELVO_TEST_END_STEP", "1"};
  run_command_text(("SIMULATE>RUNNAME|" + dir.file("ended") + "&MENU>RUN").c_str());
  EXPECT_TRUE(shown_number(2574)) << shown_errors_text(0);
  EXPECT_FALSE(outside_step_end) << "the request was served";
  const int run = open_run_file(dir.file("ended.qdf").c_str());
  ASSERT_GE(run, 0);
  EXPECT_LT(series(run, "r22").size(), 3u);
}

TEST(CallbackBlock, MarkersFrameTheSlots) {
  intptr_t* block = callback_block();
  EXPECT_EQ(block[0], GV_FIRST_MARKER);
  EXPECT_EQ(block[GV_SLOTS - 1], GV_LAST_MARKER);
  EXPECT_EQ(block[65], 0) << "slot 65 is not set";
  EXPECT_NE(block[64], 0);
  EXPECT_EQ(reinterpret_cast<float**>(block[2]), &sim_values) << "the live value vector, whatever the run";
}

TEST_F(CallbackBlockTest, LookupSlotsAndExportedFunctions) {
  std::string model = write_model("lk.qmf", settings_section(""), CALLBACK_MODEL);
  ASSERT_EQ(load(model), 1);
  // A run prepared and left open: its arena holds the lookup.
  ASSERT_EQ(simulate_setup_and_run(model_parts_of(current_model)->run, 0, 1), 1) << shown_errors_text(0);
  intptr_t* block = callback_block();
  const variable_slot tab = resolve_reference_slot(current_model, "tab");
  ASSERT_GE(tab.place, 0);
  lookup_record* lookup = reinterpret_cast<lookup_record*>(interp_arena.words + interp_arena.lookup_records +
                                                           uint32_t(tab.place) * LOOKUP_RECORD_WORDS);
  auto extrapolate = reinterpret_cast<double (*)(lookup_record*, double)>(block[41]);
  auto interpolate = reinterpret_cast<double (*)(lookup_record*, double)>(block[64]);
  EXPECT_DOUBLE_EQ(extrapolate(lookup, 4), 5) << "the last segment's slope beyond the last point";
  EXPECT_DOUBLE_EQ(extrapolate(lookup, -1), -2) << "the first segment's slope before the first";
  EXPECT_DOUBLE_EQ(interpolate(lookup, 4), 3);
  EXPECT_DOUBLE_EQ(interpolate(lookup, 0.5), 1);
  auto share = reinterpret_cast<double (*)(double, double, double, double)>(block[22]);
  EXPECT_DOUBLE_EQ(share(10, 5, 2, 7), 0);
  EXPECT_DOUBLE_EQ(share(10, 5, 2, 3), 10);
  EXPECT_DOUBLE_EQ(share(10, 5, 2, 5.5), 2.5);

  // Memory of the run's pool, the descriptors' arrays included.
  EXPECT_EQ(trevik_alloc_simmem(nullptr, nullptr, 0), nullptr);
  alignas(8) uint8_t first[24] = {}, second[24] = {};
  const int32_t k = 3, l = 4;
  std::memcpy(first + 16, &k, 4);
  std::memcpy(first + 20, &l, 4);
  std::memcpy(second + 16, &k, 4);
  std::memcpy(second + 12, &l, 4);
  void* memory = trevik_alloc_simmem(first, second, 32);
  ASSERT_NE(memory, nullptr);
  float* output;
  float** arrays;
  std::memcpy(&output, first + 8, sizeof output);
  std::memcpy(&arrays, first + 12, sizeof arrays);
  ASSERT_NE(output, nullptr);
  for (int i = 0; i < k; ++i) arrays[i][l - 1] = float(i);  // each array has L floats
  end_run();

  EXPECT_EQ(add_vecarg_info(nullptr, 0), -1);
  const int32_t rate = resolve_reference_slot(current_model, "rate").variable;
  std::vector<int32_t> many(150, rate);
  EXPECT_EQ(add_vecarg_info(many.data(), 150), 149);
  EXPECT_EQ(add_vecarg_info(many.data(), 1), 150);

  clear_shown_messages();
  trevik_error_message(LEVEL_ERROR, "from the library");
  EXPECT_TRUE(shown_text("from the library"));
  // A level that would leave through a recovery point is an error instead.
  EXPECT_NO_THROW(trevik_error_message(LEVEL_RECOVER, "not thrown"));
  EXPECT_TRUE(shown_text("not thrown"));
}

}  // namespace
