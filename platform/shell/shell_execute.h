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

// What hands a document (its canonical path) or a web address to the
// desktop once ShellExecuteW has judged it; true when it was started.
using plat_shell_opener = bool (*)(const std::string& target);
// Puts `opener` in place (null: the desktop's own) and gives back the one
// that was there, so a test can record the targets and put it back.
plat_shell_opener plat_shell_set_opener(plat_shell_opener opener);
// The desktop's opener: `xdg-open` found on PATH, started without waiting;
// false when there is none or it cannot start.
bool plat_shell_desktop_open(const std::string& target);
