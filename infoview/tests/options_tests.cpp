// TrvInfo's command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "infoview/trvinfo_options.h"

namespace {

// What one command line must give. Width and png are compared only when ok is true, so refused
// rows just carry 0 and an empty string.
struct options_case {
  std::vector<const char*> args;
  bool ok;
  int width;
  const char* png;
};

class Options : public ::testing::TestWithParam<options_case> {};

TEST_P(Options, ParseOrRefuse) {
  const options_case& c = GetParam();
  // The parser takes argv as main gets it, program name first. The casts drop const from string
  // literals, so the parser must not write through these pointers.
  std::vector<char*> argv{const_cast<char*>("TrvInfo")};
  for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
  trvinfo_options o;
  std::string error;
  EXPECT_EQ(trvinfo_parse_options(int(argv.size()), argv.data(), &o, &error), c.ok) << error;
  // A refusal has to come with a message, and the options are not looked at after one.
  if (!c.ok) {
    EXPECT_FALSE(error.empty());
    return;
  }
  EXPECT_EQ(o.screen_width, c.width);
  EXPECT_EQ(o.png, c.png);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Options,
    ::testing::Values(options_case{{}, true, 0, ""},
                      options_case{{"--png", "a.png", "--screen", "800x600"}, true, 800, "a.png"},
                      options_case{{"--responder", "rules.txt"}, true, 0, ""},
                      options_case{{"--png"}, false, 0, ""},                       // value missing
                      options_case{{"--colour", "red"}, false, 0, ""},             // unknown option
                      options_case{{"--screen", "800x"}, false, 0, ""},            // not WxH
                      options_case{{"--screen", "800x600x2"}, false, 0, ""},       // text after it
                      options_case{{"--screen", "99999x99999"}, false, 0, ""}));  // beyond any screen

TEST(OptionsApply, UnreadableRuleFileIsRefused) {
  trvinfo_options o;
  // Set directly in the struct, so the refusal comes from applying the options and not from
  // parsing them.
  o.responder = "/nonexistent/folder/rules.txt";
  std::string error;
  EXPECT_FALSE(trvinfo_apply_options(o, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
