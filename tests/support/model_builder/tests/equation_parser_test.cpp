// Each construct of the equation language becomes its tree: the shapes are
// read back by walking the parsed nodes (child in parentheses, sibling after
// a comma), and hidden equations follow the written one after " | ".
#include <gtest/gtest.h>

#include "tests/support/model_builder/mdl_equation.h"

namespace model_builder {
namespace {

std::string shapes(const std::string& text, std::vector<build_error>* errors) {
  equation_context context;
  context.macros.insert("AVG");
  parsed_equation_part part;
  if (!parse_equation_part(text, 1, &context, &part, errors)) return "error";
  std::string out;
  for (const parsed_equation& equation : part.equations) {
    if (!out.empty()) out += " | ";
    out += tree_shape(equation.tree);
  }
  return out;
}

struct shape_case {
  const char* text;
  const char* shape;
};

void PrintTo(const shape_case& c, std::ostream* os) { *os << c.text; }

class equation_shapes : public testing::TestWithParam<shape_case> {};

TEST_P(equation_shapes, parse_into_their_trees) {
  std::vector<build_error> errors;
  EXPECT_EQ(shapes(GetParam().text, &errors), GetParam().shape) << (errors.empty() ? "" : errors[0].message);
}

const shape_case SHAPE_CASES[] = {
    // Roots and the kinds they stand for.
    {"x = a + b", "17(149:x),35(149:a),149:b"},
    {"x = 5", "23(149:x),166:5"},
    {"x = -2.5e-3", "23(149:x),166:-0.0025"},
    {"x = :NA:", "23(149:x),166::NA:"},
    {"x == 5", "24(149:x),166:5"},
    {"x := a * 2", "12(149:x),37(149:a),166:2"},
    {"x :=", "12(149:x)"},
    {"x", "5(149:x)"},
    {"x :HOLD BACKWARD: := 5", "12(149:x),166:5"},
    {"x :IS: 'it\\'s'", "27(149:x),170:'it's'"},
    // Precedence: :OR: < :AND: < :NOT: < comparisons < + - < * / < sign < ^;
    // ^ groups to the right and its exponent may carry a sign.
    {"x = a + b * c ^ d", "17(149:x),35(149:a),37(149:b),40(149:c),149:d"},
    {"x = a - b - c", "17(149:x),36(36(149:a),149:b),149:c"},
    {"x = (a + b) * c", "17(149:x),37(2(35(149:a),149:b)),149:c"},
    {"x = -a ^ 2", "17(149:x),4(40(149:a),166:2)"},
    {"x = -2 ^ 2", "17(149:x),4(40(166:2),166:2)"},
    {"x = 4 ^ 3 ^ 2", "17(149:x),40(166:4),40(166:3),166:2"},
    {"x = 2 ^ -2 ^ -3", "17(149:x),40(166:2),4(40(166:2),166:-3)"},
    {"x = -a * b", "17(149:x),37(4(149:a)),149:b"},
    {"x = a :OR: b :AND: :NOT: c >= d", "17(149:x),42(149:a),41(149:b),1(47(149:c),149:d)"},
    {"x = a <> b", "17(149:x),43(149:a),149:b"},
    {"x = a <= -1", "17(149:x),45(149:a),166:-1"},
    // Names: blanks inside, quotes, subscripts, "!" ranges.
    {"birth  rate = initial population", "17(149:birth rate),149:initial population"},
    {"\"a/b\" = \"c d\" + \"e\\\"f\"", "17(149:\"a/b\"),35(149:c d),149:\"e\\\"f\""},
    {"x[r, s] = y[s, r]", "17(150:x,149:r,149:s),150:y,149:s,149:r"},
    {"x = SUM(y[r!, e1])", "17(149:x),144:SUM,150:y,151:r,149:e1"},
    // Calls: one argument at the sibling, more as a list nested to the left.
    {"x = ABS(a)", "17(149:x),143:ABS,149:a"},
    {"x = IF THEN ELSE(a > 1, b, c)", "17(149:x),143:IF THEN ELSE,48(48(46(149:a),166:1),149:b),149:c"},
    {"x = RANDOM 0 1()", "17(149:x),143:RANDOM 0 1"},
    {"x = ELMCOUNT(r)", "17(149:x),158:r"},
    {"x = \"STEP\" + 1", "17(149:x),35(149:STEP),166:1"},
    {"x = tab(a + 1)", "17(149:x),72(149:tab),35(149:a),166:1"},
    {"x = tab[r](a)", "17(149:x),72(150:tab,149:r),149:a"},
    {"x = AVG(a, b : c)", "17(149:x),155:AVG,63(48(149:a),149:b),149:c"},
    // Stocks and delays make Levels.
    {"s = INTEG(a - b, 100)", "8(149:s),71(36(149:a),149:b),166:100"},
    {"x = DELAY FIXED(a, 3, 0)", "8(149:x),80(81(149:a)),48(166:3),166:0"},
    {"x = DELAY MATERIAL(a, 3, 0, 1)", "8(149:x),78(81(149:a),166:3),48(166:0),166:1"},
    {"x = DELAY INFORMATION(a, 3, 0)", "8(149:x),79(81(149:a),166:3),48(166:0)"},
    {"x = SAMPLE IF TRUE(c, a, 0)", "87(149:x),83(48(149:c),149:a),166:0"},
    {"x = ACTIVE INITIAL(a, 1)", "17(149:x),73(149:a),166:1"},
    {"x = SMOOTH(a, 5)", "8(149:x),159:SMOOTH,82(48(149:a),166:5),48(149:a),166:1"},
    // Delays and smoothings of order 1 and 3 are chains of levels.
    // A delay time written as a number is a hidden variable, which holds the
    // time unit.
    {"x = DELAY1I(a, 5, 2)",
     "17(149:x),39(149:#x DELAY1I#),149:#x DELAY1I TIME# | 17(149:#x DELAY1I TIME#),166:5 | "
     "8(149:#x DELAY1I#),71(36(149:a),39(149:#x DELAY1I#),149:#x DELAY1I TIME#),37(166:2),149:#x DELAY1I TIME#"},
    {"x = SMOOTH3(a, 5)",
     "17(149:x),149:#x SMOOTH3 3# | 17(149:#x SMOOTH3 TIME#),166:5 | "
     "8(149:#x SMOOTH3#),71(39(2(36(149:a),149:#x SMOOTH3#)),2(39(149:#x SMOOTH3 TIME#),166:3)),149:a | "
     "8(149:#x SMOOTH3 2#),71(39(2(36(149:#x SMOOTH3#),149:#x SMOOTH3 2#)),2(39(149:#x SMOOTH3 TIME#),166:3)),149:a | "
     "8(149:#x SMOOTH3 3#),71(39(2(36(149:#x SMOOTH3 2#),149:#x SMOOTH3 3#)),2(39(149:#x SMOOTH3 TIME#),166:3)),149:a"},
    {"x = DELAY1(a + 1, d)",
     "17(149:x),39(149:#x DELAY1#),149:d | 17(149:#x DELAY1 INPUT#),35(149:a),166:1 | "
     "8(149:#x DELAY1#),71(36(149:#x DELAY1 INPUT#),39(149:#x DELAY1#),149:d),37(149:#x DELAY1 INPUT#),149:d"},
    {"x = SMOOTH N(a, 5, 0, n)", "8(149:x),159:SMOOTH N,82(48(149:a),166:5),48(166:0),149:n"},
    // Keywords that are the root.
    {"x = INITIAL(a)", "22(149:x),149:a"},
    {"x = REINITIAL(a)", "74(149:x),149:a"},
    {"x = GAME(a)", "70(149:x),149:a"},
    {"t = TIME BASE(0, 0.5)", "15(149:t),48(166:0),166:0.5"},
    {"x = A FUNCTION OF(a, 2)", "77(149:x),149:a,166:2"},
    {"x[r] = VECTOR SORT ORDER(v[r], 1)", "65(150:x,149:r),143:VECTOR SORT ORDER,48(150:v,149:r),166:1"},
    // Stateful forms inside expressions move into hidden variables.
    {"x = 2 * INTEG(a, 0)", "17(149:x),37(166:2),149:#x INTEG# | 8(149:#x INTEG#),71(149:a),166:0"},
    {"x[r] = SMOOTH(a[r], 2) + SMOOTH(b, 3)",
     "17(150:x,149:r),35(150:#x SMOOTH#,149:r),150:#x SMOOTH 2#,149:r | "
     "8(150:#x SMOOTH#,149:r),159:SMOOTH,82(48(150:a,149:r),166:2),48(150:a,149:r),166:1 | "
     "8(150:#x SMOOTH 2#,149:r),159:SMOOTH,82(48(149:b),166:3),48(149:b),166:1"},
    {"x = a + INITIAL(b)", "17(149:x),35(149:a),149:#x INITIAL# | 22(149:#x INITIAL#),149:b"},
    {"x = INITIAL(SMOOTH(a, 2))",
     "22(149:x),149:#x SMOOTH# | 8(149:#x SMOOTH#),159:SMOOTH,82(48(149:a),166:2),48(149:a),166:1"},
    {"x = INTEG(SMOOTH(a, 1), 0)",
     "8(149:x),71(149:#x SMOOTH#),166:0 | 8(149:#x SMOOTH#),159:SMOOTH,82(48(149:a),166:1),48(149:a),166:1"},
    {"x = TREND(a, 4, 0.1)",
     "17(149:x),143:ZIDZ,48(36(149:a),149:#x TREND#),37(166:4),143:ABS,149:#x TREND# | "
     "8(149:#x TREND#),159:SMOOTHI,82(48(149:a),166:4),48(39(149:a),2(35(166:1),37(166:0.1),166:4)),166:1"},
    {"x = FORECAST(a, 4, 2)",
     "17(149:x),37(149:a),2(35(166:1),37(166:2),143:ZIDZ,48(36(149:a),149:#x FORECAST#),37(166:4),143:ABS,"
     "149:#x FORECAST#) | 8(149:#x FORECAST#),159:SMOOTHI,82(48(149:a),166:4),48(149:a),166:1"},
    // Lookups: the axis box (a 48 node) in front of the chain of points.
    {"tab([(0,0)-(2,1)],(0,0.5),(2,1))", "26(149:tab),48(166:0,166:0,166:2,166:1),166:0,166:0.5,166:2,166:1"},
    {"tab((0,1),(1,-1))", "26(149:tab),166:0,166:1,166:1,166:-1"},
    {"tab[r]([(0,0)-(1,1),(0.5,0.5)],(0,0))", "26(150:tab,149:r),48(166:0,166:0,166:1,166:1,166:0.5,166:0.5),166:0,166:0"},
    {"y = WITH LOOKUP(x, ((0,0),(1,2)))",
     "17(149:y),90(149:x),149:#y LOOKUP#,166:0,166:0,166:1,166:2 | 26(149:#y LOOKUP#),166:0,166:0,166:1,166:2"},
    // Constant lists and tables.
    {"x[r] = 1, -2, 3", "23(150:x,149:r),48(48(166:1),166:-2),166:3"},
    {"x[r, s] = 1, 2; 3, 4;", "23(150:x,149:r,149:s),66(48(166:1),166:2),66(48(166:3),166:4)"},
    // TABBED ARRAY: blanks and tabs between numbers, line breaks between rows.
    {"x[r] = TABBED ARRAY(1\t2 \t-3)", "23(150:x,149:r),48(48(166:1),166:2),166:-3"},
    {"x[r, s] = TABBED ARRAY(\n\t1\t2\n\t3\t4\n)", "23(150:x,149:r,149:s),66(48(166:1),166:2),66(48(166:3),166:4)"},
    {"x = nan", "23(149:x),166:nan"},
    {"x[r] = 1, NaN", "23(150:x,149:r),48(166:1),166:nan"},
    // Reality checks: test inputs and the conditions that use them.
    {"t :TEST INPUT: births = 0", "28(149:t),61(149:births),166:0"},
    {"c :THE CONDITION: t :AND: :NOT: u :IMPLIES: births >= 0", "29(149:c),51(41(149:t),1(149:u)),47(149:births),166:0"},
    {"c :THE CONDITION: :IMPLIES: x > 0", "29(149:c),51,46(149:x),166:0"},
    {"t[r]:TEST INPUT: births[r] = STEP(1, 2)", "28(150:t,149:r),61(150:births,149:r),143:STEP,48(166:1),166:2"},
    {"c[r]:THE CONDITION: t[r] :IMPLIES: x[r] = 0", "29(150:c,149:r),51(150:t,149:r),38(150:x,149:r),166:0"},
    // Data read from a file are data equations, written with ":=" or "=".
    {"d[r] = GET XLS DATA('f.xlsx', 'S', 'A', 'B2')", "6(150:d,149:r),148:GET XLS DATA,170:'B2',170:'A',170:'S',170:'f.xlsx'"},
    // Subscript ranges, mappings, equivalences and exceptions.
    {"r : a, b, c", "132:r,149:a,149:b,149:c"},
    {"r : (a1-a3), b -> s, (t: x, y, z, w)",
     "132:r,75(149:a1,149:a3),149:b,50,149:s,76(149:t,149:x,149:y,149:z,149:w)"},
    {"r <-> s", "153:r,149:s"},
    {"x[r] :EXCEPT: [a], [b, c] = 0", "23(68(150:x,149:r),48(149:a),149:b,149:c),166:0"},
};

INSTANTIATE_TEST_SUITE_P(all, equation_shapes, testing::ValuesIn(SHAPE_CASES));

TEST(equation_parser, numbered_ranges_list_their_elements) {
  equation_context context;
  parsed_equation_part part;
  std::vector<build_error> errors;
  ASSERT_TRUE(parse_equation_part("r : (p8-p10), q", 1, &context, &part, &errors));
  EXPECT_EQ(part.elements, (std::vector<std::string>{"p8", "p9", "p10", "q"}));
}

TEST(equation_parser, data_keywords_become_variable_flags) {
  const struct {
    const char* text;
    uint16_t flags;
  } cases[] = {{"d :LOOK FORWARD: :=", FLAG_LOOK_FORWARD},
               {"d :HOLD BACKWARD:", FLAG_HOLD_BACKWARD},
               {"d :RAW: := 1", FLAG_RAW},
               {"d :INTERPOLATE: :=", 0}};
  for (const auto& c : cases) {
    equation_context context;
    parsed_equation_part part;
    std::vector<build_error> errors;
    ASSERT_TRUE(parse_equation_part(c.text, 1, &context, &part, &errors)) << c.text;
    EXPECT_EQ(part.flags, c.flags) << c.text;
  }
}

// The token list keeps the text as written: blanks and breaks as their
// tokens, the sign folded into its number, comments kept, cascades shown
// through the plain call token.
TEST(equation_parser, token_lists_keep_the_text_as_written) {
  equation_context context;
  parsed_equation_part part;
  std::vector<build_error> errors;
  ASSERT_TRUE(parse_equation_part("x  =\t-1 {why} + SMOOTH(a,\n2)", 1, &context, &part, &errors));
  std::string out;
  for (const ptoken& token : part.equations[0].tokens) {
    out += std::to_string(token.code);
    if (!token.name.empty()) out += "<" + token.name + ">";
    if (!token.text.empty()) out += "'" + token.text + "'";
    if (token.code == 166) out += "=" + std::to_string(static_cast<int>(token.number));
    if (token.code == 185) out += "*" + std::to_string(token.byte);
    out += " ";
  }
  EXPECT_EQ(out,
            "149<x> 185*2 17 186 166=-1 185*1 169'{why}' 185*1 35 185*1 143<SMOOTH> 2 149<a> 48 174 166=2 3 ");
  EXPECT_TRUE(part.equations[1].tokens.empty());
}

}  // namespace
}  // namespace model_builder
