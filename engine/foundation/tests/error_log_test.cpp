// The error log: folder choice with its fallbacks, header, privacy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the error log through error_log_control against temporary folders and checks which folder
// it picks, what it writes and which calls it refuses. A case steers the choice with TREVIKERROR,
// and where needed the engine folder, before the first open, because the choice made then is kept
// for the process. The log is closed before its text is read back. SetUp and TearDown both forget
// the choice, so no case inherits a folder from another.
class ErrorLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    error_log_forget();
    // The expected header is built from message 2130, so the language file has to be loaded first.
    ASSERT_EQ(lang_file_load(0, nullptr), 1);
  }
  // The log's folder choice and the engine folder are process-wide.
  void TearDown() override {
    error_log_forget();
    set_engine_folder(saved_engine_folder);
    lang_file_load(1, nullptr);
  }
  // Taken while the fixture is constructed, before a test body can change the engine folder, so
  // TearDown has the original to put back.
  std::string saved_engine_folder = engine_folder();
  delvo_test::scoped_platform_root root;
  delvo_test::temp_dir engine_dir;
  delvo_test::temp_dir log_dir;
};

TEST_F(ErrorLogTest, CreatedLogHasTheHeaderAndIsPrivate) {
  delvo_test::scoped_env env("TREVIKERROR", log_dir.path());
  ASSERT_EQ(error_log_control(LOG_CREATE), 1);
  ASSERT_EQ(error_log_control(LOG_CLOSE), 1);
  EXPECT_EQ(error_log_path(), log_dir.path() + "trevikdll.err");
  std::string log = log_dir.read("trevikdll.err");
  std::string header_start = format_text(message_text(2130), "Trevik\u00ae DLL", "(Full)", "6.0b", "");
  // Only the start is compared, without the last character of the formatted text; whatever follows
  // it in the log is free.
  EXPECT_EQ(log.compare(0, header_start.size() - 1, header_start, 0, header_start.size() - 1), 0) << log;
  struct stat st;
  ASSERT_EQ(stat(log_dir.file("trevikdll.err").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The log is written over, not emptied first: a longer log of an earlier
// start must leave none of its lines behind the new header.
TEST_F(ErrorLogTest, NewLogLeavesNothingOfTheOldOne) {
  delvo_test::scoped_env env("TREVIKERROR", log_dir.path());
  ASSERT_EQ(error_log_control(LOG_CREATE), 1);
  ASSERT_EQ(error_log_control(LOG_CLOSE), 1);
  const std::string header = log_dir.read("trevikdll.err");
  // The old log is 3010 bytes longer than a header, so a new one written over it without being cut
  // would fail the size check below.
  log_dir.write("trevikdll.err", header + std::string(3000, 'x') + "\nold line\n");
  error_log_forget();
  ASSERT_EQ(error_log_control(LOG_CREATE), 1);
  ASSERT_EQ(error_log_control(LOG_CLOSE), 1);
  const std::string log = log_dir.read("trevikdll.err");
  EXPECT_EQ(log.size(), header.size()) << log;
  EXPECT_EQ(log.find("old line"), std::string::npos);
}

TEST_F(ErrorLogTest, UnusableFolderMovesTheChoiceToTheEngineFolder) {
  delvo_test::scoped_env env("TREVIKERROR", log_dir.path() + "missing/folder");
  set_engine_folder(engine_dir.path());
  ASSERT_EQ(error_log_control(LOG_CREATE), 1);
  error_log_control(LOG_CLOSE);
  EXPECT_EQ(error_log_folder_choice(), 1);
  EXPECT_EQ(error_log_path(), engine_dir.path() + "trevikdll.err");
  EXPECT_TRUE(engine_dir.read("trevikdll.err").size() > 0);
}

TEST_F(ErrorLogTest, FallsBackToTheApplicationDataFolder) {
  // Without the variable and with an engine folder that does not exist, the third place is used:
  // choice 2, a Trevik folder that the open itself has to make.
  delvo_test::scoped_env env("TREVIKERROR", std::nullopt);
  delvo_test::scoped_env local("LOCALAPPDATA", log_dir.path());
  set_engine_folder(engine_dir.path() + "gone/");
  ASSERT_EQ(error_log_control(LOG_CREATE), 1);
  error_log_control(LOG_CLOSE);
  EXPECT_EQ(error_log_folder_choice(), 2);
  EXPECT_EQ(error_log_path(), log_dir.path() + "Trevik/trevikdll.err");
}

TEST_F(ErrorLogTest, SymbolicLinkIsNeverFollowed) {
  delvo_test::scoped_env env("TREVIKERROR", log_dir.path());
  set_engine_folder(engine_dir.path());
  log_dir.write("target.txt", "keep me");
  // The link makes this folder unusable for the log, so the create still succeeds, but in the
  // engine folder.
  ASSERT_EQ(symlink(log_dir.file("target.txt").c_str(), log_dir.file("trevikdll.err").c_str()), 0);
  ASSERT_EQ(error_log_control(LOG_CREATE), 1);
  error_log_control(LOG_CLOSE);
  EXPECT_EQ(log_dir.read("target.txt"), "keep me");
  EXPECT_EQ(error_log_path(), engine_dir.path() + "trevikdll.err");
}

TEST_F(ErrorLogTest, ModesCheckTheirState) {
  delvo_test::scoped_env env("TREVIKERROR", log_dir.path());
  clear_shown_messages();
  EXPECT_EQ(error_log_control(LOG_CLOSE), 0);  // nothing open
  ASSERT_EQ(error_log_control(LOG_CREATE), 1);
  EXPECT_EQ(error_log_control(LOG_CREATE), 0);  // already open
  EXPECT_EQ(error_log_control(LOG_READ), 0);
  // Create and append make two opens, so the file stays open after the first close. The refused
  // calls above must not count, or the second close would not release it.
  EXPECT_EQ(error_log_control(LOG_APPEND), 1);  // nested opens count
  EXPECT_EQ(error_log_control(LOG_CLOSE), 1);
  EXPECT_NE(error_log_file(), nullptr);
  EXPECT_EQ(error_log_control(LOG_CLOSE), 1);
  EXPECT_EQ(error_log_file(), nullptr);
  std::vector<std::string> codes;
  for (const auto& m : shown_messages()) {
    EXPECT_EQ(m.level, 10);
    EXPECT_EQ(m.label, "Program");
    codes.push_back(m.text);
  }
  // One code for each refused call, in call order: close, create, read.
  EXPECT_EQ(codes, (std::vector<std::string>{"OE2132B", "OE2132", "OE2132R"}));
}

TEST_F(ErrorLogTest, WrappedLogLinesBreakAfterColumn65WithIndent) {
  delvo_test::scoped_env env("TREVIKERROR", log_dir.path());
  log_wrap_indent = 4;
  ASSERT_EQ(error_log_control(LOG_APPEND), 1);
  // The 70 characters are one piece and are not split. Column 70 is past 65, so "b" starts a new
  // line after 4 blanks and "c" follows it directly; after the newline "d" is indented again.
  log_wrap_printf("%s", std::string(70, 'a').c_str());
  log_wrap_printf("b");
  log_wrap_printf("c\n");
  log_wrap_printf("d");
  error_log_control(LOG_CLOSE);
  // The indent is a global, so it is put back for later tests.
  log_wrap_indent = 0;
  EXPECT_EQ(log_dir.read("trevikdll.err"), std::string(70, 'a') + "\n    bc\n    d");
}

}  // namespace
