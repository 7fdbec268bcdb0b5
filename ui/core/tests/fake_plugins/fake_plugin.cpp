// Stand-in plug-ins of Delvo, one source built once per kind
// (FAKE_PLUGIN: 1 AnimkitU, 2 PropU, 3 DelvoNetU, 4 CustextU). Each writes
// every call as a line "<plug-in> <call>" to the file DELVO_FAKE_PLUGIN_LOG
// names, so one log shows the order of all of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

#if FAKE_PLUGIN == 1
const char* const NAME = "Animkit";
#elif FAKE_PLUGIN == 2
const char* const NAME = "Prop";
#elif FAKE_PLUGIN == 3
const char* const NAME = "DelvoNet";
#else
const char* const NAME = "Custext";
#endif

[[maybe_unused]] void log_call(const std::string& call) {
  const char* path = std::getenv("DELVO_FAKE_PLUGIN_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %s\n", NAME, call.c_str());
    std::fclose(f);
  }
}

using command_proc = int (*)(int, intptr_t, void*);

}  // namespace

#if FAKE_PLUGIN == 1
FAKE_EXPORT void ANIM_Dll_Init(command_proc proc) { log_call(proc ? "ANIM_Dll_Init" : "ANIM_Dll_Init null"); }
FAKE_EXPORT void ANIM_Dll_DeInit() { log_call("ANIM_Dll_DeInit"); }
#elif FAKE_PLUGIN == 2
FAKE_EXPORT int Dll_Init(command_proc proc, void*, int type) {
  log_call(std::string(proc ? "Dll_Init" : "Dll_Init null") + " type " + std::to_string(type));
  return 1;
}
FAKE_EXPORT void Dll_DeInit() { log_call("Dll_DeInit"); }
FAKE_EXPORT int Dll_SetProperties(void*, int) { return 1; }
FAKE_EXPORT int Dll_ShowProperties(int) { return 1; }
#elif FAKE_PLUGIN == 3
FAKE_EXPORT int NET_Dll_Init(command_proc proc, void*) {
  log_call(proc ? "NET_Dll_Init" : "NET_Dll_Init null");
  return 1;
}
FAKE_EXPORT int NET_CommandProc(int, int, void*) { return 0; }
FAKE_EXPORT void Dll_Cleanup() { log_call("Dll_Cleanup"); }
#endif
