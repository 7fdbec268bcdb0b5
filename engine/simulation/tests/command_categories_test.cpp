// The command categories beside MENU, SIMULATE and SPECIAL: SETTING,
// FLEXITUNE, LOG, TEST, FILE, SKETCH, GAME and the output commands, as a
// host sends them.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "engine/equations/run_arena.h"
#include "engine/foundation/tool_sets.h"
#include "engine/simulation/command_file.h"
#include "engine/simulation/command_links.h"
#include "engine/simulation/library_trust.h"
#include "engine/simulation/tests/command_test_support.h"
#include "platform/files/paths.h"

namespace {

// Adds to the common fixture what the other categories need: resets for the global state they
// change, a probe for IFTHENELSE, and dates relative to today.
class CategoryTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
    clear_shown_messages();
  }
  void TearDown() override {
    sketch_links = {};
    free_toolset_table(0);
    tool_run_requests.clear();
    message_quiet = 0;
    CommandTest::TearDown();
  }
  // Runs "IFTHENELSE&<condition>&then&else" and tells which branch ran.
  std::string branch(const std::string& condition) {
    // The name is cleared first so that one left by an earlier call cannot pass for a branch. If
    // neither branch runs, the result is empty and matches neither expected word.
    run().run_name.clear();
    run_command_text(("IFTHENELSE&" + condition + "&SIMULATE>RUNNAME|then&SIMULATE>RUNNAME|else").c_str());
    return run().run_name;
  }
  static std::string date(int days_ahead) {
    // Moves by whole days of 86400 seconds and then converts to local time, so date(-1) is
    // normally yesterday and date(3) three days from now.
    std::time_t when = std::time(nullptr) + days_ahead * 86400;
    struct tm t;
    localtime_r(&when, &t);
    char text[32];
    // struct tm counts years from 1900 and months from 0, hence the two corrections. Nothing is
    // padded with zeros: 5 March 2024 becomes 2024.3.5.
    std::snprintf(text, sizeof text, "%d.%d.%d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
  }
};

TEST_F(CategoryTest, TestChoosesTheBranch) {
  struct test_case {
    std::string condition;
    const char* branch;
  };
  // In the test model rate is 0.5, other rate 0.25 and price[south] 2, so "rate>other rate"
  // compares 0.5 with 0.25 and takes the first branch. A condition that cannot be evaluated, such
  // as a missing side, an unknown name or subscript, or a bad date, takes the else branch. The
  // last row shows that the result of a FILE command can serve as a condition too.
  const test_case cases[] = {
      {"TEST>rate=0.5", "then"},          {"TEST>rate<>0.5", "else"},
      {"TEST>rate<0.6", "then"},          {"TEST>rate<0.5", "else"},
      {"TEST>rate<=0.5", "then"},         {"TEST>rate>0.4", "then"},
      {"TEST>rate>0.5", "else"},          {"TEST>rate >= 0.5", "then"},
      {"TEST>rate>other rate", "then"},   {"TEST>price[south]=2", "then"},
      {"TEST>0.5=rate", "then"},          {"TEST>other rate=0.25", "then"},
      {"TEST>rate", "else"},              {"TEST>rate=", "else"},
      {"TEST>nosuch=1", "else"},          {"TEST>rate=nosuch", "else"},
      {"TEST>price[east]=1", "else"},     {"TEST>*DATE*=" + date(0), "then"},
      {"TEST>*DATE*<" + date(3), "then"}, {"TEST>*DATE*<" + date(-1), "else"},
      {"TEST>*DATE*>" + date(-1), "then"}, {"TEST>*DATE*<>" + date(0), "else"},
      {"TEST>*DATE*<>" + date(3), "then"}, {"TEST>*DATE*=not a date", "else"},
      {"FILE>EXISTS|" + dir.file("missing.txt"), "else"},
  };
  for (const test_case& c : cases) EXPECT_EQ(branch(c.condition), c.branch) << c.condition;
}

// TEST computes an auxiliary from its inputs as they stand, not the value a
// run left it; a constant is compared as it was set.
TEST_F(CategoryTest, TestComputesAnAuxiliaryNow) {
  // With rate at 1 as written in the model, twice would be 2 and dearer[south] would be 2. The
  // expected values below differ from both, so a stored result cannot pass for a fresh one.
  ASSERT_EQ(load(write_model("aux.qmf", settings_section(""),
                             "{UTF-8}\n"
                             "twice = rate * 2 ~~|\n"
                             "rate = 1 ~~|\n"
                             "price[region] = 1, 2 ~~|\n"
                             "region : north, south ~~|\n"
                             "dearer[region] = price[region] * rate ~~|\n"
                             "FINAL TIME = 10 ~~|\n"
                             "INITIAL TIME = 0 ~~|\n"
                             "SAVEPER = TIME STEP ~~|\n"
                             "TIME STEP = 1 ~~|\n")),
            1);
  // No run follows this change, so only a computation made by TEST itself can give twice = 3 * 2 =
  // 6 and dearer[south] = 2 * 3 = 6.
  ASSERT_EQ(run_command_text("SIMULATE>SETVAL|rate=3"), 1);
  EXPECT_EQ(branch("TEST>twice=6"), "then");
  EXPECT_EQ(branch("TEST>twice<>2"), "then");
  EXPECT_EQ(branch("TEST>rate=3"), "then");
  EXPECT_EQ(branch("TEST>dearer[south]=6"), "then");
  EXPECT_EQ(branch("TEST>7>twice"), "then") << "a variable on the right is computed too";
}

TEST_F(CategoryTest, SettingsFlexituneAndLog) {
  // Four settings in one text, with the result of 1 covering them all. SHOWWARNING and SIZEINCHES
  // are stored the other way round: 0 sets message_quiet and the centimetre flag to 1.
  EXPECT_EQ(run_command_text("SETTING>SHOWWARNING|0&SETTING>EURONUMBER|1&SETTING>SHOWINITIAL|0&SETTING>SIZEINCHES|0"), 1);
  EXPECT_EQ(message_quiet, 1);
  EXPECT_EQ(engine_settings.xls_options[2], 1);
  EXPECT_EQ(engine_settings.size_centimeter[0], 1);
  // The flag bits record what is hidden. SHOWINITIAL|0 sets bit 2; below, SHOWINITIAL|1 clears it
  // again and SHOWLOOKUP|0 sets bit 4, so masking with 6 leaves 4.
  EXPECT_EQ(settings().model_flags & 2, 2);
  EXPECT_EQ(run_command_text("SETTING>SHOWINITIAL|1&SETTING>SHOWLOOKUP|0"), 1);
  EXPECT_EQ(settings().model_flags & 6, 4);
  // An unknown setting shows a message but still gives 1, whereas an unknown SKETCH command gives
  // 0.
  EXPECT_EQ(run_command_text("SETTING>NOSUCH|1"), 1);
  EXPECT_TRUE(shown_text("Unknown SETTING>NOSUCH"));

  EXPECT_EQ(run_command_text("FLEXITUNE>GO"), 0);  // the interactive mode is off
  EXPECT_EQ(run_command_text("FLEXITUNE>RESET"), 0);

  std::string log = dir.file("user.log");
  // The log already has contents, so the checks below can tell that CREATE starts the file afresh
  // instead of adding to it.
  dir.write("user.log", "old contents\n");
  EXPECT_EQ(run_command_text(("LOG>CREATE|" + log + "&LOG>MESSAGE|" + log + "|first line&LOG>TIMESTAMP|" + log +
                              "&LOG>MESSAGE|" + log)
                                 .c_str()),
            1);
  std::string text = file_text(log);
  EXPECT_EQ(text.rfind("Log file started ", 0), 0u) << text;
  EXPECT_EQ(text.find("old contents"), std::string::npos);
  EXPECT_NE(text.find("\nfirst line\n"), std::string::npos);
  // Four LOG commands leave only three line ends, so not every one of them adds a line; the last
  // MESSAGE has a file name but no text.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

TEST_F(CategoryTest, FileCommandsInTheModelFolder) {
  std::string a = dir.file("a.txt"), b = dir.file("b.txt"), c = dir.file("c.txt");
  EXPECT_EQ(run_command_text(("FILE>CREATE|" + a).c_str()), 1);
  EXPECT_TRUE(std::filesystem::exists(a));
  dir.write("a.txt", "payload");
  // The second command needs the file the first one makes. The payload ending up in c while b is
  // gone shows that the copy was made and then moved.
  EXPECT_EQ(run_command_text(("FILE>COPY|" + a + "|" + b + "&FILE>RENAME|" + b + "|" + c).c_str()), 1);
  EXPECT_EQ(file_text(c), "payload");
  EXPECT_FALSE(std::filesystem::exists(b));
  EXPECT_EQ(run_command_text(("FILE>EXISTS|" + c + "&FILE>DELETE|" + c).c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(c));
  // DELETE without a name does nothing and succeeds, so the text goes on to MEMFILE. The mode is
  // global and is set back to 0 before the run below is made.
  EXPECT_EQ(run_command_text("FILE>DELETE&FILE>MEMFILE|1"), 1);
  EXPECT_EQ(memory_file_mode, 1);
  EXPECT_EQ(run_command_text("FILE>MEMFILE|0"), 1);
  EXPECT_EQ(memory_file_mode, 0);

  // Deleting the file of a loaded run closes the run first.
  std::string run_name = dir.file("made");
  // The run is made and loaded by commands, as a host would do it. These steps use ASSERT because
  // deleting the file of a loaded run means nothing if either fails.
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + run_name + "&MENU>RUN").c_str()), 1);
  ASSERT_EQ(run_command_text(("SPECIAL>LOADRUN|" + run_name + ".qdf").c_str()), 1);
  ASSERT_GE(find_loaded_run((run_name + ".qdf").c_str()), 0);
  EXPECT_EQ(run_command_text(("FILE>DELETE|" + run_name + ".qdf").c_str()), 1);
  // A negative index means that the run is no longer in the list, and the check after it that its
  // file is gone from the disk.
  EXPECT_LT(find_loaded_run((run_name + ".qdf").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(run_name + ".qdf"));

  // SHELL never runs anything.
  std::string marker = dir.file("ran");
  // If the script ran, it would leave the marker file behind.
  dir.write("script.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
  // The script is made executable so that a missing permission cannot be the reason the marker is
  // absent.
  chmod(dir.file("script.sh").c_str(), 0755);
  EXPECT_EQ(run_command_text(("FILE>SHELL|" + dir.file("script.sh")).c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(CategoryTest, WritesOutsideTheModelFolderAreAsked) {
  delvo_test::temp_dir outside;
  outside.write("victim.txt", "keep me");
  std::string victim = outside.file("victim.txt");
  std::filesystem::create_directory(dir.file("sub"));
  // The link lies inside the model folder but leads out of it, so a check of the path as written
  // would miss it.
  std::filesystem::create_symlink(victim, dir.file("link.txt"));
  // Reaches the same file through "..", which works because the two temporary folders lie side by
  // side under one parent.
  std::string up = "../" + std::filesystem::path(outside.path()).filename().string() + "/victim.txt";
  // The outside file is reached by its full path, by a relative one and through the link. RENAME
  // is tried in both directions: moving a file out writes outside, and moving one in removes it
  // from there.
  const std::string commands[] = {
      "FILE>DELETE|" + victim,
      "FILE>CREATE|" + victim,
      "FILE>DELETE|" + up,
      "FILE>CREATE|" + dir.file("link.txt"),
      "FILE>COPY|" + dir.file("m.qmf") + "|" + victim,
      "FILE>RENAME|" + victim + "|" + dir.file("taken.txt"),
      "FILE>RENAME|" + dir.file("m.qmf") + "|" + outside.file("moved.qmf"),
      "LOG>CREATE|" + victim,
      "LOG>MESSAGE|" + victim + "|appended",
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    clear_shown_messages();
    int asked = 0;
    // Counts the questions and answers no to each, so every command in the table must fail.
    question_responder = [&](const std::string&) {
      ++asked;
      return 0;
    };
    EXPECT_EQ(run_command_text(command.c_str()), 0);
    // Exactly one question for each command, also for COPY and RENAME, which name two files.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shown_number(256));
    EXPECT_EQ(file_text(victim), "keep me");
    // One of the rows tries to move the model file out of its folder, so the file is checked to be
    // still there.
    EXPECT_TRUE(std::filesystem::exists(dir.file("m.qmf")));
  }
  // Allowed by the user, the write goes ahead.
  question_responder = [](const std::string&) { return 1; };
  EXPECT_EQ(run_command_text(("FILE>DELETE|" + victim).c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(victim));
}

// A folder the host's user chose takes the model's writes without a
// question, files still to be made among them; a link in it that leads
// outside is still asked about.
TEST_F(CategoryTest, WritesInAFolderTheHostChoseAreNotAsked) {
  delvo_test::temp_dir chosen, outside;
  outside.write("victim.txt", "keep me");
  std::filesystem::create_symlink(outside.file("victim.txt"), chosen.file("link.txt"));
  // A fatal check: unless the folder is accepted, the rows that expect no question would prove
  // nothing.
  ASSERT_TRUE(allow_write_folder(chosen.path()));
  // Each row gives the expected result and the number of questions. The answer is always no, so a
  // write that is asked about fails and one that is not asked about succeeds.
  struct write_case {
    std::string command;
    int result;
    int asked;
  } cases[] = {
      {"FILE>CREATE|" + chosen.file("new.txt"), 1, 0},
      {"SIMULATE>RUNNAME|" + chosen.file("later"), 1, 0},
      {"FILE>DELETE|" + chosen.file("link.txt"), 0, 1},
      {"FILE>CREATE|" + outside.file("new.txt"), 0, 1},
  };
  for (const write_case& c : cases) {
    SCOPED_TRACE(c.command);
    int asked = 0;
    // The count starts at 0 in each row, since both checks below are about this one command.
    question_responder = [&](const std::string&) {
      ++asked;
      return 0;
    };
    EXPECT_EQ(run_command_text(c.command.c_str()), c.result);
    EXPECT_EQ(asked, c.asked);
  }
  EXPECT_TRUE(std::filesystem::exists(chosen.file("new.txt")));
  EXPECT_FALSE(std::filesystem::exists(outside.file("new.txt")));
  // The link in the chosen folder leads to this file, so the refused DELETE must have left its
  // contents alone.
  EXPECT_EQ(file_text(outside.file("victim.txt")), "keep me");
}

// A model folder the trust rule cannot take leaves even the files beside the
// model asked about: the question and the refusal say why, in each case.
TEST_F(CategoryTest, TheWriteQuestionSaysWhyTheModelFolderIsNotTrusted) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  namespace fs = std::filesystem;
  // mkdtemp writes over the six X characters in place, so it gets the string's own buffer.
  // Resolving /tmp first keeps the folder free of links, and the path can then match the one in
  // the message.
  std::string temporary = (fs::path(plat_real_path("/tmp")) / "delvo-model-XXXXXX").string();
  ASSERT_NE(mkdtemp(temporary.data()), nullptr);
  // Removes the folder when the test ends, also when an ASSERT returns early. The error_code form
  // of remove_all reports failure without throwing, which matters in a destructor.
  struct removed {
    std::string path;
    ~removed() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } temporary_removed{temporary};
  // Two more folders, one for each remaining reason. The first is opened to everyone with mode
  // 0777. The second is kept to its owner with 0700, so that its permissions cannot be the reason
  // given and only its being the home folder is left.
  const std::string shared = dir.file("shared"), home = dir.file("home");
  fs::create_directory(shared);
  fs::create_directory(home);
  ::chmod(shared.c_str(), 0777);
  ::chmod(home.c_str(), 0700);
  struct folder_case {
    std::string folder;
    int reason;
  };
  // Each folder is paired with the number of the message that explains why it is not trusted.
  const folder_case cases[] = {{temporary, 257}, {shared, 258}, {home, 259}};
  const std::string model = dir.file("m.qmf");
  for (const folder_case& c : cases) {
    SCOPED_TRACE(c.folder);
    // HOME points at the test's home folder only in the case that needs it. The object belongs to
    // one pass of the loop, so the setting ends with that pass.
    delvo_test::scoped_env home_env("HOME", c.folder == home ? std::optional<std::string>(home) : std::nullopt);
    const std::string folder = plat_real_path(c.folder);
    // The model is copied into the folder and loaded from there, which makes it the model folder,
    // and the log below is then a file beside the model.
    fs::copy_file(model, folder + "/m.qmf", fs::copy_options::overwrite_existing);
    ASSERT_EQ(load(folder + "/m.qmf"), 1);
    clear_shown_messages();
    std::string question;
    question_responder = [&](const std::string& q) {
      question = q;
      return 0;
    };
    const std::string log = folder + "/yes.log";
    EXPECT_EQ(run_command_text(("LOG>CREATE|" + log).c_str()), 0);
    // The reason is formatted first, with the folder in it, and then goes as the second argument
    // into both the question, 255, and the refusal, 256. Comparing whole texts checks the wording
    // and both paths at once.
    const std::string reason = format_text(message_text(c.reason), folder.c_str());
    EXPECT_EQ(question, format_text(message_text(255), log.c_str(), reason.c_str()));
    EXPECT_TRUE(shown_text(format_text(message_text(256), log.c_str(), reason.c_str()))) << reason;
    EXPECT_FALSE(fs::exists(log));
  }
}

// A stand-in sketch window in the tool window, recording what it is asked.
struct sketch_record {
  int zoom = 0;
  std::vector<std::string> views;
  int hidden = 0;
  int behaviour = -1;
  int depth_seen = -1;
};
// At namespace scope so that the links below, lambdas that capture nothing, can write to it.
sketch_record sketch;

void install_sketch() {
  // Starts from a blank record, so calls noted by an earlier test do not show up here.
  sketch = {};
  // Any window handle will do as long as it is not zero; the other links ignore the one they are
  // given.
  sketch_links.find_sketch_window = [](engine_window) -> engine_window {
    sketch.depth_seen = command_file_depth;
    return 77;
  };
  sketch_links.set_zoom = [](engine_window, int percent) {
    sketch.zoom = percent;
    return 1;
  };
  // A view chosen by name is recorded as that name. A null name means a step, recorded as its
  // direction: "1" for the next view and "-1" for the previous one.
  sketch_links.select_view = [](engine_window, const char* name, int direction) {
    sketch.views.push_back(name ? name : std::to_string(direction));
    return 1;
  };
  sketch_links.show_behaviour = [](engine_window, int on) {
    sketch.behaviour = on;
    return 1;
  };
  // A relative request adds to the current level and an absolute one replaces it, which lets the
  // test tell "+" and "-" from a plain number.
  sketch_links.set_hidden_level = [](engine_window, int level, int relative) {
    sketch.hidden = relative ? sketch.hidden + level : level;
    return 1;
  };
}

TEST_F(CategoryTest, SketchCommands) {
  // Without a sketch window the commands do nothing and succeed.
  EXPECT_EQ(run_command_text("SKETCH>ZOOM|50&SKETCH>NEXTVIEW&SKETCH>SHOWHIDDEN|+"), 1);
  install_sketch();
  struct zoom_case {
    const char* percent;
    int zoom;  // 0: refused with message 247
  };
  // 10 and 500 are the ends of the accepted range, with 9 and 501 just outside it. 5 is taken
  // although 9 is not, so the lower end is not a plain minimum.
  for (zoom_case c : {zoom_case{"5", 5}, {"10", 10}, {"500", 500}, {"9", 0}, {"501", 0}, {"x", 0}}) {
    SCOPED_TRACE(c.percent);
    // Reset for each row, so a zoom of 0 afterwards means that set_zoom was not called with a
    // percentage.
    sketch.zoom = 0;
    clear_shown_messages();
    run_command_text((std::string("SKETCH>ZOOM|") + c.percent).c_str());
    EXPECT_EQ(sketch.zoom, c.zoom);
    EXPECT_EQ(shown_number(247), c.zoom == 0);
  }
  // CHOOSEVIEW with an empty first argument falls back to "View 1". NEXTVIEW and PREVVIEW pass no
  // name, so the record shows their directions.
  EXPECT_EQ(run_command_text("SKETCH>CHOOSEVIEW|Second&SKETCH>CHOOSEVIEW||x&SKETCH>NEXTVIEW|x&SKETCH>PREVVIEW|x"), 1);
  EXPECT_EQ(sketch.views, (std::vector<std::string>{"Second", "View 1", "1", "-1"}));
  sketch.views.clear();
  EXPECT_EQ(run_command_text("SKETCH>NEXTVIEW"), 1);  // no argument: no window is looked for
  EXPECT_TRUE(sketch.views.empty());
  // The screens' form: a leading "SK" and the long names.
  EXPECT_EQ(run_command_text("SKETCH>SHOWHIDDEN|SK|+&SKETCH>SHOWHIDDEN|+&SKETCH>SHOWHIDDEN|-"), 1);
  EXPECT_EQ(sketch.hidden, 1);
  // A number without a sign sets the level outright, so it becomes 4 and not 1 + 4.
  EXPECT_EQ(run_command_text("SKETCH>SHOWHIDDEN|SK|4&SKETCH>SHOWBEHAVIOR|SK|0"), 1);
  EXPECT_EQ(sketch.hidden, 4);
  EXPECT_EQ(sketch.behaviour, 0);
  EXPECT_EQ(run_command_text("SKETCH>FLEXITUNEVISIBLE|SK|1&SKETCH>FLXTNVISIBLE|1"), 1);
  EXPECT_EQ(run_command_text("SKETCH>NOSUCH|1"), 0);
  EXPECT_TRUE(shown_text("Unknown SKETCH>NOSUCH"));
}

TEST_F(CategoryTest, GameAndOutputCommands) {
  EXPECT_EQ(run_command_text("GAME>GAMEON"), 0);
  EXPECT_TRUE(shown_text("Illegal GAMEON"));
  // The second command cannot be read as a number. It still succeeds, and the interval keeps the
  // 2.5 from the first.
  EXPECT_EQ(run_command_text("GAME>GAMEINTERVAL|2.5&GAME>GAMEINTERVAL|nonsense"), 1);
  EXPECT_EQ(game_interval, 2.5f);
  EXPECT_EQ(run_command_text("GAME>READQDF|x.qdf"), 0);  // no game is taking inputs

  // Loads the tool table, which has to be there before a tool can be looked up by name below.
  ASSERT_EQ(read_settings_file(nullptr, 0), TOOL_KIND_COUNT);
  // A tool without a run of its own is recorded, whatever tools an engine
  // started by an earlier test installed.
  tool_record* strip = find_tool_by_name("strip graph");
  ASSERT_NE(strip, nullptr);
  strip->callback = nullptr;
  // tool_links is global, so a copy is kept while it is emptied. It is restored before the next
  // ASSERT, because a failure there leaves the test at once and would skip a later restore.
  const tool_services kept_tool_links = tool_links;
  tool_links = {};
  tool_run_requests.clear();
  // The tool is found whatever the case of its name and is recorded as "Strip Graph". The unknown
  // tool adds no request and does not change the result.
  EXPECT_EQ(run_command_text("WORKBENCH>strip graph|!opt&WORKBENCH>nosuch"), 1);
  tool_links = kept_tool_links;
  ASSERT_EQ(tool_run_requests.size(), 1u);
  EXPECT_EQ(tool_run_requests[0].tool, "Strip Graph");
  EXPECT_EQ(tool_run_requests[0].kind, 3);
  EXPECT_EQ(tool_run_requests[0].option, "!opt");
  EXPECT_EQ(current_output_record, nullptr);
  EXPECT_EQ(run_command_text("ERROR>show"), 1);
  // A tool set file that does not exist is a failure with message 2264, unlike the unknown tool
  // above, which passes without one being checked.
  EXPECT_EQ(run_command_text(("SPECIAL>LOADTOOLSET|" + dir.file("absent.qts")).c_str()), 0);
  EXPECT_TRUE(shown_number(2264));
  // Nothing to choose from: the output shows nothing, and the dispatcher
  // leaves the result of an output command as it was.
  EXPECT_EQ(run_command_text("CUSTOM>?pick"), 1);
}

}  // namespace
