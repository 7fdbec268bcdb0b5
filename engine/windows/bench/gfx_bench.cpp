// Drawing a series of 100,000 points in plot units onto a window-sized
// bitmap through the engine's contexts, as a graph window paints it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/foundation/settings.h"
#include "engine/windows/gfx_context.h"
#include "engine/windows/gfx_draw.h"

namespace {

// Times gfx_series_line on a series built once before the loop, so each round covers opening a
// context on the memory bitmap, drawing the clipped line and closing the context.
void series_of_100000_points(benchmark::State& state) {
  set_default_settings();
  engine_settings.graphics_options[0] = 1;
  constexpr int n = 100000;
  std::vector<int16_t> xs(n), ys(n);
  for (int i = 0; i < n; ++i) {
    // The 64-bit product rules out overflow; point 0 gives 0 and point 99,999 exactly
    // GFX_PLOT_UNITS.
    xs[size_t(i)] = int16_t(int64_t(i) * GFX_PLOT_UNITS / (n - 1));
    ys[size_t(i)] = int16_t(5000 + 4000 * std::sin(i / 500.0));
  }
  std::vector<uint32_t> words(static_cast<size_t>(n));  // two rows of n/2 words
  std::memcpy(words.data(), xs.data(), n * 2);
  // Two 16-bit values share a word, so the 100,000 x values fill 50,000 words and the y values
  // start at word 50,000.
  std::memcpy(words.data() + n / 2, ys.data(), n * 2);
  const gfx_series_desc desc{0, n / 2, 0, n};
  HDC screen = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bm = CreateCompatibleBitmap(screen, 1000, 400);
  SelectObject(dc, make_handle<HGDIOBJ>(handle_id(bm)));
  for (auto _ : state) {
    gfx_context* c = gfx_open_window(HWND{}, dc, nullptr);
    gfx_series s;
    s.context = c;
    s.rows = gfx_rows{words.data(), words.size()};
    s.desc = &desc;
    s.plot = RECT{20, 20, 980, 380};
    s.clip = true;
    gfx_series_line(s);
    gfx_close(c);
  }
  // The context goes first, since a bitmap still selected into one cannot be deleted.
  DeleteDC(dc);
  DeleteObject(make_handle<HGDIOBJ>(handle_id(bm)));
  DeleteDC(screen);
}
BENCHMARK(series_of_100000_points)->Unit(benchmark::kMillisecond);

}  // namespace
