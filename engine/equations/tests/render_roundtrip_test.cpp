// Models built from text render back to the equations they were built from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/equations/render_expression.h"
#include "engine/equations/render_output.h"
#include "engine/foundation/expr.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Taking the blanks out of both sides makes the comparison independent of line layout. It also
// joins words, so "birth rate" is compared as "birthrate", and a wrong blank inside a name would
// go unnoticed; the layout has its own tests.
std::string without_blanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\t') out += c;
  return out;
}

struct round_trip_case {
  const char* equation;   // as written in the model text
  const char* variable;   // the variable whose first equation is rendered
  const char* rendered;   // the rendering without blanks, "" for the equation itself
};

std::string render_first_equation(model_db model, const char* variable) {
  int32_t v = model_builder::find_variable(model, variable);
  EXPECT_NE(v, 0) << variable;
  // EXPECT_NE does not stop the function, so a variable that was not found returns here before its
  // record would be read. The empty text then fails the caller's comparison as well.
  if (v == 0) return "";
  render_capture capture;
  EXPECT_TRUE(print_equation_record(model, var_record(model, v)[VR_EQUATION]));
  return capture.text();
}

TEST(RenderRoundTripTest, EquationsRenderAsWritten) {
  // An empty third entry demands that the equation come back as written, including operator order
  // and the parentheses that are needed. The number -2.5e-3 has its own expected text because it
  // is printed as -0.0025.
  const round_trip_case cases[] = {
      {"x = 5", "x", ""},
      {"x = -2.5e-3", "x", "x=-0.0025"},
      {"x = :NA:", "x", ""},
      {"birth rate = initial population * 0.5", "birth rate", ""},
      {"x = a + b * c ^ d", "x", ""},
      {"x = a - b - c", "x", ""},
      {"x = (a + b) * c", "x", ""},
      {"x = a :OR: b :AND: :NOT: c >= d", "x", ""},
      {"x = a <> b", "x", ""},
      {"x = ABS(a)", "x", ""},
      {"x = IF THEN ELSE(a > 1, b, c)", "x", ""},
      {"x = MAX(y[r], 2)", "x", ""},
      {"x[r, s] = y[s, r]", "x", ""},
      {"x = SUM(y[r!, e1])", "x", ""},
      {"x = ELMCOUNT(r)", "x", ""},
      {"x = tab(a + 1)", "x", ""},
      {"s = INTEG(a - b, 100)", "s", ""},
      {"x = ACTIVE INITIAL(a, 1)", "x", ""},
      {"x = INITIAL(a)", "x", ""},
      {"x == 5", "x", ""},
      {"x := a * 2", "x", ""},
      {"x :IS: 'it\\'s'", "x", ""},
      {"x[r] = 1, -2, 3", "x", ""},
      {"x[r, s] = 1, 2; 3, 4;", "x", ""},
      {"tab([(0,0)-(2,1)],(0,0.5),(2,1))", "tab", ""},
      {"tab([(0,0)-(1,1),(0.5,0.5)],(0,0),(1,1))", "tab", ""},
      {"tab((0,1),(1,-1))", "tab", ""},
      {"y = WITH LOOKUP(x, ([(0,0)-(1,2)], (0,0), (1,2)))", "y", ""},
      {"x[r] :EXCEPT: [a], [b] = 1", "x", ""},
      {"r : a, b, c", "r", ""},
      {"r <-> s", "r", ""},
  };
  for (const auto& c : cases) {
    std::vector<model_builder::build_error> errors;
    // The equation gets empty units and comment fields to become a complete entry of the model
    // text.
    std::string text = std::string(c.equation) + "\n~ ~ |\n";
    // Names such as a, b or y are mostly left undefined in these texts; what counts is that a
    // model comes back, and errors are used for the failure message alone.
    model_db model = model_builder::build_model_from_text(text, "round.mdl", &errors);
    ASSERT_NE(model, 0u) << c.equation << (errors.empty() ? "" : ": " + errors[0].message);
    // The first character decides: a zero there means an empty rendering, so "x = a - b - c" is
    // expected back as "x=a-b-c".
    std::string expected = without_blanks(*c.rendered ? c.rendered : c.equation);
    EXPECT_EQ(without_blanks(render_first_equation(model, c.variable)), expected) << c.equation;
    model_free(model);
  }
}

// A range's mappings follow its elements in the element chain, so the
// renderer's rule for list items puts a comma before the arrow.
TEST(RenderRoundTripTest, RangeMappingsFollowTheElements) {
  std::vector<model_builder::build_error> errors;
  // r has four elements, a and b1 to b3, matching the four of s, while the mapping to t lists its
  // elements x and y itself.
  model_db model = model_builder::build_model_from_text(
      "r : a, (b1-b3) -> s, (t: x, y)\n~ ~ |\ns : p, q, u, v ~ ~ |\nt : x, y ~ ~ |\n", "map.mdl", &errors);
  ASSERT_NE(model, 0u);
  // Against the source text the one difference is the comma after (b1-b3); the element range stays
  // in its short form.
  EXPECT_EQ(without_blanks(render_first_equation(model, "r")), "r:a,(b1-b3),->s,(t:x,y)");
  model_free(model);
}

}  // namespace
