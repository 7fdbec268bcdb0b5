// The equation parser: expressions, references and calls. Precedence from
// the loosest: :OR:, :AND:, :NOT:, comparisons (= <> < <= > >=), + and -,
// * and /, the sign of an operand, ^. Binary operators group to the left
// except ^, which groups to the right and takes a signed exponent: -2^2 is
// -(2^2), 4^3^2 is 4^(3^2), 2^-2^-3 is 2^(-(2^(-3))). A sign in front of a
// number becomes part of the number unless the number is the base of a ^.
#include <algorithm>
#include <string>

#include "tests/support/model_builder/mdl_parser.h"

namespace model_builder {

// Each level of nesting (parentheses, arguments, signs) is a few frames of
// this parser: a text nested past this many levels is refused, naming its
// line, rather than running out of stack (10,000 nested MINs crashed).
constexpr int MAX_NESTING = 500;

int32_t equation_parser::parse_expression() {
  nesting_guard guard(*this);
  return parse_or();
}

equation_parser::nesting_guard::nesting_guard(equation_parser& parser) : parser_(parser) {
  if (++parser_.nesting_ > MAX_NESTING)
    parser_.fail("the expression is nested more than " + std::to_string(MAX_NESTING) + " levels deep");
}
equation_parser::nesting_guard::~nesting_guard() { --parser_.nesting_; }

int32_t equation_parser::parse_or() {
  int32_t left = parse_and();
  while (at_keyword("OR")) {
    mark(take(), 42);
    int32_t right = parse_and();
    left = tree().add_pair(42, left, right);
  }
  return left;
}

int32_t equation_parser::parse_and() {
  int32_t left = parse_not();
  while (at_keyword("AND")) {
    mark(take(), 41);
    int32_t right = parse_not();
    left = tree().add_pair(41, left, right);
  }
  return left;
}

int32_t equation_parser::parse_not() {
  if (!at_keyword("NOT")) return parse_comparison();
  mark(take(), 1);
  int32_t operand = parse_not();
  return tree().add_pair(1, operand, -1);
}

int32_t equation_parser::parse_comparison() {
  static const struct {
    const char* op;
    uint16_t code;
  } COMPARISONS[] = {{"=", 38}, {"<>", 43}, {"<", 44}, {"<=", 45}, {">", 46}, {">=", 47}};
  int32_t left = parse_additive();
  for (;;) {
    uint16_t code = 0;
    for (const auto& comparison : COMPARISONS)
      if (at_op(comparison.op)) code = comparison.code;
    if (code == 0) return left;
    mark(take(), static_cast<uint8_t>(code));
    int32_t right = parse_additive();
    left = tree().add_pair(code, left, right);
  }
}

int32_t equation_parser::parse_additive() {
  int32_t left = parse_term();
  while (at_op("+") || at_op("-")) {
    uint16_t code = at_op("+") ? 35 : 36;
    mark(take(), static_cast<uint8_t>(code));
    int32_t right = parse_term();
    left = tree().add_pair(code, left, right);
  }
  return left;
}

int32_t equation_parser::parse_term() {
  int32_t left = parse_unary();
  while (at_op("*") || at_op("/")) {
    uint16_t code = at_op("*") ? 37 : 39;
    mark(take(), static_cast<uint8_t>(code));
    int32_t right = parse_unary();
    left = tree().add_pair(code, left, right);
  }
  return left;
}

int32_t equation_parser::parse_unary() {
  nesting_guard guard(*this);
  if (at_op("-") || at_op("+")) {
    if (peek(1).kind == LX_NUMBER && !at_op("^", 2)) return tree().add_number(parse_signed_number());
    lex_token& sign = take();
    if (sign.text == "+") {
      mark(sign, 35);
      return parse_unary();
    }
    mark(sign, 4);
    int32_t operand = parse_unary();
    return tree().add_pair(4, operand, -1);
  }
  return parse_power();
}

// The exponent is parsed as a signed operand, which itself may be a power:
// that makes ^ group to the right.
int32_t equation_parser::parse_power() {
  int32_t base = parse_primary();
  if (!at_op("^")) return base;
  mark(take(), 40);
  int32_t exponent = parse_unary();
  return tree().add_pair(40, base, exponent);
}

int32_t equation_parser::parse_primary() {
  lex_token& token = peek().kind == LX_END ? toks_[pos_] : toks_[pos_];
  switch (token.kind) {
    case LX_NUMBER:
      take();
      mark(token, 166);
      return tree().add_number(static_cast<float>(token.number));
    case LX_TEXT:
      take();
      mark(token, 170);
      return tree().add_text(token.text);
    case LX_KEYWORD:
      if (token.text == "NA") {
        take();
        mark(token, 187, ":NA:");
        return tree().add_number(na_value());
      }
      break;
    case LX_NAME:
      return parse_name_primary();
    case LX_OP:
      if (token.text == "(") {
        take();
        mark(token, 2);
        int32_t inner = parse_expression();
        expect_op(")", 3, "to close the parenthesis");
        return tree().add_pair(2, inner, -1);
      }
      break;
    default:
      break;
  }
  fail("an operand is expected, found " + describe(token));
}

// A name: a call of a built-in or a macro, a lookup called with an input,
// or a reference, plain or subscripted.
int32_t equation_parser::parse_name_primary() {
  lex_token& name_token = take();
  const std::string name = name_token.text;
  if (!name_token.in_quotes) {
    if (const builtin_def* row = find_builtin(name)) {
      if (!at_op("(")) fail("\"" + std::string(row->name) + "\" needs its arguments in parentheses");
      return parse_builtin(name_token, *row);
    }
    if (context_->macros.count(normalized_name(name)) && at_op("(")) return parse_macro_call(name_token);
  }
  mark(name_token, 149, name);
  int32_t reference;
  if (at_op("[")) {
    int32_t subscripts = parse_subscripts(true);
    reference = tree().add_symbol(150, name);
    tree().at(reference).sibling = subscripts;
  } else {
    reference = tree().add_symbol(149, name);
  }
  if (!at_op("(")) return reference;
  if (in_check_) {
    // A reality check may call functions this builder does not know. One
    // argument may be a lookup of the model; whether it is one is known once
    // the whole text is read. Any other count is a function.
    lex_token& open = take();
    mark(open, 2);
    std::vector<int32_t> args;
    if (!at_op(")")) {
      for (;;) {
        args.push_back(parse_expression());
        if (!at_op(",")) break;
        mark(take(), 48);
      }
    }
    expect_op(")", 3, "after the arguments of " + name);
    if (args.size() == 1) {
      out_->check_calls.push_back(name);
      return tree().add_pair(72, reference, args[0]);
    }
    out_->unknown_functions.push_back(name);
    return tree().add_pair(72, reference, args.empty() ? tree().add_number(0) : args[0]);
  }
  // Any other name called with an argument is a lookup.
  mark(take(), 2);
  int32_t input = parse_expression();
  expect_op(")", 3, "after the input of the lookup");
  return tree().add_pair(72, reference, input);
}

std::vector<int32_t> equation_parser::parse_arguments(const std::string& function, size_t min_args,
                                                      size_t max_args) {
  const lex_token& open = peek();
  expect_op("(", 2, "");
  std::vector<int32_t> args;
  if (!at_op(")")) {
    for (;;) {
      args.push_back(parse_expression());
      if (at_op(",")) {
        mark(take(), 48);
        continue;
      }
      break;
    }
  }
  expect_op(")", 3, "after the arguments of " + function);
  if (args.size() < min_args || args.size() > max_args) {
    std::string count = min_args == max_args ? std::to_string(min_args)
                                             : std::to_string(min_args) + " to " + std::to_string(max_args);
    fail_at(open, function + " takes " + count + (max_args == 1 ? " argument" : " arguments") + ", not " +
                      std::to_string(args.size()));
  }
  return args;
}

int32_t equation_parser::parse_builtin(lex_token& name_token, const builtin_def& row) {
  const std::string name = row.name;
  switch (row.form) {
    case BF_CALL:
    case BF_VECTOR: {
      mark(name_token, static_cast<uint8_t>(row.node), name);
      std::vector<int32_t> args = parse_arguments(name, row.min_args, row.max_args);
      int32_t call = tree().add_symbol(row.node, name);
      int32_t list = make_left_list(&tree(), args, 48);
      tree().at(call).sibling = list;
      return call;
    }
    case BF_DATA: {
      mark(name_token, static_cast<uint8_t>(row.node), name);
      std::vector<int32_t> args = parse_arguments(name, row.min_args, row.max_args);
      std::reverse(args.begin(), args.end());
      int32_t call = tree().add_symbol(row.node, name);
      tree().at(call).sibling = make_chain(&tree(), args);
      return call;
    }
    case BF_CASCADE: {
      // The token shows the name through the plain call token; 159 itself
      // carries an operand that shows nothing.
      mark(name_token, 143, name);
      std::vector<int32_t> args = parse_arguments(name, row.min_args, row.max_args);
      int32_t input = args[0];
      int32_t delay = args[1];
      int32_t init = row.init_given ? args[2] : tree().copy(input);
      int32_t order = row.order ? tree().add_number(row.order) : args[3];
      int32_t dynamic = tree().add_pair(48, input, delay);
      int32_t initial = tree().add_pair(48, init, order);
      int32_t call = tree().add_symbol(159, name);
      tree().at(call).sibling = tree().add_pair(82, dynamic, initial);
      return call;
    }
    case BF_STATEFUL: {
      // Dynamic list first, then the initial list, each nested to the left.
      mark(name_token, 143, name);
      std::vector<int32_t> args = parse_arguments(name, row.min_args, row.max_args);
      std::vector<int32_t> dynamic(args.begin(), args.begin() + row.arg_count);
      std::vector<int32_t> initial(args.begin() + row.arg_count, args.end());
      int32_t call = tree().add_symbol(row.node, name);
      tree().at(call).sibling =
          tree().add_pair(82, make_left_list(&tree(), dynamic, 48), make_left_list(&tree(), initial, 48));
      return call;
    }
    case BF_KEYWORD:
    case BF_ROOT:
      mark(name_token, static_cast<uint8_t>(row.node));
      return parse_keyword_form(row);
    case BF_EXPAND: {
      mark(name_token, 187, name);
      std::vector<int32_t> args = parse_arguments(name, row.min_args, row.max_args);
      if (row.expansion == BX_MATERIAL_CHAIN || row.expansion == BX_INFORMATION_CHAIN) return expand_chain(row, args);
      return expand_trend(row, args);
    }
  }
  fail("unknown built-in form");
}

int32_t equation_parser::parse_keyword_form(const builtin_def& row) {
  const std::string name = row.name;
  if (row.node == 158) {
    // ELMCOUNT names a range.
    expect_op("(", 2, "after ELMCOUNT");
    lex_token& range = take();
    if (range.kind != LX_NAME) fail_at(range, "ELMCOUNT takes the name of a subscript range");
    mark(range, 149, range.text);
    expect_op(")", 3, "after the range of ELMCOUNT");
    return tree().add_symbol(158, range.text);
  }
  if (row.node == 90) {
    // WITH LOOKUP(input, (points)): the points go to a hidden lookup.
    expect_op("(", 2, "after WITH LOOKUP");
    int32_t input = parse_expression();
    expect_op(",", 48, "between the input and the points of WITH LOOKUP");
    int32_t body = parse_lookup_body();
    expect_op(")", 3, "after the points of WITH LOOKUP");
    int32_t table = hidden_lookup(body);
    return tree().add_pair(90, input, table);
  }
  std::vector<int32_t> args = parse_arguments(name, row.min_args, row.max_args);
  ptree& t = tree();
  switch (row.node) {
    case 71:  // INTEG(rate, initial)
    case 73:  // ACTIVE INITIAL(expression, initial)
    case 85:  // SIMULTANEOUS(expression, guess)
      return t.add_pair(row.node, args[0], args[1]);
    case 80: {  // DELAY FIXED(input, delay, initial)
      int32_t queued = t.add_pair(81, args[0], -1);
      return t.add_pair(80, queued, t.add_pair(48, args[1], args[2]));
    }
    case 78: {  // DELAY MATERIAL(input, delay, initial, fourth)
      int32_t queued = t.add_pair(81, args[0], args[1]);
      return t.add_pair(78, queued, t.add_pair(48, args[2], args[3]));
    }
    case 79: {  // DELAY INFORMATION(input, delay, initial)
      int32_t queued = t.add_pair(81, args[0], args[1]);
      return t.add_pair(79, queued, t.add_pair(48, args[2], -1));
    }
    case 83: {  // SAMPLE IF TRUE(condition, input, initial)
      int32_t sampled = t.add_pair(48, args[0], args[1]);
      return t.add_pair(83, sampled, args[2]);
    }
    case 22:
    case 74:
    case 70:  // INITIAL, REINITIAL, GAME: the root itself; its argument at the child until then
      return t.add_pair(row.node, args[0], -1);
    case 15:  // TIME BASE(start, increment)
      return t.add_pair(15, t.add_pair(48, args[0], args[1]), -1);
    case 77: {  // A FUNCTION OF(names and numbers)
      for (int32_t arg : args) {
        uint16_t code = t.at(arg).code;
        if (code != 149 && code != 166) fail("A FUNCTION OF takes names and numbers only");
      }
      return t.add_pair(77, make_chain(&t, args), -1);
    }
    default:
      fail("unknown keyword form " + name);
  }
}

// A macro called as M(inputs) or M(inputs : outputs): node 155 naming the
// macro; with outputs its sibling is a 63 node holding both lists.
int32_t equation_parser::parse_macro_call(lex_token& name_token) {
  mark(name_token, 149, name_token.text);
  expect_op("(", 2, "");
  std::vector<int32_t> inputs, outputs;
  bool split = false;
  if (!at_op(")")) {
    for (;;) {
      (split ? outputs : inputs).push_back(parse_expression());
      if (at_op(",")) {
        mark(take(), 48);
        continue;
      }
      if (at_op(":") && !split) {
        mark(take(), 63);
        split = true;
        continue;
      }
      break;
    }
  }
  expect_op(")", 3, "after the arguments of the macro");
  int32_t call = tree().add_symbol(155, name_token.text);
  int32_t in = make_left_list(&tree(), inputs, 48);
  tree().at(call).sibling = split ? tree().add_pair(63, in, make_left_list(&tree(), outputs, 48)) : in;
  return call;
}

}  // namespace model_builder
