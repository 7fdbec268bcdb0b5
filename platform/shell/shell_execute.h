#pragma once
// What ShellExecuteW would start, for tests, and the folders whose programs
// it runs without asking.
#include <string>
#include <string_view>
#include <vector>

struct plat_shell_execute_call {
  std::u16string verb, file, parameters, folder;
  int show = 0;
};

// While on, ShellExecuteW records each call, starts nothing and answers 42.
void plat_shell_record(bool on);
std::vector<plat_shell_execute_call> plat_shell_recorded();
// Programs in this folder (canonical form, and below) run without a question,
// like those in the application's own folder.
void plat_shell_trust_folder(std::string_view native_folder);
