#pragma once
// The fixture of the projects tests: libDelvoU.so loaded as a host loads it,
// with the real engine, a frame for its view and the sample project built
// on a small model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/files.h"
#include "platform/win32/loader.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/workbook_writer.h"

namespace projects_test {

namespace fs = std::filesystem;

using init_fn = int (*)(CWinApp*, int, int);
using open_fn = int (*)(const char16_t*, int, int, int);
using command_fn = int (*)(int, intptr_t, void*);
using view_fn = CWnd* (*)();
using route_fn = int (*)(UINT, int, void*, AFX_CMDHANDLERINFO*);

constexpr char WIDGETS[] =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 0) ~ widgets ~ |\n"
    "inflow = rate ~ widgets/Month ~ |\n"
    "rate = 1 ~ widgets/Month ~ |\n"
    "INITIAL TIME = 0 ~ Month ~ |\n"
    "FINAL TIME = 10 ~ Month ~ |\n"
    "TIME STEP = 1 ~ Month ~ |\n"
    "SAVEPER = TIME STEP ~ Month ~ |\n";

class project_host_app : public CWinApp {
 public:
  project_host_app() : CWinApp(u"projects-test") {}
};

inline std::string program_folder() { return fs::read_symlink("/proc/self/exe").parent_path().string() + "/"; }

inline std::u16string u16(const std::string& s) { return plat_utf8_to_utf16(s); }

class ProjectsLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    const std::string builder = program_folder() + "model-builder";
    if (!fs::exists(builder)) GTEST_SKIP() << "the model builder is not built";
    dir.write("widgets.mdl", WIDGETS);
    const std::string build = "\"" + builder + "\" \"" + dir.file("widgets.mdl") + "\" \"" + dir.file("widgets.qmf") +
                              "\" > \"" + dir.file("builder.txt") + "\" 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0) << dir.read("builder.txt");
    project = dir.file("project/");
    delvo_test::sample_project spec;
    spec.model_stem = "widgets";
    ASSERT_TRUE(delvo_test::write_sample_project(project, dir.file("widgets.qmf"), spec));

    lib = LoadLibraryW(u"DelvoU.dll");
    ASSERT_TRUE(lib != nullptr);
    init = reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init"));
    open = reinterpret_cast<open_fn>(GetProcAddress(lib, "Dll_OpenFile"));
    command = reinterpret_cast<command_fn>(GetProcAddress(lib, "CommandProc"));
    get_view = reinterpret_cast<view_fn>(GetProcAddress(lib, "Dll_GetView"));
    route = reinterpret_cast<route_fn>(GetProcAddress(lib, "Dll_OnCmdMsg"));
    ASSERT_TRUE(init && open && command && get_view && route);
    // Shown from the start, as the host makes its frame: what the tests
    // click must be on screen.
    // Its class paints the client area where nothing covers it, as the
    // host's does (a frame the library makes larger).
    frame.CreateEx(0,
                   AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1))),
                   u"Delvo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                   nullptr);
    app.m_pMainWnd = &frame;
  }

  void TearDown() override {
    plat_responder_clear_rules();
    if (command) command(101, 0, nullptr);
    app.m_pMainWnd = nullptr;
    if (frame.GetSafeHwnd()) frame.DestroyWindow();
    if (lib) FreeLibrary(lib);
  }

  // Dll_Init for `type`, and the view placed in the frame as a host does.
  void start(int type) {
    ASSERT_EQ(init(&app, type, 0), 1);
    CWnd* view = get_view();
    RECT r{};
    GetClientRect(frame.GetSafeHwnd(), &r);
    view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, &frame, 0xE900);
    view->SendMessage(WM_USER + 21, 0, 0);
  }

  int open_path(const std::string& path) { return open(u16(path).c_str(), 0, 0, 0); }

  // The engine's command answer (CommandProc code 7).
  int send(const char16_t* text) {
    std::u16string copy = text;
    return command(7, 0, copy.data());
  }

  float value(const char16_t* name) {
    DELVOVALUE record;
    record.strName = name;
    EXPECT_EQ(command(107, reinterpret_cast<intptr_t>(&record), nullptr), 1) << CString(name).ToUtf8();
    return record.fValue;
  }

  // The model runs at a rate of 3 a month: the stock ends at 30.
  void expect_the_model_runs(const std::string& how) {
    EXPECT_EQ(send(u"SIMULATE>SETVAL|rate=3"), 1) << how;
    EXPECT_EQ(send(u"MENU>RUN"), 1) << how;
    EXPECT_FLOAT_EQ(value(u"stock"), 30.0f) << how;
  }

  std::vector<std::u16string> shown(const char* kind) {
    std::vector<std::u16string> out;
    for (const plat_ui_event& e : plat_responder_log())
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }

  bool shown_text_starting(const std::u16string& start) {
    for (const plat_ui_event& e : plat_responder_log())
      if (e.text.compare(0, start.size(), start) == 0) return true;
    return false;
  }

  // The publish dialog answered with OK, then command 32915 as the host's
  // menu sends it.
  void publish() {
    plat_ui_rule r = delvo_test::rule(PLAT_UI_DIALOG, {delvo_test::act(plat_ui_action::press, IDOK)});
    r.template_id = 172;
    plat_responder_add(r);
    route(32915, 0, nullptr, nullptr);
  }

  static bool has_leftovers(const std::string& folder) {
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.find(".tmp-") != std::string::npos || name == "_delvotemppublisherdocumet.qnn") return true;
    }
    return false;
  }

  delvo_test::temp_dir dir;
  delvo_test::scoped_current_directory here{dir.path()};
  std::string project;
  HMODULE lib = nullptr;
  init_fn init = nullptr;
  open_fn open = nullptr;
  command_fn command = nullptr;
  view_fn get_view = nullptr;
  route_fn route = nullptr;
  project_host_app app;
  CWnd frame;
};

}  // namespace projects_test
