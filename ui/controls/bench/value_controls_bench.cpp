// Benchmark of the value controls, run by hand: a screen of 200 sliders and
// 200 edit boxes, each bound to a variable of its own, all brought up to
// date after every step of a 1,000-step run (the values move at each step,
// so every slider moves its thumb and every box writes a new text).
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/edit_box/edit_box.h"
#include "ui/controls/slider/slider.h"
#include "ui/screens/screen_view.h"

namespace {

// The core object as far as the controls ask: values from a table.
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
  int GetStringVariable(const CString&, CString*) override { return 0; }
  int EngineOperation(int, void*) override { return 0; }
  int GetEngineStatus() override { return 0; }
  int GetAppType() override { return 5; }
  int ProfileInt(const char16_t*, const char16_t*, int fallback) override { return fallback; }
};

void BM_FourHundredValueControlsThroughAThousandSteps(benchmark::State& state) {
  table_services services;
  SetControlServices(&services);
  CWnd frame;
  frame.CreateEx(0, AfxRegisterWndClass(0), u"bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1600, 1200), nullptr, 0);
  auto* view = new CScreenView;
  view->CreateView(&frame, CRect(0, 0, 1600, 1200));
  CControlView::SetMainView(view);
  std::vector<std::u16string> names;
  for (int i = 0; i < 200; ++i) {
    const std::u16string n = u"v" + std::u16string(CString::FromUtf8(std::to_string(i)).str());
    names.push_back(n);
    services.values[n] = 0;
    auto* s = new CSlider(CPoint((i % 10) * 160, (i / 10) * 60));
    s->m_slider.strParameter = CString(n);
    s->m_slider.fMax = 1000;
    s->m_slider.fTickFreq = 0.5f;
    s->m_slider.bShowTicks = 0;
    view->GetScreenDoc()->AddControl(s);
    auto* e = new CEditBox(CPoint((i % 10) * 160, (i / 10) * 60 + 32));
    e->nWidth = 120;
    e->m_edit.strParameter = CString(n);
    e->m_edit.nDecimalPlaces = 2;
    view->GetScreenDoc()->AddControl(e);
  }
  view->CreateScreenControls(FALSE);
  for (auto _ : state) {
    for (int step = 1; step <= 1000; ++step) {
      for (size_t i = 0; i < names.size(); ++i) services.values[names[i]] = float(step) * 0.5f + float(i);
      NotifyAllControls(nullptr, NOTIFY_REFRESH_ALL, 0, view->GetScreenDoc(), view);
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  CControlView::SetMainView(nullptr);
  view->DestroyWindow();
  delete view;
  frame.DestroyWindow();
  SetControlServices(nullptr);
}
BENCHMARK(BM_FourHundredValueControlsThroughAThousandSteps)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
