// What a run saves reads back the same whatever its run file is named.
#include <cstring>

#include "engine/simulation/tests/command_test_support.h"

namespace {

class RunNameTest : public CommandTest {
 protected:
  std::vector<std::vector<uint32_t>> run_as(const std::string& path, const std::string& run) {
    EXPECT_EQ(load(path), 1);
    const std::string name = dir.file(run);
    // A random model may stop early; it then writes no run to compare.
    if (run_command_text(("SIMULATE>RUNNAME|" + name + "&MENU>RUN").c_str()) != 1) return {};
    return saved_slot_bits(name);
  }
};

// Models written one after the other to one file name, each run under two
// names of different lengths while the earlier runs stay displayed. Runs
// share a loaded model by its stamp, so two of these models stamped alike
// would read each other's slot kinds, and a slot directory's file offsets
// (which move with the length of the run's name) as saved values.
TEST_F(RunNameTest, ModelsWrittenToOneNameSaveTheSameUnderNamesOfTwoLengths) {
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    std::string path, error;
    if (!write_random_model(seed, &path, &error)) continue;
    const auto shorter = run_as(path, "r");
    const auto longer = run_as(path, "a_much_longer_name_for_the_same_run");
    ASSERT_EQ(shorter.size(), longer.size()) << seed;
    for (size_t s = 0; s < shorter.size(); ++s) EXPECT_EQ(shorter[s], longer[s]) << "seed " << seed << " slot " << s;
  }
}

// A run of another model that carries the same stamp (written by another
// program in the same second) is read with its own model, not the one the
// loaded run of that stamp has.
TEST_F(RunNameTest, ARunOfAnotherModelWithTheSameStampKeepsItsOwnModel) {
  ASSERT_EQ(load(write_model("a.qmf", settings_section(""),
                             "{UTF-8}\nx = INTEG(1, 0) ~~|\nFINAL TIME = 3 ~~|\nINITIAL TIME = 0 ~~|\n"
                             "SAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n")),
            1);
  const std::string stamp(reinterpret_cast<const char*>(model_parts_of(current_model)->info + 4), 76);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("ra") + "&MENU>RUN").c_str()), 1);
  ASSERT_EQ(load(write_model("b.qmf", settings_section(""),
                             "{UTF-8}\ny = INTEG(2, 0) ~~|\nz = y * 3 ~~|\nw = 5 ~~|\nFINAL TIME = 3 ~~|\n"
                             "INITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n")),
            1);
  std::memcpy(model_parts_of(current_model)->info + 4, stamp.data(), stamp.size());
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("rb") + "&MENU>RUN").c_str()), 1);
  const int a = open_run_file(dir.file("ra").c_str());
  ASSERT_GE(a, 0);
  const int b = open_run_file(dir.file("rb").c_str());
  ASSERT_GE(b, 0);
  EXPECT_NE(loaded_run_model(b), loaded_run_model(a));
  EXPECT_EQ(run_series(b, "z"), (std::vector<float>{0, 6, 12, 18}));
}

}  // namespace
