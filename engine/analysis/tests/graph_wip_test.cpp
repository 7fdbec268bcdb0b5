// A work-in-progress graph definition in a real host window: built as the
// run starts, it follows every saved step in the same output and window,
// widens its range as the values ask and ends holding every saved point.
#include <gtest/gtest.h>

#include <vector>

#include "engine/analysis/axis_scale.h"
#include "engine/analysis/graph_definition.h"
#include "engine/analysis/tests/graph_test_support.h"
#include "engine/simulation/custom_outputs.h"
#include "engine/simulation/run_store.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/simulation/tool_windows.h"
#include "engine/windows/live_outputs.h"
#include "engine/windows/window_classes.h"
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
  const std::string section =
      "///---\\\\\\\r\n:GRAPH growing\r\n:TITLE Stock while it runs\r\n:WIP\r\n:VAR stock\r\n" +
      settings_section("").substr(std::string("///---\\\\\\\r\n").size());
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

}  // namespace
