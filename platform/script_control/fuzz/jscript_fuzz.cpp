// Fuzzing the JScript control: each input is added as a file's code, then
// its first functions are called. The rewrite that guards loops must never
// break code the engine accepts into something that crashes, and no input
// may run without end or grow without bound: steps, memory and time are
// capped tightly here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/automation/dispatch_table.h"
#include "platform/script_control/script_control.h"
#include "platform/text/unicode.h"

namespace {

const plat_dispatch_row kRows[] = {
    {u"Add", 1, "dd", 'd',
     [](plat_dispatch_call& c) { c.result = plat_variant::from_number(plat_variant::f64, c.number(0) + c.number(1)); }},
    {u"Echo", 2, "s", 's', [](plat_dispatch_call& c) { c.result = plat_variant::from_text(c.text(0)); }},
};

const char* const kSeeds[][2] = {
    {"loops.js",
     "function sum(n) { var s = 0; for (var i = 0; i < n; i++) { s += Add(i, 1); } return s; }\n"
     "function text() { var t = ''; var k = 0; do { t += Echo('a,b'); } while (++k < 3); return t; }\n"},
    {"endless.js",
     "function spin() { while (true) { try { for (;;) {} } catch (e) {} } }\n"
     "function again() { try { again(); } catch (e) { again(); } }\n"},
    {"tricky.js",
     "var r = /while (1)[/]/g, q = 6 / 2 / 3; // for (;;)\n"
     "function f() { 'use strict'; var o = {while: 1, 'for': 2}; return o.while + '/*' + \"for (;;)\"; }\n"
     "function g(x) { for (var k in {a: 1}) x += k; return x; }\n"},
};

void write_seeds(const std::string& folder) {
  std::filesystem::create_directories(folder);
  for (const auto& seed : kSeeds)
    if (FILE* f = std::fopen((folder + "/" + seed[0]).c_str(), "wb")) {
      std::fputs(seed[1], f);
      std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seeds = std::getenv("DELVO_FUZZ_SEEDS")) write_seeds(seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::u16string code = plat_utf8_to_utf16(std::string_view(reinterpret_cast<const char*>(data), size));
  int state = 0;
  plat_table_dispatch object(kRows, &state);
  auto control = plat_script_control::Create(u"JScript");
  if (!control) return 0;
  control->SetMemoryLimit(size_t(8) << 20);
  control->SetStepLimit(20000);
  control->SetTimeout(2000);
  control->AddObject(u"Application", &object, true);
  if (!control->AddCode(code)) return 0;
  const auto procedures = control->Procedures();
  for (size_t i = 0; i < procedures.size() && i < 6; ++i) {
    plat_variant value;
    control->Eval(procedures[i].name + u"(3, 'a,b')", &value);
  }
  return 0;
}
