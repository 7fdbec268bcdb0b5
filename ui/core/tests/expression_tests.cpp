// The expression language over a table of texts: values, error codes,
// where parsing stops, variables, and the formatted results.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/core/expression.h"

namespace {

TEST(Expression, TableOfTexts) {
  CMapStringToOb variables;
  CNumericValue population(1500.0), rate(0.25);
  variables.SetAt(u"Population", &population);
  variables.SetAt(u"rate2", &rate);
  struct row {
    const char16_t* text;
    int parse;  // -1 whole, 0 empty, else where it stopped
    double value;
    int error;
  };
  const row rows[] = {
      {u"1+2*3", -1, 7, 0},
      {u"2^3^2", -1, 64, 0},          // left to right
      {u"1<2^2", -1, 1, 0},
      {u"-2+3", -1, 1, 0},            // the minus takes its own operand only
      {u"2*-3+1", -1, -5, 0},
      {u"1+2>2", -1, 1, 0},           // comparisons bind most loosely
      {u"5/0", -1, -5000, 1},
      {u"sqrt(-1)", -1, 0, 4},
      {u"LOG(0)", -1, 0, 4},
      {u"Sqrt 16", -1, 4, 0},         // a function's operand needs no parentheses
      {u"|3-5|", -1, 2, 0},
      {u"!0", -1, 1, 0},
      {u"!3", -1, 0, 0},
      {u" ( 1 + 2 ) * 3 ", -1, 9, 0},
      {u"Population*rate2", -1, 375, 0},
      {u"2 3", 2, 0, 0},
      {u"1.2.3", 0, 0, 0},
      {u"population", 0, 0, 0},       // names are matched exactly
      {u"(1+2", 4, 0, 0},
      {u"1+", 2, 0, 0},
      {u"", 0, 0, 0},
  };
  for (const row& r : rows) {
    CExpression e(&variables);
    EXPECT_EQ(e.SetText(r.text), r.parse) << CString(r.text).ToUtf8();
    double value = -99;
    const int error = e.Evaluate(&value);
    if (r.parse != -1) {
      EXPECT_EQ(error, -1) << CString(r.text).ToUtf8();
      continue;
    }
    EXPECT_EQ(error, r.error) << CString(r.text).ToUtf8();
    EXPECT_DOUBLE_EQ(value, r.value) << CString(r.text).ToUtf8();
  }
}

TEST(Expression, CopiesAndStoredFormKeepTheTree) {
  CMapStringToOb variables;
  CNumericValue x(2.0);
  variables.SetAt(u"x", &x);
  CExpression e(&variables);
  ASSERT_EQ(e.SetText(u"x^2+1"), -1);
  CExpression copy(e);
  x.SetValue(3.0);
  double a = 0, b = 0;
  EXPECT_EQ(copy.Evaluate(&a), 0);
  EXPECT_EQ(a, 10.0);
  // Stored as its text; read back it parses again against its map.
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    e.Serialize(ar);
  }
  file.SeekToBegin();
  CExpression back(&variables);
  {
    CArchive ar(&file, CArchive::load);
    back.Serialize(ar);
  }
  EXPECT_EQ(back.GetText(), CString(u"x^2+1"));
  EXPECT_EQ(back.Evaluate(&b), 0);
  EXPECT_EQ(b, 10.0);
}

TEST(Expression, EvaluatorFormatsOrSaysErr) {
  CMathExpressionEvaluator evaluator;
  auto* x = new CNumericValue(2.5);
  evaluator.Variables().SetAt(u"x", x);
  struct row {
    const char16_t* text;
    const char16_t* format;
    int result;
    const char16_t* out;
  };
  const row rows[] = {
      {u"x*4", u"%.2f", 1, u"10.00"},
      {u"x/3", u"%.3f", 1, u"0.833"},
      {u"1/0", u"%.2f", 0, u"ERR"},
      {u"x+", u"%.2f", 0, u"ERR"},
      {u"sqrt(-4)", u"%.1f", 1, u"0.0"},  // other errors still give a value
      {u"x", u"%d", 0, u"ERR"},            // not a floating pattern
  };
  for (const row& r : rows) {
    CString out;
    EXPECT_EQ(evaluator.Evaluate(r.text, out, r.format), r.result) << CString(r.text).ToUtf8();
    EXPECT_EQ(out, CString(r.out)) << CString(r.text).ToUtf8();
  }
}

}  // namespace
