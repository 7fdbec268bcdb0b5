// The engine's sensitivity dialogs opened by delvosim-run (--dialog) and
// filled in as a user fills them, by the rules of --responder: typing into
// the fields, choosing from the list, clicking the buttons a user sees. The
// files written are what the fields said, and a sensitivity run takes them.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/engine_state.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string runner() { return engine_folder() + "delvosim-run"; }

// Runs the runner in `folder` with standard output and error thrown away;
// its exit status.
int run_in(const std::string& folder, const std::vector<std::string>& arguments) {
  std::string program = runner();
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv{program.data()};
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 256 + status;
}

// Every rule answers strictly: a dialog the rules leave unanswered is
// cancelled, and one laid out wrong fails the run.
const std::string STRICT = "strict on\n";
// The sensitivity page's fields: the file name, a constant with a
// distribution and its arguments added to the list, the sampling and the
// number of simulations.
const std::string UNIFORM_LINE =
    "set 1142 \"sweep\" set 1152 \"growth rate\" set 1156 \"0.02\" set 1157 \"0.05\" press 1134 "
    "press 1155 set 1150 \"20\" ";
const std::string NORMAL_LINE =
    "set 1142 \"sweep\" set 1152 \"growth rate\" choose 1138 \"RANDOM_NORMAL\" set 1156 \"0\" set 1157 \"0.1\" "
    "set 1158 \"0.03\" set 1159 \"0.01\" press 1134 press 1144 set 1150 \"8\" ";

TEST(DelvosimRunDialogs, TheSensitivityDialogsWriteWhatTheUserFilledIn) {
  if (!fs::exists(runner())) GTEST_SKIP() << "delvosim-run was not built";
  struct dialog_case {
    const char* name;
    std::vector<std::string> options;
    std::string rules;
    int status;
    const char* control;    // the control file's text, null: none written
    const char* save_list;  // the save list's text, null: none written
  } cases[] = {
      {"alone", {"--dialog", "sensitivity"}, "when dialog template 251 " + UNIFORM_LINE + "press IDOK\n", 0,
       "20,U,1234,,0\ngrowth rate=RANDOM_UNIFORM(0.02,0.05)\n", nullptr},
      // Both pages, one after the other; the written files make a
      // sensitivity run.
      {"wizard",
       {"--dialog", "wizard", "--command", "SIMULATE>SENSSAVELIST|kept.lst", "--command",
        "SIMULATE>SENSITIVITY|sweep.qsc", "--menu", "RUN_SENSITIVITY", "--run", "swept"},
       "when dialog template 252 " + NORMAL_LINE +
           "press 1080 set 1085 \"kept\" set 1089 \"stock\" press 1082 set 1089 \"flow\" press 1082 press 1075\n",
       0, "8,L,1234,,0\ngrowth rate=RANDOM_NORMAL(0,0.1,0.03,0.01)\n", "stock\nflow\n"},
      {"save list", {"--dialog", "save-list"},
       "when dialog template 196 set 1085 \"kept\" set 1089 \"stock\" press 1082 press IDOK\n", 0, nullptr,
       "stock\n"},
      // A parameter left in the fields is asked about (Yes adds it) before
      // the file is written.
      {"pending",
       {"--dialog", "sensitivity"},
       "when dialog template 251 set 1142 \"sweep\" set 1152 \"growth rate\" set 1156 \"1\" set 1157 \"2\" press IDOK\n"
       "when message box press IDYES\n",
       0, "200,M,1234,,0\ngrowth rate=RANDOM_UNIFORM(1,2)\n", nullptr},
      // Cancelled: nothing is written and nothing is run.
      {"cancelled", {"--dialog", "sensitivity"}, "when dialog template 251 set 1142 \"sweep\" answer IDCANCEL\n", 1,
       nullptr, nullptr},
      // File sampling greys out the constant's field: a user cannot type
      // there, nor can the rule, and the run fails for it.
      {"greyed", {"--dialog", "sensitivity"},
       "when dialog template 251 set 1142 \"sweep\" press 1141 set 1152 \"growth rate\" press IDOK\n", 1,
       "200,F,1234,,0\n", nullptr},
  };
  for (const dialog_case& c : cases) {
    SCOPED_TRACE(c.name);
    delvo_test::temp_dir folder;
    std::string error;
    ASSERT_TRUE(model_builder::write_model_from_text(
        "stock = INTEG(flow, 100) ~~|\nflow = growth rate * stock ~~|\ngrowth rate = 0.03 ~~|\n"
        "FINAL TIME = 10 ~~|\nINITIAL TIME = 0 ~~|\nSAVEPER = 1 ~~|\nTIME STEP = 1 ~~|\n",
        "growth.mdl", folder.file("growth.qmf"), "", &error, {true}))
        << error;
    folder.write("rules.txt", STRICT + c.rules);
    std::vector<std::string> arguments{"growth.qmf", "--responder", "rules.txt"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    EXPECT_EQ(run_in(folder.path(), arguments), c.status);
    EXPECT_EQ(fs::exists(folder.file("sweep.qsc")), c.control != nullptr);
    if (c.control) {
      EXPECT_EQ(folder.read("sweep.qsc"), c.control);
    }
    EXPECT_EQ(fs::exists(folder.file("kept.lst")), c.save_list != nullptr);
    if (c.save_list) {
      EXPECT_EQ(folder.read("kept.lst"), c.save_list);
    }
    if (c.options.size() > 2) {
      EXPECT_TRUE(fs::exists(folder.file("swept.qdf"))) << "the sensitivity run was not made";
    }
  }
}

}  // namespace
