// The error log: written only in debug mode, made anew by the first entry
// after a load and appended to afterwards, UTF-8 with its mark and CR LF
// line ends; the screens opened are logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/error_log.h"
#include "ui/core/open_file.h"
#include "ui/core/project.h"

namespace {

class ErrorLog : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    project = CProject::Instance();
    project->Reset();
    project->SetProjectFile(CString::FromUtf8(dir.file("Logged.qnp")));
    DelvoErrorLog().Reset();
  }
  void TearDown() override {
    project->Reset();
    DelvoErrorLog().Reset();
  }
  delvo_test::temp_dir dir;
  CProject* project = nullptr;
};

TEST_F(ErrorLog, OnlyInDebugModeAndAppendedAfterTheFirstEntry) {
  DelvoErrorLog().Write(u"Quiet", 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ErrorLog.txt")));
  dir.write("ErrorLog.txt", "from an earlier load\r\n");
  project->nDebugMode = 1;
  DelvoErrorLog().Write(u"Opening Doc : ", 0);
  DelvoErrorLog().Write(u"Gr\u00fcn.qnn", 1);
  DelvoErrorLog().Write(u"second", 1);
  EXPECT_EQ(dir.read("ErrorLog.txt"), "\xEF\xBB\xBFOpening Doc : Gr\xC3\xBCn.qnn\r\nsecond\r\n");
  // A log that cannot be opened says so, and the next entry tries again.
  project->SetProjectFile(CString::FromUtf8(dir.file("gone/Logged.qnp")));
  DelvoErrorLog().Reset();
  DelvoErrorLog().Write(u"lost", 1);
  ASSERT_EQ(plat_responder_log().size(), 1u);
  EXPECT_EQ(plat_responder_log()[0].text, u"Error opening error log!");
  std::filesystem::create_directories(dir.file("gone"));
  DelvoErrorLog().Write(u"kept", 1);
  EXPECT_EQ(dir.read("gone/ErrorLog.txt"), "\xEF\xBB\xBFkept\r\n");
}

TEST_F(ErrorLog, OpenedScreensAreLogged) {
  CDelvoBase core;
  SetDelvoCore(&core);
  core.EngineHost().app_type = 5;
  core.screen_requests = [](int, intptr_t, void*) { return 1; };
  project->nDebugMode = 1;
  const std::string screen = dir.file("Main.qnn");
  Dll_OpenFileImpl(plat_utf8_to_utf16(screen).c_str(), 0, 0, 0);
  EXPECT_EQ(dir.read("ErrorLog.txt"), "\xEF\xBB\xBFOpening Doc : " + screen + "\r\n");
  SetDelvoCore(nullptr);
}

}  // namespace
