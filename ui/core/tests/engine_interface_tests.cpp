// The product engine as a host binds it: libdelvosim.so loaded by name, the
// twins found by name and called with the widths of the engine's interface
// header, and a binding closed and made again giving a freshly started
// engine.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/simulation/interface_exports.h"
#include "platform/text/unicode.h"
#include "platform/win32/loader.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"
#include "ui/core/trevik_dll.h"

namespace {

namespace fs = std::filesystem;

intptr_t arg(const void* p) { return reinterpret_cast<intptr_t>(p); }

// The sample model the build makes, copied into a folder of the test's own.
std::string copy_sample(const delvo_test::temp_dir& dir) {
  const fs::path from = fs::read_symlink("/proc/self/exe").parent_path() / "samples" / "population.qmf";
  const std::string to = dir.file("population.qmf");
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  return to;
}

bool engine_mapped() {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("libdelvosim.so") != std::string::npos) return true;
  return false;
}

std::vector<std::string> entries(const char* list, int32_t size) {
  std::vector<std::string> out;
  for (int32_t at = 0; at < size - 1 && list[at];) {
    out.emplace_back(list + at);
    at += int32_t(out.back().size()) + 1;
  }
  return out;
}

// The twins of one library, found by name.
struct bound_engine {
  HMODULE library = LoadLibraryW(u"delvosim.dll");
  ~bound_engine() {
    if (library) FreeLibrary(library);
  }
};
// A twin by its name, typed by the interface header's declaration.
#define TWIN(engine, name) reinterpret_cast<decltype(&name)>(GetProcAddress((engine).library, #name))

using list = std::vector<std::string>;

TEST(EngineInterface, EveryPairAnswersThroughBothNames) {
  delvo_test::temp_dir dir;
  // The engine makes the model's folder current: it is put back afterwards.
  delvo_test::scoped_current_directory here{dir.path()};
  const std::string model = copy_sample(dir);
  bound_engine e;
  ASSERT_NE(e.library, nullptr);
  const std::string load = "SPECIAL>LOADMODEL|" + model;
  ASSERT_EQ(TWIN(e, c4s5w8f9)(0, 0, engine_mask(load.c_str())), 1);

  char a[1024], b[1024];
  // Names by selector and filter.
  int32_t n = TWIN(e, z7w6m2n3)(5, arg(a), arg("*life*"), sizeof a);
  EXPECT_EQ(entries(a, n), (list{"normal life expectancy"}));
  EXPECT_EQ(TWIN(e, l3w9c7s2)(arg("*life*"), arg(b), 5, sizeof b, 0, 0), n);
  n = TWIN(e, z7w6m2n3)(6, arg(a), 0, sizeof a);
  EXPECT_EQ(entries(a, n), (list{"life expectancy lookup"}));
  // Attributes through both names.
  n = TWIN(e, r7e6m4w3)(2, arg(a), arg("carrying capacity"), sizeof a);
  EXPECT_EQ(entries(a, n), (list{"The population the region holds comfortably."}));
  n = TWIN(e, q9d7c8x1)(arg(a), sizeof a, 4, arg("births"), 0);
  EXPECT_EQ(entries(a, n), (list{"birth rate", "Population"}));
  n = TWIN(e, r7e6m4w3)(12, arg(a), arg("birth rate"), sizeof a);
  EXPECT_EQ(entries(a, n), (list{"0.1"}));
  n = TWIN(e, r7e6m4w3)(15, arg(a), arg("FINAL TIME"), sizeof a);
  EXPECT_EQ(entries(a, n), (list{".Control"}));
  // The comment cut to a short buffer, still a closed list.
  char cut[12];
  n = TWIN(e, r7e6m4w3)(2, arg(cut), arg("carrying capacity"), sizeof cut);
  EXPECT_EQ(n, int32_t(sizeof "The population the region holds comfortably." + 1));
  EXPECT_STREQ(cut, "The popula");
  // Information items.
  n = TWIN(e, s1w9d4s3)(5, 0, arg(a), sizeof a);
  EXPECT_EQ(entries(a, n), (list{"population.qmf"}));
  n = TWIN(e, a9s4m7q3)(23, sizeof a, 0, arg(a));
  EXPECT_EQ(entries(a, n).size(), 3u) << "time axis start, stop and special time";
  // Values by name and by offset.
  double d = 0;
  EXPECT_EQ(TWIN(e, b1l3j9g2)(0, arg(&d), 0, arg("carrying capacity")), 1);
  EXPECT_EQ(d, 5000.0);
  int32_t bits = 0;
  EXPECT_EQ(TWIN(e, z8w3m2q6)(0, 0, arg("TIME STEP"), arg(&bits)), 1);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  EXPECT_EQ(f, 0.25f);
  const int32_t offset = TWIN(e, f6e8u2m3)(0, arg("normal life expectancy"), 0, 0);
  EXPECT_EQ(TWIN(e, o2s9f4e1)(0, 0, arg("normal life expectancy"), 0), offset);
  const int32_t offsets[] = {offset, 0};
  float floats[2];
  EXPECT_EQ(TWIN(e, x7c3e2w5)(2, arg(floats), arg(offsets), 0), 2);
  EXPECT_EQ(floats[0], 70.0f);
  uint32_t na;
  std::memcpy(&na, &floats[1], sizeof na);
  EXPECT_EQ(na, ENGINE_NA_FLOAT_BITS);
  // A list entry, without the engine.
  n = TWIN(e, z7w6m2n3)(1, arg(a), 0, sizeof a);
  char first[8];
  EXPECT_EQ(TWIN(e, i2w9q8c3)(sizeof first, arg(a), 0, arg(first), 0), int32_t(sizeof "Population"));
  EXPECT_STREQ(first, "Populat");

  // The status word at each stage of a stepped plain run, which is written
  // beside the model.
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  EXPECT_EQ(TWIN(e, b4s8w9c2)(0, 0, 0, 0), 0);
  const std::string name = "SIMULATE>RUNNAME|" + dir.file("stepped");
  ASSERT_EQ(TWIN(e, z8w2e4k5)(arg(name.c_str()), 0, 0), 1);
  ASSERT_EQ(TWIN(e, m1e3q7p4)(0, 0, 0, 1), 1);
  EXPECT_EQ(TWIN(e, r8c3s1m2)(0, 0, 0, 0), 1);
  EXPECT_EQ(TWIN(e, i4d8v3b9)(0, 0, 4, 0), 1);
  EXPECT_EQ(TWIN(e, i3d7e8h1)(0, 0, arg(&d), arg("Time")), 1);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(TWIN(e, v8m2u9w1)(0, -1, 0, 0), 0);
  EXPECT_EQ(TWIN(e, p1z3w5m2)(0, 0, 0, 0), 1);
  EXPECT_EQ(TWIN(e, r8c3s1m2)(0, 0, 0, 0), 0);
  EXPECT_EQ(TWIN(e, f8d3x2m1)(0, 0, 0, 0), -1);
  EXPECT_TRUE(fs::exists(dir.file("stepped.qdf")));
  // The quiet level, and the entry that does nothing.
  EXPECT_EQ(TWIN(e, x7m3j2d9)(0, 2, 0, 0), 2);
  EXPECT_EQ(TWIN(e, l3n8d0s8)(0, 0, 0, 1), 1);
  EXPECT_EQ(TWIN(e, r9n3m2w7)(1, 2, 3), 0);
}

// The dialog procedures a host opens the engine's dialogs with are found by
// their names.
TEST(EngineInterface, TheDialogProceduresAreFoundByName) {
  bound_engine e;
  ASSERT_NE(e.library, nullptr);
  for (const char* name : {"empty_proc", "model_password_proc", "lookup_ed_proc", "sens_list_proc", "save_list_proc",
                           "sens_container_proc"})
    EXPECT_NE(GetProcAddress(e.library, name), nullptr) << name;
}

// Delvo binds the engine anew at every model load: the library closed and
// opened again must be a freshly started engine, not the old one kept mapped.
TEST(EngineInterface, ARebindGivesAFreshlyStartedEngine) {
  delvo_test::temp_dir dir;
  delvo_test::scoped_current_directory here{dir.path()};
  copy_sample(dir);
  trevik_host host;
  host.model_folder = plat_utf8_to_utf16(dir.path() + "/");
  CTrevikDll engine(&host);
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_EQ(engine.LoadEngine(), 1);
    std::vector<char16_t> text(64, 0);
    engine.GetInfo(5, text.data(), 63);
    EXPECT_EQ(std::u16string(text.data()), u"?") << "no model in a fresh engine";
    ASSERT_EQ(engine.Command(u"SPECIAL>LOADMODEL|population.qmf"), 1);
    engine.GetInfo(5, text.data(), 63);
    EXPECT_EQ(std::u16string(text.data()), u"population.qmf");
    EXPECT_EQ(engine.Unload(), 1);
    EXPECT_FALSE(engine_mapped()) << "the library stays mapped after it was closed";
  }
}

}  // namespace
