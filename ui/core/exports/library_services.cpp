// The controls' services inside libDelvoU.so: every request the controls
// make reaches the library's own core object, engine binding, picture and
// sound loaders and file opening, and the seams of the core object are
// filled with the controls' notifications and text macros.
#include "common/general_container.h"
#include "common/string_table_text.h"
#include "ui/controls/control_services.h"
#include "ui/controls/run_data.h"
#include "ui/controls/text_macros.h"
#include "ui/core/delvo_app.h"
#include "ui/core/delvo_base.h"
#include "ui/core/exports/library_wiring.h"
#include "ui/core/open_file.h"
#include "ui/core/package_files.h"
#include "ui/core/project.h"
#include "ui/core/trevik_dll.h"
#include "ui/core/value_manager.h"
#include "ui/core/wave_box.h"
#include "ui/core/command_proc.h"
#include "ui/core/online_library.h"
#include "ui/projects/dlg_pwd_set.h"
#include "ui/projects/plugin_command.h"
#include "ui/projects/subscript_name_map.h"
#include "ui/projects/dlg_pwd_unprotect.h"
#include "ui/projects/export_range_dialog.h"
#include "ui/graphs/graph_dialogs.h"
#include "ui/graphs/graph_obj.h"
#include "ui/screens/screen_doc.h"
#include "ui/screens/screen_view.h"

namespace {

class library_services : public control_services {
 public:
  int SetValueAndLog(const CString& name, float value, BOOL update) override {
    CDelvoBase* core = DelvoCore();
    return core ? core->SetValueAndLog(name, value, update) : -1;
  }

  int GetValueByName(const CString& name, float* value) override {
    CDelvoBase* core = DelvoCore();
    return core && value ? core->GetValueByName(name, value) : -1;
  }

  // The engine's value rule: the current value, NA when there is none.
  int GetValue(const CString& name, float* value) override {
    CDelvoBase* core = DelvoCore();
    if (!core || !value) return -1;
    DELVOVALUE record;
    record.strName = name;
    const int result = core->GetValue(&record);
    if (result == 1) *value = record.fValue;
    return result;
  }

  void WatchValue(const CString& name) override {
    CDelvoBase* core = DelvoCore();
    if (core && core->value_manager) core->value_manager->AddVariable(name.str());
  }

  int GetWatchedValue(int steps_back, const CString& name, float* value) override {
    CDelvoBase* core = DelvoCore();
    if (!core || !core->value_manager || !value) return 0;
    *value = core->value_manager->GetValueAt(steps_back, name.str());
    return 1;
  }

  int GetEngineStatus() override {
    CDelvoBase* core = DelvoCore();
    return core ? core->GetEngineStatus() : 7;
  }

  // Operations 6, 7, 9 and 13 fill a buffer of 256 units.
  CString GetEngineInfo(int operation) override {
    CDelvoBase* core = DelvoCore();
    if (!core) return CString();
    char16_t buffer[257] = {};
    if (core->EngineOperation(operation, buffer) < 0) return CString();
    buffer[256] = 0;
    return CString(buffer);
  }

  // The engine binding's series request (run, variable and time base of
  // the record).
  int FetchData(CTrevikData* data) override {
    if (!data || data->strRunFile.IsEmpty() || data->strVariable.IsEmpty()) return -1;
    CDelvoBase* core = DelvoCore();
    return core ? core->EngineOperation(2, data) : -1;
  }

  HBITMAP LoadImage(const CString& file) override {
    HBITMAP handle = nullptr;
    DelvoLoadImage(&file, &handle);
    return handle;
  }

  int PlaySound(const CString& name) override { return PlaySoundByName(DelvoSoundPlayer(), name); }

  int OpenFile(const CString& path) override { return Dll_OpenFileImpl(path.GetString(), 0, 0, 0); }

  // Hosts without message boxes get -1 without one being shown.
  int MessageBox(const CString& text, const CString& caption, UINT type) override {
    const int app = GetAppType();
    if (app == 4 || app == 8) return -1;
    // A question without a caption of its own carries the application's
    // ("New graph type?" had an empty title bar while other boxes said Delvo).
    return control_services::MessageBox(text, caption.IsEmpty() ? CString(CDelvoDllApp::kName) : caption, type);
  }

  // A bare name in a project opened from a package is the package's file,
  // beside the project file at the package's mount point.
  CString ProjectProfileString(const char16_t* section, const CString& key, const char16_t* fallback, int size,
                               const CString& path) override {
    const bool bare = path.Find(u'\\') < 0 && path.Find(u'/') < 0;
    if (!bare || CommandProc(104, 131, nullptr) != 1)
      return control_services::ProjectProfileString(section, key, fallback, size, path);
    CString mount;
    CommandProc(104, 112, &mount);
    CString value;
    if (ReadPackageProfileString(section, key.GetString(), value, mount + path) <= 0) return CString(fallback);
    return value.Left(size);
  }

  bool StringTableMarked(const CString& path) override {
    const bool bare = path.Find(u'\\') < 0 && path.Find(u'/') < 0;
    if (!bare || CommandProc(104, 131, nullptr) != 1) return control_services::StringTableMarked(path);
    CString mount, text;
    CommandProc(104, 112, &mount);
    return ReadPackageFileText(mount + path, text) && StringTableTextMarked(text);
  }

  // The screen password dialogs: the text typed, after OK.
  int PasswordDialog(int prompt_id, CString* entry) override {
    CDlgPwdUnProtect dialog(prompt_id);
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK && entry) *entry = dialog.m_strPassword;
    return int(result);
  }

  int SetPasswordDialog(CString* text, BOOL* ask) override {
    CDlgPwdSet dialog;
    if (ask) dialog.m_bAsk = *ask ? 1 : 0;
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK) {
      if (text) *text = dialog.GetPassword();
      if (ask) *ask = dialog.m_bAsk;
    }
    return int(result);
  }

  int GraphCommand(CControl* graph, const CString& argument, const COMMAND& command, BOOL temporary,
                   const CString& extra) override {
    return RouteGraphCommand(graph, argument, command, temporary, extra);
  }
  int CloseMiniScreen(const CString& name) override {
    CString copy = name;
    return DelvoCommandProc(2, 5, const_cast<char16_t*>(copy.GetString()));
  }
};

library_services g_services;

}  // namespace

void DelvoWireLibrary(CDelvoBase& core) {
  SetControlServices(&g_services);
  core.screen_requests = DelvoScreenRequest;
  // Engine commands sent with the macro flag: the controls' text macros.
  core.expand_macros = [](const CString& command) {
    CString text = command;
    if (ProcessControlText(&text, &text, FALSE, nullptr) < 0) return command;
    return text;
  };
  core.EngineHost().model_loading = [] { ClearSubscriptElementCache(); };
  CGraphObj::s_sensitivityAtTime = [](const CString& run, const CString& variable, const CString& time_base,
                                      float time, float* values, int capacity) {
    CDelvoBase* core = DelvoCore();
    CTrevikDll* engine = core ? core->GetEngine() : nullptr;
    if (!engine) return 0;
    const int n = engine->GetSensAtTime(run.str(), variable.str(), time_base.str(), &time, values, capacity);
    return n > 0 ? n : 0;
  };
  // A graph's "Properties" opens the editor's sheet as the view's own
  // properties command does (graphs have it outside the designer too).
  CGraphObj::s_showPropertySheet = [](CControl* graph, int kind) {
    if (auto* view = dynamic_cast<CScreenView*>(CControlView::GetMainView())) view->ShowPropertySheet(graph, UINT(kind));
  };
  CGraphTableDlg::s_askExportRange = AskExportRange;
  CGraphObj::s_saveScreen = [](CControlDocument* doc) {
    auto* screen = dynamic_cast<CScreenDoc*>(doc);
    return screen ? screen->SaveOuterDocument() : FALSE;
  };
  // An Internet package without a package library asks for one.
  DelvoPluginSetupHook = RunPluginSetup;
  DelvoSubscriptMappingList = SubscriptMappingList;
}
