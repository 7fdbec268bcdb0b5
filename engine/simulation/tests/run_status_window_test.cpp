// A run's status updates show the work-in-progress window and dispatch the
// window messages that wait, so a message posted before MENU>RUN is handled
// inside the run, and the window's stop button ends the run after saving.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/equations/sim_state.h"
#include "engine/simulation/loaded_runs.h"
#include "engine/simulation/sim_hooks.h"
#include "engine/simulation/tests/command_test_support.h"
#include "engine/windows/status_queue.h"
#include "engine/windows/ui_services.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/time/clock.h"
#include "platform/win32/controls.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"

namespace {

// Moves 25 ms at every reading, so that every status update and every pump
// of a run passes its throttle.
struct ticking_clock : plat_clock {
  uint64_t now = 0;
  uint64_t now_ms() override { return now += 25; }
  void sleep_ms(uint64_t ms) override { now += ms; }
};

constexpr const char* LONG_RUN_MODEL =
    "{UTF-8}\n"
    "stock = INTEG(inflow, 10) ~ Widget ~|\n"
    "inflow = 1 ~ Widget/Month ~|\n"
    "FINAL TIME = 100 ~ Month ~|\n"
    "INITIAL TIME = 0 ~ Month ~|\n"
    "SAVEPER = TIME STEP ~ Month ~|\n"
    "TIME STEP = 1 ~ Month ~|\n";

class RunStatusWindowTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // An engine started by an earlier test may have registered them already.
    registered = register_window_classes() == 1;
    plat_set_clock(&clock);
    reset_status_display();
  }
  void TearDown() override {
    window_test::hook() = nullptr;
    for (auto& [h, name] : window_test::names())
      if (IsWindow(h)) DestroyWindow(h);
    window_test::names().clear();
    reset_status_display();
    wip_stop_action = nullptr;
    plat_set_clock(nullptr);
    if (registered) unregister_window_classes();
    CommandTest::TearDown();
  }

  ticking_clock clock;
  bool registered = false;
};

TEST_F(RunStatusWindowTest, APostedMessageRunsInsideTheRunAndTheStopButtonEndsIt) {
  ASSERT_EQ(load(write_model("long.qmf", settings_section(""), LONG_RUN_MODEL)), 1);
  HWND watcher = window_test::make("watcher", WS_POPUP, RECT{0, 0, 10, 10});
  bool handled_inside_run = false, handled = false;
  window_test::hook() = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (h != watcher || m != WM_APP) return std::nullopt;
    handled = true;
    handled_inside_run = sim_model != 0;
    return 0;
  };
  PostMessageW(watcher, WM_APP, 0, 0);
  // At Time 5 the user clicks the stop button of the progress window; the
  // run's own pumping delivers the click.
  static bool stop_shown = false, clicked = false;
  stop_shown = clicked = false;
  sim_window_work = [] {
    if (sim_values && sim_values[0] >= 5 && status_display_now().window && !clicked) {
      stop_shown = status_display_now().stop_shown;
      RECT r{};
      GetWindowRect(GetDlgItem(status_display_now().window, WIP_STOP_BUTTON_ID), &r);
      const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      plat_inject_mouse_move(centre);
      plat_inject_click(centre);
      clicked = true;
    }
    progress_status(-100, nullptr);
  };
  run_command_text(("SIMULATE>RUNNAME|" + dir.file("stopped") + "&MENU>RUN").c_str());
  sim_window_work = nullptr;
  EXPECT_TRUE(handled && handled_inside_run) << "the posted message was handled inside the run";
  EXPECT_TRUE(stop_shown);

  int run = open_run_file(dir.file("stopped").c_str());
  ASSERT_GE(run, 0);
  variable_slot v = resolve_reference_slot(current_model, "stock");
  std::vector<float> values(128);
  int saved = read_run_slot_series(run, v.slot, values.data(), int32_t(values.size()));
  EXPECT_GE(saved, 6);
  EXPECT_LT(saved, 101) << "the run ended early, keeping what it saved";
  close_loaded_run(run);
  EXPECT_EQ(stop_request, 0);
}

}  // namespace
