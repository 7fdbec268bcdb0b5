// delvosim-run: loads the engine library by name, as a host program does,
// has it load a binary model, set constants, choose the integration method
// and simulate, and writes what the run saved as a tab-separated table: a
// header "Time" and one column per saved element ("name[a,b]" for
// subscripted ones), one row per saved time, numbers in "%g".
//
//   delvosim-run MODEL.qmf [--set NAME=VALUE]... [--tune NAME=VALUE]... [--method NAME] [--run NAME]
//                [--data RUN]... [--commands FILE]... [--command TEXT]...
//                [--after TEXT]... [--menu NAME] [--out FILE] [--table] [--engine NAME]
//                [--tool NAME (--png FILE | --out FILE) [--pdf FILE] [--gtx FILE] [--var VARIABLE] [--with RUNFILE]...
//                 [--live]]
//                [--sketch VIEW [--sketch-cmd TEXT]... --png FILE] [--display]
//                [--dialog NAME]... [--responder RULES]
//
// --method takes the method's digit as SIMULATE>INTEGTYPE takes it (0 Euler,
// 1 RK4 Auto, 2 Difference, 3 RK2 Fixed, 4 RK2 Auto, 5 RK4 Fixed) or its name
// (Euler, RK4Auto, Difference, RK2, RK2Auto, RK4; case and blanks ignored).
// --run names the run file the engine writes (resolved as the engine
// resolves run names, against the model's folder) and keeps it (the name is
// this process's until it ends: run_name_lock.h); without it
// the run goes to a temporary folder that is removed afterwards, also when
// the program is stopped by SIGINT, SIGTERM or SIGHUP. --data names a run
// that the model's data variables read (as SIMULATE>DATA does; repeated, the
// runs are searched in the order given), in place of the data runs the
// model's settings name; names are resolved as run names. --commands runs a
// command file (SPECIAL>RUNCOMMAND) and --command sends a command text as a
// host sends it through the command export, each in the order given, after
// the model is loaded and set up and before the run; --after sends a command
// text once the run file is written (an export of the run, for example).
// --dialog opens an engine dialog once the model is set (--set, --method),
// before the data runs, commands and the run (delvosim_run_dialog.h).
// --menu NAME simulates with MENU>NAME in place of MENU>RUN (RUN_OPTIMIZE,
// RUN_SENSITIVITY), the rest as before. A
// command that the engine answers with 0 fails the program. The table goes to
// standard output unless --out names a file, which is replaced whole or not
// at all (written beside it and renamed). Errors go to standard
// error with the engine's messages; the exit status is then 1 (2 for a usage
// error). What the engine said during a run that succeeded (its warnings)
// goes to standard error too. --tool runs an analysis tool after the run and saves its window as
// a picture, or a text or grid output as its save command writes it (--out
// then names that file; delvosim_run_tool.h); the table is then written only
// to a file --out names beside --png, or with --table to standard output.
// Files the runner writes (--out, --png, --pdf, --gtx) are named from the
// current folder; run names from the model's. --help says all this.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "host/delvosim_run_dialog.h"
#include "host/delvosim_run_sketch.h"
#include "host/display/display.h"
#include "host/huge_heap.h"
#include "host/run_name_lock.h"
#include "host/delvosim_run_tool.h"
#include "platform/files/file_io.h"
#include "platform/loader/library_file.h"
#include "platform/loader/loader.h"
#include "platform/text/shown_input.h"

namespace {

using table_writer_fn = int (*)(void* context, const char* text, int length);
using table_fn = int (*)(const char*, table_writer_fn, void*);
using messages_fn = int (*)(char*, int, int);

// How --commands sends a file: the engine runs it as a command file.
const std::string run_command_file = "SPECIAL>RUNCOMMAND|";
// The engine's error level: a command it refused is shown at it or above.
constexpr int error_level = 5;

bool starts_with(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

struct options {
  std::string engine = "delvosim";
  std::string model;
  std::vector<std::string> settings;
  std::string method;
  std::string run;
  std::vector<std::string> data;
  // Command files and command texts, in the order given: a file is sent as
  // SPECIAL>RUNCOMMAND, a text as it is.
  std::vector<std::string> commands;
  // Command texts sent after the run.
  std::vector<std::string> after;
  std::string out;
  // Slider moves of a Flexitune run, in order.
  std::vector<std::string> tunes;
  tool_picture_request picture;
  sketch_picture_request sketch;
  std::string sketch_png;
  dialog_request dialogs;
  // The menu command that simulates (MENU>RUN unless --menu names another).
  std::string menu = "RUN";
  // With --tool the table is written only when asked for.
  bool table = false;
  // --links: the engine's seams and whether each is filled, after the run.
  bool links = false;
  bool help = false;
  // --display: the tool's or sketch's window is shown on the X display.
  bool display = false;
  std::string display_name;
};

const char* const usage_line =
    "usage: delvosim-run MODEL.qmf [--set NAME=VALUE]... [--tune NAME=VALUE]... [--method NAME] [--run NAME]\n"
    "                    [--data RUN]... [--commands FILE]... [--command TEXT]... [--after TEXT]... [--menu NAME]\n"
    "                    [--out FILE] [--table] [--engine NAME]\n"
    "                    [--tool NAME (--png FILE | --out FILE) [--pdf FILE] [--gtx FILE] [--var VARIABLE]\n"
    "                     [--with RUNFILE]... [--live]]\n"
    "                    [--sketch VIEW [--sketch-cmd TEXT]... --png FILE] [--display]\n"
    "                    [--dialog NAME]... [--responder RULES] [--links]\n";

const char* const help_text =
    "Loads MODEL.qmf into the simulation engine, simulates it and writes what the run saved as a\n"
    "tab-separated table: Time and one column per saved variable, one row per saved time.\n"
    "\n"
    "  --set NAME=VALUE     sets a constant before the run (repeatable)\n"
    "  --tune NAME=VALUE    runs in Flexitune mode and moves a slider to VALUE (repeatable)\n"
    "  --method NAME        integration method: Euler, RK4Auto, Difference, RK2, RK2Auto, RK4 or 0-5\n"
    "  --run NAME           keeps the run file NAME (beside the model); without it the run is temporary;\n"
    "                       another delvosim-run given the same run file meanwhile is refused\n"
    "  --data RUN           a run the model's data variables read (repeatable, searched in order)\n"
    "  --commands FILE      runs a command file before the run (repeatable)\n"
    "  --command TEXT       sends a command text before the run (repeatable)\n"
    "  --after TEXT         sends a command text after the run (repeatable)\n"
    "  --menu NAME          simulates with MENU>NAME instead of MENU>RUN (RUN_OPTIMIZE, RUN_SENSITIVITY);\n"
    "                       RUN_OPTIMIZE writes its files beside the run (.out with the start point\n"
    "                       and then the best one, .log, traces): without --run they go with the\n"
    "                       temporary run, so give --run NAME to keep them\n"
    "  --out FILE           writes the table to FILE instead of standard output; with --tool and no\n"
    "                       --png, the tool's text or grid output goes to FILE\n"
    "  --table              with --tool, also writes the table to standard output\n"
    "  --engine NAME        the engine library to load: a name such as delvosim loads libNAME.so from\n"
    "                       this program's folder (the default: libdelvosim.so beside delvosim-run),\n"
    "                       a path such as build/bin/libdelvosim.so loads that file\n"
    "  --tool NAME          after the run, runs analysis tool NAME of the tool set, or CUSTOM:NAME,\n"
    "                       the model's graph definition NAME, and saves its window\n"
    "  --png FILE           saves the tool's or the sketch's window as a PNG picture\n"
    "  --pdf FILE           also prints the tool's window into FILE as PDF\n"
    "  --gtx FILE           also exports the tool's window in the graphics transfer format\n"
    "  --var VARIABLE       the variable the tool works on (the workbench variable)\n"
    "  --with RUNFILE       opens an earlier run beside the new one for the tool (repeatable)\n"
    "  --live               the graph definition follows the run as it goes (--tool CUSTOM:NAME)\n"
    "  --sketch VIEW        after the run, shows sketch view VIEW (number from 1, or name)\n"
    "  --sketch-cmd TEXT    sends a SKETCH command to the shown view (repeatable)\n"
    "  --display            shows the tool's or the sketch's window on the X display ($DISPLAY;\n"
    "                       --display=NAME another) until it is closed; --png is then not needed;\n"
    "                       the dialogs of --dialog wait there for the user\n"
    "  --links              after the run (and tool or sketch), writes every link between the engine's\n"
    "                       layers to standard error as \"engine link\", tab, its name, tab, 1 when the\n"
    "                       engine fills it or 0 when it is empty (a check of the build)\n";
// After the dialog options.
const char* const help_end =
    "  -h, --help           shows this help\n"
    "\n"
    "Files given relative are taken relative to the current folder; run names (--run, --data,\n"
    "--with) are resolved as the engine resolves them, against the model's folder.\n"
    "The engine's errors, and the warnings of a run that succeeded, go to standard error.\n"
    "Exit status: 0 done, 1 the engine or a file failed, 2 wrong command line.\n";

int usage(const char* problem) {
  fprintf(stderr, "delvosim-run: %s\n%s", plat_shown_input(problem).c_str(), usage_line);
  return 2;
}

// A menu command's name: letters, digits and underscores, so that nothing
// else joins the command text.
bool menu_name(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

bool parse(int argc, char** argv, options* o, std::string* problem) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string* target) {
      if (i + 1 >= argc) {
        *problem = arg + " needs a value";
        return false;
      }
      *target = argv[++i];
      return true;
    };
    if (parse_tool_option(argc, argv, &i, &o->picture, problem)) {
      if (!problem->empty()) return false;
    } else if (parse_sketch_option(argc, argv, &i, &o->sketch, problem)) {
      if (!problem->empty()) return false;
    } else if (parse_dialog_option(argc, argv, &i, &o->dialogs, problem)) {
      if (!problem->empty()) return false;
    } else if (arg == "--set" || arg == "--tune") {
      std::string setting;
      if (!value(&setting)) return false;
      if (setting.find('=') == std::string::npos || setting.front() == '=') {
        *problem = arg + " takes NAME=VALUE, not \"" + setting + "\"";
        return false;
      }
      (arg == "--set" ? o->settings : o->tunes).push_back(setting);
    } else if (arg == "--method") {
      if (!value(&o->method)) return false;
    } else if (arg == "--run") {
      if (!value(&o->run)) return false;
    } else if (arg == "--commands" || arg == "--command") {
      std::string text;
      if (!value(&text)) return false;
      o->commands.push_back(arg == "--commands" ? run_command_file + text : text);
    } else if (arg == "--after") {
      std::string text;
      if (!value(&text)) return false;
      o->after.push_back(text);
    } else if (arg == "--data") {
      std::string data;
      if (!value(&data)) return false;
      o->data.push_back(data);
    } else if (arg == "--menu") {
      if (!value(&o->menu)) return false;
      if (!menu_name(o->menu)) {
        *problem = "--menu takes the name of a menu command, not \"" + o->menu + "\"";
        return false;
      }
    } else if (arg == "--out") {
      if (!value(&o->out)) return false;
    } else if (arg == "--engine") {
      if (!value(&o->engine)) return false;
    } else if (arg == "--table") {
      o->table = true;
    } else if (arg == "--links") {
      o->links = true;
    } else if (host_display_option(arg, &o->display_name)) {
      o->display = o->picture.display = o->sketch.display = true;
    } else if (arg == "--help" || arg == "-h") {
      o->help = true;
      return true;
    } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
      *problem = "unknown option " + arg;
      return false;
    } else if (o->model.empty()) {
      o->model = arg;
    } else {
      *problem = "only one model file, not also \"" + arg + "\"";
      return false;
    }
  }
  if (o->model.empty()) *problem = "no model file given";
  // Without --tool, --png is the sketch's picture.
  if (o->sketch.wanted() && !o->picture.wanted()) {
    o->sketch_png = o->picture.png;
    o->picture.png.clear();
  }
  take_tool_out(&o->picture, &o->out);
  if (problem->empty()) *problem = tool_request_problem(o->picture);
  if (problem->empty() && o->picture.live && !o->tunes.empty()) *problem = "--live and --tune do not go together";
  if (problem->empty()) *problem = sketch_request_problem(o->sketch, o->sketch_png);
  return problem->empty();
}

// The digit SIMULATE>INTEGTYPE takes for a method's digit or name; 0 when
// the method is unknown (the engine would quietly take Euler for it).
char method_digit(const std::string& method) {
  std::string key;
  for (char c : method)
    if (c != ' ' && c != '_' && c != '-') key += static_cast<char>(tolower(static_cast<unsigned char>(c)));
  static const char* const names[][2] = {{"euler", "0"}, {"rk4auto", "1"}, {"difference", "2"},
                                         {"rk2", "3"},   {"rk2fixed", "3"}, {"rk2auto", "4"},
                                         {"rk4", "5"},   {"rk4fixed", "5"}};
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '5') return key[0];
  for (const auto& entry : names)
    if (key == entry[0]) return entry[1][0];
  return 0;
}

// Command arguments are separated by "|" and commands joined by "&": a text
// holding either cannot be passed whole.
bool plain_argument(const std::string& text) { return text.find_first_of("|&") == std::string::npos; }

class engine_library {
 public:
  explicit engine_library(const std::string& name)
      : module_(plat_load_library(name, reinterpret_cast<const void*>(&usage))) {
    if (!module_) return;
    command_ = reinterpret_cast<engine_command_fn>(plat_get_proc_address(module_, "c4s5w8f9"));
    finish_ = reinterpret_cast<decltype(&f8d3x2m1)>(plat_get_proc_address(module_, "f8d3x2m1"));
    table_ = reinterpret_cast<table_fn>(plat_get_proc_address(module_, "trevik_run_table_write"));
    messages_ = reinterpret_cast<messages_fn>(plat_get_proc_address(module_, "trevik_shown_messages"));
    allow_folder_ = reinterpret_cast<int (*)(const char*)>(plat_get_proc_address(module_, "trevik_allow_write_folder"));
    scratch_ = reinterpret_cast<int (*)(const char*)>(plat_get_proc_address(module_, "trevik_scratch_run"));
    own_ = reinterpret_cast<int (*)(const char*)>(plat_get_proc_address(module_, "trevik_own_run"));
    level_ = reinterpret_cast<int (*)()>(plat_get_proc_address(module_, "trevik_shown_messages_level"));
    pass_ = reinterpret_cast<pass_fn>(plat_get_proc_address(module_, "trevik_pass_messages"));
    ready_ = reinterpret_cast<int (*)()>(plat_get_proc_address(module_, "trevik_model_ready"));
  }
  // The library stays loaded until the process ends: unloading it just
  // before the exit only unmapped it and ran its statics' ends early (its
  // own shutdown does not run at an unload either), which the exit does.
  ~engine_library() = default;
  engine_library(const engine_library&) = delete;
  engine_library& operator=(const engine_library&) = delete;

  bool loaded() const { return module_ != nullptr; }

  // Writes the engine's seams, one a line, to standard error.
  void print_links() {
    auto list = reinterpret_cast<int (*)(char*, int)>(plat_get_proc_address(module_, "trevik_engine_links"));
    if (!list) {
      fputs("delvosim-run: the engine library lists no links\n", stderr);
      return;
    }
    std::string text(static_cast<size_t>(list(nullptr, 0)) + 1, '\0');
    text.resize(static_cast<size_t>(list(text.data(), static_cast<int>(text.size()))));
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      fprintf(stderr, "engine link\t%s\n", text.substr(at, end - at).c_str());
      at = end == std::string::npos ? text.size() : end + 1;
    }
  }
  bool complete() const { return command_ && finish_ && table_ && messages_; }
  HMODULE module() const { return module_; }

  // Sends one command through the masked command entry; false when the
  // engine refused it.
  bool send(const std::string& text) { return command_(0, 0, engine_mask(text.c_str())) != 0; }

  // Finishes the run under way (Flexitune: its last re-run is written and
  // the prepared run ended) through the finish entry; false when none was.
  bool finish() { return finish_(0, 0, 0, 0) == 1; }

  // Has the engine write the run's table a piece at a time through `write`;
  // false when it could not read the run or `write` answered 0.
  bool write_table(const std::string& run, table_writer_fn write, void* context) {
    return table_(run.c_str(), write, context) == 1;
  }

  // The folder of a run the user named (or of the program's scratch run):
  // the engine writes there without asking. A name without a folder, or
  // with a relative one, is the engine's: beside the model, wherever the
  // user stands (the working folder had been allowed instead, so that a
  // model's kept run was refused or allowed by where the program started,
  // and a start in / allowed the model's commands every folder).
  void allow_run_folder(const std::string& run, const std::string& model) {
    const std::filesystem::path named(run);
    const std::filesystem::path file =
        named.is_absolute() ? named : std::filesystem::absolute(model).parent_path() / named;
    if (allow_folder_) allow_folder_(file.parent_path().string().c_str());
  }

  // The run about to be made is read only for its table and then thrown
  // away: the engine keeps it in memory instead of writing its file.
  void scratch_run(const std::string& run) {
    if (scratch_) scratch_(run.c_str());
  }

  // The run made under `run` is read back (table, tools, later commands)
  // from the file the engine wrote, whoever writes a file of that name
  // after it: another process making runs of the same project.
  void own_run(const std::string& run) {
    if (own_) own_(run.c_str());
  }

  // Forgets the messages shown so far.
  void discard_messages() {
    char none[1];
    messages_(none, sizeof none, 1);
  }

  // The highest level of the messages shown since they were last reported.
  int messages_level() { return level_ ? level_() : 0; }

  // Whether the loaded model is ready to simulate (an engine that cannot
  // tell is taken at its word).
  bool model_ready() { return !ready_ || ready_() != 0; }

  // While on, what the engine shows goes to standard error as it comes
  // (a command file's lines one by one) instead of waiting to be reported.
  void pass_messages(bool on) {
    auto to_error = [](void*, const char* line, size_t length) { fwrite(line, 1, length, stderr); };
    if (pass_) pass_(on ? +to_error : nullptr, nullptr);
  }

  // The engine's messages so far, written to standard error; those passed
  // on as they came count as reported too.
  void report_messages() {
    int length = messages_(nullptr, 0, 0);
    if (length <= 0) return discard_messages();
    std::vector<char> text(static_cast<size_t>(length) + 1);
    messages_(text.data(), static_cast<int>(text.size()), 1);
    fputs(text.data(), stderr);
  }

 private:
  HMODULE module_;
  engine_command_fn command_ = nullptr;
  decltype(&f8d3x2m1) finish_ = nullptr;
  table_fn table_ = nullptr;
  messages_fn messages_ = nullptr;
  int (*allow_folder_)(const char*) = nullptr;
  int (*scratch_)(const char*) = nullptr;
  int (*own_)(const char*) = nullptr;
  int (*level_)() = nullptr;
  int (*ready_)() = nullptr;
  using pass_fn = int (*)(void (*)(void*, const char*, size_t), void*);
  pass_fn pass_ = nullptr;
};

// The temporary folder's path, for the signal handler.
char folder_to_remove[PATH_MAX];

// The signals that remove the temporary folder.
sigset_t stopping_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal_number);
  return set;
}

// Removes the files of the temporary folder, with async-signal-safe calls
// only (the signal handler's too): passes over its entries until one removes
// nothing (a pass may miss an entry made while it reads).
void remove_files_of(const char* path) {
  int folder = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (bool removed = true; folder >= 0 && removed;) {
    removed = false;
    lseek(folder, 0, SEEK_SET);
    char entries[4096];
    ssize_t n;
    while ((n = getdents64(folder, entries, sizeof entries)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
        at += entry->d_reclen;
        if (entry->d_name[0] == '.' && (!entry->d_name[1] || (entry->d_name[1] == '.' && !entry->d_name[2])))
          continue;
        if (unlinkat(folder, entry->d_name, 0) == 0) removed = true;
      }
    }
  }
  if (folder >= 0) close(folder);
}

// Empties and removes the temporary folder with async-signal-safe calls
// only (it holds files, no folders), then dies of the signal as it would
// have without the handler.
void remove_folder_and_die(int signal_number) {
  if (folder_to_remove[0]) {
    remove_files_of(folder_to_remove);
    rmdir(folder_to_remove);
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

// The folder temporary files go in, as the C++ library names it: the first
// of TMPDIR, TMP, TEMP and TEMPDIR that is set, else /tmp. It is not looked
// at first: making the folder there says whether it can be made, and one
// that cannot fails the run that needs it with a message, not the program.
std::string temporary_files_folder() {
  for (const char* name : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
    if (const char* value = secure_getenv(name); value && *value) return value;
  return "/tmp";
}

// A folder for a run file nobody keeps, removed when the program ends or is
// stopped by a signal.
class temporary_folder {
 public:
  temporary_folder() {
    // The signals wait until the handler knows the folder: a folder made
    // and not yet known would stay behind.
    sigset_t blocked = stopping_signals(), old;
    sigprocmask(SIG_BLOCK, &blocked, &old);
    std::string pattern = temporary_files_folder();
    if (pattern.empty() || pattern.back() != '/') pattern += '/';
    pattern += "delvosim-run.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (pattern.size() < sizeof folder_to_remove && mkdtemp(name.data())) {
      path_ = name.data();
      path_.copy(folder_to_remove, path_.size());
      folder_to_remove[path_.size()] = '\0';
      struct sigaction remove {};
      remove.sa_handler = remove_folder_and_die;
      remove.sa_mask = blocked;
      for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &remove, nullptr);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  ~temporary_folder() {
    // The handler must not work on a folder that is being removed.
    sigset_t blocked = stopping_signals(), old;
    sigprocmask(SIG_BLOCK, &blocked, &old);
    folder_to_remove[0] = '\0';
    // An empty folder goes at once, one with files once they are gone; what
    // is left then (a folder in it) the long way.
    if (!path_.empty() && rmdir(path_.c_str()) != 0) {
      remove_files_of(path_.c_str());
      std::error_code ignored;
      if (rmdir(path_.c_str()) != 0) std::filesystem::remove_all(path_, ignored);
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
  }
  temporary_folder(const temporary_folder&) = delete;
  temporary_folder& operator=(const temporary_folder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string absolute(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// What a tool said, told when it said it.
void say_notice(std::string* notice) {
  if (!notice->empty()) fputs(notice->c_str(), stderr);
  notice->clear();
}

int fail(engine_library& engine, const std::string& what) {
  engine.report_messages();
  fprintf(stderr, "delvosim-run: %s\n", plat_shown_input(what).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // One model load, run and table, then the end: large blocks come from the
  // heap and freed memory stays there for the next one, instead of fresh
  // mappings whose every page faults in anew (set-up and the table make and
  // free blocks of the model's size).
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  options o;
  std::string problem;
  if (!parse(argc, argv, &o, &problem)) return usage(problem.c_str());
  if (o.help) {
    fputs(usage_line, stdout);
    fputs(help_text, stdout);
    fputs(dialog_help, stdout);
    fputs(help_end, stdout);
    return 0;
  }
  reserve_heap_on_huge_pages(size_t{64} << 20);
  if (o.display) {
    std::string error;
    if (!host_display_open(o.display_name, &error)) {
      fprintf(stderr, "delvosim-run: %s\n", error.c_str());
      return 1;
    }
  }
  // Files the runner writes are the user's, named from the current folder;
  // the engine would take a relative name against the model's folder.
  for (std::string* file : {&o.picture.out, &o.picture.gtx, &o.picture.pdf, &o.picture.png, &o.sketch_png})
    if (!file->empty()) *file = std::filesystem::absolute(*file).lexically_normal().string();

  // The rules answer whatever the engine shows from its start on.
  if (!o.dialogs.dialogs.empty() || !o.dialogs.responder.empty()) {
    const std::string error = load_dialog_rules(o.dialogs);
    if (!error.empty()) {
      fprintf(stderr, "delvosim-run: %s\n", error.c_str());
      return 1;
    }
  }

  engine_library engine(o.engine);
  if (!engine.loaded()) {
    fprintf(stderr, "delvosim-run: could not load the engine library \"%s\": %s\n", o.engine.c_str(),
            plat_library_load_failure(o.engine, reinterpret_cast<const void*>(&usage)).c_str());
    return 1;
  }
  if (!engine.complete()) {
    fprintf(stderr, "delvosim-run: \"%s\" is not the engine library\n", o.engine.c_str());
    return 1;
  }

  std::string model = absolute(o.model);
  if (!plain_argument(model)) return usage("the model's path holds \"|\" or \"&\"");
  // A kept run is this process's until it ends: no other runner may write
  // it meanwhile (what this one prints and draws is read from the file it
  // wrote, whoever else renames a file over the name).
  run_name_lock hold;
  if (int holder = 0; !o.run.empty() && !hold.take(o.run, model, &holder)) {
    const std::string by = holder > 0 ? " (process " + std::to_string(holder) + ")" : "";
    return fail(engine, "the run " + o.run + " is being made by another delvosim-run" + by + "; not run");
  }
  if (!engine.send("SPECIAL>LOADMODEL|" + model)) return fail(engine, "the engine could not load \"" + o.model + "\"");
  // A load whose check failed (a workbook the model reads is missing) says
  // why among its own messages: those are told, not what a later step
  // meets for want of a model.
  if (!engine.model_ready() && engine.messages_level() >= error_level)
    return fail(engine, "the engine could not make \"" + o.model + "\" ready to simulate");
  // What loading said (a run the model's settings list for display that is
  // not there, a variable nothing uses) is not why a later step fails.
  engine.discard_messages();
  for (const std::string& setting : o.settings) {
    if (!plain_argument(setting)) return usage(("--set " + setting + " holds \"|\" or \"&\"").c_str());
    if (!engine.send("SIMULATE>SETVAL|" + setting)) return fail(engine, "the engine could not set " + setting);
  }
  if (!o.method.empty()) {
    char digit = method_digit(o.method);
    if (!digit) return usage(("unknown integration method \"" + o.method + "\"").c_str());
    if (!engine.send(std::string("SIMULATE>INTEGTYPE|") + digit))
      return fail(engine, "the engine refused the integration method " + o.method);
  }
  // The dialogs work on the model as set; the commands and the run may use
  // the files written through them.
  if (const std::string problem = run_dialogs(engine.module(), o.dialogs); !problem.empty())
    return fail(engine, problem);

  for (size_t i = 0; i < o.data.size(); ++i) {
    if (!plain_argument(o.data[i])) return usage(("--data " + o.data[i] + " holds \"|\" or \"&\"").c_str());
    if (!engine.send((i == 0 ? "SIMULATE>DATA|" : "SIMULATE>ADDDATA|") + o.data[i]))
      return fail(engine, "the engine refused the data run " + o.data[i]);
  }

  for (const std::string& command : o.commands) {
    // A command file's messages are told as its lines give them.
    engine.pass_messages(true);
    bool sent = engine.send(command);
    engine.pass_messages(false);
    // A command file runs every line whatever one of them met, and the
    // engine takes the file itself as done: a line it refused shows as an
    // error among what the file said.
    const bool file_refused = starts_with(command, run_command_file) && engine.messages_level() >= error_level;
    // What a command file or command said goes out with it.
    engine.report_messages();
    if (!sent) return fail(engine, "the engine refused the command " + command);
    if (file_refused)
      return fail(engine, "the engine refused commands of the command file " + command.substr(run_command_file.size()));
  }

  // Only a run nobody keeps goes to a folder of its own.
  std::optional<temporary_folder> scratch;
  std::string run = o.run;
  if (run.empty()) {
    scratch.emplace();
    if (scratch->path().empty()) return fail(engine, "could not make a temporary folder for the run");
    std::string stem = std::filesystem::path(model).stem().string();
    run = scratch->path() + "/" + (stem.empty() ? std::string("run") : stem);
  }
  if (!plain_argument(run)) return usage("the run name holds \"|\" or \"&\"");
  engine.allow_run_folder(run, model);
  if (!engine.send("SIMULATE>RUNNAME|" + run)) return fail(engine, "the engine refused the run name " + run);
  // A scratch run that nothing but the table reads (no command after the
  // run, no tool or sketch, no Flexitune moves, the plain run menu) need
  // not go to a file and back.
  if (o.run.empty() && o.after.empty() && !o.picture.wanted() && !o.sketch.wanted() && o.tunes.empty() &&
      o.menu == "RUN")
    engine.scratch_run(run);
  else
    engine.own_run(run);
  // What a tool said in place of its window.
  std::string notice;
  if (o.picture.live) {
    // The work-in-progress graphs follow the run in the host window.
    std::string problem = run_with_live_picture(engine.module(), o.picture, "MENU>" + o.menu, &notice);
    say_notice(&notice);
    if (!problem.empty()) return fail(engine, problem);
  } else if (o.tunes.empty()) {
    if (!engine.send("MENU>" + o.menu)) return fail(engine, "the simulation failed");
  } else {
    // Flexitune as a host starts it: the first run, automatic re-runs, one
    // slider move per value, and the end, which writes the last re-run.
    if (!engine.send("MENU>FLEXITUNE|O") || !engine.send("FLEXITUNE>GO") || !engine.send("FLEXITUNE>AUTO|1"))
      return fail(engine, "Flexitune could not start");
    for (const std::string& tune : o.tunes) {
      if (!plain_argument(tune)) return usage(("--tune " + tune + " holds \"|\" or \"&\"").c_str());
      if (!engine.send("SIMULATE>SETVAL|" + tune)) {
        engine.finish();
        return fail(engine, "the engine could not tune " + tune);
      }
    }
    if (!engine.finish()) return fail(engine, "Flexitune could not end");
  }
  // A run that succeeded may still have warned (a variable past its range,
  // an accuracy not reached): the user sees it, as a window would show it.
  engine.report_messages();
  // The optimizer's files lay beside a run nobody keeps: the user is told
  // they are gone, and how to keep them.
  if (o.run.empty() && strcasecmp(o.menu.c_str(), "RUN_OPTIMIZE") == 0)
    fputs("delvosim-run: the optimization's files (.out with the start and best points, .log, traces) went "
          "with the temporary run; give --run NAME to keep them beside the model\n", stderr);

  for (const std::string& command : o.after) {
    bool sent = engine.send(command);
    engine.report_messages();
    if (!sent) return fail(engine, "the engine refused the command " + command);
  }

  if (o.picture.wanted() && !o.picture.live) {
    std::string problem = make_tool_picture(engine.module(), o.picture, &notice);
    say_notice(&notice);
    if (!problem.empty()) return fail(engine, problem);
  }
  if (o.sketch.wanted()) {
    std::string problem = make_sketch_picture(engine.module(), o.sketch, o.sketch_png);
    if (!problem.empty()) return fail(engine, problem);
  }

  if (o.links) engine.print_links();

  // A tool's output is what was asked for; the table comes too only when
  // named (--out beside --png, or --table).
  if (o.picture.wanted() && o.out.empty() && !o.table) return 0;

  // The table goes from the engine to its file a piece at a time: it is
  // never held whole, here or in the engine.
  const std::string could_not_read = "the engine could not read the run it wrote";
  struct stat target;
  bool stream = !o.out.empty() && stat(o.out.c_str(), &target) == 0 && !S_ISREG(target.st_mode);
  if (!o.out.empty() && !stream) {
    // An earlier table stays whole until the new one is written in full; a
    // link keeps pointing at the table it names.
    std::string file = o.out;
    char resolved[PATH_MAX];
    if (lstat(file.c_str(), &target) == 0 && S_ISLNK(target.st_mode) && realpath(file.c_str(), resolved))
      file = resolved;
    plat_replacing_file replacing;
    bool begun = plat_begin_replacing(replacing, file);
    auto to_file = [](void* context, const char* text, int length) -> int {
      return plat_write_replacing(*static_cast<plat_replacing_file*>(context),
                                  std::string_view(text, static_cast<size_t>(length)));
    };
    if (begun && !engine.write_table(run, to_file, &replacing)) {
      // A failed write has already removed the temporary.
      if (replacing.fd >= 0) {
        plat_abandon_replacing(replacing);
        return fail(engine, could_not_read);
      }
      begun = false;
    }
    if (!begun || !plat_commit_replacing(replacing)) {
      fprintf(stderr, "delvosim-run: could not write \"%s\": %s\n", o.out.c_str(), strerror(errno));
      return 1;
    }
    return 0;
  }
  // Standard output, or a named stream (a pipe, a terminal, /dev/stdout).
  FILE* out = stream ? fopen(o.out.c_str(), "w") : stdout;
  if (!out) {
    fprintf(stderr, "delvosim-run: could not write \"%s\"\n", o.out.c_str());
    return 1;
  }
  auto to_stream = [](void* context, const char* text, int length) -> int {
    return fwrite(text, 1, static_cast<size_t>(length), static_cast<FILE*>(context)) == static_cast<size_t>(length);
  };
  bool read = engine.write_table(run, to_stream, out);
  bool written = !ferror(out);
  written = (out == stdout ? fflush(out) : fclose(out)) == 0 && written;
  if (!written) {
    fprintf(stderr, "delvosim-run: could not write the table\n");
    return 1;
  }
  if (!read) return fail(engine, could_not_read);
  return 0;
}
