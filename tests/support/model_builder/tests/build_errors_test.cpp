// Malformed model texts: every error names the line it concerns, all errors
// of a text are found, and the command line reports them and fails.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <cstdlib>
#include <filesystem>

#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/workbook_writer.h"

namespace model_builder {
namespace {

struct error_case {
  const char* text;
  int line;
  const char* message;  // a part of the message
};

void PrintTo(const error_case& c, std::ostream* os) { *os << c.text; }

class build_errors : public testing::TestWithParam<error_case> {};

TEST_P(build_errors, name_their_line) {
  std::vector<build_error> errors;
  model_db model = build_model_from_text(GetParam().text, "m.mdl", &errors);
  EXPECT_EQ(model, 0u);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].line, GetParam().line) << errors[0].message;
  EXPECT_NE(errors[0].message.find(GetParam().message), std::string::npos) << errors[0].message;
}

const error_case ERROR_CASES[] = {
    {"a = 1 ~~|\nb = (2 + 3\n ~~|", 2, "\")\" expected"},
    {"a = 1 ~~|\n\nc = MAX(1) ~~|", 3, "MAX takes 2 arguments, not 1"},
    {"a = 1 ~~|\nb = a +\n\n ~~|", 2, "an operand is expected"},
    {"x = 1\n ~ Person/\n ~|", 2, "a unit name is missing"},
    {"x = 1 ~~|\ny = 2 ~ ~", 2, "not closed by \"|\""},
    {"x = 1 @ 2 ~~|", 1, "unexpected \"@\""},
    {"= 3 ~~|", 1, "a variable name is expected"},
    {"x = STEP ~~|", 1, "\"STEP\" needs its arguments in parentheses"},
    {"x = INTEG(a) ~~|", 1, "INTEG takes 2 arguments"},
    {"x = DELAY FIXED(a, 1, 2, 3) ~~|", 1, "DELAY FIXED takes 3 arguments"},
    {"x = 2 * TIME BASE(0, 1) ~~|", 1, "TIME BASE must be the whole right side"},
    {"x[r] = 1 + VECTOR RANK(v[r], 1) ~~|", 1, "VECTOR RANK must be the whole right side"},
    {"r : (a1-b3) ~~|", 1, "numbered range"},
    {"r : (a5-a3) ~~|", 1, "numbered range"},
    {"x[r!] = 1 ~~|", 1, "cannot stand on a left side"},
    {"x = A FUNCTION OF(a + 1) ~~|", 1, "names and numbers only"},
    {"x :IS: 3 ~~|", 1, "a text in apostrophes"},
    {"x = 1 2 ~~|", 1, "unexpected \"2\""},
    {"t( (0,0), (1 1) ) ~~|", 1, "\",\" expected between the coordinates"},
    {"x = \"abc ~~|", 1, "not closed"},
    {"\n:MACRO: M(a)\nx = a ~~|", 2, "has no \":END OF MACRO:\""},
    {"x = 1 ~~|\n:END OF MACRO:\n", 2, "without a macro"},
    {"****\n\n****~ nameless |", 1, "a group needs a name"},
    // A plain name holds only what the engine's name tables hold: the
    // character the engine could not read in a reference is named.
    {"a = 1 ~~|\n人口 = 5 ~~|", 2, "the name \"人口\" holds \"人\" (U+4EBA), which a name holds only in double quotes"},
    {"schnee☃ = 7 ~~|", 1, "the name \"schnee☃\" holds \"☃\" (U+2603)"},
    {"a = 1 ~~|\nb = a + x€y ~~|", 2, "the name \"x€y\" holds \"€\" (U+20AC)"},
};

INSTANTIATE_TEST_SUITE_P(all, build_errors, testing::ValuesIn(ERROR_CASES));

// An expression nested past what a model needs (10,000 MINs crashed the
// builder's parser) is refused naming its line; one nested 200 deep builds.
TEST(build_errors_all, too_deep_nesting_names_its_line) {
  auto nested = [](int depth) {
    std::string text = "a = 1 ~~|\nx = ";
    for (int i = 0; i < depth; ++i) text += "MIN(a, ";
    text += "a";
    for (int i = 0; i < depth; ++i) text += ")";
    return text + " ~~|\nFINAL TIME = 1 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";
  };
  std::vector<build_error> errors;
  EXPECT_EQ(build_model_from_text(nested(10000), "m.mdl", &errors), 0u);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0].line, 2);
  EXPECT_NE(errors[0].message.find("nested more than"), std::string::npos) << errors[0].message;
  errors.clear();
  model_db model = build_model_from_text(nested(200), "m.mdl", &errors);
  EXPECT_NE(model, 0u) << (errors.empty() ? "" : errors[0].message);
  if (model) model_free(model);
}

TEST(build_errors_all, are_found_in_one_pass) {
  std::vector<build_error> errors;
  EXPECT_EQ(build_model_from_text("a = ( ~~|\nb = 1 ~~|\nc = 1 + ~~|\nd = 2 ~ m/ ~|\n", "m.mdl", &errors), 0u);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].line, 1);
  EXPECT_EQ(errors[1].line, 3);
  EXPECT_EQ(errors[2].line, 4);
}

TEST(build_errors_all, equations_too_large_for_a_record_are_refused) {
  std::string points;
  for (int i = 0; i < 4200; ++i) points += (i ? "," : "") + std::string("(") + std::to_string(i) + ",1)";
  std::vector<build_error> errors;
  EXPECT_EQ(build_model_from_text("a = 1 ~~|\nt(" + points + ") ~~|\n", "m.mdl", &errors), 0u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].line, 2);
  EXPECT_NE(errors[0].message.find("too large"), std::string::npos);
}

// Test inputs and constraints are not used by a normal run: one that calls a
// function the builder does not know is left out with a warning naming its
// line, and so is a check that names a left-out one; the rest is built.
TEST(build_errors_all, checks_with_unknown_functions_are_left_out_with_a_warning) {
  const char* text =
      "s = 1 ~~|\nshape( (0,0), (1,1) ) ~~|\n"
      "ramped :TEST INPUT: s = RAMP FROM TO(1, 2, 3, 4) ~~|\n"
      "shaped :TEST INPUT: s = shape(Time) ~~|\n"
      "after ramp :THE CONDITION: ramped :IMPLIES: s > 0 ~~|\n"
      "grows :THE CONDITION: shaped :IMPLIES: GROWS(s) ~~|\n"
      "called :THE CONDITION: :IMPLIES: s(1) > 0 ~~|\n"
      "kept :THE CONDITION: shaped :IMPLIES: s < shape(Time) ~~|\n"
      "bare :THE CONDITION: :IMPLIES: NOW() > 0 ~~|\n";
  std::vector<build_error> errors;
  model_db model = build_model_from_text(text, "m.mdl", &errors);
  ASSERT_NE(model, 0u) << (errors.empty() ? "" : errors[0].message);
  const std::pair<int, const char*> expected[] = {
      {3, "the test input ramped calls RAMP FROM TO, a function the builder does not know"},
      {5, "the constraint after ramp names ramped, a check that is left out"},
      {6, "the constraint grows calls GROWS, which is neither a lookup"},
      {7, "the constraint called calls s, which is neither a lookup"},
      {9, "the constraint bare calls NOW, a function"}};
  ASSERT_EQ(errors.size(), std::size(expected));
  std::sort(errors.begin(), errors.end(), [](const build_error& a, const build_error& b) { return a.line < b.line; });
  for (size_t i = 0; i < errors.size(); ++i) {
    EXPECT_TRUE(errors[i].warning);
    EXPECT_EQ(errors[i].line, expected[i].first);
    EXPECT_NE(errors[i].message.find(expected[i].second), std::string::npos) << errors[i].message;
  }
  EXPECT_FALSE(has_errors(errors));
  for (const char* left_out : {"ramped", "after ramp", "grows", "called", "bare"})
    EXPECT_EQ(find_variable(model, left_out), 0) << left_out;
  EXPECT_EQ(var_kind_of(model, find_variable(model, "shaped")), KIND_TEST_INPUT);
  EXPECT_EQ(var_kind_of(model, find_variable(model, "kept")), KIND_CONSTRAINT);
  model_free(model);

  // Outside reality checks an unknown function is still an error.
  errors.clear();
  EXPECT_EQ(build_model_from_text("x = RAMP FROM TO(1, 2, 3, 4) ~~|\n", "m.mdl", &errors), 0u);
  EXPECT_TRUE(has_errors(errors));
}

// The command line lies beside the test program.
std::string builder_path() {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1) + "model-builder";
}

// Runs the command in `folder` (the current folder when empty).
int run_builder(const delvo_test::temp_dir& dir, const std::string& arguments, const std::string& folder = "") {
  std::string command = (folder.empty() ? "" : "cd '" + folder + "' && ") + "'" + builder_path() + "' " +
                        arguments + " 2>'" + dir.file("stderr") + "'";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(model_builder_command, reports_errors_with_their_lines_and_fails) {
  delvo_test::temp_dir dir;
  delvo_test::scoped_env log("TREVIKERROR", dir.path());
  dir.write("bad.mdl", "x = 1 ~~|\ny = x + ~~|\n");
  EXPECT_EQ(run_builder(dir, "'" + dir.file("bad.mdl") + "' '" + dir.file("bad.qmf") + "'"), 1);
  EXPECT_NE(dir.read("stderr").find("bad.mdl:2: error: an operand is expected"), std::string::npos)
      << dir.read("stderr");
  EXPECT_EQ(access(dir.file("bad.qmf").c_str(), F_OK), -1);

  // A name used but defined nowhere, most often misspelt, is named with its line.
  dir.write("misspelt.mdl", "x = 1 ~~|\n\ny = x + xx ~~|\n");
  EXPECT_EQ(run_builder(dir, "'" + dir.file("misspelt.mdl") + "' '" + dir.file("misspelt.qmf") + "'"), 1);
  EXPECT_NE(dir.read("stderr").find("misspelt.mdl:3: error: \"xx\" is used but defined nowhere"), std::string::npos)
      << dir.read("stderr");
  EXPECT_EQ(access(dir.file("misspelt.qmf").c_str(), F_OK), -1);

  dir.write("good.mdl", "x = 1 ~~|\n");
  EXPECT_EQ(run_builder(dir, "'" + dir.file("good.mdl") + "' '" + dir.file("good.qmf") + "'"), 0);
  EXPECT_EQ(access(dir.file("good.qmf").c_str(), F_OK), 0);

  // A model the engine's compile pass refuses is not written: it could not
  // be loaded. What the engine said is shown.
  dir.write("unsound.mdl", "r : a, b ~~|\nx[r] = 1 ~~|\ny = x * 2 ~~|\n");
  EXPECT_EQ(run_builder(dir, "'" + dir.file("unsound.mdl") + "' '" + dir.file("unsound.qmf") + "'"), 1);
  EXPECT_NE(dir.read("stderr").find("unsound.mdl: error: the engine's compile pass did not accept the model:\n  "),
            std::string::npos)
      << dir.read("stderr");
  EXPECT_NE(dir.read("stderr").find("different number of subscripts"), std::string::npos) << dir.read("stderr");
  EXPECT_EQ(access(dir.file("unsound.qmf").c_str(), F_OK), -1);

  // Warnings are said and the model is written.
  dir.write("checks.mdl", "x = 1 ~~|\nck :THE CONDITION: :IMPLIES: GROWS(x) ~~|\n");
  EXPECT_EQ(run_builder(dir, "'" + dir.file("checks.mdl") + "' '" + dir.file("checks.qmf") + "'"), 0);
  EXPECT_NE(dir.read("stderr").find("checks.mdl:2: warning: the constraint ck calls GROWS"), std::string::npos)
      << dir.read("stderr");
  EXPECT_EQ(access(dir.file("checks.qmf").c_str(), F_OK), 0);

  // Files the equations read are found beside the output, also when it is
  // named relative to the current folder.
  std::filesystem::create_directory(dir.file("out"));
  delvo_test::write_xlsx(dir.file("out/book.xlsx"), {{{"Sheet1", {{"4", "2"}}}}, {}});
  dir.write("read.mdl", "r : a, b ~~|\nk[r] = GET XLS CONSTANTS('book.xlsx', 'Sheet1', 'A1') ~~|\n");
  EXPECT_EQ(run_builder(dir, "'read.mdl' 'out/read.qmf'", dir.path()), 0) << dir.read("stderr");
  EXPECT_EQ(access(dir.file("out/read.qmf").c_str(), F_OK), 0);

  EXPECT_EQ(run_builder(dir, "'" + dir.file("missing.mdl") + "' '" + dir.file("m.qmf") + "'"), 1);
  EXPECT_NE(dir.read("stderr").find("cannot read"), std::string::npos);
  EXPECT_EQ(run_builder(dir, "only-one-argument"), 2);
}

}  // namespace
}  // namespace model_builder
