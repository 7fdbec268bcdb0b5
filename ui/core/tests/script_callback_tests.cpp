// The callback outside libraries call back with, and values sent to the
// project's external-link libraries (a stand-in that logs its calls, named
// in the model folder's "model.ini").
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/foundation/na_value.h"
#include "platform/loader/loader.h"
#include "platform/win32/loader.h"
#include "tests/support/fixture_folder.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/project.h"

namespace {

// Sends requests through ScriptCallback and DelvoCommandProc and checks both the answers and what
// reaches the other side. The fixture resets the shared project and registers its own core before
// creating the engine wrapper, so the free functions have a core to work on. The link test then
// writes a model folder, loads the links it lists and reads back the log the fake library keeps of
// its calls.
class Callbacks : public ::testing::Test {
 protected:
  void SetUp() override {
    project = CProject::Instance();
    project->Reset();
    SetDelvoCore(&core);
    core.CreateEngineWrapper();
    // No library has this name, so no engine can supply Population in the value request below.
    core.EngineHost().engine_name = u"nosuchengine.dll";
  }
  void TearDown() override {
    // The core closes while it is still registered, and is unregistered before the fixture
    // destroys it, so no global pointer to a dead core remains.
    core.Close();
    project->Reset();
    SetDelvoCore(nullptr);
  }
  delvo_test::temp_dir dir;
  CProject* project = nullptr;
  CDelvoBase core;
};

TEST_F(Callbacks, RequestTypes) {
  struct row {
    intptr_t type;
    int result;
  };
  // 0 and 25 are outside the range; 1 and 22 do nothing; 13, 17, 21 and 24
  // are refused; a link that does not exist answers -1 (2: 0).
  const row rows[] = {{0, -1}, {25, -1}, {1, 1}, {22, 1}, {13, -1}, {17, -1}, {21, -1},
                      {24, -1}, {2, 0},  {3, -1}, {14, -1}};
  for (const row& r : rows)
    EXPECT_EQ(ScriptCallback(r.type, reinterpret_cast<intptr_t>(u"No link"), 0, 0, 0, 0, 0, 0, 0, 0), r.result)
        << r.type;
  // A value asked for a variable no engine knows stays NA.
  float value = 1.0f;
  EXPECT_EQ(ScriptCallback(9, 6, reinterpret_cast<intptr_t>(u"Population"), reinterpret_cast<intptr_t>(&value), 0, 0,
                           0, 0, 0, 0),
            -1);
  // The variable started at 1, so NA here shows that the callback wrote through the pointer even
  // though it answered -1.
  EXPECT_EQ(value, na_value());
  EXPECT_EQ(ScriptCallback(9, 8, 0, 0, 0, 0, 0, 0, 0, 0), -1);
}

TEST_F(Callbacks, ValuesReachTheLinksAsFloats) {
  const std::string model = dir.path() + "MODEL/";
  std::filesystem::create_directories(model);
  // The library is copied under its .so name, while model.ini and the module lookups below call it
  // FakeLink1U.dll.
  std::filesystem::copy_file(delvo_test::fixture_folder("fake_links") + "libFakeLink1U.so", model + "libFakeLink1U.so");
  dir.write("MODEL/model.ini",
            "[External Links]\r\nExternal Link 1=Tool\r\nExternal Link 2=Other\r\n"
            "[Tool]\r\nDLL=FakeLink1U.dll\r\nDELVOLOADONSTARTUP=yes\r\n"
            "[Other]\r\nDLL=missing.dll\r\nDELVOMINISCREEN=YES\r\nDELVOCOORDINATES=10, 20, 110, 220\r\n");
  project->strModelDir = u"MODEL";
  // Only the path is set, Test.qnp is never written. Its folder is what MODEL is relative to.
  project->SetProjectFile(CString::FromUtf8(dir.file("Test.qnp")));
  project->LoadExternalLinks();
  ASSERT_EQ(project->GetExternalLinkCount(), 2);
  CExternalDll_impl* tool = project->FindExternalLink(u"tool");
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->IsLoadedAtStartup(), 1);
  // A link whose library is missing is still listed and keeps its settings.
  CExternalDll_impl* other = project->GetExternalLink(1);
  ASSERT_EQ(other->HasPlacement(), 1);
  // The third coordinate is an edge, not a width: a width of 110 from left 10 would give 120.
  EXPECT_EQ(other->GetPlacement()->right, 110);
  ASSERT_EQ(tool->Load(), 1);
  auto clear = reinterpret_cast<void (*)()>(GetProcAddress(plat_find_module("FakeLink1U.dll"), "FakeLinkClearLog"));
  auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(plat_find_module("FakeLink1U.dll"), "FakeLinkLog"));
  ASSERT_TRUE(clear && log);
  // Drops whatever loading the link logged, so the log holds only what follows.
  clear();
  for (float v : {2.7f, -3.5f, 40.0f}) {
    DELVOVALUE record;
    record.strName = u"rate";
    record.fValue = v;
    EXPECT_EQ(DelvoCommandProc(110, 0, &record), 1);
  }
  const std::string calls = log();
  // A value cut to an integer would log 2, and the newline rules out extra digits such as 2.70.
  EXPECT_NE(calls.find("2.7\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find("-3.5\n"), std::string::npos) << calls;
  EXPECT_NE(calls.find("40\n"), std::string::npos) << calls;
  DELVOVALUE record;
  EXPECT_EQ(DelvoCommandProc(110, 1, &record), -1);
}

}  // namespace
