// Benchmarks of the controls, run by hand: text-macro expansion of 1,000
// texts with five macros each, and one update notification through a
// screen of 500 controls.
#include <benchmark/benchmark.h>

#include <map>

#include "ui/controls/command_btn.h"
#include "ui/controls/control_notify.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "ui/screens/screen_view.h"
#include "ui/controls/text_macros.h"

namespace {

// The core object as far as the macros ask: values and string variables
// from tables.
class table_services : public control_services {
 public:
  std::map<std::u16string, float> values;
  int CommandProc(int, intptr_t, void*) override { return 0; }
  // A name not in the table returns 0 and leaves the output untouched.
  int GetValue(const CString& name, float* value) override {
    auto it = values.find(name.str());
    if (it == values.end()) return 0;
    *value = it->second;
    return 1;
  }
  int GetValueByName(const CString& name, float* value) override { return GetValue(name, value); }
  int GetStringVariable(const CString& name, CString* value) override {
    // String variables are compared with their @ signs, unlike the keys of values.
    if (name == u"@Region@") *value = u"North";
    return value->IsEmpty() ? 0 : 1;
  }
  int EngineOperation(int, void*) override { return 0; }
  int GetAppType() override { return 5; }
  int ProfileInt(const char16_t*, const char16_t*, int fallback) override { return fallback; }
};

void BM_ExpandThousandTexts(benchmark::State& state) {
  table_services services;
  // ProcessControlText takes no services argument, so the table is installed globally for the run.
  SetControlServices(&services);
  services.values[u"Population"] = 1234567.0f;
  services.values[u"Births"] = 0.25f;
  services.values[u"Deaths"] = 12.5f;
  std::vector<CString> texts;
  for (int i = 0; i < 1000; ++i) {
    CString t;
    // Format turns %% into %, so the text holds "@%.1f,Births@" for the expansion to read. The row
    // number makes each text different.
    t.Format(u"Row %d: @Population@ people, @%%.1f,Births@ births, @%%THOU.0f,Population@ in @Region@, "
             u"@Deaths@ deaths",
             i);
    texts.push_back(t);
  }
  for (auto _ : state) {
    for (const CString& t : texts) {
      // Expansion overwrites its text, so each pass works on a copy to keep the macros for the
      // next one; the time includes that copy.
      CString s = t;
      ProcessControlText(&s, &s, FALSE, nullptr);
      benchmark::DoNotOptimize(s);
    }
  }
  // One iteration expands 1000 texts, so the reported rate is texts per second.
  state.SetItemsProcessed(state.iterations() * 1000);
  // The services object is local and must not stay installed after it is destroyed.
  SetControlServices(nullptr);
}
BENCHMARK(BM_ExpandThousandTexts)->Unit(benchmark::kMillisecond);

// A control that refreshes itself from the model when told.
class refreshing_button : public CCommandBtn {
 public:
  float value = 0;
  // Adds a model lookup to the base update, so the benchmark measures more than bare dispatch.
  int UpdateOthers(int code) override {
    ControlServices().GetValueByName(u"Population", &value);
    return CCommandBtn::UpdateOthers(code);
  }
};

void BM_NotifyFiveHundredControls(benchmark::State& state) {
  table_services services;
  SetControlServices(&services);
  services.values[u"Population"] = 1.0f;
  CScreenView view;
  // NotifyAllControls is given a sender but no view, so the screen is made the main view first.
  CControlView::SetMainView(&view);
  for (int i = 0; i < 500; ++i) view.GetScreenDoc()->AddControl(new refreshing_button);
  CControl* sender = view.GetScreenDoc()->Controls()[0];
  for (auto _ : state) NotifyAllControls(sender, NOTIFY_VALUE_CHANGED, 0, nullptr, nullptr);
  // Both globals point to locals of this function and are cleared before those go.
  CControlView::SetMainView(nullptr);
  SetControlServices(nullptr);
}
BENCHMARK(BM_NotifyFiveHundredControls)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
