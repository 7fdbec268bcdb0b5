// The application object's start-up and shutdown: the plug-ins it finds
// (the real animation plug-in and property editor, and stand-ins of the
// others that log every call into one file) are started and released in
// order, and the ones it cannot find are reported only as the host type
// says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/loader/loader.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/loader.h"
#include "platform/win32/registry.h"
#include "tests/support/fixture_folder.h"
#include "tests/support/platform_scope.h"
#include "tests/support/temp_dir.h"
#include "ui/core/command_proc.h"
#include "ui/core/delvo_app.h"

namespace {

class DelvoApp : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
  }
  // Copies the named plug-ins into the library's folder: the animation
  // plug-in and the property editor built beside the program, stand-ins of
  // the others.
  void provide(std::initializer_list<const char*> names) {
    const std::string bin = plat_module_folder_of(reinterpret_cast<const void*>(&DelvoCommandProc));
    for (const char* name : names) {
      const std::string real = name;
      const std::string from = real == "PropU" || real == "AnimkitU" ? bin : delvo_test::fixture_folder("fake_plugins");
      std::filesystem::copy_file(from + "lib" + name + ".so", dir.file(std::string("lib") + name + ".so"));
    }
  }
  // Every entry of the property editor is bound.
  static bool editor_bound(const CDelvoDllApp& app) {
    return app.m_pfnPropFilterMsg && app.m_pfnPropSetDrawObj && app.m_pfnPropSetProperties &&
           app.m_pfnPropShowProperties && app.m_pfnPropEditStringTable;
  }
  std::vector<std::string> calls() {
    std::ifstream in(log_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(log_path);
    return lines;
  }
  std::vector<std::u16string> boxes() {
    std::vector<std::u16string> texts;
    for (const plat_ui_event& e : plat_responder_log()) texts.push_back(e.text);
    return texts;
  }
  delvo_test::temp_dir dir;
  std::string log_path = dir.file("plugins.log");
  delvo_test::scoped_env log_env{"DELVO_FAKE_PLUGIN_LOG", log_path};
};

TEST_F(DelvoApp, StartUpAndShutdownInOrder) {
  provide({"AnimkitU", "CustextU", "DelvoNetU", "PropU"});
  CDelvoDllApp app;
  app.SetModuleFolder(plat_utf8_to_utf16(dir.path()));
  EXPECT_EQ(app.AttachHost(nullptr, 11), 1);
  EXPECT_EQ(calls(), (std::vector<std::string>{"DelvoNet NET_Dll_Init"}));
  // The animation plug-in started first and looked for the main library
  // beside itself (not in this folder: it says so and works on without it).
  EXPECT_EQ(boxes(), (std::vector<std::u16string>{u"Failed to load Delvo.dll (error 126)."}));
  ASSERT_NE(app.AnimationModule(), nullptr);
  auto list = reinterpret_cast<int (*)(CStringArray*)>(GetProcAddress(app.AnimationModule(), "ANIM_Dll_ListNames"));
  ASSERT_NE(list, nullptr);
  CStringArray kinds;
  EXPECT_EQ(list(&kinds), 13);
  EXPECT_NE(app.m_pfnNetCommandProc, nullptr);
  EXPECT_TRUE(editor_bound(app));
  ASSERT_NE(app.GetEngine(), nullptr);
  EXPECT_FALSE(app.GetEngine()->IsBound());  // bound when a model opens
  app.Shutdown();
  EXPECT_EQ(calls(), (std::vector<std::string>{"DelvoNet Dll_Cleanup"}));
  EXPECT_EQ(app.AnimationModule(), nullptr);
  EXPECT_EQ(app.m_pfnNetCommandProc, nullptr);
  // No entry of the freed editor stays callable.
  EXPECT_EQ(app.m_pfnPropSetDrawObj, nullptr);
  EXPECT_EQ(app.m_pfnPropEditStringTable, nullptr);
  EXPECT_EQ(app.m_pfnPropFilterMsg, nullptr);
}

// A plug-in's request that has no handler comes back to it as -1: the
// core's exception never travels into the plug-in's own code.
TEST_F(DelvoApp, PluginRequestsWithoutAHandlerAnswerMinusOne) {
  provide({"DelvoNetU", "PropU"});
  CDelvoDllApp app;
  app.SetModuleFolder(plat_utf8_to_utf16(dir.path()));
  ASSERT_EQ(app.AttachHost(nullptr, 11), 1);
  HMODULE net = LoadLibraryW(plat_utf8_to_utf16(dir.file("libDelvoNetU.so")).c_str());
  ASSERT_NE(net, nullptr);
  auto request = reinterpret_cast<delvo_command_proc>(GetProcAddress(net, "Fake_CommandProc"));
  ASSERT_NE(request, nullptr);
  const struct {
    int code;
    intptr_t sub;
  } rows[] = {{109, 45}, {5, 7}, {103, 15}};
  for (const auto& r : rows) {
    EXPECT_THROW(DelvoCommandProc(r.code, r.sub, nullptr), CDelvoBase::CDelvoException) << r.code << "/" << r.sub;
    EXPECT_EQ(request(r.code, r.sub, nullptr), -1) << r.code << "/" << r.sub;
  }
  // Requests with a handler answer as before.
  EXPECT_EQ(request(109, 14, nullptr), DelvoCommandProc(109, 14, nullptr));
  FreeLibrary(net);
  app.Shutdown();
  calls();
}

TEST_F(DelvoApp, TheCoreIsClearedWithTheApplicationThatSetIt) {
  {
    CDelvoDllApp app;
    EXPECT_NE(DelvoCore(), nullptr);
  }
  EXPECT_EQ(DelvoCore(), nullptr);
  // A core set after the application's own is not taken away with it.
  CDelvoBase other;
  {
    CDelvoDllApp app;
    SetDelvoCore(&other);
  }
  EXPECT_EQ(DelvoCore(), &other);
  SetDelvoCore(nullptr);
}

TEST_F(DelvoApp, MissingPluginsAreReportedByHostType) {
  struct row {
    int type;
    std::vector<const char*> present;
    std::vector<std::string> started;
    std::vector<const char16_t*> shown;  // the start of each box shown
  };
  // Plug-ins load from the library's own folder only (a search by plain
  // name could find another build's): without the property editor there,
  // designers are told it is missing. The animation plug-in is never there:
  // every host with message boxes says so at the start.
  constexpr const char16_t* animation = u"Error loading Animation DLL";
  const std::vector<row> rows = {
      {5, {}, {}, {animation}},
      {2, {"DelvoNetU"}, {}, {animation, u"Failed to load Prop.dll\nError = "}},  // designers without the network never load it
      {2, {"PropU"}, {}, {animation}},
      {11, {"PropU"}, {}, {animation, u"Failed to load DelvoNet.dll\nError = "}},
      {12, {}, {}, {animation}},
      {4, {}, {}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      if (entry.path().extension() == ".so") std::filesystem::remove(entry.path());
    for (const char* name : r.present) provide({name});
    plat_responder_clear_log();
    CDelvoDllApp app;
    app.SetModuleFolder(plat_utf8_to_utf16(dir.path()));
    EXPECT_EQ(app.AttachHost(nullptr, r.type), 1);
    EXPECT_EQ(calls(), r.started);
    const bool editor = std::find(r.present.begin(), r.present.end(), std::string("PropU")) != r.present.end();
    EXPECT_EQ(editor_bound(app), editor);
    const std::vector<std::u16string> shown = boxes();
    ASSERT_EQ(shown.size(), r.shown.size());
    for (size_t k = 0; k < shown.size(); ++k) EXPECT_EQ(shown[k].rfind(r.shown[k], 0), 0u) << plat_utf16_to_utf8(shown[k]);
    app.Shutdown();
    calls();
  }
}

// The profile (control defaults and the like) lives under the maker's key,
// in the product's own key.
TEST(DelvoAppSettings, TheProfileLivesUnderTheMakersKey) {
  delvo_test::scoped_registry registry;
  CDelvoDllApp app;
  EXPECT_EQ(CString(app.m_pszRegistryKey), CString(u"Halvora Systems UK"));
  EXPECT_EQ(CString(app.m_pszProfileName), CString(u"Delvo"));
  ASSERT_TRUE(app.WriteProfileInt(u"Controls", u"commandbtnbUpdateOthers", 0));
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Halvora Systems UK\\Delvo\\Controls", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  if (key) RegCloseKey(key);
  EXPECT_EQ(app.GetProfileInt(u"Controls", u"commandbtnbUpdateOthers", 1), 0u);
}

}  // namespace
