// Runs in the constraint mode test every Constraint after the auxiliaries
// and record the elements whose implication fails; runs in higher modes
// compute the variable being worked on once more at the end.
#include "engine/equations/constraint_checks.h"
#include "engine/equations/ordering.h"
#include "engine/equations/tests/codegen_test_support.h"

namespace {

class ConstraintModeTest : public CodegenTest {
 protected:
  void TearDown() override {
    current_variable = 0;
    clear_constraint_violations();
    CodegenTest::TearDown();
  }
  void generate_for_mode(const std::string& text, int mode) {
    build(text);
    ASSERT_EQ(generate_model_code(model, mode, pool), 1) << all_errors();
    interp_arena = pool.view();
  }
  // The failed constraints of one pass of the auxiliary list at `time`, as
  // "name[element]" texts in order.
  std::vector<std::string> failures_at(float time) {
    clear_constraint_violations();
    pool.value_cell(0) = time;
    exec_comp_aux();
    std::vector<std::string> out;
    for (const constraint_violation& f : constraint_violations()) {
      EXPECT_EQ(f.time, time);
      out.push_back(std::string(var_name(model, f.variable)) + "[" + std::to_string(f.element) + "]");
    }
    return out;
  }
};

// A test input's condition counts as on (no test is switched on here), a
// false condition implies nothing, and a Constraint without a condition must
// hold on its own.
const char* const CONSTRAINT_MODEL =
    "x = Time * 2 ~~|\n"
    "r : e1, e2 ~~|\n"
    "k[r] = 1, 3 ~~|\n"
    "no growth :TEST INPUT: x = 0 ~~|\n"
    "x small :THE CONDITION: no growth :IMPLIES: x < 5 ~~|\n"
    "x never negative :THE CONDITION: :IMPLIES: x >= 0 ~~|\n"
    "x huge :THE CONDITION: x > 100 :IMPLIES: x < 0 ~~|\n"
    "k small[r] :THE CONDITION: :IMPLIES: k[r] < 2 ~~|\n";

TEST_F(ConstraintModeTest, FailedImplicationsAreRecordedByElementAndTime) {
  generate_for_mode(CONSTRAINT_MODEL, RUN_MODE_CONSTRAINTS);
  EXPECT_EQ(failures_at(1), std::vector<std::string>{"k small[1]"});
  EXPECT_FLOAT_EQ(cell("x"), 2);
  EXPECT_EQ(failures_at(3), (std::vector<std::string>{"k small[1]", "x small[0]"}));
  EXPECT_EQ(constraint_violation_count(), 2u);
  EXPECT_TRUE(all_errors().empty()) << all_errors();
}

TEST_F(ConstraintModeTest, OtherModesLeaveConstraintsAlone) {
  generate_for_mode(CONSTRAINT_MODEL, 0);
  EXPECT_TRUE(failures_at(3).empty());
  EXPECT_FLOAT_EQ(cell("x"), 6);
  EXPECT_TRUE(all_errors().empty()) << all_errors();
}

TEST_F(ConstraintModeTest, HigherModesComputeTheCurrentVariableLast) {
  build("a = b + 1 ~~|\nb = Time ~~|\nc = 5 ~~|\n");
  current_variable = v("b");
  build_execution_lists(model, 2);
  const std::vector<order_entry>& aux = ordered_lists.lists[SEG_AUX];
  ASSERT_GE(aux.size(), 3u);
  EXPECT_EQ(aux.back().variable, v("b"));
  // Without a current variable nothing is appended.
  current_variable = 0;
  build_execution_lists(model, 2);
  EXPECT_NE(ordered_lists.lists[SEG_AUX].back().variable, v("b"));
}

}  // namespace
