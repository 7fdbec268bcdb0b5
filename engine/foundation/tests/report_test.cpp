// The reporter: filters, limits, line breaks, positions and recovery points.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/input_position.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/temp_dir.h"

namespace {

// Checks what becomes of a reported message: it is counted by level, filtered by quiet and
// interactive mode and by the limits, then written to the error log and put in the list that
// shown_messages() returns. Levels 8 and 9 can also end the running operation by going back to a
// recovery point. Counts, filters, the list and input_position are shared by the whole process, so
// SetUp clears most of them and the cases set back what else they change.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Expected texts are looked up with message_text(), so nothing here can be judged without the
    // language file. A failed ASSERT in SetUp keeps the case from running.
    ASSERT_EQ(lang_file_load(0, nullptr), 1) << "the built language file must be in the test folder";
    // Counts, limits, filters and the log's folder are process-wide: start
    // each case fresh.
    error_log_forget();
    reset_message_counts();
    message_quiet = 0;
    interactive_mode = 0;
    display_suppression = 0;
    clear_shown_messages();
  }
  // Messages go to the error log too; keep it in the test's own folder.
  delvo_test::temp_dir log_dir;
  // Must stay below log_dir: members are built in order of declaration, and this one needs the
  // folder's path. Both exist before SetUp runs.
  delvo_test::scoped_env log_env{"TREVIKERROR", log_dir.path()};

  // Copies the texts, so a result stays usable after clear_shown_messages().
  static std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (const auto& m : shown_messages()) out.push_back(m.text);
    return out;
  }
};

// One setting of the two filters and whether a message of that level gets through. Each filter is
// a lowest level: 4 for quiet 1, 6 for quiet above 10, 5 for interactive 1 and 6 for interactive
// 2.
struct filter_case {
  const char* what;
  int8_t quiet;
  int8_t interactive;
  int level;
  bool shown;
};

TEST_F(ReportTest, FiltersDropByQuietAndInteractiveModeButStillCount) {
  const filter_case cases[] = {
      {"plain", 0, 0, 0, true},
      {"quiet drops warnings", 1, 0, 3, false},
      {"quiet keeps errors", 1, 0, 4, true},
      {"quiet above 10 drops below 6", 11, 0, 5, false},
      {"quiet above 10 keeps level 6", 11, 0, 6, true},
      {"interactive drops below 5", 0, 1, 4, false},
      {"interactive keeps level 5", 0, 1, 5, true},
      {"re-simulating drops below 6", 0, 2, 5, false},
      {"re-simulating keeps internal errors", 0, 2, 10, true},
  };
  for (const auto& c : cases) {
    // Several rows use the same level, so without this reset the expected count of 1 would fail
    // from the second such row on.
    reset_message_counts();
    clear_shown_messages();
    message_quiet = c.quiet;
    interactive_mode = c.interactive;
    report_message(c.level, "x");
    EXPECT_EQ(!shown_messages().empty(), c.shown) << c.what;
    EXPECT_EQ(message_level_counts[c.level], 1u) << c.what;
  }
  message_quiet = 0;
  interactive_mode = 0;
}

TEST_F(ReportTest, ErrorLimitReplacesTheLimitMessageAndHidesTheRest) {
  message_error_limit = 128;
  // Levels 4 and 5 alternate to show that both count against the one error limit. Messages 0 to
  // 126 appear, the 128th is replaced by text 2596, and the other 72 are only counted.
  for (int i = 0; i < 200; ++i) report_message(i % 2 ? 4 : 5, "error %d", i);
  ASSERT_EQ(shown_messages().size(), 128u);
  EXPECT_EQ(shown_messages()[126].text, "error 126.    ");
  EXPECT_EQ(shown_messages()[127].text, std::string(message_text(2596)) + ".    ");
  EXPECT_EQ(message_level_counts[4] + message_level_counts[5], 200u);
  // Warnings are dropped once the errors reached the limit.
  report_message(3, "late warning");
  EXPECT_EQ(shown_messages().size(), 128u);
  message_error_limit = 0;
}

TEST_F(ReportTest, WarningLimitReplacesTheLimitMessage) {
  message_warning_limit = 3;
  // With a limit of 3, warnings 0 and 1 are shown, the third place holds text 2595, and the last
  // two are hidden.
  for (int i = 0; i < 5; ++i) report_message(3, "warning %d", i);
  ASSERT_EQ(shown_messages().size(), 3u);
  EXPECT_EQ(shown_messages()[2].text, std::string(message_text(2595)) + ".    ");
  message_warning_limit = 0;
}

TEST_F(ReportTest, TrailingLineBreakIsRemovedForLogAndDisplay) {
  const char* format = "line %d\n";
  report_message(5, format, 7);
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0].text, "line 7.    ");
  EXPECT_EQ(shown_messages()[0].label, message_label(5));
  // The format is a literal, so the line break must be dropped from a copy and not from the
  // caller's text.
  EXPECT_STREQ(format, "line %d\n");
  // Read while the process is still running, so the entry must be in the file once
  // report_message() returns. The log line ends in a point and a break, without the blanks added
  // for display.
  std::string log = log_dir.read("trevikdll.err");
  EXPECT_NE(log.find("line 7.\n"), std::string::npos) << log;
  // Level 0 gets no point on display.
  report_message(0, "plain\n");
  EXPECT_EQ(shown_messages()[1].text, "plain");
}

TEST_F(ReportTest, LongArgumentsAreFormattedWhole) {
  // Plain messages have no fixed length, unlike positioned ones, which are cut to 199 characters.
  std::string name(5000, 'n');
  report_message(5, "%s and %s", "short", name.c_str());
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0].text, "short and " + name + ".    ");
}

TEST_F(ReportTest, LevelEightReturnsToTheArmedRecoveryPointOnly) {
  EXPECT_EQ(run_with_error_recovery([] { report_message(8, "stop"); }), 8);
  EXPECT_FALSE(error_recovery_armed());
  // Without an armed point the report returns to its caller.
  report_message(8, "go on");
  // Both level 8 messages are shown: going back to the recovery point does not lose the message
  // that caused it.
  EXPECT_EQ(shown_messages().size(), 2u);
  // A level-9 message always ends the operation.
  EXPECT_THROW(report_message(9, "fatal"), engine_recovery);
  EXPECT_EQ(run_with_error_recovery([] { report_message(9, "fatal"); }), 9);
}

TEST_F(ReportTest, RecoveryScopesNestAndRestore) {
  // Starts at -1, so the 8 checked below proves that the inner scope ran and returned its level.
  int inner = -1;
  int outer = run_with_error_recovery([&] {
    inner = run_with_error_recovery([] { report_message(8, "inner"); });
    // Leaving the inner scope must arm the outer point again; otherwise the next level 8 report
    // would just return here and the outer result would not be 8.
    EXPECT_TRUE(error_recovery_armed());
    report_message(8, "outer");
  });
  EXPECT_EQ(inner, 8);
  EXPECT_EQ(outer, 8);
  EXPECT_FALSE(error_recovery_armed());
}

TEST_F(ReportTest, PositionedMessageShowsLineCaretAndLocation) {
  input_position = {};
  snprintf(input_position.echo_line, sizeof input_position.echo_line, "a = b + ");
  input_position.state = 1;
  input_position.line_number = 4;
  input_position.file_name = "model.txt";
  // Gives four messages: text, input line, caret line and location. Column 300 lies past the line
  // buffer, so the caret stops after 198 dashes, 199 characters in all.
  report_at_position(5, 300, "Bad %s", "token");
  auto shown = texts();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0], "Bad token.    ");
  EXPECT_EQ(shown[1], "a = b + .    ");
  EXPECT_EQ(shown[2], std::string(198, '-') + "^.    ");
  EXPECT_EQ(shown[3], format_text(message_text(556), 4, "model.txt") + ".    ");

  clear_shown_messages();
  input_position.file_name = nullptr;
  // A negative column leaves out both the input line and the caret, so only the text and the
  // location remain. Without a file name the location uses text 557 instead of 556.
  report_at_position(5, -1, "No caret");
  shown = texts();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], format_text(message_text(557), 5) + ".    ");
  input_position = {};
}

TEST_F(ReportTest, PositionedMessageIsCutAndSkipsPositionWithoutInput) {
  input_position = {};
  // With this state the message stands alone, without line, caret or location, although a column
  // is given.
  input_position.state = -1;
  std::string long_text(400, 'x');
  report_at_position(5, 3, "%s", long_text.c_str());
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0].text, std::string(199, 'x') + ".    ");
}

TEST_F(ReportTest, ReportAtLineCopiesTheLineUnderTheCursor) {
  input_position = {};
  const char* line = "first line\nsecond";
  // report_at_line() takes the line from this pointer and stops at the line break, so "second" is
  // not shown. Column 2 puts two dashes before the caret.
  input_position.line_start = line;
  input_position.state = 1;
  report_at_line(5, 2, "here");
  auto shown = texts();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[1], "first line.    ");
  EXPECT_EQ(shown[2], "--^.    ");
  input_position = {};
}

TEST_F(ReportTest, LabelsComeFromTheLanguageFile) {
  EXPECT_STREQ(message_label(0), "");
  EXPECT_STREQ(message_label(1), "             ");
  // Levels 2 to 7 map to texts 547 to 552 and the three checks below continue the row to 555. A
  // level outside the range, such as -3, gets the label of level 10.
  for (int level = 2; level <= 7; ++level) EXPECT_STREQ(message_label(level), message_text(545 + level));
  EXPECT_STREQ(message_label(8), message_text(553));
  EXPECT_STREQ(message_label(9), message_text(554));
  EXPECT_STREQ(message_label(10), message_text(555));
  EXPECT_STREQ(message_label(-3), message_text(555));
}

}  // namespace
