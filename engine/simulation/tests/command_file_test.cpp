// Command files: the check pass and its question, the run pass with every
// allowed category, nesting, comma lists, pre- and post-processing, and
// files that cannot be run.
#include <filesystem>

#include "engine/simulation/command_file.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/tests/command_test_support.h"

namespace {

class CommandFileTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
    clear_shown_messages();
    depths.clear();
    // A stand-in sketch window that records the command-file depth at which
    // each SKETCH command looks for it.
    sketch_links.find_sketch_window = [](engine_window) -> engine_window {
      depths.push_back(command_file_depth);
      return 5;
    };
    sketch_links.set_zoom = [](engine_window, int) { return 1; };
  }
  void TearDown() override {
    sketch_links = {};
    CommandTest::TearDown();
  }
  std::string write_file(const std::string& name, const std::string& text) {
    dir.write(name, text);
    return dir.file(name);
  }
  int run_file(const std::string& path) { return run_command_text(("SPECIAL>RUNCOMMAND|" + path).c_str()); }
  static std::vector<int> depths;
};
std::vector<int> CommandFileTest::depths;

TEST_F(CommandFileTest, CheckedWholeThenRunInOrder) {
  std::string log = dir.file("steps.log");
  std::string inner = write_file("inner.cmd", "LOG>MESSAGE|" + log + "|inner\nSKETCH>ZOOM|50\n");
  std::string text =
      "{ a command file with every category }\n"
      "! and another comment\n"
      "\n"
      "LOG>CREATE|" + log + "\n"
      "SIMULATE>RUNNAME|" + dir.file("fromfile") + "\n"
      "MENU>RUN\n"
      "SPECIAL>RUNCOMMAND|" + inner + "\n"
      "SKETCH>ZOOM|60\n"
      "TIMEAXIS>STARTTIME|2\n"
      "SETTING>EURONUMBER|1\n"
      "FLEXITUNE>AUTO|0\n"
      "FILE>CREATE|" + dir.file("made.txt") + "\n"
      "LOG>MESSAGE|" + log + "|outer\n"
      "GAME>ENDGAME\n"
      "PRINT>x\n"
      "EXPORT>x\n"
      "TEST>rate=1\n"
      "CUSTOM>graph\n"
      "WORKBENCH>Graph\n"
      "ERROR>x\n"
      "SPECIAL>MESSAGE|hello\n"
      "NOSUCH>x\n";
  std::string path = write_file("all.cmd", text);

  // Answered no, nothing runs; every refused or unknown line was shown.
  std::vector<std::string> asked;
  question_responder = [&](const std::string& q) {
    asked.push_back(q);
    return 0;
  };
  EXPECT_EQ(run_file(path), 1);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], message_text(228));
  for (int number : {232, 239, 242, 241}) EXPECT_TRUE(shown_number(number)) << number;
  EXPECT_TRUE(shown_text("TEST not allowed in command file"));
  EXPECT_TRUE(shown_text("CUSTOM, WORKBENCH and ERROR not allowed"));
  EXPECT_TRUE(shown_text("NOSUCH>x"));  // the offending line is shown
  EXPECT_FALSE(std::filesystem::exists(log));
  EXPECT_TRUE(run().run_name.empty());

  // Answered yes, the allowed lines run in order.
  question_responder = [](const std::string&) { return 1; };
  EXPECT_EQ(run_file(path), 1);
  EXPECT_TRUE(std::filesystem::exists(dir.file("fromfile.qdf")));
  EXPECT_TRUE(std::filesystem::exists(dir.file("made.txt")));
  EXPECT_EQ(settings().start_time, 2);
  EXPECT_EQ(engine_settings.xls_options[2], 1);
  std::string logged = file_text(log);
  EXPECT_NE(logged.find("inner\nouter\n"), std::string::npos) << logged;
  EXPECT_EQ(depths, (std::vector<int>{6, 5}));
  EXPECT_EQ(command_file_depth, 0);
}

TEST_F(CommandFileTest, NonInteractiveRunsWithoutAskingAndKeepsTheHostsWay) {
  std::string log = dir.file("n.log");
  std::string path = write_file("n.cmd", "SPECIAL>NOINTERACTION|1\nLOG>CREATE|" + log + "\nPRINT>x\n");
  question_responder = nullptr;  // the question answers itself
  engine_non_interactive = true;
  EXPECT_EQ(run_command_file(path.c_str(), 1), 2);
  EXPECT_TRUE(shown_number(1884));
  EXPECT_TRUE(std::filesystem::exists(log));
  EXPECT_TRUE(engine_non_interactive);
  EXPECT_TRUE(shown_number(230));
  // Only comments: nothing runs, and the file counts as run.
  EXPECT_EQ(run_command_file(write_file("c.cmd", "{x}\n!y\n").c_str(), 1), 2);
}

// NOINTERACTION holds until its file ends (each line run without asking is
// shown); the engine then asks as it did before the file, whether its host
// started it asking or not.
TEST_F(CommandFileTest, NoInteractionHoldsUntilTheFileEnds) {
  const std::string shown_line = format_text(message_text(230), "SPECIAL>MESSAGE|after");
  struct file_case {
    const char* flag;
    bool after_shown;  // the line after the flag's is shown as run without asking
  };
  const file_case files[] = {{"1", true}, {"0", false}};
  for (bool host_non_interactive : {true, false})
    for (const file_case& f : files) {
      SCOPED_TRACE(std::string(host_non_interactive ? "a host without a user" : "a host that asks") +
                   ", NOINTERACTION|" + f.flag);
      clear_shown_messages();
      engine_non_interactive = host_non_interactive;
      const std::string path =
          write_file("flag.cmd", std::string("SPECIAL>NOINTERACTION|") + f.flag + "\nSPECIAL>MESSAGE|after\n");
      EXPECT_EQ(run_command_file(path.c_str(), 1), 2);
      EXPECT_EQ(shown_text(shown_line), f.after_shown);
      EXPECT_EQ(engine_non_interactive, host_non_interactive);
    }
}

TEST_F(CommandFileTest, CommaListsAndProcessingAroundARun) {
  std::string log = dir.file("order.log");
  for (const char* n : {"a", "b", "c", "pre", "post"})
    write_file(std::string(n) + ".cmd", "LOG>MESSAGE|" + log + "|" + n + "\n");
  EXPECT_EQ(run_command_file((dir.file("a.cmd") + " , " + dir.file("b.cmd") + ",  " + dir.file("c.cmd")).c_str(), 2), 2);
  EXPECT_EQ(file_text(log), "a\nb\nc\n");
  EXPECT_EQ(run_command_file((dir.file("a.cmd") + ", ,").c_str(), 2), 1);
  EXPECT_EQ(file_text(log), "a\nb\nc\na\n");

  std::filesystem::remove(log);
  EXPECT_EQ(run_command_text(("SIMULATE>PREPROCESS|" + dir.file("pre.cmd") + "&SIMULATE>POSTPROCESS|" +
                              dir.file("post.cmd") + "&SIMULATE>RUNNAME|" + dir.file("r") + "&MENU>RUN")
                                 .c_str()),
            1);
  EXPECT_EQ(file_text(log), "pre\npost\n");
}

// Each line of a command file is a command as one sent alone is: the
// scratch memory it took goes once it is done. A file of sixty runs holds
// what a file of three holds at its end, where each run had held its part
// until the file ended.
TEST_F(CommandFileTest, ALinesScratchMemoryGoesWhenTheLineIsDone) {
  auto held_after = [&](int runs) {
    std::string text = "SIMULATE>RUNNAME|" + dir.file("many") + "\n";
    for (int i = 0; i < runs; ++i) text += "MENU>RUN\nSIMULATE>SETVAL|rate=2\n";
    const std::string path = write_file("runs" + std::to_string(runs) + ".cmd", text);
    scratch_release_all();
    EXPECT_EQ(run_file(path), 1);
    return scratch_chunk_count();
  };
  const int32_t few = held_after(3);
  EXPECT_EQ(held_after(60), few);
}

TEST_F(CommandFileTest, FilesThatCannotRun) {
  EXPECT_EQ(run_command_file(dir.file("missing.cmd").c_str(), 1), 0);
  EXPECT_TRUE(shown_number(227));
  EXPECT_EQ(run_command_file(write_file("x.txt", "MENU>RUN\n").c_str(), 1), 1);
  EXPECT_TRUE(shown_number(226));
  // A data-link change file goes through the change-file reader (in the
  // mode that goes on past what fails) to the data link, which takes only
  // commands from it; a data-link command file goes to the data link, and
  // one that is missing is reported.
  EXPECT_EQ(run_command_file(write_file("changes.qdi", "rate=2\n").c_str(), 1), 1);
  EXPECT_TRUE(shown_number(2584));
  EXPECT_TRUE(shown_number(841));
  EXPECT_EQ(run_command_file(write_file("query.qdo", "select\n").c_str(), 1), 1);
  EXPECT_FALSE(shown_number(849));
  EXPECT_EQ(run_command_file(dir.file("missing.qdo").c_str(), 1), 1);
  EXPECT_TRUE(shown_number(849));

  // A file that runs itself runs once.
  std::string log = dir.file("self.log");
  std::string self = dir.file("self.cmd");
  write_file("self.cmd", "LOG>MESSAGE|" + log + "|once\nSPECIAL>RUNCOMMAND|" + self + "\n");
  EXPECT_EQ(run_command_file(self.c_str(), 1), 2);
  EXPECT_EQ(file_text(log), "once\n");
  EXPECT_TRUE(shown_number(243));

  // Files nest five deep; the sixth does not run.
  for (int i = 1; i <= 6; ++i)
    write_file("n" + std::to_string(i) + ".cmd", "LOG>MESSAGE|" + log + "|" + std::to_string(i) +
                                                     "\nSPECIAL>RUNCOMMAND|" + dir.file("n" + std::to_string(i + 1) + ".cmd") + "\n");
  std::filesystem::remove(log);
  clear_shown_messages();
  EXPECT_EQ(run_command_file(dir.file("n1.cmd").c_str(), 1), 2);
  EXPECT_EQ(file_text(log), "1\n2\n3\n4\n5\n");
  EXPECT_TRUE(shown_number(249));
  EXPECT_EQ(command_file_depth, 0);
}

}  // namespace
