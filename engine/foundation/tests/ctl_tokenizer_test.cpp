// The control-file tokenizer: tokens, operators, comments, further lines, the
// typed readers and quote stripping, as tables of lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/ctl_tokenizer.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/report.h"
#include "engine/foundation/text_input.h"
#include "engine/foundation/vfile.h"
#include "engine/windows/ui_services.h"
#include "tests/support/temp_dir.h"

namespace {

class TokenizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    clear_shown_messages();
  }
  void TearDown() override {
    input_close_all();
    lang_file_load(1, nullptr);
    // Every holder of handle blocks lets go before they are all freed, as
    // at engine shutdown; a later test would otherwise find stale handles.
    vfile_close_all();
    free_memory_globals();
  }
  // Makes `lines` the input and reads the first.
  void use(std::vector<std::string> lines) {
    input_close_all();
    held = std::move(lines);
    pointers.clear();
    for (const std::string& l : held) pointers.push_back(l.c_str());
    ASSERT_EQ(input_push_lines(pointers.data(), int(pointers.size()), 0), 1);
    ASSERT_EQ(input_next_line(0, '\\'), 1);
  }
  std::string rest() { return ctl_cursor(); }
  static bool shown(int number) {
    for (const shown_message& m : shown_messages())
      if (m.text.find(message_text(number)) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> held;
  std::vector<const char*> pointers;
  delvo_test::temp_dir log_dir;
  delvo_test::scoped_env log_env{"TREVIKERROR", log_dir.path()};
};

TEST_F(TokenizerTest, Tokens) {
  struct token_case {
    const char* line;
    std::vector<std::string> tokens;  // "" for a token reader that returns 0
    const char* rest;                 // what stands at the cursor at the end
  };
  const token_case cases[] = {
      {"key = 3.5e-2", {"key", ""}, "= 3.5e-2"},
      {"3.5e-2 x", {"3.5e-2", "x"}, ""},
      {"-.5 +a", {"-.5", ""}, "+a"},
      {"1.2.3", {"1.2.3"}, ""},
      {"{comment} 7", {"7"}, ""},
      {"{a {inner} b} 7 x", {"7", "x"}, ""},
      {"  {unclosed 7", {""}, "  {unclosed 7"},
      {"~ rest", {""}, "~ rest"},
      {"(a)", {"(", "a", ""}, ")"},
      {"\"quoted name\"[s1, s2] = 4", {"\"quoted name\"[s1, s2]", ""}, "= 4"},
      {"#marked name# 1E+3", {"#marked name#", "1E+3"}, ""},
  };
  for (const token_case& c : cases) {
    SCOPED_TRACE(c.line);
    use({c.line});
    ctl_token[0] = 0;  // a reader that returns 0 for "~" or an open comment leaves the token as it was
    for (const std::string& expected : c.tokens) {
      int first = ctl_next_token(0);
      EXPECT_EQ(std::string(ctl_token), expected);
      if (expected.empty()) {
        EXPECT_EQ(first, 0);
      } else {
        EXPECT_EQ(first, static_cast<unsigned char>(expected[0]));
      }
    }
    EXPECT_EQ(rest(), c.rest);
  }
  // A reference longer than the token buffer is cut.
  use({std::string(600, 'n') + " 5"});
  ctl_next_token(0);
  EXPECT_EQ(std::string(ctl_token), std::string(511, 'n'));
}

TEST_F(TokenizerTest, OperatorsAndFurtherLines) {
  struct operator_case {
    const char* line;
    int tab_flag;
    std::vector<std::string> operators;
  };
  const operator_case cases[] = {
      {"<= >=", 0, {"<=", ">="}},
      {"=<", 0, {"=", "<"}},
      {"{note} , x", 0, {",", ""}},
      {"\tx", 1, {"\t"}},
      {"\tx", 0, {""}},
      {".5", 0, {""}},
      {"\"q\"", 0, {""}},
  };
  for (const operator_case& c : cases) {
    SCOPED_TRACE(c.line);
    use({c.line});
    for (const std::string& expected : c.operators) {
      ctl_next_operator(0, c.tab_flag);
      EXPECT_EQ(std::string(ctl_token), expected);
    }
  }
  // Tokens go on to further lines; at the end of the input the token reader
  // gives nothing and the operator reader the end mark.
  use({"first", "", "  second", "third"});
  ctl_next_token(1);
  EXPECT_STREQ(ctl_token, "first");
  ctl_next_token(1);
  EXPECT_STREQ(ctl_token, "second");
  ctl_next_token(1);
  EXPECT_STREQ(ctl_token, "third");
  EXPECT_EQ(ctl_next_token(1), 0);
  EXPECT_STREQ(ctl_token, "");
  EXPECT_EQ(ctl_next_operator(1, 0), 1);
  // A bracket closed on a later line.
  use({"a[b, [c]", "d] rest"});
  ctl_set_cursor(ctl_cursor() + 2);
  EXPECT_EQ(ctl_skip_bracket(), ']');
  EXPECT_EQ(rest(), " rest\n");
}

TEST_F(TokenizerTest, TypedReaders) {
  use({"key = 3.5e-2"});
  ctl_next_token(0);
  double d = 0;
  EXPECT_EQ(ctl_read_double(&d), 1);
  EXPECT_DOUBLE_EQ(d, 0.035);
  use({"x = 1.2.3"});
  ctl_next_token(0);
  EXPECT_EQ(ctl_read_double(&d), 1);
  EXPECT_DOUBLE_EQ(d, 1.2);

  struct switch_case {
    const char* value;
    int mode, false_value, true_value;
    int result;  // -1: refused with the message
  };
  const switch_case cases[] = {
      {"on", 0, 0, 1, 1},    {"Yes", 0, 0, 1, 1},    {"true", 0, 0, 1, 1}, {"off", 0, 0, 1, 0},
      {"NO", 0, 0, 1, 0},    {"false", 0, 0, 1, 0},  {"2", 0, 0, 1, -1},   {"7", 1, -1, -1, 7},
      {"ON", 1, -1, -1, -1}, {"TRUE", 1, -1, -1, -1}, {"", 2, 0, 1, 1},    {"maybe", 2, 0, 1, 1},
  };
  for (const switch_case& c : cases) {
    SCOPED_TRACE(c.value);
    clear_shown_messages();
    use({std::string("key = ") + c.value});
    ctl_next_token(0);
    int out = 99;
    int read = ctl_read_int_or_bool(&out, c.mode, c.false_value, c.true_value);
    bool refused = c.result == -1 && std::string(c.value) != "TRUE";
    EXPECT_EQ(read, refused ? 0 : 1);
    if (!refused) {
      EXPECT_EQ(out, c.result);
    }
    EXPECT_EQ(shown(c.mode ? 1214 : 1215), refused);
  }
  // A missing number is shown with its line.
  clear_shown_messages();
  use({"key ="});
  ctl_next_token(0);
  EXPECT_EQ(ctl_read_double(&d), 0);
  EXPECT_TRUE(shown(1214));
}

TEST_F(TokenizerTest, StripQuotes) {
  use({"\"\"\"word\"\"\" after"});
  ctl_strip_quotes();
  EXPECT_EQ(rest(), "  \"word\"   after");
  use({"plain \"x\""});
  ctl_strip_quotes();
  EXPECT_EQ(rest(), "plain \"x\"");
}

}  // namespace
