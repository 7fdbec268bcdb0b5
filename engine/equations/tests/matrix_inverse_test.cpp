// Matrix inverse built-in.
#include <gtest/gtest.h>

#include <vector>

#include "engine/equations/matrix_inverse.h"
#include "engine/equations/tests/numeric_test_support.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"

namespace {

using numeric_test::vector_over;

// Tests the matrix inverse built-in on square matrices stored row by row in plain float arrays.
// Each test wraps source and result with vector_over, calls matrix_inverse with a count n, and
// checks both the returned first element and the result array. Singular input and a result that is
// too small are checked through the shared list of shown messages, which the fixture empties
// before each test.
class MatrixInverse : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    clear_shown_messages();
  }
  void TearDown() override { lang_file_load(1, nullptr); }
};

struct inverse_case {
  const char* what;
  std::vector<float> matrix, inverse;
};

// For the 2 x 2 example the determinant is 4 * 6 - 7 * 2 = 10, so the inverse is {6, -7, -2, 4} /
// 10. The matrices with 0 in the first place can't be solved without exchanging rows.
TEST_F(MatrixInverse, InvertsTheExamples) {
  const std::vector<inverse_case> cases = {
      {"2 x 2", {4, 7, 2, 6}, {0.6f, -0.7f, -0.2f, 0.4f}},
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"needs a row exchange", {0, 1, 1, 0}, {0, 1, 1, 0}},
      {"exchange in a 3 x 3", {0, 2, 1, 1, 1, 0, 2, 0, 1}, {-0.25f, 0.5f, 0.25f, 0.25f, 0.5f, -0.25f, 0.5f, -1, 0.5f}},
      {"one element", {4}, {0.25f}},
  };
  for (const auto& c : cases) {
    std::vector<float> a = c.matrix, r(a.size(), -9.0f);
    // Element counts of 1, 4 and 9 give n = 1, 2 and 3; an example of another size would need a
    // new branch here.
    int n = c.matrix.size() == 1 ? 1 : c.matrix.size() == 4 ? 2 : 3;
    double first = matrix_inverse(vector_over(r, {uint32_t(a.size())}), vector_over(a, {uint32_t(a.size())}), n);
    for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i], c.inverse[i], 1e-6) << c.what << " element " << i;
    EXPECT_EQ(first, r[0]) << c.what;
    EXPECT_EQ(a, c.matrix) << c.what << ": the source is left alone";
  }
  EXPECT_TRUE(shown_messages().empty());
}

TEST_F(MatrixInverse, SingularMatricesGiveZerosAndMessage1179) {
  // In turn: a second row twice the first, a row of zeros, and a single zero.
  const std::vector<std::vector<float>> singular = {{1, 2, 2, 4}, {1, 2, 0, 0}, {0}};
  for (const auto& m : singular) {
    clear_shown_messages();
    // The result starts at 5, so the zeros checked below must have been written by the call.
    std::vector<float> a = m, r(m.size(), 5.0f);
    int n = m.size() == 1 ? 1 : 2;
    EXPECT_EQ(matrix_inverse(vector_over(r, {uint32_t(r.size())}), vector_over(a, {uint32_t(a.size())}), n), 0);
    EXPECT_EQ(r, std::vector<float>(m.size(), 0.0f));
    ASSERT_EQ(shown_messages().size(), 1u);
    EXPECT_NE(shown_messages()[0].text.find("singular"), std::string::npos) << shown_messages()[0].text;
  }
}

TEST_F(MatrixInverse, CountIsRoundedAndChecked) {
  std::vector<float> a = {4, 7, 2, 6}, r(4, 0.0f);
  // The value tells rounding from truncation: with n = 1 the result would be 1 / 4 = 0.25, not
  // 0.6.
  EXPECT_NEAR(matrix_inverse(vector_over(r, {4}), vector_over(a, {4}), 1.6), 0.6, 1e-6) << "1.6 rounds to 2";

  // n below 1 has no matrix; nothing is read or written.
  std::vector<float> untouched = {3, 3, 3, 3};
  // 0.4 rounds to 0, which gives NA rather than an error.
  EXPECT_TRUE(is_na(float(matrix_inverse(vector_over(untouched, {4}), vector_over(a, {4}), 0.4))));
  EXPECT_EQ(untouched, std::vector<float>(4, 3.0f));

  // A result that cannot hold n * n elements abandons the evaluation.
  std::vector<float> short_result(3, 0.0f);
  // n = 2 needs four result elements and only three exist.
  EXPECT_EQ(run_with_error_recovery([&] { matrix_inverse(vector_over(short_result, {3}), vector_over(a, {4}), 2); }),
            LEVEL_RECOVER);
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_NE(shown_messages().back().text.find("enough elements"), std::string::npos);
}

}  // namespace
