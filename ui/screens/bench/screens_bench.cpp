// Benchmarks of screens, run by hand: opening a screen of 500 controls
// (reading its file and making every control's window), painting it with
// all its controls, and one model-value update from the engine through all
// 500 controls.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "platform/framework/afx_view.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_services.h"
#include "ui/screens/screen_view.h"

namespace {

// The core object as far as a screen asks: values from a table, a project
// on disk, no engine.
class table_services : public control_services {
 public:
  std::map<std::u16string, float> values;
  int CommandProc(int, intptr_t, void*) override { return 0; }
  int GetValue(const CString& name, float* value) override {
    auto it = values.find(name.str());
    if (it == values.end()) return 0;
    *value = it->second;
    return 1;
  }
  int GetValueByName(const CString& name, float* value) override { return GetValue(name, value); }
  int EngineOperation(int, void*) override { return 0; }
  int GetAppType() override { return 5; }
  int MessageBox(const CString&, const CString&, UINT) override { return IDOK; }
  int ProfileInt(const char16_t*, const char16_t*, int fallback) override { return fallback; }
};

// A screen of 500 command buttons in 25 columns and 20 rows, each showing
// a model value in its caption, saved by the screen document.
std::string write_screen(const delvo_test::temp_dir& dir) {
  CScreenDoc doc;
  for (int i = 0; i < 500; ++i) {
    auto* b = new CCommandBtn;
    b->nControlID = 500 + i;
    b->nLeft = 40 * (i % 25);
    b->nTop = 30 * (i / 25);
    b->nWidth = 38;
    b->nHeight = 28;
    b->m_prop.strWindowText = u"@Population@";
    b->m_prop.cstrToolTip = u"Population";
    b->m_cmd.commands.Add({0, u"SIMULATE>RUN", 4});
    doc.AddControl(b);
  }
  const std::string path = dir.file("Five hundred.qnn");
  doc.OnSaveDocument(CString(path.c_str()));
  return path;
}

struct screen_fixture {
  table_services services;
  delvo_test::temp_dir dir;
  std::string path;
  CFrameWnd frame;
  CScreenView view;

  screen_fixture() {
    SetControlServices(&services);
    services.values[u"Population"] = 1234.0f;
    path = write_screen(dir);
    frame.Create(nullptr, u"Screens", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1024, 640));
    // A hidden frame paints nothing, so the paint figure would measure 0.
    frame.ShowWindow(SW_SHOW);
    view.CreateView(&frame, CRect(0, 0, 1010, 610));
    CControlView::SetMainView(&view);
  }
  ~screen_fixture() {
    view.GetScreenDoc()->RemoveAllContents();
    view.DestroyWindow();
    CControlView::SetMainView(nullptr);
    frame.DestroyWindow();
    SetControlServices(nullptr);
  }
  void open() {
    CScreenDoc* doc = view.GetScreenDoc();
    doc->RemoveAllContents();
    doc->OpenDocumentFile(CString(path.c_str()), 2);
    view.CreateScreenControls(FALSE);
  }
  void paint() {
    ::RedrawWindow(view.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
};

void BM_OpenScreenOfFiveHundredControls(benchmark::State& state) {
  screen_fixture f;
  for (auto _ : state) {
    f.open();
    benchmark::DoNotOptimize(f.view.GetScreenDoc()->Controls().GetSize());
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_OpenScreenOfFiveHundredControls)->Unit(benchmark::kMillisecond);

void BM_PaintScreenOfFiveHundredControls(benchmark::State& state) {
  screen_fixture f;
  f.open();
  for (auto _ : state) f.paint();
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_PaintScreenOfFiveHundredControls)->Unit(benchmark::kMillisecond);

void BM_ValueUpdateThroughFiveHundredControls(benchmark::State& state) {
  screen_fixture f;
  f.open();
  float value = 1.0f;
  for (auto _ : state) {
    f.services.values[u"Population"] = value;
    value += 1.0f;
    f.view.OnEngineNotify();
  }
  state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ValueUpdateThroughFiveHundredControls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
