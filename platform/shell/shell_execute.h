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

// While on, ShellExecuteW and CreateProcessW record each call and start
// nothing (ShellExecuteW answers 42, CreateProcessW ERROR_ACCESS_DENIED).
void plat_shell_record(bool on);
std::vector<plat_shell_execute_call> plat_shell_recorded();
// While recording is on, records `call` (a program CreateProcessW would
// start: verb "create") and answers true.
bool plat_shell_record_call(const plat_shell_execute_call& call);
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

// True when `program` (canonical) lies in the application's own folder or a
// folder given to plat_shell_trust_folder.
bool plat_shell_program_trusted(const std::string& program);
// True when `native` is a file the system starts as a program (executable,
// or a script or program by its extension) rather than opens as a document.
bool plat_shell_is_program(const std::string& native);
// Parameters split at blanks, double quotes grouping.
std::vector<std::string> plat_split_parameters(const std::string& text);
