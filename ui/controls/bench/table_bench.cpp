// Benchmark of the table control, run by hand: a transposed time-series
// table of one variable over a run of 10,000 saved times (10,001 grid
// rows), filled from the run, then scrolled from top to bottom a page at a
// time with the grid drawn after every page.
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/controls/control_services.h"
#include "ui/controls/table/table.h"
#include "ui/screens/screen_view.h"

namespace {

// Stands in for the engine with two in-memory vectors. A series of 10,000 points is all the table
// can ask for, so the timings hold table work and no file reading.
class run_services : public control_services {
 public:
  std::vector<float> times, values;
  int CommandProc(int, intptr_t, void*) override { return 0; }
  // Operation 5 with a list gets a single name, "base", and a result of 1; all other operations,
  // and operation 5 without a list, return 0.
  int EngineOperation(int operation, void* data) override {
    if (operation == 5 && data) {
      static_cast<CStringArray*>(data)->Add(u"base");
      return 1;
    }
    return 0;
  }
  // Raw pointers into the vectors are handed over, so both vectors are filled before the first
  // Rebuild and left alone afterwards: growing them could move the data.
  int FetchData(CTrevikData* data) override {
    data->SetSeries(times.data(), values.data(), static_cast<int>(times.size()));
    return data->nPoints;
  }
  int GetEngineStatus() override { return 0; }
  int GetAppType() override { return 5; }
  int ProfileInt(const char16_t*, const char16_t*, int fallback) override { return fallback; }
};

void BM_TableOfTenThousandRowsFilledAndScrolled(benchmark::State& state) {
  run_services services;
  for (int i = 0; i < 10000; ++i) {
    services.times.push_back(static_cast<float>(i));
    // Values run from 1000.0 at time 0 to 5999.5 at time 9999, so each row has a different number
    // to format.
    services.values.push_back(1000.0f + 0.5f * static_cast<float>(i));
  }
  SetControlServices(&services);
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), u"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 600), nullptr,
                 0);
  auto* view = new CScreenView;
  view->CreateView(&frame, CRect(0, 0, 400, 600));
  CControlView::SetMainView(view);
  auto* table = new CDelvoTableControl(CPoint(0, 0));
  table->nWidth = 380;
  table->nHeight = 580;
  table->m_table.bTranspose = 1;
  auto* row = new PROP_DELVOTABLE_VALUES_ROW;
  row->strVariable = u"Population";
  row->bUseDefaultFormat = 0;
  row->strNumberFormat = u"%THOU.2f";
  table->m_table.arrRows.Add(row);
  view->GetScreenDoc()->AddControl(table);
  view->CreateScreenControls(FALSE);
  for (auto _ : state) {
    // Rebuild sits inside the timed loop, so each iteration pays for the fill as well as the
    // scrolling.
    table->Rebuild();
    CGridCtrl* grid = table->GetGrid();
    HWND h = grid->GetSafeHwnd();
    // With 10,001 rows this gives 10001 / 20 = 500 page-downs per iteration.
    for (int page = 0; page < grid->GetRowCount() / 20; ++page) {
      ::SendMessageW(h, WM_VSCROLL, SB_PAGEDOWN, 0);
      ::UpdateWindow(h);
    }
    benchmark::DoNotOptimize(grid->GetTopRow());
  }
  // The main view pointer is cleared before the view goes, the view goes before its parent frame,
  // and the services are unset last because they live on this function's stack.
  CControlView::SetMainView(nullptr);
  view->DestroyWindow();
  delete view;
  frame.DestroyWindow();
  SetControlServices(nullptr);
}
BENCHMARK(BM_TableOfTenThousandRowsFilledAndScrolled)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
