// The Kalman parameter file and the filter's matrix routines.
#include <cmath>

#include "engine/simulation/kalman_params.h"
#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// Two levels (a before b in the level vector), an auxiliary and a constant.
const char* const KALMAN_MODEL =
    "{UTF-8}\n"
    "a = INTEG(-a * 0.1, 1) ~~|\n"
    "b = INTEG(a, 0) ~~|\n"
    "c = a + b ~~|\n"
    "s = 0.25 ~~|\n"
    "FINAL TIME = 4 ~~|\n"
    "INITIAL TIME = 0 ~~|\n"
    "SAVEPER = 1 ~~|\n"
    "TIME STEP = 1 ~~|\n";

// Parameter lines name model variables, so each test needs KALMAN_MODEL loaded before it reads
// anything. The parsed result lives in the global kalman_params, which the tests inspect directly.
class KalmanParamsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(load(write_model("kalman.qmf", settings_section(""), KALMAN_MODEL)), 1);
    clear_shown_messages();
  }
  void TearDown() override {
    // kalman_params outlives the fixture, so a test's entries and options would otherwise still be
    // there for the next one.
    clear_kalman_params();
    CommandTest::TearDown();
  }
  int read(const std::string& text) {
    std::string path = dir.file("kalman.prm");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is parsed.
    std::ofstream(path, std::ios::binary) << text;
    clear_shown_messages();
    return read_kalman_params(path.c_str(), 2, 1);
  }
  // Level slots start at 1, while noise entries count states from 0.
  int32_t state(const char* name) { return resolve_reference_slot(current_model, name).slot - 1; }
};

TEST_F(KalmanParamsTest, DefaultsAndRefusals) {
  // An empty file is accepted and leaves every option checked below at its default.
  ASSERT_EQ(read(""), 1);
  const kalman_options defaults;
  EXPECT_TRUE(kalman_params.options.nwre);
  EXPECT_EQ(kalman_params.options.lagm, defaults.lagm);
  EXPECT_EQ(kalman_params.options.nsdw, 4.0f);
  EXPECT_EQ(kalman_params.options.subf, 1);
  EXPECT_EQ(kalman_params.options.nss, 1);
  EXPECT_TRUE(kalman_params.entries.empty());
  EXPECT_EQ(kalman_params.n, 2);

  // kalman.prm still exists from the read above, so this refusal comes from the last argument
  // being 0 and not from a missing file.
  EXPECT_EQ(read_kalman_params(dir.file("kalman.prm").c_str(), 2, 0), 0);
  EXPECT_TRUE(shown_number(699));
  clear_shown_messages();
  EXPECT_EQ(read_kalman_params(dir.file("none.prm").c_str(), 2, 1), 0);
  EXPECT_TRUE(shown_number(700));
}

TEST_F(KalmanParamsTest, KeywordLines) {
  struct keyword_case {
    const char* text;
    // A pointer to member lets one loop check a different option for each case.
    bool kalman_options::*flag;
    bool value;
    // 0 means that no error may be shown at all.
    int message;
  };
  const keyword_case cases[] = {
      {":LEAS 0\n", &kalman_options::leas, false, 0},
      {":LEAS ON\n", &kalman_options::leas, true, 0},
      {":STEA 0\n", &kalman_options::stea, true, 0},  // any readable value
      {":IDHT yes\n", &kalman_options::idht, true, 0},
      {":NWRE off\n", &kalman_options::nwre, false, 0},
      {":CNHT maybe\n", &kalman_options::cnht, false, 1215},
      {":WHAT 1\n:IDFT 1\n", &kalman_options::idft, true, 702},
      {":COM a comment\n:DIRT 1\n", &kalman_options::dirt, true, 0},
  };
  for (const keyword_case& c : cases) {
    SCOPED_TRACE(c.text);
    // Bad keyword lines are reported but do not fail the read, and the lines after them still
    // count: :IDFT is set although :WHAT is unknown.
    ASSERT_EQ(read(c.text), 1);
    EXPECT_EQ(kalman_params.options.*(c.flag), c.value);
    if (c.message) EXPECT_TRUE(shown_number(c.message)) << shown_errors_text(0);
    else EXPECT_EQ(shown_errors_text(LEVEL_ERROR), "");
  }
  ASSERT_EQ(read(":NSS 3\n:SUBF 2\n:NSDW 2.5\n:LAGM 0\n"), 1);
  EXPECT_EQ(kalman_params.options.nss, 3);
  EXPECT_EQ(kalman_params.options.subf, 2);
  EXPECT_EQ(kalman_params.options.nsdw, 2.5f);
  EXPECT_EQ(kalman_params.options.lagm, 1) << "the filter needs one residual vector";
  ASSERT_EQ(read(":NSS many\n"), 1);
  EXPECT_TRUE(shown_number(1214));
  // The 3 from the previous read is gone: each read starts again from the defaults.
  EXPECT_EQ(kalman_params.options.nss, 1);
  // Without a value, :DEBU counts as 1.
  ASSERT_EQ(read(":DEBU\n"), 1);
  EXPECT_EQ(kalman_params.options.debu, 1);
  EXPECT_NE(kalman_params.debug, nullptr);
}

TEST_F(KalmanParamsTest, NoiseEntries) {
  ASSERT_EQ(read(":IDHT 1\n"
                 "b | a = 0.5\n"
                 "a|b 0.75\n"
                 "c 1\n"
                 "a\n"
                 "b = 2 , what\n"
                 "a = s , 3\n"
                 "! not a name\n"),
            1);
  EXPECT_TRUE(kalman_params.options.idht);
  EXPECT_TRUE(shown_number(705)) << "c is an auxiliary";
  EXPECT_TRUE(shown_number(704)) << "a without a value";
  EXPECT_TRUE(shown_number(703)) << "an unreadable second value";
  // Seven noise lines give four entries: both orders of a and b, b alone, and a = s. The lines for
  // c, for a without a value and the one starting with ! add none.
  ASSERT_EQ(kalman_params.entries.size(), 4u) << shown_errors_text(0);
  const kalman_noise_entry* e = kalman_params.entries.data();
  int32_t a = state("a"), b = state("b");
  // Entries address the lower triangle, row >= column, so the pair is expected as row b, column a
  // only if a is the earlier state.
  ASSERT_LT(a, b);
  EXPECT_EQ(e[0].row, b);
  EXPECT_EQ(e[0].column, a);
  EXPECT_EQ(e[0].q.number, 0.5f);
  EXPECT_EQ(e[1].row, b) << "the other order names the same element";
  EXPECT_EQ(e[1].column, a);
  EXPECT_EQ(e[2].row, b);
  EXPECT_EQ(e[2].column, b);
  // The unreadable second value is dropped, but the entry keeps its first.
  EXPECT_FALSE(e[2].has_p0);
  EXPECT_EQ(e[3].row, a);
  EXPECT_EQ(e[3].q.slot, resolve_reference_slot(current_model, "s").slot) << "a variable is read when the run starts";
  EXPECT_TRUE(e[3].has_p0);
  EXPECT_EQ(e[3].p0.number, 3.0f);
}

TEST(KalmanMatrix, CholeskyAndInverse) {
  float one[1] = {4};
  // Input and output may be the same array.
  EXPECT_EQ(cholesky_lower(one, one, 1), 'O');
  EXPECT_EQ(one[0], 2.0f);
  float zero[1] = {0}, negative[1] = {-1}, l[1];
  // A zero pivot is refused just like a negative one.
  EXPECT_EQ(cholesky_lower(zero, l, 1), 'S');
  EXPECT_EQ(cholesky_lower(negative, l, 1), 'S');

  // [[4, 2], [2, 3]]: L = [[2, 0], [1, sqrt 2]], inverse [[3, -2], [-2, 4]] / 8.
  float a[3] = {4, 2, 3}, factor[3], saved[3];
  // Triangles are packed by rows as (0,0), (1,0), (1,1). Here 2 = sqrt 4, 1 = 2 / 2, and the last
  // is sqrt(3 - 1 * 1).
  ASSERT_EQ(cholesky_lower(a, factor, 2), 'O');
  EXPECT_FLOAT_EQ(factor[0], 2);
  EXPECT_FLOAT_EQ(factor[1], 1);
  EXPECT_FLOAT_EQ(factor[2], std::sqrt(2.0f));
  // The inverse of the original matrix overwrites the factor, while saved receives the inverse of
  // L, whose first element is 1 / 2.
  ASSERT_EQ(invert_from_cholesky(factor, 2, saved), 'O');
  EXPECT_FLOAT_EQ(factor[0], 3.0f / 8);
  EXPECT_FLOAT_EQ(factor[1], -2.0f / 8);
  EXPECT_FLOAT_EQ(factor[2], 4.0f / 8);
  EXPECT_FLOAT_EQ(saved[0], 0.5f) << "the inverse factor";
  // A factor with a zero on its diagonal has no inverse. The third argument may be null when the
  // inverse factor is not wanted.
  float singular[3] = {0, 0, 1};
  EXPECT_EQ(invert_from_cholesky(singular, 2, nullptr), 'S');
}

TEST(KalmanMatrix, Products) {
  // A = [[1, 2], [0, 1]] (full), S = [[2, 1], [1, 3]] (lower triangle 2, 1, 3).
  const float a[4] = {1, 2, 0, 1}, s[3] = {2, 1, 3};
  float c[4];
  // A S = [[4, 7], [1, 3]].
  mul_full_by_sym(a, s, c, 2, 2);
  // The first row is 1*2 + 2*1 = 4 and 1*1 + 2*3 = 7; the packed off-diagonal 1 serves both halves
  // of S.
  EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{4, 7, 1, 3}));
  // S A' = [[4, 1], [7, 3]].
  mul_sym_by_full_t(a, s, c, 2, 2);
  EXPECT_EQ(std::vector<float>(c, c + 4), (std::vector<float>{4, 1, 7, 3}));
  // A S A' = [[18, 7], [7, 3]].
  sym_congruence(a, s, c, 2, 2);
  // A symmetric result is packed too, so only three elements are compared: 18 = 4*1 + 7*2.
  EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{18, 7, 3}));
  // A' S A = [[2, 5], [5, 15]].
  sym_congruence_t(a, s, c, 2, 2);
  // A is not symmetric, so mixing up this product with the one above would show: 15 = 5*2 + 5*1
  // here, against 3 there.
  EXPECT_EQ(std::vector<float>(c, c + 3), (std::vector<float>{2, 5, 15}));
}

}  // namespace
