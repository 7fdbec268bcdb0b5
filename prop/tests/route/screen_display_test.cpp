// What a user reaches on a screen through the real libraries: in design
// mode a static frame lets a click inside it, away from its edge, through
// to the screen, and shows its edge with the button inside it; the combo
// box's "ERROR!" text takes no click from the
// combo box; a tooltip typed in the editor shows when the pointer rests on
// the control.
#include <gtest/gtest.h>

#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/golden_image.h"
#include "tests/support/responder_rules.h"

namespace prop_test {
namespace screen_display {

class ScreenDisplay : public PropHost {
 protected:
  void SetUp() override {
    PropHost::SetUp();
    plat_reset_input_state();
  }
  POINT on_screen(int x, int y) {
    POINT at{x, y};
    ClientToScreen(view->GetSafeHwnd(), &at);
    return at;
  }
  void click_view(int x, int y, plat_mouse_button button = plat_mouse_button::left) {
    plat_inject_click(on_screen(x, y), button);
    pump();
    advance(1000);
    pump();
  }
  void run_mode() {
    view->SendMessage(WM_COMMAND, 32815, 0);
    pump();
  }
  // The control windows whose corner lies inside the place.
  std::vector<HWND> windows_inside(const placed& p) {
    std::vector<HWND> out;
    for (HWND c = GetWindow(view->GetSafeHwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      RECT r{};
      GetWindowRect(c, &r);
      MapWindowPoints(nullptr, view->GetSafeHwnd(), reinterpret_cast<POINT*>(&r), 2);
      if (r.left > p.x && r.top > p.y && r.left < p.x + p.width && r.top < p.y + p.height) out.push_back(c);
    }
    return out;
  }
};

TEST_F(ScreenDisplay, APlainFrameTakesAButtonInsertedInsideIt) {
  open_designer();
  const placed& frame = place_of(11);
  // Away from its edge the frame lets the click through to the screen,
  // which inserts the chosen control there.
  view->SendMessage(WM_COMMAND, 32801, 0);
  click_view(frame.x + frame.width / 2 - 10, frame.y + frame.height / 2 - 10);
  EXPECT_EQ(windows_inside(frame).size(), 1u) << "no button was inserted inside the frame";
  // As the display shows it at run time: the frame's edge around the new
  // button.
  run_mode();
  cairo_surface_t* whole = view_image();
  ASSERT_TRUE(whole != nullptr);
  cairo_surface_t* cut = cairo_image_surface_create(CAIRO_FORMAT_RGB24, frame.width + 8, frame.height + 8);
  cairo_t* cr = cairo_create(cut);
  cairo_set_source_surface(cr, whole, -(frame.x - 4), -(frame.y - 4));
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(whole);
  EXPECT_TRUE(delvo_test::matches_golden(cut, "screen_plain_frame_with_button"));
  cairo_surface_destroy(cut);
}

TEST_F(ScreenDisplay, AClickOnTheErrorTextOpensTheComboBoxList) {
  open_designer();
  run_mode();
  const placed& combo = place_of(4);
  plat_responder_clear_log();
  click_view(combo.x + 10, combo.y + combo.height / 2);
  bool dropped = false;
  for (const plat_ui_event& e : plat_responder_log()) dropped = dropped || e.kind == PLAT_UI_DROPDOWN;
  EXPECT_TRUE(dropped) << "the click on \"ERROR!\" did not reach the combo box";
}

TEST_F(ScreenDisplay, ATooltipTypedInTheEditorShowsOnTheControl) {
  open_designer();
  properties_of(2);
  click_tab(1);
  type_into(1088, u"Rates of birth");
  click_item(1092);
  run_mode();
  const placed& check = place_of(2);
  plat_inject_mouse_move(on_screen(check.x + 20, check.y + check.height / 2));
  pump();
  advance(700);
  pump();
  HWND tip = FindWindowW(u"tooltips_class32", nullptr);
  ASSERT_TRUE(tip != nullptr);
  EXPECT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(item_text(tip), u"Rates of birth");
}

}  // namespace screen_display
}  // namespace prop_test
