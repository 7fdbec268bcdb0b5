// Benchmark of the animation plug-in, run by hand: 100 animations, the
// thirteen kinds in turn, each in a window of its own, take a new value and
// are drawn into their window after every step of a 1,000-step run, as the
// animation control does on each update (a value, then a paint at once).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "anim/kind_table.h"
#include "common/anim_base.h"
#include "platform/framework/afxwin.h"

namespace {

struct release_anim {
  void operator()(CAnimBase* a) const {
    if (a) a->Release();
  }
};

void BM_HundredAnimationsThroughAThousandSteps(benchmark::State& state) {
  constexpr int animations = 100, steps = 1000;
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), u"bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1300, 1000), nullptr, 0);
  int count = 0;
  const anim_kind* kinds = AnimKinds(&count);
  std::vector<std::unique_ptr<CAnimBase, release_anim>> objects;
  std::vector<std::unique_ptr<CWnd>> windows;
  for (int i = 0; i < animations; ++i) {
    objects.emplace_back(kinds[i % count].make());
    auto window = std::make_unique<CWnd>();
    window->CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD | WS_VISIBLE,
                     CRect((i % 10) * 130, (i / 10) * 100, (i % 10) * 130 + 120, (i / 10) * 100 + 90), &frame, 0);
    windows.push_back(std::move(window));
  }
  CString name = u"Value";
  for (auto _ : state) {
    for (int step = 0; step < steps; ++step) {
      for (int i = 0; i < animations; ++i) {
        // Values wander over the kinds' default ranges and a little beyond.
        const float value = float(50.0 + 60.0 * std::sin(0.01 * step + i));
        objects[size_t(i)]->SetValue(value, &name);
        HDC dc = ::GetDC(windows[size_t(i)]->GetSafeHwnd());
        CDC cdc;
        cdc.Attach(dc);
        objects[size_t(i)]->Draw(&cdc, windows[size_t(i)].get());
        cdc.Detach();
        ::ReleaseDC(windows[size_t(i)]->GetSafeHwnd(), dc);
      }
    }
  }
  state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsIterationInvariantRate);
  for (auto& w : windows) w->DestroyWindow();
  frame.DestroyWindow();
}
BENCHMARK(BM_HundredAnimationsThroughAThousandSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
