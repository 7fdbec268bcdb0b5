// delvo-host in a child process on a sample project of its own: a constant
// changed with SETVAL reaches the run, and the run file the engine wrote,
// read back with the engine's run reader, holds the new constant and the
// values it implies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <cairo.h>

#include "engine/simulation/tests/command_test_support.h"
#include "host/gallery/gallery_every_control.h"
#include "ui/screens/screen_doc.h"
#include "tests/support/golden_image.h"
#include "tests/support/sample_project/sample_project.h"

namespace {

class DelvoHostRun : public CommandTest {};

TEST_F(DelvoHostRun, AChangedConstantReachesTheRunFile) {
  const std::string host = engine_folder() + "delvo-host";
  const std::string model = engine_folder() + "samples/population.qmf";
  if (!std::filesystem::exists(host) || !std::filesystem::exists(model)) GTEST_SKIP() << "delvo-host not built";
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  const std::string command = "\"" + host + "\" \"" + project + "Sample.qnp\" --send \"SIMULATE>SETVAL|birth rate=0.05\"" +
                              " --send \"MENU>RUN\" > \"" + dir.file("out.txt") + "\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("out.txt");

  ASSERT_EQ(load(model), 1);
  const int run = open_run_file((project + "MODEL/population").c_str());
  ASSERT_GE(run, 0);
  const std::vector<float> rate = run_series(run, "birth rate");
  ASSERT_FALSE(rate.empty());
  EXPECT_FLOAT_EQ(rate[0], 0.05f);
  const std::vector<float> births = run_series(run, "births");
  ASSERT_FALSE(births.empty());
  EXPECT_FLOAT_EQ(births[0], 1000.0f * 0.05f);  // the initial population at the new rate
  close_loaded_run(run);
}

// The sample project's start screen shows its command buttons; a click on
// "Birth rate 5% and run" runs the model at that rate, and the button that
// asks which variable to follow makes the engine tell the screen view
// through its call-back window.
TEST_F(DelvoHostRun, TheStartScreenShowsItsButtonsAndAClickRunsOne) {
  const std::string host = engine_folder() + "delvo-host";
  const std::string model = engine_folder() + "samples/population.qmf";
  if (!std::filesystem::exists(host) || !std::filesystem::exists(model)) GTEST_SKIP() << "delvo-host not built";
  const std::string project = dir.file("project/");
  ASSERT_TRUE(delvo_test::write_sample_project(project, model));
  int count = 0;
  const delvo_test::sample_button* buttons = delvo_test::sample_start_buttons(&count);
  ASSERT_EQ(count, 4);
  auto centre = [&](int i) {
    return std::to_string(buttons[i].x + buttons[i].width / 2) + "," + std::to_string(buttons[i].y + buttons[i].height / 2);
  };
  dir.write("rules.txt", "when dialog template 244 set 1718 \"Population\" press IDOK\n");
  const std::string command = "\"" + host + "\" --responder \"" + dir.file("rules.txt") + "\" \"" + project +
                              "Sample.qnp\" --png \"" + dir.file("start.png") + "\" --notices --click " + centre(1) +
                              " --get Population --click " + centre(3) + " --notices > \"" + dir.file("out.txt") +
                              "\" 2> \"" + dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  // The whole population run at 5% (the model's own rate, 4%, ends at 8330).
  EXPECT_EQ(dir.read("out.txt"), "engine notices\t0\nPopulation\t9635.14\nengine notices\t1\n");
  EXPECT_EQ(dir.read("err.txt"), "[dialog] \n");  // the variable chooser, answered
  cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file("start.png").c_str());
  EXPECT_TRUE(delvo_test::matches_golden(image, "delvo_host_start_screen", {24, 40}));
  cairo_surface_destroy(image);
}

// A start screen of every control type: it opens in delvo-host and, after a
// run, shows the engine's sketch view in the model view and its Graph tool
// of Population in the tool view. A click on a radio button sets the birth
// rate it stands for and the next run uses it; after that run the radio
// buttons follow the rate again (the model's own 4%: a run leaves the
// engine's working copy at the model's constants).
TEST_F(DelvoHostRun, AScreenOfEveryControlOpensWithTheEnginesViewsAndItsRadioButtonsFollowTheRuns) {
  const std::string host = engine_folder() + "delvo-host";
  const std::string model = engine_folder() + "samples/population.qmf";
  if (!std::filesystem::exists(host) || !std::filesystem::exists(model)) GTEST_SKIP() << "delvo-host not built";
  const std::string project = dir.file("project/");
  delvo_test::sample_project spec;
  spec.start_screen = false;
  ASSERT_TRUE(delvo_test::write_sample_project(project, model, spec));
  {
    CScreenDoc doc;
    doc.GetScreenSettings()->fDefaultClr = 0;
    doc.GetScreenSettings()->FillColour = RGB(236, 233, 216);
    AddEveryControl(&doc);
    ASSERT_TRUE(doc.OnSaveDocument(CString((project + "SCREENS/Main.QNN").c_str())));
  }
  int count = 0;
  const every_control_radio* radios = EveryControlRadios(&count);
  ASSERT_EQ(count, 3);
  const std::string third = std::to_string(radios[2].x + 40) + "," + std::to_string(radios[2].y + 10);
  const std::string command = "\"" + host + "\" \"" + project + "Sample.qnp\" --run 2 --png \"" + dir.file("first.png") +
                              "\" --click " + third + " --get \"birth rate\" --png \"" + dir.file("clicked.png") +
                              "\" --run 2 --get Population --png \"" + dir.file("second.png") + "\" > \"" +
                              dir.file("out.txt") + "\" 2> \"" + dir.file("err.txt") + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << dir.read("err.txt");
  // The whole population run at 5% (the model's own rate, 4%, ends at 8330).
  EXPECT_EQ(dir.read("out.txt"), "birth rate\t0.05\nPopulation\t9635.14\n") << dir.read("err.txt");
  // Which radio marks show their dot (dark at the mark's centre).
  auto checked = [&](const std::string& png) {
    cairo_surface_t* image = cairo_image_surface_create_from_png(dir.file(png).c_str());
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    std::vector<int> marks;
    for (int i = 0; i < count; ++i) {
      const uint32_t pixel =
          *reinterpret_cast<const uint32_t*>(data + (radios[i].y + 10) * stride + (radios[i].x + 9) * 4);
      marks.push_back(int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF) < 300 ? 1 : 0);
    }
    cairo_surface_destroy(image);
    return marks;
  };
  EXPECT_EQ(checked("first.png"), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(checked("clicked.png"), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(checked("second.png"), (std::vector<int>{0, 1, 0}));
  cairo_surface_t* first = cairo_image_surface_create_from_png(dir.file("first.png").c_str());
  EXPECT_TRUE(delvo_test::matches_golden(first, "delvo_host_every_control", {24, 40}));
  cairo_surface_destroy(first);
}

}  // namespace
