// The sample project's slider and edit box inside libDelvoU.so with the
// real core and engine, driven by injected mouse and keyboard input as a
// user drives them: the dragged thumb sets the engine's working copy (and,
// with Flexitune on, the run follows); the text typed into the edit box
// goes to the engine once, when the box is left.
#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/trackbar.h"
#include "tests/support/responder_rules.h"
#include "ui/core/exports/tests/sample_host_fixture.h"

// A namespace of its own: the program's test files are built as one unit.
namespace value_controls_test {

class ValueControls : public sample_host::SampleLibraryHost {
 protected:
  // Drags the slider's thumb to trackbar position `pos` with the mouse.
  void drag_thumb_to(int pos) {
    const delvo_test::sample_place s = delvo_test::sample_start_slider();
    HWND slider = window_at(s.x + 2, s.y + 2);
    RECT thumb{};
    SendMessageW(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    const int y = s.y + (thumb.top + thumb.bottom) / 2;
    const int range = int(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0));
    // The trackbar puts its positions from 7 pixels in to 8 before the end.
    const int first = 7, last = s.width - 8;
    const int x = s.x + first + (pos * (last - first) + range / 2) / range;
    plat_inject_mouse_move(at(s.x + (thumb.left + thumb.right) / 2, y));
    pump();
    plat_inject_mouse_button(plat_mouse_button::left, true, at(s.x + (thumb.left + thumb.right) / 2, y));
    pump();
    plat_inject_mouse_move(at(x, y));
    pump();
    plat_inject_mouse_button(plat_mouse_button::left, false, at(x, y));
    pump();
  }
};

TEST_F(ValueControls, TheDraggedSliderSetsTheEnginesWorkingCopy) {
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.04f);
  const delvo_test::sample_place s = delvo_test::sample_start_slider();
  HWND slider = window_at(s.x + 2, s.y + 2);
  ASSERT_TRUE(slider);
  EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), 20);  // 0 to 0.1 by 0.005
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 8);       // the model's 0.04
  drag_thumb_to(16);
  EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 16);
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.08f);
  // The edit box beside it was told.
  const delvo_test::sample_place e = delvo_test::sample_start_edit_box();
  char16_t text[32] = {};
  GetWindowTextW(window_at(e.x + 2, e.y + 2), text, 32);
  EXPECT_EQ(CString(text).ToUtf8(), "0.080");
}

TEST_F(ValueControls, WithFlexituneOnTheRunFollowsTheSlider) {
  ASSERT_EQ(command(5, 2, nullptr), 1);  // a run to the end at the model's rate
  pump();
  const float before = value(u"Population");
  ASSERT_EQ(command(5, 6, nullptr), 1);  // Flexitune
  pump();
  drag_thumb_to(16);
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.08f);
  EXPECT_GT(value(u"Population"), before);
}

TEST_F(ValueControls, TheEditBoxTypedIntoAndLeftSetsTheValueOnce) {
  const delvo_test::sample_place e = delvo_test::sample_start_edit_box();
  HWND box = window_at(e.x + 2, e.y + 2);
  ASSERT_TRUE(box);
  char16_t text[32] = {};
  GetWindowTextW(box, text, 32);
  EXPECT_EQ(CString(text).ToUtf8(), "0.040");
  plat_inject_click(at(e.x + e.width / 2, e.y + e.height / 2));
  pump();
  SendMessageW(box, EM_SETSEL, 0, -1);
  plat_inject_text(u"0.025");
  pump();
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.04f);  // not yet: the box is not left
  plat_inject_click(at(700, 500));                // the screen's empty part
  pump();
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.025f);
  // The box still shows 0.025; another value set meanwhile is not written
  // over by entering and leaving it without typing.
  const std::u16string set = u"SIMULATE>SETVAL|birth rate=0.03";
  ASSERT_EQ(command(7, 0, const_cast<char16_t*>(set.c_str())), 1);
  plat_inject_click(at(e.x + e.width / 2, e.y + e.height / 2));
  pump();
  plat_inject_click(at(700, 500));
  pump();
  EXPECT_FLOAT_EQ(value(u"birth rate"), 0.03f);
}

TEST_F(ValueControls, AValueTypedOutsideTheLimitsIsWarnedAboutUntilTheWarningIsTurnedOff) {
  const delvo_test::sample_place e = delvo_test::sample_start_edit_box();
  HWND box = window_at(e.x + 2, e.y + 2);
  ASSERT_TRUE(box);
  auto type_and_leave = [&](const char16_t* text) {
    plat_inject_click(at(e.x + e.width / 2, e.y + e.height / 2));
    pump();
    SendMessageW(box, EM_SETSEL, 0, -1);
    plat_inject_text(text);
    pump();
    plat_inject_click(at(700, 500));
    pump();
  };
  struct seen {
    std::vector<std::u16string> lines;
    bool check_shown = false, check_ticked_at_first = true, cancel_enabled = true;
  };
  std::vector<seen> warnings;
  // The first warning is answered with OK unticked, the second with the
  // box ticked first.
  std::vector<plat_ui_action> actions{delvo_test::run([&warnings](HWND d) {
    seen s;
    for (int id : {1173, 1174, 1175, 1138}) {
      char16_t text[128] = {};
      GetWindowTextW(GetDlgItem(d, id), text, 128);
      s.lines.push_back(text);
    }
    s.check_shown = IsWindowVisible(GetDlgItem(d, 1138));
    s.check_ticked_at_first = SendMessageW(GetDlgItem(d, 1138), BM_GETCHECK, 0, 0) == BST_CHECKED;
    s.cancel_enabled = IsWindowEnabled(GetDlgItem(d, IDCANCEL));
    warnings.push_back(s);
    if (warnings.size() == 2) SendMessageW(GetDlgItem(d, 1138), BM_SETCHECK, BST_CHECKED, 0);
  })};
  actions.push_back(delvo_test::act(plat_ui_action::press, IDOK));
  plat_responder_add(delvo_test::rule(PLAT_UI_DIALOG, actions, u"Number out of range"));
  const std::vector<std::u16string> lines{u"Please enter a number between 0.0 and 0.1.",
                                          u"INFO: Variable to be changed : birth rate", u"",
                                          u"Do not show this warning again"};
  struct step {
    const char16_t* typed;
    float value;  // the engine's birth rate afterwards
    size_t warnings;
  } steps[] = {
      {u"0.5", 0.1f, 1},    // limited and warned about; OK unticked
      {u"0.05", 0.05f, 1},  // inside: no warning
      {u"-3", 0.0f, 2},     // warned again; this time the box is ticked
      {u"0.7", 0.7f, 2},    // neither limited nor warned about any more
  };
  for (const step& s : steps) {
    SCOPED_TRACE(CString(s.typed).ToUtf8());
    type_and_leave(s.typed);
    EXPECT_FLOAT_EQ(value(u"birth rate"), s.value);
    ASSERT_EQ(warnings.size(), s.warnings);
  }
  for (const seen& w : warnings) {
    EXPECT_EQ(w.lines, lines);
    EXPECT_TRUE(w.check_shown);
    EXPECT_FALSE(w.check_ticked_at_first);
    EXPECT_FALSE(w.cancel_enabled);
  }
}

}  // namespace value_controls_test
