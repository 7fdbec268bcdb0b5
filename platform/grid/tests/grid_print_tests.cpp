// Printing the grid through the print dialog onto the recording printer:
// the job's name, every page its begin-printing step counts, and a
// cancelled dialog that prints nothing.
#include <gtest/gtest.h>

#include "platform/grid/grid_ctrl.h"
#include "platform/printing/printers.h"
#include "platform/profile/profile.h"
#include "platform/responder/responder.h"
#include "platform/tests/window_test_log.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"
#include "tests/support/temp_dir.h"

namespace {

class GridPrintTest : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    plat_responder_install();
    plat_responder_clear_rules();
    plat_clear_recording_printer_log();
    plat_profile_write("win.ini", "Printing", "Folder", prints_.path());
    plat_profile_write("win.ini", "Printing", "Resolution", "75");
  }
  void TearDown() override {
    plat_responder_clear_rules();
    window_test::fixture::TearDown();
  }
  delvo_test::scoped_registry root_;
  delvo_test::temp_dir prints_;
};

}  // namespace

TEST_F(GridPrintTest, PrintsEveryPageUnderTheJobsName) {
  HWND frame = window_test::make("frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
  SetWindowTextW(frame, u"Table window");
  HWND pane = CreateWindowExW(0, u"STATIC", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, frame, nullptr, nullptr, nullptr);
  CGridCtrl grid;
  ASSERT_TRUE(grid.Create(RECT{0, 0, 300, 200}, pane, 1035));
  grid.SetRowCount(150);
  grid.SetColumnCount(3);
  grid.SetFixedRowCount(1);
  for (int r = 0; r < 150; ++r) grid.SetItemText(r, 0, u"row");
  pump_until_idle();
  // Cancelled: nothing printed, quietly.
  EXPECT_FALSE(grid.Print());
  EXPECT_TRUE(plat_recording_printer_log().empty());
  plat_responder_add(delvo_test::rule(
      PLAT_UI_PRINT, {delvo_test::act(plat_ui_action::choose_item, 0, u"Recording Printer")}, u"Print"));
  // The first titled parent names the job; the caller's title wins.
  EXPECT_EQ(grid.PrintJobName(u""), u"Table window");
  ASSERT_TRUE(grid.Print());
  std::vector<std::string> log = plat_recording_printer_log();
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log.front(), "StartDoc Table window");
  EXPECT_EQ(log.back(), "EndDoc");
  const size_t pages = (log.size() - 2) / 2;
  EXPECT_GE(pages, 2u);  // 150 rows of 20 pixels do not fit one page
  EXPECT_EQ(log[log.size() - 2], "EndPage " + std::to_string(pages));
  plat_clear_recording_printer_log();
  ASSERT_TRUE(grid.Print(u"Delvo"));
  EXPECT_EQ(plat_recording_printer_log().front(), "StartDoc Delvo");
}
