// The drawn shapes' dialog: "Properties..." from a shape's menu (a right
// click on it in design mode) opens "Draw Object Properties"; OK gives the shape
// the line and fill chosen there, Cancel and a refused weight leave it as
// it was.
#include <gtest/gtest.h>

#include "platform/colour_picker/colour_picker.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/window/pump.h"
#include "prop/tests/prop_host.h"
#include "tests/support/responder_rules.h"
#include "tests/support/user_input.h"

namespace prop_test {
namespace {

using delvo_test::act;

class PropDrawObject : public PropHost {
 protected:
  // A right click on the shape, "Properties..." chosen from the shape's
  // own menu, the dialog answered with `actions`.
  void edit_shape(std::vector<plat_ui_action> actions) {
    plat_ui_rule rule = delvo_test::rule(PLAT_UI_DIALOG, std::move(actions), {}, 1);
    rule.template_id = 176;
    rule.module = "PropU";
    plat_responder_add(rule);
    plat_ui_rule menu = delvo_test::rule(PLAT_UI_MENU, {act(plat_ui_action::choose_menu, 32819)}, {}, 1);
    menu.template_id = 131;
    plat_responder_add(menu);
    const placed& s = drawn_shape();
    plat_responder_clear_log();
    advance(1000);
    delvo_test::click(view->GetSafeHwnd(), POINT{s.x + s.width / 2, s.y + s.height / 2}, plat_mouse_button::right);
    pump();
    bool shown = false;
    for (const plat_ui_event& e : plat_responder_log()) shown = shown || (e.kind == PLAT_UI_DIALOG && e.template_id == 176);
    EXPECT_TRUE(shown) << "the shape's menu gave no \"Draw Object Properties\"";
  }
  COLORREF centre() {
    const placed& s = drawn_shape();
    return view_pixel(s.x + s.width / 2, s.y + s.height / 2);
  }
  COLORREF line() {
    const placed& s = drawn_shape();
    // On the top edge, away from the selection's handles.
    return view_pixel(s.x + s.width / 4, s.y + 1);
  }
  // A picker pressed in the dialog, its palette answered with `entry`.
  static plat_ui_action pick(int picker, int entry) {
    return delvo_test::run([picker, entry](HWND dialog) {
      plat_ui_action choose;
      choose.type = plat_ui_action::choose_item;
      choose.index = entry;
      plat_responder_add(delvo_test::rule(PLAT_UI_DROPDOWN, {choose}, {}, 1));
      delvo_test::click_item(dialog, picker);
    });
  }
};

TEST_F(PropDrawObject, OkGivesTheShapeItsNewLineAndFill) {
  open_designer();
  ASSERT_EQ(centre(), RGB(255, 255, 255));
  ASSERT_EQ(line(), RGB(0, 0, 0));
  edit_shape({pick(1222, 5), pick(1224, 10), act(plat_ui_action::set_text, 1192, u"3"),
              act(plat_ui_action::press, IDOK)});
  EXPECT_EQ(centre(), CColourPicker::palette[5]);
  EXPECT_EQ(line(), CColourPicker::palette[10]);
  // "None" leaves the shape unfilled: the screen shows through.
  const COLORREF background = view_pixel(drawn_shape().x - 20, drawn_shape().y - 20);
  edit_shape({act(plat_ui_action::press, 1223), act(plat_ui_action::press, IDOK)});
  EXPECT_EQ(centre(), background);
}

TEST_F(PropDrawObject, CancelAndARefusedWeightChangeNothing) {
  open_designer();
  const struct {
    const char* name;
    std::u16string weight;
    bool refused;  // OK keeps the dialog open with the range message
  } rows[] = {{"cancel", u"3", false}, {"weight 0", u"0", true}, {"weight 51", u"51", true}, {"not a number", u"x", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    bool still_open = false;
    std::vector<plat_ui_action> actions = {pick(1222, 5), act(plat_ui_action::set_text, 1192, row.weight)};
    if (row.refused) {
      actions.push_back(act(plat_ui_action::press, IDOK));
      actions.push_back(delvo_test::run([&](HWND dialog) { still_open = IsWindowVisible(dialog) != 0; }));
    }
    actions.push_back(act(plat_ui_action::press, IDCANCEL));
    edit_shape(actions);
    EXPECT_EQ(centre(), RGB(255, 255, 255));
    EXPECT_EQ(line(), RGB(0, 0, 0));
    if (row.refused) {
      EXPECT_TRUE(still_open);
      bool told = false;
      for (const plat_ui_event& e : plat_responder_log())
        told = told || (e.kind == PLAT_UI_MESSAGE_BOX && e.text.find(u"Enter a whole number") != std::u16string::npos);
      EXPECT_TRUE(told);
    }
  }
}

}  // namespace
}  // namespace prop_test
