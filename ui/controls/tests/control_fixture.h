#pragma once
// The controls' tests: a recording stand-in for the core object behind the
// controls' services, test controls of the kinds that are not built yet
// (a slider and an edit box), and helpers that write records by hand.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/general_container.h"
#include "ui/controls/command_btn.h"
#include "ui/controls/control_services.h"
#include "ui/controls/design_state.h"
#include "platform/window/input_injection.h"
#include "platform/window/pump.h"
#include "ui/screens/screen_view.h"

// Records every request and answers from its tables.
class recording_services : public control_services {
 public:
  struct call {
    int code;
    int sub;
    std::string text;  // the data read as a wide text where it is one
  };
  std::vector<call> calls;
  std::map<int, int> answers;  // CommandProc result by code (default 1)
  std::map<std::u16string, float> values;
  std::map<std::u16string, std::u16string> strings;           // string variables, by name without "@"
  std::map<std::u16string, std::vector<std::u16string>> attributes;  // "name|attr" -> list
  std::vector<std::u16string> runs;
  std::map<std::u16string, std::vector<std::pair<float, float>>> series;  // "run|var"
  float axis[3] = {0, 10, 5};
  std::vector<std::string> scripts;
  std::vector<std::string> shell;
  std::vector<std::string> failures;
  std::vector<std::string> boxes;
  // Warnings with a check box, as "caption|line 1|line 2|line 3|check
  // text"; `tick_warnings` answers them with the box ticked.
  std::vector<std::string> warnings;
  bool tick_warnings = false;
  std::vector<std::string> opened;
  int status = 0;
  int app_type = 2;
  std::map<std::u16string, int> profile;
  std::map<std::u16string, std::vector<BYTE>> binaries;
  CString project_folder;
  CString model_folder;
  bool text_data = true;  // log the data of CommandProc as text
  // Pictures the loader finds: a name's solid colour (4 x 4 pixels); every
  // name asked for is logged.
  std::map<std::u16string, COLORREF> pictures;
  std::vector<std::string> pictures_asked;
  // The engine's sketch views (their names), its workbench variable and
  // the sketch and tool requests it was handed, as "view 2 scroll 1 zoom
  // 75" and "tool WORKBENCH>Graph arg 0" (an empty command: "tool  arg 0").
  std::vector<std::u16string> views;
  CString workbench;
  std::vector<std::string> engine_requests;

  int CommandProc(int code, intptr_t wide_sub, void* data) override {
    std::string text;
    int sub = static_cast<int>(wide_sub);
    if (code == 0 || code == 4) {
      // The text's address is the sub-code.
      text = CString(reinterpret_cast<const char16_t*>(wide_sub)).ToUtf8();
      calls.push_back({code, 0, text});
      return answers.count(code) ? answers[code] : 1;
    }
    if (code == 104 && (sub == 20 || sub == 16)) {
      *static_cast<CString*>(data) = sub == 20 ? project_folder : model_folder;
      return 1;
    }
    if (code == 104 && sub == 131) return 0;
    if (code == 104 && sub == 19) return static_cast<int>(views.size());
    if (code == 104 && (sub == 156 || sub == 158)) return answers.count(10400 + sub) ? answers[10400 + sub] : 0;
    if (code == 109) return EngineOperation(sub, data);
    if (data && code != 121 && code != 104 && code != 109) text = CString(static_cast<const char16_t*>(data)).ToUtf8();
    if (code == 121) text = static_cast<CString*>(data)->ToUtf8();
    calls.push_back({code, sub, text});
    auto it = answers.find(code);
    return it == answers.end() ? 1 : it->second;
  }
  int SetValueAndLog(const CString& name, float value, BOOL) override {
    values[name.str()] = value;
    calls.push_back({-1, 0, name.ToUtf8()});
    return 1;
  }
  int GetValueByName(const CString& name, float* value) override { return GetValue(name, value); }
  int GetValue(const CString& name, float* value) override {
    auto it = values.find(name.str());
    if (it == values.end()) return 0;
    *value = it->second;
    return 1;
  }
  int EngineOperation(int op, void* data) override {
    if (op == 5) {
      auto* list = static_cast<CStringArray*>(data);
      for (const auto& r : runs) list->Add(CString(r));
      return static_cast<int>(runs.size());
    }
    if (op == 12) {
      auto* attrib = static_cast<CTrevikVarAttrib*>(data);
      std::u16string key = attrib->strName.str() + u"|" + std::u16string(1, char16_t(u'0' + attrib->nAttribute / 10)) +
                           std::u16string(1, char16_t(u'0' + attrib->nAttribute % 10));
      auto it = attributes.find(key);
      if (it == attributes.end()) return 0;
      for (const auto& s : it->second) attrib->arrItems.Add(CString(s));
      return static_cast<int>(it->second.size());
    }
    if (op == 20) {
      float* out = static_cast<float*>(data);
      for (int i = 0; i < 3; ++i) out[i] = axis[i];
      return 1;
    }
    if (op == 7) {
      std::u16string name = runs.empty() ? u"" : runs.back();
      auto* out = static_cast<char16_t*>(data);
      for (size_t i = 0; i < name.size() && i < 259; ++i) out[i] = name[i];
      return 1;
    }
    if (op == 10) {
      auto* r = static_cast<DELVOSKETCHREQUEST*>(data);
      engine_requests.push_back("view " + std::to_string(r->nView) + " scroll " + std::to_string(r->nOption1) +
                                " zoom " + std::to_string(r->nOption2));
      calls.push_back({109, op, engine_requests.back()});
      return 1;
    }
    if (op == 11) {
      auto* r = static_cast<DELVOTOOLREQUEST*>(data);
      engine_requests.push_back("tool " + r->strCommand.ToUtf8() + " arg " + std::to_string(r->nExtra));
      calls.push_back({109, op, engine_requests.back()});
      return r->hWindow ? 1 : -1;
    }
    if (op == 14) return status;
    if (op == 17) {
      auto* list = static_cast<CStringArray*>(data);
      for (const auto& v : views) list->Add(CString(v));
      return static_cast<int>(views.size());
    }
    calls.push_back({109, op, data && op == 44 ? CString(static_cast<const char16_t*>(data)).ToUtf8() : ""});
    return 1;
  }
  CString GetEngineInfo(int item) override { return item == 13 ? workbench : CString(); }
  int GetEngineStatus() override { return status; }
  int GetStringVariable(const CString& name, CString* value) override {
    CString n = name;
    n.Trim(u'@');
    auto it = strings.find(n.str());
    if (it == strings.end()) return 0;
    *value = CString(it->second);
    return 1;
  }
  int SetStringVariable(const CString& name, const CString& value) override {
    CString n = name;
    n.Trim(u'@');
    strings[n.str()] = value.str();
    return 1;
  }
  int FetchData(CTrevikData* data) override {
    std::u16string run = data->strRunFile.str();
    auto it = series.find(run + u"|" + data->strVariable.str());
    if (it == series.end()) return 0;
    std::vector<float> t, v;
    for (auto& p : it->second) {
      t.push_back(p.first);
      v.push_back(p.second);
    }
    data->SetSeries(t.data(), v.data(), static_cast<int>(t.size()));
    return data->nPoints;
  }
  int RunScript(CControl*, const CString& text) override {
    scripts.push_back(text.ToUtf8());
    return 1;
  }
  INT_PTR ShellOpen(const CString& address) override {
    shell.push_back(address.ToUtf8());
    return 42;
  }
  int OpenFile(const CString& path) override {
    opened.push_back(path.ToUtf8());
    return 1;
  }
  int MessageBox(const CString& text, const CString&, UINT) override {
    boxes.push_back(text.ToUtf8());
    return 1;
  }
  int ShowFailureMessage(const CString& caption, const CString& l1, const CString& l2, const CString& l3) override {
    failures.push_back((caption + u"|" + l1 + u"|" + l2 + u"|" + l3).ToUtf8());
    return 1;
  }
  int ShowWarningWithCheck(const CString& caption, const CString& l1, const CString& l2, const CString& l3,
                           const CString& check) override {
    warnings.push_back((caption + u"|" + l1 + u"|" + l2 + u"|" + l3 + u"|" + check).ToUtf8());
    return tick_warnings ? 1 : 0;
  }
  int GetAppType() override { return app_type; }
  HBITMAP LoadImage(const CString& file) override {
    pictures_asked.push_back(file.ToUtf8());
    auto it = pictures.find(file.str());
    if (it == pictures.end()) return nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 4);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 4, 4};
    HBRUSH brush = CreateSolidBrush(it->second);
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return bitmap;
  }
  BOOL ProfileBinary(const char16_t*, const char16_t* key, std::vector<BYTE>& data) override {
    auto it = binaries.find(key);
    if (it == binaries.end()) return FALSE;
    data = it->second;
    return TRUE;
  }
  int ProfileInt(const char16_t*, const char16_t* key, int fallback) override {
    auto it = profile.find(key);
    return it == profile.end() ? fallback : it->second;
  }
};

// Installs a recording stand-in for one test and resets the shared state.
class controls_test : public ::testing::Test {
 protected:
  recording_services services;
  void SetUp() override {
    SetControlServices(&services);
    CControl::ResetControlIdCounter(500);
  }
  void TearDown() override {
    MiniScreenDocs().clear();
    DeleteDesignState();
    SetControlServices(nullptr);
  }
};

// A slider as far as sum groups and records need one: a value, the
// variable it sets, and no font part in old records.
class CTestSlider : public CControlText {
  DECLARE_SERIAL(CTestSlider)

 public:
  CTestSlider() { ResetDefaults(); }
  float value = 0.0f;
  CString variable;
  int refreshed = 0;
  BOOL CreateHostedControl(DWORD, const char16_t*, const char16_t*, DWORD, const RECT&, CWnd*, UINT) override {
    return 0;
  }
  BOOL IsControlValid() override { return TRUE; }
  CString GetTypeName() override { return u"Slider"; }
  int GetControlType() override { return CTL_SLIDER; }
  int OnControlProc(int, void*) override { return 0; }
  void SerializeLegacy(CArchive&) override {}
  void OnRectChanged() override {}
  int PrepareBackground() override { return 0; }
  BOOL GetSumValue(float* v, CString* var) override {
    *v = value;
    *var = variable;
    return TRUE;
  }
  CString GetBoundVariable() override { return variable; }
  int UpdateOthers(int code) override {
    // Refresh from the model, as sliders do.
    ++refreshed;
    float v = value;
    if (ControlServices().GetValueByName(variable, &v) == 1) value = v;
    return CControlText::UpdateOthers(code);
  }
};

// An edit box with a variable (the clipboard command fills them).
class CTestEdit : public CTestSlider {
 public:
  int GetControlType() override { return CTL_EDITBOX; }
  BOOL GetSumValue(float*, CString*) override { return FALSE; }
};

// A top-level window standing for a mini screen's frame: closing it is
// counted, not carried out, so that the screen stays for the next check.
struct test_frame : CWnd {
  int closes = 0;
  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return CWnd::WindowProc(message, wparam, lparam);
  }
};

// A top-level window holding a screen view.
struct test_screen {
  test_frame frame;
  CScreenView* view = new CScreenView;
  test_screen(int width = 400, int height = 300) {
    frame.CreateEx(0, AfxRegisterWndClass(0), u"screen", WS_OVERLAPPEDWINDOW, CRect(0, 0, width, height), nullptr, 0);
    view->CreateView(&frame, CRect(0, 0, width, height));
    CControlView::SetMainView(view);
  }
  ~test_screen() {
    CControlView::SetMainView(nullptr);
    view->DestroyWindow();
    delete view;
    frame.DestroyWindow();
  }
  CScreenDoc* doc() { return view->GetScreenDoc(); }
  // Shown, so that a user's clicks reach it.
  void show() {
    frame.ShowWindow(SW_SHOW);
    pump_until_idle();
  }
};

// A user's click (press and release) at a window's client point, handled.
inline void click_at(CWnd* window, POINT client, plat_mouse_button button = plat_mouse_button::left) {
  ::ClientToScreen(window->GetSafeHwnd(), &client);
  plat_inject_mouse_move(client);
  plat_inject_click(client, button);
  pump_until_idle();
}
