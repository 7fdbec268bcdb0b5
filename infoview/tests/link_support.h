#pragma once
// The stand-in external-link libraries beside the test program, and their
// call logs. The tests hold a reference of their own, so a library the viewer
// frees stays loaded and its log can still be read.
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32/loader.h"

class test_link {
 public:
  explicit test_link(const char16_t* name) : module_(LoadLibraryW(name)) {
    if (module_) clear();
  }
  ~test_link() {
    if (module_) FreeLibrary(module_);
  }
  test_link(const test_link&) = delete;
  test_link& operator=(const test_link&) = delete;

  HMODULE module() const { return module_; }
  std::vector<std::string> calls() const {
    std::vector<std::string> out;
    auto log = reinterpret_cast<const char* (*)()>(GetProcAddress(module_, "TrvTestLinkLog"));
    if (!log) return out;
    std::istringstream in(log());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  void clear() const {
    if (auto f = reinterpret_cast<void (*)()>(GetProcAddress(module_, "TrvTestLinkClearLog"))) f();
  }

 private:
  HMODULE module_;
};
