// The walk of the designer's Properties pane: every item a user can reach
// changed once by injected input (text typed over and the field left, a
// box clicked, another entry chosen), then read back after the designer's
// selection moved to a control on the screen and back to the screen, and
// again after the project was opened again from its file. The model's "..."
// and "Advanced" open dialogs of their own (the advanced project properties
// have a walk of their own); the model's name is read-only.
#include <filesystem>

#include "prop/tests/route/property_walk.h"
#include "ui/screens/screen_doc.h"

namespace prop_test {
namespace property_walk {
namespace {

TEST_F(PropertyWalk, PropertiesPaneReadsBackAfterTheSelectionMovesAndTheProjectIsReopened) {
  // A second screen of the project for "Initial screen", pictures for
  // "Splash screen", help files for "Help file" and an icon file beside the
  // project, so that each list has another entry to choose.
  CScreenDoc other;
  ASSERT_TRUE(other.OnSaveDocument(CString((project + "SCREENS/Other.QNN").c_str())));
  std::string listed = dir.read("project/Sample.qnp");
  const size_t main_screen = listed.find("0=Main.QNN\r\n");
  ASSERT_NE(main_screen, std::string::npos);
  listed.insert(main_screen + 12, "1=Other.QNN\r\n");
  dir.write("project/Sample.qnp", listed);
  std::filesystem::create_directories(project + "IMAGES");
  for (const char* file : {"IMAGES/splash.jpg", "IMAGES/splash.bmp", "guide.hlp", "guide.chm", "project.ico"})
    dir.write("project/" + std::string(file), "-");
  open_designer();
  CWnd* pane = make_properties_pane();
  ASSERT_TRUE(pane);
  const walked_sheet form{pane->GetSafeHwnd(), nullptr, 0};
  std::vector<std::string> faults;
  change_page(form, "Properties pane", faults);
  // The last field typed into is left, as a user leaves it.
  advance(1000);
  delvo_test::click(view->GetSafeHwnd(), POINT{600, 440});
  pump();
  // Each item shows what it showed once changed (a later change on the
  // pane takes back none of them).
  const shown_page set = just_changed;
  compare({{"once all were changed", set}}, {{"once all were changed", read_page(form.window)}}, faults);
  // The selection moved to a control and back to the screen.
  const placed& slider = place_of(10);
  advance(1000);
  delvo_test::click(view->GetSafeHwnd(), POINT{slider.x + slider.width / 2, slider.y + slider.height / 2});
  advance(1000);
  delvo_test::click(view->GetSafeHwnd(), POINT{600, 440});
  pump();
  compare({{"after the selection moved", set}}, {{"after the selection moved", read_page(form.window)}}, faults);
  ASSERT_EQ(open(plat_utf8_to_utf16(project + "Sample.qnp").c_str(), 0, 0, 0), 1);
  // The splash screen chosen shows for its five seconds.
  advance(6000);
  pump();
  compare({{"after reopening the project", set}}, {{"after reopening the project", read_page(form.window)}}, faults);
  for (const std::string& f : faults) ADD_FAILURE() << "Properties pane: " << f;
  pane->DestroyWindow();
  delete pane;
}

}  // namespace
}  // namespace property_walk
}  // namespace prop_test
