#pragma once
// Delvo's small expression language for values inside screen texts:
// numbers, variables from a map of CValue objects, + - * / ^ < > ! |x|,
// parentheses and ten functions (SIN COS EXP SQRT LOG TG CTG ASIN ACOS ATG,
// radians, names in any case).
//
// Precedence, loosest first: comparisons "<" ">", then "+" "-", then "*"
// "/", then "^", then a leading "-" or "!" on its own operand; every
// two-operand operator is left-associative (2^3^2 is 64).
#include <memory>

#include "platform/framework/afx.h"

class CValue : public CObject {
  DECLARE_SERIAL(CValue)

 public:
  CValue() = default;
  void Serialize(CArchive&) override {}
  virtual double GetValue() { return 0.0; }
  virtual void ReEvaluate() {}
};

class CNumericValue : public CValue {
  DECLARE_SERIAL(CNumericValue)

 public:
  CNumericValue() = default;
  explicit CNumericValue(double v) : m_value(v) {}
  void SetValue(double v) { m_value = v; }
  double GetValue() override { return m_value; }

 private:
  double m_value = 0.0;
};

// Evaluation error codes.
enum expression_error : int {
  EXPR_OK = 0,
  EXPR_DIVISION_BY_ZERO = 1,
  EXPR_UNKNOWN_VARIABLE = 3,
  EXPR_OUTSIDE_DOMAIN = 4,
  EXPR_EMPTY_NODE = 10,
};

class CExpression : public CObject {
  DECLARE_SERIAL(CExpression)

 public:
  struct node;

  explicit CExpression(CMapStringToOb* variables = nullptr);
  CExpression(const CExpression& other);
  CExpression& operator=(const CExpression& other);
  ~CExpression() override;

  void SetVariables(CMapStringToOb* variables) { m_variables = variables; }
  // Stores the text and parses it; Parse's answer.
  int SetText(const CString& text);
  const CString& GetText() const { return m_text; }
  // 0 for an empty text; -1 when the whole text is one expression (the tree
  // is kept); else the position where parsing stopped (no tree).
  int Parse();
  // -1 without a tree; else writes the value and answers the error code.
  int Evaluate(double* value) const;
  void Serialize(CArchive& ar) override;

 private:
  CMapStringToOb* m_variables = nullptr;
  CString m_text;
  std::unique_ptr<node> m_tree;
};

class CExpValue : public CValue {
  DECLARE_SERIAL(CExpValue)

 public:
  CExpValue() = default;
  CExpression& Expression() { return m_expression; }
  double GetValue() override {
    double v = 0.0;
    m_expression.Evaluate(&v);
    return v;
  }
  void ReEvaluate() override { m_expression.Parse(); }

 private:
  CExpression m_expression;
};

// An expression with its own variables, from text to formatted text.
class CMathExpressionEvaluator {
 public:
  CMathExpressionEvaluator();
  ~CMathExpressionEvaluator();
  CMapStringToOb& Variables() { return m_variables; }
  // 1 and the value formatted with `format` (one floating conversion); 0 and
  // "ERR" when the text does not parse or divides by zero.
  int Evaluate(const CString& text, CString& out, const char16_t* format = u"%.2f");

 private:
  CMapStringToOb m_variables;
  CExpression m_expression;
};
