// What a run saves reads back the same whatever its run file is named.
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

}  // namespace
