// A host that runs a model as delvosim-run does (the engine loaded by name,
// the model loaded, run and its table written) and then says which of the
// libraries of single features its process has mapped, and whether it
// looked up an icon, a cursor or another resource: a headless run shows
// nothing, so it needs none of them. Linked as delvosim-run is.
//
//   run-maps-host MODEL.qmf RUNFOLDER
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "engine/simulation/interface_exports.h"
#include "host/display/display.h"
#include "platform/loader/loader.h"
#include "platform/resources/resource_table.h"

namespace {

using table_fn = int (*)(const char*, int (*)(void*, const char*, int), void*);

// Libraries a run must not map: downloads, JScript, the display, drawing
// (a headless run draws nothing anybody sees: Cairo and the X libraries
// Debian's Cairo links), regions (it clips and invalidates nothing), the
// font look-up (the fonts lie where Debian puts them), FreeType (the
// progress window's text is measured, not drawn), the SQL link, the
// workbook readers' XML parser and inflater,
// compound files and the picture decoders, and what they pull in.
const char* const FEATURE_LIBRARIES[] = {
    "libcurl",  "libduktape", "libxkbcommon", "libxcb",     "libX11",     "libcairo", "libpixman-1",
    "libfontconfig", "libexpat", "libodbc",   "libgsf",     "libtiff",    "libopenjp2", "libgif",
    "libjpeg",  "libglib",    "libgobject",   "libxml2",    "libicuuc",   "libgnutls", "libldap",
    "libfreetype", "libpng16", "libbrotlidec", "libtinyxml2", "libz"};

std::set<std::string> mapped_feature_libraries() {
  std::set<std::string> found;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.rfind('/');
    if (slash == std::string::npos) continue;
    const std::string file = line.substr(slash + 1);
    for (const char* name : FEATURE_LIBRARIES)
      if (file.rfind(std::string(name) + ".", 0) == 0 || file.rfind(std::string(name) + "-", 0) == 0) found.insert(file);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: run-maps-host MODEL.qmf RUNFOLDER\n");
    return 2;
  }
  // Linked as delvosim-run is: its display add-on is there, unused.
  (void)&host_display_open;
  HMODULE engine = plat_load_library("delvosim.dll", reinterpret_cast<const void*>(&main));
  if (!engine) {
    fprintf(stderr, "run-maps-host: no engine library\n");
    return 1;
  }
  auto command = reinterpret_cast<engine_command_fn>(plat_get_proc_address(engine, "c4s5w8f9"));
  auto table = reinterpret_cast<table_fn>(plat_get_proc_address(engine, "trevik_run_table_write"));
  if (!command || !table) return 1;
  // The run folder is this host's own, as delvosim-run's is: the engine
  // writes there without asking.
  if (auto allow = reinterpret_cast<int (*)(const char*)>(plat_get_proc_address(engine, "trevik_allow_write_folder")))
    allow(argv[2]);
  auto send = [&](const std::string& text) { return command(0, 0, engine_mask(text.c_str())) != 0; };
  const std::string run = std::string(argv[2]) + "/maps";
  if (!send(std::string("SPECIAL>LOADMODEL|") + argv[1]) || !send("SIMULATE>RUNNAME|" + run) || !send("MENU>RUN")) {
    fprintf(stderr, "run-maps-host: the run failed\n");
    return 1;
  }
  size_t bytes = 0;
  auto count = [](void* context, const char*, int length) {
    *static_cast<size_t*>(context) += static_cast<size_t>(length);
    return 1;
  };
  if (table(run.c_str(), count, &bytes) != 1 || bytes == 0) {
    fprintf(stderr, "run-maps-host: no table\n");
    return 1;
  }
  const std::set<std::string> found = mapped_feature_libraries();
  for (const std::string& file : found) printf("mapped: %s\n", file.c_str());
  const uint64_t looked_up = plat_resource_lookups();
  if (looked_up) printf("looked up %llu icons, cursors or resources\n", static_cast<unsigned long long>(looked_up));
  if (!found.empty() || looked_up) return 1;
  printf("a run of %zu table bytes mapped no feature library and looked up no icon or resource\n", bytes);
  return 0;
}
