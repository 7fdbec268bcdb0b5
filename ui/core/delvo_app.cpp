#include "ui/core/delvo_app.h"

#include <cstdlib>

#include "platform/framework/afx_recent_files.h"
#include "platform/loader/loader.h"
#include "platform/text/unicode.h"
#include "platform/win32/error.h"
#include "platform/win32/help.h"
#include "ui/core/error_log.h"
#include "ui/core/online_library.h"
#include "ui/core/open_file.h"
#include "ui/core/physfs_layer.h"
#include "ui/core/wave_box.h"
#include "ui/core/wininet_forwarders.h"

namespace {

CDelvoDllApp* g_app = nullptr;

int net_command_proc(int code, intptr_t sub, void* data) {
  return g_app ? g_app->CallNetCommandProc(code, sub, data) : -1;
}

int help_request(intptr_t data, void* command) {
  return g_app ? g_app->HelpRequest(data, UINT(reinterpret_cast<uintptr_t>(command))) : 1;
}

// The context number a help text holds ("%d": leading digits, else 0).
DWORD_PTR context_number(const CString& text) {
  return DWORD_PTR(std::strtol(text.ToUtf8().c_str(), nullptr, 10));
}

}  // namespace

CDelvoDllApp::CDelvoDllApp() : CWinApp(kName) {
  m_strModuleFolder = plat_utf8_to_utf16(plat_module_folder_of(reinterpret_cast<const void*>(&DelvoCommandProc)));
  m_core.EngineHost().delvo_folder = m_strModuleFolder;
  m_core.value_manager = &m_values;
  DelvoErrorLog().Reset();
  g_app = this;
  SetDelvoCore(&m_core);
  DelvoNetCommandProc = net_command_proc;
  DelvoWinHelp = help_request;
  // The profile (control defaults, colours, the controls' settings) lives
  // under the maker's key, in the product's own key "Delvo".
  SetRegistryKey(u"Halvora Systems UK");
  // Made now, inside this constructor, so they are destroyed after this
  // object: its shutdown releases them whenever it runs.
  DelvoInternet();
  DelvoReleaseSoundPlayer();
}

CDelvoDllApp::~CDelvoDllApp() {
  Shutdown();
  // The core dies with this object: a later call must find no core, not a
  // dead one. Another application object's core stays.
  if (DelvoCore() == &m_core) SetDelvoCore(nullptr);
  if (g_app == this) {
    g_app = nullptr;
    DelvoNetCommandProc = nullptr;
    DelvoWinHelp = nullptr;
  }
}

void CDelvoDllApp::WriteErrorLog(const CString& text, int newline) { DelvoErrorLog().Write(text, newline); }

int CDelvoDllApp::CallNetCommandProc(int code, intptr_t sub, void* data) {
  if (!m_pfnNetCommandProc) return -1;
  return reinterpret_cast<delvo_command_proc>(m_pfnNetCommandProc)(code, sub, data);
}

int CDelvoDllApp::DoMessageBox(const char16_t* prompt, UINT type, UINT help_id) {
  if (m_nAppType == 4 || m_nAppType == 8) return -1;
  return CWinApp::DoMessageBox(prompt, type, help_id);
}

int CDelvoDllApp::HelpRequest(intptr_t data, UINT command) {
  m_bHelpRequest = true;
  WinHelp(DWORD_PTR(data), command);
  m_bHelpRequest = false;
  return 1;
}

void CDelvoDllApp::WinHelp(DWORD_PTR data, UINT command) {
  if (!m_bHelpRequest) {
    CWinApp::WinHelp(data, command);
    return;
  }
  if (!m_pszHelpFilePath || !*m_pszHelpFilePath || data == 0) return;
  const bool none = data == DWORD_PTR(-1);
  const CString text = none ? CString() : *reinterpret_cast<const CString*>(data);
  HWND owner = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  if (DelvoCommandProc(104, 28, nullptr) == 1) {
    // The data -1 names no context: the help's first topic.
    if (command == 1 && !none)
      ::HtmlHelpW(owner, m_pszHelpFilePath, HH_HELP_CONTEXT, context_number(text));
    else
      ::HtmlHelpW(owner, m_pszHelpFilePath, HH_DISPLAY_TOPIC, 0);
    return;
  }
  ::WinHelpW(owner, m_pszHelpFilePath, HELP_CONTEXTPOPUP, none ? data : context_number(text));
}

int CDelvoDllApp::AttachHost(CWinApp* host_app, int app_type) {
  m_nAppType = app_type;
  m_pHostApp = host_app ? host_app : this;
  m_pMainWnd = m_pHostApp->m_pMainWnd;
  // What a designer opens goes on the host's recent-file list.
  CWinApp* const recent_owner = m_pHostApp;
  DelvoAddToRecentFileList = [recent_owner](const CString& path) {
    AfxAddToRecentFileList(recent_owner, path.GetString());
  };
  m_core.EngineHost().app_type = app_type;
  m_core.EngineHost().main_window = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
  SetDelvoCore(&m_core);
  return StartUp();
}

HMODULE CDelvoDllApp::LoadPlugin(const char16_t* name) {
  // The system's own libraries load from its installation folder and from
  // nowhere else (a search could pick up another build's plug-in).
  HMODULE lib = plat_load_library(plat_utf16_to_utf8(m_strModuleFolder + name), nullptr, plat_load_folder_only);
  if (!lib) SetLastError(ERROR_MOD_NOT_FOUND);
  return lib;
}

void CDelvoDllApp::ShowLoadFailure(const char16_t* format) {
  CString text;
  text.Format(format, static_cast<int>(GetLastError()));
  AfxMessageBox(text, MB_OK);
}

void CDelvoDllApp::LoadAnimationLibrary() {
  if (m_hAnimation) return;
  m_hAnimation = LoadPlugin(u"AnimkitU.dll");
  if (!m_hAnimation) {
    // Said at the start (not in the hosts without message boxes): screens
    // with animation controls will not open.
    AfxMessageBox(u"Error loading Animation DLL", MB_OK);
    return;
  }
  if (auto init = reinterpret_cast<void (*)(delvo_command_proc)>(GetProcAddress(m_hAnimation, "ANIM_Dll_Init")))
    init(DelvoPluginCommandProc);
}

void CDelvoDllApp::LoadNetworkLibrary() {
  if (m_nAppType != 11 && m_nAppType != 12) return;
  if (!m_hNetwork) m_hNetwork = LoadPlugin(u"DelvoNetU.dll");
  if (!m_hNetwork) {
    if (m_nAppType == 11) ShowLoadFailure(u"Failed to load DelvoNet.dll\nError = %d");
    return;
  }
  m_pfnNetCommandProc = GetProcAddress(m_hNetwork, "NET_CommandProc");
  if (auto init = reinterpret_cast<int (*)(delvo_command_proc, HWND)>(GetProcAddress(m_hNetwork, "NET_Dll_Init")))
    init(DelvoPluginCommandProc, m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr);
}

void CDelvoDllApp::LoadPropertyEditor() {
  // A second start-up replaces the editor: the old module goes first.
  if (m_hProp) FreeLibrary(m_hProp);
  m_hProp = LoadPlugin(u"PropU.DLL");
  if (!m_hProp) {
    if (m_nAppType == 2 || m_nAppType == 11) ShowLoadFailure(u"Failed to load Prop.dll\nError = %d");
    return;
  }
  m_pfnPropFilterMsg = GetProcAddress(m_hProp, "Dll_FilterMsg");
  m_pfnPropSetDrawObj = GetProcAddress(m_hProp, "Dll_SetDrawObj");
  m_pfnPropSetProperties = GetProcAddress(m_hProp, "Dll_SetProperties");
  m_pfnPropShowProperties = GetProcAddress(m_hProp, "Dll_ShowProperties");
  m_pfnPropEditStringTable = GetProcAddress(m_hProp, "Dll_EditStringTable");
  if (auto init = reinterpret_cast<int (*)(delvo_command_proc, HWND, int)>(GetProcAddress(m_hProp, "Dll_Init")))
    init(DelvoPluginCommandProc, m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr, m_nAppType);
}

int CDelvoDllApp::StartUp() {
  LoadAnimationLibrary();
  if (!m_hCustom) m_hCustom = LoadPlugin(u"CustextU.dll");  // optional
  ScriptHost_Init(DelvoPluginCommandProc);
  LoadNetworkLibrary();
  LoadPropertyEditor();
  m_core.CreateEngineWrapper();
  m_pScriptManager = Dll_GetScriptManager();
  m_core.script_manager = m_pScriptManager;
  if (!m_bPhysfsStarted) m_bPhysfsStarted = UCODE_PHYSFS_init(nullptr) != 0;
  DelvoSoundPlayer();
  return 1;
}

void CDelvoDllApp::Shutdown() {
  if (plat_process_exiting()) {
    ForgetAtExit();
    return;
  }
  m_core.Close();
  DelvoInternet().FreeWininet();
  if (m_hNetwork) {
    if (auto cleanup = reinterpret_cast<void (*)()>(GetProcAddress(m_hNetwork, "Dll_Cleanup"))) cleanup();
    FreeLibrary(m_hNetwork);
    m_hNetwork = nullptr;
    m_pfnNetCommandProc = nullptr;
  }
  if (m_hAnimation) {
    if (DelvoReleaseAnimations) DelvoReleaseAnimations();
    if (auto deinit = reinterpret_cast<void (*)()>(GetProcAddress(m_hAnimation, "ANIM_Dll_DeInit"))) deinit();
    FreeLibrary(m_hAnimation);
    m_hAnimation = nullptr;
  }
  if (m_hCustom) {
    FreeLibrary(m_hCustom);
    m_hCustom = nullptr;
  }
  if (m_pScriptManager) {
    ScriptHost_DeInit();
    m_pScriptManager = nullptr;
    m_core.script_manager = nullptr;
  }
  if (m_hProp) {
    if (auto deinit = reinterpret_cast<void (*)()>(GetProcAddress(m_hProp, "Dll_DeInit"))) deinit();
    FreeLibrary(m_hProp);
    m_hProp = nullptr;
    // Every address goes with the library: none may be called after it.
    m_pfnPropSetProperties = m_pfnPropShowProperties = nullptr;
    m_pfnPropFilterMsg = m_pfnPropSetDrawObj = m_pfnPropEditStringTable = nullptr;
  }
  DelvoReleaseSoundPlayer();
  if (m_bPhysfsStarted) {
    UCODE_PHYSFS_deinit();
    m_bPhysfsStarted = false;
  }
}

void CDelvoDllApp::ForgetAtExit() {
  // The statics of everything loaded after this library (the plug-ins, the
  // script manager, the engine) are destroyed before this object: nothing of
  // theirs may be called now, and a library freed now could take this
  // library's last hold with it while its code runs. The process's end
  // releases them all.
  m_core.AbandonEngine();
  m_hNetwork = m_hAnimation = m_hCustom = m_hProp = nullptr;
  m_pfnNetCommandProc = nullptr;
  m_pfnPropSetProperties = m_pfnPropShowProperties = nullptr;
  m_pfnPropFilterMsg = m_pfnPropSetDrawObj = m_pfnPropEditStringTable = nullptr;
  m_pScriptManager = nullptr;
  m_core.script_manager = nullptr;
  m_bPhysfsStarted = false;
}

CString DelvoVersionText(int app_type) {
  CString text;
  text.Format(u"Delvo Version %0.1f.%.2d", static_cast<double>(static_cast<float>(DELVO_VERSION_MAJOR) / 10.0f),
              DELVO_VERSION_MINOR);
  switch (app_type) {
    case 2: text += u" (DEV)"; break;
    case 11: text += u" (DEV NET)"; break;
    case 5:
    case 10:
    case 12: text += u" (RT)"; break;
    default: break;
  }
  text += u" (UNICODE)";
  return text;
}

void (*DelvoReleaseAnimations)() = nullptr;

HMODULE DelvoAnimationModule() { return g_app ? g_app->AnimationModule() : nullptr; }

void DelvoShowProperties(CWnd* parent, int show, int runtime) {
  if (!g_app) return;
  if (auto show_fn = reinterpret_cast<void (*)(CWnd*, int, int)>(g_app->m_pfnPropShowProperties))
    show_fn(parent, show, runtime);
}

bool DelvoSetProperties(CWnd* object, UINT* type) {
  auto set = g_app ? reinterpret_cast<void (*)(CWnd*, UINT*)>(g_app->m_pfnPropSetProperties) : nullptr;
  if (!set) return false;
  set(object, type);
  return true;
}

bool DelvoHasPropertyEditor() { return g_app && g_app->m_pfnPropSetProperties; }

int DelvoSetDrawObject(int* filled, COLORREF* fill, COLORREF* line, int* weight) {
  auto run = g_app ? reinterpret_cast<int (*)(int*, COLORREF*, COLORREF*, int*)>(g_app->m_pfnPropSetDrawObj) : nullptr;
  return run ? run(filled, fill, line, weight) : -1;
}

int DelvoEditStringTable() {
  auto run = g_app ? reinterpret_cast<int (*)()>(g_app->m_pfnPropEditStringTable) : nullptr;
  return run ? run() : -1;
}

bool DelvoFilterSheetMessage(MSG* message) {
  auto filter = g_app ? reinterpret_cast<int (*)(MSG*)>(g_app->m_pfnPropFilterMsg) : nullptr;
  return filter && message && filter(message) != 0;
}
HMODULE DelvoCustomModule() { return g_app ? g_app->CustomModule() : nullptr; }
