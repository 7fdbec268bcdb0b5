// CreateProcessW under the trust rule. A started program is a kernel object
// that a reaper thread signals when the program ends, with its exit code.
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

#include "platform/files/paths.h"
#include "platform/shell/shell_execute.h"
#include "platform/text/unicode.h"
#include "platform/thread/kernel_objects.h"
#include "platform/win32/error.h"
#include "platform/win32/message_box.h"
#include "platform/win32/process.h"

// Starts a program from a Windows-style path and hands back a process handle whose state follows
// the child. The path is resolved to a real one, checked for being a program, and put through
// `allowed` before `posix_spawn` runs it. A detached thread then waits for the child and writes
// its end into the shared kernel object, under the kernel mutex that `GetExitCodeProcess` also
// takes. `CreateProcessW` only cuts the parameters out of its command line and passes on to
// `plat_create_process`.
extern char** environ;

namespace {

std::string text(LPCWSTR s) { return s ? plat_utf16_to_utf8(plat_wview(s)) : std::string(); }

// Accepts the program on the first of three grounds: the shell's own trust check, a place inside
// one of `folders`, or the user's Yes.
bool allowed(const std::string& real, const std::vector<std::u16string>& folders) {
  if (plat_shell_program_trusted(real)) return true;
  for (const std::u16string& f : folders) {
    const std::string native = plat_native_path(plat_utf16_to_utf8(f));
    // The folder is resolved as `real` was, so links in either path don't upset the comparison. A
    // folder that can't be resolved is skipped and matches nothing.
    const std::string root = native.empty() ? std::string() : plat_real_path(native);
    if (!root.empty() && plat_path_inside(real, root)) return true;
  }
  const std::u16string question =
      u"Run the program \"" + plat_utf8_to_utf16(real) + u"\"?\n\nIt is not in a folder you trust.";
  // No is the default button, and any answer but Yes refuses the program.
  return MessageBoxW(nullptr, question.c_str(), u"Security Warning", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

}  // namespace

BOOL plat_create_process(LPCWSTR program, LPCWSTR parameters, LPCWSTR current_directory,
                         const std::vector<std::u16string>& trusted_folders, PROCESS_INFORMATION* info) {
  if (info) *info = PROCESS_INFORMATION{};
  // When the recorder returns true the call ends here as denied, before any path is looked up or
  // question asked.
  if (plat_shell_record_call({u"create", program ? std::u16string(plat_wview(program)) : std::u16string(),
                              parameters ? std::u16string(plat_wview(parameters)) : std::u16string(),
                              current_directory ? std::u16string(plat_wview(current_directory)) : std::u16string(), 0})) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::string native = program && *program ? plat_native_path(text(program)) : std::string();
  const std::string real = native.empty() ? std::string() : plat_real_path(native);
  if (real.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!plat_shell_is_program(real)) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return FALSE;
  }
  if (!allowed(real, trusted_folders)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The file that was judged is the file that runs.
  std::vector<std::string> args = plat_split_parameters(text(parameters));
  // `argv` points into the strings of `args`, so `args` must not change once the pointers are
  // taken.
  args.insert(args.begin(), real);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string folder = current_directory && *current_directory ? plat_native_path(text(current_directory)) : "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The directory change happens in the child only. With no folder the child inherits the caller's
  // directory.
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid;
  const int rc = posix_spawn(&pid, real.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // `posix_spawn` returns its error code directly; whatever the cause, the caller sees access
  // denied.
  if (rc != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto obj = std::make_shared<plat_kernel::object>();
  obj->kind = plat_kernel::object_kind::process;
  obj->manual_reset = true;
  obj->exit_code = STILL_ACTIVE;
  HANDLE h = plat_kernel::add_object(obj);
  // The thread holds its own reference to the object, so the caller may close the handle while the
  // program still runs.
  std::thread([obj, pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> g(plat_kernel::kernel_mutex());
    // A normal exit gives its own status, such as 3; death by a signal gives 128 plus its number,
    // so signal 9 reads as 137.
    obj->exit_code = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
    obj->signalled = true;
    plat_kernel::kernel_changed().notify_all();
  }).detach();
  if (info) {
    info->hProcess = h;
    info->dwProcessId = DWORD(pid);
  } else {
    // Nobody will receive the handle, so it is closed here; the thread still reaps the child.
    CloseHandle(h);
  }
  return TRUE;
}

BOOL CreateProcessW(LPCWSTR application, LPWSTR command_line, void*, void*, BOOL, DWORD, void*,
                    LPCWSTR current_directory, STARTUPINFOW*, PROCESS_INFORMATION* info) {
  // The command line's first word names the program; the rest are its
  // parameters.
  std::u16string line = command_line ? std::u16string(plat_wview(command_line)) : std::u16string();
  size_t i = 0;
  while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) ++i;
  // Blanks inside quotes don't end the first word: `"C:\My Tools\a.exe" /x` leaves ` /x` as the
  // parameters.
  bool quoted = false;
  for (; i < line.size(); ++i) {
    if (line[i] == u'"') quoted = !quoted;
    else if (!quoted && (line[i] == u' ' || line[i] == u'\t')) break;
  }
  const std::u16string parameters = line.substr(i);
  // No extra folders are given, so a program the shell check doesn't accept is put to the user.
  return plat_create_process(application, parameters.c_str(), current_directory, {}, info);
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
  std::lock_guard<std::mutex> g(plat_kernel::kernel_mutex());
  plat_kernel::object* obj = plat_kernel::find_locked(process, plat_kernel::object_kind::process);
  if (!obj || !exit_code) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exit_code = obj->exit_code;
  return TRUE;
}
