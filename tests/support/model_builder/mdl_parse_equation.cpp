// The equation parser: tokens, the equation part with its left side and
// root, and the token string of what was written.
#include "tests/support/model_builder/mdl_parser.h"

namespace model_builder {

// ---- tokens ----

const lex_token& equation_parser::peek(size_t ahead) const {
  size_t at = pos_ + ahead;
  return at < toks_.size() ? toks_[at] : toks_.back();
}

lex_token& equation_parser::take() {
  lex_token& token = toks_[pos_];
  if (token.kind != LX_END) ++pos_;
  return token;
}

bool equation_parser::at_op(const char* op, size_t ahead) const {
  const lex_token& token = peek(ahead);
  return token.kind == LX_OP && token.text == op;
}

bool equation_parser::at_keyword(const char* word) const {
  return peek().kind == LX_KEYWORD && peek().text == word;
}

lex_token& equation_parser::expect_op(const char* op, uint8_t token, const std::string& what) {
  if (!at_op(op)) fail(std::string("\"") + op + "\" expected " + (what.empty() ? "" : what + ", ") + "found " + describe(peek()));
  lex_token& got = take();
  mark(got, token);
  return got;
}

// An error at the end of the equation names the line of its last token.
void equation_parser::fail(const std::string& message) const {
  fail_at(peek().kind == LX_END && pos_ > 0 ? toks_[pos_ - 1] : peek(), message);
}

void equation_parser::fail_at(const lex_token& token, const std::string& message) const {
  throw parse_failure{token.line, message};
}

void equation_parser::mark(lex_token& token, uint8_t code, const std::string& name) {
  token.token = code;
  token.token_name = name;
}

std::string equation_parser::describe(const lex_token& token) const {
  switch (token.kind) {
    case LX_END:
      return "the end of the equation";
    case LX_KEYWORD:
      return "\":" + token.text + ":\"";
    case LX_BAD:
      return token.text.size() == 1 ? "\"" + token.text + "\"" : token.text;
    default:
      return "\"" + token.text + "\"";
  }
}

std::string plain_variable_name(const std::string& name) {
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') return name.substr(1, name.size() - 2);
  return name;
}

// ---- the equation part ----

void equation_parser::parse() {
  out_->equations.emplace_back();
  current_ = 0;
  lex_token& name_token = take();
  if (name_token.kind != LX_NAME) fail_at(name_token, "a variable name is expected, found " + describe(name_token));
  variable_ = name_token.text;
  out_->equations[0].variable = variable_;
  out_->equations[0].line = name_token.line;
  ptree& t = tree();  // equations live in a deque: hidden ones added later leave it in place

  if (at_op(":")) {
    parse_range_definition(static_cast<int32_t>(pos_ - 1));
  } else if (at_op("<->")) {
    mark(name_token, 149, variable_);
    mark(take(), 153);
    lex_token& other = take();
    if (other.kind != LX_NAME) fail_at(other, "a range name is expected after \"<->\"");
    mark(other, 149, other.text);
    int32_t root = t.add_symbol(153, variable_);
    t.at(root).sibling = t.add_symbol(149, other.text);
    t.root = root;
  } else {
    int32_t lhs = parse_left_side(name_token);
    if (at_op("(") && at_data_lookup_call(1)) {
      // A lookup whose points are read from a file.
      expect_op("(", 2, "before the lookup's call");
      int32_t call = parse_expression();
      expect_op(")", 3, "after the lookup's call");
      t.root = t.add_pair(26, lhs, call);
    } else if (at_op("(")) {
      // A lookup definition: the points follow the name.
      int32_t body = parse_lookup_body();
      t.root = t.add_pair(26, lhs, body);
    } else {
      if (at_keyword("EXCEPT")) {
        mark(take(), 68);
        int32_t lists = parse_except_lists();
        lhs = t.add_pair(68, lhs, lists);
        except_lists_ = lists;
      }
      static const struct {
        const char* keyword;
        uint8_t token;
        uint16_t flag;
      } INTERPOLATION[] = {{"INTERPOLATE", 55, 0},
                           {"RAW", 64, FLAG_RAW},
                           {"HOLD BACKWARD", 54, FLAG_HOLD_BACKWARD},
                           {"LOOK FORWARD", 53, FLAG_LOOK_FORWARD}};
      for (const auto& keyword : INTERPOLATION) {
        if (at_keyword(keyword.keyword)) {
          mark(take(), keyword.token);
          out_->flags |= keyword.flag;
          break;
        }
      }
      if (peek().kind == LX_END) {
        t.root = t.add_pair(5, lhs, -1);
      } else if (at_op("=") && at_data_lookup_call(1) && except_lists_ < 0) {
        // "name = GET ... LOOKUPS(...)" is the lookup its call form makes.
        mark(take(), 17);
        int32_t call = parse_expression();
        if (peek().kind != LX_END) fail("unexpected " + describe(peek()) + " after the lookup's call");
        t.root = t.add_pair(26, lhs, call);
      } else if (at_op("=") || at_op("==")) {
        lex_token& equals = take();
        bool double_equals = equals.text == "==";
        int32_t rhs = rest_is_number_list() ? parse_number_rows()
                      : at_tabbed_array()   ? parse_tabbed_array()
                                            : parse_expression();
        if (peek().kind != LX_END) fail("unexpected " + describe(peek()) + " after the right side");
        uint16_t root = double_equals ? 24 : root_for(rhs);
        mark(equals, double_equals ? 24 : (root == 8 || root == 87 ? 8 : root == 23 ? 23 : 17));
        // Keywords that are the root itself hand over their argument.
        pnode& top = tree().at(rhs);
        if (!double_equals && (root == 22 || root == 74 || root == 70 || root == 15 || root == 77) &&
            top.code == root)
          rhs = top.child;
        tree().root = tree().add_pair(root, lhs, rhs);
      } else if (at_op(":=")) {
        mark(take(), 12);
        int32_t rhs = peek().kind == LX_END ? -1 : parse_expression();
        if (peek().kind != LX_END) fail("unexpected " + describe(peek()) + " after the right side");
        // A data variable read from a file has a root of its own.
        bool sheet = rhs >= 0 && tree().at(rhs).code == 148;
        tree().root = tree().add_pair(sheet ? 6 : 12, lhs, rhs);
      } else if (at_keyword("IS")) {
        mark(take(), 27);
        lex_token& text = take();
        if (text.kind != LX_TEXT) fail_at(text, "a text in apostrophes is expected after \":IS:\"");
        mark(text, 170);
        tree().root = tree().add_pair(27, lhs, tree().add_text(text.text));
        if (peek().kind != LX_END) fail("unexpected " + describe(peek()) + " after the text");
      } else if (at_keyword("TEST INPUT")) {
        // name :TEST INPUT: variable = value: what a reality check sets.
        mark(take(), 28);
        in_check_ = true;
        int32_t setting = parse_expression();
        if (peek().kind != LX_END) fail("unexpected " + describe(peek()) + " after the test input");
        if (tree().at(setting).code == 38) tree().at(setting).code = 61;
        tree().root = tree().add_pair(28, lhs, setting);
      } else if (at_keyword("THE CONDITION")) {
        // name :THE CONDITION: condition :IMPLIES: consequence: a reality
        // check, stored with the model; the condition may be left out.
        mark(take(), 29);
        in_check_ = true;
        int32_t condition = at_keyword("IMPLIES") ? -1 : parse_expression();
        if (!at_keyword("IMPLIES")) fail("\":IMPLIES:\" expected after the condition, found " + describe(peek()));
        mark(take(), 51);
        int32_t consequence = parse_expression();
        if (peek().kind != LX_END) fail("unexpected " + describe(peek()) + " after the consequence");
        tree().root = tree().add_pair(29, lhs, tree().add_pair(51, condition, consequence));
      } else {
        fail("\"=\" expected after the left side, found " + describe(peek()));
      }
    }
  }
  lift_nested_forms();
  finish_tokens(&out_->equations[0]);
}

int32_t equation_parser::parse_left_side(lex_token& name_token) {
  mark(name_token, 149, variable_);
  if (!at_op("[")) return tree().add_symbol(149, variable_);
  int32_t subscripts = parse_subscripts(false);
  int32_t lhs = tree().add_symbol(150, variable_);
  tree().at(lhs).sibling = subscripts;
  lhs_subscripts_ = subscripts;
  return lhs;
}

// "[" name["!"] ("," name["!"])* "]": the chain of 149 (151 for a "!" range).
int32_t equation_parser::parse_subscripts(bool allow_bang) {
  expect_op("[", 178, "");
  std::vector<int32_t> items;
  for (;;) {
    lex_token& name = take();
    if (name.kind != LX_NAME) fail_at(name, "a subscript name is expected, found " + describe(name));
    mark(name, 149, name.text);
    uint16_t code = 149;
    if (at_op("!")) {
      if (!allow_bang) fail("a \"!\" range cannot stand on a left side");
      mark(take(), 172);
      code = 151;
    }
    items.push_back(tree().add_symbol(code, name.text));
    if (at_op(",")) {
      mark(take(), 177);
      continue;
    }
    break;
  }
  expect_op("]", 176, "after the subscripts");
  return make_chain(&tree(), items);
}

int32_t equation_parser::parse_except_lists() {
  std::vector<int32_t> lists;
  for (;;) {
    if (!at_op("[")) fail("a list of subscripts in brackets is expected after \":EXCEPT:\"");
    lists.push_back(parse_subscripts(false));
    if (at_op(",") && at_op("[", 1)) {
      mark(take(), 48);
      continue;
    }
    return make_left_list(&tree(), lists, 48);
  }
}

// The root that a right side gives its equation.
uint16_t equation_parser::root_for(int32_t rhs) const {
  const ptree& t = out_->equations[0].tree;
  const pnode& top = t.at(rhs);
  switch (top.code) {
    case 166:
    case 66:
    case 147:
      return 23;
    case 48:  // only number lists come to the right side as lists
      return 23;
    case 71:
    case 78:
    case 79:
    case 80:
    case 159:
      return 8;
    case 160:
      return 17;
    case 148:  // data read from a file, written with "=" instead of ":="
      return 6;
    case 83:
      return 87;
    case 22:
    case 74:
    case 70:
    case 15:
    case 77:
      return top.code;
    case 143: {
      const builtin_def* row = find_builtin(top.name);
      return row && row->root ? row->root : 17;
    }
    default:
      return 17;
  }
}

// The token string: the gaps before each token (blanks, breaks, comments),
// then the token as the parser marked it. Blanks at the start and the end
// are left out.
void equation_parser::finish_tokens(parsed_equation* equation) {
  std::vector<ptoken>& out = equation->tokens;
  for (size_t i = 0; i < toks_.size(); ++i) {
    const lex_token& token = toks_[i];
    // Blanks after the last comment at the end are left out.
    size_t last_comment = 0;
    for (size_t g = 0; g < token.before.size(); ++g)
      if (token.before[g].comment) last_comment = g + 1;
    for (size_t g = 0; g < token.before.size(); ++g) {
      const lex_gap& gap = token.before[g];
      if (gap.comment)
        token_text(&out, 169, gap.text);
      else if (i > 0 && (token.kind != LX_END || g < last_comment))
        token_space(&out, gap.text);
    }
    if (token.kind == LX_END) break;
    uint8_t code = token.token;
    if (code == TOKEN_OMIT) continue;
    if (code == 0) {
      // Whatever the parser did not mark keeps its default form.
      if (token.kind == LX_NAME) code = 149;
      if (token.kind == LX_NUMBER) code = 166;
      if (token.kind == LX_TEXT) code = 170;
    }
    switch (code) {
      case 0:
        token_text(&out, 187, token.kind == LX_KEYWORD ? ":" + token.text + ":" : token.text);
        break;
      case 166:
        token_number(&out, static_cast<float>(token.number));
        break;
      case 170:
      case 187:
        token_text(&out, code, code == 187 && !token.token_name.empty() ? token.token_name : token.text);
        break;
      default:
        if (!token.token_name.empty() || code == 149)
          token_name(&out, code, token.token_name.empty() ? token.text : token.token_name);
        else
          token_code(&out, code);
    }
  }
}

bool has_errors(const std::vector<build_error>& errors) {
  for (const build_error& e : errors)
    if (!e.warning) return true;
  return false;
}

bool parse_equation_part(const std::string& text, int line, equation_context* context,
                         parsed_equation_part* out, std::vector<build_error>* errors) {
  *out = parsed_equation_part{};
  std::vector<lex_token> tokens = lex_equation(text, line);
  for (const lex_token& token : tokens) {
    if (token.kind == LX_BAD) {
      // A name refused by its character says so whole.
      const bool said = token.text.rfind("the name ", 0) == 0;
      errors->push_back({token.line, said ? token.text
                                          : "unexpected " + (token.text.size() == 1 ? "\"" + token.text + "\"" : token.text)});
      return false;
    }
  }
  try {
    equation_parser(std::move(tokens), context, out).parse();
  } catch (const parse_failure& failure) {
    errors->push_back({failure.line, failure.message});
    *out = parsed_equation_part{};
    return false;
  }
  return true;
}

}  // namespace model_builder
