/*
 * Writes a sample project into a temporary directory, loads the library by name, looks up its
 * entry points and opens the project in a frame window. start() has to succeed before pump(),
 * run_until(), command() or value() is called, because those go through the function pointers it
 * fills. stop() closes the project first and then gives up the frame, the library and the current
 * directory.
 */
#include "host/display/tests/delvo_screen_host.h"

#include <chrono>

#include "common/general_container.h"
#include "host/display/x11_presenter.h"
#include "platform/text/unicode.h"
#include "platform/win32/loader.h"
#include "platform/window/pump.h"
#include "tests/support/sample_project/sample_project.h"

class delvo_screen_host::app : public CWinApp {
 public:
  app() : CWinApp(u"delvo-screen-host") {}
};

delvo_screen_host::delvo_screen_host() : app_(std::make_unique<app>()) {}

delvo_screen_host::~delvo_screen_host() { stop(); }

bool delvo_screen_host::start(const std::string& model, const delvo_test::screen_spec& screen, int type) {
  const std::string project = dir_.file("project/");
  if (!delvo_test::write_sample_project(project, model) ||
      !delvo_test::write_screen_file(project + "SCREENS/Main.QNN", screen)) {
    error = "the sample project could not be written (is " + model + " built?)";
    return false;
  }
  // Set before the library loads and kept until stop(), so relative paths used in between resolve
  // in the temporary directory.
  here_ = std::make_unique<delvo_test::scoped_current_directory>(dir_.path());
  lib_ = LoadLibraryW(u"DelvoU.dll");
  using init_fn = int (*)(CWinApp*, int, int);
  using open_fn = int (*)(const char16_t*, int, int, int);
  using view_fn = CWnd* (*)();
  // Each lookup is skipped when the load failed, so a missing library and a missing entry point
  // end in the same check below.
  auto init = lib_ ? reinterpret_cast<init_fn>(GetProcAddress(lib_, "Dll_Init")) : nullptr;
  auto get_view = lib_ ? reinterpret_cast<view_fn>(GetProcAddress(lib_, "Dll_GetView")) : nullptr;
  auto open = lib_ ? reinterpret_cast<open_fn>(GetProcAddress(lib_, "Dll_OpenFile")) : nullptr;
  command_ = lib_ ? reinterpret_cast<int (*)(int, intptr_t, void*)>(GetProcAddress(lib_, "CommandProc")) : nullptr;
  filter_ = lib_ ? reinterpret_cast<int (*)(MSG*)>(GetProcAddress(lib_, "Dll_FilterMsg")) : nullptr;
  if (!init || !get_view || !open || !command_ || !filter_) {
    error = "libDelvoU.so is missing or incomplete";
    return false;
  }
  frame_.CreateEx(0, AfxRegisterWndClass(0), u"Delvo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 830, 660, nullptr,
                  nullptr);
  app_->m_pMainWnd = &frame_;
  // The view is asked for only once init has returned 1, and a null view counts as a failed start.
  if (init(app_.get(), type, 0) != 1 || !(view_ = get_view())) {
    error = "the library did not start";
    return false;
  }
  RECT r{};
  GetClientRect(frame_.GetSafeHwnd(), &r);
  view_->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, r, &frame_, 0xE900);
  view_->SendMessage(WM_USER + 21, 0, 0);
  pump();
  if (open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0) != 1) {
    error = "the project did not open";
    return false;
  }
  pump();
  return true;
}

// The order matters: the library gets its last command while it is still loaded, and the frame and
// its child view are destroyed before the library is freed. A second call finds command_, the
// frame and lib_ empty and skips them.
void delvo_screen_host::stop() {
  if (command_) command_(101, 0, nullptr);
  command_ = nullptr;
  app_->m_pMainWnd = nullptr;
  if (frame_.GetSafeHwnd()) frame_.DestroyWindow();
  view_ = nullptr;
  if (lib_) FreeLibrary(lib_);
  lib_ = nullptr;
  here_.reset();
}

void delvo_screen_host::pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    filter_(&msg);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (x11_presenter* p = host_display_presenter()) {
    p->idle();
    p->sync();
  }
}

bool delvo_screen_host::run_until(const std::function<bool()>& done, int ms) {
  // A thread timer makes the wait for messages come back now and then, so
  // that `done` is asked again.
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  bool ok = done();
  while (!ok && std::chrono::steady_clock::now() < end) {
    MSG msg;
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    // Only a WM_NULL for which the filter returns nonzero is dropped; another message goes on to
    // its window whatever the filter answers.
    if (!filter_(&msg) || msg.message != WM_NULL) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    ok = done();
  }
  KillTimer(nullptr, timer);
  return ok;
}

int delvo_screen_host::command(int code, intptr_t sub, void* data) { return command_(code, sub, data); }

float delvo_screen_host::value(const char16_t* name) {
  // The record goes in by address as the integer argument, and the answer is read back from its
  // fValue.
  DELVOVALUE record;
  record.strName = name;
  command_(107, reinterpret_cast<intptr_t>(&record), nullptr);
  return record.fValue;
}
