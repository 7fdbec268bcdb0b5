// A function that fills a whole block of elements at once (VECTOR RANK),
// met inside a cycle that is only apparent and so ordered element by
// element: the block is computed once, from its first element, before the
// element that reads it, and no value outside the block is written.
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

constexpr const char* ORDERING_CONTROL =
    "FINAL TIME = 2 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 1 ~~|\n";

class BlockFillOrderingTest : public CommandTest {};

TEST_F(BlockFillOrderingTest, BlockInElementCycleIsComputedOnceOverItsWholeSpan) {
  // x and rank form a cycle as whole variables; element by element x[r1]
  // comes first, then the whole of rank (it reads x[r1] for r1), then x[r2]
  // and x[r3]. "after" follows rank in the value slots: a block written from
  // a later element would run over it.
  const std::string text =
      "r : r1, r2, r3 ~~|\n"
      "x[r1] = 5 + Time ~~|\nx[r2] = rank[r1] * 10 ~~|\nx[r3] = 1 ~~|\n"
      "rank[r] = VECTOR RANK(x[r], 1) ~~|\n"
      "after[r] = 7, 8, 9 ~~|\n";
  std::string path = write_model("span.qmf", settings_section(""), (text + ORDERING_CONTROL).c_str());
  ASSERT_EQ(load(path), 1) << delvo_test::shown_errors_text(LEVEL_ERROR);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("span") + "&MENU>RUN").c_str()), 1)
      << delvo_test::shown_errors_text(LEVEL_ERROR);
  int run = open_run_file(dir.file("span").c_str());
  ASSERT_GE(run, 0);
  // By hand: rank is computed once per step, after x[r1] and before x[r2],
  // so it ranks (5 + Time, x[r2] of the step before, 1); x[r2] starts at 0.
  // Time 0: (5, 0, 1) ranks (3, 1, 2); x[r2] = 30.
  // Time 1: (6, 30, 1) ranks (2, 3, 1); x[r2] = 20.
  // Time 2: (7, 20, 1) ranks (2, 3, 1); x[r2] = 20.
  const struct {
    const char* reference;
    std::vector<float> values;
  } expected[] = {
      {"rank[r1]", {3, 2, 2}}, {"rank[r2]", {1, 3, 3}}, {"rank[r3]", {2, 1, 1}},
      {"x[r2]", {30, 20, 20}}, {"after[r1]", {7, 7, 7}}, {"after[r2]", {8, 8, 8}}, {"after[r3]", {9, 9, 9}},
  };
  for (const auto& e : expected) {
    std::vector<float> saved = run_series(run, e.reference);
    ASSERT_GE(saved.size(), e.values.size()) << e.reference;
    for (size_t t = 0; t < e.values.size(); ++t) EXPECT_FLOAT_EQ(saved[t], e.values[t]) << e.reference << " at Time " << t;
  }
  close_loaded_run(run);
  EXPECT_EQ(delvo_test::shown_errors_text(LEVEL_ERROR), "");
}

}  // namespace
