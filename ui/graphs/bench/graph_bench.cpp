// By hand: a line graph of 16 series of 10,000 points each, built from a
// run (every series fetched and laid into the chart) and drawn.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/controls/control_services.h"
#include "ui/graphs/graph_obj.h"

namespace {

constexpr int SERIES = 16, POINTS = 10000;

// Answers the host's questions in place of a real application, so that the graph can fetch its
// series without an engine or a run on disk.
class bench_services : public control_services {
 public:
  int CommandProc(int code, intptr_t sub, void* data) override {
    if (code == 109) return EngineOperation(int(sub), data);
    if (code == 104 && sub == 20) {
      *static_cast<CString*>(data) = u"/tmp/";
      return 1;
    }
    return 0;
  }
  int EngineOperation(int op, void* data) override {
    if (op == 5) {
      static_cast<CStringArray*>(data)->Add(u"base");
      return 1;
    }
    if (op == 14) return 0;
    return 0;
  }
  int FetchData(CTrevikData* data) override {
    std::vector<float> t(POINTS), v(POINTS);
    // The series number is read back from the variable's name: "v3" loses its first character and
    // gives 3. It shifts the sine's phase, so the 16 curves differ.
    const int k = std::atoi(data->strVariable.Mid(1).ToUtf8().c_str());
    // Times run from 0 to 99.99 and values stay within -100 to 100.
    for (int i = 0; i < POINTS; ++i) t[size_t(i)] = float(i) * 0.01f, v[size_t(i)] = float(std::sin(i * 0.001 + k) * 100);
    data->SetSeries(t.data(), v.data(), POINTS);
    return POINTS;
  }
  int GetAppType() override { return 2; }
};

void BM_GraphBuiltFromARunAndDrawn(benchmark::State& state) {
  bench_services services;
  SetControlServices(&services);
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), u"bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 820, 620), nullptr, 0);
  auto* graph = new CGraphObj(CPoint(0, 0));
  graph->nWidth = 800;
  graph->nHeight = 600;
  for (int s = 0; s < SERIES; ++s) {
    CString name;
    name.Format(u"v%d", s);
    graph->settings.arrSeries.Add(new PROP_GRAPH_ROW(name, 0, 1));
  }
  graph->CreateControlWindow(&frame, nullptr);
  graph->RegisterInGroup();
  // This reference is held across all iterations, so the chart must exist by now and RebuildChart
  // must keep the same component.
  chart::CChartCtrl& chart = graph->settings.pChart->Chart();
  for (auto _ : state) {
    graph->RebuildChart();
    // Each pass makes a new bitmap, deleted inside the loop so that handles do not pile up; the
    // deletion is therefore timed too.
    HBITMAP picture = chart.MakeBitmap();
    DeleteObject(picture);
  }
  state.counters["points"] = double(SERIES) * POINTS;
  graph->DestroyWindow();
  delete graph;
  frame.DestroyWindow();
  // The services object lives on this stack frame, so the global pointer is cleared before it
  // goes, but after the windows that may still use it.
  SetControlServices(nullptr);
}
BENCHMARK(BM_GraphBuiltFromARunAndDrawn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
