// The engine binding: no engine anywhere, the general build found in the
// model folder (a stand-in that logs its calls), and the product engine
// bound by its twin names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/control_records.h"
#include "engine/simulation/interface_exports.h"
#include "platform/files/folder_trust.h"
#include "platform/loader/loader.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/controls.h"
#include "platform/win32/files.h"
#include "platform/win32/loader.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"
#include "ui/core/trevik_dll.h"

namespace {

std::u16string u16(const std::string& s) { return plat_utf8_to_utf16(s); }

std::u16string current_folder() {
  std::vector<char16_t> buffer(4096);
  const DWORD n = GetCurrentDirectoryW(DWORD(buffer.size()), buffer.data());
  return std::u16string(buffer.data(), n);
}

// A host whose messages and control notifications are recorded.
struct recorded_host {
  trevik_host host;
  std::vector<std::u16string> shown;
  std::vector<int> notified;
  int reloads = 0;
  recorded_host() {
    host.show_message = [this](const std::u16string& text) { shown.push_back(text); };
    host.notify_controls = [this](int code) { notified.push_back(code); };
    host.reload_parameters = [this] { ++reloads; };
  }
};

TEST(TrevikDll, NoEngineAnywhere) {
  delvo_test::temp_dir dir;
  recorded_host h;
  h.host.model_folder = u16(dir.path());
  h.host.engine_name = u"nosuchengine.dll";
  CTrevikDll engine(&h.host);
  EXPECT_EQ(engine.LoadEngine(), -1);
  ASSERT_EQ(h.shown.size(), 1u);
  EXPECT_EQ(h.shown[0], u"Error. Could not find any Trevik DLLs. Model will not function.");
  EXPECT_FALSE(engine.IsBound());
  EXPECT_EQ(engine.CheckStatus(), 7);
  float value = 0;
  struct call {
    const char* what;
    int result;
  };
  const call calls[] = {
      {"command", engine.Command(u"MENU>RUN")},
      {"tool command", engine.ToolCommand(u"SPECIAL>CALLBACKWINDOW", nullptr, 0)},
      {"quiet", engine.BeQuiet(1)},
      {"value", engine.GetValue(u"Population", &value)},
      {"start", engine.StartSimulation(0, 0, 1)},
      {"finish", engine.FinishSimulation()},
      {"information", engine.GetInfo(2, nullptr, 0)},
      {"unload", engine.Unload()},
  };
  for (const call& c : calls) EXPECT_EQ(c.result, -1) << c.what;
  EXPECT_TRUE(h.notified == std::vector<int>({0})) << "only the start's own notice";
}

class GeneralBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    model = dir.path() + "model/";
    std::filesystem::create_directories(model);
    std::filesystem::copy_file(plat_module_folder_of(reinterpret_cast<const void*>(&current_folder)) +
                                   "libFakeGeneralEngine.so",
                               model + "libtrvdlx32.so");
    dir.write("model/trevik.ini", "[trevik]\nExternalFunctionLibrary=extfuncs.dll\n");
    h.host.model_folder = u16(model);
    // The project's folder around it, as opening the project pins it.
    plat_set_project_folder(plat_pin_folder(dir.path()));
  }
  void TearDown() override { plat_set_project_folder({}); }
  std::vector<std::string> log_lines() {
    std::ifstream in(log_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  delvo_test::temp_dir dir;
  std::string model;
  std::string log_path = dir.file("engine.log");
  delvo_test::scoped_env log_env{"DELVO_FAKE_ENGINE_LOG", log_path};
  recorded_host h;
};

TEST_F(GeneralBuild, BindsFromTheModelFolderWithItsSettings) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  CTrevikDll engine(&h.host);
  const std::u16string before = current_folder();
  EXPECT_EQ(engine.LoadEngine(), 1);
  EXPECT_TRUE(h.shown.empty());
  EXPECT_EQ(engine.IsPublicEngine(), 1);
  EXPECT_EQ(engine.GetVersionText(), u"Fake engine 1.0");
  EXPECT_EQ(engine.GetExternalFunctionLibrary(), u"extfuncs.dll");
  EXPECT_EQ(current_folder(), before);  // each call puts the folder back
  const std::vector<std::string> want = {
      "parent null -1 -1", "be_quiet 1", "command SPECIAL>READINI|" + model + "trevik.ini",
      "be_quiet 1", "parent null -1 -1"};
  EXPECT_EQ(log_lines(), want);
  for (int slot = 0; slot < CTrevikDll::PUBLIC_COUNT; ++slot)
    EXPECT_NE(engine.PublicEntry(slot), nullptr) << CTrevikDll::PublicNames()[size_t(slot)];
}

TEST_F(GeneralBuild, CommandsNotifyTheControlsAndSurviveEngineFaults) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  CTrevikDll engine(&h.host);
  ASSERT_EQ(engine.LoadEngine(), 1);
  struct row {
    const char16_t* command;
    int result;
    std::vector<int> notified;
  };
  const row rows[] = {
      {u"FAKE>STATUS|5", 1, {9}},
      {u"menu>run", 1, {3, 9}},
      {u"SIMULATE>SETVAL|x=1&MENU>FLEXITUNE", 1, {4, 9}},
      {u"MENU>GAME|2", 1, {5, 9}},
      {u"SIMULATE>STOPSIM", 1, {8, 9}},
      {u"FAKE>THROW", -1, {}},
  };
  for (const row& r : rows) {
    h.notified.clear();
    EXPECT_EQ(engine.Command(r.command), r.result) << plat_utf16_to_utf8(r.command);
    EXPECT_EQ(h.notified, r.notified) << plat_utf16_to_utf8(r.command);
  }
  EXPECT_EQ(engine.CheckStatus(), 5);
  float value = 0;
  EXPECT_EQ(engine.GetValue(u"Population", &value), 1);
  EXPECT_EQ(value, 2.5f);
  EXPECT_EQ(engine.GetValue(u"Nothing", &value), 0);
}

TEST_F(GeneralBuild, AModelLoadInAnyCaseBindsAgain) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  CTrevikDll engine(&h.host);
  ASSERT_EQ(engine.LoadEngine(), 1);
  std::filesystem::remove(log_path);
  EXPECT_EQ(engine.Command(u"special>loadmodel|sample.qpm"), 1);
  EXPECT_EQ(h.reloads, 1);
  const std::vector<std::string> lines = log_lines();
  ASSERT_FALSE(lines.empty());
  // Unbound (parent window taken away), bound again with its settings, then
  // the command itself.
  EXPECT_EQ(lines.front(), "parent null -1 -1");
  EXPECT_EQ(lines.back(), "command special>loadmodel|sample.qpm");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "command SPECIAL>READINI|" + model + "trevik.ini"), 1);
  EXPECT_EQ(engine.Unload(), 1);
  EXPECT_EQ(engine.Unload(), -1);
  EXPECT_EQ(engine.Command(u"MENU>RUN"), -1);
}

// A series comes whole in one read, with the room the engine said it needs,
// under the name the run stores: a subscript that is not an element
// becomes the range's first element.
TEST_F(GeneralBuild, SeriesUnderTheirNormalisedNames) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  CTrevikDll engine(&h.host);
  ASSERT_EQ(engine.LoadEngine(), 1);
  const std::pair<std::u16string, std::u16string> names[] = {
      {u"rate", u"rate"},
      {u"Price[E1]", u"Price[E1]"},
      {u"Price[Region]", u"Price[e0]"},
      {u"Price[ north ]", u"Price[e0]"},
      {u"Price[a,b,c,d,e,f,g,h,i]", u"Price[a,b,c,d,e,f,g,h,i]"},  // more than eight: as given
      {u"unknown[x]", u"unknown[x]"},                              // no ranges: as given
  };
  for (const auto& [given, stored] : names)
    EXPECT_EQ(plat_utf16_to_utf8(engine.NormaliseDataName(given)), plat_utf16_to_utf8(stored));

  std::filesystem::remove(log_path);
  CTrevikData request(0, u"points", u"Price[Region]", u"", 0, 0);
  EXPECT_EQ(engine.GetData(&request), 2500);
  EXPECT_EQ(request.GetValue(2499), 4998.0f);
  EXPECT_EQ(log_lines(), (std::vector<std::string>{"data points.QDF Price[e0] 2501"}));
}

// An engine library beside a project loads without asking only from a folder
// nobody else may write to; one planted under a shared folder (as a project
// in a shared temporary folder would be) is asked about, and with nobody to
// answer its code never runs. What the user allows is exactly what loads.
TEST(TrevikDll, AnEnginePlantedBesideAProjectInASharedFolderDoesNotRun) {
  namespace fs = std::filesystem;
  const std::string bin = plat_module_folder_of(reinterpret_cast<const void*>(&current_folder));
  const std::string fake = bin + "libFakeGeneralEngine.so", payload = bin + "libTrustPayload.so";
  struct plant_case {
    const char* what;
    const char* file;    // under dir/shared: "proj/model/..." or "Common files/..."
    const char* source;  // "payload", "fake", or "link:<file under shared>" to a payload there
    bool private_model;  // the model folder lies outside the shared folder
    int answer;          // 0: nobody answers
    bool bound;
  } cases[] = {
      {"in the model folder", "proj/model/libtrvdlx32.so", "payload", false, 0, false},
      {"in the common files beside the project", "Common files/libtrvdlx32.so", "payload", false, 0, false},
      {"linked from a private model folder", "libpayload.so", "link", true, 0, false},
      {"refused by the user", "proj/model/libtrvdlx32.so", "payload", false, IDNO, false},
      {"allowed by the user", "proj/model/TRVDLX32.DLL", "fake", false, IDYES, true},
  };
  for (const plant_case& c : cases) {
    SCOPED_TRACE(c.what);
    unsetenv("DELVO_TEST_PAYLOAD_RAN");
    delvo_test::temp_dir dir;
    const std::string shared = dir.path() + "shared/";
    fs::create_directories(shared + "proj/model");
    fs::create_directories(shared + "Common files");
    fs::create_directories(dir.path() + "mine/model");
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    fs::copy_file(std::string(c.source) == "fake" ? fake : payload, shared + c.file);
    recorded_host h;
    h.host.engine_name = u"nosuchengine.dll";
    h.host.model_folder = u16(shared + "proj/model/");
    h.host.project_folder = u16(shared + "proj/");
    if (c.private_model) {
      fs::create_symlink(shared + c.file, dir.path() + "mine/model/libtrvdlx32.so");
      h.host.model_folder = u16(dir.path() + "mine/model/");
    }
    plat_responder_clear_rules();
    plat_responder_clear_log();
    if (c.answer) plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::answer, c.answer)}));
    CTrevikDll engine(&h.host);
    engine.LoadEngine();
    EXPECT_EQ(engine.IsBound(), c.bound);
    EXPECT_EQ(getenv("DELVO_TEST_PAYLOAD_RAN"), nullptr);
    const auto log = plat_responder_log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].caption, u"Security Warning");
    EXPECT_NE(log[0].text.find(u16(fs::canonical(shared + c.file).string())), std::u16string::npos);
    engine.Unload();
    fs::permissions(shared, fs::perms::owner_all);
  }
  plat_responder_clear_rules();
  unsetenv("DELVO_TEST_PAYLOAD_RAN");
}

TEST(TrevikDll, ProductEngineByItsTwinNames) {
  delvo_test::temp_dir dir;
  recorded_host h;
  h.host.model_folder = u16(dir.path());  // no general build there
  CTrevikDll engine(&h.host);
  EXPECT_EQ(engine.LoadEngine(), 1);
  EXPECT_TRUE(h.shown.empty());
  ASSERT_TRUE(engine.IsBound());
  EXPECT_EQ(engine.IsPublicEngine(), 0);
  const auto& names = CTrevikDll::TwinNames();
  auto slot_of = [&](const char* name) { return int(std::find(names.begin(), names.end(), std::string(name)) - names.begin()); };
  for (const char* name : names) EXPECT_NE(engine.TwinEntry(slot_of(name)), nullptr) << name;
  EXPECT_EQ(slot_of("c4s5w8f9"), 4);
  // An idle engine after its calls, the version read through the twin, and
  // a value read by name (the control variable every model has).
  EXPECT_EQ(engine.CheckStatus(), 0);
  EXPECT_EQ(engine.GetVersionText(), u"6.0b");
  float final_time = 0;
  EXPECT_EQ(engine.GetValue(u"FINAL TIME", &final_time), 1);
  EXPECT_EQ(final_time, 100.0f);
  EXPECT_EQ(engine.GetValue(u"NO SUCH NAME", &final_time), 0);
  EXPECT_EQ(engine.ContinueSimulation(1), -2);
  EXPECT_EQ(engine.FinishSimulation(), -1);
  // A command reaches the engine through the masked twin: its answer is the
  // one the other twin gives to the same text.
  HMODULE direct = LoadLibraryW(u"delvosim.dll");
  ASSERT_NE(direct, nullptr);
  auto plain = reinterpret_cast<decltype(&z8w2e4k5)>(GetProcAddress(direct, "z8w2e4k5"));
  ASSERT_NE(plain, nullptr);
  const char text[] = "SPECIAL>NOSUCHCOMMAND";
  const int expected = plain(reinterpret_cast<intptr_t>(text), 0, 0);
  EXPECT_EQ(engine.Command(u"SPECIAL>NOSUCHCOMMAND"), expected);
  FreeLibrary(direct);
  EXPECT_EQ(engine.Unload(), 1);
  EXPECT_FALSE(engine.IsBound());
}

}  // namespace
