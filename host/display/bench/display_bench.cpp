// Benchmarks of windows on an X display, run by hand under Xvfb
// (xvfb-run -a -s "-screen 0 1280x1024x24" bin/host_display_bench):
// frames per second of a run shown on a screen of 200 controls bound to
// the model through the real libDelvoU.so, core and engine, each step of
// the run changing what every control shows, painted and copied to the X
// server; and the time from an X button press (XTest) to the push button's
// BN_CLICKED. A whole run counts its frames (each flush of the presenter
// to the X server) and gives the frames a second, the median and the worst
// frame. Each checks at its end that the screen shows the frame's own
// pixels and every control drawn; with DELVO_BENCH_SHOT set, the screen
// over the frame is written there as a PNG.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/display/display.h"
#include "host/display/tests/delvo_screen_host.h"
#include "host/display/tests/x11_display.h"
#include "host/display/x11_presenter.h"
#include "platform/responder/responder.h"
#include "platform/win32/controls.h"
#include "platform/window/surface.h"

namespace {

namespace fs = std::filesystem;

bool display_open(benchmark::State& state) {
  std::string error;
  if (host_display_open("", &error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// One line to the X server for the whole program (a server left without
// clients resets itself).
x11_display& shared_display() {
  static x11_display* d = new x11_display;
  return *d;
}

// The start screen: 20 rows of 5 sliders and 5 edit boxes, 200 controls,
// each bound to a variable of the sample model that changes at every step.
delvo_test::screen_spec two_hundred_controls() {
  struct bound {
    const char* variable;
    float maximum;
  };
  static const bound variables[] = {{"Population", 6000}, {"births", 300}, {"deaths", 300}, {"life expectancy", 80}};
  delvo_test::screen_spec spec;
  spec.title = "Two hundred controls";
  for (int row = 0; row < 20; ++row)
    for (int column = 0; column < 5; ++column) {
      const bound& b = variables[size_t(row * 5 + column) % 4];
      delvo_test::screen_slider slider;
      slider.parameter = b.variable;
      slider.maximum = b.maximum;
      slider.tick = b.maximum / 10;
      slider.show_ticks = false;
      slider.x = 4 + 160 * column;
      slider.y = 4 + 29 * row;
      slider.width = 96;
      slider.height = 26;
      spec.sliders.push_back(slider);
      delvo_test::screen_edit_box edit;
      edit.parameter = b.variable;
      edit.decimal_places = 2;
      edit.x = slider.x + 100;
      edit.y = slider.y + 3;
      edit.width = 56;
      spec.edit_boxes.push_back(edit);
    }
  return spec;
}

// The sample project with that start screen, in libDelvoU.so as a host
// loads it, its view in a frame shown on the display; one step of the run
// is a quarter of a year each time it goes on.
bool start_host(benchmark::State& state, delvo_screen_host& host) {
  const std::string model = fs::read_symlink("/proc/self/exe").parent_path().string() + "/samples/population.qmf";
  if (!host.start(model, two_hundred_controls())) {
    state.SkipWithError(host.error.c_str());
    return false;
  }
  const std::u16string one_step = u"GAME>GAMEINTERVAL|0.25";
  host.command(7, 0, const_cast<char16_t*>(one_step.c_str()));
  host.pump();
  return true;
}

// What the screen shows over the frame (windows over windows, as the user
// sees them): every visible control window has more than one colour there
// (it is drawn), and the pixels are the frame's own. Writes the picture to
// DELVO_BENCH_SHOT when set.
void check_shown(benchmark::State& state, delvo_screen_host& host) {
  x11_display& x = shared_display();
  HWND top = host.frame();
  RECT wr{}, read{};
  GetWindowRect(top, &wr);
  const int w = wr.right - wr.left, h = wr.bottom - wr.top;
  std::vector<uint32_t> shown = x.ok() ? x.screen_pixels(wr, &read) : std::vector<uint32_t>();
  if (shown.empty() || !EqualRect(&read, &wr)) {
    state.SkipWithError("the screen cannot be read back from the X server");
    return;
  }
  int visible = 0, drawn = 0;
  for (HWND c = GetWindow(host.view()->GetSafeHwnd(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    ++visible;
    RECT r{};
    GetWindowRect(c, &r);
    bool varied = false;
    const uint32_t first = shown[size_t((r.top - wr.top) * w + (r.left - wr.left))];
    for (int y = r.top; y < r.bottom && !varied; ++y)
      for (int xx = r.left; xx < r.right && !varied; ++xx)
        varied = shown[size_t((y - wr.top) * w + (xx - wr.left))] != first;
    if (varied) ++drawn;
  }
  cairo_surface_t* image = plat_window_image(top);
  cairo_surface_flush(image);
  int differing = 0;
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image) +
                                                        y * cairo_image_surface_get_stride(image));
    for (int xx = 0; xx < w; ++xx) differing += (row[xx] & 0xFFFFFF) != shown[size_t(y * w + xx)];
  }
  cairo_surface_destroy(image);
  state.counters["controls shown"] = visible;
  state.counters["controls drawn on X"] = drawn;
  state.counters["pixels unlike the window"] = differing;
  if (const char* path = std::getenv("DELVO_BENCH_SHOT")) {
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png));
      for (int xx = 0; xx < w; ++xx) row[xx] = shown[size_t(y * w + xx)];
    }
    cairo_surface_mark_dirty(png);
    cairo_surface_write_to_png(png, path);
    cairo_surface_destroy(png);
  }
}

// A step of a run: the engine goes on by one time step, the library tells
// every control, each shows its variable's new value (sliders move, edit
// boxes change their text), the screen paints and the X server has the
// frame. Stepped runs are begun again before they reach their end.
void BM_RunShownOnAScreenOfTwoHundredControls(benchmark::State& state) {
  if (!display_open(state)) return;
  plat_responder_install();
  delvo_screen_host host;
  if (!start_host(state, host)) {
    host.stop();
    host_display_close();
    return;
  }
  int steps = 0;
  const float first = host.value(u"Population");
  for (auto _ : state) {
    if (++steps % 300 == 0) {
      state.PauseTiming();
      host.command(5, 3, nullptr);  // the stepped run ends; the next step begins another
      host.pump();
      state.ResumeTiming();
    }
    host.command(5, 4, nullptr);
    host.pump();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["Population moved"] = host.value(u"Population") != first;
  check_shown(state, host);
  host.stop();
  host_display_close();
}
BENCHMARK(BM_RunShownOnAScreenOfTwoHundredControls)->Unit(benchmark::kMillisecond)->UseRealTime();

// Stands between the window core and the X presenter and times each of its
// flushes: a frame is the time from the flush before (or the run's start)
// to the end of the one that shows it, so what the run, the painting and
// the copy took in between all count; and counts what was drawn (so that a
// frame repainting more than the controls that changed shows).
class frame_clock : public plat_presenter {
 public:
  explicit frame_clock(x11_presenter* x) : x_(x) {}
  void shown(HWND top) override { x_->shown(top); }
  void hidden(HWND top) override { x_->hidden(top); }
  void moved(HWND top) override { x_->moved(top); }
  void destroyed(HWND top) override { x_->destroyed(top); }
  void text_changed(HWND top) override { x_->text_changed(top); }
  void damaged(HWND top, const RECT& area) override {
    drawn_ = true;
    if (timing_) {
      const double pixels = double(area.right - area.left) * double(area.bottom - area.top);
      drawn_pixels += pixels;
      largest_draw = std::max(largest_draw, pixels);
      ++draws;
    }
    x_->damaged(top, area);
  }
  void cursor_changed(HCURSOR cursor) override { x_->cursor_changed(cursor); }
  bool idle() override {
    const bool acted = x_->idle();
    if (timing_ && drawn_) {
      const auto now = std::chrono::steady_clock::now();
      frames.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
      last_ = now;
    }
    drawn_ = false;
    return acted;
  }
  void start() {
    timing_ = true;
    drawn_ = false;
    last_ = std::chrono::steady_clock::now();
  }
  void stop() { timing_ = false; }
  std::vector<double> frames;  // milliseconds
  // What the run drew: each released context's area (what it could draw).
  double drawn_pixels = 0, largest_draw = 0, draws = 0;

 private:
  x11_presenter* x_;
  bool timing_ = false, drawn_ = false;
  std::chrono::steady_clock::time_point last_;
};

// A whole run of 400 steps at one go, as the Run button starts it: the
// thread is busy until the end, and the screen is shown at every step.
void BM_WholeRunShownStepByStep(benchmark::State& state) {
  if (!display_open(state)) return;
  plat_responder_install();
  delvo_screen_host host;
  if (!start_host(state, host)) {
    host.stop();
    host_display_close();
    return;
  }
  frame_clock clock(host_display_presenter());
  plat_set_presenter(&clock);
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    clock.start();
    host.command(5, 2, nullptr);
    host.pump();
    clock.stop();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  plat_set_presenter(host_display_presenter());
  std::vector<double> frames = clock.frames;
  std::sort(frames.begin(), frames.end());
  if (!frames.empty()) {
    state.counters["frames/s"] = double(frames.size()) / seconds;
    state.counters["frames a run"] = double(frames.size()) / double(state.iterations());
    state.counters["median frame ms"] = frames[frames.size() / 2];
    state.counters["p99 frame ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
    state.counters["worst frame ms"] = frames.back();
    state.counters["drawn px a frame"] = clock.drawn_pixels / double(frames.size());
    state.counters["draws a frame"] = clock.draws / double(frames.size());
    state.counters["largest draw px"] = clock.largest_draw;
  }
  check_shown(state, host);
  host.stop();
  host_display_close();
}
BENCHMARK(BM_WholeRunShownStepByStep)->Unit(benchmark::kMillisecond)->UseRealTime();

bool clicked = false;
LRESULT bench_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) clicked = true;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A press and release through XTest until the button's notification.
void BM_XButtonPressToNotification(benchmark::State& state) {
  x11_display& x = shared_display();
  if (!x.ok()) {
    state.SkipWithError("no X display with XTest");
    return;
  }
  if (!display_open(state)) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = bench_proc;
  wc.lpszClassName = u"DisplayBenchWindow";
  RegisterClassW(&wc);
  HWND top = CreateWindowExW(0, u"DisplayBenchWindow", u"Latency", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                             nullptr, nullptr, nullptr, nullptr);
  HWND button = CreateWindowExW(0, u"Button", u"Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 100, 30, top,
                                reinterpret_cast<HMENU>(1), nullptr, nullptr);
  run_until([&] { return host_display_presenter()->x_window(top) != 0; });
  run_until([] { return false; }, 200);  // mapped and drawn
  RECT r;
  GetWindowRect(button, &r);
  const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  x.move_to(at);
  for (auto _ : state) {
    clicked = false;
    x.button(1, true);
    x.button(1, false);
    run_until([] { return clicked; });
  }
  DestroyWindow(top);
  host_display_close();
}
BENCHMARK(BM_XButtonPressToNotification)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
