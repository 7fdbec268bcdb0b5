// The equation parser: the forms that are not expressions (range
// definitions, lookup bodies, constant lists).
#include "tests/support/model_builder/mdl_parser.h"

namespace model_builder {

// ---- subscript ranges ----

namespace {

// Splits "a12" into "a" and 12; false without trailing digits.
bool split_number(const std::string& name, std::string* stem, int* number) {
  size_t end = name.size();
  while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
  // A name without trailing digits leaves end at the full size and is refused. More than nine
  // digits are refused too, so stoi stays within a 32-bit int. For "a12" end stops at 1, giving
  // the stem "a" and the number 12.
  if (end == name.size() || name.size() - end > 9) return false;
  *stem = name.substr(0, end);
  *number = std::stoi(name.substr(end));
  return true;
}

}  // namespace

// name_position is the index in toks_ of the range name, which must already be passed: the current
// token has to be the separator after the name, because it is taken and marked 63 without a check.
// variable_ must be set by then, since it labels both the name token and the root.
void equation_parser::parse_range_definition(int32_t name_position) {
  lex_token& name_token = toks_[static_cast<size_t>(name_position)];
  mark(name_token, 149, variable_);
  mark(take(), 63);
  ptree& t = tree();
  int32_t root = t.add_symbol(132, variable_);
  t.root = root;
  std::vector<int32_t> items;
  for (;;) {
    items.push_back(parse_range_element());
    if (at_op(",")) {
      mark(take(), 177);
      continue;
    }
    break;
  }
  if (at_op("->")) {
    mark(take(), 50);
    std::vector<int32_t> maps;
    for (;;) {
      maps.push_back(parse_mapping());
      if (at_op(",")) {
        mark(take(), 177);
        continue;
      }
      break;
    }
    // The arrow node keeps the maps in its own sibling, so it has to be the last item: an element
    // after it would need that same link.
    int32_t arrow = tree().add(50);
    tree().at(arrow).sibling = make_chain(&tree(), maps);
    items.push_back(arrow);
  }
  if (peek().kind != LX_END) fail("unexpected " + describe(peek()) + " in the range definition");
  tree().at(root).sibling = make_chain(&tree(), items);
}

// Looks ahead tokens past the current one without taking anything. The bounds test comes first, so
// a position past the last token answers false. A name in quotes is never taken for a built-in.
bool equation_parser::at_data_lookup_call(int ahead) const {
  if (pos_ + static_cast<size_t>(ahead) >= toks_.size()) return false;
  const lex_token& name = toks_[pos_ + static_cast<size_t>(ahead)];
  if (name.kind != LX_NAME || name.in_quotes) return false;
  const builtin_def* row = find_builtin(name.text);
  return row && row->form == BF_DATA && row->node == 161;
}

int32_t equation_parser::parse_range_element() {
  if (peek().kind == LX_NAME && !peek().in_quotes) {
    // Element names read from a file.
    const builtin_def* row = find_builtin(peek().text);
    // Other built-in names fall through and are read as plain element names. On this path nothing
    // is added to out_->elements here, as the text does not hold the names.
    if (row && row->form == BF_DATA && row->node == 163) return parse_builtin(take(), *row);
  }
  if (at_op("(")) {
    // A numbered range: (a1-a5) names a1, a2, ... a5.
    mark(take(), 2);
    lex_token& first = take();
    if (first.kind != LX_NAME) fail_at(first, "the first name of a numbered range is expected");
    mark(first, 149, first.text);
    expect_op("-", 36, "between the names of a numbered range");
    lex_token& last = take();
    if (last.kind != LX_NAME) fail_at(last, "the last name of a numbered range is expected");
    mark(last, 149, last.text);
    expect_op(")", 3, "after a numbered range");
    std::string stem_a, stem_b;
    int from = 0, to = 0;
    // Stems are compared in normalized form, and from must be below to, so (a3-a3) and (a5-a1) are
    // both refused.
    if (!split_number(first.text, &stem_a, &from) || !split_number(last.text, &stem_b, &to) ||
        normalized_name(stem_a) != normalized_name(stem_b) || from >= to)
      fail_at(first, "a numbered range needs two names that differ only in a rising last number, such as (a1-a5)");
    // The names in between go to out_->elements, spelled with the stem of the first name: (a1-a3)
    // adds a1, a2 and a3. The tree itself gets just the two end names.
    for (int k = from; k <= to; ++k) out_->elements.push_back(stem_a + std::to_string(k));
    int32_t a = tree().add_symbol(149, first.text);
    tree().at(a).sibling = tree().add_symbol(149, last.text);
    // The 75 node holds the pair as its child, which leaves its own sibling free to link to the
    // next element of the definition.
    return tree().add_pair(75, a, -1);
  }
  lex_token& name = take();
  if (name.kind != LX_NAME) fail_at(name, "an element name is expected, found " + describe(name));
  mark(name, 149, name.text);
  out_->elements.push_back(name.text);
  return tree().add_symbol(149, name.text);
}

// Reads one map after "->", either a bare range name or the explicit form. Neither adds to
// out_->elements, since these names belong to a mapping and not to the range being defined.
int32_t equation_parser::parse_mapping() {
  if (at_op("(")) {
    // An explicit map: (range: element, element, ...).
    mark(take(), 2);
    lex_token& target = take();
    if (target.kind != LX_NAME) fail_at(target, "the range of a mapping is expected");
    mark(target, 149, target.text);
    expect_op(":", 63, "after the range of a mapping");
    std::vector<int32_t> names;
    for (;;) {
      lex_token& name = take();
      if (name.kind != LX_NAME) fail_at(name, "an element name is expected in the mapping");
      mark(name, 149, name.text);
      names.push_back(tree().add_symbol(149, name.text));
      if (at_op(",")) {
        mark(take(), 177);
        continue;
      }
      break;
    }
    expect_op(")", 3, "after the mapping");
    int32_t head = tree().add_symbol(149, target.text);
    tree().at(head).sibling = make_chain(&tree(), names);
    return tree().add_pair(76, head, -1);
  }
  lex_token& name = take();
  if (name.kind != LX_NAME) fail_at(name, "a range name is expected after \"->\"");
  mark(name, 149, name.text);
  return tree().add_symbol(149, name.text);
}

// ---- numbers, lists and lookups ----

float equation_parser::parse_signed_number() {
  bool negative = false;
  lex_token* sign = nullptr;
  if (at_op("-") || at_op("+")) {
    sign = &take();
    negative = sign->text == "-";
  }
  lex_token& number = take();
  if (number.kind == LX_KEYWORD && number.text == "NA") {
    if (sign) fail_at(*sign, "\":NA:\" takes no sign");
    mark(number, 187, ":NA:");
    return na_value();
  }
  if (number.kind != LX_NUMBER) fail_at(number, "a number is expected, found " + describe(number));
  // The value has to be worked out before the token is changed below: the other way round, "-5"
  // would be negated twice and come out as 5.
  float value = static_cast<float>(negative ? -number.number : number.number);
  // The sign moves into the number token, so the sign token is marked as omitted. For "-5" the
  // number token ends up holding -5; for "+5" it keeps 5.
  if (sign) mark(*sign, TOKEN_OMIT);
  mark(number, 166);
  number.number = negative ? -number.number : number.number;
  return value;
}

// True when what follows is nothing but numbers (each with an optional sign,
// or ":NA:") separated by "," and ";".
bool equation_parser::rest_is_number_list() const {
  // Scans with its own index and leaves pos_ alone, so the caller can still choose how to parse.
  // It relies on toks_ ending in an LX_END token, which stops the scan at every step.
  size_t i = pos_;
  auto is_op = [&](size_t k, const char* op) { return toks_[k].kind == LX_OP && toks_[k].text == op; };
  for (;;) {
    if (is_op(i, "-") || is_op(i, "+")) ++i;
    const lex_token& number = toks_[i];
    if (!(number.kind == LX_NUMBER || (number.kind == LX_KEYWORD && number.text == "NA"))) return false;
    ++i;
    if (toks_[i].kind == LX_END) return true;
    if (!is_op(i, ",") && !is_op(i, ";")) return false;
    ++i;
    // A closing ";" is accepted but a closing "," is not: "1,2;" is a number list, "1,2," is not.
    if (toks_[i].kind == LX_END) return is_op(i - 1, ";");
  }
}

// Numbers separated by ","; rows ended by ";". One row is a list (a lone
// number stands for itself); several rows are each wrapped in a 66 node,
// chained through their siblings.
int32_t equation_parser::parse_number_rows() {
  // At least one token must remain before the end, because the return without semicolons reads
  // rows[0].
  std::vector<int32_t> rows;
  bool semicolons = false;
  while (peek().kind != LX_END) {
    std::vector<int32_t> numbers;
    for (;;) {
      numbers.push_back(tree().add_number(parse_signed_number()));
      if (at_op(",")) {
        mark(take(), 48);
        continue;
      }
      break;
    }
    rows.push_back(make_left_list(&tree(), numbers, 48));
    if (at_op(";")) {
      mark(take(), 66);
      semicolons = true;
      // After a final ";" the outer loop sees the end and stops, so no empty row is begun.
      continue;
    }
    if (peek().kind != LX_END) fail("\",\" or \";\" expected between numbers, found " + describe(peek()));
  }
  // The test is on semicolons, not on the number of rows: "1,2" returns the bare list, while
  // "1,2;" returns its single row inside a 66 node.
  if (!semicolons) return rows[0];
  std::vector<int32_t> wrapped;
  for (int32_t row : rows) wrapped.push_back(tree().add_pair(66, row, -1));
  return make_chain(&tree(), wrapped);
}

// "(" ["[" (x,y)-(x,y) [,(x,y)...] "]" ","] (x,y) [, (x,y)...] ")". The
// axis box becomes a 48 node whose child is the chain of its numbers; the
// points follow it (or stand alone) as a chain of numbers, x before y.
int32_t equation_parser::parse_lookup_body() {
  expect_op("(", 2, "before the points");
  auto pair = [&](std::vector<int32_t>* chain) {
    expect_op("(", 2, "before a point");
    chain->push_back(tree().add_number(parse_signed_number()));
    expect_op(",", 48, "between the coordinates of a point");
    chain->push_back(tree().add_number(parse_signed_number()));
    expect_op(")", 3, "after a point");
  };
  int32_t box = -1;
  if (at_op("[")) {
    mark(take(), 178);
    std::vector<int32_t> numbers;
    pair(&numbers);
    expect_op("-", 36, "between the corners of the axis box");
    pair(&numbers);
    // Further points inside the box go into the same chain as the two corners, so
    // [(0,0)-(10,5),(1,2)] gives 0, 0, 10, 5, 1, 2.
    while (at_op(",")) {
      mark(take(), 48);
      pair(&numbers);
    }
    expect_op("]", 176, "after the axis box");
    box = tree().add_pair(48, make_chain(&tree(), numbers), -1);
    if (at_op(",")) mark(take(), 48);
  }
  std::vector<int32_t> points;
  while (at_op("(")) {
    pair(&points);
    if (!at_op(",")) break;
    mark(take(), 48);
  }
  expect_op(")", 3, "after the points");
  int32_t chain = make_chain(&tree(), points);
  // Without a box the result is the first node of the points chain; with one it is the 48 node,
  // and its sibling leads to the points.
  if (box < 0) return chain;
  tree().at(box).sibling = chain;
  return box;
}

// The "(" must follow directly, so a plain reference to a variable of this name is not mistaken
// for the array form.
bool equation_parser::at_tabbed_array() const {
  return peek().kind == LX_NAME && !peek().in_quotes && normalized_name(peek().text) == "TABBED ARRAY" &&
         at_op("(", 1);
}

// TABBED ARRAY(numbers): the numbers separated by blanks or tabs, the rows by
// line breaks, as spreadsheets paste them; the same list or table as numbers
// separated by "," and ";".
int32_t equation_parser::parse_tabbed_array() {
  mark(take(), 31);
  expect_op("(", 2, "after TABBED ARRAY");
  // Starting with one empty row keeps rows.back() valid for the first number.
  std::vector<std::vector<int32_t>> rows(1);
  while (!at_op(")")) {
    if (peek().kind == LX_END) fail("\")\" expected after the numbers of TABBED ARRAY");
    bool new_line = false;
    // The blanks before a token decide where rows break; a line break inside a comment does not
    // count. For a signed number these are the blanks before its sign.
    for (const lex_gap& gap : peek().before)
      new_line = new_line || (!gap.comment && gap.text.find('\n') != std::string::npos);
    // A row is closed when it already holds numbers, so a line break right after "(" or a run of
    // blank lines adds no empty row.
    if (new_line && !rows.back().empty()) rows.emplace_back();
    rows.back().push_back(tree().add_number(parse_signed_number()));
  }
  expect_op(")", 3, "after the numbers of TABBED ARRAY");
  // The last row can be empty just when no number was read at all; dropping it lets the next test
  // catch that case.
  if (rows.back().empty()) rows.pop_back();
  if (rows.empty()) fail("TABBED ARRAY holds no numbers");
  if (rows.size() == 1) return make_left_list(&tree(), rows[0], 48);
  std::vector<int32_t> wrapped;
  for (const std::vector<int32_t>& row : rows) wrapped.push_back(tree().add_pair(66, make_left_list(&tree(), row, 48), -1));
  return make_chain(&tree(), wrapped);
}

}  // namespace model_builder
