#pragma once
// libDelvoU.so loaded as the runtime player loads it, with the real core and
// engine, in an 800 by 600 frame, showing the sample project (built on the
// population sample model); input is injected as a user gives it.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/general_container.h"
#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/loader.h"
#include "platform/window/input_injection.h"
#include "tests/support/platform_scope.h"
#include "tests/support/sample_project/sample_project.h"
#include "tests/support/temp_dir.h"

namespace sample_host {

class sample_host_app : public CWinApp {
 public:
  sample_host_app() : CWinApp(u"sample-host-test") {}
};

inline std::string program_folder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
}

class SampleLibraryHost : public ::testing::Test {
 protected:
  using init_fn = int (*)(CWinApp*, int, int);
  using open_fn = int (*)(const char16_t*, int, int, int);
  using command_fn = int (*)(int, intptr_t, void*);
  using view_fn = CWnd* (*)();
  using filter_fn = int (*)(MSG*);

  // What the sample project holds besides its start screen.
  virtual delvo_test::sample_project Project() const { return {}; }
  // The binary model the project packages (the population sample).
  virtual std::string ModelFile() { return program_folder() + "samples/population.qmf"; }
  // Called once the project folder is written, before it is opened.
  virtual void ProjectWritten(const std::string&) {}

  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_reset_input_state();
    const std::string model = ModelFile();
    if (!std::filesystem::exists(model)) GTEST_SKIP() << "the sample model is not built";
    ASSERT_TRUE(delvo_test::write_sample_project(dir.file("project/"), model, Project()));
    ProjectWritten(dir.file("project/"));
    if (HasFailure()) return;
    lib = LoadLibraryW(u"DelvoU.dll");
    ASSERT_TRUE(lib != nullptr);
    auto init = reinterpret_cast<init_fn>(GetProcAddress(lib, "Dll_Init"));
    auto get_view = reinterpret_cast<view_fn>(GetProcAddress(lib, "Dll_GetView"));
    open = reinterpret_cast<open_fn>(GetProcAddress(lib, "Dll_OpenFile"));
    command = reinterpret_cast<command_fn>(GetProcAddress(lib, "CommandProc"));
    filter = reinterpret_cast<filter_fn>(GetProcAddress(lib, "Dll_FilterMsg"));
    ASSERT_TRUE(init && get_view && open && command && filter);
    // Its class paints the client area where nothing covers it, as the
    // host's does (a frame the library makes larger).
    frame.CreateEx(0,
                   AfxRegisterWndClass(0, ::LoadCursorW(nullptr, IDC_ARROW),
                                       reinterpret_cast<HBRUSH>(intptr_t(COLOR_WINDOW + 1))),
                   u"Delvo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                   nullptr);
    app.m_pMainWnd = &frame;
    ASSERT_EQ(init(&app, 5, 0), 1);
    CWnd* view = get_view();
    ASSERT_TRUE(view != nullptr);
    RECT r{};
    GetClientRect(frame.GetSafeHwnd(), &r);
    view->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, &frame, 0xE900);
    view->SendMessage(WM_USER + 21, 0, 0);
    pump();
    ASSERT_EQ(open(plat_utf8_to_utf16(dir.file("project/Sample.qnp")).c_str(), 0, 0, 0), 1);
    pump();
  }

  void TearDown() override {
    if (command) command(101, 0, nullptr);
    app.m_pMainWnd = nullptr;
    if (frame.GetSafeHwnd()) frame.DestroyWindow();
    if (lib) FreeLibrary(lib);
  }

  void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      filter(&msg);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  float value(const char16_t* name) {
    DELVOVALUE record;
    record.strName = name;
    EXPECT_EQ(command(107, reinterpret_cast<intptr_t>(&record), nullptr), 1) << CString(name).ToUtf8();
    return record.fValue;
  }

  // A point of the frame's client area on the screen.
  POINT at(int x, int y) {
    POINT p{x, y};
    ClientToScreen(frame.GetSafeHwnd(), &p);
    return p;
  }

  HWND window_at(int x, int y) { return WindowFromPoint(at(x, y)); }

  // A click in the middle of a button of the sample project's screens.
  void click(const delvo_test::sample_button& b) {
    plat_inject_click(at(b.x + b.width / 2, b.y + b.height / 2));
    pump();
  }

  // The simulations' Population at `time` in the sensitivity run `run_file`,
  // as the engine the library loaded reports them, sorted.
  std::vector<float> SensitivityValuesAt(const std::string& run_file, float time) {
    using sens_fn = int32_t (*)(intptr_t variable, intptr_t, intptr_t values, intptr_t run, intptr_t time,
                                intptr_t maximum, intptr_t, intptr_t time_base);
    void* engine = dlopen((program_folder() + "libdelvosim.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_TRUE(engine != nullptr) << "the library did not load the engine";
    if (!engine) return {};
    auto sens = reinterpret_cast<sens_fn>(dlsym(engine, "m3k1q9e4"));
    dlclose(engine);
    EXPECT_TRUE(sens != nullptr);
    if (!sens) return {};
    std::vector<float> values(64);
    const int32_t n = sens(intptr_t("Population"), 0, intptr_t(values.data()), intptr_t(run_file.c_str()),
                           intptr_t(&time), intptr_t(values.size()), 0, intptr_t("Time"));
    values.resize(size_t(std::max(n, 0)));
    std::sort(values.begin(), values.end());
    return values;
  }

  delvo_test::temp_dir dir;
  delvo_test::scoped_current_directory here{dir.path()};
  HMODULE lib = nullptr;
  open_fn open = nullptr;
  command_fn command = nullptr;
  filter_fn filter = nullptr;
  sample_host_app app;
  CWnd frame;
};

}  // namespace sample_host
