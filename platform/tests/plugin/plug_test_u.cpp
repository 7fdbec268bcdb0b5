// The loader tests' plug-in, built as libPlugTestU.so beside the tests and
// loaded as "PLUGTESTU.DLL". Its init and exit calls leave their trace in the
// process environment (the test program reads it after the library is gone);
// PLUG_TEST_REFUSE makes the init call refuse the load.
#include <cstdlib>
#include <string>

#include "platform/loader/loader.h"
#include "platform/win32/window.h"

namespace {

LRESULT plug_test_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void bump(const char* variable) {
  const char* old = std::getenv(variable);
  setenv(variable, std::to_string((old ? std::atoi(old) : 0) + 1).c_str(), 1);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int plug_test_answer() { return 42; }

// Where the plug-in thinks it lives, by the platform's own lookup.
__attribute__((visibility("default"))) int plug_test_own_path(char* out, int size) {
  std::string path = plat_module_path_of(reinterpret_cast<const void*>(&plug_test_answer));
  if (!out || size <= 0) return static_cast<int>(path.size()) + 1;
  path.copy(out, static_cast<size_t>(size - 1));
  out[std::min(path.size(), static_cast<size_t>(size - 1))] = '\0';
  return static_cast<int>(path.size());
}

// The handle the loader gives the plug-in's own code.
__attribute__((visibility("default"))) HMODULE plug_test_self() {
  return plat_module_of_address(reinterpret_cast<const void*>(&plug_test_answer));
}

__attribute__((visibility("default"))) int DelvoModuleInit(HMODULE self) {
  if (self != plug_test_self()) return 0;
  bump("PLUG_TEST_INIT");
  return std::getenv("PLUG_TEST_REFUSE") ? 0 : 1;
}

__attribute__((visibility("default"))) void DelvoModuleExit(HMODULE) { bump("PLUG_TEST_EXIT"); }

// Registers a window class whose procedure lives here and leaves it
// registered, as a careless library does.
__attribute__((visibility("default"))) int plug_test_register_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = plug_test_proc;
  wc.lpszClassName = u"PlugTestClass";
  return RegisterClassExW(&wc) != 0;
}

__attribute__((visibility("default"))) extern const plat_ordinal_name DelvoOrdinalNames[] = {
    {1, "plug_test_answer"}, {7, "plug_test_own_path"}, {0, nullptr}};
}
