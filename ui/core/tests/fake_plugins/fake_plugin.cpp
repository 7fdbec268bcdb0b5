// Stand-in plug-ins of Delvo, one source built once per kind
// (FAKE_PLUGIN: 3 DelvoNetU, 4 CustextU). Each writes every call as a line
// "<plug-in> <call>" to the file DELVO_FAKE_PLUGIN_LOG names, so one log
// shows the order of all of them. The customer library's stand-in makes
// custom objects of the kinds "Bar" and "Sink".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#if FAKE_PLUGIN == 4
#include "common/custom_base.h"
#include "platform/win32/gdi.h"
#endif

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

#if FAKE_PLUGIN == 3
const char* const NAME = "DelvoNet";
#else
const char* const NAME = "Custext";
#endif

[[maybe_unused]] void log_call(const std::string& call) {
  const char* path = std::getenv("DELVO_FAKE_PLUGIN_LOG");
  if (!path) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s %s\n", NAME, call.c_str());
    std::fclose(f);
  }
}

using command_proc = int (*)(int, intptr_t, void*);

// The request function the plug-in was given at its start.
command_proc given_proc = nullptr;

}  // namespace

// A request through the function the plug-in was given, as the plug-in
// would make it (-2 before its start).
FAKE_EXPORT int Fake_CommandProc(int code, intptr_t sub_code, void* data) {
  return given_proc ? given_proc(code, sub_code, data) : -2;
}

#if FAKE_PLUGIN == 3
FAKE_EXPORT int NET_Dll_Init(command_proc proc, void*) {
  log_call(proc ? "NET_Dll_Init" : "NET_Dll_Init null");
  given_proc = proc;
  return 1;
}
FAKE_EXPORT int NET_CommandProc(int, int, void*) { return 0; }
FAKE_EXPORT void Dll_Cleanup() { log_call("Dll_Cleanup"); }
#elif FAKE_PLUGIN == 4
namespace {

custom_value_callback value_callback = nullptr;

// "Bar" shows one variable's value over 0..0.1 as a bar across a light face
// and sets it from a click or a drag: a thousandth of the x position; its
// settings switch the variable.
// "Sink" is the same but swallows the left button's press. Data: the
// variable's name and the last value.
class fake_bar : public CCustomBase {
 public:
  fake_bar(bool sink, CControl* control) : sink(sink), control(control) {}
  bool sink;
  CControl* control;
  CString variable = u"Birth rate";
  float value = 0.0f;

  CCustomBase* Clone() override { return new fake_bar(*this); }
  void Release() override { delete this; }
  void Draw(CDC* dc, CWnd* host) override {
    RECT r{};
    ::GetClientRect(host->GetSafeHwnd(), &r);
    HDC hdc = dc->GetSafeHdc();
    HBRUSH face = ::CreateSolidBrush(RGB(230, 240, 250));
    ::FillRect(hdc, &r, face);
    ::DeleteObject(face);
    const float share = value < 0 ? 0.0f : value > 0.1f ? 1.0f : value / 0.1f;
    RECT filled{r.left, r.top, r.left + static_cast<int>(float(r.right - r.left) * share), r.bottom};
    HBRUSH brush = ::CreateSolidBrush(RGB(20, 60, 160));
    ::FillRect(hdc, &filled, brush);
    ::DeleteObject(brush);
  }
  void ListVariables(CStringArray* names) override { names->Add(variable); }
  void OnLButtonUp(int x, int) override { Take(float(x) / 1000.0f); }
  void OnMouseMove(int x, int) override { Take(float(x) / 1000.0f); }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << variable << value;
    } else {
      ar >> variable >> value;
    }
  }
  void GetSize(int* width, int* height) override {
    *width = 80;
    *height = 30;
  }
  // The settings: asked whether to show the other variable ("Birth rate"
  // and "Growth target" take turns); 1 when the answer is Yes.
  int EditSettings(CWnd* parent) override {
    log_call(parent ? "EditSettings" : "EditSettings null");
    const CString other =
        variable.CompareNoCase(u"Birth rate") == 0 ? CString(u"Growth target") : CString(u"Birth rate");
    const CString question = u"Show \"" + other + u"\" instead of \"" + variable + u"\"?";
    if (::MessageBoxW(parent ? parent->GetSafeHwnd() : nullptr, question.GetString(), u"Bar", MB_YESNO) != IDYES)
      return 0;
    variable = other;
    return 1;
  }
  void SetValue(float* v) override { value = *v; }
  int FilterMessage(UINT message, WPARAM, LPARAM) override { return sink && message == WM_LBUTTONDOWN ? 0 : 1; }

 private:
  void Take(float v) {
    value = v;
    if (value_callback) value_callback(variable.GetString(), v, control);
  }
};

}  // namespace

FAKE_EXPORT void Dll_Init(command_proc proc, custom_value_callback callback) {
  log_call(proc ? "Dll_Init" : "Dll_Init null");
  given_proc = proc;
  value_callback = callback;
}
FAKE_EXPORT CCustomBase* Dll_CreateCustom(const char16_t* kind, CControl* control) {
  const std::u16string k = kind ? kind : u"";
  if (k != u"Bar" && k != u"Sink") return nullptr;
  return new fake_bar(k == u"Sink", control);
}
FAKE_EXPORT int Dll_ListNames(CStringArray* names) {
  names->Add(u"Bar");
  names->Add(u"Sink");
  return 2;
}
#endif
