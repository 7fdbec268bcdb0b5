// Benchmarks of windows on an X display, run by hand under Xvfb
// (xvfb-run -a -s "-screen 0 1280x1024x24" bin/host_display_bench):
// frames per second of a screen of 200 controls whose values change at
// every step of a run, each frame painted and copied to the X server; and
// the time from an X button press (XTest) to the push button's BN_CLICKED.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "host/display/display.h"
#include "host/display/tests/x11_display.h"
#include "host/display/x11_presenter.h"
#include "platform/framework/afx_view.h"
#include "platform/win32/controls.h"
#include "platform/window/pump.h"
#include "tests/support/temp_dir.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_services.h"
#include "ui/screens/screen_view.h"

namespace {

// The core object as far as a screen asks: values from a table, no engine.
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

bool display_open(benchmark::State& state) {
  std::string error;
  if (host_display_open("", &error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

// A step of a run: the value every control shows changes, the screen is
// told, paints, and the display shows the frame (the X server has it).
void BM_ScreenOfTwoHundredControlsFramesOnTheDisplay(benchmark::State& state) {
  if (!display_open(state)) return;
  table_services services;
  SetControlServices(&services);
  services.values[u"Population"] = 1.0f;
  delvo_test::temp_dir dir;
  {
    CScreenDoc doc;
    for (int i = 0; i < 200; ++i) {
      auto* b = new CCommandBtn;
      b->nControlID = 500 + i;
      b->nLeft = 48 * (i % 20);
      b->nTop = 30 * (i / 20);
      b->nWidth = 46;
      b->nHeight = 28;
      b->m_prop.strWindowText = u"@Population@";
      doc.AddControl(b);
    }
    doc.OnSaveDocument(CString(dir.file("Two hundred.qnn").c_str()));
  }
  CFrameWnd frame;
  CScreenView view;
  frame.Create(nullptr, u"Two hundred controls", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 360));
  frame.ShowWindow(SW_SHOW);
  view.CreateView(&frame, CRect(0, 0, 980, 310));
  CControlView::SetMainView(&view);
  view.GetScreenDoc()->OpenDocumentFile(CString(dir.file("Two hundred.qnn").c_str()), 2);
  view.CreateScreenControls(FALSE);
  x11_presenter* presenter = host_display_presenter();
  pump_until_idle();
  presenter->idle();
  float value = 1.0f;
  for (auto _ : state) {
    services.values[u"Population"] = value += 1.0f;
    view.OnEngineNotify();
    pump_until_idle();
    presenter->idle();
    presenter->sync();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  view.GetScreenDoc()->RemoveAllContents();
  view.DestroyWindow();
  CControlView::SetMainView(nullptr);
  frame.DestroyWindow();
  SetControlServices(nullptr);
  host_display_close();
}
BENCHMARK(BM_ScreenOfTwoHundredControlsFramesOnTheDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

bool clicked = false;
LRESULT bench_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) clicked = true;
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// A press and release through XTest until the button's notification.
void BM_XButtonPressToNotification(benchmark::State& state) {
  static x11_display x;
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
