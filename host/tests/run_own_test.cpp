// delvosim-run and delvo-host making runs of one name in one project at
// once: the runner prints the run it made, whatever the host writes over the
// file of that name between the runner's run and its table.
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The value of `column` in the first row of a tab-separated table.
std::string first_value(const std::string& table, const std::string& column) {
  std::istringstream lines(table);
  std::string head, row;
  std::getline(lines, head);
  std::getline(lines, row);
  std::istringstream names(head), cells(row);
  for (std::string name, cell; std::getline(names, name, '\t') && std::getline(cells, cell, '\t');)
    if (name == column) return cell;
  return "";
}

// Waits for `name` to be renamed into the watched folder.
bool wait_for_rename(int watch, const std::string& name) {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = read(watch, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if ((event->mask & IN_MOVED_TO) && event->len > 0 && name == event->name) return true;
      at += ssize_t(sizeof(inotify_event) + event->len);
    }
  }
}

// The runner is held between its run and its table by its standard error, a
// pipe filled before it starts: a run that warns writes the warning there
// once the run is made, and waits until the test reads. Meanwhile the host
// makes a run of the same name; the runner's table must still be its own.
// By hand: births at Time 0 are Population 1000 times the birth rate, 20 at
// the runner's 2% and 50 at the host's 5%.
TEST(RunOwnTest, TheRunnerPrintsItsOwnRunWhileAHostMakesOneOfTheSameName) {
  const std::string runner = engine_folder() + "delvosim-run", host = engine_folder() + "delvo-host";
  if (!fs::exists(runner) || !fs::exists(host)) GTEST_SKIP() << "delvosim-run or delvo-host not built";
  delvo_test::temp_dir dir;
  std::string error;
  ASSERT_TRUE(model_builder::write_model_from_text(
      "Population = INTEG(births, 1000) ~~|\nbirths = Population * birth rate ~~|\nbirth rate = 0.03 ~~|\n"
      "watched = Time ~ [0, 1] ~ watched past its range warns ~|\n"
      "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
      "population.mdl", dir.file("population.qmf"), "", &error, {true}))
      << error;
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, dir.file("population.qmf")));

  int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (project + "MODEL").c_str(), IN_MOVED_TO), 0);
  // The runner's standard error: a small pipe, full before it starts.
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  fcntl(err[1], F_SETPIPE_SZ, 4096);
  fcntl(err[1], F_SETFL, O_NONBLOCK);
  const std::string filler(4096, '.');
  while (write(err[1], filler.data(), filler.size()) > 0) {
  }
  fcntl(err[1], F_SETFL, 0);
  const std::string table_file = dir.file("table.txt");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int out = open(table_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err[1], 2);
    close(err[0]);
    const std::string model = project + "MODEL/population.qpm";
    execl(runner.c_str(), runner.c_str(), model.c_str(), "--run", "population", "--set", "birth rate=0.02",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  // The runner's run is in place; the runner waits on its warning.
  ASSERT_TRUE(wait_for_rename(watch, "population.qdf"));
  const std::string run_file = project + "MODEL/population.qdf";
  struct stat runners {}, hosts {};
  ASSERT_EQ(stat(run_file.c_str(), &runners), 0);
  const std::string command = "\"" + host + "\" --check-paint \"" + project +
                              "Sample.qnp\" --send \"SIMULATE>RUNNAME|population\" --send \"SIMULATE>SETVAL|birth rate=0.05\"" +
                              " --send \"MENU>RUN\" > \"" +
                              dir.file("host.txt") + "\" 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << dir.read("host.txt");
  ASSERT_EQ(stat(run_file.c_str(), &hosts), 0);
  EXPECT_NE(hosts.st_ino, runners.st_ino) << "the host's run took the name\n" << dir.read("host.txt");
  close(watch);
  std::string said;
  char buffer[65536];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) said.append(buffer, size_t(n));
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said.substr(4096);
  ASSERT_NE(said.find("watched"), std::string::npos) << "the runner did not wait on its warning: " << said.substr(4096);
  const std::string table = dir.read("table.txt");
  EXPECT_EQ(first_value(table, "birth rate"), "0.02") << table;
  EXPECT_EQ(first_value(table, "births"), "20") << table;
}

}  // namespace
