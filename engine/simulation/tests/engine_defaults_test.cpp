// Engine defaults: the working folder, the help paths and viewer, cursors.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/foundation/report.h"
#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_start.h"
#include "tests/support/started_engine.h"
#include "engine/foundation/lang_file.h"
#include "engine/simulation/engine_defaults.h"
#include "engine/windows/ui_services.h"
#include "platform/files/paths.h"
#include "platform/registry/registry.h"
#include "tests/support/platform_scope.h"

namespace {

// Checks the defaults the engine falls back on through global state: each test sets a folder, a
// registry value or the viewer program, calls the engine, and compares the return value with the
// path or message left behind. The help tests read the path separately from the result, because
// open_help records it even when no viewer starts. The viewer program is a global, so it is
// emptied after each test, before the base fixture shuts down.
class EngineDefaultsTest : public delvo_test::started_engine_test<> {
 protected:
  void TearDown() override {
    help_viewer_program.clear();
    started_engine_test::TearDown();
  }

  delvo_test::scoped_current_directory keep_current{plat_current_directory()};
};

TEST_F(EngineDefaultsTest, WorkingFolder) {
  // The folder's path ends in a separator; dropping it shows that the engine adds its own
  // backslash.
  std::string plain = folder.path().substr(0, folder.path().size() - 1);
  EXPECT_EQ(set_model_folder(plain.c_str(), 0), 1);
  EXPECT_EQ(engine_working_folder(), plain + "\\");
  // Setting the folder already in use succeeds again and shows no message.
  EXPECT_EQ(set_model_folder(plain.c_str(), 0), 1);
  EXPECT_TRUE(shown_messages().empty());

  EXPECT_EQ(set_model_folder((folder.path() + "missing").c_str(), 0), 0);
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_NE(shown_messages().back().text.find("missing"), std::string::npos);
  // A refused folder leaves the earlier one in force.
  EXPECT_EQ(engine_working_folder(), plain + "\\");
}

TEST_F(EngineDefaultsTest, HelpFolderFromTheRegistry) {
  EXPECT_EQ(open_help(1), 0);
  EXPECT_EQ(last_help_path(), engine_install_folder() + "help\\readme.chm");
  ASSERT_TRUE(plat_reg_set_string("HKEY_CURRENT_USER\\Software\\Halvora\\Trevik DLL", "HelpPath", "/opt/help"));
  EXPECT_EQ(open_help(-1), 0);
  // -1 asks for both help files, joined by a line break, where 1 gave the readme alone and 0 gives
  // trevik.chm.
  EXPECT_EQ(last_help_path(), "/opt/help\\readme.chm\n/opt/help\\trevik.chm");
}

// The viewer starts only by an absolute path to a program: a bare name could
// be a program a model's author put in the model's folder.
TEST_F(EngineDefaultsTest, TheHelpViewerStartsOnlyByAbsolutePath) {
  folder.write("hh", "#!/bin/sh\ntouch started\n");
  std::filesystem::permissions(folder.file("hh"), std::filesystem::perms::owner_all);
  ASSERT_EQ(set_model_folder(folder.path().c_str(), 0), 1);
  // No program, a bare name, a relative path and an absolute path to nothing must each give 0.
  for (const char* viewer : {"", "hh", "./hh", "/no/such/viewer"}) {
    help_viewer_program = viewer;
    EXPECT_EQ(open_help(0), 0) << viewer;
  }
  EXPECT_EQ(last_help_path(), engine_install_folder() + "help\\trevik.chm");
  help_viewer_program = "/bin/true";
  EXPECT_EQ(open_help(0), 1);
}

TEST_F(EngineDefaultsTest, Cursors) {
  struct {
    int number;
    int32_t source;
    int32_t resource;
  } cases[] = {{101, CURSOR_FROM_ENGINE, 5004}, {148, CURSOR_FROM_ENGINE, 5051}, {1149, CURSOR_FROM_ENGINE, 5052},
               {280, CURSOR_FROM_ENGINE, 5053}, {32512, CURSOR_FROM_ENGINE, 5002}, {-3, CURSOR_FROM_SYSTEM, 0}};
  for (const auto& c : cases) {
    const engine_cursor* cursor = load_engine_cursor(c.number);
    // Stops the test before a null cursor is dereferenced below.
    ASSERT_NE(cursor, nullptr) << c.number;
    EXPECT_EQ(cursor->source, c.source) << c.number;
    EXPECT_EQ(cursor->resource, c.resource) << c.number;
  }
  EXPECT_EQ(load_engine_cursor(7), nullptr) << "no cursor of that number anywhere";
}

}  // namespace
