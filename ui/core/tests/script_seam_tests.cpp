// The scripting library as Delvo uses it: bound at start-up and let go at
// shutdown, the requests that reach its manager, and the manager started
// for every project that opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "script/script_manager.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_app.h"
#include "ui/core/open_file.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/project.h"

namespace {

struct request_row {
  int code;
  intptr_t sub;
  void* data;
  int result;
};

void expect_results(const std::vector<request_row>& rows, const char* what) {
  for (const request_row& r : rows)
    EXPECT_EQ(DelvoCommandProc(r.code, r.sub, r.data), r.result) << what << ": " << r.code << "/" << r.sub;
}

TEST(ScriptSeam, TheManagerFromStartUpToShutdown) {
  plat_responder_install();
  delvo_test::temp_dir dir;
  // A syntax check of a file that is not there: its record stays untouched.
  CString path = u"Scripts\\missing.js";
  int number = -5;
  script_check_request result{{0, reinterpret_cast<intptr_t>(&number), 0, 0, 0}};
  script_check_request check{{0, reinterpret_cast<intptr_t>(&result), 0, 0, reinterpret_cast<intptr_t>(&path)}};
  char16_t procedure[] = u"OnProjectClose()";
  {
    CDelvoDllApp app;
    app.SetModuleFolder(plat_utf8_to_utf16(dir.path()));
    ASSERT_EQ(app.AttachHost(nullptr, 5), 1);
    CScriptManager* scripts = app.GetScriptManager();
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(scripts, Dll_GetScriptManager());
    // The guarded request function: a request without a handler answers -1.
    EXPECT_EQ(scripts->GetCommandProc(), &DelvoPluginCommandProc);
    // A manager without a project: no function to list, a check of another
    // kind refused, a close procedure that runs nothing.
    expect_results({{12, 1, &check, -1}, {102, 1, nullptr, 0}, {102, 2, nullptr, -1}, {106, 105, procedure, 1}},
                   "bound");
    EXPECT_EQ(number, -5);
    app.Shutdown();
    EXPECT_EQ(app.GetScriptManager(), nullptr);
    EXPECT_EQ(scripts->GetCommandProc(), nullptr);
    // Without a manager each request has its own answer.
    expect_results({{12, 0, &check, 0}, {102, 1, nullptr, -1}, {106, 105, procedure, 1}}, "unbound");
  }
  SetDelvoCore(nullptr);
}

// Every project that opens starts the manager with the callback, the view
// and the project's folder.
TEST(ScriptSeam, AnOpenedProjectStartsTheManager) {
  plat_responder_install();
  plat_responder_clear_rules();
  delvo_test::temp_dir dir;
  std::filesystem::create_directories(dir.file("proj/MODEL"));
  CProject* project = CProject::Instance();
  project->Reset();
  project->SetProjectFile(CString::FromUtf8(dir.file("proj/Scripted.qnp")));
  project->strTitle = u"Scripted";
  project->strModelDir = u"MODEL";
  ASSERT_EQ(project->SaveProjectFile(), 1);
  project->Reset();

  CDelvoBase core;
  SetDelvoCore(&core);
  core.CreateEngineWrapper();
  core.EngineHost().app_type = 5;
  core.screen_requests = [](int, intptr_t, void*) { return 1; };
  core.script_manager = Dll_GetScriptManager();
  ASSERT_EQ(ScriptHost_Init(DelvoCommandProc), 1);
  UCODE_PHYSFS_init(nullptr);
  const std::u16string path = plat_utf8_to_utf16(dir.file("proj/Scripted.qnp"));
  EXPECT_EQ(Dll_OpenFileImpl(path.c_str(), 0, 0, 0), 1);
  EXPECT_EQ(core.script_manager->GetProjectFolder(), CString::FromUtf8(dir.file("proj/")));
  EXPECT_EQ(core.script_manager->GetCallback(), &ScriptCallback);

  ScriptHost_DeInit();
  core.Close();
  project->Reset();
  SetDelvoCore(nullptr);
  UCODE_PHYSFS_deinit();
}

}  // namespace
