// The project's toolset against the stand-in general engine: a toolset file
// that loads, one that does not (the library's default toolset instead,
// which the project still names as it did), and a toolset without tools
// (message 33023).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/afxwin.h"
#include "platform/responder/responder.h"
#include "platform/text/unicode.h"
#include "tests/support/temp_dir.h"
#include "ui/core/tests/fake_engine_project.h"
#include "ui/core/toolset.h"

namespace {

class ToolsetLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    plat_responder_install();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    delvo_test::use_fake_engine_project(dir, core);
    core.screen_requests = [](int, intptr_t, void*) { return 1; };
    // Set before SyncEngineHost and LoadEngine, so the engine is loaded with this folder already
    // in place; the default toolset is expected in it.
    core.EngineHost().delvo_folder = plat_utf8_to_utf16(dir.file("delvo/"));
    core.SyncEngineHost();
    ASSERT_EQ(core.GetEngine()->LoadEngine(), 1);
  }
  void TearDown() override {
    core.Close();
    SetDelvoCore(nullptr);
  }
  std::vector<std::u16string> boxes() {
    std::vector<std::u16string> texts;
    for (const plat_ui_event& e : plat_responder_log()) texts.push_back(e.text);
    return texts;
  }

  // Declared before the members that depend on it: log_env takes a path from it, and members are
  // destroyed in reverse order, so the folder outlives the core and the toolset.
  delvo_test::temp_dir dir;
  delvo_test::scoped_env log_env{"DELVO_FAKE_ENGINE_LOG", dir.file("engine.log")};
  CDelvoBase core;
  CToolset toolset;
};

TEST_F(ToolsetLoad, AToolsetFileThatLoadsKeepsItsNameAndListsItsTools) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  dir.write("tools.qts", "toolset");
  toolset.SetFileName(CString::FromUtf8(dir.file("tools.qts")));
  EXPECT_EQ(toolset.Load(&core), 2);
  EXPECT_EQ(toolset.GetFileName(), CString::FromUtf8(dir.file("tools.qts")));
  EXPECT_EQ(toolset.GetToolCount(), 2);
  CWnd frame;
  // The combo box is a child window and needs a parent to be created in.
  frame.CreateEx(0, AfxRegisterWndClass(0), u"tools", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200), nullptr, 0);
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | CBS_DROPDOWNLIST, CRect(0, 0, 100, 100), &frame, 1));
  EXPECT_EQ(toolset.FillComboBox(&combo, TRUE), 2);
  CString first;
  combo.GetLBText(0, first);
  EXPECT_EQ(first, CString(u"WORKBENCH>Graph"));
  combo.DestroyWindow();
  frame.DestroyWindow();
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ToolsetLoad, AFileThatDoesNotLoadGivesTheDefaultToolset) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  for (const char* name : {"", "missing.qts"}) {
    // An empty name has to stay empty, as dir.file would turn it into a path. Both passes share
    // one toolset, so the second starts with the default already loaded.
    const CString named = *name ? CString::FromUtf8(dir.file(name)) : CString();
    toolset.SetFileName(named.GetString());
    EXPECT_EQ(toolset.Load(&core), 2) << name;
    // The library's folder ends with a separator: nothing is put between.
    EXPECT_EQ(toolset.GetLoadedFile(), CString::FromUtf8(dir.file("delvo/default.qts"))) << name;
    // The project keeps the name it gave (saved as it was).
    EXPECT_EQ(toolset.GetFileName(), named) << name;
  }
  // Falling back to the default is silent, unlike a toolset without tools.
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ToolsetLoad, AToolsetWithoutToolsIsReported) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  dir.write("empty.qts", "toolset");
  // The file has the same text as the one that gave two tools, so this command alone brings the
  // count to 0.
  ASSERT_EQ(core.GetEngine()->Command(u"FAKE>TOOLS|"), 1);
  toolset.SetFileName(CString::FromUtf8(dir.file("empty.qts")));
  EXPECT_EQ(toolset.Load(&core), 0);
  EXPECT_EQ(toolset.GetToolCount(), 0);
  const std::vector<std::u16string> texts = boxes();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], u"Failed to read the toolset file:\n" + plat_utf8_to_utf16(dir.file("empty.qts")));
}

}  // namespace
