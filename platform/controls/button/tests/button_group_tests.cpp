// Automatic radio buttons and their groups: a click checks the button and
// unchecks the automatic radio buttons from the group's WS_GROUP sibling to
// the next one; the checked one carries WS_TABSTOP.
#include "platform/controls/button/tests/button_fixture.h"

namespace {

using button_test::fixture;

class ButtonGroup : public fixture {
 protected:
  void SetUp() override {
    fixture::SetUp();
    // Group 1: a b c (and a check box in it), group 2: e f; "plain" is a
    // non-automatic radio button in group 1.
    a = button("a", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, RECT{10, 10, 100, 30}, 1);
    b = button("b", BS_AUTORADIOBUTTON, RECT{10, 30, 100, 50}, 2);
    box = button("box", BS_AUTOCHECKBOX, RECT{10, 50, 100, 70}, 3);
    plain = button("plain", BS_RADIOBUTTON, RECT{10, 70, 100, 90}, 4);
    c = button("c", BS_AUTORADIOBUTTON, RECT{10, 90, 100, 110}, 5);
    e = button("e", BS_AUTORADIOBUTTON | WS_GROUP, RECT{150, 10, 250, 30}, 6);
    f = button("f", BS_AUTORADIOBUTTON, RECT{150, 30, 250, 50}, 7);
    for (HWND h : {a, box, plain, e}) SendMessageW(h, BM_SETCHECK, BST_CHECKED, 0);
    pump_until_idle();
    window_test::clear();
  }
  std::string checked() const {
    std::string out;
    for (HWND h : {a, b, box, plain, c, e, f})
      if (check_of(h) == BST_CHECKED) out += window_test::name_of(h) + " ";
    return out;
  }

 public:
  HWND a{}, b{}, box{}, plain{}, c{}, e{}, f{};
};

TEST_F(ButtonGroup, AClickUnchecksTheOtherAutoRadioButtonsOfItsGroupOnly) {
  struct group_case {
    const char* what;
    HWND ButtonGroup::*target;
    std::string checked;
  };
  const group_case cases[] = {
      {"the last of group 1", &ButtonGroup::c, "box plain c e "},
      {"the middle of group 1", &ButtonGroup::b, "b box plain e "},
      {"the first of group 1 (the WS_GROUP item)", &ButtonGroup::a, "a box plain e "},
      {"the second of group 2", &ButtonGroup::f, "a box plain f "},
  };
  for (const group_case& k : cases) {
    SCOPED_TRACE(k.what);
    TearDown();  // a fresh set of buttons for each case
    SetUp();
    HWND target = this->*k.target;
    SendMessageW(target, BM_CLICK, 0, 0);
    pump_until_idle();
    EXPECT_EQ(checked(), k.checked);
    EXPECT_EQ(notifications(), std::vector<std::string>{window_test::name_of(target) + ":BN_CLICKED"});
  }
}

TEST_F(ButtonGroup, TheCheckedRadioButtonCarriesTheTabStop) {
  auto tab = [](HWND h) { return (GetWindowLongPtrW(h, GWL_STYLE) & WS_TABSTOP) != 0; };
  EXPECT_TRUE(tab(a));
  EXPECT_FALSE(tab(b));
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_FALSE(tab(a));
  EXPECT_TRUE(tab(b));
  // Check boxes keep their style.
  SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
  EXPECT_FALSE(tab(box));
}

TEST_F(ButtonGroup, TakingTheFocusChangesNoCheck) {
  // The dialog manager's arrow keys move the focus, then click an automatic
  // radio button themselves; the focus alone must not click it a first time.
  SetFocus(b);
  pump_until_idle();
  EXPECT_EQ(checked(), "a box plain e ");
  EXPECT_TRUE(notifications().empty());
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(checked(), "b box plain e ");
  EXPECT_EQ(notifications(), std::vector<std::string>{"b:BN_CLICKED"});
}

TEST_F(ButtonGroup, AMousePressOnARadioButtonClicksItOnce) {
  advance(1000);
  plat_inject_click(at(c));
  pump_until_idle();
  EXPECT_EQ(checked(), "box plain c e ");
  EXPECT_EQ(notifications(), std::vector<std::string>{"c:BN_CLICKED"});
}

}  // namespace
