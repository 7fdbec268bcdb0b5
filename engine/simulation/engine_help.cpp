// The engine's help: the help folder, the read-me and help files, and the
// help viewer, which is started only by an absolute path.
#include <spawn.h>
#include <sys/stat.h>

#include "engine/simulation/engine_defaults.h"
#include "platform/files/paths.h"
#include "platform/registry/registry.h"

extern char** environ;

std::string help_viewer_program;

namespace {

constexpr const char* HELP_KEY = "HKEY_CURRENT_USER\\Software\\Halvora\\Trevik DLL";
constexpr const char* README_FILE = "readme.chm";
constexpr const char* HELP_FILE = "trevik.chm";

std::string& help_path_slot() {
  static std::string path;
  return path;
}

std::string help_folder() {
  std::string folder;
  if (auto value = plat_reg_get_string(HELP_KEY, "HelpPath"); value && !value->empty())
    folder = *value;
  else
    folder = engine_install_folder() + "help";
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// Only an absolute path to an executable file: a bare name would be looked
// for in the current folder (the model's) or along a search path, where a
// model's author could have put a program of that name.
bool viewer_usable(const std::string& program) {
  if (program.empty() || program[0] != '/') return false;
  struct stat st {};
  return stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

}  // namespace

const std::string& last_help_path() { return help_path_slot(); }

int open_help(int item) {
  std::string folder = help_folder();
  if (item == 1) {
    help_path_slot() = folder + README_FILE;
    return 0;
  }
  if (item == -1) {
    help_path_slot() = folder + README_FILE + "\n" + folder + HELP_FILE;
    return 0;
  }
  std::string help_file = plat_native_path(folder + HELP_FILE);
  help_path_slot() = folder + HELP_FILE;
  int started = 0;
  if (viewer_usable(help_viewer_program)) {
    char* argv[] = {const_cast<char*>(help_viewer_program.c_str()), const_cast<char*>(help_file.c_str()),
                    nullptr};
    pid_t pid = 0;
    started = posix_spawn(&pid, help_viewer_program.c_str(), nullptr, nullptr, argv, environ) == 0 ? 1 : 0;
  }
  if (!engine_working_folder().empty()) plat_set_current_directory(engine_working_folder());
  return started;
}
