// The engine's renderer writes operators without parentheses of its own, so
// the builder's precedence must be the one that makes a rendered equation
// read back to the tree it was rendered from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/equations/render_expression.h"
#include "engine/equations/render_output.h"
#include "tests/support/model_builder/model_builder.h"

namespace model_builder {
namespace {

// Builds a one-equation model and returns the tree shapes of the variable, or an empty string if
// the build fails. When rendered is not null, it also receives the equation as the engine prints
// it.
std::string shapes_of(const std::string& text, const char* variable, std::string* rendered) {
  std::vector<build_error> errors;
  model_db model = build_model_from_text(text + "\n~ ~ |\n", "reparse.mdl", &errors);
  EXPECT_NE(model, 0u) << text << (errors.empty() ? "" : ": " + errors[0].message);
  if (!model) return "";
  std::string shapes = variable_tree_shapes(model, variable);
  if (rendered) {
    // print_equation_record is given no place to write to, so the capture must exist before the
    // call and be read while it is still in scope.
    render_capture capture;
    int32_t v = find_variable(model, variable);
    EXPECT_TRUE(print_equation_record(model, var_record(model, v)[VR_EQUATION])) << text;
    *rendered = capture.text();
  }
  model_free(model);
  return shapes;
}

TEST(RenderReparseTest, RenderedEquationsReadBackToTheSameTree) {
  // No row states how it should group. What is fixed is that reading the rendered text gives the
  // first tree again, so spacing may differ but precedence and grouping may not.
  const char* const equations[] = {
      "x = -2 ^ 2",
      "x = 4 ^ 3 ^ 2",
      "x = 2 ^ -2 ^ -3",
      "x = -a ^ b ^ -c",
      "x = (-a) ^ 2",
      "x = (a ^ b) ^ c",
      "x = a ^ (b + c) * d",
      "x = -a * -b / -c",
      "x = a - -b - (c - d)",
      "x = - (a + b) * c",
      "x = a * b / c * d",
      "x = a / (b * c)",
      "x = a + b * c - d / e ^ f",
      "x = a < b = c <> d",
      "x = a + 1 >= b * 2",
      "x = :NOT: a = b :AND: c :OR: d",
      "x = :NOT: :NOT: a :OR: :NOT: (b :OR: c)",
      "x = (a :OR: b) :AND: c",
      "x = IF THEN ELSE(a > -1, -b ^ 2, MAX(-a, b) ^ -2)",
      "x = tab(-a ^ 2) * -3",
      "x = -1.5 * a + -2e-3",
      "x = y[r] ^ -z[r] ^ 2",
      "x = INTEG(-a ^ 2, -b)",
      "x := GET XLS DATA('f.xlsx', 'Data', 'A', 'B2')",
      "x :HOLD BACKWARD: := GET DIRECT DATA('f.xls', 'Across', '1', 'B2')",
      "x = GET XLS CONSTANTS('f.xls', 'Const', 'B2*')",
      "x( GET DIRECT LOOKUPS('f.xlsx', 'Look', 'A', 'B2'))",
  };
  for (const char* equation : equations) {
    std::string rendered;
    std::string original = shapes_of(equation, "x", &rendered);
    // Two failed builds would both give an empty string and compare equal, so the first must have
    // produced a tree.
    ASSERT_FALSE(original.empty()) << equation;
    EXPECT_EQ(shapes_of(rendered, "x", nullptr), original) << equation << " rendered as " << rendered;
  }
}

}  // namespace
}  // namespace model_builder
