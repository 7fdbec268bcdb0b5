// Input objects on the loaded model's sketch get slider windows in the
// surface that set their constant; another model's sketch, objects above the
// hidden level and graph objects get none. Reference texts and slider ranges
// as tables.
#include <string>

#include "engine/simulation/command_values.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/sketch_io.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/user_input.h"

namespace {

// Writes sketch lines for input objects into a small model, opens the sketch in a host window and
// looks at which objects received a child window. Drawing the surface is what makes these windows,
// so show paints at once and slider_of can be asked right after it. Objects are looked up by the
// number they carry in the sketch text. The tests without a window check how the text under an
// object is split into a name and a slider's range.
class SketchInputObjects : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    install_sketch_links();
    host_ = window_test::make("io host", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300});
    // The builder numbers variables the same with or without a sketch.
    load_test_model();
    // Sketch lines refer to a variable by its number, so rate's number has to be known before a
    // test can write its objects.
    rate_ = resolve_reference_slot(current_model, "rate").variable;
    ASSERT_GT(rate_, 0);
  }
  void TearDown() override {
    // Destroying the host takes its child windows along; the loop then handles logged windows that
    // had no such parent, with IsWindow passing over the handles already gone.
    if (IsWindow(host_)) DestroyWindow(host_);
    for (auto& [h, name] : window_test::names())
      if (IsWindow(h)) DestroyWindow(h);
    window_test::names().clear();
    remove_sketch_links();
    unregister_window_classes();
    CommandTest::TearDown();
  }
  // The objects go in unchanged in front of the closing line, so their last line must end with a
  // newline.
  std::string with_sketch(const std::string& objects) {
    return std::string(COMMAND_TEST_MODEL) +
           "\\\\\\---/// Sketch information - do not modify anything except names\n"
           "*One\n"
           "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n" + objects +
           "///---\\\\\\\n";
  }
  void load_with_sketch(const std::string& objects) {
    std::string path = write_model("io.qmf", settings_section(""), with_sketch(objects).c_str());
    ASSERT_EQ(load(path), 1);
  }
  // The target is set back right after opening so that later outputs do not land in the host.
  // Returns null when no sketch became current.
  output_record* show(model_db model) {
    output_target_window = handle_id(host_);
    open_sketch_window(model, 0, -1, 100, -1);
    output_target_window = 0;
    output_record* record = current_sketch_record;
    if (record) UpdateWindow(sketch_of(record)->surface);
    return record;
  }
  // The object number is the index itself. Null covers three cases: no windows were made for the
  // view, the number is past the table, or this object has none.
  HWND slider_of(output_record* record, uint32_t object) {
    sketch_fields* sk = sketch_of(record);
    return sk->io_windows && object < sk->io_window_count ? sk->io_windows[object] : nullptr;
  }
  HWND host_{};
  int32_t rate_ = 0;
};

TEST_F(SketchInputObjects, ASliderOnTheLoadedModelsSketchSetsItsConstant) {
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  // Object 2 has half sizes 100 and 25, hence a slider of 200 x 50, and its second line gives rate
  // the range 0 to 2 in steps of 0.5. Object 4 differs in its level of 9, which keeps it hidden.
  load_with_sketch("10,1,rate,60,40,0,0,0,1,0,0,0,0,0,0\n"
                   "12,2,0,150,120,100,25,3,76,0,0,0,0,0,0\n" +
                   std::to_string(rate_) + ",0,2,0.5\n"
                   "12,3,0,320,120,50,30,0,12,0,0,1,0,0,0\n"
                   "0,growth\n"
                   "12,4,0,150,220,60,20,0,12,9,0,0,0,0,0\n0,0,1\n");
  output_record* record = show(current_model);
  ASSERT_NE(record, nullptr);
  HWND slider = slider_of(record, 2);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(GetParent(slider), sketch_of(record)->surface);
  RECT box{};
  GetWindowRect(slider, &box);
  EXPECT_EQ(box.right - box.left, 200);
  EXPECT_EQ(box.bottom - box.top, 50);
  EXPECT_EQ(slider_of(record, 3), nullptr) << "graphs stay drawn";
  EXPECT_EQ(slider_of(record, 4), nullptr) << "above the hidden level shown";

  // Dragged from near its right end to far past it.
  delvo_test::drag(slider, {POINT{190, 10}, POINT{500, 10}});
  EXPECT_FLOAT_EQ(value_of("rate"), 2.0f);

  // Making the windows again without refresh-only makes new ones; with it
  // the slider stays.
  update_sketch_io_windows(record, true);
  EXPECT_EQ(slider_of(record, 2), slider);
  update_sketch_io_windows(record, false);
  EXPECT_FALSE(IsWindow(slider));
  EXPECT_NE(slider_of(record, 2), nullptr);
}

TEST_F(SketchInputObjects, AnotherModelsSketchDrawsItsInputObjectsAsFigures) {
  std::vector<model_builder::build_error> errors;
  // Built directly from text, this model never becomes the loaded one, and that alone decides that
  // its input object gets no slider.
  model_db other = model_builder::build_model_from_text(
      with_sketch("12,1,0,150,120,100,25,0,12,0,0,0,0,0,0\n0,0,10\n").c_str(), "other.mdl", &errors);
  ASSERT_NE(other, 0u);
  output_record* record = show(other);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(sketch_of(record)->io_windows, nullptr);
  // The sketch in the host still shows this model, so its window has to go before the model is
  // freed.
  DestroyWindow(host_);
  model_free(other);
}

TEST(SketchReferenceText, TheVariableNumberBecomesItsNameAndTheRangeFollows) {
  // Number 0 stands for no variable, so the text after the comma is the name. Without a comma, or
  // with something other than a number before it, the text comes back whole.
  EXPECT_EQ(sketch_reference_text(0, "0,growth"), "growth");
  EXPECT_EQ(sketch_reference_text(0, "no comma"), "no comma");
  EXPECT_EQ(sketch_reference_text(0, "x,rest"), "x,rest");
  struct range_case {
    const char* rest;
    double min, max, step;
  };
  // Parts that are missing or unreadable keep the defaults 0, 100 and 0: "5" sets just the minimum
  // and gives 5 to 100. One leading comma is skipped, so ",-1,1,0.1" reads as -1 to 1 in steps of
  // 0.1.
  const range_case cases[] = {
      {"", 0, 100, 0}, {"5", 5, 100, 0}, {"1,3", 1, 3, 0}, {"0,2,0.5", 0, 2, 0.5}, {",-1,1,0.1", -1, 1, 0.1},
      {"junk", 0, 100, 0},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(c.rest);
    // None of the expected values is -7, so a result left unwritten would show.
    double min = -7, max = -7, step = -7;
    sketch_slider_range(c.rest, &min, &max, &step);
    EXPECT_DOUBLE_EQ(min, c.min);
    EXPECT_DOUBLE_EQ(max, c.max);
    EXPECT_DOUBLE_EQ(step, c.step);
  }
}

}  // namespace
