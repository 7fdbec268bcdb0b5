// delvo-host in a child process on a sample project of its own: a constant
// changed with SETVAL reaches the run, and the run file the engine wrote,
// read back with the engine's run reader, holds the new constant and the
// values it implies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/sample_project/sample_project.h"

namespace {

class DelvoHostRun : public CommandTest {};

TEST_F(DelvoHostRun, AChangedConstantReachesTheRunFile) {
  const std::string host = engine_folder() + "delvo-host";
  const std::string model = engine_folder() + "samples/population.qmf";
  if (!std::filesystem::exists(host) || !std::filesystem::exists(model)) GTEST_SKIP() << "delvo-host not built";
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  const std::string command = "\"" + host + "\" \"" + project + "Sample.qnp\" --send \"SIMULATE>SETVAL|birth rate=0.05\"" +
                              " --send \"MENU>RUN\" > \"" + dir.file("out.txt") + "\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("out.txt");

  ASSERT_EQ(load(model), 1);
  const int run = open_run_file((project + "MODEL/population").c_str());
  ASSERT_GE(run, 0);
  const std::vector<float> rate = run_series(run, "birth rate");
  ASSERT_FALSE(rate.empty());
  EXPECT_FLOAT_EQ(rate[0], 0.05f);
  const std::vector<float> births = run_series(run, "births");
  ASSERT_FALSE(births.empty());
  EXPECT_FLOAT_EQ(births[0], 1000.0f * 0.05f);  // the initial population at the new rate
  close_loaded_run(run);
}

}  // namespace
