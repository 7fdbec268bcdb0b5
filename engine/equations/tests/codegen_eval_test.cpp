// Generated code run by the interpreter over the run arena, checked against
// values computed by hand.
#include <cmath>

#include "engine/equations/tests/codegen_test_support.h"

namespace {

// Builds a small model from text, generates the code of chosen variables into the pool, runs it
// and reads the resulting cells. build must come first, since it compiles the model and starts the
// generation that the later calls add to. The code of constants such as a and k is not run here,
// so their cells must hold their values once build returns.
struct expected_values {
  const char* variable;
  std::vector<float> values;  // by flat element
};

const char* const MODEL =
    "a = 3 ~~|\n"
    "b = 4 ~~|\n"
    "r : r1, r2, r3 ~~|\n"
    "s : s1, s2 ~~|\n"
    "q : q1, q2 ~~|\n"
    "sub : r2, r3 -> q ~~|\n"
    "k[r] = 1, 2, 3 ~~|\n"
    "m[r, s] = 1, 2; 3, 4; 5, 6; ~~|\n"
    "tab[r1]( (0,0),(10,10) ) ~~|\n"
    "tab[r2]( (0,0),(10,20) ) ~~|\n"
    "tab[r3]( (0,0),(10,30) ) ~~|\n"
    "arith = a * b + 1 - a / b ~~|\n"
    "cond = IF THEN ELSE(a > b, 1, a / b) ~~|\n"
    "conj = (a > 1) :AND: (b < 1) ~~|\n"
    "disj = (a < 1) :OR: (b > 1) ~~|\n"
    "neg = -a ^ 2 ~~|\n"
    "quot = XIDZ(a, b - 4, 9) ~~|\n"
    "x[r] = k[r] * 10 ~~|\n"
    "y[r, s] = m[r, s] + k[r] ~~|\n"
    "fixed[s] = m[r3, s] ~~|\n"
    "w[q] = k[sub] ~~|\n"
    "total = SUM(k[r!]) ~~|\n"
    "col[s] = VMAX(m[r!, s]) ~~|\n"
    "product = PROD(k[r!] + 1) ~~|\n"
    "count = ELMCOUNT(r) ~~|\n"
    "pos[r] = r ~~|\n"
    "look[r] = tab[r](5) ~~|\n"
    "e[r] :EXCEPT: [r2] = k[r] ~~|\n"
    "e[r2] = a * 100 ~~|\n";

TEST_F(CodegenTest, ValuesOfAuxiliaries) {
  build(MODEL);
  // Elements lie with the last subscript running fastest, so m is 1 to 6 in order and y adds 1, 1,
  // 2, 2, 3, 3 to it. col takes the largest of each column: 5 from 1, 3, 5 and 6 from 2, 4, 6.
  const expected_values cases[] = {
      {"arith", {3 * 4 + 1 - 0.75f}},
      {"cond", {0.75f}},
      {"conj", {0}},
      {"disj", {1}},
      {"neg", {-9}},  // the sign applies to the power
      {"quot", {9}},  // divisor 0: the alternative
      {"x", {10, 20, 30}},
      {"y", {2, 3, 5, 6, 8, 9}},
      {"fixed", {5, 6}},
      {"w", {2, 3}},  // the subrange maps its elements r2, r3 onto q1, q2
      {"total", {6}},
      {"col", {5, 6}},
      {"product", {2 * 3 * 4}},
      {"count", {3}},
      {"pos", {1, 2, 3}},
      {"look", {5, 10, 15}},
      {"e", {1, 300, 3}},
  };
  for (const expected_values& c : cases) {
    // No expected value is -1, so an element the code fails to write shows up, even where the
    // right answer is 0.
    for (size_t i = 0; i < c.values.size(); ++i) pool.value_cell(slot(c.variable) + i) = -1;
    run_all({c.variable});
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_FLOAT_EQ(cell(c.variable, i), c.values[i]) << c.variable << " element " << i;
  }
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(CodegenTest, LevelRunsItsTwoBlocks) {
  build("a = 3 ~~|\nr : r1, r2 ~~|\nk[r] = 5, 7 ~~|\nlev[r] = INTEG(k[r] * a, k[r] + 1) ~~|\n");
  std::vector<equation_code> code = generate("lev");
  ASSERT_EQ(code.size(), 1u);
  // The initial block sets the level itself: k + 1 gives 6 and 8.
  run(code[0].init_block);
  EXPECT_FLOAT_EQ(cell("lev", 0), 6);
  EXPECT_FLOAT_EQ(cell("lev", 1), 8);
  run(code[0].block);
  // The dynamic block writes the rate cells, not the level: 5 * 3 = 15 and 7 * 3 = 21.
  EXPECT_FLOAT_EQ(pool.rate_cell(slot("lev")), 15);
  EXPECT_FLOAT_EQ(pool.rate_cell(slot("lev") + 1), 21);
}

TEST_F(CodegenTest, MappedRange) {
  build("r : r1, r2, r3 -> p ~~|\np : p1, p2, p3 ~~|\nk[r] = 1, 2, 3 ~~|\nz[p] = k[r] * 2 ~~|\n");
  // The mapping pairs p1, p2, p3 with r1, r2, r3 in order, so the loop over p can read k by r.
  run_all({"z"});
  EXPECT_FLOAT_EQ(cell("z", 0), 2);
  EXPECT_FLOAT_EQ(cell("z", 1), 4);
  EXPECT_FLOAT_EQ(cell("z", 2), 6);
}

}  // namespace
