// How delvo-host's runs of the sample project end, as a user meets them: a
// run the engine stops part-way is told in the engine's words and fails
// the host by every route that runs the model, and the next run goes on as
// usual; a value a command sets outside an edit box's limits is warned
// about once, not at every saved time.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/sample_project/sample_project.h"

namespace {

class DelvoHostRunEnd : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    if (HasFatalFailure()) return;
    if (!std::filesystem::exists(host_) || !std::filesystem::exists(model_)) GTEST_SKIP() << "delvo-host not built";
    ASSERT_TRUE(delvo_test::write_sample_project(project_, model_));
  }
  // delvo-host on the sample project with `actions`: its exit status; what
  // it printed is in out.txt and err.txt.
  int host(const std::string& actions) {
    const std::string command = "\"" + host_ + "\" \"" + project_ + "Sample.qnp\" " + actions + " > \"" +
                                dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The dialogs it showed, as it listed them on standard error.
  std::vector<std::string> dialogs() {
    std::vector<std::string> shown;
    std::istringstream err(dir.read("err.txt"));
    for (std::string line; std::getline(err, line);)
      if (line.rfind("[dialog ", 0) == 0) shown.push_back(line);
    return shown;
  }
  const std::string host_ = engine_folder() + "delvo-host";
  const std::string model_ = engine_folder() + "samples/population.qmf";
  const std::string project_ = dir.file("project/");
};

// With a birth rate of 1 the population overflows at 96.75; with one of
// 3e38 its births overflow at once, at time 0. Each route
// that runs the model says so in the engine's words and the host fails. A
// button's failure lets the user go on: the run's file holds what was saved
// up to the error, and the next run, at a birth rate of 3%, runs to its
// end.
TEST_F(DelvoHostRunEnd, ARunStoppedByAnErrorIsToldAndFailsByEveryRoute) {
  const struct {
    const char* set;
    const char* stopped_at;
  } errors[] = {
      {"birth rate=1", "96.75"},
      {"birth rate=3e38", "0"},
  };
  for (const auto& e : errors)
    for (const char* route : {"--button Run", "--run 2", "--send \"MENU>RUN\""}) {
      SCOPED_TRACE(std::string(e.set) + " " + route);
      EXPECT_EQ(host(std::string("--send \"SIMULATE>SETVAL|") + e.set + "\" " + route), 1);
      const std::string err = dir.read("err.txt");
      EXPECT_NE(err.find(std::string("The simulation was stopped by an error at time ") + e.stopped_at + "."),
                std::string::npos)
          << err;
    }
  EXPECT_EQ(host("--send \"SIMULATE>SETVAL|birth rate=1\" --button Run --get Time "
                 "--button \"Birth rate 3% and run\" --get Population"),
            1);
  EXPECT_EQ(dir.read("out.txt"), "Time\t96.75\nPopulation\t4561.53\n") << dir.read("err.txt");
}

// The start screen's box on the birth rate takes 0 to 0.1. A button or a
// command that sets 0.2 is the model's value: the run uses it, and the
// box's warning comes once, not once a saved time.
TEST_F(DelvoHostRunEnd, AValueACommandSetsOutsideABoxsLimitsIsWarnedAboutOnce) {
  EXPECT_EQ(host("--send \"SIMULATE>SETVAL|birth rate=0.2\" --button Run --get Population"), 0) << dir.read("err.txt");
  EXPECT_EQ(dialogs(), std::vector<std::string>{"[dialog 194] Number out of range"}) << dir.read("err.txt");
  // The population of a run at 20% births a year, not at the box's 10%.
  EXPECT_EQ(dir.read("out.txt"), "Population\t2.00591e+09\n");
}

}  // namespace
