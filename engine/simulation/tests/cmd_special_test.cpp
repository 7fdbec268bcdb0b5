// SPECIAL commands other than loading a model: messages, questions, runs,
// settings, the user library under the trust rule.
#include <filesystem>

#include "engine/simulation/tests/command_test_support.h"
#include "platform/loader/loader.h"

namespace {

// Runs each test against the loaded test model with an empty message list, so checks on messages
// see only what the test itself caused.
class SpecialCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
    clear_shown_messages();
  }
  // Gives null when nothing was shown. The pointer leads into the message list itself, so it
  // should be used before another command runs or the list is cleared.
  const shown_message* last_shown() { return shown_messages().empty() ? nullptr : &shown_messages().back(); }
};

TEST_F(SpecialCommandTest, Messages) {
  struct message_case {
    const char* text;
    int result;  // run_command_text: a level-8 report returns to the recovery point
    int level;
    const char* label;
    const char* shown;
  };
  // With a caption the number picks the level, 2 giving 7, 5 giving 8 and 0 giving 6, and the
  // command succeeds even at level 8. Without a caption the text is reported at level 8 and the
  // result is 0. In the first row the command holds a backslash and an n as two characters, and
  // the message shows a real line break.
  const message_case cases[] = {
      {"SPECIAL>MESSAGE|2|Caption|Careful\\nnow", 1, 7, "Caption", "Careful\nnow"},
      {"SPECIAL>MESSAGE|5|Caption|Broken", 1, 8, "Caption", "Broken"},
      {"SPECIAL>MESSAGE|0|Caption|Note", 1, 6, "Caption", "Note"},
      {"SPECIAL>MESSAGE|0|reported", 0, 8, nullptr, "reported"},
      {"SPECIAL>MESSAGE|alone", 0, 8, nullptr, "alone"},
      {"SPECIAL>STOP|stopped here", 0, 8, nullptr, "stopped here"},
  };
  for (const message_case& c : cases) {
    SCOPED_TRACE(c.text);
    clear_shown_messages();
    EXPECT_EQ(run_command_text(c.text), c.result);
    const shown_message* m = last_shown();
    // A fatal check, because the lines below read through the pointer.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->level, c.level);
    if (c.label) {
      EXPECT_EQ(m->label, c.label);
    }
    // A search and not a comparison, so the report may put other words around the text.
    EXPECT_NE(m->text.find(c.shown), std::string::npos) << m->text;
  }
}

TEST_F(SpecialCommandTest, QuestionTextIsNotAFormat) {
  std::string asked;
  // Answering 0 stops the rest of the text: the RUNNAME after the "&" does not run, and the result
  // is 0.
  question_responder = [&](const std::string& q) {
    asked = q;
    return 0;
  };
  EXPECT_EQ(run_command_text("SPECIAL>ASKYESNO|Continue at 100%s%n?&SIMULATE>RUNNAME|after"), 0);
  // The percent sequences must arrive unchanged. If the text were used as a printf format, %s and
  // %n would each take an argument that was never passed.
  EXPECT_EQ(asked, "Continue at 100%s%n?");
  EXPECT_TRUE(run().run_name.empty());
  question_responder = [](const std::string&) { return 1; };
  EXPECT_EQ(run_command_text("SPECIAL>ASKYESNO|Go?&SIMULATE>RUNNAME|after"), 1);
  EXPECT_EQ(run().run_name, "after");
}

TEST_F(SpecialCommandTest, UnknownAndUnavailableSubcommandsFail) {
  clear_shown_messages();
  EXPECT_EQ(run_command_text("SPECIAL>NOSUCH"), 0);
  EXPECT_TRUE(shown_number(245));
  clear_shown_messages();
  EXPECT_EQ(run_command_text("SPECIAL>READCUSTOM|x.qcf"), 0) << "a missing definition file";
  EXPECT_TRUE(shown_number(1837));
  // WINHELP without a file name shows a message but still counts as a success, unlike the two
  // commands above.
  EXPECT_EQ(run_command_text("SPECIAL>WINHELP"), 1);
  EXPECT_TRUE(shown_text("WINHELP must name help file"));
}

TEST_F(SpecialCommandTest, ClearRunsKeepsOrDropsDisplayedRuns) {
  // The list is filled by hand, since only the names matter here. "c" removes c.qdf without
  // needing the extension, an unmatched name removes nothing and still succeeds, "2" keeps the
  // first two of the four that are left, and no argument empties the list.
  settings().loaded_runs = {"a.qdf", "b.qdf", "c.qdf", "d.qdf", "e.qdf"};
  EXPECT_EQ(run_command_text("SPECIAL>CLEARRUNS|c"), 1);
  EXPECT_EQ(settings().loaded_runs, (std::vector<std::string>{"a.qdf", "b.qdf", "d.qdf", "e.qdf"}));
  EXPECT_EQ(run_command_text("SPECIAL>CLEARRUNS|nosuch"), 1);
  EXPECT_EQ(settings().loaded_runs.size(), 4u);
  EXPECT_EQ(run_command_text("SPECIAL>CLEARRUNS|2"), 1);
  EXPECT_EQ(settings().loaded_runs, (std::vector<std::string>{"a.qdf", "b.qdf"}));
  EXPECT_EQ(run_command_text("SPECIAL>CLEARRUNS"), 1);
  EXPECT_TRUE(settings().loaded_runs.empty());
}

TEST_F(SpecialCommandTest, LoadRunOfAMissingFileFails) {
  EXPECT_EQ(run_command_text("SPECIAL>LOADRUN|nosuch"), 0);
  EXPECT_TRUE(settings().loaded_runs.empty());
  // Without a name there is nothing to load, and that is a success, not an error.
  EXPECT_EQ(run_command_text("SPECIAL>LOADRUN"), 1);
}

TEST_F(SpecialCommandTest, ReadIniAndWorkbench) {
  EXPECT_EQ(run_command_text("SPECIAL>READINI"), 1);
  // A settings file that cannot be read is an error (1902) that ends the text.
  EXPECT_EQ(run_command_text(("SPECIAL>READINI|" + dir.file("none.ini") + "&SIMULATE>RUNNAME|after").c_str()), 0);
  EXPECT_TRUE(shown_number(1902));
  EXPECT_TRUE(run().run_name.empty());
  // One key carries two numbers, which land in graph_div[0] and graph_div[1].
  dir.write("trevik.ini", "[Settings]\nGraphDiv=7 3\n");
  EXPECT_EQ(run_command_text(("SPECIAL>READINI|" + dir.file("trevik.ini")).c_str()), 1);
  EXPECT_EQ(engine_settings.graph_div[0], 7);
  EXPECT_EQ(engine_settings.graph_div[1], 3);
  EXPECT_EQ(run_command_text("SPECIAL>SETWBITEM|other rate"), 1);
  EXPECT_EQ(settings().workbench_variable, "other rate");
  // A name the model does not have is refused, while "other rate" above is a variable of the test
  // model.
  EXPECT_EQ(run_command_text("SPECIAL>SETWBITEM|nothing like it"), 0);
}

// The loader tests' plug-in, copied beside a model; the build makes it with
// this program.
std::string plugin_source() {
  std::string folder = plat_module_folder_of(nullptr);
  // The name is appended without a separator, so the folder has to end in one. An empty result
  // tells the caller that the plug-in is absent.
  std::string path = folder + "libPlugTestU.so";
  return std::filesystem::exists(path) ? path : std::string();
}

TEST_F(SpecialCommandTest, UserLibraryFromAnUntrustedFolderNeedsConsent) {
  std::string source = plugin_source();
  ASSERT_FALSE(source.empty()) << "libPlugTestU.so is missing beside the test program";
  // A second temporary folder, apart from the one that holds the model, so that loading from it
  // has to be asked about.
  delvo_test::temp_dir elsewhere;
  std::filesystem::copy_file(source, elsewhere.file("libPlugTestU.so"));
  // The command uses the Windows name PlugTestU.dll, although the file copied above is
  // libPlugTestU.so; the load must find the one from the other.
  std::string text = "SPECIAL>LOADDLL|" + elsewhere.file("PlugTestU.dll");

  std::string asked;
  question_responder = [&](const std::string& q) {
    asked = q;
    return 0;
  };
  // Refusal has three visible effects: the question names the folder, message 244 is shown, and
  // the call that follows finds no library to use.
  EXPECT_EQ(run_command_text(text.c_str()), 0);
  EXPECT_NE(asked.find(elsewhere.path()), std::string::npos);
  EXPECT_TRUE(shown_number(244));
  EXPECT_EQ(run_command_text("SPECIAL>EXTERNAL|plug_test_answer"), 0);

  // The same command now gets a yes. A function the library does not have still fails, which shows
  // that EXTERNAL really looks the name up.
  question_responder = [](const std::string&) { return 1; };
  EXPECT_EQ(run_command_text(text.c_str()), 1);
  EXPECT_EQ(run_command_text("SPECIAL>EXTERNAL|plug_test_answer"), 1);
  EXPECT_EQ(run_command_text("SPECIAL>EXTERNAL|no_such_function"), 0);
  EXPECT_EQ(run_command_text("SPECIAL>LOADDLL"), 1);
  EXPECT_EQ(run_command_text("SPECIAL>EXTERNAL|plug_test_answer"), 0) << "LOADDLL without a name frees the library";
}

TEST_F(SpecialCommandTest, UserLibraryInTheModelFolderLoadsWithoutAsking) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  std::string source = plugin_source();
  ASSERT_FALSE(source.empty()) << "libPlugTestU.so is missing beside the test program";
  // The copy goes into the model's own folder, so the bare file name in the command below is
  // enough to find it.
  std::filesystem::copy_file(source, dir.file("libPlugTestU.so"));
  bool asked = false;
  question_responder = [&](const std::string&) {
    asked = true;
    return 0;
  };
  // Both commands travel in one text. The result of 1 needs the load to work and the function to
  // be found in the library just loaded.
  EXPECT_EQ(run_command_text("SPECIAL>LOADDLL|PlugTestU.dll&SPECIAL>EXTERNAL|plug_test_answer"), 1);
  EXPECT_FALSE(asked);
  // A file that does not exist shows the same message 244 as a load the user refused.
  EXPECT_EQ(run_command_text("SPECIAL>LOADDLL|missing.dll"), 0);
  EXPECT_TRUE(shown_number(244));
}

}  // namespace
