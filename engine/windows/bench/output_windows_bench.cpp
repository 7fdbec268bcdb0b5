// Text outputs, grids and long lists at 100,000 lines: appending to a text
// output and to a grid, each painted after every thousand lines, and filling
// a long list and painting it at its middle.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/foundation/lang_file.h"
#include "engine/windows/grid_output.h"
#include "engine/windows/long_list.h"
#include "engine/windows/text_view.h"
#include "engine/windows/window_classes.h"
#include "platform/win32/controls.h"

namespace {

// Measures filling and painting the engine's text, grid and long list windows. Each benchmark
// loads the language file and registers the window classes before its timed loop, and unregisters
// them after its windows are gone. The text and grid benchmarks create and free a window in every
// round, so that cost is timed too, while the long list keeps one window and refills it.
// UpdateWindow paints pending areas at once, which brings painting into the measured time.
constexpr int LINES = 100000;

void text_output_100000_lines(benchmark::State& state) {
  lang_file_load(0, nullptr);
  register_window_classes();
  for (auto _ : state) {
    text_view* view = open_text_view("Bench", nullptr, RECT{0, 0, 600, 400}, nullptr);
    for (int i = 0; i < LINES; ++i) {
      text_view_printf(0, view, 1, "%d\tvalue of stock[region %d]\t%g\n", i, i % 7, i * 0.25);
      // True at 999, 1,999 and so on to 99,999: 100 paints a round, the last after the final line.
      if (i % 1000 == 999) UpdateWindow(view->window);
    }
    free_text_view(view);
  }
  unregister_window_classes();
}
BENCHMARK(text_output_100000_lines)->Unit(benchmark::kMillisecond);

void grid_output_100000_lines(benchmark::State& state) {
  lang_file_load(0, nullptr);
  register_window_classes();
  const float values[] = {1.5f, 2.25f, 3.0f, 4.75f, 5.5f, 6.0f};
  for (auto _ : state) {
    grid_output* grid = create_grid_output("Bench", nullptr, RECT{0, 0, 600, 400}, nullptr, 120, 60, 0);
    grid_set_follow_limit(grid);
    for (int i = 0; i < LINES; ++i) {
      const std::string label = "stock[region " + std::to_string(i % 7) + "]\t" + std::to_string(i);
      grid_add_line(grid, label.c_str(), nullptr, values, nullptr, 6, 0, nullptr, 0, 0);
      if (i % 1000 == 999) {
        grid_set_follow_limit(grid);
        UpdateWindow(grid->window);
      }
    }
    grid_free(grid);
  }
  unregister_window_classes();
}
BENCHMARK(grid_output_100000_lines)->Unit(benchmark::kMillisecond);

// Appending alone, at growing sizes: the time per line stays the same.
void grid_append_lines(benchmark::State& state) {
  lang_file_load(0, nullptr);
  register_window_classes();
  const float values[] = {1.5f, 2.25f, 3.0f, 4.75f, 5.5f, 6.0f};
  const int lines = int(state.range(0));
  for (auto _ : state) {
    grid_output* grid = create_grid_output("Bench", nullptr, RECT{0, 0, 600, 400}, nullptr, 120, 60, 0);
    grid_set_follow_limit(grid);
    for (int i = 0; i < lines; ++i) {
      const std::string label = "stock[region " + std::to_string(i % 7) + "]\t" + std::to_string(i);
      grid_add_line(grid, label.c_str(), nullptr, values, nullptr, 6, 0, nullptr, 0, 0);
    }
    grid_free(grid);
  }
  // Gives a rate of lines per second, so the three sizes compare directly: a cost per line that
  // grew with the grid would show as a falling rate.
  state.SetItemsProcessed(state.iterations() * lines);
  unregister_window_classes();
}
BENCHMARK(grid_append_lines)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void long_list_100000_lines(benchmark::State& state) {
  lang_file_load(0, nullptr);
  register_window_classes();
  std::vector<std::string> lines;
  for (int i = 0; i < LINES; ++i) lines.push_back("variable name " + std::to_string(i));
  // Holds pointers into the strings of `lines`, so it is filled only once that vector is complete;
  // a later push_back could move the strings and leave the pointers dangling.
  std::vector<const char*> texts;
  for (const std::string& s : lines) texts.push_back(s.c_str());
  HWND list = CreateWindowExW(0, u"Trevik_longlist", u"", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 0, 0, 300, 400,
                              nullptr, nullptr, nullptr, nullptr);
  for (auto _ : state) {
    longlist_set_items(list, texts.data(), LINES);
    // Without this paint the refill and the scroll would be merged into a single one.
    UpdateWindow(list);
    // The position travels in the upper 16 bits of wparam and cannot exceed 65,535, which is less
    // than the number of lines.
    SendMessageW(list, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 12500), 0);
    UpdateWindow(list);
  }
  // The window must go before its class, which cannot be unregistered while a window uses it.
  DestroyWindow(list);
  unregister_window_classes();
}
BENCHMARK(long_list_100000_lines)->Unit(benchmark::kMillisecond);

}  // namespace
