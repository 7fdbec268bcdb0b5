// delvosim-info: loads the engine library by name, as a host program does,
// starts it, and prints what it found: its version, its language file, its
// error log and the control variables every model starts with. Given model
// files, it has the engine load each one and lists its symbols with their
// kinds, equations and comments.
//
//   delvosim-info [--engine NAME] [MODEL.qmf ...]
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/loader/loader.h"

namespace {

using info_fn = int (*)(char*, int);
using model_fn = int (*)(const char*, char*, int);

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

}  // namespace

int main(int argc, char** argv) {
  const char* name = "delvosim.dll";
  std::vector<const char*> models;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--engine") == 0 && i + 1 < argc)
      name = argv[++i];
    else
      models.push_back(argv[i]);
  }
  HMODULE engine = plat_load_library(name, reinterpret_cast<const void*>(&main));
  if (!engine) {
    fprintf(stderr, "delvosim-info: could not load the engine library \"%s\"\n", name);
    return 1;
  }
  auto info = reinterpret_cast<info_fn>(plat_get_proc_address(engine, "trevik_engine_info"));
  auto describe = reinterpret_cast<model_fn>(plat_get_proc_address(engine, "trevik_describe_model"));
  if (!info || !describe) {
    fprintf(stderr, "delvosim-info: \"%s\" is not the engine library\n", name);
    return 1;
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
