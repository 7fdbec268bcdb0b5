// A project's model loaded twice through the core object into the product
// engine: every load binds the engine anew, so the second binding sees a
// freshly started engine: without the run the first one made, and without
// the messages the first one showed (a record the engine keeps for the
// whole time it is loaded).
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <string>

#include "common/general_container.h"
#include "platform/loader/loader.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/loader.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/project.h"

namespace {

namespace fs = std::filesystem;

TEST(ModelRebind, TheSecondBindingSeesAFreshEngine) {
  const fs::path sample = fs::read_symlink("/proc/self/exe").parent_path() / "sample_project";
  if (!fs::exists(sample / "Sample.qnp")) GTEST_SKIP() << "the sample project is not built";
  plat_responder_install();
  plat_responder_clear_rules();
  delvo_test::temp_dir dir;
  fs::copy(sample, dir.file("proj"), fs::copy_options::recursive);
  delvo_test::scoped_current_directory here{dir.path()};

  CDelvoBase core;
  SetDelvoCore(&core);
  core.CreateEngineWrapper();
  core.EngineHost().app_type = 5;
  core.screen_requests = [](int, intptr_t, void*) { return 1; };
  CProject* project = CProject::Instance();
  project->Reset();
  ASSERT_EQ(project->OpenProject(CString::FromUtf8(dir.file("proj/Sample.qnp"))), 1);
  project->PinOwnFolder(true);  // as the user's opening of the project does
  auto send = [](const char16_t* command) { return DelvoCommandProc(7, 0, const_cast<char16_t*>(command)); };
  // Asked through the library without holding it, so that it can go.
  auto shown = [] {
    HMODULE engine = GetModuleHandleW(u"delvosim.dll");
    auto messages = engine ? reinterpret_cast<int (*)(char*, int, int)>(GetProcAddress(engine, "trevik_shown_messages"))
                           : nullptr;
    if (!messages) return std::string("no engine");
    std::string text(4096, '\0');
    text.resize(size_t(std::min(messages(text.data(), int(text.size()), 0), 4095)));
    return text;
  };
  auto runs = [&] {
    CStringArray list;
    core.EngineOperation(5, &list);
    return list.GetSize();
  };

  ASSERT_EQ(project->OpenModel(), 1);
  ASSERT_FALSE(core.GetEngine()->IsPublicEngine());
  EXPECT_EQ(runs(), 0);
  EXPECT_EQ(send(u"SIMULATE>SETVAL|birth rate=0.05"), 1);
  EXPECT_EQ(send(u"MENU>RUN"), 1);
  EXPECT_EQ(runs(), 1);
  // A graph's series request (the hosts that feed graphs step by step).
  DELVOGRAPHSERIESREQUEST series;
  series.nControlID = 500;
  series.strVariable = u"Population";
  EXPECT_EQ(core.EngineOperation(4, &series), 1);
  series.strVariable.Empty();
  EXPECT_EQ(core.EngineOperation(4, &series), -1);
  send(u"SIMULATE>SETVAL|no such constant=1");
  EXPECT_NE(shown(), "");

  ASSERT_EQ(project->OpenModel(), 1);
  EXPECT_EQ(runs(), 0) << "the first binding's run is still loaded";
  EXPECT_EQ(shown(), "") << "the first binding's messages are still recorded";

  core.Close();
  project->Reset();
  SetDelvoCore(nullptr);
}

}  // namespace
