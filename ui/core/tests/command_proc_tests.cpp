// The request protocol's answers without a project, an engine or plug-ins:
// codes without a handler, the host forwarding, the exception of requests
// that have no handler and the library boundary that turns it into -1.
#include <gtest/gtest.h>

#include <vector>

#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/win32/loader.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_base.h"
#include "ui/core/project.h"

namespace {

class CommandProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CProject::Instance()->Reset();
    core.CreateEngineWrapper();
    core.EngineHost().engine_name = u"nosuchengine.dll";
    SetDelvoCore(&core);
    core.screen_requests = [this](int code, intptr_t sub, void*) {
      screens.push_back({code, int(sub)});
      return 1;
    };
  }
  void TearDown() override { SetDelvoCore(nullptr); }
  struct request {
    int code, sub;
    bool operator==(const request&) const = default;
  };
  CDelvoBase core;
  std::vector<request> screens;
};

TEST_F(CommandProcTest, CodesAndTheirAnswers) {
  DELVOVALUE unnamed;
  struct row {
    int code;
    intptr_t sub;
    void* data;
    int result;
  };
  const row rows[] = {
      {100, 0, nullptr, -1},  // no handler at either level
      {129, 0, nullptr, -1},
      {-3, 0, nullptr, -1},
      {115, 0, nullptr, -1},
      {6, 0, nullptr, 1},
      {6, 1, nullptr, 1},
      {6, 2, nullptr, -1},
      {0, 0, nullptr, -1},  // no external function library bound
      {118, 2, nullptr, -1},
      {110, 1, nullptr, -1},
      {102, 1, nullptr, -1},  // no script manager
      {104, 36, nullptr, 1},  // project queries without a row do nothing
      {104, 165, nullptr, 1},
      {104, 131, nullptr, 0},
      {105, 0, nullptr, -1},  // no path
      {107, reinterpret_cast<intptr_t>(&unnamed), nullptr, -1},
      {109, 14, nullptr, 7},  // the status of an unbound engine
      {109, 4, nullptr, -1},  // a graph's series request without an engine
      {109, 33, nullptr, -1},
      {109, 15, const_cast<char16_t*>(u"MENU>RUN"), -1},
      {121, 5, nullptr, -1},  // no network library
      {117, 1, nullptr, -1},  // file operations are not there yet
      {123, -1, nullptr, 1},
      {7, 0, const_cast<char16_t*>(u"MENU>RUN"), -1},
  };
  for (const row& r : rows) EXPECT_EQ(DelvoCommandProc(r.code, r.sub, r.data), r.result) << r.code << "/" << r.sub;
  EXPECT_TRUE(screens.empty());
}

TEST_F(CommandProcTest, RequestsWithoutAHandlerRaise) {
  EXPECT_THROW(DelvoCommandProc(5, 7, nullptr), CDelvoBase::CDelvoException);
  EXPECT_THROW(DelvoCommandProc(5, 0, nullptr), CDelvoBase::CDelvoException);
  EXPECT_THROW(DelvoCommandProc(109, 45, nullptr), CDelvoBase::CDelvoException);
  EXPECT_THROW(DelvoCommandProc(103, 15, nullptr), CDelvoBase::CDelvoException);
}

TEST_F(CommandProcTest, TheExportTurnsTheExceptionIntoMinusOne) {
  HMODULE lib = LoadLibraryW(u"DelvoU.dll");
  ASSERT_TRUE(lib != nullptr);
  auto proc = reinterpret_cast<delvo_command_proc>(GetProcAddress(lib, "CommandProc"));
  ASSERT_TRUE(proc != nullptr);
  EXPECT_EQ(proc(5, 9, nullptr), -1);
  EXPECT_EQ(proc(103, 15, nullptr), -1);
  EXPECT_EQ(proc(6, 1, nullptr), 1);
  FreeLibrary(lib);
}

// A window that records the requests forwarded to the host.
struct host_window : CWnd {
  std::vector<std::pair<intptr_t, void*>> forwarded;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_USER + 28) {
      auto* request = reinterpret_cast<GENERALCONTAINER*>(wparam);
      EXPECT_EQ(request->nCode, 118);
      forwarded.push_back({reinterpret_cast<intptr_t>(request->pData), request->pName});
      return 0;
    }
    return CWnd::WindowProc(message, wparam, lparam);
  }
};

TEST_F(CommandProcTest, RequestsForTheHostGoToItsMainWindow) {
  host_window host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
  core.EngineHost().main_window = host.GetSafeHwnd();
  int token = 7;
  EXPECT_EQ(DelvoCommandProc(118, 1, &token), 0);
  EXPECT_EQ(DelvoCommandProc(118, 2, &token), -1);  // nothing sent
  EXPECT_EQ(DelvoCommandProc(118, 0, nullptr), 0);
  ASSERT_EQ(host.forwarded.size(), 2u);
  EXPECT_EQ(host.forwarded[0], (std::pair<intptr_t, void*>{1, &token}));
  EXPECT_EQ(host.forwarded[1], (std::pair<intptr_t, void*>{0, nullptr}));
  host.DestroyWindow();
}

TEST_F(CommandProcTest, ProjectQueriesAndStringVariables) {
  CProject* project = CProject::Instance();
  GENERALCONTAINER set;
  CString name(u"@Region@"), value(u"North");
  set.nCode = reinterpret_cast<intptr_t>(&name);
  set.pList = &value;
  EXPECT_EQ(DelvoCommandProc(104, 92, &set), 1);
  GENERALCONTAINER get;
  CString lower(u"@region@"), out;
  get.nCode = reinterpret_cast<intptr_t>(&lower);
  get.pList = &out;
  EXPECT_EQ(DelvoCommandProc(104, 93, &get), 1);
  EXPECT_EQ(out, CString(u"North"));
  EXPECT_EQ(project->arrStringVarNames[0], CString(u"Region"));
  CString missing(u"Zone"), untouched(u"kept");
  get.nCode = reinterpret_cast<intptr_t>(&missing);
  get.pList = &untouched;
  EXPECT_EQ(DelvoCommandProc(104, 93, &get), 0);
  EXPECT_EQ(untouched, CString(u"kept"));
  // Served by the network library: nothing is stored here.
  project->nOpenMode = 2;
  CString other(u"Other");
  set.nCode = reinterpret_cast<intptr_t>(&other);
  EXPECT_EQ(DelvoCommandProc(104, 92, &set), 1);
  EXPECT_EQ(project->arrStringVarNames.GetSize(), 1);
  // A set on a project from a package keeps the value and writes nothing.
  project->nOpenMode = 1;
  EXPECT_EQ(DelvoCommandProc(104, 42, reinterpret_cast<void*>(intptr_t(0))), 0);
  EXPECT_EQ(project->bResize, 0);
  project->nOpenMode = 0;
  // Subscript mappings come back as their packed lines.
  CString mapping(u"Region:^:S:^:M:^:Area:^:S:^:M:^:2");
  EXPECT_EQ(DelvoCommandProc(104, 132, &mapping), 1);
  CStringArray lines;
  EXPECT_EQ(DelvoCommandProc(125, 0, &lines), 0);
  ASSERT_EQ(lines.GetSize(), 1);
  EXPECT_EQ(lines[0], mapping);
}

}  // namespace
