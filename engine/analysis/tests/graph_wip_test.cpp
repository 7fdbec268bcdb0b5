// Work-in-progress definitions in a real host window: a graph built as the
// run starts follows every saved step in the same output and window, widens
// its range as the values ask and ends holding every saved point; bars of
// the run being simulated follow it beside an earlier run's bars, which
// keep their values whenever the range moves; an update within the ranges
// draws the new part of the series alone over the window's pixels.
#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/axis_scale.h"
#include "engine/analysis/bar_graph_output.h"
#include "engine/analysis/bar_graph_scale.h"
#include "engine/analysis/graph_definition.h"
#include "engine/analysis/tests/graph_test_support.h"
#include "engine/equations/sim_state.h"
#include "engine/foundation/na_value.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/live_outputs.h"
#include "engine/windows/window_classes.h"
#include "platform/window/surface.h"
#include "tests/support/shown_errors.h"

namespace {

using delvo_test::shown_errors_text;

// What one live refresh left behind.
struct wip_step {
  output_record* record;
  HWND window;
  int saved, points;
  double y_min, y_max;
  std::vector<float> values;  // the live series as saved so far
};
std::vector<wip_step>* wip_steps = nullptr;

void refresh_and_note() {
  refresh_live_outputs(0);
  output_record* r = live_output_at(0);
  if (!wip_steps || !r) return;
  const graph_output* g = graph_of(r);
  const int n = read_live_run_series(0, nullptr, 0, 0);
  wip_step step{r, r->window, n, g->polylines[0].points, g->panels[0].y_min, g->panels[0].y_max, {}};
  if (n > 0) {
    step.values.resize(size_t(n));
    const int32_t slot = g->live_slots[0] - 1;
    step.values.resize(size_t(std::max(0, read_live_run_series(slot, step.values.data(), n, 0))));
  }
  wip_steps->push_back(step);
}

LRESULT wip_host_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// The text section of a model whose graph set holds `definitions`.
std::string wip_section(const std::string& definitions) {
  return "///---\\\\\\\r\n" + definitions + settings_section("").substr(std::string("///---\\\\\\\r\n").size());
}

class WipGraphTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    ASSERT_EQ(register_window_classes(), 1);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = wip_host_proc;
    wc.lpszClassName = u"WipGraphHost";
    RegisterClassExW(&wc);
    host_ = CreateWindowExW(0, u"WipGraphHost", u"host", WS_POPUP | WS_VISIBLE, 0, 0, 480, 320, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    saved_live_ = live_output_links;
    saved_sim_ = sim_output_links;
    saved_build_ = custom_build_links;
    install_live_graph_updates();
    install_custom_graph_builders();
  }
  void TearDown() override {
    sim_window_work = nullptr;
    wip_steps = nullptr;
    if (host_) DestroyWindow(host_);
    output_target_window = 0;
    while (live_output_count() > 0) live_output_remove(live_output_at(0));
    live_output_links = saved_live_;
    sim_output_links = saved_sim_;
    custom_build_links = saved_build_;
    unregister_window_classes();
    CommandTest::TearDown();
  }
  int children() const {
    int n = 0;
    for (HWND c = GetWindow(host_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) ++n;
    return n;
  }
  HWND host_{};
  live_output_services saved_live_{};
  sim_output_services saved_sim_{};
  custom_build_services saved_build_{};
};

TEST_F(WipGraphTest, FollowsEverySavedStepInTheSameOutput) {
  const std::string section = wip_section(":GRAPH growing\r\n:TITLE Stock while it runs\r\n:WIP\r\n:VAR stock\r\n");
  ASSERT_EQ(load(write_model("wip.qmf", section, GROWTH_MODEL)), 1) << shown_errors_text();
  output_target_window = handle_id(host_);
  std::vector<wip_step> steps;
  wip_steps = &steps;
  sim_window_work = refresh_and_note;
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("wip") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  sim_window_work = nullptr;
  wip_steps = nullptr;
  ASSERT_FALSE(steps.empty()) << "no work-in-progress graph was built";
  ASSERT_EQ(live_output_count(), 1);
  EXPECT_EQ(children(), 1) << "one window, made once";
  output_record* record = steps.front().record;
  HWND window = steps.front().window;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetParent(window), host_);
  int last_points = 0, grew = 0, widened = 0;
  double last_top = steps.front().y_max;
  for (const wip_step& s : steps) {
    EXPECT_EQ(s.record, record) << "prepared again at " << s.saved;
    EXPECT_EQ(s.window, window) << s.saved;
    // Every saved point is in the polyline: one plot point per month.
    EXPECT_EQ(s.points, s.saved);
    EXPECT_GE(s.points, last_points);
    grew += s.points > last_points;
    last_points = s.points;
    if (s.values.empty()) continue;
    // A value beyond the top widens the range to 1.25 times the span the
    // values need, rounded; values within it leave the range alone.
    double lo = s.values[0], hi = s.values[0];
    for (float v : s.values) lo = std::min(lo, double(v)), hi = std::max(hi, double(v));
    if (hi > last_top) {
      double lower = 0, upper = 0;
      nice_axis_range(s.y_min, lo + 1.25 * (hi - lo), &lower, &upper);
      EXPECT_EQ(s.y_max, upper) << "at " << s.saved << " saved, greatest " << hi;
      ++widened;
    } else {
      EXPECT_EQ(s.y_max, last_top) << s.saved;
    }
    EXPECT_GE(s.y_max, hi);
    last_top = s.y_max;
  }
  EXPECT_GE(grew, 10) << "the graph grew with the run";
  EXPECT_GE(widened, 2) << "the growing stock left the range";
  // The end of the run brought the graph up to its last saved value: months
  // 0 to 10, eleven points, the last, 10 x 1.5^10 = 576.7, at the right edge
  // below the top.
  const graph_output* g = graph_of(record);
  ASSERT_EQ(g->polylines[0].points, 11);
  EXPECT_EQ(g->polylines[0].x[10], 10000);
  EXPECT_NEAR(g->polylines[0].y[10], 10000 * (g->panels[0].y_max - 576.65) / (g->panels[0].y_max - g->panels[0].y_min),
              2);
  EXPECT_FALSE(shown_number(716) || shown_number(718)) << shown_errors_text();
}

// A line whose run file cannot be opened gives no series; the others
// still follow the run, and the user is told.
TEST_F(WipGraphTest, ALineWithoutItsRunIsToldAndTheRestFollows) {
  const std::string section = wip_section(":GRAPH mixed\r\n:WIP\r\n:VAR stock\r\n:VAR inflow\r\n:RUN " +
                                          dir.file("absent") + "\r\n");
  ASSERT_EQ(load(write_model("mixed.qmf", section, GROWTH_MODEL)), 1) << shown_errors_text();
  output_target_window = handle_id(host_);
  clear_shown_messages();
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("mixed") + "&MENU>RUN").c_str()), 1);
  EXPECT_TRUE(shown_number(713)) << shown_errors_text();
  ASSERT_EQ(live_output_count(), 1);
  const graph_output* g = graph_of(live_output_at(0));
  ASSERT_EQ(g->series_count, 1);
  EXPECT_EQ(g->polylines[0].points, 11);
  EXPECT_EQ(children(), 1);
}

// A stock that grows and a line that falls below zero: each moves one end
// of a bar range.
const char* const RISE_AND_FALL_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = rate * stock ~ Widget/Month ~|\n"
    "rate = 0.1 ~ 1/Month ~|\n"
    "slope = 0.5 ~ Widget/Month ~|\n"
    "fall = 5 - slope * Time ~ Widget ~|\n"
    "FINAL TIME = 10 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = 1 ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

// What one live refresh of the bars left behind, decoded into values.
struct bar_step {
  output_record* record;
  double min, max;
  std::vector<float> bars;       // per group, runs inner; NA for a missing bar
  std::vector<float> simulated;  // the simulation's value of each live bar, NA elsewhere
};
std::vector<bar_step>* bar_steps = nullptr;

void refresh_and_note_bars() {
  refresh_live_outputs(0);
  output_record* r = live_output_at(0);
  if (!bar_steps || !r || r->kind != OUTPUT_KIND_BAR_GRAPH) return;
  const bar_graph_output* b = bar_graph_of(r);
  bar_step step{r, b->value_min, b->value_max, {}, {}};
  for (size_t i = 0; i < b->data->scaled.size(); ++i) {
    const int16_t v = b->data->scaled[i];
    step.bars.push_back(v == BAR_MISSING ? na_value() : float(b->value_min + v * (b->value_max - b->value_min) / 10000));
    const int32_t slot = i < b->data->live_slots.size() ? b->data->live_slots[i] - 1 : -1;
    step.simulated.push_back(slot >= 0 ? sim_values[slot] : na_value());
  }
  bar_steps->push_back(step);
}

TEST_F(WipGraphTest, BarsOfTheSimulatedRunFollowItBesideStoredBars) {
  // An earlier run, slow: its stock ends at 10 x 1.1^10 = 25.94 and its
  // line at 0.
  ASSERT_EQ(load(write_model("bars.qmf", wip_section(""), RISE_AND_FALL_MODEL)), 1) << shown_errors_text();
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("slow") + "&MENU>RUN").c_str()), 1) << shown_errors_text();
  const std::string section = wip_section(":BAR-GRAPH both\r\n:WIP\r\n:BAR-TIME 10\r\n:VAR stock|stock, fall|fall\r\n:RUN " +
                                          dir.file("slow.qdf") + "\r\n:RUN *1\r\n");
  ASSERT_EQ(load(write_model("bars.qmf", section, RISE_AND_FALL_MODEL)), 1) << shown_errors_text();
  output_target_window = handle_id(host_);
  // The simulated run grows faster and falls steeply: the stock ends at
  // 10 x 1.5^10 = 576.65, above the range, and the line at -195, below it.
  std::vector<bar_step> steps;
  bar_steps = &steps;
  sim_window_work = refresh_and_note_bars;
  ASSERT_EQ(run_command_text(("SIMULATE>SETVAL|rate=0.5&SIMULATE>SETVAL|slope=20&SIMULATE>RUNNAME|" + dir.file("fast") +
                              "&MENU>RUN")
                                 .c_str()),
            1)
      << shown_errors_text();
  sim_window_work = nullptr;
  bar_steps = nullptr;
  ASSERT_GE(steps.size(), 10u) << "the bars did not follow the run";
  output_record* record = steps.front().record;
  const bar_graph_output* b = bar_graph_of(record);
  // Groups stock and fall, runs slow and the simulated one inside each.
  ASSERT_EQ(b->data->scaled.size(), 4u);
  EXPECT_EQ(b->data->run_names, (std::vector<std::string>{"slow", "fast"}));
  EXPECT_EQ(b->data->live_slots[0], 0);
  EXPECT_GT(b->data->live_slots[1], 0);
  EXPECT_EQ(b->data->live_slots[2], 0);
  EXPECT_GT(b->data->live_slots[3], 0);
  EXPECT_EQ(children(), 1);
  bool lowered = false, raised = false;
  for (size_t k = 0; k < steps.size(); ++k) {
    const bar_step& s = steps[k];
    EXPECT_EQ(s.record, record) << "built again";
    const double unit = (s.max - s.min) / 10000 * 1.5;
    // The slow run's bars stay at their values however the range moved.
    EXPECT_NEAR(s.bars[0], 25.937, unit + 0.01) << k;
    EXPECT_NEAR(s.bars[2], 0, unit + 0.01) << k;
    // The simulated run's bars stand at its current values.
    for (size_t i : {size_t(1), size_t(3)}) {
      if (is_na(s.simulated[i])) continue;
      EXPECT_NEAR(s.bars[i], s.simulated[i], unit + 0.01) << k << " bar " << i;
    }
    if (k > 0) {
      lowered = lowered || s.min < steps[k - 1].min;
      raised = raised || s.max > steps[k - 1].max;
    }
  }
  EXPECT_TRUE(lowered && raised) << "both ends of the range moved";
  // At the end the bars hold the last values, the range rounded around them.
  EXPECT_LE(b->value_min, -195);
  EXPECT_GE(b->value_max, 576.65);
  const double unit = (b->value_max - b->value_min) / 10000 * 1.5;
  EXPECT_NEAR(b->value_min + b->data->scaled[1] * (b->value_max - b->value_min) / 10000, 576.65, unit);
  EXPECT_NEAR(b->value_min + b->data->scaled[3] * (b->value_max - b->value_min) / 10000, -195, unit);
  EXPECT_NEAR(b->value_min + b->data->scaled[0] * (b->value_max - b->value_min) / 10000, 25.937, unit);
}

// The pixels of a window's top-level surface, and where its client area
// lies in them.
struct window_pixels {
  std::vector<uint32_t> argb;
  int width = 0, height = 0;
  POINT origin{};
};
window_pixels pixels_of(HWND window) {
  window_pixels p;
  cairo_surface_t* surface = plat_window_surface(window, &p.origin);
  if (!surface) return p;
  cairo_surface_flush(surface);
  p.width = cairo_image_surface_get_width(surface);
  p.height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < p.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    p.argb.insert(p.argb.end(), row, row + p.width);
  }
  return p;
}

struct partial_check {
  output_record* record;
  int updates = 0, drawn = 0, strays = 0, repaints = 0;
};
partial_check* partial = nullptr;

// At each saved step: the window painted whole, then one live update, which
// may change pixels only inside the plot and asks no repaint.
void partial_update_step() {
  if (!partial) return;
  HWND window = partial->record->window;
  UpdateWindow(window);
  const window_pixels before = pixels_of(window);
  update_live_graph(partial->record, 0);
  const window_pixels after = pixels_of(window);
  ++partial->updates;
  if (GetUpdateRect(window, nullptr, FALSE)) ++partial->repaints;
  const output_axis_range* plot = output_axis_range_of(partial->record);
  if (!plot || before.argb.size() != after.argb.size()) return;
  for (int y = 0; y < after.height; ++y)
    for (int x = 0; x < after.width; ++x) {
      const size_t at = size_t(y) * size_t(after.width) + size_t(x);
      if (before.argb[at] == after.argb[at]) continue;
      const int cx = x - after.origin.x, cy = y - after.origin.y;
      const bool inside = cx >= plot->x_start && cx <= plot->x_end && cy >= plot->y_start && cy <= plot->y_end;
      ++(inside ? partial->drawn : partial->strays);
    }
}

TEST_F(WipGraphTest, AnUpdateWithinTheRangesDrawsTheNewSeriesPartAlone) {
  ASSERT_EQ(load(write_model("partial.qmf", settings_section(""), GROWTH_MODEL)), 1);
  output_target_window = handle_id(host_);
  graph_ptr r(new_graph_output());
  graph_output* g = graph_of(r.get());
  graph_font_template(g->fonts);
  g->graph_title = "Stock";
  g->x_label = "Time";
  g->x_min = 0;
  g->x_max = 10;
  g->live_capacity = 40;
  g->live_rescale = 15;
  g->panels.emplace_back();
  g->panels.back().series_count = 1;
  g->panels.back().y_min = 0;
  g->panels.back().y_max = 600;
  ASSERT_GE(prepare_graph_series(r.get(), current_model, {"stock"}, {GRAPH_RUN_LIVE}, nullptr, false), 0);
  // Opened at a size of its own: the window's size rules its drawings.
  set_graph_size(r.get(), 0, 15, 10);
  ASSERT_TRUE(r->prepare(r.get()));
  set_output_drawable(r.get());
  ASSERT_NE(r->window, nullptr);
  partial_check check{r.get()};
  partial = &check;
  sim_window_work = partial_update_step;
  ASSERT_EQ(run_command_text(("SIMULATE>RUNNAME|" + dir.file("partial") + "&MENU>RUN").c_str()), 1)
      << shown_errors_text();
  sim_window_work = nullptr;
  partial = nullptr;
  // Months 0 to 10 stay inside 0 to 600: every update appended, drawing
  // the new segments over the plot and nothing else.
  EXPECT_GE(check.updates, 10);
  EXPECT_GT(check.drawn, 0);
  EXPECT_EQ(check.strays, 0) << "pixels outside the plot changed";
  EXPECT_EQ(check.repaints, 0) << "an update within the ranges asked for a repaint";
  EXPECT_EQ(g->panels[0].y_max, 600);
  DestroyWindow(r->window);
  r.release();  // the window's end freed the output
}

}  // namespace
