// The Loops tool over small built models with loop counts worked out by
// hand, the population sample, the listing and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/analysis/loops_tool.h"
#include "engine/analysis/text_output.h"
#include "engine/equations/compile_model.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/foundation/settings.h"
#include "engine/windows/ui_services.h"
#include "tests/support/model_builder/model_builder.h"

namespace {

// Added by build to each model text, so the tests write only the equations that form loops.
const char* const CONTROLS = "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";

class LoopsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
    // This byte is the SHOWMACRO switch of the loop search. It is a global setting, so it is
    // cleared both before and after each test.
    engine_settings.macro_warning_new_over[0] = 0;
    clear_shown_messages();
  }
  void TearDown() override {
    if (model) model_free(model);
    engine_settings.macro_warning_new_over[0] = 0;
    // The responder is global too; a lambda left here would answer questions in later tests.
    question_responder = nullptr;
    lang_file_load(1, nullptr);
  }
  void build(const std::string& text) {
    // Lets one test build several models in turn, with the fixture owning only the latest;
    // TearDown frees that one.
    if (model) model_free(model);
    std::vector<model_builder::build_error> errors;
    model_builder::build_options options;
    options.compile = true;
    model = model_builder::build_model_from_text(text + CONTROLS, "loops.mdl", &errors, nullptr, options);
    ASSERT_NE(model, 0u) << (errors.empty() ? "" : errors[0].message);
  }
  int32_t v(const std::string& name) { return model_builder::find_variable(model, name); }
  std::vector<loop_path> loops(const char* through, bool* ok) { return loops_to_list(model, v(through), ok); }
  // The first argument is the variable whose equation does the using. The question is answered
  // from the list of users of the second.
  bool uses(int32_t user, int32_t used) {
    std::vector<int32_t> users = variable_users(model, used);
    return std::find(users.begin(), users.end(), user) != users.end();
  }
  // Every link of the loop is a use in the model.
  bool real_chain(int32_t through, const loop_path& path) {
    // A path leaves out the variable it goes through. For s and inflow the path through s is just
    // inflow, so the loop checks that inflow uses s.
    int32_t previous = through;
    for (int32_t step : path) {
      if (!uses(step, previous)) return false;
      previous = step;
    }
    // Closes the circle: the variable itself must use the last step.
    return uses(through, previous);
  }
  bool shown(int number) {
    const std::string text = message_text(number);
    // Compares only the text before the first placeholder, because the shown message has its
    // values filled in. Without a % the whole text is compared.
    const std::string head = text.substr(0, text.find('%'));
    for (const shown_message& m : shown_messages())
      if (m.text.find(head) != std::string::npos) return true;
    return false;
  }
  model_db model = 0;
};

// Each flow uses s and feeds s, so the count is also the number of loops through s. flows(2) gives
// s = INTEG(f1 + f2, 1) with f1 and f2 each s * 0.01.
std::string flows(int count) {
  std::string sum, text;
  for (int i = 1; i <= count; ++i) {
    sum += (i > 1 ? " + f" : "f") + std::to_string(i);
    text += "f" + std::to_string(i) + " = s * 0.01 ~~|\n";
  }
  return "s = INTEG(" + sum + ", 1) ~~|\n" + text;
}

// The bundled sample, found from the test program upwards (build folders
// lie inside the source tree); empty when not found.
std::string sample_path(const char* name) {
  // readlink writes no terminating zero, so the buffer is zeroed and its last byte is kept out of
  // the call.
  char exe[4096] = {};
  ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return {};
  for (std::filesystem::path dir = std::filesystem::path(exe).parent_path(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    std::filesystem::path candidate = dir / "samples" / name;
    if (std::filesystem::exists(candidate)) return candidate.string();
  }
  return {};
}

struct loop_case {
  const char* name;
  std::string text;
  const char* through;
  int show_macros;
  size_t count;
};

TEST_F(LoopsTest, LoopCountsWorkedOutByHand) {
  // The two cases on initial values share one model, where t uses g only to start. Going round
  // from u, the link from g to t lies in the middle and is not followed, giving 0 loops. From t
  // the same link is the last one, back into the variable, and the loop counts.
  const loop_case cases[] = {
      {"a stock whose inflow uses it", "s = INTEG(inflow, 1) ~~|\ninflow = s * 0.1 ~~|\n", "s", 0, 1},
      {"two stocks coupled through their flows",
       "a = INTEG(fa, 1) ~~|\nfa = b * 0.1 ~~|\nb = INTEG(fb, 1) ~~|\nfb = a * 0.1 ~~|\n", "a", 0, 1},
      {"a link made only of an initial value is no loop",
       "t = INTEG(0, g) ~~|\ng = u * 2 ~~|\nu = INTEG(t * 0.1, 1) ~~|\n", "u", 0, 0},
      {"unless it is the link back into the variable",
       "t = INTEG(0, g) ~~|\ng = u * 2 ~~|\nu = INTEG(t * 0.1, 1) ~~|\n", "t", 0, 1},
      {"loops that differ in hidden variables only, listed once",
       "s = INTEG(f, 1) ~~|\na = s * 1 ~~|\nf = SMOOTH(a, 2) + DELAY1(a, 3) ~~|\n", "s", 0, 1},
      {"the same loops with SHOWMACRO on",
       "s = INTEG(f, 1) ~~|\na = s * 1 ~~|\nf = SMOOTH(a, 2) + DELAY1(a, 3) ~~|\n", "s", 1, 2},
      {"fifty parallel loops, no question", flows(50), "s", 0, 50},
  };
  question_responder = [](const std::string&) { return 0; };
  for (const loop_case& c : cases) {
    SCOPED_TRACE(c.name);
    build(c.text);
    // Set for each case before its search, so the 1 of the SHOWMACRO case does not carry over to
    // the search of the fifty flows.
    engine_settings.macro_warning_new_over[0] = static_cast<uint8_t>(c.show_macros);
    clear_shown_messages();
    bool ok = false;
    std::vector<loop_path> found = loops(c.through, &ok);
    EXPECT_EQ(found.size(), c.count);
    // Finding no loop counts as failure, so ok is false exactly for the case that expects none.
    EXPECT_EQ(ok, c.count > 0);
    EXPECT_EQ(shown(791), false);
    // With hidden variables left out of a path, neighbouring steps need not use each other
    // directly, so found paths are followed link by link only with SHOWMACRO on.
    if (c.show_macros || c.count == 0) {
      for (const loop_path& path : found) EXPECT_TRUE(real_chain(v(c.through), path));
    }
  }
}

TEST_F(LoopsTest, FiftyOneLoopsAsk) {
  // One loop more than the fifty that pass without a question in the test above.
  build(flows(51));
  int asked = 0;
  // Counts the question and answers 0, which ends the listing at the 50 loops found so far.
  question_responder = [&](const std::string&) { return ++asked, 0; };
  bool ok = false;
  EXPECT_EQ(loops("s", &ok).size(), 50u);
  // The question comes once for the search, not again for further loops.
  EXPECT_EQ(asked, 1);
  // The answer 1 lets the search go on, so the 51st loop is listed as well.
  question_responder = [](const std::string&) { return 1; };
  std::vector<loop_path> all = loops("s", &ok);
  EXPECT_EQ(all.size(), 51u);
  for (const loop_path& path : all) EXPECT_TRUE(real_chain(v("s"), path));
}

TEST_F(LoopsTest, BeyondEightThousandLoopsTheFirstAreKeptWithoutUnwinding) {
  // 90 uses of the stock, each used by each of 90 inflows: 8100 loops.
  std::string text, inflows, uses;
  // Collects the complete sum of the a variables first, since each t equation in the next loop
  // uses all of them. A loop runs from s through one a and one t back to s, hence 90 * 90.
  for (int i = 1; i <= 90; ++i) {
    const std::string n = std::to_string(i);
    text += "a" + n + " = s * 0.01 ~~|\n";
    uses += (i > 1 ? " + a" : "a") + n;
    inflows += (i > 1 ? " + t" : "t") + n;
  }
  for (int i = 1; i <= 90; ++i) text += "t" + std::to_string(i) + " = " + uses + " ~~|\n";
  build("s = INTEG(" + inflows + ", 1) ~~|\n" + text);
  // Without a yes here the search would end at 50 loops and not reach the upper limit.
  question_responder = [](const std::string&) { return 1; };
  bool ok = false;
  std::vector<loop_path> kept;
  // The report at level 8 with a recovery point armed does not cut the
  // listing short.
  EXPECT_EQ(run_with_error_recovery([&] { kept = loops("s", &ok); }), 0);
  EXPECT_TRUE(shown(790));
  // 100 of the 8100 loops are dropped, yet ok stays true: reaching the limit is reported but the
  // kept loops are a valid result.
  EXPECT_EQ(kept.size(), 8000u);
  EXPECT_TRUE(ok);
}

TEST_F(LoopsTest, PopulationSampleListing) {
  const std::string path = sample_path("population.mdl");
  if (path.empty()) GTEST_SKIP() << "the samples folder is not above the test program";
  std::ifstream file(path);
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  std::vector<model_builder::build_error> errors;
  model_builder::build_options options;
  options.compile = true;
  // Called directly and not through build, which would add CONTROLS to the sample's text.
  model = model_builder::build_model_from_text(text.str(), "population.mdl", &errors, nullptr, options);
  ASSERT_NE(model, 0u) << (errors.empty() ? "" : errors[0].message);
  text_output* out = list_feedback_loops(model, v("Population"), "Loops", nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->title, "Population : Loops");
  // The values are the loop's number and its length, which leaves out the starting variable: the
  // third loop passes through life expectancy and deaths, so its length is 2.
  const std::string heading1 = format_text(message_text(792), 1, 1);
  const std::string heading2 = format_text(message_text(792), 2, 1);
  const std::string heading3 = format_text(message_text(792), 3, 2);
  std::vector<std::string> expected{heading1, "  Population", "       births", heading2, "  Population",
                                    "       deaths", heading3, "  Population", "       life expectancy",
                                    "       deaths"};
  // The two loops of length one come in the order the search found them.
  std::vector<std::string> swapped = expected;
  // Entries 2 and 5 are births and deaths. The headings stay in place because both loops have
  // length 1 and are numbered as they are listed.
  std::swap(swapped[2], swapped[5]);
  EXPECT_TRUE(out->lines == expected || out->lines == swapped) << ::testing::PrintToString(out->lines);
  free_text_output(out);
}

TEST_F(LoopsTest, Refusals) {
  // Each refused variable lacks something different: k uses nothing, lone uses s but has no user,
  // and watch has both a source and a user but no way back from end.
  build("s = INTEG(inflow, 1) ~~|\ninflow = s * k ~~|\nk = 0.1 ~~|\nlone = s * 2 ~~|\nother = INTEG(0, 1) ~~|\n"
        "watch = other * 2 ~~|\nend = watch * 1 ~~|\n");
  struct refusal {
    const char* through;
    int message;
  };
  for (const refusal& r : {refusal{"k", 788}, refusal{"lone", 789}, refusal{"watch", 793}}) {
    SCOPED_TRACE(r.through);
    clear_shown_messages();
    // Taken before the call, to show that a refusal leaves no empty output among the open ones.
    const size_t outputs = open_text_outputs().size();
    EXPECT_EQ(list_feedback_loops(model, v(r.through), "Loops", nullptr), nullptr);
    EXPECT_TRUE(shown(r.message));
    EXPECT_EQ(open_text_outputs().size(), outputs);
  }
}

}  // namespace
