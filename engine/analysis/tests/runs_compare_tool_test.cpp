// The Runs Compare tool: the report of two runs of the analysis sample that
// differ in one constant, identical runs, tolerances and too few runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "engine/analysis/runs_compare_tool.h"
#include "engine/analysis/tests/tool_test_support.h"
#include "engine/analysis/text_output.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// Runs the Runs Compare tool on simulated runs and reads its text report back. The fixture sets up
// a tool record, make_run simulates the current model under a name, and runs_compare_tool_run
// compares the runs made so far; differing() then turns the report's lines into names by category.
// The tool returns 1 with a report and 0 with a message when there is nothing to report. The
// report is shared state reached through runs_compare_report(), which a later run replaces and
// TearDown frees.
constexpr int RUNS_COMPARE_INDEX = 12;

// The bundled analysis sample's text, found from the test program upwards;
// empty when not found.
std::string compare_sample_text() {
  char exe[4096] = {};
  // readlink doesn't write a terminating zero. Leaving one byte of the zeroed buffer unused
  // guarantees that the path ends.
  const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (length <= 0) return {};
  // Climbs one folder at a time from the program's own folder and stops before the root folder,
  // which is not searched.
  for (std::filesystem::path dir = std::filesystem::path(exe).parent_path(); !dir.empty() && dir != dir.root_path();
       dir = dir.parent_path()) {
    std::ifstream file(dir / "samples" / "analysis.mdl");
    if (!file.good()) continue;
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  return {};
}

// Passes the tool's index and its installer to the shared fixture, then prepares a record of its
// own. Options changed through options() therefore last for one test only.
class RunsCompareToolTest : public analysis_tool_test<RUNS_COMPARE_INDEX, install_runs_compare_tool> {
 protected:
  void SetUp() override {
    analysis_tool_test::SetUp();
    tool.name = "Runs Compare";
    runs_compare_tool_setup(0, &tool, nullptr, nullptr);
  }
  void TearDown() override {
    // Tests that end without a report get null here. A report still open has to go before the base
    // fixture takes down what it rests on.
    if (text_output* r = runs_compare_report()) free_text_output(r);
    analysis_tool_test::TearDown();
  }
  // Views the record's option bytes as the tool's own structure, so it is meaningful only after
  // runs_compare_tool_setup has filled them.
  runs_compare_options* options() { return reinterpret_cast<runs_compare_options*>(tool.options.data()); }
  // Returns nothing because ASSERT_EQ can only be used in a function returning void.
  void make_run(const std::string& name, const std::string& changes = "") {
    std::string text = changes.empty() ? "" : changes + "&";
    text += "SIMULATE>RUNNAME|" + dir.file(name) + "&MENU>RUN";
    ASSERT_EQ(run_command_text(text.c_str()), 1) << shown_errors_text();
  }
  // The names the report says differ, by category heading.
  static std::map<std::string, std::set<std::string>> differing(const text_output* r) {
    std::map<std::string, std::set<std::string>> found;
    std::string category;
    // A heading sets the category for the lines after it: the text before " values that differ
    // between " is the key, such as "Constant". Lines with neither phrase, the title among them,
    // are skipped.
    for (const std::string& line : r->lines) {
      const size_t heading = line.find(" values that differ between ");
      if (heading != std::string::npos) {
        category = line.substr(0, heading);
        continue;
      }
      const size_t at = line.find(" differs");
      if (at == std::string::npos) continue;
      const std::string name = line.substr(0, at);
      // Cuts off a subscript, so the elements of an array collapse into one name in the set. A
      // name without a bracket is kept whole, because substr accepts npos as its length.
      found[category].insert(name.substr(0, name.find('[')));
    }
    return found;
  }
  tool_record tool;
};

TEST_F(RunsCompareToolTest, SampleRunsThatDifferInOneConstant) {
  const std::string sample = compare_sample_text();
  // The sample is found by its place relative to the program, so a build located elsewhere skips
  // this test instead of failing it.
  if (sample.empty()) GTEST_SKIP() << "the samples folder is not above the test program";
  ASSERT_EQ(load(write_model("analysis.qmf", settings_section(""), sample.c_str())), 1);
  make_run("a");
  make_run("b", "SIMULATE>SETVAL|conversion efficiency=0.3");
  clear_shown_messages();
  ASSERT_EQ(runs_compare_tool_run(&tool, ""), 1) << shown_errors_text();
  const text_output* r = runs_compare_report();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->lines.at(0), r->title);
  using found_map = std::map<std::string, std::set<std::string>>;
  EXPECT_EQ(differing(r), (found_map{{"Constant", {"conversion efficiency"}}}));

  // With levels and auxiliaries: the variables that depend on it, the
  // report of the run before replaced.
  options()->level = options()->auxiliary = 1;
  ASSERT_EQ(runs_compare_tool_run(&tool, ""), 1) << shown_errors_text();
  // Still one open output after the second run, which shows that the first report was released and
  // not left beside the new one.
  EXPECT_EQ(open_text_outputs().size(), 1u);
  EXPECT_EQ(differing(runs_compare_report()),
            (found_map{{"Constant", {"conversion efficiency"}},
                       {"Level", {"Predators", "Prey"}},
                       {"Auxiliary", {"predator births", "predator deaths", "prey births", "prey eaten", "sightings"}}}));
}

TEST_F(RunsCompareToolTest, IdenticalRunsTolerancesAndTooFewRuns) {
  ASSERT_EQ(load(write_model("m.qmf", settings_section(""), COMMAND_TEST_MODEL)), 1);
  make_run("a");
  clear_shown_messages();
  // Only one run exists so far, so there is nothing to compare it with.
  EXPECT_EQ(runs_compare_tool_run(&tool, ""), 0);
  EXPECT_TRUE(shown_number(250)) << shown_errors_text();

  make_run("same");
  clear_shown_messages();
  // Two runs exist now but they agree. The tool then leaves no report behind, and gives a message
  // other than the one for too few runs.
  EXPECT_EQ(runs_compare_tool_run(&tool, ""), 0);
  EXPECT_TRUE(shown_number(251)) << shown_errors_text();
  EXPECT_EQ(runs_compare_report(), nullptr);
  EXPECT_TRUE(open_text_outputs().empty());
}

TEST_F(RunsCompareToolTest, AnAbsoluteToleranceHidesASmallerDifference) {
  ASSERT_EQ(load(write_model("m.qmf", settings_section(""), "{UTF-8}\nk = 1 ~~|\ny = k * Time ~~|\n"
                                                           "FINAL TIME = 2 ~~|\nINITIAL TIME = 0 ~~|\n"
                                                           "SAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n")),
            1);
  make_run("a");
  make_run("b", "SIMULATE>SETVAL|k=1.4");
  // k differs by 0.4, which 0.5 hides and 0.3 lets through. y differs by 0.8 at time 2 but isn't
  // reported, because auxiliaries take part only when their option is set.
  options()->absolute_tolerance = 0.5f;
  clear_shown_messages();
  EXPECT_EQ(runs_compare_tool_run(&tool, ""), 0);
  EXPECT_TRUE(shown_number(251)) << shown_errors_text();
  options()->absolute_tolerance = 0.3f;
  ASSERT_EQ(runs_compare_tool_run(&tool, ""), 1) << shown_errors_text();
  EXPECT_EQ(differing(runs_compare_report()).at("Constant"), std::set<std::string>{"k"});
}

}  // namespace
