// The chart graph's series built from a real run inside libDelvoU.so: a
// screen of chart graphs, one for each kind of row (Gantt bars walked on
// and off with their automatic height, two pie rows sharing one pie, bounds
// of the three types and a bound that is no number, the X transform, bars
// at the display time, bubbles of a fixed radius), filled by the engine's
// run of a small model.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "common/graph_records.h"
#include "platform/chart/chart_ctrl.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"
#include "tests/support/screen_writer/screen_writer.h"
#include "ui/core/exports/tests/sample_host_fixture.h"

// A namespace of its own: the program's test files are built as one unit.
namespace chart_series_test {

using sample_host::program_folder;

constexpr char MODEL[] =
    "{UTF-8}\n"
    "Population = INTEG(births - deaths, 1000) ~ people ~ |\n"
    "births = Population * birth rate ~ people/Year ~ |\n"
    "birth rate = 0.04 ~ 1/Year ~ |\n"
    "deaths = Population / 50 ~ people/Year ~ |\n"
    "switch = STEP(1, 2) - STEP(1, 5) ~ dmnl ~ |\n"
    "upper = Population + 7 ~ people ~ |\n"
    "lower = Population - 3 ~ people ~ |\n"
    "region : north, south, east ~ ~ |\n"
    "weight[region] = 1, 2, 3 ~ dmnl ~ |\n"
    "share[region] = Population * weight[region] / 6 ~ people ~ |\n"
    "INITIAL TIME = 0 ~ Year ~ |\n"
    "FINAL TIME = 10 ~ Year ~ |\n"
    "TIME STEP = 1 ~ Year ~ |\n"
    "SAVEPER = TIME STEP ~ Year ~ |\n";

struct chart_case {
  const char* name;
  std::vector<delvo_test::screen_chart_row> rows;
  std::function<void(chart::CChartCtrl&)> check;
  const char* golden = nullptr;  // where the picture is the point
};

PROP_GRAPH_ROW& bounds(PROP_GRAPH_ROW& r, int upper_type, const char16_t* upper, int lower_type, const char16_t* lower) {
  r.bShowBounds = 1;
  r.nUpperBoundType = upper_type, r.strUpperBoundPercent = upper;
  r.nLowerBoundType = lower_type, r.strLowerBoundPercent = lower;
  return r;
}

const chart::CChartSeries* series_titled(chart::CChartCtrl& c, const std::u16string& title) {
  for (int i = 0; i < c.SeriesCount(); ++i)
    if (c.Series(i).title == title) return &c.Series(i);
  return nullptr;
}

// The library showing a project around the small model above, built by
// the model builder.
class BuiltModelHost : public sample_host::SampleLibraryHost {
 protected:
  std::string ModelFile() override {
    dir.write("model.mdl", MODEL);
    const std::string build = "\"" + program_folder() + "model-builder\" \"" + dir.file("model.mdl") + "\" \"" +
                              dir.file("model.qmf") + "\" > \"" + dir.file("builder.txt") + "\" 2>&1";
    if (std::system(build.c_str()) != 0) ADD_FAILURE() << dir.read("builder.txt");
    return dir.file("model.qmf");
  }
  // The chart's part of its window's pixels as painted, against `golden`.
  static void expect_golden(chart::CChartCtrl& c, const char* golden) {
    UpdateWindow(c.GetSafeHwnd());
    POINT origin{};
    cairo_surface_t* whole = plat_window_surface(c.GetSafeHwnd(), &origin);
    ASSERT_TRUE(whole != nullptr);
    RECT r{};
    GetClientRect(c.GetSafeHwnd(), &r);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.right, r.bottom);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, whole, -origin.x, -origin.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_TRUE(delvo_test::matches_golden(image, golden, {24, 40}));
    cairo_surface_destroy(image);
  }
};

class ChartSeries : public BuiltModelHost {
 protected:
  void ProjectWritten(const std::string& project) override {
    delvo_test::screen_spec screen;
    for (size_t i = 0; i < cases().size(); ++i) {
      delvo_test::screen_chart_graph g;
      g.rows = cases()[i].rows;
      g.x = place(i).x, g.y = place(i).y, g.width = 250, g.height = 180;
      screen.chart_graphs.push_back(g);
    }
    ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Main.QNN", screen));
  }
  static POINT place(size_t i) { return POINT{LONG(5 + 260 * (i % 3)), LONG(5 + 190 * (i / 3))}; }
  chart::CChartCtrl* chart_of(size_t i) {
    HWND graph = window_at(place(i).x + 125, place(i).y + 90);
    return graph ? chart::CChartCtrl::FromHandle(GetDlgItem(graph, 124)) : nullptr;
  }

 public:
  static const std::vector<chart_case>& cases();
};

const std::vector<chart_case>& ChartSeries::cases() {
  using row = delvo_test::screen_chart_row;
  static const std::vector<chart_case> all = {
      {"Gantt bars walked on and off, their height from the axis",
       {row{8, "switch", "", [](PROP_GRAPH_ROW& r) { r.gantt.bAutoHeight = 1; }}},
       [](chart::CChartCtrl& c) {
         ASSERT_EQ(c.SeriesCount(), 1);
         const chart::CChartSeries& s = c.Series(0);
         ASSERT_EQ(s.count(), 3);
         // Off at the start: a bar of no length there; on from 2 to 4; none
         // open at the end: a bar of no length at the last time.
         EXPECT_EQ(std::make_pair(s.points[0].x, s.points[0].end), std::make_pair(0.0, 0.0));
         EXPECT_EQ(std::make_pair(s.points[1].x, s.points[1].end), std::make_pair(2.0, 4.0));
         EXPECT_EQ(std::make_pair(s.points[2].x, s.points[2].end), std::make_pair(10.0, 10.0));
         c.PrepareAxes();
         const chart::CChartAxis& left = c.Axis(chart::axis_left);
         ASSERT_EQ(left.labels.size(), 1u);
         EXPECT_EQ(s.gantt_height, std::max(std::abs(((left.end_pixel - left.start_pixel) / 2) / 2), 1));
       },
       "chart_series_gantt"},
      {"two pie rows share one pie",
       {row{5, "births", "", nullptr}, row{5, "deaths", "", nullptr}},
       [](chart::CChartCtrl& c) {
         ASSERT_EQ(c.SeriesCount(), 1);
         EXPECT_EQ(c.Series(0).cls, chart::class_pie);
         EXPECT_EQ(c.Series(0).title, u"DelvoSeries_0");
         EXPECT_EQ(c.Series(0).count(), 22);  // eleven saved times of each
       }},
      {"bounds of each type, and one that is no number",
       {row{0, "Population", "", [](PROP_GRAPH_ROW& r) { bounds(r, 0, u"1.5", 1, u"100"); }},
        row{0, "Population", "", [](PROP_GRAPH_ROW& r) { bounds(r, 2, u"upper", 2, u"lower"); }},
        row{0, "Population", "", [](PROP_GRAPH_ROW& r) { bounds(r, 0, u"many", 1, u"0"); }}},
       [](chart::CChartCtrl& c) {
         for (int k = 0; k < 3; ++k) {
           SCOPED_TRACE(k);
           const std::u16string title = u"DelvoSeries_" + std::u16string(1, char16_t(u'0' + k)) + u", Population, Current.qdf";
           const chart::CChartSeries* line = series_titled(c, title);
           const chart::CChartSeries* band = series_titled(c, title + u", Bounds");
           ASSERT_TRUE(line && band);
           ASSERT_EQ(band->count(), line->count());
           const double y = line->points[5].y;
           const double upper[] = {y * 1.5, y + 7, 0}, lower[] = {y - 100, y - 3, y};
           EXPECT_NEAR(band->points[5].y, upper[k], 1e-3 * y);
           EXPECT_NEAR(band->points[5].low, lower[k], 1e-3 * y);
         }
       },
       "chart_series_bounds"},
      {"the X transform",
       {row{0, "Population", "", [](PROP_GRAPH_ROW& r) { r.strXMultiplier = u"0.5", r.strXOffset = u"1900"; }},
        row{0, "Population", "", [](PROP_GRAPH_ROW& r) { r.strXMultiplier = u"0", r.strXOffset = u"1900"; }}},
       [](chart::CChartCtrl& c) {
         ASSERT_EQ(c.SeriesCount(), 2);
         EXPECT_EQ(c.Series(0).points[10].x, 1905);
         EXPECT_EQ(c.Series(1).points[10].x, 1910);
       }},
      {"a bar at the display time",
       {row{1, "births", "", [](PROP_GRAPH_ROW& r) { r.nSeriesMode = 1; }}},
       [](chart::CChartCtrl& c) {
         ASSERT_EQ(c.SeriesCount(), 1);
         ASSERT_EQ(c.Series(0).count(), 1);
         EXPECT_EQ(c.Series(0).points[0].x, 0);
         ASSERT_EQ(c.Axis(chart::axis_bottom).labels.size(), 1u);
         EXPECT_EQ(c.Axis(chart::axis_bottom).labels[0].position, 0);
       }},
      // Each pair a row draws (here one a region) takes the next colour of
      // the row's sequence while the line keeps its default colour; a row's
      // first pair takes the first (a row of its own draws red).
      {"a row's series take its colour sequence in turn",
       {row{0, "share[region]", "", [](PROP_GRAPH_ROW& r) { r.nSubscriptExpansion = 0; }}},
       [](chart::CChartCtrl& c) {
         ASSERT_EQ(c.SeriesCount(), 3);
         const COLORREF expected[] = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(255, 255, 0)};
         for (int k = 0; k < 3; ++k) EXPECT_EQ(c.Series(k).colour, expected[k]) << k;
       },
       "chart_series_colour_sequence"},
      {"bubbles of a fixed radius",
       {row{9, "Population", "", [](PROP_GRAPH_ROW& r) { r.point.nWidth = 7, r.point.bRandom = 0; }}},
       [](chart::CChartCtrl& c) {
         ASSERT_EQ(c.SeriesCount(), 1);
         ASSERT_EQ(c.Series(0).count(), 11);
         for (const chart::chart_point& p : c.Series(0).points) EXPECT_EQ(p.radius, 7);
       }},
  };
  return all;
}

TEST_F(ChartSeries, EachKindIsBuiltFromTheRun) {
  plat_responder_clear_log();
  ASSERT_GE(command(5, 2, nullptr), 0);
  pump();
  for (size_t i = 0; i < cases().size(); ++i) {
    SCOPED_TRACE(cases()[i].name);
    chart::CChartCtrl* c = chart_of(i);
    ASSERT_TRUE(c != nullptr);
    cases()[i].check(*c);
    if (const char* golden = cases()[i].golden) expect_golden(*c, golden);
  }
  // The bound that is no number said so (each build says it once).
  bool warned = false;
  for (const plat_ui_event& e : plat_responder_log())
    warned = warned || e.text == u"Warning. Non-numeric value specified for upper bound!";
  EXPECT_TRUE(warned);
}

// A chart graph of sensitivity bands over a button that runs a sensitivity
// run as a project's button does (the engine's commands: the control file,
// the save list, the run's name, the run): one band a level, the widest
// first, each the percentiles of the simulations' values that the engine
// itself reports at each saved time.
class ChartSensitivity : public BuiltModelHost {
 protected:
  static constexpr int kSimulations = 21;
  void ProjectWritten(const std::string& project) override {
    dir.write("project/MODEL/Rates.qsc", std::to_string(kSimulations) +
                                             ",L,77,,0\nbirth rate=RANDOM_UNIFORM(0.01,0.07)\n");
    dir.write("project/MODEL/Rates.lst", "Population\n");
    delvo_test::screen_spec screen;
    delvo_test::screen_button run;
    run.caption = "Sensitivity";
    run.x = 5, run.y = 5, run.width = 150, run.height = 28;
    run.commands = {{7, 0, "SIMULATE>SENSITIVITY|Rates.qsc"},
                    {7, 0, "SIMULATE>SENSSAVELIST|Rates.lst"},
                    {7, 0, "SIMULATE>RUNNAME|spread"},
                    {7, 0, "MENU>RUN_SENSITIVITY"}};
    screen.buttons.push_back(run);
    delvo_test::screen_chart_graph g;
    g.rows = {delvo_test::screen_chart_row{1000, "Population", "", [](PROP_GRAPH_ROW& r) {
                                             for (int& p : r.arrBandPercent) p = 0;
                                             r.arrBandPercent[0] = 95, r.arrBandPercent[1] = 50;
                                             r.nGraphRuns = 2, r.strRunName = u"spread";
                                           }}};
    g.x = 5, g.y = 40, g.width = 400, g.height = 300;
    screen.chart_graphs.push_back(g);
    ASSERT_TRUE(delvo_test::write_screen_file(project + "SCREENS/Main.QNN", screen));
  }
  chart::CChartCtrl* chart() {
    HWND graph = window_at(200, 190);
    return graph ? chart::CChartCtrl::FromHandle(GetDlgItem(graph, 124)) : nullptr;
  }
};

TEST_F(ChartSensitivity, OneBandALevelFromTheEnginesSensitivityRun) {
  // The sensitivity run is written into the project's model folder.
  DELVO_SKIP_WITHOUT_TRUSTED_FOLDER();
  chart::CChartCtrl* c = chart();
  ASSERT_TRUE(c != nullptr);
  // No sensitivity run yet: the bands hold nothing.
  for (int s = 0; s < c->SeriesCount(); ++s) EXPECT_EQ(c->Series(s).count(), 0);
  click(delvo_test::sample_button{"Sensitivity", 5, 5, 150, 28});
  c = chart();
  ASSERT_TRUE(c != nullptr);
  ASSERT_EQ(c->SeriesCount(), 2);
  EXPECT_EQ(c->Series(0).title, u"DelvoSeries_0, Population, spread, Bound = 95.00");
  EXPECT_EQ(c->Series(1).title, u"DelvoSeries_0, Population, spread, Bound = 50.00");
  // Of 21 sorted values percentile q is value number floor(q / 100 * 20):
  // 95% spans 2.5 to 97.5 (values 0 and 19), 50% 25 to 75 (5 and 15).
  struct band {
    size_t high, low;
  };
  const band bands[] = {{19, 0}, {15, 5}};
  for (int t : {0, 5, 10}) {
    SCOPED_TRACE(t);
    const std::vector<float> values = SensitivityValuesAt(dir.file("project/MODEL/spread.qdf"), float(t));
    ASSERT_EQ(values.size(), size_t(kSimulations));
    for (int s = 0; s < 2; ++s) {
      const chart::CChartSeries& series = c->Series(s);
      EXPECT_EQ(series.cls, chart::class_high_low);
      ASSERT_EQ(series.count(), 11);
      EXPECT_EQ(series.points[size_t(t)].x, t);
      EXPECT_FLOAT_EQ(float(series.points[size_t(t)].y), values[bands[s].high]);
      EXPECT_FLOAT_EQ(float(series.points[size_t(t)].low), values[bands[s].low]);
    }
  }
  // All start from the same 1000 people and spread apart.
  EXPECT_FLOAT_EQ(float(c->Series(0).points[0].low), 1000.0f);
  EXPECT_GT(c->Series(0).points[10].y - c->Series(0).points[10].low,
            c->Series(1).points[10].y - c->Series(1).points[10].low);
  expect_golden(*c, "chart_series_sensitivity");
}

}  // namespace chart_series_test
