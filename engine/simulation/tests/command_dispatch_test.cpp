// The dispatcher: sequences, IFTHENELSE and CANCEL, categories, check modes,
// command-file refusals and the filter while a run goes on.
#include <filesystem>

#include "engine/simulation/tests/command_test_support.h"

namespace {

// Feeds command text to dispatch_commands and judges it by three things: the returned result, the
// messages shown, and the state left in the run, the settings and the stop request. The fixture
// loads a model before each test, and dispatch() wraps the call in error recovery. A run in
// progress is imitated by setting run_phase or menu_busy_count directly, so tests that do this
// reset the globals between cases. The last test performs a real run through MENU>RUN.
class CommandDispatchTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    load_test_model();
    clear_shown_messages();
  }
  // A nonzero recovery level means the call was abandoned, and it is reported as 0. A test
  // therefore can't tell an aborted command from a refused one by the result alone; the shown
  // messages make the difference.
  int dispatch(const std::string& text, int check_mode = EXECUTE_REPORT, int in_file = 0) {
    int result = 0;
    int level = run_with_error_recovery(
        [&] { result = dispatch_commands(nullptr, nullptr, text.c_str(), 0, check_mode, 0, in_file); });
    return level ? 0 : result;
  }
};

// Text, the result, the message that must be shown (0 none), and the run
// comment afterwards (what ran).
struct dispatch_case {
  const char* text;
  int result;
  int message;
  const char* comment;
};

TEST_F(CommandDispatchTest, SequencesAndControlWords) {
  // The run comment shows how far a sequence got. In the second row "a" stays although the result
  // is 0: a failure stops what follows but does not undo what already ran.
  const dispatch_case cases[] = {
      {"SIMULATE>RUNCOMMENT|a&SIMULATE>RUNCOMMENT|b", 1, 0, "b"},
      {"SIMULATE>RUNCOMMENT|a&SIMULATE>BOGUS&SIMULATE>RUNCOMMENT|b", 0, 0, "a"},
      {"CANCEL&SIMULATE>RUNCOMMENT|a", 1, 0, ""},
      {"SIMULATE>RUNCOMMENT|a&CANCEL&SIMULATE>RUNCOMMENT|b", 1, 0, "a"},
      // yes/no come from the question responder below: "yes?" is answered yes.
      {"IFTHENELSE&SPECIAL>ASKYESNO|yes?&SIMULATE>RUNCOMMENT|then&SIMULATE>RUNCOMMENT|else", 1, 0, "then"},
      {"IFTHENELSE&SPECIAL>ASKYESNO|no?&SIMULATE>RUNCOMMENT|then&SIMULATE>RUNCOMMENT|else", 1, 0, "else"},
      {"IFTHENELSE&SPECIAL>ASKYESNO|no?&SIMULATE>RUNCOMMENT|then", 1, 236, ""},
      {"IFTHENELSE&IFTHENELSE&SPECIAL>ASKYESNO|yes?&SIMULATE>RUNCOMMENT|then&SIMULATE>RUNCOMMENT|else", 1, 235,
       "then"},
      // ASKYESNO answered no outside IFTHENELSE stops the sequence.
      {"SPECIAL>ASKYESNO|no?&SIMULATE>RUNCOMMENT|after", 0, 0, ""},
      {"SPECIAL>", 0, 237, ""},
      {"NOTHING", 0, 237, ""},
      {"NOSUCH>THING", 0, 241, ""},
      {"GAMES>START", 0, 241, ""},
      {"FLEXITUNE>START&SIMULATE>RUNCOMMENT|after", 0, 0, ""},
      {"MENU>NOSUCH", 0, 238, ""},
      {"MENU>EXIT&MENU>ABOUT&SIMULATE>RUNCOMMENT|menu", 1, 0, "menu"},
      {"menu>exit", 1, 0, ""},
      {"TIMEAXIS>NOSUCH|1", 0, 240, ""},
  };
  question_responder = [](const std::string& q) { return q.find("yes?") != std::string::npos ? 1 : 0; };
  for (const dispatch_case& c : cases) {
    SCOPED_TRACE(c.text);
    clear_shown_messages();
    // Rows expecting "" would otherwise see the comment left by the row before.
    run().run_comment.clear();
    EXPECT_EQ(dispatch(c.text), c.result);
    // A 0 here leaves messages unchecked; it does not assert that none was shown.
    if (c.message) {
      EXPECT_TRUE(shown_number(c.message));
    }
    EXPECT_EQ(run().run_comment, c.comment);
  }
}

TEST_F(CommandDispatchTest, CheckOnlyAndQuietModes) {
  EXPECT_EQ(dispatch("SIMULATE>RUNNAME|checked", CHECK_ONLY), 1);
  EXPECT_TRUE(run().run_name.empty()) << "nothing is executed when checking";
  EXPECT_EQ(dispatch("SIMULATE>NOSUCH", CHECK_ONLY), 0);
  EXPECT_TRUE(shown_text("Unknown SIMULATE>NOSUCH"));

  clear_shown_messages();
  // Quiet mode silences the report, not the failure: the result is still 0.
  EXPECT_EQ(dispatch("NOSUCH>THING", EXECUTE_QUIET), 0);
  EXPECT_EQ(dispatch("MENU>NOSUCH", EXECUTE_QUIET), 0);
  EXPECT_TRUE(shown_messages().empty()) << "the execution pass of command files reports no unknown names";
}

TEST_F(CommandDispatchTest, CommandFilesRefuseSomeCategories) {
  struct refused {
    const char* text;
    int message;
    const char* message_text;
  };
  // Each row gives either a message number or a text, and the unused one is 0 or null so that its
  // check is skipped.
  const refused cases[] = {
      {"GAME>START", 232, nullptr},
      {"PRINT>X", 239, nullptr},
      {"EXPORT>X", 239, nullptr},
      {"TEST>X|1", 0, "TEST not allowed in command file"},
      {"WORKBENCH>X", 0, "CUSTOM, WORKBENCH and ERROR not allowed"},
      {"SPECIAL>MESSAGE|0|hello", 242, nullptr},
  };
  for (const refused& c : cases) {
    SCOPED_TRACE(c.text);
    clear_shown_messages();
    EXPECT_EQ(dispatch(c.text, EXECUTE_REPORT, 1), 0);
    if (c.message) {
      EXPECT_TRUE(shown_number(c.message));
    }
    if (c.message_text) {
      EXPECT_TRUE(shown_text(c.message_text));
    }
    // Without this second clearing, the messages of the reporting pass would fail the silence
    // check below.
    clear_shown_messages();
    EXPECT_EQ(dispatch(c.text, EXECUTE_QUIET, 1), 0);
    EXPECT_TRUE(shown_messages().empty());
  }
  // An allowed command with the same mode and file flag succeeds, so the refusals above come from
  // the commands themselves.
  EXPECT_EQ(dispatch("SIMULATE>RUNNAME|fromfile", EXECUTE_QUIET, 1), 1);
  EXPECT_EQ(run().run_name, "fromfile");
}

TEST_F(CommandDispatchTest, WhileARunGoesOnOnlyStopAndSetValuePass) {
  for (int phase_or_menu : {0, 1}) {
    SCOPED_TRACE(phase_or_menu ? "MENU command executing" : "run state 6");
    if (phase_or_menu) menu_busy_count = 1;
    else run_phase = 6;
    // The first pass leaves 3 here, which would let the second pass succeed without STOPSIM doing
    // anything.
    stop_request = 0;
    EXPECT_EQ(dispatch("SIMULATE>RUNNAME|x"), 0);
    EXPECT_EQ(dispatch("MENU>RUN"), 0);
    EXPECT_EQ(dispatch("SPECIAL>STOPSIM|NOSAVE"), 1);
    EXPECT_EQ(stop_request, 3);
    EXPECT_TRUE(run().run_name.empty());
    // Both are reset because each pass sets just one; a leftover run_phase of 6 would blur which
    // condition the next pass tests.
    menu_busy_count = 0;
    run_phase = 0;
  }
  // SETVAL of a constant passes the filter during a MENU command and sets it.
  menu_busy_count = 1;
  EXPECT_EQ(dispatch("SIMULATE>SETVAL|rate=2"), 1);
  EXPECT_EQ(value_of("rate"), 2.0f);
}

TEST_F(CommandDispatchTest, StopRequests) {
  struct stop_case {
    const char* text;
    int32_t request;
  };
  // The argument is matched without regard to case, and an unrecognised one counts as a plain
  // stop: "other" gives 1, as no argument does.
  const stop_case cases[] = {
      {"SPECIAL>STOPSIM", 1}, {"SPECIAL>STOPSIM|SAVE", 2}, {"SPECIAL>STOPSIM|nosave", 3}, {"SPECIAL>STOPSIM|other", 1}};
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.text);
    stop_request = 0;
    menu_busy_count = 1;
    EXPECT_EQ(dispatch(c.text), 1);
    EXPECT_EQ(stop_request, c.request);
    menu_busy_count = 0;
  }
  // Outside a run there is nothing to stop.
  stop_request = 0;
  // The command still succeeds, but no request is left behind that could stop a later run.
  EXPECT_EQ(dispatch("SPECIAL>STOPSIM|SAVE"), 1);
  EXPECT_EQ(stop_request, 0);
}

TEST_F(CommandDispatchTest, TimeAxis) {
  // SPECIALTIME takes a model name as well as a number: "rate" is stored as 0.5.
  EXPECT_EQ(dispatch("TIMEAXIS>STARTTIME|2&TIMEAXIS>STOPTIME|8&TIMEAXIS>SPECIALTIME|rate"), 1);
  EXPECT_EQ(settings().start_time, 2);
  EXPECT_EQ(settings().stop_time, 8);
  EXPECT_EQ(settings().special_time, 0.5);
  EXPECT_EQ(dispatch("TIMEAXIS>RESET"), 1);
  EXPECT_EQ(settings().start_time, 0);
  EXPECT_EQ(settings().stop_time, 10);
  EXPECT_EQ(settings().special_time, 10);
  // The empty second argument keeps its place, so 1990 is still read as the year and 4 as the
  // month.
  EXPECT_EQ(dispatch("TIMEAXIS>DATEDISPLAY|Date||1990|4"), 1);
  EXPECT_EQ(settings().date_label, "Date");
  EXPECT_EQ(settings().start_year, 1990);
  EXPECT_EQ(settings().start_month, 4);
  EXPECT_EQ(dispatch("TIMEAXIS>ASDATE|yes"), 1);
  EXPECT_EQ(settings().date_display, 1);
  EXPECT_EQ(dispatch("TIMEAXIS>ASDATE|no"), 1);
  EXPECT_EQ(settings().date_display, 0);
  // The result is 1 even though the axis is left unchanged, so the setting has to be checked too.
  EXPECT_EQ(dispatch("TIMEAXIS>TIMEBASE|rate"), 1);
  EXPECT_EQ(settings().time_axis_variable, "Time") << "only a time base variable becomes the time axis";
}

}  // namespace

namespace {

TEST_F(CommandDispatchTest, MenuRunRunsTheModelAndTheSequenceGoesOn) {
  EXPECT_EQ(dispatch("SIMULATE>RUNNAME|" + dir.file("r1") + "&MENU>RUN&SIMULATE>RUNCOMMENT|after"), 1);
  // The count must be back to 0 once MENU>RUN returns, or the busy filter would go on refusing
  // commands such as SIMULATE>RUNNAME.
  EXPECT_EQ(menu_busy_count, 0);
  EXPECT_EQ(run().run_comment, "after");
  EXPECT_TRUE(std::filesystem::exists(dir.file("r1.qdf")));
}

}  // namespace
