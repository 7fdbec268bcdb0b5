// ShellExecuteW: URLs and documents through the opener (the desktop's
// xdg-open unless a test put another in place), programs under the trust
// rule, or a record for tests.
#include "platform/shell/shell_execute.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/files/paths.h"
#include "platform/text/casefold.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/message_box.h"
#include "platform/win32/shell.h"

// ShellExecuteW sorts a request into a web address, a program or a document. With recording on,
// the call is noted and ends there; otherwise addresses of a few schemes and documents go to the
// current opener, while programs are checked against the trusted folders, put to the user when
// outside them, and spawned directly. The recording flag, recorded calls, trusted folders and
// opener share one process-wide state behind a mutex, which is released before an opener, a
// question or a process start runs. Results are integers carried in an HINSTANCE, and above 32
// means success.
extern char** environ;

namespace {

struct shell_state {
  // Guards the other fields. It is not recursive, so code holding it must not call another
  // function here that locks.
  std::mutex mu;
  bool recording = false;
  std::vector<plat_shell_execute_call> calls;
  // Folders in the form canonical() gives, matching the canonical program paths they are compared
  // with. Entries are added but not removed while the process lives.
  std::vector<std::string> trusted;
  // Not null at any time: plat_shell_set_opener turns null into the desktop opener, so
  // open_with_desktop calls it unchecked.
  plat_shell_opener opener = plat_shell_desktop_open;
};

shell_state& state() {
  // Allocated once and not freed, so code that runs during static destruction can still use it.
  static shell_state* s = new shell_state();
  return *s;
}

HINSTANCE result(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

std::string canonical(const std::string& native) { return plat_real_path(native); }

bool inside(const std::string& path, const std::string& folder) { return plat_path_inside(path, folder); }

}  // namespace

bool plat_shell_program_trusted(const std::string& program) {
  // Linux links /proc/self/exe to the running binary; cutting the resolved path at its last "/"
  // leaves the application's own folder. This needs no shared state, so it comes before the lock.
  std::string own = canonical("/proc/self/exe");
  if (!own.empty() && inside(program, own.substr(0, own.find_last_of('/')))) return true;
  std::lock_guard<std::mutex> g(state().mu);
  for (const std::string& f : state().trusted)
    if (inside(program, f)) return true;
  return false;
}

bool plat_shell_is_program(const std::string& native) {
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // One execute bit for owner, group or others is enough: 0755 & 0111 is non-zero, 0644 & 0111 is
  // 0. A text file with such a bit therefore counts as a program.
  if (st.st_mode & 0111) return true;
  // The last dot of the whole path is taken, so "/a.d/tool" yields ".d/tool", which matches
  // nothing below. Folding lets "RUN.SH" match ".sh".
  size_t dot = native.find_last_of('.');
  std::string ext = dot == std::string::npos ? "" : plat_fold_utf8(native.substr(dot));
  for (const char* e : {".sh", ".desktop", ".exe", ".com", ".bat", ".cmd", ".py", ".pl"})
    if (ext == e) return true;
  return false;
}

std::vector<std::string> plat_split_parameters(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  // `any` records that a parameter has begun even if it is still empty, so a "" in the text yields
  // an empty parameter while a run of blanks yields none.
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      // Quotes are dropped and only switch grouping, so a"b c"d becomes the one parameter ab cd.
      // An unclosed quote groups everything to the end.
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

namespace {

// Starts a process without waiting for it; a thread reaps it.
bool spawn(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
           bool search) {
  std::vector<char*> argv;
  // argv needs writable strings, hence the copy. The program goes in first, as argv[0]; pointers
  // are taken after that insertion because it may move the strings.
  std::vector<std::string> all = args;
  all.insert(all.begin(), program);
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid;
  int rc = search ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                  : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number instead of setting errno.
  if (rc != 0) return false;
  // Without a waitpid the ended child would stay a zombie. The thread owns a copy of pid, so it
  // can outlive this call.
  std::thread([pid] {
    int status;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

bool is_url(std::u16string_view text) {
  size_t colon = text.find(u':');
  if (colon == std::u16string_view::npos || colon < 2) return false;  // "C:" is a drive
  for (size_t i = 0; i < colon; ++i) {
    char16_t c = text[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'+' ||
          c == u'-' || c == u'.'))
      return false;
  }
  return true;
}

// The opener in place now.
bool open_with_desktop(const std::string& target) {
  plat_shell_opener opener;
  {
    // The pointer is copied under the lock and called after it is released, so an opener may
    // itself use functions here that lock.
    std::lock_guard<std::mutex> g(state().mu);
    opener = state().opener;
  }
  return opener(target);
}

// The first executable `name` along PATH, or "".
std::string find_on_path(const char* name) {
  const char* path = getenv("PATH");
  if (!path) return "";
  std::string list = path;
  size_t start = 0;
  // `<=` lets a trailing empty entry count: for "/bin:" the second round starts at 5, the list's
  // size, and looks in ".".
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string folder = end > start ? list.substr(start, end - start) : ".";
    std::string candidate = folder + "/" + name;
    struct stat st;
    // Folders can pass the X_OK test too, so the regular-file check is needed as well.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  return "";
}

}  // namespace

bool plat_shell_desktop_open(const std::string& target) {
  std::string opener = find_on_path("xdg-open");
  return !opener.empty() && spawn(opener, {target}, "", false);
}

plat_shell_opener plat_shell_set_opener(plat_shell_opener opener) {
  std::lock_guard<std::mutex> g(state().mu);
  plat_shell_opener before = state().opener;
  state().opener = opener ? opener : plat_shell_desktop_open;
  return before;
}

void plat_shell_record(bool on) {
  std::lock_guard<std::mutex> g(state().mu);
  state().recording = on;
  // Cleared when switching off as well as on, so read plat_shell_recorded() before turning
  // recording off.
  state().calls.clear();
}

bool plat_shell_record_call(const plat_shell_execute_call& call) {
  std::lock_guard<std::mutex> g(state().mu);
  if (!state().recording) return false;
  state().calls.push_back(call);
  return true;
}

std::vector<plat_shell_execute_call> plat_shell_recorded() {
  std::lock_guard<std::mutex> g(state().mu);
  return state().calls;
}

void plat_shell_trust_folder(std::string_view native_folder) {
  // Resolved before the lock is taken; a folder with no canonical form is not added.
  std::string c = canonical(std::string(native_folder));
  if (c.empty()) return;
  std::lock_guard<std::mutex> g(state().mu);
  state().trusted.push_back(c);
}

HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder, int show) {
  auto text = [](LPCWSTR s) { return s ? std::u16string(plat_wview(s)) : std::u16string(); };
  {
    std::lock_guard<std::mutex> g(state().mu);
    // Recording comes before the argument checks, so even a null file is recorded, as an empty
    // string, and answered with 42.
    if (state().recording) {
      state().calls.push_back({text(verb), text(file), text(parameters), text(folder), show});
      return result(42);
    }
  }
  if (!file || !*file) return result(SE_ERR_FNF);
  std::u16string v = plat_fold_utf16(text(verb));
  // An empty or null verb means the default action. Folding makes "OPEN" equal to "open".
  if (!v.empty() && v != u"open" && v != u"explore" && v != u"edit") return result(SE_ERR_NOASSOC);
  std::u16string target = text(file);
  if (is_url(target)) {
    std::u16string scheme = plat_fold_utf16(target.substr(0, target.find(u':')));
    if (scheme != u"http" && scheme != u"https" && scheme != u"mailto" && scheme != u"ftp")
      return result(SE_ERR_NOASSOC);
    return result(open_with_desktop(plat_utf16_to_utf8(target)) ? 42 : SE_ERR_NOASSOC);
  }
  std::string dir = folder && *folder ? plat_native_path(plat_utf16_to_utf8(text(folder))) : std::string();
  std::string name = plat_utf16_to_utf8(target);
  // A leading slash, a leading backslash or a drive such as "C:" makes the name absolute, and the
  // folder is then not put in front. "notes.txt" with folder "/tmp/t" becomes "/tmp/t/notes.txt".
  bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
  std::string native = plat_native_path(!dir.empty() && !absolute ? dir + "/" + name : name);
  // errno still belongs to the plat_native_path call above, so a call added between them could
  // change the code returned.
  if (native.empty()) return result(errno == ENOENT && !plat_native_path(name, true).empty() ? SE_ERR_FNF : SE_ERR_PNF);
  std::string real = canonical(native);
  if (real.empty()) return result(SE_ERR_FNF);
  if (plat_shell_is_program(real)) {
    if (!plat_shell_program_trusted(real)) {
      std::u16string question = u"Run the program \"" + plat_utf8_to_utf16(real) +
                                u"\"?\n\nIt is not in a folder you trust.";
      // MB_DEFBUTTON2 makes No the default, and an answer other than Yes refuses the program.
      if (MessageBoxW(owner, question.c_str(), u"Security Warning", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) !=
          IDYES)
        return result(SE_ERR_ACCESSDENIED);
    }
    // The file that was judged is the file that runs: no search by name.
    return result(spawn(real, plat_split_parameters(plat_utf16_to_utf8(text(parameters))), dir, false) ? 42
                                                                                                 : SE_ERR_ACCESSDENIED);
  }
  return result(open_with_desktop(real) ? 42 : SE_ERR_NOASSOC);
}
