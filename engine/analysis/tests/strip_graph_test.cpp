// The Strip Graph and Sensitivity Graph tools: their options in tool-set
// files, the spreading of strips over windows, the order of the confidence
// bands, the strips' content, and runs that make no window leaving nothing
// behind.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/analysis/strip_output.h"
#include "engine/analysis/strip_windows.h"
#include "engine/analysis/tests/tool_test_support.h"
#include "engine/foundation/lang_file.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/run_control.h"
#include "engine/simulation/workbench.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

constexpr int STRIP_GRAPH_INDEX = 7;
constexpr int SENSITIVITY_GRAPH_INDEX = 9;

// A hundred saved months of a growing stock, a flat and a constant.
const char* const STRIP_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = rate * stock + wobble ~ Widget/Month ~|\n"
    "wobble = SIN(Time) ~ Widget/Month ~|\n"
    "flat = 5 + 0 * stock ~ Widget ~|\n"
    "rate = 0.01 ~ 1/Month ~|\n"
    "FINAL TIME = 99 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

class StripGraphTest : public analysis_tool_test<STRIP_GRAPH_INDEX, install_strip_graph_tools> {
 protected:
  void SetUp() override {
    saved_sensitivity_ = tool_table[SENSITIVITY_GRAPH_INDEX].handler;
    analysis_tool_test::SetUp();
  }
  void TearDown() override {
    tool_table[SENSITIVITY_GRAPH_INDEX].handler = saved_sensitivity_;
    for (output_record* r : kept_) free_strip_output(r);
    analysis_tool_test::TearDown();
  }
  template <class T>
  static T* options(tool_record* t) {
    return reinterpret_cast<T*>(t->options.data());
  }
  void load_and_run(const std::string& run) {
    ASSERT_EQ(load(write_model("strip.qmf", settings_section(""), STRIP_MODEL)), 1);
    ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file(run) + "&MENU>RUN").c_str()), 1)
        << shown_errors_text();
    ASSERT_EQ(select_workbench_variable("stock", 0, -1, -1, 0, 0), 1);
    clear_shown_messages();
  }
  // A strip output of the given strips, filled from the selected runs.
  strip_output* filled(const std::vector<std::string>& strips, int16_t analysis) {
    output_record* r = new_strip_output(OUTPUT_KIND_STRIP);
    kept_.push_back(r);
    strip_output* s = strip_of(r);
    s->strips = strips;
    s->strip_comments.assign(strips.size(), "");
    s->analysis_mode = analysis;
    strip_run_scope runs;
    EXPECT_TRUE(runs.open());
    s->run_names = strip_tool_run_names();
    fill_strip_content(current_model, false, r);
    return s;
  }
  tool_handler saved_sensitivity_ = nullptr;
  std::vector<output_record*> kept_;
};

TEST_F(StripGraphTest, OptionsReadAndWriteBackUnchanged) {
  // Two entries, the first with an empty option line: both take their
  // defaults.
  dir.write("plain.qts", one_entry_tool_set("Strip Graph|Strips") + "\nSensitivity Graph|Bands\n" +
                             "Row=0,Column=2,Value1=0,Value2=0,Flags=0,Left=-1,Top=-1,Width=-1,Height=-1,\n");
  ASSERT_EQ(read_settings_file(dir.file("plain.qts").c_str(), 0), 2) << shown_errors_text();
  tool_record* strips = find_tool_by_name("Strips");
  tool_record* bands = find_tool_by_name("Bands");
  ASSERT_TRUE(strips && bands);
  strip_options* o = options<strip_options>(strips);
  EXPECT_EQ(o->selection, 4);
  EXPECT_EQ(o->strips_per_window, 6);
  EXPECT_EQ(o->maximum_windows, 2);
  EXPECT_EQ(o->strip_width, 60);
  EXPECT_EQ(o->maximum_lag, 40.0f);
  EXPECT_EQ(o->kinds[5], 1);
  EXPECT_EQ(o->kinds[6], 0);
  EXPECT_EQ(o->fonts[2].size, 8);
  EXPECT_EQ(strips->display_word, 0x001E0020u);
  EXPECT_EQ(strips->callback, strip_graph_run);
  sensitivity_graph_options* b = options<sensitivity_graph_options>(bands);
  EXPECT_EQ(b->strip_width, 152);
  EXPECT_EQ(b->strip_height, 66);
  EXPECT_EQ(b->percents[2], 950);
  EXPECT_EQ(b->colours[0], 0x0080FFFF);
  EXPECT_EQ(b->colours[7], 0x00FFFFFF);
  EXPECT_EQ(bands->display_word, 0x002D0080u);
  EXPECT_EQ(bands->callback, sensitivity_graph_run);

  o->points_mode = 1;
  o->selection = 1;
  o->analysis = 2;
  o->kinds[6] = 1;
  o->strips_per_window = 3;
  o->show_comments = 1;
  o->fonts[1].size = 11;
  o->strip_height = 30;
  o->maximum_lag = 12.5f;
  o->remove_mean = 1;
  b->show_bands = 1;
  b->percents[4] = 990;
  b->colours[4] = 0x00123456;
  b->mean_colour = 0x000000FF;
  b->show_mean = 1;
  b->hide_base = 1;
  ASSERT_EQ(write_settings_file(dir.file("first.qts").c_str(), 0), 1);
  ASSERT_EQ(read_settings_file(dir.file("first.qts").c_str(), 0), 2);
  strips = find_tool_by_name("Strips");
  bands = find_tool_by_name("Bands");
  ASSERT_TRUE(strips && bands);
  EXPECT_EQ(options<strip_options>(strips)->maximum_lag, 12.5f);
  EXPECT_EQ(options<strip_options>(strips)->fonts[1].size, 11);
  EXPECT_EQ(strips->display_word, 0x001E0040u);
  EXPECT_EQ(options<sensitivity_graph_options>(bands)->colours[4], 0x00123456);
  EXPECT_EQ(bands->display_word, 0x001E0080u);
  ASSERT_EQ(write_settings_file(dir.file("second.qts").c_str(), 0), 1);
  EXPECT_EQ(slurp(dir.file("first.qts")), slurp(dir.file("second.qts")));
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();
}

TEST_F(StripGraphTest, WindowCountsBelowOneReadAsOne) {
  // The option line gives 0 strips a window and -3 windows.
  dir.write("zero.qts", one_entry_tool_set("Strip Graph|Zero") + "0,4,1,1,0,1,1,1,1,1,1,0,0,0,-3,\n");
  ASSERT_EQ(read_settings_file(dir.file("zero.qts").c_str(), 0), 1) << shown_errors_text();
  tool_record* t = find_tool_by_name("Zero");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(options<strip_options>(t)->strips_per_window, 1);
  EXPECT_EQ(options<strip_options>(t)->maximum_windows, 1);
}

TEST_F(StripGraphTest, StripsSpreadOverWindows) {
  struct window_case {
    int T, C, L;
    double scale;
    int K;
    int answer;  // to message 1704, 9 not asked
    std::vector<int> series, constants, lookups;
    bool with_series;
  };
  const window_case cases[] = {
      {7, 0, 0, 1.0, 10, 9, {4, 3}, {}, {}, false},          // 2 windows within the maximum
      {20, 0, 0, 1.0, 10, 0, {6}, {}, {}, false},            // 4 windows asked; No keeps one of 6
      {20, 0, 0, 1.0, 10, 1, {5, 5, 5, 5}, {}, {}, false},   // Yes keeps them all
      {3, 4, 0, 1.0, 10, 9, {3}, {}, {}, true},              // everything fits: constants below the strips
      {0, 0, 3, 1.0, 10, 9, {}, {}, {3}, false},             // lookups alone: no empty first window
      {0, 3, 0, 1.0, 10, 9, {}, {3}, {}, false},             // constants alone: one window of them
      {2, 3, 0, 0.5, 1, 1, {2}, {1, 1, 1}, {}, false},       // not one block fits: one constant a window
  };
  for (const window_case& w : cases) {
    int asked = 0;
    question_responder = [&](const std::string& q) {
      ++asked;
      EXPECT_NE(q.find("4"), std::string::npos) << q;
      return w.answer;
    };
    const strip_window_counts got = plan_strip_windows(w.T, w.C, w.L, 6, 2, w.scale, w.K);
    EXPECT_EQ(asked, w.answer == 9 ? 0 : 1) << w.T;
    EXPECT_EQ(got.series, w.series) << w.T << "," << w.C << "," << w.L;
    EXPECT_EQ(got.constants, w.constants) << w.T << "," << w.C << "," << w.L;
    EXPECT_EQ(got.lookups, w.lookups) << w.T << "," << w.C << "," << w.L;
    EXPECT_EQ(got.constants_with_series, w.with_series) << w.T;
  }
  question_responder = [](const std::string&) { return -1; };
  EXPECT_TRUE(plan_strip_windows(20, 0, 0, 6, 2, 1.0, 10).cancelled);
}

TEST_F(StripGraphTest, BandsOrderedWithTheirColours) {
  struct band_case {
    std::vector<int32_t> percents, colours;
    int count;
    std::vector<int32_t> ordered, ordered_colours;
  };
  const band_case cases[] = {
      {{950, 0, 500, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, 2, {500, 950}, {3, 1}},
      {{500, 750, 950, 1000, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, 4, {500, 750, 950, 1000}, {1, 2, 3, 4}},
      {{0, 0, 0, 0, 0, 0, 0, 300}, {1, 2, 3, 4, 5, 6, 7, 8}, 1, {300}, {8}},
      {{0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}, 0, {}, {}},
  };
  for (const band_case& b : cases) {
    int32_t p[SENS_BAND_SLOTS], c[SENS_BAND_SLOTS];
    std::copy(b.percents.begin(), b.percents.end(), p);
    std::copy(b.colours.begin(), b.colours.end(), c);
    ASSERT_EQ(order_bands(p, c), b.count);
    EXPECT_EQ(std::vector<int32_t>(p, p + b.count), b.ordered);
    EXPECT_EQ(std::vector<int32_t>(c, c + b.count), b.ordered_colours);
  }
}

TEST_F(StripGraphTest, ContentOfSeriesConstantsAndAnalyses) {
  load_and_run("a");
  // A constant drawn across the strip; an absent variable shows nothing and
  // its strip gets 0..100; a flat series gets the readable range around it.
  strip_output* s = filled({"rate", "nothing", "flat", "stock"}, STRIP_TIME_SERIES);
  ASSERT_EQ(s->run_count(), 1);
  EXPECT_EQ(s->x_min, 0);
  EXPECT_EQ(s->x_max, 99);
  const strip_series& rate = s->series[0];
  ASSERT_EQ(rate.points, 2);
  EXPECT_EQ(rate.x[0], 0);
  EXPECT_EQ(rate.x[1], 10000);
  EXPECT_EQ(rate.y[0], rate.y[1]);
  EXPECT_EQ(s->series[1].points, 0);
  EXPECT_EQ(s->y_min[1], 0);
  EXPECT_EQ(s->y_max[1], 100);
  EXPECT_EQ(s->y_min[2], 4);
  EXPECT_EQ(s->y_max[2], 5);
  EXPECT_EQ(s->series[3].points, 100);

  // The autocorrelation with a largest lag of 40 months: 41 values at
  // lags 0..40, the first 1.
  strip_analysis.maximum_lag = 40;
  s = filled({"stock"}, STRIP_AUTOCORRELATION);
  EXPECT_EQ(s->x_min, 0);
  EXPECT_EQ(s->x_max, 40);
  EXPECT_EQ(s->series[0].points, 41);
  EXPECT_NE(s->axis_caption.find(message_text(1706)), std::string::npos) << s->axis_caption;
  // The spectrum of 100 points: padded to 128, 64 kept, the axis to
  // 100 / (2 x 99).
  s = filled({"wobble"}, STRIP_SPECTRUM);
  EXPECT_EQ(s->x_min, 0);
  EXPECT_NEAR(s->x_max, 100.0 / 198.0, 1e-6);
  EXPECT_EQ(s->series[0].points, 64);
  EXPECT_TRUE(shown_messages().empty()) << shown_errors_text();
}

TEST_F(StripGraphTest, RunsThatMakeNoWindowLeaveNothing) {
  load_and_run("a");
  tool_record strip_tool, sens_tool;
  strip_tool.name = "Strip Graph";
  sens_tool.name = "Sensitivity Graph";
  strip_graph_tool_setup(0, &strip_tool, nullptr, nullptr);
  sensitivity_graph_tool_setup(0, &sens_tool, nullptr, nullptr);
  options<strip_options>(&strip_tool)->selection = 0;  // the stock and its causes

  // The run is not kept loaded: the tools open it and must close it again.
  close_unkept_runs(1);
  ASSERT_LT(find_loaded_run(dir.file("a.qdf").c_str()), 0);

  // No window to open: 1705 for each window, nothing left open.
  EXPECT_EQ(strip_graph_run(&strip_tool, ""), 0);
  EXPECT_TRUE(shown_number(1705)) << shown_errors_text();
  EXPECT_EQ(strip_tool.current_output, nullptr);
  EXPECT_LT(find_loaded_run(dir.file("a.qdf").c_str()), 0);

  // An ordinary run first: 1045 and no window.
  clear_shown_messages();
  EXPECT_EQ(sensitivity_graph_run(&sens_tool, ""), 0);
  EXPECT_TRUE(shown_number(1045)) << shown_errors_text();
  EXPECT_FALSE(shown_number(1047));
  EXPECT_EQ(sens_tool.current_output, nullptr);
  EXPECT_LT(find_loaded_run(dir.file("a.qdf").c_str()), 0);

  // Without a run selected: no output and no message of the tools' own.
  clear_displayed_runs();
  clear_shown_messages();
  EXPECT_EQ(strip_graph_run(&strip_tool, ""), 0);
  EXPECT_EQ(sensitivity_graph_run(&sens_tool, ""), 0);
  EXPECT_FALSE(shown_number(1705) || shown_number(1045)) << shown_errors_text();
}

}  // namespace
