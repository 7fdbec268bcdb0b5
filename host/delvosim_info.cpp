// delvosim-info: loads the engine library by name, as a host program does,
// starts it, and prints what it found: its version, its language file, its
// error log and the control variables every model starts with. Given model
// files, it has the engine load each one and lists its symbols with their
// kinds, equations and comments. With --units-check it checks the units of
// each model instead, prints the report and the verdict, and ends with a
// non-zero status when the check counted messages.
//
//   delvosim-info [--engine NAME] [--units-check] [MODEL.qmf ...]
//
// Exit status 0 done, 1 when the engine or a model failed (or the units
// check counted messages), 2 for a wrong command line.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/loader/library_file.h"
#include "platform/loader/loader.h"
#include "platform/text/shown_input.h"

namespace {

using info_fn = int (*)(char*, int);
using model_fn = int (*)(const char*, char*, int);
using units_fn = int (*)(const char*, char*, int, int*);

// Calls a describing entry twice: once for the length, once for the text.
template <class Call>
bool print_description(Call call) {
  int length = call(nullptr, 0);
  if (length <= 0) return false;
  std::vector<char> text(static_cast<size_t>(length) + 1);
  call(text.data(), static_cast<int>(text.size()));
  fputs(text.data(), stdout);
  return true;
}

// Checks one model's units; 0 clean, 1 messages counted, 2 not loaded.
int check_units(units_fn check, const char* model) {
  int messages = 0;
  std::vector<char> text(1 << 16);
  int length = check(model, text.data(), static_cast<int>(text.size()), &messages);
  if (length <= 0) return 2;
  if (static_cast<size_t>(length) >= text.size()) {
    text.resize(static_cast<size_t>(length) + 1);
    check(model, text.data(), static_cast<int>(text.size()), &messages);
  }
  fputs(text.data(), stdout);
  return messages ? 1 : 0;
}

const char* const usage_line = "usage: delvosim-info [--engine NAME] [--units-check] [MODEL.qmf ...]\n";

const char* const help_text =
    "Starts the simulation engine and describes it: its version, language file, error log and the\n"
    "control variables every model starts with. Each MODEL.qmf given is loaded and its variables\n"
    "listed with their kinds, equations and comments.\n"
    "\n"
    "  --engine NAME    the engine library to load: a name such as delvosim loads libNAME.so from\n"
    "                   this program's folder (the default: libdelvosim.so beside delvosim-info),\n"
    "                   a path such as build/bin/libdelvosim.so loads that file\n"
    "  --units-check    checks the units of each model instead and prints the report and verdict\n"
    "  -h, --help       shows this help\n"
    "\n"
    "Exit status: 0 done, 1 the engine or a model failed or the units check found problems,\n"
    "2 wrong command line.\n";

int usage(const std::string& problem) {
  std::fprintf(stderr, "delvosim-info: %s\n%s", plat_shown_input(problem).c_str(), usage_line);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const char* name = "delvosim";
  std::vector<const char*> models;
  bool units_check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage_line, stdout);
      std::fputs(help_text, stdout);
      return 0;
    } else if (arg == "--engine") {
      if (i + 1 >= argc) return usage("--engine needs a value");
      name = argv[++i];
    } else if (arg == "--units-check") {
      units_check = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage("unknown option " + arg);
    } else {
      models.push_back(argv[i]);
    }
  }
  // A model that is not there is named before anything is printed, instead
  // of the engine's description followed by a load that failed for no
  // reason given.
  int missing = 0;
  for (const char* model : models) {
    struct stat st;
    if (stat(model, &st) != 0) {
      fprintf(stderr, "delvosim-info: the model file \"%s\" does not exist\n", model);
      ++missing;
    } else if (S_ISDIR(st.st_mode)) {
      fprintf(stderr, "delvosim-info: \"%s\" is a folder, not a model file\n", model);
      ++missing;
    }
  }
  if (missing) return 1;
  HMODULE engine = plat_load_library(name, reinterpret_cast<const void*>(&main));
  if (!engine) {
    fprintf(stderr, "delvosim-info: could not load the engine library \"%s\": %s\n", name,
            plat_library_load_failure(name, reinterpret_cast<const void*>(&main)).c_str());
    return 1;
  }
  auto info = reinterpret_cast<info_fn>(plat_get_proc_address(engine, "trevik_engine_info"));
  auto describe = reinterpret_cast<model_fn>(plat_get_proc_address(engine, "trevik_describe_model"));
  if (!info || !describe) {
    fprintf(stderr, "delvosim-info: \"%s\" is not the engine library\n", name);
    return 1;
  }
  auto check = reinterpret_cast<units_fn>(plat_get_proc_address(engine, "trevik_units_check"));
  if (units_check) {
    if (!check) {
      fprintf(stderr, "delvosim-info: \"%s\" has no units check\n", name);
      return 1;
    }
    int status = 0;
    for (const char* model : models) {
      printf("Model %s:\n", model);
      int result = check_units(check, model);
      if (result == 2) fprintf(stderr, "delvosim-info: the engine could not load \"%s\"\n", model);
      if (result) status = 1;
    }
    plat_free_library(engine);
    return status;
  }
  if (!print_description(info)) {
    fprintf(stderr, "delvosim-info: the engine did not start\n");
    return 1;
  }
  int status = 0;
  for (const char* model : models) {
    printf("\nModel %s:\n", model);
    if (!print_description([&](char* b, int n) { return describe(model, b, n); })) {
      fprintf(stderr, "delvosim-info: the engine could not load \"%s\"\n", model);
      status = 1;
    }
  }
  plat_free_library(engine);
  return status;
}
