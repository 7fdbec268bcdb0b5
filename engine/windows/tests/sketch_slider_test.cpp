// The sketch's slider window: its settings by message, and a drag that sets
// the constant for the coming run; without a value slot it only draws.
#include <cmath>

#include "engine/simulation/command_values.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/sketch_slider.h"
#include "engine/windows/window_classes.h"
#include "platform/win32/input.h"

namespace {

// Each test drives a real top-level window of the slider class through messages alone, against the
// model that load_test_model() makes current.
class SketchSlider : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    load_test_model();
    slider_ = CreateWindowExW(0, u"Trevik_tslider", u"10.0", WS_OVERLAPPED, 0, 0, 200, 60, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(slider_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stops early, so the handle may still be null. The window goes
    // first because Windows refuses to unregister a class that still has windows.
    if (slider_) DestroyWindow(slider_);
    unregister_window_classes();
    CommandTest::TearDown();
  }
  void set_range(double min, double max, double step) {
    // The limits travel as addresses of these parameters; SendMessageW returns only once the
    // message is handled, so they are still alive when read.
    SendMessageW(slider_, SLIDER_SET_MIN, 0, reinterpret_cast<LPARAM>(&min));
    SendMessageW(slider_, SLIDER_SET_MAX, 0, reinterpret_cast<LPARAM>(&max));
    SendMessageW(slider_, SLIDER_SET_STEP, 0, reinterpret_cast<LPARAM>(&step));
  }
  void give_slot(const char* name) {
    variable_slot v = resolve_reference_slot(current_model, name);
    // Guards the index into values below. A failed ASSERT leaves only this helper, and the calling
    // test runs on.
    ASSERT_GE(v.slot, 0);
    SendMessageW(slider_, SLIDER_SET_SLOT, static_cast<WPARAM>(v.variable),
                 reinterpret_cast<LPARAM>(&model_parts_of(current_model)->values[v.slot]));
  }
  // MK_LBUTTON goes with every message, even the move after the release, so the test needs the
  // slider to remember the release itself. A negative x fits only if the low word is read as
  // signed.
  void press_at(int x, UINT message = WM_LBUTTONDOWN) { SendMessageW(slider_, message, MK_LBUTTON, MAKELPARAM(x, 20)); }
  HWND slider_ = nullptr;
};

TEST_F(SketchSlider, DraggingSetsTheConstantForTheComingRunWithinItsRange) {
  set_range(0, 2, 0.5);
  give_slot("rate");
  press_at(-40);  // left of the scale: the minimum
  EXPECT_FLOAT_EQ(value_of("rate"), 0.0f);
  press_at(400, WM_MOUSEMOVE);  // dragged past the right end: the maximum
  EXPECT_FLOAT_EQ(value_of("rate"), 2.0f);
  press_at(400, WM_LBUTTONUP);
  press_at(-40, WM_MOUSEMOVE);  // released: moving changes nothing
  EXPECT_FLOAT_EQ(value_of("rate"), 2.0f);
  EXPECT_FLOAT_EQ(model_value_of("rate"), 0.5f) << "the loaded model keeps its own value";
}

TEST_F(SketchSlider, WithoutAValueSlotThePressChangesNothing) {
  set_range(0, 2, 0);
  press_at(400);
  press_at(400, WM_LBUTTONUP);
  EXPECT_FLOAT_EQ(value_of("rate"), 0.5f);
  UpdateWindow(slider_);  // and it still draws
}

TEST(SketchSliderValue, PositionsMapOntoWholeStepsWithinTheRange) {
  struct value_case {
    int x;
    double min, max, step, expected;
  };
  // With step 10, 36 is 3.6 steps and rounds to 40. With step 3, 97 maps to 9.7, or 3.23 steps,
  // giving 9. Step 0 leaves the value unrounded, and a reversed range such as 7 to 3 yields its
  // minimum.
  const value_case cases[] = {
      {0, 0, 100, 0, 0},     {50, 0, 100, 0, 50},    {100, 0, 100, 0, 100},  {-5, 0, 100, 0, 0},
      {130, 0, 100, 0, 100}, {33, 0, 100, 10, 30},   {36, 0, 100, 10, 40},   {50, 1, 2, 0.25, 1.5},
      {97, 0, 10, 3, 9},     {50, 5, 5, 1, 5},        {50, 7, 3, 1, 7},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_DOUBLE_EQ(slider_value_at(c.x, 0, 100, c.min, c.max, c.step), c.expected);
  }
}

}  // namespace
