// Mini behaviour graphs of sketch variables: the ranges they keep (flat
// series, zero, margins, declared bounds), the flash when a range changes,
// graphs in the tooltip and in the variables' boxes, the timer redraw in
// place, the marking of the view's variables; and the tooltip pictures.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/foundation/current_model.h"
#include "engine/foundation/engine_state.h"
#include "engine/foundation/memory.h"
#include "engine/foundation/na_value.h"
#include "engine/foundation/settings.h"
#include "engine/equations/compile_model.h"
#include "engine/equations/run_arena.h"
#include "engine/simulation/tool_windows.h"
#include "engine/simulation/workbench.h"
#include "engine/windows/sketch_behaviour.h"
#include "engine/windows/sketch_settings.h"
#include "engine/windows/sketch_tooltip.h"
#include "engine/windows/sketch_window.h"
#include "engine/windows/window_classes.h"
#include "platform/tests/window_test_log.h"
#include "platform/window/pump.h"
#include "platform/window/surface.h"
#include "tests/support/golden_image.h"
#include "tests/support/model_builder/model_builder.h"
#include "tests/support/platform_scope.h"
#include "tests/support/user_input.h"

namespace {

// Stand-in runs: per run, a series of (time, value) shared by every slot.
struct behaviour_runs {
  // The two lists run in parallel: entry r of each belongs to run r and has the same length. The
  // series function hands out pointers into them, so replacing the runs leaves earlier pointers
  // dangling.
  std::vector<std::vector<float>> times, values;
  // Starts at -1, which is no run's index. A test that wants a live run sets this after filling in
  // the runs, since filling them resets it.
  int live = -1;
};
behaviour_runs stand_in_runs;

int stand_in_run_count() { return static_cast<int>(stand_in_runs.values.size()); }
// The slot is ignored, so every variable graphs the same data. The result is the number of points;
// for a run out of range it is 0 and the two pointers are left untouched.
int stand_in_series(int32_t, int run, const float** t, const float** y) {
  if (run < 0 || run >= stand_in_run_count()) return 0;
  *t = stand_in_runs.times[size_t(run)].data();
  *y = stand_in_runs.values[size_t(run)].data();
  return static_cast<int>(stand_in_runs.values[size_t(run)].size());
}
int stand_in_live_run() { return stand_in_runs.live; }

// One run per list of values, at times 0, 1, 2, ...
void set_stand_in_runs(const std::vector<std::vector<float>>& runs) {
  // Starting from a fresh value drops the old runs and also puts the live run back to -1.
  stand_in_runs = behaviour_runs{};
  for (const std::vector<float>& v : runs) {
    std::vector<float> t(v.size());
    for (size_t i = 0; i < v.size(); ++i) t[i] = static_cast<float>(i);
    stand_in_runs.times.push_back(t);
    stand_in_runs.values.push_back(v);
  }
}

// Gives the same non-zero flag for every slot, so once installed it puts all variables, constants
// included, in the Flexitune set.
int stand_in_set_flag(int32_t) { return 2; }

// One variable of each kind the tests need: stock is a level, flow and share are auxiliaries, rate
// and price are constants. The runs of spaces in the comments are deliberate input, as tooltips
// are expected to show them as single spaces; share declares the bounds 0 to 1, and price has one
// value per region.
const char* const BEHAVIOUR_MODEL =
    "stock = INTEG(flow, 1) ~ Widget ~ What is   kept |\nflow = rate * stock ~ Widget/Month ~|\n"
    "rate = 0.1 ~ 1/Month ~ The growth   rate |\nshare = stock / 10 ~ Dmnl [0,1] ~|\n"
    "Region : north, south ~~|\nprice[Region] = 3, 4 ~ Dollar ~ Unit   price |\n"
    "INITIAL TIME = 0 ~ Month ~|\nFINAL TIME = 10 ~ Month ~|\nTIME STEP = 1 ~ Month ~|\nSAVEPER = 1 ~ Month ~|\n";

class sketch_behaviour_fixture : public window_test::fixture {
 protected:
  void SetUp() override {
    window_test::fixture::SetUp();
    set_default_settings();
    ASSERT_EQ(register_window_classes(), 1);
    // The size must be set before measure_screen() so that the measurements are of this screen;
    // TearDown sets 1280 by 1024 again.
    plat_set_screen_size(1000, 800);
    measure_screen();
    install_sketch_links();
    behaviour_series_links = behaviour_series_source{stand_in_run_count, stand_in_series, stand_in_live_run};
    mini_graph_settings = mini_graph_options{};
    // Taken after the links are installed, so TearDown restores the function that was in place
    // before a test put in its own or null.
    kept_set_flag = sketch_behaviour_links.flexitune_slot_flag;
    host = window_test::make("host", WS_POPUP | WS_VISIBLE, {10, 20, 410, 320});
    SetActiveWindow(host);
    SetFocus(host);
    pump_until_idle();
  }
  void TearDown() override {
    // Windows go first: a window class cannot be unregistered while a window of it still exists,
    // and the sketch inside the host uses the model that is freed near the end.
    if (IsWindow(host)) DestroyWindow(host);
    tooltip_destroy();  // hovering made the tooltip window; its class must go
    flexitune_state = 0;
    sketch_behaviour_links.flexitune_slot_flag = kept_set_flag;
    use_cached_behaviour_series();
    mini_graph_settings = mini_graph_options{};
    reset_behaviour_graph_ranges();
    workbench = workbench_selection{};
    output_target_window = 0;
    current_model = 0;
    remove_sketch_links();
    window_test::fixture::TearDown();
    unregister_window_classes();
    plat_set_screen_size(1280, 1024);
    // The handle is still 0 when a test never built a model, and then there is nothing to free.
    if (model) model_free(model);
    scratch_release_forced();
  }
  // Joins the fixed equations and the given view text into one model, compiles it and opens its
  // sketch inside the host. Build errors are reported as test failures but do not stop the call,
  // so callers assert on the returned record before using it.
  output_record* open(const std::string& views) {
    std::vector<model_builder::build_error> errors;
    model = model_builder::build_model_from_text(
        std::string(BEHAVIOUR_MODEL) + "\\\\\\---/// Sketch information - do not modify anything except names\n" +
            views + "///---\\\\\\\n",
        "behaviour.mdl", &errors);
    EXPECT_NE(model, 0u);
    for (const model_builder::build_error& e : errors) ADD_FAILURE() << e.line << ": " << e.message;
    current_model = model;
    compile_model(model, 1, 0);  // value slots and subscript descriptors
    // The host is the target only while the sketch window is being created; it is set back to 0
    // straight afterwards.
    output_target_window = handle_id(host);
    open_sketch_window(model, 0, -1, 100, -1);
    output_target_window = 0;
    pump_until_idle();
    return current_sketch_record;
  }
  int32_t variable(const char* name) { return symtab_lookup(model, name); }
  // Slots are assigned by compile_model(), so this is meaningful only after open().
  int32_t slot_of(const char* name) { return static_cast<int32_t>(var_record(model, variable(name))[VR_SLOT]); }
  // Takes a point in sketch coordinates through the current zoom and scroll to the drawing
  // surface, then to the screen, which is where injected mouse positions are given.
  POINT on_screen(output_record* record, int x, int y) {
    sketch_fields* sk = sketch_of(record);
    POINT p{sketch_to_device(x, sk->zoom, sk->scroll_x), sketch_to_device(y, sk->zoom, sk->scroll_y)};
    ClientToScreen(sk->surface, &p);
    return p;
  }
  // The injected move is only queued; pumping lets the sketch react to it before the test looks at
  // the result.
  void hover(output_record* record, int x, int y) {
    plat_inject_mouse_move(on_screen(record, x, y));
    pump_until_idle();
  }
  // Time stands still until a test calls advance(), so a timer can be checked just before and
  // exactly at its deadline.
  delvo_test::scoped_manual_clock clock;
  HWND host{};
  model_db model = 0;
  int (*kept_set_flag)(int32_t) = nullptr;
};

// Objects are numbered 1 to 5 as stock, rate, flow, share, price, which is not the order of the
// equations; the marking test selects by these numbers. The two figures after a name are its
// centre and the next two its half sizes, so stock covers 20 to 140 by 30 to 90. The constants are
// given sizes of 0.
const char* const BEHAVIOUR_VIEW =
    "*One\n"
    "$-1--1--1,0,||||0-0-0|0-0-255|-1--1--1||96,96,100,0\n"
    "10,1,stock,80,60,60,30,3,1,0,0,0,0,0,0\n"
    "10,2,rate,240,60,0,0,0,1,0,0,0,0,0,0\n"
    "10,3,flow,80,180,60,30,0,1,0,0,0,0,0,0\n"
    "10,4,share,240,180,60,30,0,1,0,0,0,0,0,0\n10,5,price,240,260,0,0,0,1,0,0,0,0,0,0\n";

// A bitmap context for drawing graphs off the screen.
struct graph_canvas {
  // The members are initialised in the order they are declared, and each needs the ones above it:
  // the graphics context is opened on a memory context that already holds the bitmap. Reordering
  // them would break this.
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context and not from dc: a new memory context holds a monochrome
  // bitmap, so one compatible with it would have no colours for the pixel checks to read.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 120);
  HGDIOBJ old = SelectObject(dc, bitmap);
  gfx_context* context = gfx_open_window(HWND{}, dc, nullptr);
  graph_canvas() {
    RECT all{0, 0, 200, 120};
    // A new bitmap's contents are undefined; white gives the pixel checks a known background.
    FillRect(dc, &all, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(nullptr, screen);
  }
  ~graph_canvas() {
    // Undone in reverse: the context lets go of dc first, then the old bitmap is selected back,
    // because a bitmap cannot be deleted while it is selected.
    gfx_close(context);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

}  // namespace

TEST_F(sketch_behaviour_fixture, graph_ranges_follow_flat_series_zero_margins_and_declared_bounds) {
  ASSERT_NE(open(BEHAVIOUR_VIEW), nullptr);
  struct range_case {
    const char* what;
    std::vector<float> values;
    bool include_zero;
    float margin;
    bool declared;  // drawn for "share", declared [0,1]
    float low, high;
  };
  // The margin stretches the span. With zero included, 1 to 3 becomes 0 to 3, and a margin of 2
  // makes it 0 to 6 with the zero end fixed; without zero the span of 2 grows to 4 about its
  // middle, giving 0 to 4. Declared bounds stand as they are while the data fits, but 1.5 exceeds
  // the maximum of 1, so the range becomes 0 to 1.5 and then 0 to 3.
  const range_case cases[] = {
      {"flat positive", {5, 5, 5}, false, 1, false, 4.5f, 5.5f},
      {"flat negative", {-2, -2, -2}, false, 1, false, -2.1f, -1.9f},
      {"flat zero", {0, 0, 0}, false, 1, false, -0.1f, 0.1f},
      {"zero included, margin doubles", {1, 2, 3}, true, 2, false, 0, 6},
      {"without zero the margin widens both ends", {1, 2, 3}, false, 2, false, 0, 4},
      {"a margin of 1 is none", {1, 2, 3}, false, 1, false, 1, 3},
      {"declared bounds the data keeps within", {0.2f, 0.5f, 0.7f}, true, 2, true, 0, 1},
      {"data above the declared maximum widens", {0.2f, 0.5f, 1.5f}, true, 2, true, 0, 3},
      {"missing values are passed over", {1, na_value(), 3}, false, 1, false, 1, 3},
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ranges are kept per slot between draws, and most cases share the slot of stock; without the
    // reset a case would start from the range of the one before.
    reset_behaviour_graph_ranges();
    mini_graph_settings = mini_graph_options{};
    mini_graph_settings.include_zero = c.include_zero;
    mini_graph_settings.margin = c.margin;
    set_stand_in_runs({c.values});
    const char* name = c.declared ? "share" : "stock";
    graph_canvas canvas;
    draw_mini_behaviour_graph(nullptr, model, canvas.context, variable(name), slot_of(name), 10, 10, 190, 110, 0, -1);
    float low = 0, high = 0;
    // The range exists only once the graph has been drawn, and it is looked up by slot.
    ASSERT_TRUE(behaviour_graph_range(slot_of(name), &low, &high));
    EXPECT_NEAR(low, c.low, 1e-5);
    EXPECT_NEAR(high, c.high, 1e-5);
  }
  // Fewer than two points in every run, no runs, or values whose range
  // overflows: nothing is drawn or kept.
  reset_behaviour_graph_ranges();
  mini_graph_settings = mini_graph_options{};
  // In the last list both values are valid floats, but the default options include zero and double
  // the span: 3e38 would become 6e38, beyond the largest float of about 3.4e38.
  for (const std::vector<std::vector<float>>& runs :
       std::vector<std::vector<std::vector<float>>>{{}, {{4}}, {{na_value(), na_value()}}, {{1e38f, 3e38f}}}) {
    set_stand_in_runs(runs);
    graph_canvas canvas;
    draw_mini_behaviour_graph(nullptr, model, canvas.context, -1, slot_of("stock"), 10, 10, 190, 110, 0, -1);
    float low = 0, high = 0;
    EXPECT_FALSE(behaviour_graph_range(slot_of("stock"), &low, &high));
  }
}

TEST_F(sketch_behaviour_fixture, a_range_change_flashes_in_mode_0_and_other_modes_keep_or_recompute_it) {
  ASSERT_NE(open(BEHAVIOUR_VIEW), nullptr);
  struct mode_case {
    uint8_t mode;
    bool flashes;
    float high_after;  // the kept maximum after the data grew from 3 to 9
  };
  // Under the default options the first data, up to 3, gives a maximum of 6 and the second, up to
  // 9, gives 18. Mode 0 takes the new range and flashes, mode 1 stays at 6, and mode 255 takes 18
  // without a flash.
  const mode_case cases[] = {{0, true, 18}, {1, false, 6}, {255, false, 18}};
  for (const mode_case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    reset_behaviour_graph_ranges();
    mini_graph_settings = mini_graph_options{};
    mini_graph_settings.range_mode = c.mode;
    graph_canvas canvas;
    set_stand_in_runs({{1, 2, 3}});
    draw_mini_behaviour_graph(nullptr, model, canvas.context, -1, slot_of("stock"), 10, 10, 190, 110, 0, -1);
    EXPECT_EQ(mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING, 0) << "the first range is no change";
    set_stand_in_runs({{1, 5, 9}});
    draw_mini_behaviour_graph(nullptr, model, canvas.context, -1, slot_of("stock"), 10, 10, 190, 110, 0, -1);
    EXPECT_EQ((mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING) != 0, c.flashes);
    // The flash inverts the graph's rectangle (white turns 0x404000 away).
    COLORREF inside = GetPixel(canvas.dc, 150, 20);
    // A COLORREF holds blue, green, red from the high byte down, so 0x404000 touches blue and
    // green only: FF becomes BF in both and red stays FF.
    EXPECT_EQ(inside, c.flashes ? RGB(0xFF, 0xBF, 0xBF) : RGB(255, 255, 255));
    float low = 0, high = 0;
    ASSERT_TRUE(behaviour_graph_range(slot_of("stock"), &low, &high));
    EXPECT_FLOAT_EQ(high, c.high_after);
  }
  // Without the flash option a change is taken silently.
  reset_behaviour_graph_ranges();
  mini_graph_settings = mini_graph_options{};
  // The default options have flashing on, as the mode 0 case shows, so it has to be cleared here.
  mini_graph_settings.flash = 0;
  graph_canvas canvas;
  set_stand_in_runs({{1, 2, 3}});
  draw_mini_behaviour_graph(nullptr, model, canvas.context, -1, slot_of("stock"), 10, 10, 190, 110, 0, -1);
  set_stand_in_runs({{1, 5, 9}});
  draw_mini_behaviour_graph(nullptr, model, canvas.context, -1, slot_of("stock"), 10, 10, 190, 110, 0, -1);
  EXPECT_EQ(GetPixel(canvas.dc, 150, 20), RGB(255, 255, 255));
}

TEST_F(sketch_behaviour_fixture, the_tooltip_shows_a_graph_for_levels_and_auxiliaries_while_behaviour_shows) {
  output_record* record = open(BEHAVIOUR_VIEW);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  set_stand_in_runs({{1, 2, 3}});
  struct reply_case {
    const char* name;
    int x, y;
    bool behaviour, flexitune, in_set;
    int owner_drawn;
    const char* text;
  };
  // A level or auxiliary gets a graph when either behaviour display or Flexitune is on; a constant
  // gets one only when its slot is in the Flexitune set, and otherwise shows its comment and
  // units. With behaviour on, the subscripted price also shows the value of the selected element,
  // here 4 for south.
  const reply_case cases[] = {
      {"stock", 80, 60, false, false, false, 0, "What is kept (Widget)"},
      {"stock", 80, 60, true, false, false, 1, nullptr},
      {"flow", 80, 180, false, true, false, 1, nullptr},
      {"rate", 240, 60, true, false, false, 0, "The growth rate (1/Month)"},
      {"rate", 240, 60, false, true, true, 1, nullptr},
      {"price", 240, 260, true, false, false, 0, "[south] = 4 Unit price (Dollar)"},
      {"price", 240, 260, false, false, false, 0, "Unit price (Dollar)"},
  };
  // The subscripted constant shows the element chosen in the model.
  var_flags_of(model, variable("north")) &= static_cast<uint16_t>(~VF_SELECTED);
  var_flags_of(model, variable("south")) |= VF_SELECTED;
  for (const reply_case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.behaviour ? " display" : "") + (c.flexitune ? " flexitune" : "") +
                 (c.in_set ? " in the set" : ""));
    // All three switches are set for every case, on or off, so nothing carries over from the
    // previous one.
    set_sketch_behaviour(handle_id(record->window), c.behaviour);  // as the SKETCH command sets it
    flexitune_state = c.flexitune ? 2 : 0;
    sketch_behaviour_links.flexitune_slot_flag = c.in_set ? stand_in_set_flag : nullptr;
    // The query below carries no position, so the mouse must already have moved over the variable
    // and the move been handled.
    plat_inject_mouse_move(delvo_test::screen_point(
        sk->surface, POINT{sketch_to_device(c.x, sk->zoom, sk->scroll_x), sketch_to_device(c.y, sk->zoom, sk->scroll_y)}));
    pump_until_idle();
    tooltip_reply reply{};
    ASSERT_EQ(SendMessageW(sk->surface, MSG_TOOLTIP_QUERY, 0, reinterpret_cast<LPARAM>(&reply)), 1);
    EXPECT_EQ(reply.owner_drawn, c.owner_drawn);
    // A reply is either a drawing or a text. For a drawing, the record must name the model,
    // variable and slot under the mouse.
    if (c.owner_drawn) {
      auto* block = static_cast<const behaviour_graph_block*>(reply.drawing_record);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(block->model, model);
      EXPECT_EQ(block->variable, variable(c.name));
      EXPECT_EQ(block->slot, slot_of(c.name));
    } else {
      ASSERT_NE(reply.text, nullptr);
      EXPECT_STREQ(reply.text, c.text);
    }
  }
}

TEST_F(sketch_behaviour_fixture, variables_show_graphs_in_their_boxes_and_the_timer_redraws_them_in_place) {
  output_record* record = open(BEHAVIOUR_VIEW);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  flexitune_state = 2;  // no Flexitune set: levels and auxiliaries show graphs
  sketch_behaviour_links.flexitune_slot_flag = nullptr;
  set_stand_in_runs({{1, 2, 3, 4}, {4, 3, 2, 1}});
  // Set after the runs are filled in, because filling them resets the live run.
  stand_in_runs.live = 0;
  InvalidateRect(sk->surface, nullptr, TRUE);
  // Paints at once instead of waiting for the message loop, so the pixels can be read straight
  // away.
  UpdateWindow(sk->surface);
  // The stock's box (80 +- 60, 60 +- 30) holds the runs' lines in their colours.
  auto box_has = [&](int cx, int cy, COLORREF colour) {
    HDC dc = GetDC(sk->surface);
    bool found = false;
    // Stops two pixels short of a 60 by 30 half size, which keeps the box's border out of the
    // search. Sketch coordinates are used directly as pixels, so this works only while the view is
    // neither zoomed nor scrolled.
    for (int x = cx - 58; x < cx + 58 && !found; ++x)
      for (int y = cy - 28; y < cy + 28 && !found; ++y) found = GetPixel(dc, x, y) == colour;
    ReleaseDC(sk->surface, dc);
    return found;
  };
  const COLORREF first = static_cast<COLORREF>(engine_settings.palette[0]);
  const COLORREF second = static_cast<COLORREF>(engine_settings.palette[1]);
  EXPECT_TRUE(box_has(80, 60, first));
  EXPECT_TRUE(box_has(80, 60, second));
  EXPECT_TRUE(box_has(80, 180, first)) << "an auxiliary shows its graph too";
  EXPECT_FALSE(box_has(240, 60, second)) << "a constant shows none";
  EXPECT_EQ(mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING, 0);

  // A re-run whose values leave the range: a step of the run redraws the
  // variables in place, the change flashes, and timer 2 takes the flash away.
  set_stand_in_runs({{1, 20, 30, 40}});
  // The first paint kept 0 to 8: the largest value, 4, with zero included and the span doubled.
  // The new values reach 40, so the range has to change.
  SendMessageW(record->window, WM_USER, 0, 0);
  EXPECT_NE(mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING, 0);
  EXPECT_TRUE(box_has(80, 60, first));
  EXPECT_FALSE(box_has(80, 60, second)) << "the box was cleared before the new graph";
  // The flash lasts 250 on the test clock: still showing after 249, gone after one more.
  advance(249);
  pump_until_idle();
  EXPECT_NE(mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING, 0) << "the timer runs on the injected clock";
  advance(1);
  pump_until_idle();
  EXPECT_EQ(mini_graph_settings.flash & MINI_GRAPH_FLASH_SHOWING, 0);

  // With the Flexitune set, a constant in it shows its graph as well.
  sketch_behaviour_links.flexitune_slot_flag = stand_in_set_flag;
  // Two runs are needed again, since the check below looks for the second run's colour.
  set_stand_in_runs({{1, 2, 3, 4}, {4, 3, 2, 1}});
  InvalidateRect(sk->surface, nullptr, TRUE);
  UpdateWindow(sk->surface);
  EXPECT_TRUE(box_has(240, 60, second));
}

TEST_F(sketch_behaviour_fixture, after_a_run_a_range_mode_that_keeps_ranges_follows_the_new_results_once) {
  output_record* record = open(BEHAVIOUR_VIEW);
  ASSERT_NE(record, nullptr);
  flexitune_state = 2;
  sketch_behaviour_links.flexitune_slot_flag = nullptr;
  struct follow_case {
    uint8_t mode;
    float after_step, after_run;  // the stock's kept maximum
  };
  // The maxima come from the data as before: 6 for values up to 3, 18 for values up to 9. Mode 2
  // holds 6 while the run steps and moves to 18 once the results are in; mode 1 holds 6
  // throughout; mode 0 has already moved at the step.
  const follow_case cases[] = {{2, 6, 18}, {1, 6, 6}, {0, 18, 18}};
  for (const follow_case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    reset_behaviour_graph_ranges();
    mini_graph_settings.range_mode = c.mode;
    set_stand_in_runs({{1, 2, 3}});
    // This first draw is what sets the kept range that the later step either holds or replaces.
    redraw_sketch_variables(record);
    set_stand_in_runs({{1, 5, 9}});
    SendMessageW(record->window, WM_USER, 0, 0);  // a step of the run
    float low = 0, high = 0;
    ASSERT_TRUE(behaviour_graph_range(slot_of("stock"), &low, &high));
    EXPECT_FLOAT_EQ(high, c.after_step);
    deferred_work_flags = 0x02;  // the run's results are in
    process_deferred_ui_work();
    ASSERT_TRUE(behaviour_graph_range(slot_of("stock"), &low, &high));
    EXPECT_FLOAT_EQ(high, c.after_run);
    // Following the results is a single exception, so the mode itself must come out unchanged.
    EXPECT_EQ(mini_graph_settings.range_mode, c.mode);
  }
  // The flags are global; clearing them keeps leftover work from running in a later test.
  deferred_work_flags = 0;
}

TEST_F(sketch_behaviour_fixture, marking_gives_the_views_variables_or_its_selected_ones_to_the_tools) {
  output_record* record = open(BEHAVIOUR_VIEW);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  // The marks are one byte per variable, indexed by variable number, so the buffer is sized from
  // the model and not from the five variables in the view.
  const size_t words = hblock_words(model)[3];
  auto select = [&](std::initializer_list<uint32_t> objects) {
    // Bit 0 of an object's byte 3 is its selection. It is cleared on all objects first, so each
    // case has exactly the selection it lists. Counting starts at 1, the number of the view's
    // first variable.
    for (uint32_t k = 1; k < sketch_count(sk->view); ++k) sketch_object(sk->view, k)[3] &= ~1u;
    for (uint32_t k : objects) sketch_object(sk->view, k)[3] |= 1;
  };
  auto marked_names = [&](int which, int* result) {
    std::vector<uint8_t> marked(words, 0);
    *result = mark_sketch_selected_variables(model, which, marked.data(), marked.size());
    std::string names;
    // Names are collected in this fixed order, so the expected text does not depend on the order
    // in which variables were marked.
    for (const char* name : {"stock", "rate", "flow", "share", "price"})
      if (marked[size_t(variable(name))]) names += std::string(name) + " ";
    return names;
  };
  workbench.model = model;
  workbench.variable = variable("rate");
  struct mark_case {
    const char* what;
    std::initializer_list<uint32_t> selected;
    int which;
    const char* names;
    int result;
  };
  // With a first argument of 0 the selection does not matter, with 1 only selected objects count,
  // and with -1 nothing is marked. When the workbench variable alone is selected it is still
  // marked but the result is 0, so the result must not be read as the number of marks.
  const mark_case cases[] = {
      {"the whole view", {}, 0, "stock rate flow share price ", 5},
      {"the selected ones", {1, 3}, 1, "stock flow ", 2},
      {"none asked for", {1, 3}, -1, "", 0},
      {"only the workbench variable", {2}, 1, "rate ", 0},
      {"nothing selected", {}, 1, "", 0},
  };
  for (const mark_case& c : cases) {
    SCOPED_TRACE(c.what);
    select(c.selected);
    int result = -1;
    EXPECT_EQ(marked_names(c.which, &result), c.names);
    EXPECT_EQ(result, c.result);
  }
  // Another model than the sketch's marks nothing.
  std::vector<uint8_t> marked(words, 0);
  EXPECT_EQ(mark_sketch_selected_variables(model + 1, 0, marked.data(), marked.size()), 0);
}

TEST_F(sketch_behaviour_fixture, tooltip_pictures_of_a_comment_with_units_and_of_a_behaviour_graph) {
  output_record* record = open(BEHAVIOUR_VIEW);
  ASSERT_NE(record, nullptr);
  sketch_fields* sk = sketch_of(record);
  hover(record, 240, 60);
  EXPECT_EQ(tooltip_state(), TOOLTIP_WAITING);
  // The hover only starts the wait; the tooltip appears when the clock has moved on by 1000.
  advance(1000);
  pump_until_idle();
  ASSERT_EQ(tooltip_state(), TOOLTIP_SHOWN);
  ASSERT_TRUE(tooltip_window() && IsWindowVisible(tooltip_window()));
  RECT placed{};
  GetWindowRect(tooltip_window(), &placed);
  const uint8_t* rate = sketch_object(sk->view, 2);
  // The view text gives rate no size, so the half width and half height are read from the object
  // itself to find its lower left corner.
  POINT corner = on_screen(record, 240 - sk16(rate, 12), 60 + sk16(rate, 14));
  EXPECT_EQ(placed.left, corner.x) << "at the object's left edge";
  EXPECT_GE(placed.top, corner.y) << "below its lower edge";
  cairo_surface_t* text = plat_window_image(tooltip_window());
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(delvo_test::matches_golden(text, "sketch_tooltip_comment", {24, 40}));
  cairo_surface_destroy(text);

  // Moving off the variables and hiding the first tooltip makes the next hover start a new wait,
  // so the second picture is of a newly shown tooltip.
  hover(record, 400, 300);
  tooltip_hide(1);
  pump_until_idle();
  set_sketch_behaviour(handle_id(record->window), 1);  // as the SKETCH command sets it
  set_stand_in_runs({{1, 2, 4, 8, 16, 12, 10, 9}, {1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f}});
  hover(record, 80, 60);
  advance(1000);
  pump_until_idle();
  ASSERT_EQ(tooltip_state(), TOOLTIP_SHOWN);
  cairo_surface_t* graph = plat_window_image(tooltip_window());
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(cairo_image_surface_get_width(graph), 240) << "two and a half inches";
  // At the 96 pixels per inch that make two and a half inches 240 wide, 144 is one and a half
  // inches.
  EXPECT_EQ(cairo_image_surface_get_height(graph), 144);
  EXPECT_TRUE(delvo_test::matches_golden(graph, "sketch_tooltip_graph", {24, 40}));
  cairo_surface_destroy(graph);
}
