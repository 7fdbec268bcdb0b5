// Lazy start of the engine: the guard, a missing language file, shutdown.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/engine_start.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/report.h"
#include "engine/windows/ui_services.h"
#include "tests/support/temp_dir.h"

namespace {

class EngineStartTest : public ::testing::Test {
 protected:
  delvo_test::scoped_platform_root root;
  delvo_test::temp_dir engine_dir;
  delvo_test::scoped_env log_env{"TREVIKERROR", engine_dir.path()};
  int dummy_instance = 0;
};

TEST_F(EngineStartTest, DetachWithoutAnyCallTouchesNothing) {
  EXPECT_EQ(engine_process_detach(), 1);
  EXPECT_EQ(engine_start_state, 0);
}

TEST_F(EngineStartTest, NoModuleInstanceMeansNoStart) {
  EXPECT_EQ(engine_ensure_started(), 0);
  EXPECT_FALSE(engine_start_failed);
}

TEST_F(EngineStartTest, MissingLanguageFileKeepsTheEngineOffForGood) {
  const std::string built_file = engine_folder() + lang_file_default_name();
  set_engine_folder(engine_dir.path());
  engine_process_attach(&dummy_instance);
  EXPECT_EQ(engine_ensure_started(), 0);
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_EQ(shown_messages().back().text, "Reinstall Trevik.    ");
  // Even with the file in place now, there is no second attempt.
  std::filesystem::copy_file(built_file, engine_dir.file(lang_file_default_name()));
  EXPECT_EQ(engine_ensure_started(), 0);
  EXPECT_TRUE(engine_start_failed);
}

TEST_F(EngineStartTest, StartsOnceAndShutsDown) {
  engine_process_attach(&dummy_instance);
  EXPECT_EQ(engine_ensure_started(), 1);
  EXPECT_EQ(engine_start_state, 1);
  EXPECT_TRUE(lang_file_loaded());
  EXPECT_NE(engine_status_flags & 2u, 0u);
  EXPECT_FALSE(engine_dir.read("trevikdll.err").empty());
  EXPECT_EQ(engine_ensure_started(), 1);
  EXPECT_EQ(engine_shutdown(0), 1);
  EXPECT_EQ(engine_start_state, 0);
  EXPECT_FALSE(lang_file_loaded());
}

}  // namespace
