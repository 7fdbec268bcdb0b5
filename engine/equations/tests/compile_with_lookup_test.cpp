// WITH LOOKUP keeps its points in a hidden lookup variable.
#include "engine/equations/tests/compile_test_support.h"

namespace {

TEST_F(CompileTest, WithLookupCompilesWithItsHiddenLookup) {
  compile("x = 6 ~ ~ |\nl2 = WITH LOOKUP(x / 3, ((0,1),(10,2))) ~ ~ |\n");
  for (const shown_message& m : shown_messages()) EXPECT_LT(m.level, 4) << m.text;
  EXPECT_TRUE(compiled());
  EXPECT_EQ(kind("#l2 LOOKUP#"), KIND_LOOKUP);
}

}  // namespace
