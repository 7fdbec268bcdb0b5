// delvo-host worked as a designer works it, by the mouse, the keys and the
// menus: in design mode a right click opens the screen's menu (130), a drawn
// shape's (131) or an embedded item's (133), one menu a click, and a
// control's own (130); "Properties..." from a menu and the Properties
// command leave the property sheet shown; closing the frame closes the
// project's screens first, asking to save a changed one; and what a user
// could not do (a greyed item, a save with no screen, a rule aimed at a
// hidden item) fails with exit status 1, saying why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "engine/simulation/tests/command_test_support.h"
#include "tests/support/sample_project/sample_project.h"
#include "ui/controls/control.h"
#include "ui/screens/rect_item.h"
#include "ui/screens/screen_doc.h"

namespace {

class DelvoHostUserRoute : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    host_ = engine_folder() + "delvo-host";
    model_ = engine_folder() + "samples/population.qmf";
    if (!std::filesystem::exists(host_) || !std::filesystem::exists(model_)) GTEST_SKIP() << "delvo-host not built";
    project_ = dir.file("project/");
    ASSERT_TRUE(delvo_test::write_sample_project(project_, model_));
  }
  // delvo-host as a designer (type 2) with `rules` and `actions`: its exit
  // status; what it printed is in out.txt and err.txt.
  int designer(const std::string& rules, const std::string& actions) {
    dir.write("rules.txt", rules);
    const std::string command = "\"" + host_ + "\" --check-paint --type 2 --responder \"" + dir.file("rules.txt") + "\" \"" +
                                project_ + "Sample.qnp\" " + actions + " > \"" + dir.file("out.txt") + "\" 2> \"" +
                                dir.file("err.txt") + "\"";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The menus shown, by number, in order.
  std::vector<int> menus() {
    std::vector<int> out;
    const std::string err = dir.read("err.txt");
    static const std::regex menu(R"(\[menu (\d+)\])");
    for (auto it = std::sregex_iterator(err.begin(), err.end(), menu); it != std::sregex_iterator(); ++it)
      out.push_back(std::stoi((*it)[1]));
    return out;
  }
  std::string host_, model_, project_;
};

TEST_F(DelvoHostUserRoute, RightClicksOpenTheScreensTheShapesTheItemsAndTheControlsMenusOneEach) {
  {
    // An embedded item (a picture kept by the item) beside the buttons.
    CScreenDoc doc;
    ASSERT_TRUE(doc.OpenDocumentFile(CString::FromUtf8(project_ + "SCREENS/Main.QNN"), 2));
    auto* item = new CRectItem(&doc);
    static const unsigned char dib[] = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 0, 0};
    ASSERT_TRUE(item->CreateStaticFromDIB(dib, UINT(sizeof dib), SIZE{3048, 1524}));
    ASSERT_TRUE(item->UpdateExtent());
    item->m_ptPos = CPoint(560, 450);
    ASSERT_TRUE(doc.OnSaveDocument(CString::FromUtf8(project_ + "SCREENS/Main.QNN")));
  }
  ASSERT_EQ(designer("",
                     "--design on"
                     " --rclick 700,250"                                   // the empty screen
                     " --command 32842 --drag 560,300,630,360 --rclick 600,330"  // a rectangle drawn, then on it
                     " --rclick 600,470"                                   // the embedded item
                     " --rclick 150,58"),                                  // the Run button
            0)
      << dir.read("err.txt");
  EXPECT_EQ(menus(), (std::vector<int>{130, 131, 133, 130})) << dir.read("err.txt");
}

TEST_F(DelvoHostUserRoute, PropertiesFromAMenuAndTheCommandLeaveTheSheetShown) {
  struct row {
    const char* name;
    std::string rules, actions;
  } rows[] = {
      {"a control's menu", "when menu template 130 menu 32819\n", "--design on --rclick 150,58 --windows"},
      {"the screen's menu", "when menu template 130 menu 32819\n", "--design on --rclick 700,250 --windows"},
      {"the command", "", "--design on --command 32819 --windows"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(designer(r.rules, r.actions), 0) << dir.read("err.txt");
    EXPECT_NE(dir.read("out.txt").find("window\tProperties"), std::string::npos)
        << dir.read("out.txt") << dir.read("err.txt");
  }
}

TEST_F(DelvoHostUserRoute, WhatAUserCouldNotDoFailsSayingWhy) {
  const std::string screen = project_ + "SCREENS/Main.QNN";
  const std::string before = dir.read(screen);
  struct row {
    const char* name;
    std::string rules, actions, says;
  } rows[] = {
      {"a greyed item", "", "--design on --command Edit/Cut", "delvo-host: Edit/Cut (57635) is greyed"},
      {"a save after the frame closed", "", "--design on --command File/Exit --command 57603",
       "delvo-host: File/Save (57603) is greyed"},
      {"a rule aimed at a hidden item", "when dialog template 244 press 1715\n", "--click 150,226",
       "delvo-host: the responder: dialog 244 \"Follow which variable?\": item 1715 hidden"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(designer(r.rules, r.actions), 1);
    EXPECT_NE(dir.read("err.txt").find(r.says), std::string::npos) << dir.read("err.txt");
    EXPECT_TRUE(dir.read(screen) == before);  // the screen file untouched
  }
}

TEST_F(DelvoHostUserRoute, ClosingAChangedScreenAsksAndCancelKeepsTheWindow) {
  ASSERT_EQ(designer("when message box text \"Save changes to Main.QNN?\" press IDCANCEL\n",
                     "--design on --command Insert/Slider --click 300,300 --command File/Exit --command File/Save"),
            0)
      << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("[message box] Save changes to Main.QNN?"), std::string::npos)
      << dir.read("err.txt");
  CScreenDoc saved;
  ASSERT_TRUE(saved.OpenDocumentFile(CString::FromUtf8(project_ + "SCREENS/Main.QNN"), 2));
  bool slider = false;
  for (INT_PTR i = 0; i < saved.Controls().GetSize(); ++i) slider = slider || saved.Controls()[i]->GetControlType() == CTL_SLIDER;
  EXPECT_TRUE(slider);
}

}  // namespace
