// Value references in texts: escapes, the current model's values, loaded
// runs by number with their times, value maps, the caller's names for empty
// references, and SPECIAL>MESSAGE.
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/text_variables.h"

namespace {

class TextVariablesTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
    clear_shown_messages();
  }
  std::string expand(const char* text) { return expand_text_variables(current_model, text); }
};

TEST_F(TextVariablesTest, ReferencesInTexts) {
  EXPECT_EQ(expand("plain text"), "plain text");
  EXPECT_EQ(expand("a\\\\b"), "a\\b");
  EXPECT_EQ(expand("no slash \\ here"), "no slash \\ here");
  EXPECT_EQ(expand(""), "");
  // No run loaded: a blank in embedded mode.
  EXPECT_EQ(expand("[\\rate/]"), "[ ]");

  // The run just made is the first displayed run, its file not open.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("first") + "&MENU>RUN").c_str()), 1);
  struct text_case {
    const char* text;
    const char* expanded;
  };
  const text_case cases[] = {
      {"rate \\rate/", "rate 0.5"},
      {"\\rate&*1@END/", "0.5"},
      {"\\ price[south] /", "2"},
      {"\\rate?0.5=half?1=one/", "half"},
      {"\\other rate?0.5=half?1=one/", "0.25"},
      {"\\rate%.3f/", "0.500"},
      {"\\stock@START/ to \\stock@2/ to \\stock@END/", "10 to 22.5 to 576.65"},
      {"\\rate&*2/", " "},
  };
  for (const text_case& c : cases) EXPECT_EQ(expand(c.text), c.expanded) << c.text;

  std::vector<std::string> names{"rate", "other rate"};
  int counter = 0;
  EXPECT_EQ(expand_text_variables(current_model, "\\/ and \\/", &counter, &names), "0.5 and 0.25");
  EXPECT_EQ(counter, 2);

  EXPECT_EQ(run_command_text("SPECIAL>MESSAGE|rate is \\rate/"), 0);  // a level-8 report
  EXPECT_TRUE(shown_text("rate is 0.5"));
}

TEST_F(TextVariablesTest, ValueAddressesAndRunSeries) {
  float* rate = variable_value_ptr("rate");
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(*rate, 0.5f);
  EXPECT_EQ(variable_value_ptr("region"), nullptr);
  EXPECT_EQ(variable_value_ptr("nosuch"), nullptr);
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("r") + "&MENU>RUN").c_str()), 1);
  int run = open_run_file(dir.file("r.qdf").c_str());
  ASSERT_GE(run, 0);
  std::vector<float> values(64), times(64);
  EXPECT_EQ(find_run_series_any("stock", run, values.data(), times.data()), 11);
  EXPECT_EQ(values[0], 10.0f);
  EXPECT_EQ(find_run_series_any("nosuch", run, values.data(), times.data()), 0);
}

}  // namespace
