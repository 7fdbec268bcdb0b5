// The expression language (see expression.h): a recursive-descent parser
// into a tree, evaluated in doubles.
#include "ui/core/expression.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

// Parses a formula's text into a tree once, then computes its value from that tree as often as
// asked. SetText keeps the text and parses it: each parser level calls the next tighter one, and
// only a parse that uses up the whole text leaves a tree behind. Evaluate walks the tree and
// returns an error code beside the value. The parser asks the variable map whether a name exists,
// the evaluation asks it for the current value, so the map must outlive the expression.
// CMathExpressionEvaluator pairs an expression with a map of its own and delivers the result as
// text.
IMPLEMENT_SERIAL(CValue, CObject, 0)
IMPLEMENT_SERIAL(CNumericValue, CValue, 0)
IMPLEMENT_SERIAL(CExpValue, CValue, 0)
IMPLEMENT_SERIAL(CExpression, CObject, 0)

enum node_type : uint16_t {
  // The operators carry the ASCII code of their symbol, such as 42 for "*".
  NODE_EMPTY = 0,
  NODE_NOT = 33,
  NODE_MUL = 42,
  NODE_ADD = 43,
  NODE_SUB = 45,
  NODE_DIV = 47,
  NODE_LESS = 60,
  NODE_MORE = 62,
  NODE_NUMBER = 64,
  NODE_POWER = 94,
  NODE_VARIABLE = 96,
  NODE_ABS = 124,
  NODE_FUNCTION = 150,  // 150-159, in the order of FUNCTIONS
};

// Two-operand nodes fill both children. NODE_NOT keeps its operand on the right, NODE_ABS and the
// functions on the left, and evaluate() reads them from there.
struct CExpression::node {
  std::unique_ptr<node> left, right;
  uint16_t type = NODE_EMPTY;
  double number = 0.0;
  CString name;

  std::unique_ptr<node> copy() const {
    auto n = std::make_unique<node>();
    n->type = type;
    n->number = number;
    n->name = name;
    if (left) n->left = left->copy();
    if (right) n->right = right->copy();
    return n;
  }
};

namespace {

using node = CExpression::node;
using node_ptr = std::unique_ptr<node>;

// The index here is added to NODE_FUNCTION by factor() and selects the case in evaluate(), so all
// three must keep one order: LOG, index 4, is node 154 and case 4. The literal 10 in both places
// is this array's length.
const char16_t* const FUNCTIONS[] = {u"SIN", u"COS", u"EXP", u"SQRT", u"LOG", u"TG", u"CTG", u"ASIN", u"ACOS", u"ATG"};

node_ptr make(uint16_t type, node_ptr left = nullptr, node_ptr right = nullptr) {
  auto n = std::make_unique<node>();
  n->type = type;
  n->left = std::move(left);
  n->right = std::move(right);
  return n;
}

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool is_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// One parse over the text; a null result is a failure at `pos`.
class parser {
 public:
  // Keeps a reference to the text, which must therefore live as long as the parser.
  parser(const std::u16string& text, CMapStringToOb* variables) : t_(text), vars_(variables) {}
  size_t pos = 0;

  node_ptr expression() {  // comparisons, loosest
    return left_to_right({{u'<', NODE_LESS}, {u'>', NODE_MORE}}, &parser::sum);
  }

 private:
  struct op {
    char16_t symbol;
    uint16_t type;
  };

  // One level of two-operand operators, left-associative, over the next
  // tighter level.
  node_ptr left_to_right(std::initializer_list<op> ops, node_ptr (parser::*next)()) {
    // "8-3-2" becomes (8-3)-2 = 3, and likewise "2^3^2" is (2^3)^2 = 64. The symbol test skips no
    // blanks itself; it relies on primary() having consumed those after the operand.
    node_ptr left = (this->*next)();
    while (left) {
      const op* found = nullptr;
      for (const op& o : ops)
        if (peek() == o.symbol) found = &o;
      if (!found) break;
      ++pos;
      node_ptr right = (this->*next)();
      if (!right) return nullptr;
      left = make(found->type, std::move(left), std::move(right));
    }
    return left;
  }

  // The end of the text reads as a null character, which matches no symbol, digit or letter, so
  // every loop stops there.
  char16_t peek() const { return pos < t_.size() ? t_[pos] : u'\0'; }
  void blanks() {
    while (peek() == u' ') ++pos;
  }

  node_ptr sum() { return left_to_right({{u'+', NODE_ADD}, {u'-', NODE_SUB}}, &parser::term); }
  node_ptr term() { return left_to_right({{u'*', NODE_MUL}, {u'/', NODE_DIV}}, &parser::power); }
  node_ptr power() { return left_to_right({{u'^', NODE_POWER}}, &parser::unary); }

  // A leading "-" or "!" takes its own operand only.
  node_ptr unary() {
    blanks();
    if (peek() == u'!') {
      ++pos;
      node_ptr operand = unary();
      return operand ? make(NODE_NOT, nullptr, std::move(operand)) : nullptr;
    }
    if (peek() == u'-') {
      ++pos;
      node_ptr operand = unary();
      if (!operand) return nullptr;
      // Negation is stored as -1 times the operand. As this level is tighter than power(), "-2^2"
      // is (-2)^2 = 4, and "2^-1" is accepted and gives 0.5.
      auto minus_one = make(NODE_NUMBER);
      minus_one->number = -1.0;
      return make(NODE_MUL, std::move(minus_one), std::move(operand));
    }
    return primary();
  }

  // Parentheses leave no node of their own; only the shape of the tree records them.
  node_ptr primary() {
    blanks();
    node_ptr result;
    if (peek() == u'(' || peek() == u'|') {
      const char16_t close = peek() == u'(' ? u')' : u'|';
      ++pos;
      node_ptr inner = expression();
      if (!inner || peek() != close) return nullptr;
      ++pos;
      result = close == u'|' ? make(NODE_ABS, std::move(inner)) : std::move(inner);
    } else {
      result = factor();
    }
    blanks();
    return result;
  }

  node_ptr factor() {
    const size_t start = pos;
    if (is_digit(peek())) {
      while (is_digit(peek()) || peek() == u'.') ++pos;
      const std::string digits(t_.begin() + long(start), t_.begin() + long(pos));
      char* end = nullptr;
      const double v = std::strtod(digits.c_str(), &end);
      // strtod stops at the second point, so not all the characters collected were used. Going
      // back to the start makes the reported position that of the number.
      if (end != digits.c_str() + digits.size()) {  // "1.2.3"
        pos = start;
        return nullptr;
      }
      auto n = make(NODE_NUMBER);
      n->number = v;
      return n;
    }
    if (!is_letter(peek())) return nullptr;
    while (is_letter(peek()) || is_digit(peek())) ++pos;
    const CString name(t_.substr(start, pos - start).c_str());
    CString upper = name;
    upper.MakeUpper();
    // Functions are tried before variables and in any letter case, so a variable called "sin"
    // can't be reached.
    for (int f = 0; f < 10; ++f)
      if (upper == FUNCTIONS[f]) {
        // The operand is a primary, so parentheses are optional and "SQRT 4^2" is (SQRT 4)^2 = 4,
        // while a sign needs them: "SIN(-1)".
        node_ptr operand = primary();
        return operand ? make(uint16_t(NODE_FUNCTION + f), std::move(operand)) : nullptr;
      }
    CObject* found = nullptr;
    if (!vars_ || !vars_->Lookup(name, found)) {
      pos = start;
      return nullptr;
    }
    auto n = make(NODE_VARIABLE);
    // The node holds the name, not the object found, so a value changed later counts without
    // another parse.
    n->name = name;
    return n;
  }

  const std::u16string& t_;
  CMapStringToOb* vars_;
};

// An error doesn't stop the walk: the remaining operands are still computed, and a later error
// replaces an earlier one in `error`.
double evaluate(const node* n, CMapStringToOb* vars, int& error) {
  if (!n) {
    error = EXPR_EMPTY_NODE;
    return 0.0;
  }
  auto arg = [&](const node_ptr& p) { return evaluate(p.get(), vars, error); };
  switch (n->type) {
    case NODE_NUMBER: return n->number;
    case NODE_ADD: return arg(n->left) + arg(n->right);
    case NODE_SUB: return arg(n->left) - arg(n->right);
    case NODE_MUL: return arg(n->left) * arg(n->right);
    case NODE_POWER: return std::pow(arg(n->left), arg(n->right));
    case NODE_DIV: {
      const double a = arg(n->left), b = arg(n->right);
      if (b == 0.0) {
        error = EXPR_DIVISION_BY_ZERO;
        // The quotient is still a finite number for a finite dividend: 5/0 yields -5000, with the
        // error set.
        return a / -0.001;
      }
      return a / b;
    }
    case NODE_LESS: return arg(n->left) < arg(n->right) ? 1.0 : 0.0;
    case NODE_MORE: return arg(n->left) > arg(n->right) ? 1.0 : 0.0;
    case NODE_NOT: return arg(n->right) == 0.0 ? 1.0 : 0.0;
    case NODE_ABS: return std::fabs(arg(n->left));
    case NODE_VARIABLE: {
      CObject* value = nullptr;
      CValue* v = (vars && vars->Lookup(n->name, value)) ? DYNAMIC_DOWNCAST(CValue, value) : nullptr;
      if (!v) {
        error = EXPR_UNKNOWN_VARIABLE;
        return 0.0;
      }
      return v->GetValue();
    }
    default: break;
  }
  if (n->type >= NODE_FUNCTION && n->type < NODE_FUNCTION + 10) {
    const double x = arg(n->left);
    switch (n->type - NODE_FUNCTION) {
      case 0: return std::sin(x);
      case 1: return std::cos(x);
      case 2: return std::exp(x);
      case 3:
        // Leaves the inner switch for the domain error below it.
        if (x < 0) break;
        return std::sqrt(x);
      case 4:
        if (x <= 0) break;
        return std::log(x);
      case 5: return std::tan(x);
      case 6: return 1.0 / std::tan(x);
      case 7: return std::asin(x);
      case 8: return std::acos(x);
      case 9: return std::atan(x);
    }
    error = EXPR_OUTSIDE_DOMAIN;
    return 0.0;
  }
  error = EXPR_EMPTY_NODE;
  return 0.0;
}

}  // namespace

CExpression::CExpression(CMapStringToOb* variables) : m_variables(variables) {}

// The copy gets its own tree but shares the variable map, which the expression doesn't own.
CExpression::CExpression(const CExpression& other)
    : CObject(), m_variables(other.m_variables), m_text(other.m_text), m_tree(other.m_tree ? other.m_tree->copy() : nullptr) {}

CExpression& CExpression::operator=(const CExpression& other) {
  if (this != &other) {
    m_variables = other.m_variables;
    m_text = other.m_text;
    m_tree = other.m_tree ? other.m_tree->copy() : nullptr;
  }
  return *this;
}

CExpression::~CExpression() = default;

int CExpression::SetText(const CString& text) {
  m_text = text;
  return Parse();
}

// Returns -1 for success, otherwise the position where parsing stopped: 2 for "2+foo" with foo
// unknown, and 0 for an empty text. The old tree is dropped first, so a failure leaves nothing to
// evaluate.
int CExpression::Parse() {
  m_tree.reset();
  const std::u16string text(m_text.GetString());
  if (text.empty()) return 0;
  parser p(text, m_variables);
  node_ptr tree = p.expression();
  if (!tree || p.pos != text.size()) return int(p.pos);
  m_tree = std::move(tree);
  return -1;
}

int CExpression::Evaluate(double* value) const {
  // Without a tree, *value stays untouched; with one it is written even when an error is returned.
  if (!m_tree) return -1;
  int error = EXPR_OK;
  const double v = evaluate(m_tree.get(), m_variables, error);
  if (value) *value = v;
  return error;
}

void CExpression::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_text;
  } else {
    ar >> m_text;
    // Only the text is stored, so the tree is rebuilt here, and the variables it names must
    // already be in the map.
    Parse();
  }
}

CMathExpressionEvaluator::CMathExpressionEvaluator() : m_expression(&m_variables) {}

CMathExpressionEvaluator::~CMathExpressionEvaluator() {
  // The map holds plain pointers and the evaluator owns the objects, so each is deleted here.
  for (POSITION p = m_variables.GetStartPosition(); p;) {
    CString key;
    CObject* value = nullptr;
    m_variables.GetNextAssoc(p, key, value);
    delete value;
  }
}

int CMathExpressionEvaluator::Evaluate(const CString& text, CString& out, const char16_t* format) {
  double value = 0.0;
  // The order matters: the expression is evaluated only after a full parse, and formatted only if
  // no division by zero was reported.
  if (m_expression.SetText(text) != -1 || m_expression.Evaluate(&value) == EXPR_DIVISION_BY_ZERO ||
      !out.FormatNumber(format, value)) {
    out = u"ERR";
    return 0;
  }
  return 1;
}
