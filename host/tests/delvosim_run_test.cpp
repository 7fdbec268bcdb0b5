// delvosim-run as a user runs it, in a child process: a table that cannot be
// written in full leaves the earlier one as it was, and a run stopped by a
// signal leaves no temporary folder behind; a run name is one runner's
// until it ends.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/workbook_writer.h"

namespace {

namespace fs = std::filesystem;

std::string runner() { return engine_folder() + "delvosim-run"; }

class DelvosimRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(runner())) GTEST_SKIP() << "delvosim-run was not built";
    fs::create_directories(temp.file("tmp"));
  }
  std::string write_model(const std::string& text, const std::string& name) {
    std::string path = folder.file(name + ".qmf");
    std::string error;
    EXPECT_TRUE(model_builder::write_model_from_text(text, name + ".mdl", path, "", &error, {true})) << error;
    return path;
  }
  // Starts the runner with TMPDIR in `temp` and output thrown away; with
  // `file_limit`, no file it writes may grow past that many bytes (the
  // signal of the limit ignored, so a write past it fails as on a full disk).
  pid_t start(const std::vector<std::string>& arguments, rlim_t file_limit = RLIM_INFINITY) {
    std::string program = runner();
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv{program.data()};
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string tmpdir = temporary_files.empty() ? temp.file("tmp") : temporary_files;
    pid_t pid = fork();
    if (pid == 0) {
      if (!working_folder.empty() && chdir(working_folder.c_str()) != 0) _exit(126);
      setenv("TMPDIR", tmpdir.c_str(), 1);
      setenv("TREVIKERROR", folder.path().c_str(), 1);
      if (!cache_home.empty()) setenv("XDG_CACHE_HOME", cache_home.c_str(), 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{file_limit, file_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      execv(argv[0], argv.data());
      _exit(127);
    }
    return pid;
  }
  static int wait_for(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  }
  // Builds `model` (a model text in `folder`) into `built` by the
  // model-builder program, run from the folder as a user runs it; its wait
  // status.
  int run_model_builder(const std::string& builder, const char* model, const char* built) {
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(folder.path().c_str()) != 0) _exit(126);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl(builder.c_str(), builder.c_str(), model, built, static_cast<char*>(nullptr));
      _exit(127);
    }
    return wait_for(pid);
  }
  std::vector<std::string> leftovers(const std::string& path) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) names.push_back(entry.path().filename().string());
    return names;
  }

  delvo_test::temp_dir folder;
  delvo_test::temp_dir temp;
  std::string working_folder;  // where the child starts; empty: where the test runs
  std::string temporary_files;  // the child's TMPDIR; empty: "tmp" in `temp`
  std::string cache_home;  // the child's XDG_CACHE_HOME; empty: as the test's
};

TEST_F(DelvosimRunTest, ATableThatCannotBeWrittenLeavesTheEarlierOne) {
  std::string model = write_model(
      "stock = INTEG(1.2345678, 0.12345678) ~~|\nother = stock * 1.1111111 ~~|\n"
      "FINAL TIME = 2000 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
      "long");
  // A run as usual gives the sizes of the run file and of the table.
  int status = wait_for(start({model, "--run", folder.file("kept"), "--out", folder.file("full.txt")}));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto run_size = fs::file_size(folder.file("kept.qdf"));
  auto table_size = fs::file_size(folder.file("full.txt"));
  ASSERT_GT(table_size, run_size + 4096) << "the table must be the largest file written";

  // The run file fits under the limit; the table does not.
  folder.write("table.txt", "the earlier table\n");
  status = wait_for(start({model, "--out", folder.file("table.txt")}, (run_size + table_size) / 2));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(folder.read("table.txt"), "the earlier table\n");
  for (const std::string& name : leftovers(folder.path())) EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
  EXPECT_TRUE(leftovers(temp.file("tmp")).empty());
}

// However the program ends, its temporary folder goes with it: with the
// run file in it, or empty after a failure.
TEST_F(DelvosimRunTest, ARunThatEndsLeavesNoTemporaryFolder) {
  std::string model = write_model(
      "stock = INTEG(1, 0.5) ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\n"
      "SAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
      "short");
  struct end_case {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{model}, 0},
      {{model, "--out", folder.file("table.txt")}, 0},
      {{model, "--set", "nothing=1"}, 1},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    int status = wait_for(start(c.arguments));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
    EXPECT_TRUE(leftovers(temp.file("tmp")).empty());
  }
}

// A temporary folder that cannot be made fails the run that needs one with
// the program's message, not a crash; a run kept under its name needs none.
TEST_F(DelvosimRunTest, OnlyARunNobodyKeepsNeedsATemporaryFolder) {
  std::string model = write_model(
      "stock = INTEG(1, 0.5) ~~|\nFINAL TIME = 4 ~~|\nINITIAL TIME = 0 ~~|\n"
      "SAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
      "short");
  folder.write("plain.txt", "not a folder\n");
  struct folder_case {
    std::string temporary_files;
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {folder.file("missing"), {model}, 1},
      {folder.file("plain.txt"), {model}, 1},
      {folder.file("missing"), {model, "--run", folder.file("kept")}, 0},
  };
  for (const folder_case& c : cases) {
    SCOPED_TRACE(c.temporary_files + " " + c.arguments.back());
    temporary_files = c.temporary_files;
    int status = wait_for(start(c.arguments));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
  }
  EXPECT_TRUE(fs::exists(folder.file("kept.qdf")));
  EXPECT_FALSE(fs::exists(folder.file("missing")));
}

TEST_F(DelvosimRunTest, ARunStoppedBySignalLeavesNoTemporaryFolder) {
  std::string model = write_model(
      "stock = INTEG(1, 0) ~~|\nFINAL TIME = 1e+07 ~~|\nINITIAL TIME = 0 ~~|\n"
      "SAVEPER = FINAL TIME ~~|\nTIME STEP = 1 ~~|\n",
      "endless");
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    // The signal goes as soon as the runner has made its folder.
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, temp.file("tmp").c_str(), IN_CREATE), 0);
    pid_t pid = start({model});
    alignas(inotify_event) char events[4096];
    ASSERT_GT(read(watch, events, sizeof events), 0);
    close(watch);
    kill(pid, signal_number);
    int status = wait_for(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_TRUE(leftovers(temp.file("tmp")).empty());
  }
}

// The value a parameter line of a .out file gives `name` ("... name = value ...").
double out_value(const std::string& out, const std::string& name) {
  size_t at = out.find("\n" + name + " = ");
  if (at == std::string::npos) at = out.find(" " + name + " = ");
  if (at == std::string::npos) return -1;
  return std::strtod(out.c_str() + out.find(" = ", at) + 3, nullptr);
}

// The value of `column` in the last row of a run table.
double final_value(const std::string& table, const std::string& column) {
  auto cells = [](const std::string& line) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
      size_t tab = line.find('\t', at);
      out.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) return out;
      at = tab + 1;
    }
  };
  const std::vector<std::string> header = cells(table.substr(0, table.find('\n')));
  std::string rest = table;
  while (!rest.empty() && rest.back() == '\n') rest.pop_back();
  const std::vector<std::string> last = cells(rest.substr(rest.rfind('\n') + 1));
  for (size_t i = 0; i < header.size() && i < last.size(); ++i)
    if (header[i] == column) return std::strtod(last[i].c_str(), nullptr);
  return -1;
}

std::vector<double> column_values(const std::string& table, const std::string& column);

TEST_F(DelvosimRunTest, CalibrationThroughTheOptimizeMenu) {
  std::string model = write_model(
      "population = INTEG(growth, 10) ~~|\n"
      "growth = growth rate * population * (1 - population / capacity) ~~|\n"
      "growth rate = 0.3 ~~|\ncapacity = 1000 ~~|\n"
      "FINAL TIME = 40 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 0.25 ~~|\n",
      "logistic");
  // The data: a run of the same model at the known values.
  int status = wait_for(start({model, "--run", folder.file("truth"), "--out", folder.file("truth.tab")}));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  folder.write("fit.qoc",
               ":OPTIMIZER = POWELL\n:PASSES = 2\n:TRACE = 1\n"
               "0.01 <= growth rate = 0.05 <= 2\n100 <= capacity = 300 <= 5000\n");
  folder.write("fit.qpd", "*C\npopulation|population/1\n");
  auto calibrate = [&](const std::string& run, const std::string& data = "truth") {
    return wait_for(start({model, "--command", "SIMULATE>OPTPARM|" + folder.file("fit.qoc"), "--command",
                           "SIMULATE>PAYOFF|" + folder.file("fit.qpd"), "--command",
                           "SIMULATE>DATA|" + folder.file(data), "--menu", "RUN_OPTIMIZE", "--run",
                           folder.file(run), "--out", folder.file(run + ".tab")}));
  };
  const std::string truth_table = folder.read("truth.tab");
  ASSERT_GT(final_value(truth_table, "population"), 900) << truth_table.substr(0, 200);
  status = calibrate("fit");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string out = folder.read("fit.out");
  EXPECT_NEAR(out_value(out, "growth rate"), 0.3, 0.3 * 0.005) << out;
  EXPECT_NEAR(out_value(out, "capacity"), 1000, 1000 * 0.005) << out;
  // The final run follows the recovered constants: its population ends where
  // the data's does.
  EXPECT_NEAR(final_value(folder.read("fit.tab"), "population"), final_value(truth_table, "population"),
              final_value(truth_table, "population") * 0.005);
  // The fit report of the final run: R squared near 1.
  const std::string report = folder.read("fit.rep");
  const size_t line = report.find("*C\tpopulation");
  ASSERT_NE(line, std::string::npos) << report;
  std::vector<std::string> fields;
  for (size_t at = line; at < report.size() && report[at] != '\n';) {
    size_t tab = report.find_first_of("\t\n", at);
    fields.push_back(report.substr(at, tab - at));
    at = report[tab] == '\t' ? tab + 1 : tab;
  }
  ASSERT_GT(fields.size(), 7u) << report;
  EXPECT_GT(std::strtod(fields[7].c_str(), nullptr), 0.999) << report;

  // Again: the same files, byte for byte.
  status = calibrate("again");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(folder.read("again.out"), out);
  EXPECT_EQ(folder.read("again_trace.tab"), folder.read("fit_trace.tab"));
  EXPECT_EQ(folder.read("again_trace.dat"), folder.read("fit_trace.dat"));

  // The same data as a dataset run (converted from a DAT file) calibrate
  // alike.
  std::string dat = "population\n";
  const std::vector<double> times = column_values(truth_table, "Time");
  const std::vector<double> populations = column_values(truth_table, "population");
  ASSERT_EQ(times.size(), populations.size());
  for (size_t i = 0; i < times.size(); ++i)
    dat += std::to_string(times[i]) + " " + std::to_string(populations[i]) + "\n";
  folder.write("truth.dat", dat);
  status = wait_for(start({model, "--command", "MENU>DAT2QDF|" + folder.file("truth.dat") + "|" + folder.file("measured"),
                           "--out", folder.file("plain.tab")}));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  status = calibrate("fromdata", "measured");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string from_data = folder.read("fromdata.out");
  EXPECT_NEAR(out_value(from_data, "growth rate"), 0.3, 0.3 * 0.005) << from_data;
  EXPECT_NEAR(out_value(from_data, "capacity"), 1000, 1000 * 0.005) << from_data;
}

// The values of `column` in a run table, row by row.
std::vector<double> column_values(const std::string& table, const std::string& column) {
  std::vector<double> values;
  size_t index = std::string::npos;
  size_t line_start = 0;
  for (bool header = true; line_start < table.size(); header = false) {
    size_t end = table.find('\n', line_start);
    if (end == std::string::npos) end = table.size();
    std::string line = table.substr(line_start, end - line_start);
    line_start = end + 1;
    std::vector<std::string> cells;
    for (size_t at = 0;;) {
      size_t tab = line.find('\t', at);
      cells.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
      if (tab == std::string::npos) break;
      at = tab + 1;
    }
    if (header) {
      for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == column) index = i;
      if (index == std::string::npos) return values;
    } else if (index < cells.size()) {
      values.push_back(std::strtod(cells[index].c_str(), nullptr));
    }
  }
  return values;
}

// Lookups read from a workbook, written with "=" as well as in the call
// form, per element and over a subset, and names quoted with backslashes:
// built by model-builder from the text and run by delvosim-run from the
// model's folder, with the workbooks named relative to it.
TEST_F(DelvosimRunTest, ModelTextsBuildAndRunToTheirValues) {
  const std::string builder = engine_folder() + "model-builder";
  if (!fs::exists(builder)) GTEST_SKIP() << "model-builder was not built";
  // Rows 1-5 hold times down column A and two series beside them (a blank in
  // b); rows 6-8 hold x values across row 6 with two y rows (a blank in ya).
  delvo_test::workbook_spec book{{{"Sheet1",
                                   {{"Time", "a", "b"},
                                    {"0", "10", "20"},
                                    {"1", "12", delvo_test::STYLED_BLANK},
                                    {"2", "14", "26"},
                                    {"3", "16", "28"},
                                    {"x", "0", "1", "2", "3"},
                                    {"ya", "5", "6", "", "8"},
                                    {"yb", "1", "2", "3", "4"}}}},
                                 {}};
  delvo_test::write_xlsx(folder.file("inputs.xlsx"), book);
  delvo_test::write_xls(folder.file("inputs.xls"), book);
  const std::string control =
      "FINAL TIME = 3 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = TIME STEP ~~|\nTIME STEP = 0.5 ~~|\n";
  const std::vector<double> a_series{10, 11, 12, 13, 14, 15, 16};
  const std::vector<double> b_series{20, 21.5, 23, 24.5, 26, 27, 28};
  const std::vector<double> ya_row{5, 5.5, 6, 6.5, 7, 7.5, 8};
  const std::vector<double> yb_row{1, 1.5, 2, 2.5, 3, 3.5, 4};
  struct lookup_case {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::vector<double>>> columns;
  };
  const std::vector<lookup_case> cases = {
      {"down a column",
       "pull = GET DIRECT LOOKUPS('inputs.xlsx', 'Sheet1', 'A', 'B2') ~~|\nseen = pull(Time) ~~|\n",
       {{"seen", a_series}}},
      {"across a row, the blank no point",
       "pull = GET XLS LOOKUPS('inputs.xlsx', 'Sheet1', '6', 'B7') ~~|\nseen = pull(Time) ~~|\n",
       {{"seen", ya_row}}},
      {"per element, from both workbooks",
       "k : a, b ~~|\npull[a] = GET DIRECT LOOKUPS('inputs.xlsx','Sheet1','A','B2') ~~|\n"
       "pull[b] = GET DIRECT LOOKUPS('inputs.xls','Sheet1','A','C2') ~~|\nseen[k] = pull[k](Time) ~~|\n",
       {{"seen[a]", a_series}, {"seen[b]", b_series}}},
      {"over the whole range",
       "k : a, b ~~|\npull[k] = GET DIRECT LOOKUPS('inputs.xls', 'Sheet1', 'A', 'B2') ~~|\n"
       "seen[k] = pull[k](Time) ~~|\n",
       {{"seen[a]", a_series}, {"seen[b]", b_series}}},
      {"a subset in both forms",
       "side : A, B ~~|\nrows : r1, r2 ~~|\n"
       "grid[A, rows]( GET XLS LOOKUPS('inputs.xls','Sheet1','6','B7')) ~~|\n"
       "grid[B, rows] = GET XLS LOOKUPS('inputs.xlsx','Sheet1','6','B7') ~~|\n"
       "seen[side, rows] = grid[side, rows](Time) ~~|\n",
       {{"seen[A,r1]", ya_row}, {"seen[B,r1]", ya_row}, {"seen[A,r2]", yb_row}, {"seen[B,r2]", yb_row}}},
      {"a backslash before an escaped quote in a name",
       "\"back \\\\\"slash\" = 3 ~ Dmnl ~ a comment with a \" |\ntwice = 2 * \"back \\\\\"slash\" ~~|\n",
       {{"twice", std::vector<double>(7, 6)}}},
      {"a quoted name continued over a line", "\"a long, \\\nname\" = 4 ~~|\nseen = \"a long, name\" ~~|\n",
       {{"seen", std::vector<double>(7, 4)}}},
      {"an odd number of quotes in comments",
       "\"room temp\" = 20 ~ Degrees ~ \"The room\" temperature\" cannot go below 0 |\n"
       "seen = \"room temp\" ~~ a \"quote | \nother = 1 ~ Dmnl ~ \" ~ and \"\" \\\n more |\n",
       {{"seen", std::vector<double>(7, 20)}, {"other", std::vector<double>(7, 1)}}},
  };
  working_folder = folder.path();
  for (const lookup_case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.write("lookups.mdl", c.text + control);
    std::remove(folder.file("lookups.qmf").c_str());
    std::remove(folder.file("table.txt").c_str());
    int status = run_model_builder(builder, "lookups.mdl", "lookups.qmf");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "model-builder: " << status;
    status = wait_for(start({"lookups.qmf", "--out", "table.txt"}));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "delvosim-run: " << status;
    const std::string table = folder.read("table.txt");
    for (const auto& [column, expected] : c.columns) {
      std::vector<double> got = column_values(table, column);
      ASSERT_EQ(got.size(), expected.size()) << column << "\n" << table;
      for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-4) << column << " row " << i;
    }
  }
}

// A chain of 300,000 equations, each using the one before, is built by
// model-builder and ordered, made and run by delvosim-run (its code made
// afresh: the cache of kept code is the test's own, empty). The ordering
// once recursed through every link of the chain and ran out of stack.
TEST_F(DelvosimRunTest, AChainOf300000EquationsBuildsAndRuns) {
  const std::string builder = engine_folder() + "model-builder";
  if (!fs::exists(builder)) GTEST_SKIP() << "model-builder was not built";
  constexpr int LINKS = 300000;
  std::string text = "c0 = 1 ~~|\n";
  text.reserve(size_t{LINKS} * 24);
  for (int i = 1; i < LINKS; ++i) text += "c" + std::to_string(i) + " = c" + std::to_string(i - 1) + " + 1 ~~|\n";
  text += "FINAL TIME = 1 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n";
  folder.write("chain.mdl", text);
  int status = run_model_builder(builder, "chain.mdl", "chain.qmf");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "model-builder: " << status;
  working_folder = folder.path();
  cache_home = temp.file("cache");
  status = wait_for(start({"chain.qmf", "--out", "table.txt"}));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "delvosim-run: " << status;
  const std::string table = folder.read("table.txt");
  EXPECT_EQ(column_values(table, "c" + std::to_string(LINKS - 1)), std::vector<double>(2, LINKS));
  EXPECT_EQ(column_values(table, "c150000"), std::vector<double>(2, 150001));
}

// The table has a row for each saved time, and a data variable's values
// each at its own time: data that run past FINAL TIME add no rows, and
// data that start after INITIAL TIME leave the rows before them blank.
TEST_F(DelvosimRunTest, TheTableHoldsTheSavedTimesWithDataAtTheirOwn) {
  working_folder = folder.path();
  delvo_test::workbook_spec book{{{"Data",
                                   {{"Time", "births", "b"},
                                    {"0", "10", ""},
                                    {"1", "11", ""},
                                    {"2", "12", ""},
                                    {"3", "13", "10"},
                                    {"4", "14", "11"},
                                    {"5", "15", "12"},
                                    {"6", "16", ""},
                                    {"7", "17", ""}}}},
                                 {}};
  delvo_test::write_xlsx(folder.file("data_import.xlsx"), book);
  struct data_case {
    const char* what;
    const char* equation;
    const char* final_time;
    const char* table;
  };
  const data_case cases[] = {
      {"data past FINAL TIME", "births := GET XLS DATA('data_import.xlsx', 'Data', 'A', 'B2') ~~|\n", "3",
       "Time\tbirths\tFINAL TIME\tINITIAL TIME\tSAVEPER\tTIME STEP\n"
       "0\t10\t3\t0\t1\t1\n1\t11\t3\t0\t1\t1\n2\t12\t3\t0\t1\t1\n3\t13\t3\t0\t1\t1\n"},
      {"data after INITIAL TIME", "b := GET XLS DATA('data_import.xlsx', 'Data', 'A', 'C2') ~~|\n", "5",
       "Time\tb\tFINAL TIME\tINITIAL TIME\tSAVEPER\tTIME STEP\n"
       "0\t\t5\t0\t1\t1\n1\t\t5\t0\t1\t1\n2\t\t5\t0\t1\t1\n3\t10\t5\t0\t1\t1\n"
       "4\t11\t5\t0\t1\t1\n5\t12\t5\t0\t1\t1\n"},
  };
  for (const data_case& c : cases) {
    write_model(std::string(c.equation) + "FINAL TIME = " + c.final_time +
                    " ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
                "data");
    // From the run file, and from the run held in memory when no file is kept.
    for (bool kept : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (kept ? ", run file" : ", held run"));
      std::vector<std::string> arguments{"data.qmf", "--out", "data.tab"};
      if (kept) arguments.insert(arguments.end(), {"--run", "data"});
      const int status = wait_for(start(arguments));
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(folder.read("data.tab"), c.table);
    }
  }
}

// A game played to half time by one delvosim-run and continued from its run
// file to FINAL TIME by another gives the table of the same game played in
// one process, with a smoothing, a fixed delay and random numbers; the
// supply_line sample's game so continued gives its plain run's table.
TEST_F(DelvosimRunTest, AGameContinuedByAnotherProcessEqualsOnePlayedInOne) {
  working_folder = folder.path();
  write_model(
      "stock = INTEG(noise + arrived - smoothed, 5) ~~|\n"
      "noise = RANDOM UNIFORM(0, 1, 0) ~~|\n"
      "arrived = DELAY FIXED(noise * 10, 2, 1) ~~|\n"
      "smoothed = SMOOTH(stock, 3) ~~|\n"
      "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 0.5 ~~|\nTIME STEP = 0.5 ~~|\n",
      "kept");
  auto ran = [&](const std::vector<std::string>& arguments) {
    const int status = wait_for(start(arguments));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  ASSERT_TRUE(ran({"kept.qmf", "--run", "one", "--command", "GAME>GAMEINTERVAL|5", "--menu", "GAME", "--after",
                   "GAME>GAMEON", "--after", "GAME>GAMEON", "--out", "one.tab"}));
  ASSERT_TRUE(ran({"kept.qmf", "--run", "two", "--command", "GAME>GAMEINTERVAL|5", "--menu", "GAME", "--after",
                   "GAME>GAMEON", "--out", "half.tab"}));
  ASSERT_TRUE(ran({"kept.qmf", "--run", "two", "--command", "GAME>RELOAD", "--menu", "GAME", "--after",
                   "GAME>GAMEINTERVAL|5", "--after", "GAME>GAMEON", "--out", "two.tab"}));
  const std::string one = folder.read("one.tab");
  ASSERT_NE(column_values(one, "noise").size(), 0u) << one;
  EXPECT_EQ(column_values(one, "Time").back(), 10);
  EXPECT_EQ(folder.read("two.tab"), one);

  const std::string sample = engine_folder() + "samples/supply_line.qmf";
  if (!fs::exists(sample)) GTEST_SKIP() << "the samples were not built";
  fs::copy_file(sample, folder.file("supply_line.qmf"));
  ASSERT_TRUE(ran({"supply_line.qmf", "--out", "plain.tab"}));
  ASSERT_TRUE(ran({"supply_line.qmf", "--run", "g", "--command", "GAME>GAMEINTERVAL|26", "--menu", "GAME", "--after",
                   "GAME>GAMEON", "--out", "first.tab"}));
  ASSERT_TRUE(ran({"supply_line.qmf", "--run", "g", "--command", "GAME>RELOAD", "--menu", "GAME", "--after",
                   "GAME>GAMEINTERVAL|26", "--after", "GAME>GAMEON", "--out", "g.tab"}));
  EXPECT_EQ(folder.read("g.tab"), folder.read("plain.tab"));
}

// A game taken back with BACKUP (one interval, or to a time given) and
// played on to FINAL TIME gives the table of the game played straight
// through, whether the step back comes in the process that played the game
// or in another that continued it from its run file: the file is written on
// from the time taken back to, not behind its old end, and keeps room for
// the rest of the game.
TEST_F(DelvosimRunTest, AGameSteppedBackPlaysOnFromWhereItStands) {
  working_folder = folder.path();
  write_model(
      "stock = INTEG(growth, 5) ~~|\ngrowth = 0.1 * stock + Time ~~|\n"
      "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 0.5 ~~|\nTIME STEP = 0.25 ~~|\n",
      "back");
  auto ran = [&](std::vector<std::string> arguments, const char* run, const char* table) {
    arguments.insert(arguments.begin(), {"back.qmf", "--run", run});
    if (table) arguments.insert(arguments.end(), {"--out", table});
    const int status = wait_for(start(arguments));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  const std::vector<std::string> game{"--command", "GAME>GAMEINTERVAL|2.5", "--menu", "GAME"};
  auto with = [](std::vector<std::string> first, const std::vector<std::string>& then) {
    for (const std::string& a : then) first.insert(first.end(), {"--after", a});
    return first;
  };
  ASSERT_TRUE(ran(with(game, {"GAME>GAMEON", "GAME>GAMEON", "GAME>GAMEON", "GAME>GAMEON"}), "straight", "straight.tab"));
  const std::string straight = folder.read("straight.tab");
  ASSERT_EQ(column_values(straight, "Time").back(), 10) << straight;

  struct step_back {
    const char* backup;
    bool two_processes;
  };
  const step_back cases[] = {
      {"GAME>BACKUP", false}, {"GAME>BACKUP|5", false}, {"GAME>BACKUP", true}, {"GAME>BACKUP|5", true}};
  int n = 0;
  for (const step_back& c : cases) {
    SCOPED_TRACE(std::string(c.backup) + (c.two_processes ? ", two processes" : ", one process"));
    const std::string run = "g" + std::to_string(++n), table = run + ".tab";
    if (c.two_processes) {
      ASSERT_TRUE(ran(with(game, {"GAME>GAMEON", "GAME>GAMEON", "GAME>GAMEON"}), run.c_str(), nullptr));
      ASSERT_TRUE(ran(with({"--command", "GAME>RELOAD", "--menu", "GAME"},
                           {"GAME>GAMEINTERVAL|2.5", c.backup, "GAME>GAMEON", "GAME>GAMEON"}),
                      run.c_str(), table.c_str()));
    } else {
      ASSERT_TRUE(ran(with(game, {"GAME>GAMEON", "GAME>GAMEON", "GAME>GAMEON", c.backup, "GAME>GAMEON", "GAME>GAMEON"}),
                      run.c_str(), table.c_str()));
    }
    EXPECT_EQ(folder.read(table), straight);
  }
}

}  // namespace

namespace {

// What the runner printed and said.
struct run_output {
  int status = -1;
  std::string out, err;
  bool operator==(const run_output&) const = default;
};

// Runs the runner with TMPDIR in `tmpdir`, standard output through a pipe
// (a stream, as a user's pipe is) and standard error into a file.
run_output run_capturing(const std::vector<std::string>& arguments, const std::string& tmpdir,
                         const std::string& err_file) {
  std::string program = runner();
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv{program.data()};
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    setenv("TMPDIR", tmpdir.c_str(), 1);
    int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out[1], 1);
    dup2(err, 2);
    close(out[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  run_output result;
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 256 + status;
  FILE* err = fopen(err_file.c_str(), "rb");
  for (size_t n; err && (n = fread(buffer, 1, sizeof buffer, err)) > 0;) result.err.append(buffer, n);
  if (err) fclose(err);
  return result;
}

}  // namespace

// A run nobody keeps is not written to a file and read back for its table:
// the table (and what the runner says) is the same, byte for byte, as that
// of the run kept in a file, for every sample and a chain of stocks, with
// every saving interval, integration method and place the table goes to.
TEST_F(DelvosimRunTest, AScratchRunPrintsTheTableOfTheRunFileItWouldHaveWritten) {
  std::vector<std::string> models;
  const std::string samples = engine_folder() + "samples";
  if (fs::exists(samples))
    for (const auto& entry : fs::directory_iterator(samples))
      if (entry.path().extension() == ".qmf") models.push_back(entry.path().string());
  std::sort(models.begin(), models.end());
  std::string chain;
  for (int i = 0; i < 10; ++i) {
    const std::string n = std::to_string(i), in = i ? "Flow " + std::to_string(i - 1) : "Source Flow";
    chain += "Stock " + n + " = INTEG(" + in + " - Flow " + n + ", " + std::to_string(1 + i % 7) + ") ~ Units ~ |\n" +
             "Flow " + n + " = Stock " + n + " / Delay " + n + " * (1 + 0.1 * Pressure " + n + ") ~ Units/Month ~ |\n" +
             "Pressure " + n + " = Stock " + n + " / (1 + Stock " + n + ") - 0.5 ~ Dmnl ~ |\n" + "Delay " + n +
             " = " + std::to_string(2 + i % 5) + " ~ Month ~ |\n";
  }
  chain += "Source Flow = 10 + 2 * (Time - 4 * INTEGER(Time / 4)) ~ Units/Month ~ |\n"
           "FINAL TIME = 1 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 0.1 ~~|\nTIME STEP = 0.125 ~~|\n";
  models.push_back(write_model(chain, "chain"));
  // Each option to standard output; the table also to a file and to a
  // named stream.
  const std::string table = folder.file("table.txt");
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--method", "RK4"}, {"--method", "Difference"}, {"--set", "SAVEPER=0"}, {"--set", "SAVEPER=0.5"},
      {"--set", "TIME STEP=0.0625"}, {"--set", "FINAL TIME=0"}, {"--out", table}, {"--out", "/dev/stdout"}};
  for (const std::string& model : models) {
    // Every model as it is; those of a chain of stocks and of data
    // variables with every option.
    const bool every = model.find("chain") != std::string::npos || model.find("data_import") != std::string::npos;
    for (const auto& option : cases) {
      if (!every && !option.empty()) continue;
      std::vector<std::string> arguments{model};
      arguments.insert(arguments.end(), option.begin(), option.end());
      SCOPED_TRACE(::testing::PrintToString(arguments));
      const bool to_file = !option.empty() && option[1] == table;
      run_output scratch = run_capturing(arguments, temp.file("tmp"), folder.file("err.txt"));
      if (to_file) scratch.out = folder.read("table.txt");
      arguments.insert(arguments.end(), {"--run", folder.file("kept")});
      run_output kept = run_capturing(arguments, temp.file("tmp"), folder.file("err.txt"));
      if (to_file) kept.out = folder.read("table.txt");
      EXPECT_TRUE(fs::exists(folder.file("kept.qdf")) || kept.status != 0);
      EXPECT_EQ(scratch.status, kept.status);
      EXPECT_EQ(scratch.out, kept.out);
      EXPECT_EQ(scratch.err, kept.err);
      EXPECT_TRUE(!scratch.out.empty() || scratch.status != 0);
      fs::remove(folder.file("kept.qdf"));
      EXPECT_TRUE(leftovers(temp.file("tmp")).empty());
    }
  }
}

// Two runners given one run name with different settings: while the first
// is between its run and its end (printing its table into a pipe nobody
// reads yet, the table larger than the pipe holds), the second is refused
// with the run's name, and the first prints its own run. Once the first has
// ended, the name is free again.
TEST_F(DelvosimRunTest, ARunNameIsOneRunnersUntilItEnds) {
  const std::string model = write_model(
      "stock = INTEG(rate, 0) ~~|\nrate = 1 ~~|\nFINAL TIME = 20000 ~~|\nINITIAL TIME = 0 ~~|\n"
      "SAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
      "shared");
  const std::string run = folder.file("same");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    setenv("TMPDIR", temp.file("tmp").c_str(), 1);
    dup2(out[1], 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    close(out[0]);
    const std::string program = runner();
    execl(program.c_str(), program.c_str(), model.c_str(), "--run", run.c_str(), "--set", "rate=1",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  // The first table's start: the first runner has made its run.
  pollfd ready{out[0], POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, -1), 1);
  const run_output second =
      run_capturing({model, "--run", run, "--set", "rate=2"}, temp.file("tmp"), folder.file("err.txt"));
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find("the run " + run + " is being made by another delvosim-run (process " +
                            std::to_string(first) + ")"),
            std::string::npos)
      << second.err;
  EXPECT_TRUE(second.out.empty());
  std::string table;
  char buffer[65536];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) table.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  const int status = wait_for(first);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(final_value(table, "stock"), 20000);

  const run_output after =
      run_capturing({model, "--run", run, "--set", "rate=2"}, temp.file("tmp"), folder.file("err.txt"));
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(final_value(after.out, "stock"), 40000);
}

// A command file's messages are told as its lines give them: the runner's
// standard error is a small pipe the test reads only once the first message
// is there, and the file's messages are more than the pipe holds, so a
// runner telling them as they come is still inside the file (its last line
// not yet run) when the first one arrives.
TEST_F(DelvosimRunTest, ACommandFilesMessagesComeAsItsLinesRun) {
  const std::string model = write_model(
      "x = 1 ~~|\nFINAL TIME = 1 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n", "said");
  std::string lines;
  for (int i = 0; i < 2000; ++i) lines += "NOSUCH>x\n";
  folder.write("said.cmd", lines + "LOG>CREATE|" + folder.file("after.txt") + "\n");
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  fcntl(err[1], F_SETPIPE_SZ, 4096);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("TMPDIR", temp.file("tmp").c_str(), 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(err[1], 2);
    close(err[0]);
    const std::string program = runner();
    execl(program.c_str(), program.c_str(), model.c_str(), "--commands", folder.file("said.cmd").c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  std::string said;
  char buffer[65536];
  ssize_t n = read(err[0], buffer, 64);
  ASSERT_GT(n, 0);
  EXPECT_FALSE(fs::exists(folder.file("after.txt"))) << "the messages waited for the file's end";
  said.append(buffer, static_cast<size_t>(n));
  while ((n = read(err[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<size_t>(n));
  close(err[0]);
  const int status = wait_for(child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(fs::exists(folder.file("after.txt")));
  EXPECT_NE(said.find("Unknown command category"), std::string::npos) << said.substr(0, 300);
  EXPECT_NE(said.find("refused commands of the command file"), std::string::npos) << said.substr(said.size() - 300);
}
