// Fuzzing the line language: each input is read as a script file (through
// the package reader, so nothing touches the disk to load it) and its first
// functions are run with a few arguments, under tight bounds of call depth
// and lines. Nothing may crash, hang or grow without bound; the built-ins
// answer through a host that refuses, message boxes take their defaults
// (No to every question about files and programs), the shell only records,
// and Sleep moves the clock without waiting.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/foundation/fuzz/fuzz_own_folder.h"
#include "platform/files/paths.h"
#include "platform/responder/responder.h"
#include "platform/shell/shell_execute.h"
#include "platform/time/clock.h"
#include "platform/win32/files.h"
#include "script/language/function_table.h"

namespace {

std::string g_folder;  // the scratch folder the scripts' bare file names land in

int refusing_host(int, intptr_t, void*) { return -1; }
int quiet_callback(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                   intptr_t) {
  return 0;
}

const char* const kSeeds[][2] = {
    {"loops.qst",
     "global total as integer\n"
     "sub main(input n as integer) as integer\n"
     "dim i as float\n"
     "for (i = 1, n, 1)\n"
     "total = addint(total, i)\n"
     "end for\n"
     "if (total > 10)\n"
     "return total\n"
     "end if\n"
     "return 0\n"
     "end sub\n"},
    {"calls.qst",
     "sub twice(input x as float) as float\nreturn multiply(x, 2)\nend sub\n"
     "sub main() as string\ndim s as string\ns = StrCat(\"a, b\", twice(2.5))\ncall SetDelvoStringVar(\"out\", s)\n"
     "return s\nend sub\n"},
    {"text.qst",
     "sub main() as string\ndim s as string\ns = mid(\"hello\", 2)\ns = strcat(s, strlen(s), left(s, 1))\n"
     "s = UpperCase(s)\nreturn strrevfind(s, \"L\")\nend sub\n"},
    {"files.qst",
     "sub main() as integer\ndim h as integer\nh = OpenFile(\"notes.txt\", \"w\")\ncall WriteLine(h, \"line\")\n"
     "call CloseFile(h)\nreturn FileExists(\"notes.txt\")\nend sub\n"},
    {"links.qst",
     "sub main() as string\ndim ch as integer\nch = ExcelDDEConnect(\"Book1.xls\")\n"
     "return ExcelDDEGetString(ch, \"R1C1\")\nend sub\n"},
    {"bounds.qst",
     "#include \"bounds.qst\"\nsub deep(input n as integer) as integer\nreturn deep(n)\nend sub\n"
     "sub main() as integer\ndim x as float\nx = divide(1, 0)\nfor (x = 0, 5, 0)\nend for\n"
     "return deep(1)\nend sub\n"},
};

void write_seeds(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& seed : kSeeds)
    if (FILE* f = std::fopen((folder + "/" + seed[0]).c_str(), "wb")) {
      std::fputs(seed[1], f);
      std::fclose(f);
    }
}

// Sleep and waits move the clock without waiting, but the script's own work
// counts as it does on the real clock: a line may copy texts of megabytes,
// so a bound of lines alone lets an input run for minutes.
struct working_clock : plat_clock {
  uint64_t slept = 0;
  const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  uint64_t now_ms() override {
    return slept + uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start).count());
  }
  void sleep_ms(uint64_t ms) override { slept += ms; }
};
working_clock g_clock;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  plat_responder_install();
  plat_set_clock(&g_clock);
  plat_shell_record(true);
  g_folder = delvo_fuzz::private_folder();
  if (const char* seeds = std::getenv("DELVO_FUZZ_SEEDS")) write_seeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    CDelvoScriptFunctionManager table;
    table.SetCommandProc(refusing_host);
    table.SetScriptCallback(quiet_callback);
    // Enough lines that deep nesting and long loops meet their own bounds.
    table.SetLimits(40, 200000);
    table.SetTimeLimit(5000);  // Sleep and waits use it up, and so does work
    // Every file the script names (itself, its includes) reads as the input.
    table.SetArchiveReader([&input](const CString&, std::string& bytes) {
      bytes = input;
      return true;
    });
    table.LoadScriptFile(u"fuzz.qst");
    const int functions = table.GetFunctionCount() < 6 ? table.GetFunctionCount() : 6;
    for (int i = 0; i < functions; ++i) {
      const CDelvoScriptFunction* fn = table.GetFunction(i);
      if (!fn) continue;
      CString result;
      table.RunFunctionByName(fn->GetName(), u"3, \"a,b\", 2.5", result, 0);
    }
  }
  plat_responder_clear_log();
  plat_shell_record(true);
  return 0;
}
