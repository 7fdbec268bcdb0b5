// delvosim-info: loads the engine library by name, as a host program does,
// starts it, and prints what it found: its version, its language file, its
// error log and the control variables every model starts with.
#include <cstdio>
#include <vector>

#include "platform/loader/loader.h"

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "delvosim.dll";
  HMODULE engine = plat_load_library(name, reinterpret_cast<const void*>(&main));
  if (!engine) {
    fprintf(stderr, "delvosim-info: could not load the engine library \"%s\"\n", name);
    return 1;
  }
  using info_fn = int (*)(char*, int);
  auto info = reinterpret_cast<info_fn>(plat_get_proc_address(engine, "trevik_engine_info"));
  if (!info) {
    fprintf(stderr, "delvosim-info: \"%s\" has no entry trevik_engine_info\n", name);
    return 1;
  }
  int length = info(nullptr, 0);
  if (length <= 0) {
    fprintf(stderr, "delvosim-info: the engine did not start\n");
    return 1;
  }
  std::vector<char> text(static_cast<size_t>(length) + 1);
  info(text.data(), static_cast<int>(text.size()));
  fputs(text.data(), stdout);
  plat_free_library(engine);
  return 0;
}
