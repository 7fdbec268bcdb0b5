// The colour picker: the owner hears the drop-down open before the palette
// exists and close after it has gone, and hears a colour chosen only when a
// choice ends (a palette colour, automatic, or one from the colour dialog);
// the palette answers the mouse. CColorBtn takes the dialog's colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/colour_picker/colour_btn.h"
#include "platform/colour_picker/colour_palette.h"
#include "platform/colour_picker/colour_picker.h"
#include "platform/responder/responder.h"
#include "platform/win32/input.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "tests/support/platform_scope.h"
#include "tests/support/responder_rules.h"

namespace {

struct note {
  UINT message;
  COLORREF colour;
  LPARAM id;
  bool palette_there;
};

class COwner : public CWnd {
 public:
  std::vector<note> notes;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_PICKER_DROPDOWN || message == WM_PICKER_CLOSEUP || message == WM_PICKER_CHOSEN)
      notes.push_back({message, COLORREF(wparam), lparam,
                       FindWindowW(plat_colour_palette::class_name, nullptr) != nullptr});
    return CWnd::WindowProc(message, wparam, lparam);
  }
};

class ColourPicker : public ::testing::Test {
 protected:
  delvo_test::scoped_manual_clock clock_;
  COwner owner_;
  CColourPicker picker_;
  CColorBtn button_;

  void SetUp() override {
    plat_reset_input_state();
    plat_responder_clear_rules();
    plat_responder_clear_log();
    ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(0), u"Owner", WS_POPUP | WS_VISIBLE, 50, 50, 300, 200, nullptr, nullptr));
    HWND b = CreateWindowExW(0, u"Button", u"None", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, owner_.m_hWnd,
                             reinterpret_cast<HMENU>(intptr_t(1014)), nullptr, nullptr);
    ASSERT_TRUE(picker_.SubclassWindow(b));
    HWND c = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE, 100, 10, 40, 24, owner_.m_hWnd,
                             reinterpret_cast<HMENU>(intptr_t(1015)), nullptr, nullptr);
    ASSERT_TRUE(button_.SubclassWindow(c));
    pump_until_idle();
  }
  void TearDown() override {
    plat_responder_clear_rules();
    owner_.DestroyWindow();
    pump_until_idle();
  }
  void click(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    plat_inject_click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    pump_until_idle();
    advance(1000);  // the next click is no double click
  }
  void answer_palette(std::vector<plat_ui_action> actions) {
    plat_responder_clear_rules();
    plat_responder_add(delvo_test::rule(PLAT_UI_DROPDOWN, std::move(actions)));
  }
  std::vector<UINT> messages() const {
    std::vector<UINT> out;
    for (const note& n : owner_.notes) out.push_back(n.message);
    return out;
  }
};

plat_ui_action entry(int index) {
  plat_ui_action a;
  a.type = plat_ui_action::choose_item;
  a.index = index;
  return a;
}

TEST_F(ColourPicker, ChosenIsToldOnlyWhenAChoiceEnds) {
  const std::vector<UINT> chosen{WM_PICKER_DROPDOWN, WM_PICKER_CLOSEUP, WM_PICKER_CHOSEN};
  const std::vector<UINT> closed{WM_PICKER_DROPDOWN, WM_PICKER_CLOSEUP};
  EXPECT_GT(picker_.GetColour(), 0xFFFFFFu);  // automatic at first

  answer_palette({entry(5)});
  click(picker_.m_hWnd);
  EXPECT_EQ(messages(), chosen);
  EXPECT_EQ(picker_.GetColour(), CColourPicker::palette[5]);
  ASSERT_EQ(owner_.notes.size(), 3u);
  EXPECT_FALSE(owner_.notes[0].palette_there);  // told before the palette took the activation
  EXPECT_FALSE(owner_.notes[1].palette_there);
  EXPECT_EQ(owner_.notes[2].colour, CColourPicker::palette[5]);
  EXPECT_EQ(owner_.notes[2].id, 1014);

  // Nothing chosen (Esc, a click outside, no answer): no colour is told.
  owner_.notes.clear();
  answer_palette({});
  click(picker_.m_hWnd);
  EXPECT_EQ(messages(), closed);
  EXPECT_EQ(picker_.GetColour(), CColourPicker::palette[5]);

  // The automatic row.
  owner_.notes.clear();
  answer_palette({entry(CColourPicker::automatic_entry)});
  click(picker_.m_hWnd);
  EXPECT_EQ(messages(), chosen);
  EXPECT_GT(picker_.GetColour(), 0xFFFFFFu);

  // "More Colours...": the colour dialog's choice, or nothing when it is
  // cancelled.
  owner_.notes.clear();
  answer_palette({entry(CColourPicker::more_entry)});
  plat_ui_action pick;
  pick.type = plat_ui_action::pick_colour;
  pick.value = RGB(1, 2, 3);
  plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR, {pick}, {}, 1));
  click(picker_.m_hWnd);
  EXPECT_EQ(messages(), chosen);
  EXPECT_EQ(picker_.GetColour(), RGB(1, 2, 3));
  owner_.notes.clear();
  click(picker_.m_hWnd);  // the dialog's rule is used up: cancelled
  EXPECT_EQ(messages(), closed);
  EXPECT_EQ(picker_.GetColour(), RGB(1, 2, 3));
}

TEST_F(ColourPicker, PaletteAnswersAClickOnACell) {
  answer_palette({delvo_test::run([](HWND palette) {
    RECT r = plat_colour_palette::entry_rect(palette, 13);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(palette, &p);
    plat_inject_click(p);
  })});
  click(picker_.m_hWnd);
  EXPECT_EQ(picker_.GetColour(), RGB(0, 0, 255));
  EXPECT_EQ(messages(), (std::vector<UINT>{WM_PICKER_DROPDOWN, WM_PICKER_CLOSEUP, WM_PICKER_CHOSEN}));
}

TEST_F(ColourPicker, ColourButtonTakesTheDialogsColour) {
  plat_ui_action pick;
  pick.type = plat_ui_action::pick_colour;
  pick.value = RGB(10, 20, 30);
  plat_responder_add(delvo_test::rule(PLAT_UI_COLOUR, {pick}));
  click(button_.m_hWnd);
  EXPECT_EQ(button_.GetColor(), RGB(10, 20, 30));
  plat_responder_clear_rules();
  click(button_.m_hWnd);  // cancelled: kept
  EXPECT_EQ(button_.GetColor(), RGB(10, 20, 30));
}

}  // namespace
