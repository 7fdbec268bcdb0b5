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

// The pane as a keyboard user meets it and what its dialogs say: Tab
// leaves the Title field for the next field and Shift+Tab comes back, and
// the Model dialog's boxes carry the library's name, whatever the host
// program calls itself.
TEST_F(PropertyWalk, ThePanesTabMovesOnAndItsDialogsBoxesAreTheLibrarys) {
  open_designer();
  CWnd* pane = make_properties_pane();
  ASSERT_TRUE(pane);
  const HWND form = pane->GetSafeHwnd();
  ASSERT_TRUE(delvo_test::click_item(form, 1024));  // Title
  pump();
  ASSERT_EQ(GetFocus(), GetDlgItem(form, 1024));
  // The keys through the host's loop, which hands them to the library.
  press_key(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(form, 1025)) << "Tab stayed in the Title field";
  plat_inject_key(VK_SHIFT, true);
  press_key(VK_TAB);
  plat_inject_key(VK_SHIFT, false);
  pump();
  EXPECT_EQ(GetFocus(), GetDlgItem(form, 1024));

  plat_ui_rule model = delvo_test::rule(PLAT_UI_DIALOG,
                                        {delvo_test::act(plat_ui_action::set_text, 1057, u"nowhere/prey.qpm"),
                                         delvo_test::act(plat_ui_action::press, IDOK),
                                         delvo_test::act(plat_ui_action::press, IDCANCEL)},
                                        u"", 1);
  model.template_id = 152;
  plat_responder_add(model);
  plat_responder_add(delvo_test::rule(PLAT_UI_MESSAGE_BOX, {delvo_test::act(plat_ui_action::press, IDOK)}));
  advance(1000);
  ASSERT_TRUE(delvo_test::click_item(form, 1058));  // the "..." beside the model
  pump();
  bool said = false;
  for (const plat_ui_event& e : plat_responder_log())
    if (e.kind == PLAT_UI_MESSAGE_BOX && e.text.find(u"was not found") != std::u16string::npos) {
      said = true;
      EXPECT_EQ(narrow(e.caption), "Delvo") << narrow(e.text);
    }
  EXPECT_TRUE(said) << "the missing model was not named";
  pane->DestroyWindow();
  delete pane;
}

}  // namespace
}  // namespace property_walk
}  // namespace prop_test
