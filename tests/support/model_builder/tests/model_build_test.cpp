// Models built from texts: symbols, kinds, groups, comments, units, built-in
// symbols with their fields, stored trees and token strings.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/expr.h"
#include "engine/foundation/model_display.h"
#include "tests/support/model_builder/builtin_table.h"
#include "tests/support/model_builder/model_builder.h"

namespace model_builder {
namespace {

// Fixture that owns one model per test. build has to run before the readers, since they take the
// variable records, names and stores from the member handle. It is meant to be called once in a
// test: TearDown frees just the handle held last.
class built_model : public testing::Test {
 protected:
  // Returns void because ASSERT_NE needs that, so the results go out through the members. The
  // message falls back to an empty string, as a zero handle may come without an error entry.
  void build(const std::string& text) {
    std::vector<build_error> errors;
    model = build_model_from_text(text, "Test Model.mdl", &errors, &parsed);
    ASSERT_NE(model, 0u) << (errors.empty() ? "" : std::to_string(errors[0].line) + ": " + errors[0].message);
  }
  void TearDown() override {
    if (model) model_free(model);
  }
  // Index 0 means the name was not found. EXPECT_NE is used since the function returns a value,
  // and it prints the name that is missing.
  int32_t index(const std::string& name) {
    int32_t v = find_variable(model, name);
    EXPECT_NE(v, 0) << name;
    return v;
  }
  uint32_t word(const std::string& name, uint32_t w) { return var_record(model, index(name))[w]; }
  uint8_t kind(const std::string& name) { return var_kind_of(model, index(name)); }
  // The group word holds the index of another variable, so the group's name is read with var_name
  // like that of a variable.
  std::string group(const std::string& name) { return var_name(model, static_cast<int32_t>(word(name, VR_GROUP))); }
  std::string comment(const std::string& name) {
    // Item 0 stands for no comment and is turned into an empty string before the store is touched.
    uint32_t item = word(name, VR_COMMENT);
    return item ? hblock_at(model_word_of(model, MDB_COMMENTS), item) : "";
  }
  // The units entry as "num*num/den".
  std::string units(const std::string& name) {
    uint32_t item = word(name, VR_UNITS);
    if (!item) return "";
    // The item is a word offset into the units block. Word 1 of the entry packs two counts,
    // numerator names in the low 16 bits and denominator names in the high 16. Their variable
    // indexes follow from word 2, numerator first.
    const uint32_t* entry = hblock_words(model_word_of(model, MDB_UNITS)) + item;
    uint32_t above = entry[1] & 0xFFFF, below = entry[1] >> 16;
    std::string out;
    for (uint32_t i = 0; i < above + below; ++i) {
      // The slash goes before the first denominator name, even when it is the first name of all.
      // With counts 1 and 1 the result is "-Widget/-Day"; with 0 and 1, i equals above at once and
      // gives "/-Day". Later names on either side get "*".
      out += i == above ? "/" : i == 0 ? "" : "*";
      out += var_name(model, static_cast<int32_t>(entry[2 + i]));
    }
    return out;
  }
  std::string equation_text(const std::string& name, int n = 0) {
    uint32_t record = word(name, VR_EQUATION);
    // Follows the chain of equation records n steps and stops at a zero link, so an n past the end
    // gives an empty string and not a read of record 0.
    for (int i = 0; i < n && record; ++i) record = expr_next_record(expr_record(model, record));
    return record ? token_store_text(model, expr_token_string(expr_record(model, record))) : "";
  }

  model_db model = 0;
  parsed_model parsed;
};

TEST_F(built_model, variables_get_kinds_groups_comments_and_units) {
  build(
      "stock = INTEG(inflow, 5) ~ Widget ~ On hand. |\n"
      "inflow = rate * 2 ~ Widget/Day ~ |\n"
      "rate = 3 ~ 1/Day [0,?] ~ |\n"
      "table((0,0),(1,1)) ~ Dmnl ~ |\n"
      "d :HOLD BACKWARD: := ~ Widget ~ |\n"
      "once := rate ~~|\n"
      "same == 4 ~~|\n"
      "first = INITIAL(stock) ~~|\n"
      "msg :IS: 'hello' ~~|\n"
      "r : a, (b1-b2) ~~|\n"
      "sub : a, b1 ~~|\n"
      "x[r] = 1 ~~|\n"
      "x[sub] = rate ~~|\n"
      "***\n.Control\n***~ Run settings. |\n"
      "TIME STEP = 0.5 ~ Day ~ |\n");
  // Expected kind numbers by symbol. Elements written as a range count one by one, so (b1-b2) must
  // yield both b1 and b2. x has two equations, a plain number and one that reads rate, and is
  // expected as 17 like inflow, not as 23 like rate.
  const struct {
    const char* name;
    uint8_t kind;
  } kinds[] = {{"stock", 8},  {"inflow", 17}, {"rate", 23}, {"table", 26}, {"d", 5},    {"once", 5},
               {"same", 24},  {"first", 22},  {"msg", 27},  {"r", 132},    {"sub", 132}, {"a", 131},
               {"b1", 131},   {"b2", 131},    {"x", 17},    {".Control", 138}, {"TIME STEP", 23}};
  for (const auto& k : kinds) EXPECT_EQ(kind(k.name), k.kind) << k.name;

  // Variables ahead of any group header fall into a group made from the file name given to build:
  // "Test Model.mdl" becomes ".test model", in lower case, without the extension and with a
  // leading dot.
  EXPECT_EQ(group("stock"), ".test model");
  EXPECT_EQ(group("TIME STEP"), ".Control");
  EXPECT_EQ(comment("stock"), "On hand.");
  EXPECT_EQ(comment(".Control"), "Run settings.");
  EXPECT_EQ(comment("inflow"), "");
  // Unit names are symbols of their own, stored with a leading "-", which keeps the unit Widget
  // apart from a variable of that name. The 1 in "1/Day" leaves no numerator entry.
  EXPECT_EQ(units("inflow"), "-Widget/-Day");
  EXPECT_EQ(units("rate"), "/-Day");
  EXPECT_EQ(units("once"), "");
  EXPECT_EQ(kind("-Widget"), KIND_UNIT_NAME);
  // The mask takes in the bits 0x4000, 0x0800 and 0x0400. Comparing with 0x0800 checks that :HOLD
  // BACKWARD: sets its bit and leaves the other two clear.
  EXPECT_EQ(var_flags_of(model, index("d")) & 0x4C00, 0x0800);
  // The units as written are the variable's own token string.
  EXPECT_EQ(token_store_text(model, word("rate", VR_TOKENS)), "1/Day [0,?]");
  EXPECT_EQ(word("once", VR_TOKENS), 0u);
}

TEST_F(built_model, built_in_functions_become_symbols_with_their_fields) {
  // b, w and r are used here without a definition. build asserts just a nonzero handle, so the
  // test relies on such a text still giving a model.
  build("a = IF THEN ELSE(b > 1, LOOKUP INVERT(t, 0.5), 0) ~~|\n"
        "s = SMOOTH N(a, 2, a, 3) + SUM(v[r!]) ~~|\n"
        "v[r] = VECTOR SORT ORDER(w[r], 1) ~~|\n"
        "t((0,0),(1,1)) ~~|\n");
  // Expected raw contents of the function's record: w5 to w11 are the record words with those
  // numbers, fclass is the two bytes from offset 52, and b54 is the byte at offset 54.
  const struct {
    const char* name;
    uint8_t kind;
    uint32_t w5, w6, w7, w9, w10, w11;
    uint16_t fclass;
    uint8_t b54;
  } rows[] = {
      {"IF THEN ELSE", 143, 0, 3, 3, 23, 0, 0, 0, 0},
      {"LOOKUP INVERT", 143, 1, 2, 6, 153, 0, 0, 0, 0},
      {"SMOOTH N", 159, 0, 2, 15, 145, 0, 2, 0, 0},
      {"SUM", 144, 0, 1, 15, 102, 0, 0, 2, 0},
      {"VECTOR SORT ORDER", 143, 0, 2, 6, 155, 0, 1, 2, 1},
  };
  for (const auto& row : rows) {
    int32_t f = index(row.name);
    const uint32_t* w = var_record(model, f);
    // The last fields are smaller than a word, so the same record is also read as bytes. Offsets
    // 52 to 54 lie in word 13, and byte 52 is the low half of fclass.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(w);
    EXPECT_EQ(kind(row.name), row.kind) << row.name;
    EXPECT_EQ(w[5], row.w5) << row.name;
    EXPECT_EQ(w[6], row.w6) << row.name;
    EXPECT_EQ(w[7], row.w7) << row.name;
    EXPECT_EQ(w[9], row.w9) << row.name;
    EXPECT_EQ(w[10], row.w10) << row.name;
    EXPECT_EQ(w[11], row.w11) << row.name;
    EXPECT_EQ(bytes[52] | bytes[53] << 8, row.fclass) << row.name;
    EXPECT_EQ(bytes[54], row.b54) << row.name;
  }
  // Keyword forms and expansions leave no symbol; a whole-vector function is
  // the root of its equation.
  EXPECT_EQ(find_variable(model, "INTEG"), 0);
  // An ordinary equation's shape starts with a root such as "17(" around its left side; here the
  // function's own number 65 takes that place. Only the first three characters are compared, so
  // the rest of the tree is left open.
  EXPECT_EQ(variable_tree_shapes(model, "v").substr(0, 3), "65(");
  EXPECT_EQ(kind("v"), KIND_AUXILIARY);
  // SMOOTH N is expanded into hidden variables named after the variable and the function. Finding
  // this one as a level shows that the expansion took place.
  EXPECT_EQ(kind("#s SMOOTH N#"), KIND_LEVEL);
}

TEST_F(built_model, stored_trees_are_the_parsed_trees) {
  build("x[r] :EXCEPT: [a] = SMOOTH(y[r], 2) * WITH LOOKUP(Time, ([(0,0)-(1,1)],(0,0),(1,1))) ~~|\n"
        "r : a, b ~~|\n"
        "y[r] = 1, 2 ~~|\n"
        "z = IF THEN ELSE(x[a] > 1 :AND: y[b] < 2, -1, 'text') ~~|\n");
  // Counts the trees looked at, since the loops would pass without a single check if parsed came
  // back empty.
  size_t compared = 0;
  for (const parsed_entry& entry : parsed.entries) {
    for (const parsed_equation& equation : entry.part.equations) {
      std::string stored = variable_tree_shapes(model, equation.variable);
      // A variable's shapes may hold several trees in one string, so the parsed tree is searched
      // for inside it and not compared with the whole.
      EXPECT_NE(stored.find(tree_shape(equation.tree)), std::string::npos) << equation.variable;
      ++compared;
    }
  }
  EXPECT_EQ(compared, 6u);  // x with its hidden smoothing and lookup, r, y, z
}

// A token string shows the equation as it was written (numbers in "%g").
TEST_F(built_model, token_strings_show_the_equations_as_written) {
  // Spacing, tabs, line breaks and the trailing {comment} must come back exactly. Numbers have to
  // be written here as "%g" prints them: 1e+06 returns unchanged, while 1000000 would come back as
  // 1e+06.
  const char* equations[] = {
      "a = b + c * (d - 1)",
      "b  =\t-2.5",
      "c = IF THEN ELSE(a > 1 :AND: :NOT: d, 1e+06, :NA:)",
      "d = INTEG(a - b, 0) {a comment}",
      "e[r] :EXCEPT: [x] = SMOOTH(f[r], 2) + SUM(f[r!])",
      "f[r] = 1, 2;\n3, 4;",
      "t([(0,0)-(1,2)],(0,0),(1,2))",
      "r : x, (y1-y3) -> s",
      "s <-> r",
      "g :IS: 'it\\'s'",
      "h := t(a)",
      "\"quoted/name\" == 7",
      "k = TREND(a, 2, 0)",
  };
  std::string text;
  for (const char* equation : equations) text += std::string(equation) + " ~~|\n";
  build(text);
  // Runs parallel to equations, so a new equation needs its name at the same position. The quoted
  // name is looked up with its quotes.
  std::vector<std::string> names = {"a", "b", "c", "d", "e", "f", "t", "r", "s", "g", "h", "\"quoted/name\"", "k"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(equation_text(names[i]), equations[i]) << names[i];
  // The hidden variable made for TREND exists, as index checks, but nobody wrote its equation, so
  // its text is empty.
  EXPECT_EQ(equation_text("#k TREND#"), "");
}

// Quoted names: escaped quotes and backslashes, a quote in a comment, a name
// continued over a line, and names quoted by the engine's own quoting, each
// found again by the name as written and read by the equation using it.
TEST(quoted_names, read_by_one_rule_as_the_engine_quotes_them) {
  struct quoted_case {
    const char* what;
    std::string text;         // defines the name as `used` writes it and `twice`
    std::string used;         // the name as the equation using it writes it
  };
  // After C++ unescaping, the three characters \\" close the name in the "ends" case but stand
  // inside it in the "slash" case. Pairing off backslashes is therefore not enough to find the
  // closing quote. In the continued name, the backslash, line break and indent collapse to nothing
  // beyond the one space already there.
  std::vector<quoted_case> cases = {
      {"an escaped quote", "\"a \\\"quoted\\\" name\" = 3 ~~|\n", "\"a \\\"quoted\\\" name\""},
      {"an inch mark", "\"size 5\\\" pipe\" = 3 ~~|\n", "\"size 5\\\" pipe\""},
      {"a name ending in a backslash", "\"ends \\\\\" = 3 ~~|\n", "\"ends \\\\\""},
      {"a backslash before an escaped quote",
       "\"back \\\\\"slash\" = 3 ~ Dmnl ~ a comment with a \" |\n", "\"back \\\\\"slash\""},
      {"a name continued over a line", "\"a long, \\\n   name\" = 3 ~~|\n", "\"a long, name\""},
      {"a comment holding quotes", "plain = 3 ~~ say \"hi\" and \"bye |\n", "plain"},
      // Characters a plain name cannot hold are held in quotes.
      {"characters beyond the name tables", "\"人口\" = 3 ~~|\n", "\"人口\""},
      {"a symbol in a name", "\"schnee☃\" = 3 ~~|\n", "\"schnee☃\""},
  };
  // Names as the engine quotes them.
  for (const char* name : {"a \"quoted\" name", "back \\\"slash", "ends \\", "a/b \\ c", "x_y \"z\""}) {
    // The same quoted form is used to define the name and to refer to it, so the engine's quoting
    // and the builder's reading must agree.
    std::string quoted = scan_variable_name(name, 0, false);
    cases.push_back({name, quoted + " = 3 ~~|\n", quoted});
  }
  for (const quoted_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<build_error> errors;
    build_options options;
    // Compiling makes the test cover the use of the name in "twice" as well as its definition.
    options.compile = true;
    model_db model = build_model_from_text(c.text + "twice = 2 * " + c.used + " ~~|\n", "q.mdl", &errors, nullptr,
                                           options);
    ASSERT_NE(model, 0u) << (errors.empty() ? "" : std::to_string(errors[0].line) + ": " + errors[0].message);
    EXPECT_TRUE(errors.empty()) << errors[0].message;
    EXPECT_EQ(model_byte_of(model, MDB_BYTE_COMPILED), 1);
    const int32_t v = find_variable(model, c.used);
    EXPECT_NE(v, 0) << c.used;
    // EXPECT_NE does not stop the test, so the kind is read just for a name that was found.
    if (v) {
      EXPECT_EQ(var_kind_of(model, v), KIND_CONSTANT);
    }
    // Freed on each pass, as this test has no fixture to do it. The ASSERT_NE above leaves the
    // loop only with a zero handle, when there is nothing to free.
    model_free(model);
  }
}

}  // namespace
}  // namespace model_builder
