// Loading libraries by their Windows names; the test plug-in libPlugTestU.so
// is built beside the tests.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/loader.h"
#include "platform/win32/monitors.h"
#include "platform/win32/window.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"

namespace {

using delvo_test::scoped_current_directory;
using delvo_test::temp_dir;

std::string program_path() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

std::string program_folder() {
  std::string path = program_path();
  return path.substr(0, path.find_last_of('/') + 1);
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

using answer_fn = int (*)();
using own_path_fn = int (*)(char*, int);

TEST(Loader, LoadsByWindowsName) {
  HMODULE module = plat_load_library("PLUGTESTU.DLL");
  ASSERT_NE(module, nullptr) << plat_load_error();
  auto answer = reinterpret_cast<answer_fn>(plat_get_proc_address(module, "plug_test_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(plat_module_path(module), program_folder() + "libPlugTestU.so");

  // The plug-in finds itself through the same layer.
  auto own_path = reinterpret_cast<own_path_fn>(plat_get_proc_address(module, "plug_test_own_path"));
  ASSERT_NE(own_path, nullptr);
  char buffer[PATH_MAX];
  own_path(buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer), program_folder() + "libPlugTestU.so");
  EXPECT_EQ(plat_module_folder_of(reinterpret_cast<const void*>(answer)), program_folder());

  // Another spelling is the same library, one more reference.
  HMODULE again = plat_load_library("plugtestu.dll");
  EXPECT_EQ(again, module);
  EXPECT_TRUE(plat_free_library(again));
  EXPECT_NE(plat_get_proc_address(module, "plug_test_answer"), nullptr);
  EXPECT_TRUE(plat_free_library(module));
  EXPECT_FALSE(plat_free_library(module));  // no longer known
}

TEST(Loader, NameTable) {
  std::string bin = program_folder();
  std::string windows_bin = "C:" + bin;
  for (char& ch : windows_bin)
    if (ch == '/') ch = '\\';
  const std::string names[] = {
      "PlugTestU.dll",
      "PLUGTESTU",            // no extension
      "PlugTestU.anything",   // any extension
      windows_bin + "PlugTestU.DLL",
      bin + "plugtestu.dll",
      bin + "libPlugTestU.so",  // a file name as it is
  };
  for (const auto& name : names) {
    HMODULE module = plat_load_library(name);
    ASSERT_NE(module, nullptr) << name << ": " << plat_load_error();
    EXPECT_NE(plat_get_proc_address(module, "plug_test_answer"), nullptr) << name;
    EXPECT_TRUE(plat_free_library(module));
  }
}

TEST(Loader, CallersFolderAndOtherFolders) {
  // The caller's folder: an address inside the platform library, which sits
  // beside the plug-in.
  const void* inside_platform = reinterpret_cast<const void*>(&plat_load_library);
  EXPECT_TRUE(ends_with(plat_module_path_of(inside_platform), "/libdelvoplatform.so"));
  HMODULE module = plat_load_library("PlugTestU.DLL", inside_platform);
  ASSERT_NE(module, nullptr) << plat_load_error();
  EXPECT_TRUE(plat_free_library(module));

  // A copy under another case in another folder, found through that folder.
  temp_dir t;
  {
    std::ifstream in(program_folder() + "libPlugTestU.so", std::ios::binary);
    std::ofstream out(t.file("LIBplugtestu.so"), std::ios::binary);
    out << in.rdbuf();
  }
  module = plat_load_library(t.path() + "PlugTestU.dll");
  ASSERT_NE(module, nullptr) << plat_load_error();
  EXPECT_EQ(plat_module_path(module), t.file("LIBplugtestu.so"));
  EXPECT_TRUE(plat_free_library(module));
  // A relative folder resolves against the layer's current folder.
  scoped_current_directory here(t.path());
  module = plat_load_library(".\\PLUGTESTU.DLL");
  ASSERT_NE(module, nullptr) << plat_load_error();
  EXPECT_EQ(plat_module_path(module), t.file("LIBplugtestu.so"));
  EXPECT_TRUE(plat_free_library(module));
}

// A library loaded through a link is known by the file it was loaded from,
// also once the link points elsewhere, and a library loaded again through
// that link by its new file.
TEST(Loader, LinkedFolderPathsAreTheLoadedFiles) {
  temp_dir t;
  for (const char* folder : {"a", "b"}) {
    ASSERT_EQ(mkdir(t.file(folder).c_str(), 0755), 0);
    std::ifstream in(program_folder() + "libPlugTestU.so", std::ios::binary);
    std::ofstream out(t.file(std::string(folder) + "/libPlugTestU.so"), std::ios::binary);
    out << in.rdbuf();
  }
  ASSERT_EQ(symlink(t.file("a").c_str(), t.file("link").c_str()), 0);
  for (const char* folder : {"a", "b"}) {
    SCOPED_TRACE(folder);
    const std::string expected = t.file(std::string(folder) + "/libPlugTestU.so");
    HMODULE module = plat_load_library(t.file("link/PlugTestU.dll"));
    ASSERT_NE(module, nullptr) << plat_load_error();
    const void* inside = plat_get_proc_address(module, "plug_test_answer");
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(plat_module_path(module), expected);
    EXPECT_EQ(plat_module_path_of(inside), expected);
    EXPECT_EQ(plat_module_of_address(inside), module);
    // The link now leads to the other copy: the loaded one is still this.
    ASSERT_EQ(unlink(t.file("link").c_str()), 0);
    ASSERT_EQ(symlink(t.file(folder[0] == 'a' ? "b" : "a").c_str(), t.file("link").c_str()), 0);
    EXPECT_EQ(plat_module_path_of(inside), expected);
    EXPECT_EQ(plat_module_of_address(inside), module);
    EXPECT_TRUE(plat_free_library(module));
  }
}

// Loading a judged file: exactly that path, no mapping, no search, and not
// when another file has taken its place.
TEST(Loader, AJudgedFileLoadsOnlyAsItIs) {
  temp_dir t;
  char real_folder[PATH_MAX];
  ASSERT_NE(realpath(t.path().c_str(), real_folder), nullptr);
  std::string folder = std::string(real_folder) + "/";
  auto copy = [&](const std::string& name) {
    std::ifstream in(program_folder() + "libPlugTestU.so", std::ios::binary);
    std::ofstream out(folder + name, std::ios::binary);
    out << in.rdbuf();
  };
  copy("libPlugTestU.so");
  copy("other.so");
  ASSERT_EQ(symlink((folder + "libPlugTestU.so").c_str(), (folder + "link.so").c_str()), 0);
  plat_file_identity judged;
  ASSERT_TRUE(plat_file_identity_of(folder + "libPlugTestU.so", &judged));
  EXPECT_FALSE(plat_file_identity_of(folder + "link.so", nullptr)) << "a link is no regular file";

  HMODULE module = plat_load_library_file(folder + "libPlugTestU.so", &judged);
  ASSERT_NE(module, nullptr) << plat_load_error();
  EXPECT_EQ(plat_module_path(module), folder + "libPlugTestU.so");
  EXPECT_TRUE(plat_free_library(module));

  struct refused_case {
    std::string path;
    const char* why;
  } refused[] = {
      {folder + "link.so", "a link"},
      {folder + "PlugTestU.dll", "a name the loader would map"},
      {folder + "LIBPLUGTESTU.SO", "another case"},
      {folder + "./libPlugTestU.so", "not canonical"},
      {"libPlugTestU.so", "a relative name"},
      {"libm.so.6", "a name for the search"},
      {folder, "a folder"},
  };
  for (const refused_case& c : refused) {
    EXPECT_EQ(plat_load_library_file(c.path), nullptr) << c.why;
    EXPECT_FALSE(plat_load_error().empty()) << c.why;
  }
  // Another file renamed into the judged file's place.
  ASSERT_EQ(rename((folder + "other.so").c_str(), (folder + "libPlugTestU.so").c_str()), 0);
  EXPECT_EQ(plat_load_library_file(folder + "libPlugTestU.so", &judged), nullptr);
}

TEST(Loader, PlainNamesAndFailures) {
  HMODULE libm = plat_load_library("libm.so.6");  // through dlopen's own search
  ASSERT_NE(libm, nullptr) << plat_load_error();
  EXPECT_NE(plat_get_proc_address(libm, "cos"), nullptr);
  EXPECT_TRUE(plat_free_library(libm));

  EXPECT_EQ(plat_load_library("NoSuchLibrary.dll"), nullptr);
  EXPECT_FALSE(plat_load_error().empty());
  EXPECT_EQ(plat_load_library(""), nullptr);
  EXPECT_EQ(plat_get_proc_address(nullptr, "x"), nullptr);
}

// Asked for the program's folder only, a name found nowhere but through the
// system's search is not loaded; one in the folder is.
TEST(Loader, ProgramFolderOnly) {
  EXPECT_EQ(plat_load_library("libm.so.6", nullptr, plat_load_folder_only), nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExW(u"libm.so.6", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE module = LoadLibraryExW(u"PlugTestU.DLL", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(plat_module_path(module), program_folder() + "libPlugTestU.so");
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(Loader, ProgramPaths) {
  EXPECT_EQ(plat_module_path_of(nullptr), program_path());
  EXPECT_EQ(plat_module_path_of(reinterpret_cast<const void*>(&program_path)), program_path());
  EXPECT_EQ(plat_module_folder_of(reinterpret_cast<const void*>(&program_path)), program_folder());
  EXPECT_EQ(plat_module_path(nullptr), program_path());
}

TEST(Loader, Win32Wrappers) {
  HMODULE module = LoadLibraryW(u"PlugTestU.DLL");  // the test program's folder is the caller's
  ASSERT_NE(module, nullptr) << plat_load_error();
  FARPROC proc = GetProcAddress(module, "plug_test_answer");
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(reinterpret_cast<answer_fn>(proc)(), 42);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "no_such_export"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  // Ordinals are names through the library's own table.
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), proc);
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(2)), nullptr);

  char16_t buffer[PATH_MAX];
  std::string expected = program_folder() + "libPlugTestU.so";
  DWORD n = GetModuleFileNameW(module, buffer, PATH_MAX);
  EXPECT_EQ(n, expected.size());
  EXPECT_EQ(plat_utf16_to_utf8(buffer), expected);
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(module, buffer, 5), 5u);  // cut, terminated, size returned
  EXPECT_EQ(plat_utf16_to_utf8(buffer), expected.substr(0, 4));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  n = GetModuleFileNameW(nullptr, buffer, PATH_MAX);
  EXPECT_EQ(plat_utf16_to_utf8(buffer), program_path());

  EXPECT_TRUE(FreeLibrary(module));
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"NoSuchLibrary.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

int environment_count(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::atoi(value) : 0;
}

TEST(Loader, InitAndExitCallsReplaceTheEntryPoint) {
  unsetenv("PLUG_TEST_INIT");
  unsetenv("PLUG_TEST_EXIT");
  HMODULE first = LoadLibraryW(u"PlugTestU.DLL");
  ASSERT_NE(first, nullptr) << plat_load_error();
  HMODULE second = LoadLibraryW(u"PlugTestU.DLL");
  EXPECT_EQ(environment_count("PLUG_TEST_INIT"), 1);  // the first load only
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_EQ(environment_count("PLUG_TEST_EXIT"), 0);
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(environment_count("PLUG_TEST_EXIT"), 1);  // the last free

  // A data load makes no init call.
  HMODULE data = LoadLibraryExW(u"PlugTestU.DLL", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(environment_count("PLUG_TEST_INIT"), 1);
  EXPECT_EQ(data, first);  // one handle per library file for the whole run
  EXPECT_TRUE(FreeLibrary(data));

  // An init call that refuses fails the load.
  setenv("PLUG_TEST_REFUSE", "1", 1);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(u"PlugTestU.DLL"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  unsetenv("PLUG_TEST_REFUSE");
  EXPECT_EQ(LoadLibraryExW(u"PlugTestU.DLL", reinterpret_cast<void*>(1), 0), nullptr);
}

TEST(Loader, ModuleHandles) {
  HMODULE program = GetModuleHandleW(nullptr);
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program, plat_program_module());
  EXPECT_EQ(plat_module_of_address(reinterpret_cast<const void*>(&program_path)), program);
  char16_t buffer[PATH_MAX];
  GetModuleFileNameW(program, buffer, PATH_MAX);
  EXPECT_EQ(plat_utf16_to_utf8(buffer), program_path());

  // Not loaded: no handle.
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleW(u"PlugTestU.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  HMODULE module = LoadLibraryW(u"PlugTestU.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(u"PLUGTESTU"), module);
  EXPECT_EQ(GetModuleHandleW(u"libPlugTestU.so"), module);
  auto self = reinterpret_cast<HMODULE (*)()>(GetProcAddress(module, "plug_test_self"));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self(), module);  // the library's own code sees the same handle
  HMODULE by_address = nullptr;
  EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(self), &by_address));
  EXPECT_EQ(by_address, module);
  EXPECT_TRUE(FreeLibrary(module));

  // Libraries the program links are found by name too.
  HMODULE platform = GetModuleHandleW(u"delvoplatform.dll");
  ASSERT_NE(platform, nullptr);
  EXPECT_EQ(platform, plat_module_of_address(reinterpret_cast<const void*>(&plat_load_library)));
  EXPECT_TRUE(ends_with(plat_module_path(platform), "/libdelvoplatform.so"));
}

// A class left registered by a library goes with it: a copy loaded again
// registers it anew instead of finding one that points into unmapped code.
TEST(Loader, ClassesGoWithTheirLibrary) {
  for (int round = 0; round < 2; ++round) {
    HMODULE module = LoadLibraryW(u"PlugTestU.DLL");
    ASSERT_NE(module, nullptr) << plat_load_error();
    auto register_class = reinterpret_cast<int (*)()>(GetProcAddress(module, "plug_test_register_class"));
    ASSERT_NE(register_class, nullptr);
    EXPECT_EQ(register_class(), 1) << "round " << round;
    WNDCLASSEXW info{};
    EXPECT_TRUE(GetClassInfoExW(nullptr, u"PlugTestClass", &info));
    EXPECT_TRUE(plat_module_holds(module, reinterpret_cast<const void*>(info.lpfnWndProc)));
    EXPECT_FALSE(plat_module_holds(module, reinterpret_cast<const void*>(&program_path)));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_FALSE(GetClassInfoExW(nullptr, u"PlugTestClass", &info));
  }
  // The library is no longer alive once freed.
  EXPECT_EQ(GetModuleHandleW(u"PlugTestU.dll"), nullptr);
}

TEST(Loader, PseudoModules) {
  using monitor_from_window_fn = HMONITOR (*)(HWND, DWORD);
  for (const char16_t* name : {u"USER32", u"user32.dll", u"User32.DLL"}) {
    HMODULE user32 = LoadLibraryW(name);
    ASSERT_NE(user32, nullptr);
    EXPECT_EQ(GetModuleHandleW(name), user32);
    auto from_window = reinterpret_cast<monitor_from_window_fn>(GetProcAddress(user32, "MonitorFromWindow"));
    ASSERT_NE(from_window, nullptr);
    EXPECT_EQ(from_window(nullptr, MONITOR_DEFAULTTOPRIMARY), MonitorFromWindow(nullptr, MONITOR_DEFAULTTOPRIMARY));
    EXPECT_NE(GetProcAddress(user32, "GetMonitorInfoW"), nullptr);
    EXPECT_EQ(GetProcAddress(user32, "NoSuchFunction"), nullptr);
    EXPECT_TRUE(FreeLibrary(user32));
  }
  // A folder names a real file, never a pseudo-module.
  EXPECT_EQ(LoadLibraryW(u"C:\\Windows\\user32.dll"), nullptr);
}

}  // namespace
