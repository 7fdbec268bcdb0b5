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
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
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
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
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
  for (int slot = 1; slot < GV_SLOTS - 1; ++slot) {
    if (slot != 65) {
      EXPECT_NE(block[slot], 0) << "slot " << slot;
    }
  }
  EXPECT_EQ(reinterpret_cast<float**>(block[2]), &sim_values) << "the live value vector, whatever the run";
}

// The vector slots take a library's view of a variable: the matrix inverse,
// sort order and rank forward to the built-ins; an unusable view gives NA
// without calling them; a built-in that abandons its evaluation asks for the
// step to end instead of throwing into the library.
TEST(CallbackBlock, VectorSlotsForwardAndNeverThrow) {
  intptr_t* block = callback_block();
  auto view = [](float* values, int32_t count, int32_t rows = 0) {
    gv_vector v{values, values, count, rows ? 2 : 1, {}};
    v.sizes[0] = rows ? rows : count;
    if (rows) v.sizes[1] = count / rows;
    return v;
  };
  float a[4] = {2, 0, 0, 4}, inverse[4] = {};
  gv_vector va = view(a, 4, 2), vi = view(inverse, 4, 2);
  auto invert = reinterpret_cast<double (*)(gv_vector*, gv_vector*, double)>(block[38]);
  EXPECT_DOUBLE_EQ(invert(&vi, &va, 2), 0.5);
  EXPECT_FLOAT_EQ(inverse[3], 0.25f);

  float values[3] = {30, 10, 20}, order[3] = {}, ranks[3] = {};
  gv_vector vv = view(values, 3), vo = view(order, 3), vr = view(ranks, 3);
  auto sort_order = reinterpret_cast<double (*)(gv_vector*, gv_vector*, double)>(block[70]);
  auto rank = reinterpret_cast<double (*)(gv_vector*, gv_vector*, double)>(block[68]);
  sort_order(&vo, &vv, 1);
  rank(&vr, &vv, 1);
  EXPECT_EQ(std::vector<float>(order, order + 3), (std::vector<float>{1, 2, 0}));
  EXPECT_EQ(std::vector<float>(ranks, ranks + 3), (std::vector<float>{3, 1, 2}));

  auto element = reinterpret_cast<double (*)(gv_vector*, double)>(block[66]);
  EXPECT_DOUBLE_EQ(element(&vv, 2), 20);
  gv_vector broken = vv;
  broken.first = values + 3;  // past the variable
  EXPECT_TRUE(is_na(float(element(&broken, 0))));
  EXPECT_TRUE(is_na(float(element(nullptr, 0))));

  auto range = reinterpret_cast<int32_t (*)(gv_vector*, int32_t, int32_t)>(block[62]);
  outside_step_end = false;
  EXPECT_EQ(range(&vv, 0, 3), 1);
  EXPECT_FALSE(outside_step_end);
  EXPECT_EQ(range(&vv, 0, 4), 0);
  EXPECT_TRUE(outside_step_end) << "the step ends once the library's call is back";
  outside_step_end = false;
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

  // Memory of the run's pool, the descriptors' arrays included; each
  // pointer in its own field, the counts left as they were.
  EXPECT_EQ(trevik_alloc_simmem(nullptr, nullptr, 0), nullptr);
  gv_output_descriptor first{};
  gv_array_descriptor second{};
  first.count = second.count = 3;
  first.length = second.length = 4;
  void* memory = trevik_alloc_simmem(&first, &second, 32);
  ASSERT_NE(memory, nullptr);
  ASSERT_NE(first.output, nullptr);
  ASSERT_NE(first.arrays, nullptr);
  ASSERT_NE(second.arrays, nullptr);
  EXPECT_EQ(first.count, 3);
  EXPECT_EQ(first.length, 4);
  EXPECT_EQ(second.count, 3);
  EXPECT_EQ(second.length, 4);
  first.output[3] = 1;
  for (int i = 0; i < 3; ++i) {
    first.arrays[i][3] = float(i);  // each array has `length` floats
    second.arrays[i][3] = float(i);
  }
  EXPECT_EQ(first.output[3], 1.0f) << "the output is apart from the arrays";
  end_run();

  EXPECT_EQ(add_vecarg_info(nullptr, 0), -1);
  const int32_t rate = resolve_reference_slot(current_model, "rate").variable;
  std::vector<int32_t> many(150, rate);
  EXPECT_EQ(add_vecarg_info(many.data(), 150), 149);
  EXPECT_EQ(add_vecarg_info(many.data(), 1), 150);
  // The library reads the table through slot 16; the names outlive the
  // engine call that added them.
  scratch_release_forced();
  EXPECT_STREQ((*reinterpret_cast<vecarg_entry**>(block[16]))[150].name, "rate");
  // The table is the run's: the next run's library starts it afresh.
  ASSERT_EQ(simulate_setup_and_run(model_parts_of(current_model)->run, 0, 1), 1) << shown_errors_text(0);
  end_run();
  EXPECT_EQ(add_vecarg_info(nullptr, 0), -1);

  clear_shown_messages();
  trevik_error_message(LEVEL_ERROR, "from the library");
  EXPECT_TRUE(shown_text("from the library"));
  // A level that would leave through a recovery point is an error instead.
  EXPECT_NO_THROW(trevik_error_message(LEVEL_RECOVER, "not thrown"));
  EXPECT_TRUE(shown_text("not thrown"));
}

}  // namespace
