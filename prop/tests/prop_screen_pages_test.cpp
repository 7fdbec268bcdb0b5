// A screen's own pages: which pages a screen shows, and the Template
// Screen, Advanced, Fill and Image pages writing the screen's record in
// place, the screen redrawn after a fill change.
#include <gtest/gtest.h>

#include "common/screen_settings.h"
#include "platform/colour_picker/colour_picker.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/win32/metrics.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "platform/gdi/png.h"
#include "tests/support/responder_rules.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "ui/screens/screen_doc.h"

namespace prop_test {
namespace {

using captions = std::vector<std::u16string>;

class PropScreen : public PropHost {
 protected:
  // The screen's record, as the editor is handed it (WM_USER+50 wParam 0).
  PROP_SCREEN* record() { return reinterpret_cast<PROP_SCREEN*>(SendMessageW(view->GetSafeHwnd(), WM_USER + 50, 0, 0)); }
  void open_screen_page(int tab) {
    open_designer();
    properties_of_screen();
    click_tab(tab);
  }
  // The palette of a colour picker answered with entry `index`.
  void answer_palette(int index) {
    plat_ui_action a;
    a.type = plat_ui_action::choose_item;
    a.index = index;
    plat_responder_add(delvo_test::rule(PLAT_UI_DROPDOWN, {a}, {}, 1));
  }
};

// A screen shown in the main view has the eight screen pages, the first of
// them active; a control selected afterwards has its own set again.
TEST_F(PropScreen, AScreenShowsItsEightPages) {
  open_designer();
  properties_of_screen();
  EXPECT_EQ(tab_captions(), (captions{u"_none_", u"Template Screen", u"Advanced", u"Fill", u"Image", u"Activation",
                                      u"Deactivation", u"Menu", u"Linked Controls"}));
  EXPECT_EQ(active_tab(), 1);
  properties_of(12);
  EXPECT_EQ(tab_captions(), (captions{u"_none_", u"General", u"Appearance", u"Extended Styles", u"Static Text"}));
  properties_of(10);
  EXPECT_EQ(tab_captions().back(), u"Linked Controls");
}

// "Copy ALL" greys the single copy boxes but not the parent list; without
// a template nothing can be copied; embedded objects are never offered.
TEST_F(PropScreen, TheTemplatePageEnablesWhatCanBeCopied) {
  open_screen_page(1);
  PROP_SCREEN* r = record();
  ASSERT_NE(r, nullptr);
  const struct {
    int click;  // 0: as loaded
    bool use, all;
  } rows[] = {{0, false, false}, {1342, true, false}, {1343, true, true}, {1343, true, false}, {1342, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.click);
    if (row.click) click_item(row.click);
    EXPECT_EQ(r->fUseTemplate, row.use ? 1 : 0);
    EXPECT_EQ(r->fCopyAll, row.all ? 1 : 0);
    EXPECT_EQ(IsWindowEnabled(page_item(1343)) != 0, row.use);
    EXPECT_EQ(IsWindowEnabled(page_item(1348)) != 0, row.use);
    for (int single : {1344, 1345, 1346, 1347, 1349})
      EXPECT_EQ(IsWindowEnabled(page_item(single)) != 0, row.use && !row.all) << single;
    EXPECT_FALSE(IsWindowEnabled(page_item(1350)));
  }
  // The parent list offers the project's screens; a choice is stored.
  click_item(1342);
  HWND list = page_item(1348);
  const int main_entry = int(SendMessageW(list, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Main.QNN")));
  ASSERT_GE(main_entry, 0);
  choose(1348, main_entry);
  EXPECT_EQ(r->strTemplateScreen, CString(u"Main.QNN"));
}

// A screen with a red picture at its top left; its template, Template.QNN,
// has a blue one there.
class PropScreenTemplate : public PropScreen {
 protected:
  PropScreenTemplate() {
    edit_start_screen = [](CScreenDoc& doc) {
      doc.GetScreenSettings()->bmpType = 3;
      doc.GetScreenSettings()->strBitmapFile = u"own.png";
    };
  }
  void picture(const std::string& name, double r, double g, double b) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 8);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::filesystem::create_directories(project + "IMAGES");
    EXPECT_TRUE(save_png(image, project + "IMAGES/" + name));
    cairo_surface_destroy(image);
  }
};

// Choosing a template whose background is copied shows the template's
// picture at once, and leaving the template shows the screen's own again.
TEST_F(PropScreenTemplate, TheBackgroundFollowsTheTemplateChosen) {
  picture("own.png", 1, 0, 0);
  picture("template.png", 0, 0, 1);
  delvo_test::screen_spec parent;
  parent.picture = "template.png";
  parent.picture_placement = 3;
  ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Template.QNN", parent));
  open_screen_page(1);
  EXPECT_EQ(view_pixel(3, 3), RGB(255, 0, 0));
  click_item(1342);
  const int entry = int(SendMessageW(page_item(1348), CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(u"Template.QNN")));
  ASSERT_GE(entry, 0);
  choose(1348, entry);
  advance(1000);  // the next click is no double click
  click_item(1344);
  pump();
  EXPECT_EQ(view_pixel(3, 3), RGB(0, 0, 255));
  advance(1000);
  click_item(1344);
  pump();
  EXPECT_EQ(view_pixel(3, 3), RGB(255, 0, 0));
}

// The title is stored as typed; the override script is offered only while
// the override box is ticked, and the override box only to mini screens.
TEST_F(PropScreen, TheAdvancedPageStoresTheTitle) {
  open_screen_page(2);
  PROP_SCREEN* r = record();
  ASSERT_NE(r, nullptr);
  type_into(1392, u"Population overview");
  EXPECT_EQ(r->strTitle, CString(u"Population overview"));
  EXPECT_FALSE(IsWindowEnabled(page_item(1405)));  // a screen of the main view
  EXPECT_FALSE(IsWindowEnabled(page_item(1407)));
  click_item(1411);
  EXPECT_EQ(r->fStringTable, 1);
}

// The fill colour is the screen's once "Use Default Window's Colour" is
// cleared; the automatic choice stores the button face; a gradient opens
// the gradient picker.
TEST_F(PropScreen, TheFillPageColoursTheScreen) {
  open_screen_page(3);
  PROP_SCREEN* r = record();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->fDefaultClr, 1);
  EXPECT_FALSE(IsWindowEnabled(page_item(1108)));
  click_item(1107);
  EXPECT_EQ(r->fDefaultClr, 0);
  ASSERT_TRUE(IsWindowEnabled(page_item(1108)));
  answer_palette(5);
  click_item(1108);
  EXPECT_EQ(r->FillColour, CColourPicker::palette[5]);
  pump();
  EXPECT_EQ(view_pixel(600, 400), CColourPicker::palette[5]);
  answer_palette(CColourPicker::automatic_entry);
  advance(1000);  // the next click is no double click
  click_item(1108);
  EXPECT_EQ(r->FillColour, GetSysColor(COLOR_BTNFACE));
  EXPECT_FALSE(IsWindowEnabled(page_item(1109)));
  click_item(1111);
  EXPECT_EQ(r->GradientType, 1);
  EXPECT_TRUE(IsWindowEnabled(page_item(1109)));
}

// Each layout button stores its number; the file list follows "None".
TEST_F(PropScreen, TheImagePageStoresTheLayout) {
  open_screen_page(4);
  PROP_SCREEN* r = record();
  ASSERT_NE(r, nullptr);
  const struct {
    int button, type;
  } rows[] = {{1122, 7}, {1115, 1}, {1120, 6}, {1114, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.button);
    click_item(row.button);
    EXPECT_EQ(r->bmpType, row.type);
    EXPECT_EQ(IsWindowEnabled(page_item(1113)) != 0, row.type != 0);
  }
}

// A notification reaching a screen page while a control is selected
// writes nothing into the screen's record.
TEST_F(PropScreen, AScreenPageIgnoresNotificationsForAControl) {
  open_screen_page(4);
  PROP_SCREEN* r = record();
  ASSERT_NE(r, nullptr);
  HWND image_page = page();
  properties_of(2);
  SendMessageW(GetDlgItem(image_page, 1122), BM_SETCHECK, BST_CHECKED, 0);
  // direct: a page no longer shown takes no clicks; this is the guard against what its own controls still send
  SendMessageW(image_page, WM_COMMAND, MAKEWPARAM(1122, BN_CLICKED), LPARAM(GetDlgItem(image_page, 1122)));
  pump();
  EXPECT_EQ(r->bmpType, 0);
}

}  // namespace
}  // namespace prop_test
